#include "afb/placements.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "afb/place_fields.hpp"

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

bool placementApplies(const Placement& placement, const SegmentImages& images) {
  return whenHolds(placement.when, images);
}

void place_detail::placeBankText(char* at, std::size_t room, std::string_view slot,
                                 TextCharset charset) {
  std::array<char, kBankTextRoom> text{};
  const std::int32_t length = toBankText(slot, charset, text);
  if (length < 0) return;  // refused before placing
  std::memcpy(at, text.data(), std::min(room, static_cast<std::size_t>(length)));
}

}  // namespace remitconv
