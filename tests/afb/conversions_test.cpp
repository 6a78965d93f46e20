/*
 * Checks the conversions that turn element text into fixed-width record fields. Amount cases run
 * through checkAmounts, which pads the text with entry, has formatAmount fill a buffer as wide as
 * the field, and compares the digits, the decimals and the overflow mark. The date and number
 * tests call their function directly.
 */
#include "afb/conversions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace remitconv {
namespace {

// The 18-character amount entry of an MOA image.
std::string entry(std::string_view text) {
  std::string padded(text);
  // Longer text would be cut here, so no case exceeds 18 characters.
  padded.resize(18, ' ');
  return padded;
}

struct AmountCase {
  std::string text;
  std::int32_t width;
  std::string digits;
  std::int32_t decimals;
  bool overflow;
};

void checkAmounts(const std::vector<AmountCase>& cases) {
  for (const AmountCase& c : cases) {
    // The buffer's size tells formatAmount the width. No expected text holds '#', so a position
    // left unwritten fails the comparison.
    std::string digits(static_cast<std::size_t>(c.width), '#');
    const AmountDigits result = formatAmount(digits, entry(c.text));
    EXPECT_EQ(digits, c.digits) << c.text;
    EXPECT_EQ(result.decimals, c.decimals) << c.text;
    EXPECT_EQ(result.overflow, c.overflow) << c.text;
  }
}

TEST(FormatAmount, RightAlignsTheDigitsAndCountsDecimals) {
  // Separators and spaces vanish from the digits, but a sign or letter keeps its place: "-12.50"
  // becomes "-1250" behind zeros. In "1.234,56" five digits follow the first separator, hence 5
  // decimals.
  const std::vector<AmountCase> cases = {
      {"1234.56", 14, "00000000123456", 2, false},
      {"1234.56", 16, "0000000000123456", 2, false},
      {"1234,5", 18, "000000000000012345", 1, false},
      {"1500", 14, "00000000001500", 0, false},
      {"12.", 14, "00000000000012", 0, false},
      {".5", 14, "00000000000005", 1, false},
      {"1 234.56", 14, "00000000123456", 2, false},
      {"1.234,56", 14, "00000000123456", 5, false},  // the leftmost separator decides
      {"-12.50", 14, "000000000-1250", 2, false},
      {"12A4.00", 14, "0000000012A400", 2, false},
      {"0.1234567890123", 14, "01234567890123", 0, false},  // width - 1 decimals read as 0
      {"", 14, "00000000000000", 0, false},
      {"123456789012345678", 18, "123456789012345678", 0, false},
  };
  checkAmounts(cases);
}

TEST(FormatAmount, KeepsTheRightmostDigitsAndReportsWhatWasLost) {
  // Overflow depends on what is cut off: at width 14, 18 digits starting "0001" lose a 1, those
  // starting "0000" lose nothing.
  const std::vector<AmountCase> cases = {
      // Leading zeros beyond the width are no loss.
      {"000123456789012345", 14, "23456789012345", 0, true},
      {"000012345678901234", 14, "12345678901234", 0, false},
      {"0000123456789012.5", 14, "01234567890125", 1, false},
      {"123456789012345", 14, "23456789012345", 0, true},
      {"12345678901234567", 16, "2345678901234567", 0, true},
      {"1234567890123456.7", 16, "2345678901234567", 1, true},
      {"00000000000000.001", 14, "00000000000001", 3, false},
      // Dropped characters still count for the separator mark.
      {"0.0000000000000001", 14, "00000000000001", 16, false},
  };
  checkAmounts(cases);
}

TEST(FormatShortDate, TakesDayMonthAndLastDigitOfTheYear) {
  // Five characters without a terminator, so the text is built from iterators.
  std::array<char, 5> date{};
  formatShortDate(date, "20040709");
  EXPECT_EQ(std::string(date.begin(), date.end()), "09074");
  formatShortDate(date, "19991231                           ");
  EXPECT_EQ(std::string(date.begin(), date.end()), "31129");
}

TEST(NumberTexts, SixDigitSequenceNumbersAndOneDigitDecimals) {
  // Six digits are a minimum: a longer number comes back whole.
  EXPECT_EQ(formatSequenceNumber(1).text(), "000001");
  EXPECT_EQ(formatSequenceNumber(999999).text(), "999999");
  EXPECT_EQ(formatSequenceNumber(1000000).text(), "1000000");  // the field takes "100000"
  EXPECT_EQ(formatDecimalsCount(2).text(), "2");
  EXPECT_EQ(formatDecimalsCount(12).text(), "12");  // the field takes "1"
}

}  // namespace
}  // namespace remitconv
