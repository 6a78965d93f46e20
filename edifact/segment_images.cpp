/*
 * Reads an element's text or cut flag when image and element number are known only at run time. A
 * switch hands the concretely typed image to a generic callable, which slices its text by a table
 * built when compiling or tests its cut mask. Numbers outside the layout give an empty view or
 * false. Views point into the images, so a later parse changes what they show.
 */
#include "edifact/segment_images.hpp"

#include <array>

#include "edifact/image_names.hpp"

namespace remitconv {

namespace {

// Where each element of an image's layout stands in its text, and how wide it is: element k
// at entry k, worked out when compiling.
struct SlotPlace {
  std::int32_t offset;
  std::int32_t width;
};
template <typename Image>
inline constexpr auto kSlots = [] {
  // Entry 0 stays unused so that element numbers index directly: the DTM layout gives {0, 3}, {3,
  // 35} and {38, 3} at entries 1 to 3.
  std::array<SlotPlace, Image::kElementCount + 1> slots{};
  for (std::int32_t k = 1; k <= Image::kElementCount; ++k) {
    slots[static_cast<std::size_t>(k)] = {elementOffset(Image::kLayout, k),
                                          elementWidth(Image::kLayout, k)};
  }
  return slots;
}();

// Element k of an image by a number known only at run time.
template <typename Image>
std::string_view elementAt(const Image& image, std::int32_t element) {
  // Tested before the lookup, since a larger or negative number would index outside the table.
  if (element < 1 || element > Image::kElementCount) return {};
  const auto [offset, width] = kSlots<Image>[static_cast<std::size_t>(element)];
  return {image.text.data() + offset, static_cast<std::size_t>(width)};
}

// Calls use(image) with the image of a name.
template <typename Use>
auto withImage(const SegmentImages& images, ImageName image, Use use) {
  switch (image) {
    case ImageName::kUnh:
      return use(imageNamed<ImageName::kUnh>(images));
    case ImageName::kBgm:
      return use(imageNamed<ImageName::kBgm>(images));
    case ImageName::kDtm:
      return use(imageNamed<ImageName::kDtm>(images));
    case ImageName::kLin:
      return use(imageNamed<ImageName::kLin>(images));
    case ImageName::kBatchMoa:
      return use(imageNamed<ImageName::kBatchMoa>(images));
    case ImageName::kNad:
      return use(imageNamed<ImageName::kNad>(images));
    case ImageName::kFii:
      return use(imageNamed<ImageName::kFii>(images));
    case ImageName::kSeq:
      return use(imageNamed<ImageName::kSeq>(images));
    case ImageName::kPaymentMoa:
      return use(imageNamed<ImageName::kPaymentMoa>(images));
    case ImageName::kRff:
      return use(imageNamed<ImageName::kRff>(images));
    case ImageName::kBatchDtm:
      return use(imageNamed<ImageName::kBatchDtm>(images));
    case ImageName::kPaymentDtm:
      return use(imageNamed<ImageName::kPaymentDtm>(images));
    case ImageName::kBatchNad:
      return use(imageNamed<ImageName::kBatchNad>(images));
    case ImageName::kBatchFii:
      return use(imageNamed<ImageName::kBatchFii>(images));
    case ImageName::kNone:
      break;
  }
  // kNone has no image, but a result of the callable's type is still due: unhImage only fills the
  // parameter, and false tells the callable to ignore it.
  return use(images.unhImage, false);
}

}  // namespace

std::string_view elementText(const SegmentImages& images, ImageName image, std::int32_t element) {
  return withImage(images, image, [&](const auto& found, bool known = true) {
    return known ? elementAt(found, element) : std::string_view{};
  });
}

bool elementWasCut(const SegmentImages& images, ImageName image, std::int32_t element) {
  return withImage(images, image, [&](const auto& found, bool known = true) {
    // The bounds keep the shift inside the 32-bit mask; element 3 tests bit 2.
    return known && element >= 1 && element <= 32 &&
           (found.cut >> static_cast<unsigned>(element - 1) & 1U) != 0;
  });
}

}  // namespace remitconv
