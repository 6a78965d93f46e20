/*
 * Turns a mode or a key into a row of kOutputFormats and runs a conversion with that row's
 * records. The number from readConversionMode suits formatForMode, and the row found suits
 * convertToFormat.
 */
#include "convert/formats.hpp"

#include <limits>

namespace remitconv {

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A row with any other choice takes no mode and is found by its key.
bool takesMode(ModeChoice choice, ConversionMode mode) {
  return (choice == ModeChoice::kZero && mode == 0) ||
         (choice == ModeChoice::kNonZero && mode != 0);
}

// Mode 0 chooses one row and every other mode one row.
constexpr bool eachModeChoosesOneRow() {
  int zero = 0;
  int nonZero = 0;
  for (const OutputFormat& format : kOutputFormats) {
    zero += format.mode == ModeChoice::kZero ? 1 : 0;
    nonZero += format.mode == ModeChoice::kNonZero ? 1 : 0;
  }
  return zero == 1 && nonZero == 1;
}
// A second row for the same mode stops the build, so formatForMode never depends on row order.
static_assert(eachModeChoosesOneRow());

}  // namespace

ConversionMode readConversionMode(const char* text) {
  constexpr ConversionMode kLargest = std::numeric_limits<ConversionMode>::max();
  while (isWhiteSpace(*text)) ++text;
  bool negative = false;
  // Only one sign is consumed: "--5" stops at the second and reads as 0.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  ConversionMode value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const ConversionMode digit = *text - '0';
    // Tested before multiplying: 214748364 takes a 7 but saturates on an 8, and stays there for
    // later digits.
    value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
  }
  return negative ? -value : value;
}

std::span<const std::reference_wrapper<const OutputFormat>> outputFormats() {
  return kOutputFormats;
}

const OutputFormat& formatForMode(ConversionMode mode) {
  for (const OutputFormat& format : kOutputFormats) {
    if (takesMode(format.mode, mode)) return format;
  }
  return kOutputFormats.front();  // every mode is some row's: unreached
}

const OutputFormat* formatOfKey(std::string_view key) {
  for (const OutputFormat& format : kOutputFormats) {
    // The address is the registered row's own, so it outlives the loop.
    if (format.key == key) return &format;
  }
  return nullptr;
}

ConversionResult convertToFormat(const OutputFormat& format, const char* outputPath,
                                 const char* inputPath, std::FILE* reasons) {
  return convert(outputPath, inputPath, format.records, systemFileCalls(), reasons);
}

}  // namespace remitconv
