/*
 * Maps between raw EDIFACT bytes and element values in both directions. elementValue walks a
 * segment by its layout and hands the range it finds to resolvedText; elementPlaceAt and
 * layoutElementOf together lead from a byte back to its layout element. dataElementText counts
 * separators itself, needing no layout, and returns a view into the input.
 */
#include "edifact/element_reader.hpp"

#include <algorithm>
#include <array>

namespace remitconv {

std::string resolvedText(std::string_view input, Position start, Position end) {
  std::string text;
  const Position last = std::min(end, static_cast<Position>(input.size()));
  if (last > start) text.reserve(static_cast<std::size_t>(last - start));
  for (Position p = start; p < last; ++p) {
    // A release is dropped and the byte after it taken as it is, so A?+B gives A+B; a release
    // standing last in the range stays in the text.
    if (input[static_cast<std::size_t>(p)] == kReleaseCharacter && p + 1 < last) ++p;
    text += input[static_cast<std::size_t>(p)];
  }
  return text;
}

ElementValue elementValue(std::string_view input, Position segment, SegmentLayout layout,
                          std::int32_t element) {
  ElementValue value;
  // Each visit overwrites the range, and returning false at the wanted element leaves that one in
  // value. An empty layout makes no visit, so start stays kNoSegment.
  forEachLayoutValue(input, segment, static_cast<Position>(input.size()), layout,
                     [&](const LayoutValue& read) {
                       value.start = read.start;
                       value.end = read.end;
                       return read.element < element;
                     });
  if (value.start != kNoSegment) value.text = resolvedText(input, value.start, value.end);
  return value;
}

ElementPlace elementPlaceAt(std::string_view input, Position segment, Position byte) {
  ElementPlace place;
  const Position end = std::min<Position>(byte, static_cast<Position>(input.size()));
  // Starts past the tag and its separator and stops before the byte itself, so a separator belongs
  // to the element it ends. In MOA+9:100 the digit 1 gets data element 1, component 2.
  for (Position p = segment + 4; p < end; ++p) {
    const char c = input[static_cast<std::size_t>(p)];
    if (c == kReleaseCharacter) {
      ++p;
    } else if (c == kElementSeparator) {
      ++place.dataElement;
      place.component = 1;
    } else if (c == kComponentSeparator) {
      ++place.component;
    }
  }
  return place;
}

std::int32_t layoutElementOf(SegmentLayout layout, ElementPlace place) {
  std::int32_t d = 1;
  std::int32_t c = 1;
  for (std::int32_t e = 1; e <= elementCount(layout); ++e) {
    if (d == place.dataElement && c == place.component) return e;
    // Elements ending in : : + stand at (1,1), (1,2) and (1,3), and the next at (2,1).
    if (layout[static_cast<std::size_t>(e - 1)].terminator == kComponentSeparator) {
      ++c;
    } else {
      ++d;
      c = 1;
    }
  }
  return 0;
}

std::string_view dataElementText(std::string_view input, Position segment, Position end,
                                 std::int32_t k) {
  std::int32_t at = 1;
  Position start = kNoSegment;
  const Position last = std::min(end, static_cast<Position>(input.size()));
  for (Position p = segment + 4; p < last; ++p) {
    // Set before the release test, so that a value opening with a release keeps it.
    if (at == k && start == kNoSegment) start = p;
    const char c = input[static_cast<std::size_t>(p)];
    if (c == kReleaseCharacter && p + 1 < last) {
      ++p;
      continue;
    }
    const bool ends =
        c == kSegmentTerminator || c == kElementSeparator || (c == kComponentSeparator && at == k);
    if (ends && at == k) {
      return input.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(p - start));
    }
    if (c == kSegmentTerminator) break;
    if (c == kElementSeparator) ++at;
  }
  // Either element k was not reached, or its value runs to the end of the range unclosed.
  if (at != k || start == kNoSegment) return {};
  return input.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(last - start));
}

namespace {

struct TagLayout {
  std::string_view tag;
  SegmentLayout layout;
};

constexpr std::array<TagLayout, 9> kLayouts = {{{"UNH", unhLayout},
                                                {"BGM", bgmLayout},
                                                {"DTM", dtmLayout},
                                                {"LIN", linLayout},
                                                {"MOA", moaLayout},
                                                {"SEQ", seqLayout},
                                                {"NAD", nadLayout},
                                                {"FII", fiiLayout},
                                                {"RFF", rffLayout}}};

}  // namespace

SegmentLayout layoutOfTag(std::string_view tag) {
  for (const TagLayout& known : kLayouts) {
    if (known.tag == tag) return known.layout;
  }
  return {};
}

}  // namespace remitconv
