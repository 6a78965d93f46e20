// The nine segment layouts of the PAYMUL message and the fixed-width images they cut
// segments into. A layout lists, element by element, the width of the element's slot in
// the image and the character that follows the element in a complete segment; that
// character selects the element reader. Every other part of the converter reaches a value
// as element k of an image, through SegmentImage::element<k>().
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace remitconv {

// Service characters. They are fixed: a "UNA" header is stepped over, never adopted.
inline constexpr char kSegmentTerminator = '\'';
inline constexpr char kElementSeparator = '+';
inline constexpr char kComponentSeparator = ':';
inline constexpr char kReleaseCharacter = '?';
inline constexpr char kRepetitionSeparator = '*';

struct ElementSpec {
  std::int32_t width;       // bytes of the element's slot; 0 ends the layout
  std::int32_t terminator;  // ' + : or *, the character after the element
};

// A layout ends with one entry {0, 0}.
using SegmentLayout = std::span<const ElementSpec>;

constexpr std::int32_t elementCount(SegmentLayout layout) {
  std::int32_t count = 0;
  while (layout[static_cast<std::size_t>(count)].width != 0) ++count;
  return count;
}

// Offset of element k (counted from 1) inside the image.
constexpr std::int32_t elementOffset(SegmentLayout layout, std::int32_t k) {
  std::int32_t offset = 0;
  for (std::int32_t i = 0; i + 1 < k; ++i) offset += layout[static_cast<std::size_t>(i)].width;
  return offset;
}

constexpr std::int32_t elementWidth(SegmentLayout layout, std::int32_t k) {
  return layout[static_cast<std::size_t>(k - 1)].width;
}

constexpr std::int32_t imageWidth(SegmentLayout layout) {
  std::int32_t width = 0;
  for (std::size_t i = 0; layout[i].width != 0; ++i) width += layout[i].width;
  return width;
}

// clang-format off
inline constexpr ElementSpec unhLayout[] = {
    {14, '+'}, {6, ':'}, {3, ':'}, {3, ':'}, {2, ':'}, {6, '+'}, {35, '+'}, {2, ':'}, {1, '\''},
    {0, 0}};

inline constexpr ElementSpec bgmLayout[] = {
    {3, ':'}, {3, ':'}, {3, ':'}, {35, '+'}, {35, '+'}, {3, ':'}, {35, ':'}, {3, '+'},
    {3, '+'}, {3, ':'}, {35, ':'}, {6, '+'}, {3, ':'}, {35, ':'}, {3, '+'}, {3, '\''},
    {0, 0}};

inline constexpr ElementSpec dtmLayout[] = {{3, ':'}, {35, ':'}, {3, '\''}, {0, 0}};

inline constexpr ElementSpec linLayout[] = {
    {6, '+'}, {3, '+'}, {35, ':'}, {3, ':'}, {3, ':'}, {3, '+'}, {3, ':'}, {6, '+'}, {2, '+'},
    {3, '\''}, {0, 0}};

inline constexpr ElementSpec moaLayout[] = {
    {3, ':'}, {18, ':'}, {3, ':'}, {3, ':'}, {3, '\''}, {0, 0}};

inline constexpr ElementSpec seqLayout[] = {
    {3, '+'}, {6, ':'}, {3, ':'}, {3, ':'}, {3, '\''}, {0, 0}};

inline constexpr ElementSpec nadLayout[] = {
    {3, '+'},                                                  // 1  party qualifier
    {35, ':'}, {3, ':'}, {3, '+'},                             // 2-4  party identification
    {35, ':'}, {35, ':'}, {35, ':'}, {35, ':'}, {35, '+'},     // 5-9  name and address
    {35, ':'}, {35, ':'}, {35, ':'}, {35, ':'}, {35, ':'}, {3, '+'},  // 10-15 party name
    {35, ':'}, {35, ':'}, {35, ':'}, {35, ':'}, {35, '+'},     // 16-20 street
    {35, '+'}, {9, '+'}, {9, '+'}, {3, '\''},                  // 21-24 city, region, post code, country
    {0, 0}};

inline constexpr ElementSpec fiiLayout[] = {
    {3, '+'},                                                  // 1  party qualifier
    {35, ':'}, {35, ':'}, {35, ':'}, {3, '+'},                 // 2-5  account: number, holder, ..., currency
    {11, ':'}, {3, ':'}, {3, ':'}, {17, ':'}, {3, ':'}, {3, ':'}, {70, ':'}, {70, '+'},  // 6-13 institution
    {3, '\''},                                                 // 14 country
    {0, 0}};

inline constexpr ElementSpec rffLayout[] = {
    {3, ':'}, {35, ':'}, {6, '+'}, {3, ':'}, {35, ':'}, {3, '\''}, {0, 0}};
// clang-format on

static_assert(imageWidth(unhLayout) == 72 && elementCount(unhLayout) == 9);
static_assert(imageWidth(bgmLayout) == 211 && elementCount(bgmLayout) == 16);
static_assert(imageWidth(dtmLayout) == 41 && elementCount(dtmLayout) == 3);
static_assert(imageWidth(linLayout) == 67 && elementCount(linLayout) == 10);
static_assert(imageWidth(moaLayout) == 30 && elementCount(moaLayout) == 5);
static_assert(imageWidth(seqLayout) == 18 && elementCount(seqLayout) == 5);
static_assert(imageWidth(nadLayout) == 628 && elementCount(nadLayout) == 24);
static_assert(imageWidth(fiiLayout) == 294 && elementCount(fiiLayout) == 14);
static_assert(imageWidth(rffLayout) == 85 && elementCount(rffLayout) == 6);

// The fixed-width, space-padded text a parsed segment becomes. It holds spaces until the
// first parse into it, so a builder that reads an image never filled reads blanks.
template <const auto& Layout>
struct SegmentImage {
  static constexpr SegmentLayout kLayout{Layout};
  static constexpr const auto& kLayoutTable = Layout;  // the layout, usable when compiling
  static constexpr std::int32_t kElementCount = elementCount(Layout);
  static constexpr std::int32_t kWidth = imageWidth(Layout);

  std::array<char, kWidth> text = blank();

  template <std::int32_t K>
  std::string_view element() const {
    static_assert(K >= 1 && K <= elementCount(Layout), "no such element in this layout");
    return {text.data() + elementOffset(Layout, K),
            static_cast<std::size_t>(elementWidth(Layout, K))};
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

}  // namespace remitconv
