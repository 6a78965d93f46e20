// One conversion as the program runs it: convert, which owns the files and the output
// buffer and runs the walk over the input it read.
#pragma once

#include <cstdio>

#include "convert/file_access.hpp"
#include "convert/outcome.hpp"
#include "convert/walk.hpp"

namespace remitconv {

// Runs the whole conversion for one format: opens and reads the input, creates the output,
// walks the message, writes the records and closes both files, whatever the result. When
// the result is not 0 and `reasons` is given, one line there says why.
ConversionResult convert(const char* outputPath, const char* inputPath, const RecordFormat& format,
                         const FileCalls& files = systemFileCalls(), std::FILE* reasons = nullptr);

}  // namespace remitconv
