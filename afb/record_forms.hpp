// What AFB records write in forms of their own: the short date of AFB 160 and the running
// record numbers of AFB 320.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace remitconv {

// Day, month and last digit of the year from a CCYYMMDD date (at least eight characters).
void formatShortDate(std::span<char, 5> destination, std::string_view date);

// A record number from 0 to 999999 as its six digits, zeros in front: "%6.6d" for every
// number the builders write (they refuse any larger).
using SixDigits = std::array<char, 6>;
SixDigits sixDigitNumber(std::int32_t number);

// The digits of the number after, counted in place: sixDigitNumber(n + 1) from
// sixDigitNumber(n), for n below 999999.
constexpr SixDigits nextSixDigits(SixDigits digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return digits;
}

}  // namespace remitconv
