// Runs the converter as a user would: a separate process, its standard output and standard
// error captured.
#pragma once

#include <string>
#include <vector>

namespace remitconv::testing {

struct ProcessResult {
  int exitStatus;  // 0 to 255, or -1 when the process did not exit normally
  std::string standardOutput;
  std::string standardError;
};

// The converter program: $REMITCONV_EXECUTABLE when set, else the one this build made.
std::string converterPath();

// Runs the converter with these arguments (program name not included). With a gone
// console, its standard output is a pipe whose reader has already left. SIGPIPE has its
// default action in the child, whatever the test runner set.
ProcessResult runConverter(const std::vector<std::string>& arguments, bool goneConsole = false);

// The same for another program of this build.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         bool goneConsole = false);

}  // namespace remitconv::testing
