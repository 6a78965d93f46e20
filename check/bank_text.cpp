/*
 * Judges whether text keeps to the characters banks accept, and turns amounts and raw bytes into
 * text for messages. A table built at compile time gives the kind of each byte, and
 * findTextProblem consults it only after a quick scan has found something amiss. The amount
 * functions work on whole units and a 17-digit fraction, so no rounding enters a message.
 */
#include "check/bank_text.hpp"

#include <fmt/format.h>

#include <array>

#include "edifact/byte_scan.hpp"

namespace remitconv::check {

namespace {

// Upper-case letters, digits, space and the punctuation of the SWIFT character set.
constexpr std::array<TextProblem, 256> classify() {
  std::array<TextProblem, 256> kinds{};
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    // This range test comes first, so the last branch is left with printable punctuation only.
    if (c < 0x20 || c > 0x7e) {
      kinds[c] = TextProblem::kNotPrintable;
    } else if (c >= 'a' && c <= 'z') {
      kinds[c] = TextProblem::kLowerCase;
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') {
      kinds[c] = TextProblem::kNone;
    } else {
      kinds[c] = TextProblem::kPunctuation;
    }
  }
  // Runs after the loop because it overrides the punctuation kind given there.
  for (const char c : std::string_view("/-?:().,'+")) {
    kinds[static_cast<unsigned char>(c)] = TextProblem::kNone;
  }
  return kinds;
}

constexpr std::array<TextProblem, 256> kKinds = classify();

}  // namespace

// The scan and the table must accept the same characters, since findTextProblem returns early on
// this answer.
bool isPlainText(std::string_view text) {
  return scan::allBankText(text.data(), text.size());
}

TextFinding findTextProblem(std::string_view text) {
  // Nearly all text is plain: one pass that only asks whether any byte is not.
  if (isPlainText(text)) return {};
  TextFinding worst;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const TextProblem kind = kKinds[static_cast<unsigned char>(text[i])];
    if (kind == TextProblem::kNone) continue;
    // Worst first: unprintable bytes, then lower case, then punctuation.
    const bool worse = worst.problem == TextProblem::kNone ||
                       static_cast<int>(kind) < static_cast<int>(worst.problem);
    // The enum's values must run from worst to mildest. Only a strictly worse kind replaces the
    // finding, so its index is the first of that kind: "Ab#c" gives lower case at 1.
    if (worse) worst = {kind, i};
    if (kind == TextProblem::kNotPrintable) break;
  }
  return worst;
}

std::string_view describe(TextProblem problem) {
  switch (problem) {
    case TextProblem::kNotPrintable:
      return "bytes outside printable ASCII";
    case TextProblem::kLowerCase:
      return "lower-case letters";
    case TextProblem::kPunctuation:
      return "punctuation banks may refuse";
    case TextProblem::kNone:
      break;
  }
  return "";
}

std::string amountText(const ExactAmount& amount) {
  if (amount.tooLarge) return "more than 18446744073709551615";
  // Padded to 17 digits, then stripped of zeros down to two: 4250 and a half becomes "4250.50".
  std::string fraction = fmt::format("{:017}", amount.fraction);
  while (fraction.size() > 2 && fraction.back() == '0') fraction.pop_back();
  return fmt::format("{}.{}", amount.units, fraction);
}

std::string differenceText(const ExactAmount& total, const ExactAmount& sum) {
  if (total.tooLarge || sum.tooLarge) return "unknown";
  const bool negative =
      total.units < sum.units || (total.units == sum.units && total.fraction < sum.fraction);
  const ExactAmount& big = negative ? sum : total;
  const ExactAmount& small = negative ? total : sum;
  // The smaller is taken from the larger, so units cannot drop below zero. A total of 10.25
  // against 12.50 gives "-2.25", and equal amounts give "+0.00".
  ExactAmount difference{big.units - small.units, 0, false};
  if (big.fraction >= small.fraction) {
    difference.fraction = big.fraction - small.fraction;
  } else {
    // Borrows one unit: 12.25 less 10.50 is 2 units, then 1 and .75. The larger amount has more
    // units here, so there is one to borrow.
    difference.fraction = big.fraction + kFractionScale - small.fraction;
    --difference.units;
  }
  return fmt::format("{}{}", negative ? "-" : "+", amountText(difference));
}

namespace {

// The length of the valid UTF-8 sequence at text[at] (a character above U+007F, not an
// overlong form, a surrogate or beyond U+10FFFF), or 0.
std::size_t utf8Sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  // Tests the bound before reading, so a sequence cut off at the end of the text is refused.
  const auto follows = [&](std::size_t i) {
    return at + i < text.size() && (byte(i) & 0xC0U) == 0x80U;
  };
  const unsigned char first = byte(0);
  // C0 and C1 could only begin overlong forms, so the range starts at C2.
  if (first >= 0xC2 && first <= 0xDF) return follows(1) ? 2 : 0;
  if (first >= 0xE0 && first <= 0xEF) {
    if (!follows(1) || !follows(2)) return 0;
    if (first == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (first == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (first >= 0xF0 && first <= 0xF4) {
    if (!follows(1) || !follows(2) || !follows(3)) return 0;
    if (first == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (first == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // Doubled so that a backslash in the data cannot be mistaken for an escape such as \x0A.
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7e) {
      shown += text[at];
    } else if (const std::size_t length = byte >= 0x80 ? utf8Sequence(text, at) : 0; length > 0) {
      shown.append(text.substr(at, length));
      // The loop adds the remaining one.
      at += length - 1;
    } else {
      // Only this byte is escaped, and the next one is examined afresh.
      shown += fmt::format("\\x{:02X}", byte);
    }
  }
  return shown;
}

}  // namespace remitconv::check
