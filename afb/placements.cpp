#include "afb/placements.hpp"

namespace remitconv {

namespace {

// Element k of an image by a number known only at run time.
template <typename Image>
std::string_view elementAt(const Image& image, std::int32_t element) {
  if (element < 1 || element > Image::kElementCount) return {};
  return {image.text.data() + elementOffset(Image::kLayout, element),
          static_cast<std::size_t>(elementWidth(Image::kLayout, element))};
}

}  // namespace

std::string_view tagOf(ImageName image) {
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

std::string_view elementText(const SegmentImages& images, ImageName image, std::int32_t element) {
  switch (image) {
    case ImageName::kUnh:
      return elementAt(images.unhImage, element);
    case ImageName::kBgm:
      return elementAt(images.bgmImage, element);
    case ImageName::kDtm:
      return elementAt(images.dtmImage, element);
    case ImageName::kLin:
      return elementAt(images.linImage, element);
    case ImageName::kBatchMoa:
      return elementAt(images.linMoaImage, element);
    case ImageName::kNad:
      return elementAt(images.nadImage, element);
    case ImageName::kFii:
      return elementAt(images.fiiImage, element);
    case ImageName::kSeq:
      return elementAt(images.seqImage, element);
    case ImageName::kPaymentMoa:
      return elementAt(images.seqMoaImage, element);
    case ImageName::kRff:
      return elementAt(images.rffImage, element);
    case ImageName::kBatchDtm:
      return elementAt(images.batchDtmImage, element);
    case ImageName::kPaymentDtm:
      return elementAt(images.paymentDtmImage, element);
    case ImageName::kBatchNad:
      return elementAt(images.batchNadImage, element);
    case ImageName::kBatchFii:
      return elementAt(images.batchFiiImage, element);
    case ImageName::kNone:
      break;
  }
  return {};
}

bool placementApplies(const Placement& placement, const SegmentImages& images) {
  return whenHolds(placement.when, images);
}

}  // namespace remitconv
