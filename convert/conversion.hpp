// What one conversion works with: its result codes, its state (files, the input buffer,
// the segment images and what the record builders keep between calls) and the record
// format that binds three builders and a record length to the walk.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "afb/builders.hpp"
#include "convert/file_calls.hpp"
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

// An open file descriptor, or kNoHandle.
inline constexpr int kNoHandle = -1;

// Records go to the output through one buffer of this size, flushed when the next records
// would not fit and when the walk ends.
inline constexpr std::size_t kOutputBufferSize = std::size_t{64} * 1024;

struct OutputBuffer {
  std::array<char, kOutputBufferSize> bytes;
  std::size_t used = 0;
};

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
  bool totalWritten = false;
  OutputBuffer output;

  // Identity of the input file, so that the output can never overwrite it.
  std::uint64_t inputDevice = 0;
  std::uint64_t inputInode = 0;

  SegmentImages images;
  BuilderState builders;

  std::string_view input() const {
    return {inputBuffer.get(), static_cast<std::size_t>(inputBuffer ? inputSize : 0)};
  }
};

// Runs the whole walk for one format: opens and reads the input, creates the output,
// converts the message and closes both files, whatever the result.
ConversionResult convert(const char* outputPath, const char* inputPath, const RecordFormat& format,
                         const FileCalls& files = systemFileCalls());

}  // namespace remitconv
