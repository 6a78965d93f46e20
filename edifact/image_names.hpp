// The images a walk parses segments into, by name, with the tag of each and the one place
// that pairs a name with its image; and an element of a named image, as the builders, the
// checks and the checker's messages name a value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The tag of an image's segment ("MOA" for both MOA images).
constexpr std::string_view tagOf(ImageName image) {
  switch (image) {
    case ImageName::kUnh:
      return "UNH";
    case ImageName::kBgm:
      return "BGM";
    case ImageName::kDtm:
    case ImageName::kBatchDtm:
    case ImageName::kPaymentDtm:
      return "DTM";
    case ImageName::kLin:
      return "LIN";
    case ImageName::kBatchMoa:
    case ImageName::kPaymentMoa:
      return "MOA";
    case ImageName::kNad:
    case ImageName::kBatchNad:
      return "NAD";
    case ImageName::kFii:
    case ImageName::kBatchFii:
      return "FII";
    case ImageName::kSeq:
      return "SEQ";
    case ImageName::kRff:
      return "RFF";
    case ImageName::kNone:
      break;
  }
  return {};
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

// Element `element` (counted from 1) of the image `image`: {kNone, 0} for none.
struct ElementRead {
  ImageName image;
  std::int32_t element;
};

// A set of elements of each image, bit k - 1 for element k: those a format's placements
// and checks read, which each format folder defines and the walk keeps in its images.
struct KeptElements {
  std::array<std::uint32_t, kImageNameCount> bits{};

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

}  // namespace remitconv
