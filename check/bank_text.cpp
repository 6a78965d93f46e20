#include "check/bank_text.hpp"

#include <fmt/format.h>

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace remitconv::check {

namespace {

// Upper-case letters, digits, space and the punctuation of the SWIFT character set.
constexpr std::array<TextProblem, 256> classify() {
  std::array<TextProblem, 256> kinds{};
  for (std::size_t c = 0; c < kinds.size(); ++c) {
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
  for (const char c : std::string_view("/-?:().,'+")) {
    kinds[static_cast<unsigned char>(c)] = TextProblem::kNone;
  }
  return kinds;
}

constexpr std::array<TextProblem, 256> kKinds = classify();

constexpr std::uint64_t kFractionScale = 100'000'000'000'000'000ULL;  // 10^17

// 1 for every byte that is not plain bank text.
constexpr std::array<unsigned char, 256> flagged() {
  std::array<unsigned char, 256> flags{};
  for (std::size_t c = 0; c < flags.size(); ++c) flags[c] = kKinds[c] != TextProblem::kNone;
  return flags;
}

constexpr std::array<unsigned char, 256> kFlagged = flagged();

}  // namespace

namespace {

// Whether every byte is plain bank text: sixteen bytes at a time where there are as many.
bool allPlain(std::string_view text) {
  std::size_t at = 0;
#if defined(__SSE2__)
  // Plain: space, 0x27-0x3A but "*", "?", and A-Z.
  const __m128i low = _mm_set1_epi8(0x27);
  const __m128i lowSpan = _mm_set1_epi8(0x3A - 0x27);
  const __m128i upper = _mm_set1_epi8('A');
  const __m128i upperSpan = _mm_set1_epi8('Z' - 'A');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i star = _mm_set1_epi8('*');
  const __m128i question = _mm_set1_epi8('?');
  for (; text.size() - at >= 16; at += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i fromLow = _mm_sub_epi8(c, low);
    const __m128i inLow = _mm_cmpeq_epi8(_mm_min_epu8(fromLow, lowSpan), fromLow);
    const __m128i fromUpper = _mm_sub_epi8(c, upper);
    const __m128i inUpper = _mm_cmpeq_epi8(_mm_min_epu8(fromUpper, upperSpan), fromUpper);
    const __m128i plain =
        _mm_or_si128(_mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(c, star), inLow), inUpper),
                     _mm_or_si128(_mm_cmpeq_epi8(c, space), _mm_cmpeq_epi8(c, question)));
    if (_mm_movemask_epi8(plain) != 0xFFFF) return false;
  }
#endif
  unsigned char any = 0;
  for (; at < text.size(); ++at) any |= kFlagged[static_cast<unsigned char>(text[at])];
  return any == 0;
}

}  // namespace

bool isPlainText(std::string_view text) {
  return allPlain(text);
}

TextFinding findTextProblem(std::string_view text) {
  // Nearly all text is plain: one pass that only asks whether any byte is not.
  if (allPlain(text)) return {};
  TextFinding worst;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const TextProblem kind = kKinds[static_cast<unsigned char>(text[i])];
    if (kind == TextProblem::kNone) continue;
    // Worst first: unprintable bytes, then lower case, then punctuation.
    const bool worse = worst.problem == TextProblem::kNone ||
                       static_cast<int>(kind) < static_cast<int>(worst.problem);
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
  ExactAmount difference{big.units - small.units, 0, false};
  if (big.fraction >= small.fraction) {
    difference.fraction = big.fraction - small.fraction;
  } else {
    difference.fraction = big.fraction + kFractionScale - small.fraction;
    --difference.units;
  }
  return fmt::format("{}{}", negative ? "-" : "+", amountText(difference));
}

std::string_view trimmed(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e) {
      shown += fmt::format("\\x{:02X}", byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace remitconv::check
