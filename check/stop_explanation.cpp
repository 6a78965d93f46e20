/*
 * Turns the cause and byte positions of a halted walk into a Finding for the person who has to
 * mend the interchange. describeProblem picks the wording by StopCause. Simple causes get a fixed
 * sentence, while syntax errors, foreign messages, service characters and failed searches go to
 * helpers that read the input again around the stop. Refusals are handed on to describeRefusal.
 * The helpers keep nothing between calls, so the text depends on the input, the walk's state and
 * the stop passed in, which must belong together: positions are offsets into exactly these bytes.
 */
#include "check/stop_explanation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "check/bank_text.hpp"
#include "check/refusal_messages.hpp"
#include "check/segment_places.hpp"
#include "edifact/interchange_start.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/builder_checks.hpp"

namespace remitconv::check {

namespace {

// Which element of a segment holds the byte at `fault`, as the layout of the segment's tag
// numbers them.
std::string elementAt(const CheckedInput& input, Position segment, Position fault) {
  // The byte is first placed by data element and component, then looked up in the layout of the
  // tag. A tag without a layout can only be named as a whole segment. A lookup result of 0 means
  // that the layout has no element there, so the bare place is shown: data element 9, component 1
  // of a BGM reads "BGM 9.1, beyond the elements the segment has".
  const ElementPlace place = elementPlaceAt(input, segment, fault);
  const std::string tag = tagAt(input, segment);
  const SegmentLayout layout = layoutOfTag(tag);
  if (layout.empty()) return fmt::format("the {} segment", printable(tag));
  const std::int32_t element = layoutElementOf(layout, place);
  if (element != 0) return elementLabel(tag, element);
  return fmt::format("{} {}.{}, beyond the elements the segment has", tag, place.dataElement,
                     place.component);
}

// Words a syntax error from the stop alone, by the byte at stop.position. The test for the end of
// the input has to stay first, because a segment without terminator can put the position at
// input.size(), where there is no byte to index.
std::string syntaxMessage(const CheckedInput& input, const WalkStop& stop) {
  const std::string tag = tagAt(input, stop.segment);
  if (stop.position >= static_cast<Position>(input.size())) {
    return fmt::format("the input ends inside the {} segment (no terminator \"'\")", tag);
  }
  const char byte = input[static_cast<std::size_t>(stop.position)];
  if (byte == '\0') {
    return fmt::format(
        "a NUL byte in the {} segment: the converter cannot tell where the "
        "payment's group ends, and stops; remove the byte",
        printable(tag));
  }
  const std::string element = elementAt(input, stop.segment, stop.position);
  std::string reason;
  // The byte after the "?" is quoted, so a "?" that is the input's last byte needs its own
  // wording. For "?A" at fault the reason reads: "?" releases "A", which this element does not
  // release.
  if (byte == kReleaseCharacter) {
    const bool last = stop.position + 1 >= static_cast<Position>(input.size());
    reason =
        last ? "the input ends after a release character \"?\""
             : fmt::format("\"?\" releases \"{}\", which this element does not release",
                           printable(input.substr(static_cast<std::size_t>(stop.position) + 1, 1)));
  } else if (byte == kComponentSeparator) {
    reason =
        "a component separator \":\" where the element must end with \"+\" or the segment's \"'\"";
  } else if (byte == kElementSeparator) {
    reason = "an element separator \"+\" in the last element of the segment";
  } else {
    reason = fmt::format("unexpected \"{}\"", printable(std::string_view(&byte, 1)));
  }
  return fmt::format("syntax error in {}: {}", element, reason);
}

// Names what stands at a search's end. Fewer than three remaining bytes give an empty tag and
// count as the end of the input too.
std::string segmentName(const CheckedInput& input, Position position) {
  if (position >= static_cast<Position>(input.size())) return "the end of the input";
  const std::string tag = tagAt(input, position);
  return tag.empty() ? "the end of the input" : tag;
}

// A UNH of another message or release: what it names.
Finding describeOtherMessage(const CheckedInput& input, const WalkStop& stop) {
  // The value is cut to the element's width before trimming, so an overlong element cannot swell
  // the message. UNH+1+ORDERS:D:01B' gives type ORDERS from element 2, version D from 3 and
  // release 01B from 4.
  const auto unh = [&](std::int32_t element) {
    const ElementValue value = elementValue(input, stop.segment, unhLayout, element);
    return printable(
        trimmed(std::string_view(value.text)
                    .substr(0, static_cast<std::size_t>(elementWidth(unhLayout, element)))));
  };
  return findingAt(input, elementValue(input, stop.segment, unhLayout, 2).start,
                   fmt::format("the message is a {} of release {} (version {}), not a "
                               "PAYMUL of release 96A",
                               unh(2), unh(4), unh(3)));
}

// A UNA that declares another service character than the standard one.
Finding describeServiceCharacters(const CheckedInput& input, const WalkStop& stop) {
  // Indexed by the byte's distance from the start of the UNA, less 2: the ":" of UNA:+.? ' is at
  // offset 3 and gives 1, the "?" at offset 6 gives 4, the final "'" at offset 8 gives 6. The
  // blank names at 3 and 5 are the decimal mark and the reserved space.
  static constexpr std::array<std::string_view, 7> kNames = {
      "", "component separator", "element separator", "", "release character",
      "", "segment terminator"};
  // A position less than 2 bytes into the segment wraps to a huge index, which the size check
  // below turns into the general "service character".
  const auto character = static_cast<std::size_t>(stop.position - stop.segment - 2);
  return findingAt(
      input, stop.position,
      fmt::format("the UNA declares \"{}\" as its {}; the converter reads only the standard "
                  "service characters (: + ? '): rewrite the file with them",
                  printable(input.substr(static_cast<std::size_t>(stop.position), 1)),
                  character < kNames.size() ? kNames[character] : "service character"));
}

// A search that found nothing the message needs: which, and from where.
Finding describeNotFound(const CheckedInput& input, const WalkState& s, const WalkStop& stop) {
  const std::int32_t payment = s.report.payments;
  // A lambda, so that seqPos is turned into a line and column only in the default case, where a
  // payment's SEQ has been met.
  auto seqPlace = [&] {
    const LineAndColumn place = lineAndColumn(input, s.report.seqPos);
    return fmt::format("line {}, column {}", place.line, place.column);
  };
  const std::string sought(stop.sought);
  switch (stop.phase) {
    case WalkPhase::kFindMessage:
      return findingAt(input, 0,
                       "no UNH segment: the interchange holds no message that the "
                       "converter can find (segments must follow each other, "
                       "with at most line breaks between them)");
    case WalkPhase::kReadOrder:
      return findingAt(input, stop.searchFrom, "no BGM segment after the UNH");
    case WalkPhase::kReadMessageDate:
      return findingAt(input, stop.searchFrom, "no DTM segment (the message date) after the BGM");
    case WalkPhase::kReadBatch: {
      // The message date is the first DTM after BGM: without one of its own, that is a
      // DTM of the batch, and the search for LIN starts after the LIN.
      const Position lin = s.report.dtmPos == kNoSegment
                               ? kNoSegment
                               : findSegment(input, "LIN", s.report.unhPos, s.report.dtmPos);
      if (lin != kNoSegment) {
        return findingAt(
            input, s.report.dtmPos,
            fmt::format("the message has no DTM between BGM and LIN: the DTM taken as the "
                        "message date is the batch's, at line {}, after the LIN at line {}, "
                        "so the search for LIN starts after the LIN and finds none; add the "
                        "message date (DTM+137) after BGM",
                        lineAndColumn(input, s.report.dtmPos).line,
                        lineAndColumn(input, lin).line));
      }
      // With no LIN between the UNH and the DTM, the order of the segments is not to blame, and
      // the finding points to where the search began.
      return findingAt(input, stop.searchFrom, "no LIN segment: the message has no batch");
    }
    case WalkPhase::kReadBatchAccount:
      return findingAt(input, stop.searchFrom,
                       "the batch (its LIN here) has no ordering FII before its first SEQ");
    // The remaining phases search inside a payment's group. The count already includes the payment
    // being read, so it is used without adding 1, and the caret goes under the segment that closed
    // the group.
    default: {
      Finding f = findingAt(
          input, stop.searchEnd,
          fmt::format("payment {} (its SEQ at {}) has no {} before {}, which ends its group",
                      payment, seqPlace(), sought, segmentName(input, stop.searchEnd)));
      f.payment = payment;
      return f;
    }
  }
}

}  // namespace

// The state is consulted only for some causes. segmentProblem in check/split.cpp passes an empty
// WalkState with a syntax error, so that case must go on working from stop.segment and
// stop.position alone. The format matters to refusals only.
Finding describeProblem(const CheckedInput& input, const WalkState& s, const WalkStop& stop,
                        const OutputFormat& format) {
  const auto size = static_cast<Position>(input.size());
  const std::int32_t payment = s.report.payments;
  switch (stop.cause) {
    case StopCause::kFinished:
      break;
    case StopCause::kInputFile:
    case StopCause::kOutputFile:
    case StopCause::kOutputIsInterchange:
      return findingAt(input, 0, "the file cannot be read");
    case StopCause::kInputTooLarge:
      return findingAt(input, 0, "the input is 2 GiB or larger: the converter cannot hold it");
    case StopCause::kNotPaymul96A:
      return describeOtherMessage(input, stop);
    case StopCause::kSyntaxError:
      return findingAt(input, stop.position, syntaxMessage(input, stop));
    case StopCause::kServiceCharacters:
      return describeServiceCharacters(input, stop);
    // The new UNH or LIN stands where the next payment was expected, hence the 1 added: after 3
    // payments the text and f.payment both say 4.
    case StopCause::kSecondBatch: {
      const bool message = tagAt(input, stop.position) == "UNH";
      Finding f = findingAt(
          input, stop.position,
          fmt::format("a second {} begins before payment {}: one batch of one message per run; "
                      "remitconv-split writes one interchange per batch",
                      message ? "message (UNH)" : "batch (LIN)", payment + 1));
      f.payment = payment + 1;
      return f;
    }
    case StopCause::kWideEncoding:
      // The stop does not hand over which encoding was met, so it is worked out again from the
      // input.
      return findingAt(input, 0, std::string(wideEncodingReason(wideEncodingOf(input))));
    case StopCause::kEndOfInput: {
      // An empty file is told apart first, since its end is also its start and the texts below
      // speak of a message that was begun.
      if (size == 0) return findingAt(input, 0, "the file is empty");
      Finding f = findingAt(
          input, size,
          payment > 0
              ? fmt::format("the input ends after payment {}, before the batch ends (UNT): the "
                            "total record is never written",
                            payment)
              : std::string("the input ends before the message's batch and payments"));
      return f;
    }
    case StopCause::kNotFound:
      return describeNotFound(input, s, stop);
    case StopCause::kRefused:
      return describeRefusal(input, s, stop, format);
  }
  // Reached for kFinished, which has nothing to explain: the caller gets a default Finding.
  return {};
}

}  // namespace remitconv::check
