// remitconv-check's command line: options, the kind of each file, the output and the exit
// status (0 nothing found, 1 errors found, 2 usage error or a file that cannot be read).
#pragma once

#include <cstdio>
#include <string_view>

namespace remitconv {
struct OutputFormat;
}  // namespace remitconv

namespace remitconv::check {

// The format --mode names: a key of the format table ("afb160"), or a mode number as
// remitconv reads it (0 for AFB 320, any other for AFB 160); nullptr for anything else.
const OutputFormat* formatOfModeOption(std::string_view mode);

int runChecker(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace remitconv::check
