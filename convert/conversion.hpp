// One conversion as the program runs it: its result codes, the record format that binds
// three builders and a record length to the walk, and convert, which owns the files and
// the output buffer and runs the walk over the input it read.
#pragma once

#include <cstdint>
#include <cstdio>

#include "afb/builders.hpp"
#include "convert/file_access.hpp"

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

// Runs the whole conversion for one format: opens and reads the input, creates the output,
// walks the message, writes the records and closes both files, whatever the result. When
// the result is not 0 and `reasons` is given, one line there says why.
ConversionResult convert(const char* outputPath, const char* inputPath, const RecordFormat& format,
                         const FileCalls& files = systemFileCalls(), std::FILE* reasons = nullptr);

}  // namespace remitconv
