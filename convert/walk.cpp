// The walk over one PAYMUL message, phase by phase. Every search runs from the cursor, to
// the end of the input or of the group it belongs to; every parse moves the cursor past its
// segment, except those of LIN, of the batch group's MOA and NAD and of a payment's DTM.
// The walk ends at the first syntax error, at the first search that finds nothing it
// needs, at a refusal, or when the cursor reaches the end of the input.
#include "convert/walk.hpp"

#include <array>

#include "afb/builder_checks.hpp"
#include "afb/placements.hpp"
#include "edifact/segment_parse.hpp"

namespace remitconv {

namespace {

using namespace std::string_view_literals;

constexpr std::array<std::string_view, 2> kBatchOrMessageStart = {"LIN", "UNH"};
constexpr std::array<std::string_view, 3> kBatchEnd = {"LIN", "UNH", "UNT"};
constexpr std::array<std::string_view, 4> kPaymentGroupEnd = {"SEQ", "LIN", "UNH", "UNT"};

Position endOf(const WalkState& s) {
  return static_cast<Position>(s.input.size());
}

// The walk ends here, for the reason noted in s.current; the first stop is the walk's.
bool stop(WalkState& s, WalkPhase phase, StopCause cause, ConversionResult result) {
  s.current.cause = cause;
  s.current.phase = phase;
  if (s.report.stop.cause == StopCause::kFinished) {
    s.report.stop = s.current;
    s.error = result;
  }
  return false;
}

// A search that finds nothing it needs ends the walk.
bool notFound(WalkState& s, WalkPhase phase, std::string_view tag, Position from, Position end) {
  s.current.sought = tag;
  s.current.searchFrom = from;
  s.current.searchEnd = end;
  return stop(s, phase, StopCause::kNotFound, kResultSuccess);
}

// The parse of the segment at `segment`, with the elements the builders and the checks
// read kept in the image: false on a syntax error, which ends the walk.
template <ImageName name, typename Image>
bool parsed(WalkState& s, WalkPhase phase, Position segment, Image& image, Position& next) {
  const Parsed result = parseSegment<Image, elementsRead(name)>(s.input, segment, image);
  next = result.next;
  if (!result.failed) return true;
  s.current.segment = segment;
  s.current.position = result.next - 1;
  return stop(s, phase, StopCause::kSyntaxError, kResultFileOrSyntax);
}

// The parse of the segment at the cursor, which then stands after it: false on a syntax
// error, or when no byte of the input is left after it.
template <ImageName name, typename Image>
bool parsedAtCursor(WalkState& s, WalkPhase phase, Image& image) {
  Position next = 0;
  if (!parsed<name>(s, phase, s.cursor, image, next)) return false;
  s.cursor = next;
  if (s.cursor < endOf(s)) return true;
  s.current.position = endOf(s);
  return stop(s, phase, StopCause::kEndOfInput, kResultSuccess);
}

// A segment the walk needs, searched from the cursor to end and parsed there.
template <ImageName name, typename Image>
bool readSegment(WalkState& s, WalkPhase phase, std::string_view tag, Position end, Image& image,
                 Position* found = nullptr) {
  const Position at = findSegment(s.input, tag, s.cursor, end);
  if (at == kNoSegment) return notFound(s, phase, tag, s.cursor, end);
  if (found != nullptr) *found = at;
  s.cursor = at;
  return parsedAtCursor<name>(s, phase, image);
}

// Builds the records of one builder call and hands them to the sink.
bool built(WalkState& s, WalkPhase phase, RecordBuilder builder, const RecordFormat& format,
           const RecordSink& sink) {
  char* const room = sink.room(sink.context);
  BuiltRecords records = room != nullptr
                             ? BuiltRecords(std::span<char, kMaxBuiltBytes>(room, kMaxBuiltBytes))
                             : BuiltRecords();
  if (!builder(s.images, s.builders, records)) {
    s.current.refusal = records.refusal;
    return stop(s, phase, StopCause::kRefused, kResultIncomplete);
  }
  const std::size_t length =
      static_cast<std::size_t>(records.count) * static_cast<std::size_t>(format.recordLength);
  if (!sink.accept(sink.context, s, records, length)) {
    return stop(s, WalkPhase::kWriteOutput, StopCause::kOutputFile, kResultFileOrSyntax);
  }
  // Records built after the walk's first stop (a checker going on) are not the converter's.
  if (s.report.stop.cause == StopCause::kFinished) s.report.records += records.count;
  return true;
}

// UNH, checked to be a PAYMUL of release 96A, then BGM and DTM.
bool readMessageHeader(WalkState& s) {
  const Position unh = findSegment(s.input, "UNH"sv, 0, endOf(s));
  if (unh == kNoSegment) return notFound(s, WalkPhase::kFindMessage, "UNH"sv, 0, endOf(s));
  s.report.unhPos = unh;
  s.cursor = unh;
  UnhImage& header = s.images.unhImage;
  if (!parsedAtCursor<ImageName::kUnh>(s, WalkPhase::kReadMessageHeader, header)) return false;
  // A type or release longer than its element is no PAYMUL 96A either, whatever it starts with.
  if (header.element<2>() != "PAYMUL" || header.element<4>() != "96A" || header.wasCut<2>() ||
      header.wasCut<4>()) {
    s.current.segment = unh;
    return stop(s, WalkPhase::kReadMessageHeader, StopCause::kNotPaymul96A, kResultNotPaymul96A);
  }
  return readSegment<ImageName::kBgm>(s, WalkPhase::kReadOrder, "BGM"sv, endOf(s),
                                      s.images.bgmImage, &s.report.bgmPos) &&
         readSegment<ImageName::kDtm>(s, WalkPhase::kReadMessageDate, "DTM"sv, endOf(s),
                                      s.images.dtmImage, &s.report.dtmPos);
}

// The end of a batch group that has no SEQ: the first LIN, UNH or UNT after the LIN
// segment, or the end of the input.
Position batchEndWithoutPayments(const WalkState& s, Position lin) {
  const Position afterLin = skipSegment(s.input, lin, endOf(s));
  if (afterLin == kNoSegment) return endOf(s);
  const Position end = findFirstSegment(s.input, kBatchEnd, afterLin, endOf(s));
  return end != kNoSegment ? end : endOf(s);
}

// The batch's execution date: each DTM between LIN and the batch group's end is parsed, in
// order, until one with qualifier 203 (requested execution date). The header writes that
// date; without one it writes the message date.
bool readExecutionDate(WalkState& s, Position lin, Position batchEnd) {
  Position from = lin;
  for (;;) {
    const Position dtm = findSegment(s.input, "DTM"sv, from, batchEnd);
    if (dtm == kNoSegment) return true;
    if (!parsed<ImageName::kBatchDtm>(s, WalkPhase::kReadBatchGroup, dtm, s.images.batchDtmImage,
                                      from)) {
      return false;
    }
    if (hasExecutionDate(s.images.batchDtmImage)) {
      s.report.batchDtmPos = dtm;
      return true;
    }
  }
}

// The first FII of the given party qualifier from the cursor to end, into the image, each
// FII met on the way parsed (a syntax error ends the walk) and passed over when its party is
// another.
template <ImageName name>
bool readQualifiedFii(WalkState& s, WalkPhase phase, Position end, std::string_view party,
                      FiiImage& image, Position& found) {
  const Position from = s.cursor;
  for (;;) {
    const Position at = phase == WalkPhase::kReadPayment
                            ? findSegment(s.input, "FII"sv, s.cursor, end, s.groupChain)
                            : findSegment(s.input, "FII"sv, s.cursor, end);
    if (at == kNoSegment) return notFound(s, phase, "FII"sv, from, end);
    s.cursor = at;
    if (!parsedAtCursor<name>(s, phase, image)) return false;
    if (image.element<1>().substr(0, 2) == party && image.element<1>()[2] == ' ') {
      found = at;
      return true;
    }
  }
}

// LIN; the batch group's MOA (the declared total) and NAD, taken only from between LIN and
// the first SEQ (a batch without payments still declares its total, taken from before the
// end of its group, and needs no NAD); and the batch's own FII, before its first SEQ.
bool readBatch(WalkState& s) {
  const Position lin = findSegment(s.input, "LIN"sv, s.cursor, endOf(s));
  if (lin == kNoSegment) return notFound(s, WalkPhase::kReadBatch, "LIN"sv, s.cursor, endOf(s));
  s.report.linPos = lin;
  s.cursor = lin;
  Position next = 0;
  if (!parsed<ImageName::kLin>(s, WalkPhase::kReadBatch, lin, s.images.linImage, next)) {
    return false;
  }

  const Position firstSeq = findSegment(s.input, "SEQ"sv, lin, endOf(s));
  const Position batchEnd = firstSeq != kNoSegment ? firstSeq : batchEndWithoutPayments(s, lin);
  const Position moa = findSegment(s.input, "MOA"sv, lin, batchEnd);
  if (moa != kNoSegment) {
    s.report.batchMoaPos = moa;
    if (!parsed<ImageName::kBatchMoa>(s, WalkPhase::kReadBatchGroup, moa, s.images.linMoaImage,
                                      next)) {
      return false;
    }
  }
  if (!readExecutionDate(s, lin, batchEnd)) return false;
  if (firstSeq != kNoSegment) {
    const Position nad = findSegment(s.input, "NAD"sv, lin, firstSeq);
    if (nad != kNoSegment) s.report.batchNadPos = nad;
    if (nad != kNoSegment && !parsed<ImageName::kBatchNad>(s, WalkPhase::kReadBatchGroup, nad,
                                                           s.images.batchNadImage, next)) {
      return false;
    }
  }

  // The ordering account is the batch's first FII+OR: an FII of another party (a
  // beneficiary's or an intermediary's given at batch level) is read and passed over.
  const Position accountEnd = firstSeq != kNoSegment ? firstSeq : endOf(s);
  return readQualifiedFii<ImageName::kBatchFii>(s, WalkPhase::kReadBatchAccount, accountEnd, "OR"sv,
                                                s.images.batchFiiImage, s.report.batchFiiPos);
}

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

enum class NextPayment : std::uint8_t { kFound, kNone, kStopped };

// The next payment's SEQ, from the cursor. One batch per run: a LIN or UNH before that SEQ
// starts a second batch or message, which cannot be filed under this batch's header.
NextPayment findPayment(WalkState& s, Position& seq) {
  seq = findSegment(s.input, "SEQ"sv, s.cursor, endOf(s), s.groupChain);
  if (seq == kNoSegment) return NextPayment::kNone;
  const Position second = findFirstSegment(s.input, kBatchOrMessageStart, s.cursor, seq);
  if (second == kNoSegment) return NextPayment::kFound;
  s.current.position = second;
  stop(s, WalkPhase::kFindPayment, StopCause::kSecondBatch, kResultIncomplete);
  return NextPayment::kStopped;
}

// A segment of the current payment's SEQ group, searched along the segments that the
// search for the group's end stepped over.
template <ImageName name, typename Image>
bool readPaymentSegment(WalkState& s, std::string_view tag, Image& image,
                        Position* found = nullptr) {
  const Position at = findSegment(s.input, tag, s.cursor, s.groupEnd, s.groupChain);
  if (at == kNoSegment) return notFound(s, WalkPhase::kReadPayment, tag, s.cursor, s.groupEnd);
  if (found != nullptr) *found = at;
  s.cursor = at;
  return parsedAtCursor<name>(s, WalkPhase::kReadPayment, image);
}

// One SEQ group: its SEQ, then the end of the group (the first SEQ, LIN, UNH or UNT after
// it, or the end of the input), inside which its MOA, DTM (if any), RFF, FII and NAD are
// taken, each after the one before.
bool readPayment(WalkState& s, Position seq) {
  ++s.report.payments;
  s.report.seqPos = seq;
  s.cursor = seq;
  Position next = 0;
  if (!parsed<ImageName::kSeq>(s, WalkPhase::kReadPayment, seq, s.images.seqImage, next)) {
    return false;
  }
  s.cursor = next;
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
  if (s.cursor >= endOf(s)) {
    s.current.position = endOf(s);
    return stop(s, WalkPhase::kReadPayment, StopCause::kEndOfInput, kResultSuccess);
  }

  if (!readPaymentSegment<ImageName::kPaymentMoa>(s, "MOA"sv, s.images.seqMoaImage,
                                                  &s.report.paymentMoaPos)) {
    return false;
  }
  // A payment may carry its own date; the cursor does not move for it.
  s.images.paymentDtmImage = DtmImage{};
  s.report.paymentDtmPos = kNoSegment;
  const Position dtm = findSegment(s.input, "DTM"sv, s.cursor, s.groupEnd, s.groupChain);
  if (dtm != kNoSegment) {
    s.report.paymentDtmPos = dtm;
    if (!parsed<ImageName::kPaymentDtm>(s, WalkPhase::kReadPayment, dtm, s.images.paymentDtmImage,
                                        next)) {
      return false;
    }
  }
  // The beneficiary's account is the group's first FII+BF: the ordering party's or an
  // intermediary's FII before it is read and passed over.
  return readPaymentSegment<ImageName::kRff>(s, "RFF"sv, s.images.rffImage,
                                             &s.report.paymentRffPos) &&
         readQualifiedFii<ImageName::kFii>(s, WalkPhase::kReadPayment, s.groupEnd, "BF"sv,
                                           s.images.fiiImage, s.report.paymentFiiPos) &&
         readPaymentSegment<ImageName::kNad>(s, "NAD"sv, s.images.nadImage,
                                             &s.report.paymentNadPos);
}

// After a payment's problem: whether a watcher takes it and the walk goes on with the next
// SEQ group. Only a missing segment of the group and a refused payment go on; the problem
// is handed over with the state as it stands.
bool goOn(WalkState& s) {
  // Record numbers that run out concern every later payment alike: the walk ends there.
  const bool payment =
      (s.current.cause == StopCause::kNotFound && s.current.phase == WalkPhase::kReadPayment) ||
      (s.current.cause == StopCause::kRefused && s.current.phase == WalkPhase::kWritePayment &&
       s.current.refusal != Refusal::kRecordNumbersExhausted);
  if (s.problems.see == nullptr || !payment) return false;
  s.problems.see(s.problems.context, s, s.current);
  if (s.current.cause == StopCause::kNotFound) s.cursor = s.groupEnd;
  s.current = WalkStop{};
  return true;
}

}  // namespace

ConversionResult walkMessage(WalkState& s, const RecordFormat& format, const RecordSink& sink) {
  const bool finished = [&] {
    if (!readMessageHeader(s) || !readBatch(s)) return false;
    if (!built(s, WalkPhase::kWriteHeader, format.buildHeader, format, sink)) return false;
    for (;;) {
      Position seq = kNoSegment;
      const NextPayment next = findPayment(s, seq);
      if (next == NextPayment::kStopped) return false;
      if (next == NextPayment::kNone) break;
      if (!readPayment(s, seq) ||
          !built(s, WalkPhase::kWritePayment, format.buildTransaction, format, sink)) {
        if (!goOn(s)) return false;
      }
    }
    return built(s, WalkPhase::kWriteTotal, format.buildTotal, format, sink);
  }();
  s.report.cursor = s.cursor;
  // A walk that ends without the total has not converted the message in full; a walk that
  // went on past a payment's problem reports the first stop.
  if (!finished || s.report.stop.cause != StopCause::kFinished) {
    if (s.report.stop.cause == StopCause::kFinished) s.report.stop = s.current;
    if (s.error == kResultSuccess) s.error = kResultIncomplete;
  }
  return s.error;
}

ConversionResult examine(std::string_view input, const RecordFormat& format, WalkState& state,
                         const RecordSink& sink) {
  state.input = input;
  if (input.size() > kLargestInput) {
    state.report.stop.cause = StopCause::kInputTooLarge;
    state.error = kResultNoMemory;
    return state.error;
  }
  if (input.empty()) {
    state.report.stop.cause = StopCause::kEndOfInput;
    state.report.stop.position = 0;
    state.error = kResultIncomplete;
    return state.error;
  }
  return walkMessage(state, format, sink);
}

}  // namespace remitconv
