#include "edifact/segment_images.hpp"

#include "edifact/image_names.hpp"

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

std::string_view elementText(const SegmentImages& images, ImageName image, std::int32_t element) {
  switch (image) {
    case ImageName::kUnh:
      return elementAt(imageNamed<ImageName::kUnh>(images), element);
    case ImageName::kBgm:
      return elementAt(imageNamed<ImageName::kBgm>(images), element);
    case ImageName::kDtm:
      return elementAt(imageNamed<ImageName::kDtm>(images), element);
    case ImageName::kLin:
      return elementAt(imageNamed<ImageName::kLin>(images), element);
    case ImageName::kBatchMoa:
      return elementAt(imageNamed<ImageName::kBatchMoa>(images), element);
    case ImageName::kNad:
      return elementAt(imageNamed<ImageName::kNad>(images), element);
    case ImageName::kFii:
      return elementAt(imageNamed<ImageName::kFii>(images), element);
    case ImageName::kSeq:
      return elementAt(imageNamed<ImageName::kSeq>(images), element);
    case ImageName::kPaymentMoa:
      return elementAt(imageNamed<ImageName::kPaymentMoa>(images), element);
    case ImageName::kRff:
      return elementAt(imageNamed<ImageName::kRff>(images), element);
    case ImageName::kBatchDtm:
      return elementAt(imageNamed<ImageName::kBatchDtm>(images), element);
    case ImageName::kPaymentDtm:
      return elementAt(imageNamed<ImageName::kPaymentDtm>(images), element);
    case ImageName::kBatchNad:
      return elementAt(imageNamed<ImageName::kBatchNad>(images), element);
    case ImageName::kBatchFii:
      return elementAt(imageNamed<ImageName::kBatchFii>(images), element);
    case ImageName::kNone:
      break;
  }
  return {};
}

}  // namespace remitconv
