// What banks accept in the text fields of an AFB record (upper-case letters, digits, space
// and a few punctuation marks), the exact amounts written out, and other small pieces of
// text both checks share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rules/number_forms.hpp"

namespace remitconv::check {

enum class TextProblem : std::uint8_t { kNone, kNotPrintable, kLowerCase, kPunctuation };

// The worst problem of the text, and the index of its first byte.
struct TextFinding {
  TextProblem problem = TextProblem::kNone;
  std::size_t at = 0;
};
TextFinding findTextProblem(std::string_view text);

// Whether the text has no problem at all (the common case, answered quickly).
bool isPlainText(std::string_view text);

// "bytes outside printable ASCII" and the like, for messages.
std::string_view describe(TextProblem problem);

// An exact amount as a decimal number with at least two decimals ("12840.75").
std::string amountText(const ExactAmount& amount);

// total - sum, signed ("+0.05", "-1000.00").
std::string differenceText(const ExactAmount& total, const ExactAmount& sum);

// The bytes shown as text: printable ASCII and valid UTF-8 as they are, a backslash as
// "\\", and every other byte as "\xNN" (which the JSON output turns back into the
// character U+00NN, the byte's Latin-1 reading).
std::string printable(std::string_view text);

}  // namespace remitconv::check
