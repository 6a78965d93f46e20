// The format registry: every output format's row, as its folder defines it. What the
// converter, the checker and the splitter know of a format comes from its row, so that no
// code outside the rows asks which format it is; the mode of the command line and the
// checker's --mode choose a row. A new format adds its row here.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string_view>

#include "afb/afb_formats.hpp"
#include "convert/conversion.hpp"
#include "pain/pain_rules.hpp"
#include "rules/output_format.hpp"

namespace remitconv {

// AFB 320 first: the format of mode 0; then AFB 160; then ISO 20022 pain.001
// (remitconv-pain001), which writes no fixed records (its record length is 0).
inline constexpr std::array<std::reference_wrapper<const OutputFormat>, 3> kOutputFormats = {
    std::cref(kAfb320Format), std::cref(kAfb160Format), std::cref(pain::kPain001Format)};

// Every element that some format reads: what the walk keeps for a format that names no
// set of its own, and for the checker.
constexpr KeptElements everyFormatKept() {
  KeptElements every;
  for (const OutputFormat& format : kOutputFormats) {
    if (!format.records.kept->anyFormat) every = every.with(*format.records.kept);
  }
  return every;
}
inline constexpr KeptElements kEveryFormatKept = everyFormatKept();

// pain.001's builders check texts of the elements any format reads: the walk keeps them.
static_assert([] {
  for (const ElementRead read : pain::kTextsChecked) {
    if ((kEveryFormatKept.of(read.image) >> (read.element - 1) & 1U) == 0) return false;
  }
  return true;
}());

// The integer the first argument of remitconv reads as: 0 selects AFB 320, any other AFB 160.
using ConversionMode = std::int32_t;

// Reads the mode as a decimal number: leading white space, one optional sign, digits up to
// the first other character. No digits read as 0. The value saturates instead of
// overflowing, so it is 0 exactly when every digit read is 0.
ConversionMode readConversionMode(const char* text);

std::span<const std::reference_wrapper<const OutputFormat>> outputFormats();

// The format the mode chooses: the row whose ModeChoice takes it.
const OutputFormat& formatForMode(ConversionMode mode);

// The format of a key ("afb320"), or nullptr.
const OutputFormat* formatOfKey(std::string_view key);

// The reason of a result other than 0 goes to `reasons`, one line, when given.
ConversionResult convertToFormat(const OutputFormat& format, const char* outputPath,
                                 const char* inputPath, std::FILE* reasons = nullptr);

}  // namespace remitconv
