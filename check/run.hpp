// remitconv-check's command line: options, the kind of each file, the output and the exit
// status (0 nothing found, 1 errors found, 2 usage error or a file that cannot be read).
#pragma once

#include <cstdio>

namespace remitconv::check {

int runChecker(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace remitconv::check
