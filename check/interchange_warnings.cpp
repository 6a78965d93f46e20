#include "check/interchange_warnings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>

#include "check/bank_text.hpp"
#include "check/segment_places.hpp"
#include "edifact/byte_scan.hpp"
#include "edifact/interchange_start.hpp"

namespace remitconv::check {

namespace {

std::string characters(std::size_t count) {
  return fmt::format("{} character{}", count, count == 1 ? "" : "s");
}

}  // namespace

void warnAboutStart(const CheckedInput& input, std::vector<Finding>& warnings) {
  const std::string_view start = firstSegmentOn(input);
  if (!start.empty() && !opensInterchange(start) && !start.starts_with("UNH")) {
    warnings.push_back(findingAt(input, 0, "the file does not begin with UNA, UNB or UNH"));
  }
  if (input.starts_with(kUtf8ByteOrderMark)) {
    warnings.push_back(findingAt(input, 0,
                                 "the file begins with a byte order mark, which the "
                                 "converter reads as part of the first segment"));
  }
  const std::size_t una = input.size() - start.size();
  // A UNA that begins the file is the converter's to read: other service characters than the
  // standard ones end the conversion, and the explanation says so. One after a byte order
  // mark is read as a segment of no meaning, and the converter reads the standard ones.
  if (!input.starts_with(kUtf8ByteOrderMark)) return;
  if (!start.starts_with("UNA") || start.size() < 9) return;
  struct Role {
    std::size_t at;
    char standard;
    std::string_view name;
  };
  constexpr std::array<Role, 4> kRoles = {{{3, ':', "component separator"},
                                           {4, '+', "element separator"},
                                           {6, '?', "release character"},
                                           {8, '\'', "segment terminator"}}};
  for (const Role& role : kRoles) {
    if (start[role.at] == role.standard) continue;
    warnings.push_back(findingAt(
        input, static_cast<Position>(una + role.at),
        fmt::format("the UNA header declares \"{}\" as the {}; the converter reads \"{}\" whatever "
                    "the header says",
                    printable(start.substr(role.at, 1)), role.name, role.standard)));
  }
}

// Returns the number of SEQ segments, counted on the way.
std::int64_t warnAboutLongElements(const CheckedInput& input, Warnings& warnings) {
  std::int64_t seqSegments = 0;

  const char* const bytes = input.data();
  auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
  forEachSegment(input, [&](Segment segment) {
    const char* const start = bytes + segment.start;
    const Position length = segment.end - segment.start;
    if (length < 3 || !isUpper(start[0]) || !isUpper(start[1]) || !isUpper(start[2])) {
      warnings.add("untagged",
                   [&] {
                     return findingAt(
                         input, segment.start,
                         "bytes stand where a segment tag should: the segment after them is read "
                         "as part of them and never found (only line breaks may stand between "
                         "segments)");
                   },
                   {segment.start, std::nullopt, std::nullopt});
      return true;
    }
    if (length < 4) return true;
    const std::string_view tag(start, 3);
    seqSegments += tag == "SEQ";
    const SegmentLayout layout = layoutOfTag(tag);
    if (layout.empty()) return true;
    forEachLayoutValue(input, segment.start, segment.end, layout, [&](const LayoutValue& value) {
      const std::int32_t k = value.element;
      const std::int32_t width = elementWidth(layout, k);
      // Amounts, currencies and accounts are never cut: the builders refuse them, and the
      // error says so.
      const bool refusedWhenLong = (tag == "MOA" && (k == 2 || k == 3)) || (tag == "FII" && k == 2);
      if (value.characters <= width || refusedWhenLong) return true;
      warnings.add(
          fmt::format("long {} {}", tag, k),
          [&] {
            return findingAt(
                input, value.start + width,
                fmt::format("{} holds {} characters; the converter keeps the first {} "
                            "(cut; {} dropped)",
                            elementLabel(tag, k), value.characters, width,
                            characters(static_cast<std::size_t>(value.characters - width))));
          },
          {value.start + width, std::nullopt, std::nullopt});
      return true;
    });
    return true;
  });
  return seqSegments;
}

namespace {

// The first component of data element k (counted from 1, after the tag) of a segment's text
// without its terminator, its release characters taken out.
std::string dataElement(std::string_view segment, std::int32_t k) {
  std::string value;
  std::int32_t element = 0;
  bool inFirstComponent = false;
  for (std::size_t i = 3; i < segment.size(); ++i) {
    char c = segment[i];
    if (c == kReleaseCharacter && i + 1 < segment.size()) {
      c = segment[++i];
    } else if (c == kElementSeparator) {
      ++element;
      inFirstComponent = element == k;
      if (element > k) break;
      continue;
    } else if (c == kComponentSeparator) {
      inFirstComponent = false;
      continue;
    }
    if (inFirstComponent) value += c;
  }
  return value;
}

}  // namespace

void warnAboutEnvelope(const CheckedInput& input, std::vector<Finding>& warnings) {
  std::string interchangeReference;
  bool unbSeen = false;
  std::int64_t messages = 0;
  std::int64_t segments = 0;  // of the message open, from its UNH
  std::string messageReference;
  bool inMessage = false;
  // A trailer (UNT or UNZ) states a count and the reference of the segment that opened it.
  const auto checkTrailer = [&](Position at, std::string_view text, std::int64_t counted,
                                std::string_view counts, std::string_view whole,
                                std::string_view span, std::string_view opener,
                                const std::string& opened) {
    const std::string tag(text.substr(0, 3));
    if (const std::string count = dataElement(text, 1); count != std::to_string(counted)) {
      warnings.push_back(findingAt(
          input, at,
          fmt::format("the {} counts {} {}; {} {}{} (the converter does not read the count; a "
                      "bank's gateway may refuse the file)",
                      tag, printable(count), counts, whole, counted, span)));
    }
    if (const std::string reference = dataElement(text, 2); reference != opened) {
      warnings.push_back(findingAt(
          input, at,
          fmt::format("the {}'s reference \"{}\" is not its {}'s \"{}\" (a bank's gateway may "
                      "refuse the file)",
                      tag, printable(reference), opener, printable(opened))));
    }
  };
  forEachSegment(input, [&](Segment segment) {
    const std::string_view text = input.substr(
        static_cast<std::size_t>(segment.start),
        static_cast<std::size_t>(std::max<Position>(segment.end - segment.start - 1, 0)));
    const std::string_view tag = text.substr(0, 3);
    if (inMessage) ++segments;
    if (tag == "UNB" && !unbSeen) {
      unbSeen = true;
      interchangeReference = dataElement(text, 5);
    } else if (tag == "UNH") {
      ++messages;
      inMessage = true;
      segments = 1;
      messageReference = dataElement(text, 1);
    } else if (tag == "UNT" && inMessage) {
      inMessage = false;
      checkTrailer(segment.start, text, segments, "segments", "the message has",
                   " from its UNH to its UNT", "UNH", messageReference);
    } else if (tag == "UNZ" && unbSeen) {
      checkTrailer(segment.start, text, messages, "messages", "the interchange has", "", "UNB",
                   interchangeReference);
    }
    return true;
  });
}

// Segments after the last payment that the converter never looks at.
void warnAboutTrailer(const CheckedInput& input, Position from, std::vector<Finding>& warnings) {
  std::int64_t ignored = 0;
  Position first = kNoSegment;
  bool document = false;  // in the group of a document the payment settles, up to its UNT
  forEachSegment(
      input,
      [&](Segment segment) {
        // Only a segment of a kind the converter reads may be a misplaced part of a payment:
        // control segments (UNT, UNZ, CNT, UNS) and the rest are no news; nor is the MOA,
        // DTM, RFF or NAD of a document (DOC), which is the document's.
        const std::string tag = tagAt(input, segment.start);
        if (tag == "DOC" || tag == "UNT") document = tag == "DOC";
        if (!document && !layoutOfTag(tag).empty()) {
          if (first == kNoSegment) first = segment.start;
          ++ignored;
        }
        return true;
      },
      from);
  if (ignored == 0) return;
  warnings.push_back(findingAt(
      input, first,
      fmt::format(
          "{} segment{} that the converter reads in a payment stand{} after the last payment, "
          "beginning with {}, and {} ignored",
          ignored, ignored == 1 ? "" : "s", ignored == 1 ? "s" : "", tagAt(input, first),
          ignored == 1 ? "is" : "are")));
}

}  // namespace remitconv::check
