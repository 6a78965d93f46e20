/*
 * Pins the digit texts written into records: a date shortened to five characters, and six-digit
 * record numbers made from an integer or by stepping the text before.
 */
#include "afb/record_forms.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace remitconv {
namespace {

TEST(FormatShortDate, TakesDayMonthAndLastDigitOfTheYear) {
  std::array<char, 5> date{};
  formatShortDate(date, "20040709");
  EXPECT_EQ(std::string(date.begin(), date.end()), "09074");
  // Only the first eight characters count, so trailing blanks do no harm.
  formatShortDate(date, "19991231                           ");
  EXPECT_EQ(std::string(date.begin(), date.end()), "31129");
}

TEST(NumberTexts, SixDigitRecordNumbers) {
  for (const auto& [number, text] :
       std::vector<std::pair<std::int32_t, std::string>>{{0, "000000"},
                                                         {1, "000001"},
                                                         {90807, "090807"},
                                                         {102030, "102030"},
                                                         {999999, "999999"}}) {
    const SixDigits digits = sixDigitNumber(number);
    EXPECT_EQ(std::string(digits.begin(), digits.end()), text) << number;
  }
  // 9, 99 and 99999 make the carry run through one, two and five digits; 999998 is the highest
  // start with a six-digit successor.
  for (const std::int32_t n : {0, 8, 9, 99, 1234, 99998, 99999, 999998}) {
    EXPECT_EQ(nextSixDigits(sixDigitNumber(n)), sixDigitNumber(n + 1)) << n;
  }
}

}  // namespace
}  // namespace remitconv
