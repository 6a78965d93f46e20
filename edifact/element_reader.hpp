// The element values of one segment as the element readers read them, for everything that
// points at a value after the parse (the checker's messages, the splitter, the payment
// list): where each layout element's value stands, its text with releases resolved, which
// element holds a given byte, and the layout of each tag the walk parses. The parse itself
// (segment_parse.hpp) steps the same way, sixteen bytes at a time, and keeps values in
// images; this reader keeps positions and whole values, however long.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "edifact/byte_scan.hpp"
#include "edifact/segment_reader.hpp"

namespace remitconv {

// One layout element's value: element k (from 1), its bytes [start, end) with any release
// characters in them, and its length in characters (a release and the byte it releases
// count as one).
struct LayoutValue {
  std::int32_t element = 0;
  Position start = kNoSegment;
  Position end = kNoSegment;
  std::int64_t characters = 0;
};

// Calls visit(value) for each element of the layout in turn, reading the segment whose tag
// stands at `segment` up to `end` (the input's size, or the segment's end): a value ends at
// the next unreleased separator or terminator. A separator that is the element's own
// ending is passed over; another one stays, so that the elements up to the one it ends
// are empty at it (a "+" ends the ":" components left in its data element), as are all the
// elements left after the terminator. A visit that returns false ends the reading.
template <typename Visit>
void forEachLayoutValue(std::string_view input, Position segment, Position end,
                        SegmentLayout layout, Visit&& visit) {
  const char* const bytes = input.data();
  Position at = segment + 4;
  const std::int32_t count = elementCount(layout);
  for (std::int32_t e = 1; e <= count; ++e) {
    const std::int32_t terminator = layout[static_cast<std::size_t>(e - 1)].terminator;
    LayoutValue value{e, std::min(at, end), kNoSegment, 0};
    bool passOver = false;
    while (at < end) {
      // Many elements are empty, a service byte where they begin: no run to scan for.
      const auto run = scan::isServiceByte(bytes[at])
                           ? Position{0}
                           : static_cast<Position>(
                                 scan::plainRun(bytes + at, static_cast<std::size_t>(end - at)));
      at += run;
      value.characters += run;
      if (at >= end) break;
      const char c = bytes[at];
      if (c == kReleaseCharacter) {
        if (at + 1 >= end) break;
        at += 2;
        ++value.characters;
        continue;
      }
      passOver = c != kSegmentTerminator && c == terminator;  // a separator, or the terminator
      break;
    }
    value.end = std::min(at, end);
    if (!visit(value)) return;
    if (passOver) ++at;
  }
}

// The text of bytes [start, end) of the input with each release resolved.
std::string resolvedText(std::string_view input, Position start, Position end);

// The value of element k (from 1 in the layout) of the segment whose tag stands at
// `segment`: where its first byte stands, where it ends, and its characters with each
// release resolved, all of them however long.
struct ElementValue {
  Position start = kNoSegment;
  Position end = kNoSegment;
  std::string text;
};
ElementValue elementValue(std::string_view input, Position segment, SegmentLayout layout,
                          std::int32_t element);

// Where a byte of a segment stands: its data element and component (from 1), counted by the
// unreleased separators before it.
struct ElementPlace {
  std::int32_t dataElement = 1;
  std::int32_t component = 1;
};
ElementPlace elementPlaceAt(std::string_view input, Position segment, Position byte);

// The layout element (from 1) of a data element and component, or 0 beyond the layout.
std::int32_t layoutElementOf(SegmentLayout layout, ElementPlace place);

// The raw text of the first component of data element k of a segment no layout describes
// (UNB), releases kept as written.
std::string_view dataElementText(std::string_view input, Position segment, Position end,
                                 std::int32_t k);

// The layout of a tag the walk parses; an empty layout for any other tag.
SegmentLayout layoutOfTag(std::string_view tag);

}  // namespace remitconv
