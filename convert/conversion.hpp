// What one conversion works with: its result codes, its state (files, the input buffer,
// the segment images and what the record builders keep between calls) and the record
// format that binds three builders and a record length to the walk.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "afb/builders.hpp"
#include "convert/file_access.hpp"
#include "edifact/segment_reader.hpp"

namespace remitconv {

// The result of a conversion, printed in the result line and handed to the process exit.
using ConversionResult = std::int32_t;

inline constexpr ConversionResult kResultSuccess = 0;
inline constexpr ConversionResult kResultFileOrSyntax = -1;  // file fails, or a syntax error
inline constexpr ConversionResult kResultNoMemory = -2;      // input cannot be held in memory
inline constexpr ConversionResult kResultNotPaymul96A = -3;  // not a PAYMUL of release 96A
inline constexpr ConversionResult kResultIncomplete = -4;    // message not converted in full

struct RecordFormat {
  RecordBuilder buildHeader;
  RecordBuilder buildTransaction;
  RecordBuilder buildTotal;
  std::int32_t recordLength;
};

// Why the walk ended. The converter reports only the result; remitconv-check turns this
// into a message with its place.
enum class StopCause : std::uint8_t {
  kFinished,       // the total record was written
  kInputFile,      // the input cannot be opened, is a folder, or arrived short
  kInputTooLarge,  // 2 GiB or more, or no memory for it
  kOutputFile,     // the output cannot be created, names the input, or a write or close failed
  kNotFound,       // a search found nothing: `sought`, from `searchFrom` to `searchEnd`
  kSyntaxError,    // a parse failed: `segment` is its tag, `position` the byte at fault
  kNotPaymul96A,   // the UNH at `segment` names another message or release
  kSecondBatch,    // a LIN or UNH at `position` before the next SEQ
  kRefused,        // a builder refused, for `refusal`
  kEndOfInput,     // the input ended before the total
};

struct WalkStop {
  StopCause cause = StopCause::kFinished;
  std::int32_t step = 0;    // the step whose action ended the walk
  std::string_view sought;  // kNotFound: the tag searched for
  Position searchFrom = kNoSegment;
  Position searchEnd = kNoSegment;
  Position segment = kNoSegment;   // kSyntaxError, kNotPaymul96A: the segment's tag
  Position position = kNoSegment;  // the byte at fault, where there is one
  Refusal refusal = Refusal::kNone;
  int systemError = 0;  // errno of a failing file call
};

struct ConversionState;

// Called with the records of every builder call, in order, before they are written.
struct RecordObserver {
  void (*see)(void* context, const ConversionState& state, const BuiltRecords& records);
  void* context;
};

// An open file descriptor, or kNoHandle.
inline constexpr int kNoHandle = -1;

struct ConversionState {
  const FileCalls* files = &systemFileCalls();
  std::int32_t error = 0;
  std::int32_t step = 0;
  Position cursor = 0;  // a non-null marker until the input buffer exists
  std::int32_t window = 1;
  int inputHandle = kNoHandle;
  int outputHandle = kNoHandle;
  std::unique_ptr<char[]> inputBuffer;
  std::int32_t inputSize = 0;
  Position linPos = kNoSegment;
  Position seqPos = kNoSegment;
  Position groupEnd = kNoSegment;  // end of the current transaction's SEQ group
  SegmentChain groupChain;         // the segments from the SEQ to the end of its group
  bool totalWritten = false;
  OutputBuffer output;

  // Identity of the input file, so that the output can never overwrite it.
  std::uint64_t inputDevice = 0;
  std::uint64_t inputInode = 0;

  SegmentImages images;
  BuilderState builders;

  // What the checker reads after the walk; the converter ignores it.
  WalkStop stop;
  std::int32_t payments = 0;  // SEQ groups begun
  std::int64_t records = 0;   // records handed over
  Position unhPos = kNoSegment;
  Position dtmPos = kNoSegment;       // the message's DTM, whose date the header carries
  Position batchMoaPos = kNoSegment;  // the batch group's MOA, when one was parsed
  Position batchFiiPos = kNoSegment;
  Position paymentMoaPos = kNoSegment;
  Position paymentFiiPos = kNoSegment;
  RecordObserver observer{nullptr, nullptr};

  std::string_view inputBytes;
  // True when the input was handed over in memory: no file is read, none is written.
  bool inputGiven = false;
  bool inputLoaded = false;

  // The input: the buffer read, or the bytes given; empty before either exists.
  std::string_view input() const { return inputBytes; }
};

// Runs the whole walk for one format: opens and reads the input, creates the output,
// converts the message and closes both files, whatever the result.
ConversionResult convert(const char* outputPath, const char* inputPath, const RecordFormat& format,
                         const FileCalls& files = systemFileCalls());

// The same walk over an interchange already in memory (less than 2 GiB), writing no file:
// state receives the images, the stop record and the counts as the walk left them.
ConversionResult examine(std::string_view input, const RecordFormat& format,
                         ConversionState& state);

}  // namespace remitconv
