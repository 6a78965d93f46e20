// The front end: banner, usage text, choice of format by mode, result line and exit status.
#pragma once

#include <cstdint>
#include <cstdio>

namespace remitconv {

using ConversionMode = std::int32_t;

// Exit status after the usage text.
inline constexpr int kUsageStatus = 2;

// Reads the mode as a decimal number: leading white space, one optional sign, digits up to
// the first other character. No digits read as 0. The value saturates instead of
// overflowing, so it is 0 exactly when every digit read is 0.
ConversionMode readConversionMode(const char* text);

// Runs the program for argv and returns the process exit status; the banner, the usage and
// the result line go to out, the reason of a result other than 0 to errors when given.
int runCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* errors = nullptr);

}  // namespace remitconv
