// The one line the converter prints on standard error when a run does not give 0: why it
// ended, in a user's words, with the file or the place in the interchange. Standard output
// is never touched, so batch jobs that read the result line see it as before.
#pragma once

#include <cstdio>

#include "convert/walk.hpp"

namespace remitconv {

// Writes "PROGRAM: REASON\n" to out for the walk's first stop.
void writeStopReason(std::FILE* out, const WalkState& walk, const char* inputPath,
                     const char* outputPath, const char* program = "remitconv");

}  // namespace remitconv
