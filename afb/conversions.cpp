/*
 * Writes amounts, dates and counts as the fixed digit texts of the AFB records. Amounts and dates
 * fill a span the caller owns; the two number forms share one helper and return their text by
 * value. No state is kept, and characters are copied unchecked, so a letter in an amount lands in
 * the field like a digit.
 */
#include "afb/conversions.hpp"

#include <algorithm>

namespace remitconv {

namespace {

// The decimal text of a number with at least minimumDigits digits, zeros in front: what
// printf's "%N.Nd" gives.
NumberText formatNumber(std::int32_t number, std::int32_t minimumDigits) {
  NumberText result{};
  std::array<char, 12> reversed{};
  std::int32_t count = 0;
  // Widened before the sign is turned, because the lowest 32-bit value has no positive
  // counterpart.
  std::int64_t rest = number < 0 ? -static_cast<std::int64_t>(number) : number;
  do {
    reversed[static_cast<std::size_t>(count++)] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
  while (count < minimumDigits) reversed[static_cast<std::size_t>(count++)] = '0';
  if (number < 0) result.digits[static_cast<std::size_t>(result.length++)] = '-';
  while (count > 0) {
    result.digits[static_cast<std::size_t>(result.length++)] =
        reversed[static_cast<std::size_t>(--count)];
  }
  return result;
}

}  // namespace

AmountDigits formatAmount(std::span<char> destination, std::string_view amount) {
  const auto width = static_cast<std::int32_t>(destination.size());
  std::fill(destination.begin(), destination.end(), '0');
  std::int32_t copied = 0;
  std::int32_t separatorMark = width - 1;
  bool overflow = false;
  // Reading from the right makes copied the number of decimals once a separator is met: "1234,56"
  // in a width of 10 gives 0000123456 and 2. With several separators the leftmost decides.
  for (auto it = amount.rbegin(); it != amount.rend(); ++it) {
    const char c = *it;
    if (c == ' ') continue;
    if (c == ',' || c == '.') {
      separatorMark = copied;
      continue;
    }
    if (copied < width) {
      destination[static_cast<std::size_t>(width - 1 - copied)] = c;
    } else if (c != '0') {
      overflow = true;
    }
    ++copied;
  }
  return {separatorMark == width - 1 ? 0 : separatorMark, overflow};
}

void formatShortDate(std::span<char, 5> destination, std::string_view date) {
  constexpr std::array<std::size_t, 5> kSourceIndex{6, 7, 4, 5, 3};  // DD MM Y
  for (std::size_t i = 0; i < kSourceIndex.size(); ++i) {
    // 20240315 becomes 15034; a position past the end of a short date becomes a space.
    destination[i] = kSourceIndex[i] < date.size() ? date[kSourceIndex[i]] : ' ';
  }
}

NumberText formatSequenceNumber(std::int32_t number) {
  return formatNumber(number, 6);  // "%6.6d"
}

NumberText formatDecimalsCount(std::int32_t count) {
  return formatNumber(count, 1);  // "%1.1d"
}

}  // namespace remitconv
