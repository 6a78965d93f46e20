/*
 * Counts line feeds up to a byte offset, resuming from the caller's remembered place.
 */
#include "edifact/input_places.hpp"

#include <algorithm>

namespace remitconv {

LineAndColumn lineAndColumnFrom(std::string_view input, Position offset, CountedPlace& from) {
  const auto at = static_cast<std::size_t>(
      std::clamp<Position>(offset, 0, static_cast<Position>(input.size())));
  if (from.at > at) from = CountedPlace{};
  for (std::size_t i = from.at; i < at; ++i) {
    if (input[i] == '\n') {
      ++from.line;
      from.lineStart = i + 1;
    }
  }
  from.at = at;
  return {from.line, static_cast<std::int64_t>(at - from.lineStart) + 1};
}

}  // namespace remitconv
