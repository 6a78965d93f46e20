/*
 * Answers whether one placement's condition holds, and writes the text slots that placeText cannot
 * copy as plain ASCII.
 */
#include "afb/placements.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "afb/place_fields.hpp"

namespace remitconv {

bool placementApplies(const Placement& placement, const SegmentImages& images) {
  return whenHolds(placement.when, images);
}

void place_detail::placeBankText(char* at, std::size_t room, std::string_view slot,
                                 TextCharset charset) {
  std::array<char, kBankTextRoom> text{};
  const std::int32_t length = toBankText(slot, charset, text);
  if (length < 0) return;  // refused before placing
  // Cut only after conversion, so room counts converted bytes; a shorter text leaves the field's
  // remaining bytes untouched.
  std::memcpy(at, text.data(), std::min(room, static_cast<std::size_t>(length)));
}

}  // namespace remitconv
