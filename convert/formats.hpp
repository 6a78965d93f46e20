// The two conversions the command line offers: AFB 320 (mode 0) and AFB 160 (any other
// mode). Both take the output path first and the input path second.
#pragma once

#include "convert/conversion.hpp"

namespace remitconv {

// The builders and record length of each format.
const RecordFormat& afb320Format();
const RecordFormat& afb160Format();

// The reason of a result other than 0 goes to `reasons`, one line, when given.
ConversionResult convertToAfb320(const char* outputPath, const char* inputPath,
                                 std::FILE* reasons = nullptr);
ConversionResult convertToAfb160(const char* outputPath, const char* inputPath,
                                 std::FILE* reasons = nullptr);

}  // namespace remitconv
