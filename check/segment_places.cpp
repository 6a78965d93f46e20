/*
 * Turns a byte offset into a place a reader can find: line and column, segment number, an excerpt
 * with a caret, and labels for tags and elements. findingAt gathers the first four; for the
 * segment it asks segmentAround, which walks the input with forEachSegment and keeps its last
 * answer in input.places. Offsets asked in rising order thus continue the walk instead of starting
 * again. That memory is written even through a const input, so calls on one input must not run at
 * the same time.
 */
#include "check/segment_places.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "check/bank_text.hpp"

namespace remitconv::check {

// Segments are half-open ranges that include their terminator, and line breaks between them belong
// to none. "UNH+1'", a line feed and "BGM+2'" give {0, 6} and {7, 13}. The walk ends when visit
// returns false; from must lie where a segment or the line breaks before it begin, or the first
// range is only part of a segment.
void forEachSegment(const CheckedInput& input, const std::function<bool(Segment)>& visit,
                    Position from) {
  const auto size = static_cast<Position>(input.size());
  Position position = from;
  for (;;) {
    position = skipLineBreaks(input, position, size);
    // Tested after the line breaks are skipped, so breaks at the end of the file do not count as
    // one more segment and an empty input visits nothing.
    if (position >= size) return;
    const Position next = skipSegment(input, position, size);
    if (next == kNoSegment) {  // no terminator (or a NUL first): the rest is one last segment
      visit(Segment{position, size});
      return;
    }
    if (!visit(Segment{position, next})) return;
    position = next;
  }
}

LineAndColumn lineAndColumn(const CheckedInput& input, Position offset) {
  return lineAndColumnFrom(input, offset, input.places.line);
}

namespace {

// An offset in the line breaks after a segment, or beyond the last one, is given the segment
// before it.
struct Around {
  std::int64_t number = 0;  // 0: before the first segment
  Segment segment{0, 0};
};

// The segment that holds the byte at offset, as the searches step: counted on from the
// segment of the last answer when the offset lies after its start.
Around segmentAround(const CheckedInput& input, Position offset) {
  CheckedInput::Remembered& last = input.places;
  // The walk only goes forward, so an offset before the remembered segment forgets it and counts
  // again from the start.
  if (last.segments == 0 || last.segmentStart > offset) {
    last.segments = 0;
    last.segmentStart = 0;
    last.segmentEnd = 0;
  }
  Around around;
  if (last.segments > 0) around = {last.segments, {last.segmentStart, last.segmentEnd}};
  // The offset lies inside the remembered segment: no walk is needed.
  if (last.segments > 0 && last.segmentEnd > offset) return around;
  // Counting resumes behind the remembered segment. If that is number 2 at {7, 13} and the offset
  // is 15, the walk starts at 13 and the next segment found is number 3.
  std::int64_t number = last.segments;
  forEachSegment(
      input,
      [&](Segment segment) {
        if (segment.start > offset) return false;
        ++number;
        around.number = number;
        around.segment = segment;
        return segment.end <= offset;
      },
      last.segments > 0 ? last.segmentEnd : 0);
  if (around.number > 0) {
    last.segments = around.number;
    last.segmentStart = around.segment.start;
    last.segmentEnd = around.segment.end;
  }
  return around;
}

}  // namespace

// Segment, excerpt and caret stay unset when the offset lies before the first segment, as in
// leading line breaks. Payment, record and field are not filled here.
Finding findingAt(const CheckedInput& input, Position offset, std::string message) {
  Finding finding;
  finding.message = std::move(message);
  const LineAndColumn place = lineAndColumn(input, offset);
  finding.line = place.line;
  finding.column = place.column;
  finding.offset = offset;
  const Around around = segmentAround(input, offset);
  if (around.number > 0) {
    finding.segment = around.number;
    // At most 80 characters as shown (a byte shown as \xNN takes four), the byte at fault
    // among the first 60.
    constexpr std::size_t kLongest = 80;
    constexpr std::size_t kCaretWithin = 60;
    const auto shownLength = [&](Position start, Position end) {
      return printable(input.substr(static_cast<std::size_t>(start),
                                    static_cast<std::size_t>(end - start)))
          .size();
    };
    // An offset in the line breaks behind the segment is drawn back to its end, so the excerpt
    // never leaves the segment.
    const Position fault = std::min<Position>(offset, around.segment.end);
    // Starts at most 60 bytes back, then moves forward until the text before the fault fits as
    // shown. In plain text with the fault at 200 in a segment from 100 to 300, from is 140; if all
    // those bytes show as \xNN, it becomes 185.
    Position from =
        std::max<Position>(around.segment.start, fault - static_cast<Position>(kCaretWithin));
    while (from < fault && shownLength(from, fault) > kCaretWithin) ++from;
    // Cutting from the end keeps the byte at fault: at most 60 characters stand before it and it
    // takes at most four, within the 80.
    Position to = std::min<Position>(around.segment.end, from + static_cast<Position>(kLongest));
    while (to > from && shownLength(from, to) > kLongest) --to;
    const auto text =
        input.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    finding.excerpt = printable(text);
    // The caret counts shown characters, not bytes: two \xNN bytes before the fault put it at 8.
    // For an offset behind the excerpt it stands at the excerpt's end.
    const auto before = std::min<Position>(offset - from, to - from);
    finding.caret = static_cast<std::int64_t>(
        printable(text.substr(0, static_cast<std::size_t>(std::max<Position>(before, 0)))).size());
  }
  return finding;
}

// Gives an empty text when fewer than three bytes are left; unprintable bytes can make the result
// longer than three characters.
std::string tagAt(const CheckedInput& input, Position position) {
  if (position < 0 || position + 3 > static_cast<Position>(input.size())) return "";
  return printable(input.substr(static_cast<std::size_t>(position), 3));
}

namespace {

// What each element of the nine layouts holds, by element number from 1.
struct ElementMeaning {
  std::string_view tag;
  // Counts straight through the layout, across data elements, so it is not the number shown in the
  // label.
  std::int32_t element;
  std::string_view meaning;
};

// Numbers must match the positions in the layouts. Gaps are allowed: BGM 2 has no entry, so its
// label carries no meaning.
constexpr ElementMeaning kMeanings[] = {
    {"UNH", 1, "message reference"},
    {"UNH", 2, "message type"},
    {"UNH", 3, "version"},
    {"UNH", 4, "release"},
    {"UNH", 5, "controlling agency"},
    {"UNH", 6, "association code"},
    {"UNH", 7, "common access reference"},
    {"BGM", 1, "document name code"},
    {"BGM", 4, "document name"},
    {"BGM", 5, "order number"},
    {"BGM", 6, "message function"},
    {"BGM", 9, "response type"},
    {"DTM", 1, "qualifier"},
    {"DTM", 2, "date"},
    {"DTM", 3, "date format"},
    {"LIN", 1, "line item number"},
    {"LIN", 2, "action request"},
    {"LIN", 3, "item number"},
    {"MOA", 1, "qualifier"},
    {"MOA", 2, "amount"},
    {"MOA", 3, "currency"},
    {"MOA", 4, "currency qualifier"},
    {"MOA", 5, "status"},
    {"SEQ", 1, "action request"},
    {"SEQ", 2, "sequence number"},
    {"NAD", 1, "party qualifier"},
    {"NAD", 2, "party identification"},
    {"NAD", 3, "code list"},
    {"NAD", 4, "agency"},
    {"NAD", 5, "name and address"},
    {"NAD", 6, "name and address"},
    {"NAD", 7, "name and address"},
    {"NAD", 8, "name and address"},
    {"NAD", 9, "name and address"},
    {"NAD", 10, "party name"},
    {"NAD", 11, "party name"},
    {"NAD", 12, "party name"},
    {"NAD", 13, "party name"},
    {"NAD", 14, "party name"},
    {"NAD", 15, "party name format"},
    {"NAD", 16, "street"},
    {"NAD", 17, "street"},
    {"NAD", 18, "street"},
    {"NAD", 19, "street"},
    {"NAD", 20, "street"},
    {"NAD", 21, "city"},
    {"NAD", 22, "region"},
    {"NAD", 23, "postal code"},
    {"NAD", 24, "country"},
    {"FII", 1, "party qualifier"},
    {"FII", 2, "account"},
    {"FII", 3, "account holder"},
    {"FII", 4, "account holder"},
    {"FII", 5, "currency"},
    {"FII", 6, "institution"},
    {"FII", 9, "bank identification"},
    {"FII", 12, "institution name"},
    {"FII", 13, "institution place"},
    {"FII", 14, "country"},
    {"RFF", 1, "qualifier"},
    {"RFF", 2, "reference"},
};

}  // namespace

// An unknown tag or an element outside its layout still gets a label, such as "XYZ element 3".
std::string elementLabel(std::string_view tag, std::int32_t element) {
  const SegmentLayout layout = layoutOfTag(tag);
  if (layout.empty() || element < 1 || element > elementCount(layout)) {
    return fmt::format("{} element {}", tag, element);
  }
  // A run of elements that end with ":" and the element after it form one data element.
  std::int32_t dataElement = 1;
  std::int32_t component = 1;
  // Each earlier element decides by its terminator whether the next continues the data element or
  // opens a new one. If elements 1 and 2 end with ":" and 3 does not, element 3 is 1.3 and element
  // 4 opens data element 2.
  for (std::int32_t e = 1; e < element; ++e) {
    if (layout[static_cast<std::size_t>(e - 1)].terminator == kComponentSeparator) {
      ++component;
    } else {
      ++dataElement;
      component = 1;
    }
  }
  // The last component of a run does not end with ":" either, so component must also be 1 before
  // the short form "BGM 2" is used.
  const bool single = component == 1 && layout[static_cast<std::size_t>(element - 1)].terminator !=
                                            kComponentSeparator;
  std::string label = single ? fmt::format("{} {}", tag, dataElement)
                             : fmt::format("{} {}.{}", tag, dataElement, component);
  for (const ElementMeaning& meaning : kMeanings) {
    if (meaning.tag == tag && meaning.element == element) {
      return fmt::format("{} ({})", label, meaning.meaning);
    }
  }
  return label;
}

}  // namespace remitconv::check
