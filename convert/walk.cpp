// The steps of the walk that tell its observer nothing: how it stops, the searches for a
// batch's end and for the next payment, the end of a payment's group, and the end of the
// walk.
#include <array>
#include <utility>

#include "convert/walk_steps.hpp"
#include "edifact/interchange_start.hpp"

namespace remitconv {

namespace {

using namespace std::string_view_literals;

constexpr std::array<std::string_view, 3> kPaymentOrBatchStart = {"SEQ", "LIN", "UNH"};
constexpr std::array<std::string_view, 3> kBatchEnd = {"LIN", "UNH", "UNT"};

// The first NUL byte at or after the segment at position, or kNoSegment.
Position nulIn(std::string_view input, Position position) {
  const std::size_t at = input.find('\0', static_cast<std::size_t>(position));
  return at == std::string_view::npos ? kNoSegment : static_cast<Position>(at);
}

// The segment, found by stepping from start as the searches step, at which a search came to
// a stop because the segment holds a NUL byte; kNoSegment when the search stopped otherwise
// (a segment without terminator and without NUL, or the end of the input).
Position nulStoppingSearch(std::string_view input, Position start) {
  const auto size = static_cast<Position>(input.size());
  Position at = start;
  for (;;) {
    at = skipLineBreaks(input, at, size);
    if (at >= size) return kNoSegment;
    const Position next = skipSegment(input, at, size);
    if (next == kNoSegment) return nulIn(input, at) != kNoSegment ? at : kNoSegment;
    at = next;
  }
}

}  // namespace

namespace walk_steps {

bool hasStandardServiceCharacters(WalkState& s) {
  const Position una = skipLineBreaks(s.input, 0, endOf(s));
  constexpr Position kUnaLength = 10;  // "UNA", six characters, and the byte after them
  if (endOf(s) - una < kUnaLength || s.input.substr(static_cast<std::size_t>(una), 3) != "UNA") {
    return true;
  }
  // Characters 1, 2, 4 and 6 of the UNA, after its tag.
  constexpr std::array<std::pair<Position, char>, 4> kStandard = {{{1, kComponentSeparator},
                                                                   {2, kElementSeparator},
                                                                   {4, kReleaseCharacter},
                                                                   {6, kSegmentTerminator}}};
  for (const auto& [character, standard] : kStandard) {
    const Position at = una + 2 + character;
    if (s.input[static_cast<std::size_t>(at)] != standard) {
      s.current.segment = una;
      s.current.position = at;
      return stop(s, WalkPhase::kFindMessage, StopCause::kServiceCharacters, kResultFileOrSyntax);
    }
  }
  return true;
}

std::string_view interchangeSyntax(std::string_view input, Position from, Position unh) {
  const Position unb = findSegment(input, "UNB"sv, from, unh);
  if (unb == kNoSegment) return {};
  // UNB+, the syntax identifier's four bytes, and the separator that ends it.
  const auto at = static_cast<std::size_t>(unb) + 4;
  if (at + 5 > input.size()) return "?";
  const char after = input[at + 4];
  if (input[at - 1] != kElementSeparator ||
      (after != kComponentSeparator && after != kElementSeparator && after != kSegmentTerminator)) {
    return "?";
  }
  return input.substr(at, 4);
}

TextCharset interchangeCharset(std::string_view syntax) {
  return syntax.empty() ? TextCharset::kLatin1 : charsetOfSyntax(syntax);
}

bool stop(WalkState& s, WalkPhase phase, StopCause cause, ConversionResult result) {
  s.current.cause = cause;
  s.current.phase = phase;
  if (s.report.stop.cause == StopCause::kFinished) {
    s.report.stop = s.current;
    s.error = result;
  }
  return false;
}

bool notFound(WalkState& s, WalkPhase phase, std::string_view tag, Position from, Position end) {
  s.current.sought = tag;
  s.current.searchFrom = from;
  s.current.searchEnd = end;
  return stop(s, phase, StopCause::kNotFound, kResultSuccess);
}

Position batchEndWithoutPayments(const WalkState& s, Position lin) {
  const Position afterLin = skipSegment(s.input, lin, endOf(s));
  if (afterLin == kNoSegment) return endOf(s);
  const Position end = findFirstSegment(s.input, kBatchEnd, afterLin, endOf(s));
  return end != kNoSegment ? end : endOf(s);
}

NextPayment findPayment(WalkState& s, Position& seq, bool severalBatches) {
  // The first SEQ, LIN or UNH from the cursor, in one search along the group's chain: a SEQ
  // found first is the next payment's, with no LIN or UNH before it.
  const Position first =
      findFirstAlongChain(s.input, kPaymentOrBatchStart, s.cursor, endOf(s), s.groupChain);
  if (first != kNoSegment && hasTag(s.input, first, "SEQ"sv)) {
    seq = first;
    return NextPayment::kFound;
  }
  if (first == kNoSegment) return NextPayment::kNone;
  // A LIN or UNH first: the next batch; in a file of one batch, a second one, unless no
  // SEQ comes after it.
  if (severalBatches) {
    s.cursor = first;
    return NextPayment::kNextBatch;
  }
  if (findSegment(s.input, "SEQ"sv, first, endOf(s), s.groupChain) == kNoSegment) {
    return NextPayment::kNone;
  }
  s.current.position = first;
  stop(s, WalkPhase::kFindPayment, StopCause::kSecondBatch, kResultIncomplete);
  return NextPayment::kStopped;
}

void forgetBatch(WalkState& s) {
  forEachImageOf<ImageGroup::kBatchGroup>(s.images, [&](ImageName name, auto& image) {
    image.clear();
    segmentOfImage(s.report, name) = kNoSegment;
  });
  s.builders.paymentSum = ExactAmount{};
}

bool searchGroupEnd(WalkState& s) {
  const Position end =
      findFirstSegment(s.input, kPaymentGroupEnd, s.cursor, endOf(s), s.groupChain);
  if (end == kNoSegment) {
    // A NUL byte in a segment stops the search: what follows it is no part of this group.
    const Position nul = nulStoppingSearch(s.input, s.cursor);
    if (nul != kNoSegment) {
      s.current.segment = nul;
      s.current.position = nulIn(s.input, nul);
      return stop(s, WalkPhase::kReadPayment, StopCause::kSyntaxError, kResultFileOrSyntax);
    }
  }
  s.groupEnd = end != kNoSegment ? end : endOf(s);
  if (s.cursor < endOf(s)) return true;
  s.current.position = endOf(s);
  return stop(s, WalkPhase::kReadPayment, StopCause::kEndOfInput, kResultSuccess);
}

bool isPaymentProblem(const WalkStop& problem) {
  // Record numbers that run out concern every later payment alike: the walk ends there.
  return (problem.cause == StopCause::kNotFound && problem.phase == WalkPhase::kReadPayment) ||
         (problem.cause == StopCause::kRefused && problem.phase == WalkPhase::kWritePayment &&
          problem.refusal != Refusal::kRecordNumbersExhausted);
}

ConversionResult endWalk(WalkState& s, bool finished) {
  s.report.cursor = s.cursor;
  // A walk that ends without the total has not converted the message in full; a walk that
  // went on past a payment's problem reports the first stop.
  if (!finished || s.report.stop.cause != StopCause::kFinished) {
    if (s.report.stop.cause == StopCause::kFinished) s.report.stop = s.current;
    if (s.error == kResultSuccess) s.error = kResultIncomplete;
  }
  return s.error;
}

}  // namespace walk_steps

ConversionResult stopForFile(WalkState& state, WalkPhase phase, StopCause cause,
                             ConversionResult result, int systemError) {
  state.report.stop = WalkStop{};
  state.report.stop.cause = cause;
  state.report.stop.phase = phase;
  state.report.stop.systemError = systemError;
  state.error = result;
  return result;
}

bool isWalkable(std::string_view input, WalkState& state) {
  if (input.size() > kLargestInput) {
    state.report.stop.cause = StopCause::kInputTooLarge;
    state.error = kResultNoMemory;
    return false;
  }
  if (wideEncodingOf(input) != WideEncoding::kNone) {
    state.report.stop.cause = StopCause::kWideEncoding;
    state.report.stop.position = 0;
    state.error = kResultFileOrSyntax;
    return false;
  }
  if (input.empty()) {
    state.report.stop.cause = StopCause::kEndOfInput;
    state.report.stop.position = 0;
    state.error = kResultIncomplete;
    return false;
  }
  return true;
}

}  // namespace remitconv
