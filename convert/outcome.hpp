// How the programs end, in one place: the converter's results, which it prints and hands
// to the process exit, the exit statuses of remitconv's usage text, of remitconv-check and
// of remitconv-split, and the outcome of a step that can fail.
#pragma once

#include <cstdint>

namespace remitconv {

// The result of a conversion, printed in the result line and handed to the process exit.
using ConversionResult = std::int32_t;

inline constexpr ConversionResult kResultSuccess = 0;
inline constexpr ConversionResult kResultFileOrSyntax = -1;  // file fails, or a syntax error
inline constexpr ConversionResult kResultNoMemory = -2;      // input cannot be held in memory
inline constexpr ConversionResult kResultNotPaymul96A = -3;  // not a PAYMUL of release 96A
inline constexpr ConversionResult kResultIncomplete = -4;    // message not converted in full

// The exit statuses besides a conversion's result.
enum ExitStatus : int {
  kExitSuccess = 0,   // every program: done; the checker: no error
  kExitFindings = 1,  // the checker: an error (or, with --strict, a warning); the splitter:
                      // nothing to split, an input the converter cannot read, a part exists
  kExitUsage = 2,     // every program: a usage error; the checker and the splitter also a
                      // file that cannot be read or written, or no memory
};

// What a step that can fail gives: its value, or the result it stands for and the
// system's error number that says why.
template <typename Value>
struct Outcome {
  Value value{};
  ConversionResult result = kResultSuccess;
  int systemError = 0;

  bool succeeded() const { return result == kResultSuccess; }
};

}  // namespace remitconv
