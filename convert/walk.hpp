// The walk over one PAYMUL message, in the order of the message's shape: the message
// header (UNH, BGM, DTM), the batch (LIN, its MOA and NAD, its FII) and its header record,
// then one SEQ group after the other with its records, then the total. The walk works on
// an input already in memory, tells an observer what it reads and builds (the events
// below), and leaves in a report where and why it ended, which the checker turns into a
// message. The walk itself is in convert/walk_steps.hpp, a template over its observer.
#pragma once

#include <concepts>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "convert/file_access.hpp"
#include "convert/outcome.hpp"
#include "edifact/segment_reader.hpp"
#include "rules/record_builders.hpp"

namespace remitconv {

// What the walk was doing when it ended.
enum class WalkPhase : std::uint8_t {
  kReadInput,          // opening, measuring and reading the input (the converter only)
  kOpenOutput,         // creating the output (the converter only)
  kFindMessage,        // the search for UNH
  kReadMessageHeader,  // UNH parsed and its type and release checked
  kReadOrder,          // BGM found and parsed
  kReadMessageDate,    // DTM found and parsed
  kReadBatch,          // LIN found and parsed
  kReadBatchGroup,     // the batch's MOA and NAD, between LIN and the first SEQ
  kReadBatchAccount,   // the batch's FII found and parsed
  kWriteHeader,        // the header record built and written
  kFindPayment,        // the search for the next SEQ, and for a second batch before it
  kReadPayment,        // a SEQ group: its SEQ, MOA, DTM, RFF, FII and NAD
  kWritePayment,       // its records built and written
  kWriteTotal,         // the total record built and written
  kWriteOutput,        // the buffered records handed to the output file, and its close
};

// Why the walk ended.
enum class StopCause : std::uint8_t {
  kFinished,       // the total record was written
  kInputFile,      // the input cannot be opened, is a folder, or arrived short
  kInputTooLarge,  // 2 GiB or more, or no memory for it
  kOutputFile,     // the output cannot be created, names the input, or a write or close failed
  kOutputIsInterchange,  // the output names an existing interchange, left untouched
  kNotFound,             // a search found nothing: `sought`, from `searchFrom` to `searchEnd`
  kSyntaxError,          // a parse failed: `segment` is its tag, `position` the byte at fault
  kNotPaymul96A,         // the UNH at `segment` names another message or release
  kServiceCharacters,    // the UNA at `segment` declares another service character at `position`
  kSecondBatch,          // a LIN or UNH at `position` before the next SEQ
  kRefused,              // a builder refused, for `refusal`
  kEndOfInput,           // the input ended before the total
  kWideEncoding,         // the input is UTF-16 or UTF-32, which no program reads
};

struct WalkStop {
  StopCause cause = StopCause::kFinished;
  WalkPhase phase = WalkPhase::kReadInput;
  std::string_view sought;  // kNotFound: the tag searched for
  Position searchFrom = kNoSegment;
  Position searchEnd = kNoSegment;
  Position segment = kNoSegment;   // kSyntaxError, kNotPaymul96A: the segment's tag
  Position position = kNoSegment;  // the byte at fault, where there is one
  Refusal refusal = Refusal::kNone;
  ElementRead fault{};  // kRefused: the element whose value the builder refused
  // kRefused by a writer that reads beyond the images (pain.001's): where the value at fault
  // stands in the input, [valueStart, valueEnd).
  Position valueStart = kNoSegment;
  Position valueEnd = kNoSegment;
  int systemError = 0;  // errno of a failing file call
};

// What the checker reads after a walk: why it ended, what it counted, and where the
// segments stand that its messages point at.
struct WalkReport {
  WalkStop stop;
  std::int32_t payments = 0;  // SEQ groups begun
  std::int64_t records = 0;   // records handed over
  Position cursor = 0;        // where the walk stood when it ended
  Position unhPos = kNoSegment;
  Position bgmPos = kNoSegment;
  Position dtmPos = kNoSegment;  // the message's DTM, whose date the header carries
  Position linPos = kNoSegment;
  Position batchMoaPos = kNoSegment;  // the batch group's MOA, when one was parsed
  Position batchDtmPos = kNoSegment;  // the batch's DTM+203, its execution date
  Position batchNadPos = kNoSegment;
  Position batchFiiPos = kNoSegment;
  Position seqPos = kNoSegment;  // the SEQ of the last payment begun
  Position paymentMoaPos = kNoSegment;
  Position paymentDtmPos = kNoSegment;
  Position paymentRffPos = kNoSegment;
  Position paymentFiiPos = kNoSegment;
  Position paymentNadPos = kNoSegment;
};

// Where the segment of each image stands in the report, in the order of ImageName.
inline constexpr Position WalkReport::*kImagePositions[] = {
    nullptr,                     // kNone
    &WalkReport::unhPos,         // kUnh
    &WalkReport::bgmPos,         // kBgm
    &WalkReport::dtmPos,         // kDtm
    &WalkReport::linPos,         // kLin
    &WalkReport::batchMoaPos,    // kBatchMoa
    &WalkReport::paymentNadPos,  // kNad
    &WalkReport::paymentFiiPos,  // kFii
    &WalkReport::seqPos,         // kSeq
    &WalkReport::paymentMoaPos,  // kPaymentMoa
    &WalkReport::paymentRffPos,  // kRff
    &WalkReport::batchDtmPos,    // kBatchDtm
    &WalkReport::paymentDtmPos,  // kPaymentDtm
    &WalkReport::batchNadPos,    // kBatchNad
    &WalkReport::batchFiiPos,    // kBatchFii
};
static_assert(std::size(kImagePositions) == kImageNameCount);

// The segment the walk parsed an image from, as its report notes it; kNoSegment for none.
constexpr Position segmentOfImage(const WalkReport& report, ImageName image) {
  const Position WalkReport::*position = kImagePositions[static_cast<std::size_t>(image)];
  return position == nullptr ? kNoSegment : report.*position;
}
constexpr Position& segmentOfImage(WalkReport& report, ImageName image) {
  return report.*kImagePositions[static_cast<std::size_t>(image)];
}

// What the walk works with.
struct WalkState {
  std::string_view input;
  ConversionResult error = kResultSuccess;
  Position cursor = 0;
  Position groupEnd = kNoSegment;  // the end of the current payment's SEQ group
  SegmentChain groupChain;         // the segments from the SEQ to the end of its group
  SegmentImages images;
  BuilderState builders;
  WalkReport report;
  WalkStop current;  // the stop being noted; the first one becomes report.stop
};

// Notes that a file call failed (reading the input, writing the output) as the walk's stop,
// with the system's error, and gives the result.
ConversionResult stopForFile(WalkState& state, WalkPhase phase, StopCause cause,
                             ConversionResult result, int systemError);

// A segment the walk parsed: its image, its tag's first byte and the byte after its
// terminator.
struct SegmentSpan {
  ImageName image;
  Position start;
  Position end;
};

// What a walk tells its observer, each at the moment it happens:
// - room(): space for the records of one builder call (kMaxBuiltBytes), or nullptr, in
//   which case the call builds into its own bytes;
// - headerBuilt, paymentBuilt, totalBuilt: a builder call's records, which the observer
//   writes or keeps; false when they could not be written, which ends the walk;
// - paymentRefused: a payment whose group lacks a segment or whose builder refused, with
//   the stop as it stands (cause, refusal, element at fault); true when the walk goes on
//   with the next SEQ group (the result and the report stay those of the first stop);
// - stopped: the walk ended, for the stop of its report;
// - segmentRead: every segment the walk parsed, in the order it parsed them.
// The converter's observer writes records into its output buffer, the checker's keeps
// what its findings need; a format whose records vary in length buffers them itself.
template <typename Observer>
concept WalkObserver = requires(Observer& observer, WalkState& state, const BuiltRecords& records,
                                const WalkStop& problem, SegmentSpan span) {
  { observer.room() } -> std::same_as<char*>;
  { observer.headerBuilt(std::as_const(state), records) } -> std::same_as<bool>;
  { observer.paymentBuilt(std::as_const(state), records) } -> std::same_as<bool>;
  { observer.totalBuilt(std::as_const(state), records) } -> std::same_as<bool>;
  { observer.paymentRefused(state, problem) } -> std::same_as<bool>;
  observer.stopped(std::as_const(state), problem);
  observer.segmentRead(span);
};

}  // namespace remitconv
