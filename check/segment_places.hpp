// Places in an interchange: the segments as the converter's searches step over them, the
// line and column of a byte, a finding with the segment's text and a caret, and an
// element named by its EDIFACT position and meaning.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "check/report.hpp"
#include "edifact/element_reader.hpp"
#include "edifact/input_places.hpp"

namespace remitconv::check {

// An interchange being checked, with the places its findings were last asked for: they are
// asked in the order of the input, one finding after the other, so that a later one counts
// on from the last instead of from the start. Each examination holds its own (a copy views
// the same bytes, so what it remembers holds for it too).
class CheckedInput : public std::string_view {
 public:
  CheckedInput() = default;
  CheckedInput(std::string_view bytes) : std::string_view(bytes) {}    // NOLINT(*-explicit-*)
  CheckedInput(const std::string& bytes) : std::string_view(bytes) {}  // NOLINT(*-explicit-*)
  CheckedInput(const char* bytes) : std::string_view(bytes) {}         // NOLINT(*-explicit-*)

  // The last answers: the line of a byte, and the segment around one.
  struct Remembered {
    CountedPlace line;
    Position segmentStart = 0;  // the last segment met by the last segment answer
    std::int64_t segments = 0;  // its number
    Position segmentEnd = 0;
  };
  mutable Remembered places;
};

struct Segment {
  Position start;
  Position end;  // after its terminator, or the end of the input for an unterminated one
};

// Calls visit(segment) for each segment from `from`, stepping as the converter's searches
// step: over line breaks before a tag, then over one segment (or the UNA header). A visit
// that returns false ends the walk.
void forEachSegment(const CheckedInput& input, const std::function<bool(Segment)>& visit,
                    Position from = 0);

// A finding at a byte of the interchange, with its line, column, segment, the segment's
// text and a caret under the byte.
Finding findingAt(const CheckedInput& input, Position offset, std::string message);

// The line and column of a byte, counted on from the place of the last answer.
LineAndColumn lineAndColumn(const CheckedInput& input, Position offset);

// The three bytes of the tag at position, shown as text; "" when fewer remain.
std::string tagAt(const CheckedInput& input, Position position);

// Element k of a tag's layout by its EDIFACT place and meaning: "MOA 1.2 (amount)".
std::string elementLabel(std::string_view tag, std::int32_t element);

}  // namespace remitconv::check
