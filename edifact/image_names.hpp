// The images a walk parses segments into, by name, with the tag of each and the one place
// that pairs a name with its image; and an element of a named image, as the builders, the
// checks and the checker's messages name a value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

namespace remitconv {

// The images of SegmentImages, by name.
enum class ImageName : std::int32_t {
  kNone,  // a value that comes from no image: a literal or the record number
  kUnh,
  kBgm,
  kDtm,
  kLin,
  kBatchMoa,  // linMoaImage
  kNad,
  kFii,
  kSeq,
  kPaymentMoa,  // seqMoaImage
  kRff,
  kBatchDtm,    // batchDtmImage
  kPaymentDtm,  // paymentDtmImage
  kBatchNad,    // batchNadImage
  kBatchFii,    // batchFiiImage
};
inline constexpr std::size_t kImageNameCount = static_cast<std::size_t>(ImageName::kBatchFii) + 1;

// Where an image belongs: the message header, the batch's LIN, the batch group (between
// LIN and the first SEQ, forgotten with the batch), or the current payment.
enum class ImageGroup : std::uint8_t { kNoGroup, kMessage, kBatch, kBatchGroup, kPayment };

// One row per image, in the order of ImageName: its segment's tag and its group.
struct ImageRow {
  std::string_view tag;
  ImageName name;
  ImageGroup group;
};
namespace image_rows {
using enum ImageName;
using enum ImageGroup;
inline constexpr ImageRow kRows[] = {
    {"", ImageName::kNone, kNoGroup},
    {"UNH", kUnh, kMessage},
    {"BGM", kBgm, kMessage},
    {"DTM", kDtm, kMessage},
    {"LIN", kLin, kBatch},
    {"MOA", kBatchMoa, kBatchGroup},
    {"NAD", kNad, kPayment},
    {"FII", kFii, kPayment},
    {"SEQ", kSeq, kPayment},
    {"MOA", kPaymentMoa, kPayment},
    {"RFF", kRff, kPayment},
    {"DTM", kBatchDtm, kBatchGroup},
    {"DTM", kPaymentDtm, kPayment},
    {"NAD", kBatchNad, kBatchGroup},
    {"FII", kBatchFii, kBatchGroup},
};
static_assert(std::size(kRows) == kImageNameCount);
}  // namespace image_rows

constexpr bool imageRowsInOrder() {
  for (std::size_t i = 0; i < kImageNameCount; ++i) {
    if (static_cast<std::size_t>(image_rows::kRows[i].name) != i) return false;
  }
  return true;
}
static_assert(imageRowsInOrder());

constexpr const ImageRow& imageRow(ImageName image) {
  return image_rows::kRows[static_cast<std::size_t>(image)];
}

// The tag of an image's segment ("MOA" for both MOA images).
constexpr std::string_view tagOf(ImageName image) {
  return imageRow(image).tag;
}

// The image a name stands for: the one place that pairs names and images, so that a parse
// names its image once.
template <ImageName name, typename Images>
constexpr auto& imageNamed(Images& images) {
  using enum ImageName;
  if constexpr (name == kUnh) return images.unhImage;
  if constexpr (name == kBgm) return images.bgmImage;
  if constexpr (name == kDtm) return images.dtmImage;
  if constexpr (name == kLin) return images.linImage;
  if constexpr (name == kBatchMoa) return images.linMoaImage;
  if constexpr (name == kNad) return images.nadImage;
  if constexpr (name == kFii) return images.fiiImage;
  if constexpr (name == kSeq) return images.seqImage;
  if constexpr (name == kPaymentMoa) return images.seqMoaImage;
  if constexpr (name == kRff) return images.rffImage;
  if constexpr (name == kBatchDtm) return images.batchDtmImage;
  if constexpr (name == kPaymentDtm) return images.paymentDtmImage;
  if constexpr (name == kBatchNad) return images.batchNadImage;
  if constexpr (name == kBatchFii) return images.batchFiiImage;
}

// Calls visit(name, image) for every image of the group, in the order of ImageName.
template <ImageGroup group, typename Images, typename Visit>
constexpr void forEachImageOf(Images& images, Visit visit) {
  [&]<std::size_t... i>(std::index_sequence<i...>) {
    const auto one = [&]<std::size_t index>() {
      constexpr ImageRow row = image_rows::kRows[index];
      if constexpr (row.group == group && row.name != ImageName::kNone) {
        visit(row.name, imageNamed<row.name>(images));
      }
    };
    (one.template operator()<i>(), ...);
  }
  (std::make_index_sequence<kImageNameCount>{});
}

// Element `element` (counted from 1) of the image `image`: {kNone, 0} for none.
struct ElementRead {
  ImageName image;
  std::int32_t element;
};

// A set of elements of each image, bit k - 1 for element k: those a format's placements
// and checks read, which each format folder defines and the walk keeps in its images.
struct KeptElements {
  std::array<std::uint32_t, kImageNameCount> bits{};
  // The set of a format that names none of its own: the walk keeps what any format reads.
  bool anyFormat = false;

  constexpr std::uint32_t of(ImageName image) const {
    return bits[static_cast<std::size_t>(image)];
  }
  constexpr void keep(ElementRead read) {
    bits[static_cast<std::size_t>(read.image)] |= std::uint32_t{1} << (read.element - 1);
  }
  constexpr KeptElements with(const KeptElements& other) const {
    KeptElements both = *this;
    for (std::size_t i = 0; i < bits.size(); ++i) both.bits[i] |= other.bits[i];
    return both;
  }
  constexpr bool operator==(const KeptElements&) const = default;
};
inline constexpr KeptElements kWhatAnyFormatReads{.bits = {}, .anyFormat = true};

}  // namespace remitconv
