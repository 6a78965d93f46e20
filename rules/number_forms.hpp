// The fixed number forms of the AFB records: amounts as zero-filled digits of a fixed width
// with the number of decimals stated apart, amounts in the minor unit of their currency,
// dates as day, month and last digit of the year, and the record sequence number and
// decimals count as short digit texts. Also the exact value of an amount, by which the
// declared batch total is checked against the payments.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "edifact/byte_copy.hpp"
#include "edifact/byte_scan.hpp"

namespace remitconv {

struct AmountDigits {
  std::int32_t decimals;  // characters to the right of the separator; 0 without one
  bool plain;             // digits and at most one separator ("." or ","), one digit at least
  bool blank;             // spaces only
  bool overflow;          // a character other than "0" did not fit the width
};

// Writes exactly destination.size() characters: the characters of the amount text that are
// neither spaces nor separators, right-aligned, zeros to their left. When the text has more
// of them than the width, the rightmost ones are kept; dropping anything but "0" reports an
// overflow. Only a plain amount may be written: the caller refuses any other.
AmountDigits formatAmount(std::span<char> destination, std::string_view amount);

// The number of decimals of the currency's minor unit (2 for a blank or unknown code);
// spaces in the code are ignored.
std::int32_t currencyExponent(std::string_view currency);

// Whether a currency code (spaces ignored) is one of ISO 4217's active codes.
bool isIsoCurrency(std::string_view currency);

// Turns digits with `decimals` decimals into the same amount in units of 10^-exponent, in
// place: shifted left with zeros for fewer decimals, right for more. False, digits
// unchanged, when a character other than "0" would be shifted out either way.
bool toMinorUnits(std::span<char> digits, std::int32_t decimals, std::int32_t exponent);

// An amount as a whole part and a fraction in units of 10^-17, exact for every amount of
// the records (at most 18 digits, at most 17 decimals). A sum that outgrows the whole part
// is marked tooLarge and equals no amount.
struct ExactAmount {
  std::uint64_t units = 0;
  std::uint64_t fraction = 0;
  bool tooLarge = false;

  friend bool operator==(const ExactAmount&, const ExactAmount&) = default;
};

inline constexpr std::int32_t kExactFractionDigits = 17;
inline constexpr std::uint64_t kFractionScale = 100'000'000'000'000'000ULL;  // 10^17
static_assert([] {
  std::uint64_t scale = 1;
  for (std::int32_t i = 0; i < kExactFractionDigits; ++i) scale *= 10;
  return scale == kFractionScale;
}());

// Whether the eight bytes at text are all digits, and the number they write. Digits stand
// in the bytes of one 64-bit word, the first in the lowest: subtracting "0" from each gives
// their values, and three multiplications gather them (pairs, then fours, then the eight).
// A byte below "0" borrows, one above "9" overflows into its top bit with 0x46 added: the
// lowest such byte shows either way, so the test is exact.
inline bool eightDigits(const char* text, std::uint64_t& number) {
  if constexpr (std::endian::native != std::endian::little) return false;
  std::uint64_t word = 0;
  std::memcpy(&word, text, sizeof word);
  constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
  constexpr std::uint64_t kAboveNine = 0x4646464646464646ULL;
  constexpr std::uint64_t kTopBits = 0x8080808080808080ULL;
  const std::uint64_t values = word - kZeros;
  if (((word | values | (word + kAboveNine)) & kTopBits) != 0) return false;
  std::uint64_t pairs = values * 10 + (values >> 8U);
  constexpr std::uint64_t kLowBytes = 0x000000FF000000FFULL;
  number = (((pairs & kLowBytes) * (100 + (1000000ULL << 32U))) +
            (((pairs >> 16U) & kLowBytes) * (1 + (10000ULL << 32U)))) >>
           32U;
  return true;
}

// The value of the digits (at most 18 of them) read as an integer over 10^decimals.
ExactAmount exactAmount(std::string_view digits, std::int32_t decimals);

ExactAmount addAmounts(const ExactAmount& a, const ExactAmount& b);

// A text without its spaces, as far as it fits N characters.
template <std::size_t N>
struct Compact {
  std::array<char, N> bytes{};
  std::size_t length = 0;
  std::string_view text() const { return {bytes.data(), length}; }
  bool blank() const { return length == 0; }
};

// The value without its spaces into compact, in place: its first length bytes are written,
// the others left as they were (zeros in a new one).
template <std::size_t N>
void compactInto(Compact<N>& compact, std::string_view value) {
  compact.length = 0;
  // Most accounts hold no space: copied whole. A currency code is too short to gain by it.
  if (N > 8 && !scan::holdsSpace(value.data(), value.size())) {
    const std::size_t length = value.size() < N ? value.size() : N;
    copyAtMost<N>(compact.bytes.data(), value.data(), length);
    compact.length = length;
    return;
  }
  for (const char c : value) {
    if (c != ' ' && compact.length < N) compact.bytes[compact.length++] = c;
  }
}

template <std::size_t N>
Compact<N> withoutSpaces(std::string_view value) {
  Compact<N> compact;
  compactInto(compact, value);
  return compact;
}

// The currency code of an MOA image's element 3: its characters without spaces, compared
// byte for byte ("eur" is not "EUR").
using CurrencyCode = Compact<3>;
inline CurrencyCode currencyCode(std::string_view element) {
  return withoutSpaces<3>(element);
}

// Whether two currency codes are the same characters: their lengths and their three bytes,
// which stay zero after the length, compared in place.
inline bool sameCurrency(const CurrencyCode& a, const CurrencyCode& b) {
  return a.length == b.length && a.bytes[0] == b.bytes[0] && a.bytes[1] == b.bytes[1] &&
         a.bytes[2] == b.bytes[2];
}

// What keeps the first eight characters of a text from being a CCYYMMDD date of the
// Gregorian calendar (any year 0000-9999).
enum class DateProblem : std::uint8_t { kNone, kNotDigits, kMonth, kDay };
DateProblem checkCalendarDate(std::string_view date);

}  // namespace remitconv
