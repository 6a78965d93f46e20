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

struct Segment {
  Position start;
  Position end;  // after its terminator, or the end of the input for an unterminated one
};

// Calls visit(segment) for each segment from `from`, stepping as the converter's searches
// step: over line breaks before a tag, then over one segment (or the UNA header). A visit
// that returns false ends the walk.
void forEachSegment(std::string_view input, const std::function<bool(Segment)>& visit,
                    Position from = 0);

// A finding at a byte of the interchange, with its line, column, segment, the segment's
// text and a caret under the byte.
Finding findingAt(std::string_view input, Position offset, std::string message);

// Places are remembered from one answer to the next within the examination of one file
// (they are asked for in the order of the input): each examination starts by forgetting
// those of the file before, which may have stood at the same address with the same size.
void forgetPlaces();

// The line and column of a byte, counted on from the place of the last answer.
LineAndColumn lineAndColumn(std::string_view input, Position offset);

// The three bytes of the tag at position, shown as text; "" when fewer remain.
std::string tagAt(std::string_view input, Position position);

// Element k of a tag's layout by its EDIFACT place and meaning: "MOA 1.2 (amount)".
std::string elementLabel(std::string_view tag, std::int32_t element);

}  // namespace remitconv::check
