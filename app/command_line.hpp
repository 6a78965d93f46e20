// The front end: banner, usage text, choice of format by mode, result line and exit status.
#pragma once

#include <cstdio>

#include "convert/outcome.hpp"

namespace remitconv {

// Exit status after the usage text.
inline constexpr int kUsageStatus = kExitUsage;

// Runs the program for argv and returns the process exit status; the banner, the usage and
// the result line go to out, the reason of a result other than 0 to errors when given.
int runCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* errors = nullptr);

}  // namespace remitconv
