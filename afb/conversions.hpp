// The fixed number forms of the AFB records: amounts as zero-filled digits of a fixed width
// with the number of decimals stated apart, dates as day, month and last digit of the year,
// and the record sequence number and decimals count as short digit texts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace remitconv {

struct AmountDigits {
  std::int32_t decimals;  // characters copied from the right of the separator
  bool overflow;          // a character other than "0" did not fit the width
};

// Writes exactly destination.size() characters: the characters of the amount text that are
// neither spaces nor separators ("," or "."), right-aligned, zeros to their left. When the
// text has more of them than the width, the rightmost ones are kept; dropping anything but
// "0" reports an overflow. A separator mark of width - 1 yields 0 decimals.
AmountDigits formatAmount(std::span<char> destination, std::string_view amount);

// Day, month and last digit of the year from a CCYYMMDD date (at least eight characters).
void formatShortDate(std::span<char, 5> destination, std::string_view date);

// "%6.6d": at least six digits, zeros in front; a record number of 1000000 or more has
// seven digits, of which the six-character field takes the first six.
struct NumberText {
  std::array<char, 12> digits;
  std::int32_t length;
  std::string_view text() const { return {digits.data(), static_cast<std::size_t>(length)}; }
};
NumberText formatSequenceNumber(std::int32_t number);

// "%1.1d": at least one digit.
NumberText formatDecimalsCount(std::int32_t count);

}  // namespace remitconv
