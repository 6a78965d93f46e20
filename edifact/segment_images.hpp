// The fixed-width images that segments are cut into, and the ten images one conversion
// keeps. Every other part of the converter reaches a value as element k of an image,
// through SegmentImage::element<k>(), never by reading EDIFACT text.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "edifact/byte_copy.hpp"
#include "edifact/byte_scan.hpp"
#include "edifact/image_names.hpp"
#include "edifact/segment_layouts.hpp"

namespace remitconv {

// A value as an image holds it, without the spaces that pad it to its slot.
constexpr std::string_view trimmed(std::string_view element) {
  if (std::is_constant_evaluated()) {
    return {element.data(), scan::plain::lengthBeforeSpaces(element.data(), element.size())};
  }
  return {element.data(), scan::lengthBeforeSpaces(element.data(), element.size())};
}

// The fixed-width, space-padded text a parsed segment becomes. It holds spaces until the
// first parse into it, so a builder that reads an image never filled reads blanks.
template <const auto& Layout>
struct SegmentImage {
  static constexpr SegmentLayout kLayout{Layout};
  static constexpr const auto& kLayoutTable = Layout;  // the layout, usable when compiling
  static constexpr std::int32_t kElementCount = elementCount(Layout);
  static constexpr std::int32_t kWidth = imageWidth(Layout);

  std::array<char, kWidth> text = blank();
  // Bit k - 1 is set when the last parse met a value of element k longer than its slot:
  // the slot holds the value's first characters only.
  std::uint32_t cut = 0;

  template <std::int32_t K>
  std::string_view element() const {
    static_assert(K >= 1 && K <= elementCount(Layout), "no such element in this layout");
    return {text.data() + elementOffset(Layout, K),
            static_cast<std::size_t>(elementWidth(Layout, K))};
  }

  // Whether the slot of element K, three bytes wide (a code), holds exactly these three
  // characters, its spaces included: compared in place as two bytes and one, a short
  // compare the compiler may otherwise leave to a call.
  template <std::int32_t K>
  bool elementIs(const char (&code)[4]) const {
    static_assert(elementWidth(Layout, K) == 3, "a code of three characters");
    const char* const slot = text.data() + elementOffset(Layout, K);
    std::uint16_t firstTwo = 0;
    std::memcpy(&firstTwo, slot, 2);
    std::uint16_t wanted = 0;
    std::memcpy(&wanted, code, 2);
    return firstTwo == wanted && slot[2] == code[2];
  }

  // Back to blank, as a new image: every slot spaces, nothing cut.
  void clear() {
    fillSpaces(text.data(), text.size());
    cut = 0;
  }

  template <std::int32_t K>
  bool wasCut() const {
    static_assert(K >= 1 && K <= elementCount(Layout), "no such element in this layout");
    return (cut >> static_cast<unsigned>(K - 1) & 1U) != 0;
  }

 private:
  static constexpr std::array<char, kWidth> blank() {
    std::array<char, kWidth> spaces{};
    spaces.fill(' ');
    return spaces;
  }
};

using UnhImage = SegmentImage<unhLayout>;
using BgmImage = SegmentImage<bgmLayout>;
using DtmImage = SegmentImage<dtmLayout>;
using LinImage = SegmentImage<linLayout>;
using MoaImage = SegmentImage<moaLayout>;
using SeqImage = SegmentImage<seqLayout>;
using NadImage = SegmentImage<nadLayout>;
using FiiImage = SegmentImage<fiiLayout>;
using RffImage = SegmentImage<rffLayout>;

// The widest amount an MOA holds (its element 2, C516 5004, n..18): the digits of any amount
// worked out in full, whatever the field it goes to.
inline constexpr std::size_t kMoaAmountWidth = static_cast<std::size_t>(elementWidth(moaLayout, 2));
using MoaAmountDigits = std::array<char, kMoaAmountWidth>;

// The images of one conversion: what the walk parses and the record builders read.
struct SegmentImages {
  UnhImage unhImage;
  BgmImage bgmImage;
  DtmImage dtmImage;  // the message date
  LinImage linImage;
  MoaImage linMoaImage;      // the batch group's MOA: the declared total and its currency
  DtmImage batchDtmImage;    // the batch group's DTM+203 (its execution date), when it has one
  NadImage batchNadImage;    // the batch group's NAD: the ordering party's name
  FiiImage batchFiiImage;    // the batch's FII+OR: the ordering account
  DtmImage paymentDtmImage;  // the current payment's own DTM, blank when it has none
  NadImage nadImage;         // the current payment's NAD
  FiiImage fiiImage;         // the current payment's FII+BF
  SeqImage seqImage;
  MoaImage seqMoaImage;  // the current payment's MOA
  RffImage rffImage;
};

// The image type of a name.
template <ImageName name>
using ImageOf = std::remove_reference_t<decltype(imageNamed<name>(std::declval<SegmentImages&>()))>;

// The text of an element as its image holds it (all its width); empty for kNone.
std::string_view elementText(const SegmentImages& images, ImageName image, std::int32_t element);

// Whether the last parse into that image cut the element's value at its slot's width.
bool elementWasCut(const SegmentImages& images, ImageName image, std::int32_t element);

}  // namespace remitconv
