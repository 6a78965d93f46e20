#include "rules/number_forms.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace remitconv {
namespace {

// The 18-character amount entry of an MOA image.
std::string entry(std::string_view text) {
  std::string padded(text);
  padded.resize(18, ' ');
  return padded;
}

struct AmountCase {
  std::string text;
  std::int32_t width;
  std::string digits;
  std::int32_t decimals;
  bool plain;
  bool overflow;
};

void checkAmounts(const std::vector<AmountCase>& cases) {
  for (const AmountCase& c : cases) {
    std::string digits(static_cast<std::size_t>(c.width), '#');
    const AmountDigits result = formatAmount(digits, entry(c.text));
    EXPECT_EQ(digits, c.digits) << c.text;
    EXPECT_EQ(result.decimals, c.decimals) << c.text;
    EXPECT_EQ(result.plain, c.plain) << c.text;
    EXPECT_EQ(result.overflow, c.overflow) << c.text;
    EXPECT_EQ(result.blank, c.text.find_first_not_of(' ') == std::string::npos) << c.text;
  }
}

TEST(FormatAmount, RightAlignsTheDigitsAndCountsTheTrueDecimals) {
  const std::vector<AmountCase> cases = {
      {"1234.56", 14, "00000000123456", 2, true, false},
      {"1234.56", 16, "0000000000123456", 2, true, false},
      {"1234,5", 18, "000000000000012345", 1, true, false},
      {"1500", 14, "00000000001500", 0, true, false},
      {"12.", 14, "00000000000012", 0, true, false},
      {".5", 14, "00000000000005", 1, true, false},
      {"1 234.56", 14, "00000000123456", 2, true, false},
      {"0.1234567890123", 14, "01234567890123", 13, true, false},  // width - 1 decimals
      {"123456789012345678", 18, "123456789012345678", 0, true, false},
      {"123456789012.34", 14, "12345678901234", 2, true, false},  // as many digits as width
      {"12345678901234", 14, "12345678901234", 0, true, false},
      {"1.5 ", 14, "00000000000015", 1, true, false},  // spaces after the value
  };
  checkAmounts(cases);
}

TEST(FormatAmount, OnlyDigitsWithOneSeparatorArePlain) {
  const std::vector<AmountCase> cases = {
      {"1.234,56", 14, "00000000123456", 5, false, false},  // a second separator
      {"-12.50", 14, "000000000-1250", 2, false, false},    // a sign
      {"+12.50", 14, "000000000+1250", 2, false, false},
      {"12A4.00", 14, "0000000012A400", 2, false, false},  // a letter
      {".", 14, "00000000000000", 0, false, false},        // a separator alone
      {"", 14, "00000000000000", 0, false, false},         // spaces only
  };
  checkAmounts(cases);
}

TEST(FormatAmount, KeepsTheRightmostDigitsAndReportsWhatWasLost) {
  const std::vector<AmountCase> cases = {
      // Leading zeros beyond the width are no loss.
      {"000123456789012345", 14, "23456789012345", 0, true, true},
      {"000012345678901234", 14, "12345678901234", 0, true, false},
      {"0000123456789012.5", 14, "01234567890125", 1, true, false},
      {"123456789012345", 14, "23456789012345", 0, true, true},
      {"12345678901234567", 16, "2345678901234567", 0, true, true},
      {"1234567890123456.7", 16, "2345678901234567", 1, true, true},
      {"00000000000000.001", 14, "00000000000001", 3, true, false},
      // Dropped characters still count as decimals.
      {"0.0000000000000001", 14, "00000000000001", 16, true, false},
  };
  checkAmounts(cases);
}

TEST(CurrencyExponent, TheMinorUnitOfEachCurrency) {
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"EUR", 2}, {"USD", 2}, {"   ", 2}, {"XYZ", 2}, {"JPY", 0},  {"XPF", 0}, {"XOF", 0},
      {"KRW", 0}, {"ISK", 0}, {"UYI", 0}, {"KWD", 3}, {"BHD", 3},  {"TND", 3}, {"CLF", 4},
      {"UYW", 4}, {"jpy", 2}, {"JP ", 2}, {" JP", 2}, {"J PY", 0}, {"EU", 2}};
  for (const auto& [code, exponent] : cases) EXPECT_EQ(currencyExponent(code), exponent) << code;
  // Every code listed, and the neighbours of each that are not.
  const std::vector<std::pair<std::vector<std::string>, std::int32_t>> listed = {
      {{"BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW", "PYG", "RWF", "UGX", "UYI", "VND",
        "VUV", "XAF", "XOF", "XPF"},
       0},
      {{"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"}, 3},
      {{"CLF", "UYW"}, 4},
  };
  for (const auto& [codes, exponent] : listed) {
    for (const std::string& code : codes) {
      EXPECT_EQ(currencyExponent(code), exponent) << code;
      std::string neighbour = code;
      neighbour[2] = static_cast<char>(neighbour[2] == 'Z' ? 'A' : neighbour[2] + 1);
      if (neighbour == "XAG" || neighbour == "CLG" || neighbour == "KRX") {
        EXPECT_EQ(currencyExponent(neighbour), 2) << neighbour;
      }
    }
  }
  EXPECT_EQ(currencyExponent("XAG"), 2);  // silver, next to the franc CFA
}

TEST(IsIsoCurrency, TheCodesOfIso4217AsTheElementGivesThem) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"EUR", true},  {"USD", true},  {"JPY", true},  {"AED", true},  {"ZWG", true},
      {"XAF", true},  {"CHW", true},  {" EUR", true}, {"E UR", true}, {"EUR ", true},
      {"XAG", false}, {"ZWL", false}, {"AAA", false}, {"ZZZ", false}, {"EUX", false},
      {"eur", false}, {"EU", false},  {"EURO", true}, {"E1R", false}, {"", false},
      {"   ", false}, {"@AA", false}, {"[AA", false}, {"AA[", false}};
  for (const auto& [code, iso] : cases) EXPECT_EQ(isIsoCurrency(code), iso) << code;
}

TEST(CurrencyCode, IsTheElementWithoutSpacesComparedByteForByte) {
  EXPECT_EQ(currencyCode("EUR").text(), "EUR");
  EXPECT_EQ(currencyCode(" EU").text(), "EU");
  EXPECT_EQ(currencyCode("E R").text(), "ER");
  EXPECT_EQ(currencyCode("eur").text(), "eur");
  EXPECT_TRUE(currencyCode("   ").blank());
  // With spaces or without, as far as N characters fit.
  EXPECT_EQ(currencyCode("EURO").text(), "EUR");
  EXPECT_EQ(currencyCode("E U R O").text(), "EUR");
  EXPECT_TRUE(currencyCode("").blank());
  EXPECT_EQ(withoutSpaces<35>("FR76 3000 4008").text(), "FR7630004008");
}

TEST(CheckCalendarDate, EightDigitsOfAGregorianDate) {
  const std::vector<std::pair<std::string, DateProblem>> cases = {
      {"20261218", DateProblem::kNone},
      {"202612181530", DateProblem::kNone},  // the first eight characters decide
      {"20261218   ", DateProblem::kNone},
      {"00000101", DateProblem::kNone},  // any year
      {"99991231", DateProblem::kNone},
      {"20240229", DateProblem::kNone},
      {"20000229", DateProblem::kNone},
      {"19000229", DateProblem::kDay},
      {"20250229", DateProblem::kDay},
      {"20260230", DateProblem::kDay},
      {"20260431", DateProblem::kDay},
      {"20260100", DateProblem::kDay},
      {"20260132", DateProblem::kDay},
      {"20261341", DateProblem::kMonth},
      {"20260010", DateProblem::kMonth},
      {"261218  ", DateProblem::kNotDigits},
      {"2026121", DateProblem::kNotDigits},
      {"2026-12-", DateProblem::kNotDigits},
      {"        ", DateProblem::kNotDigits},
  };
  for (const auto& [date, problem] : cases) EXPECT_EQ(checkCalendarDate(date), problem) << date;
}

TEST(ToMinorUnits, ShiftsToTheCurrencysDecimalsOrRefuses) {
  struct Case {
    std::string digits;
    std::int32_t decimals;
    std::int32_t exponent;
    std::optional<std::string> minor;  // nullopt: refused, digits unchanged
  };
  const std::vector<Case> cases = {
      {"0000000000004250", 0, 2, "0000000000425000"},  // 4250 EUR
      {"0000000000000425", 1, 2, "0000000000004250"},  // 42.5 EUR
      {"0000000004250000", 3, 2, "0000000000425000"},  // 4250.000 EUR
      {"0000000000000005", 3, 2, std::nullopt},        // 0.005 EUR: finer than a cent
      {"0000000000001000", 0, 0, "0000000000001000"},  // 1000 XPF
      {"0000000000100050", 2, 0, std::nullopt},        // 1000.50 JPY
      {"0000000000100000", 2, 0, "0000000000001000"},  // 1000.00 JPY
      {"0000000000001234", 2, 3, "0000000000012340"},  // 12.34 KWD
      {"1000000000000000", 0, 2, std::nullopt},        // no room for the cents
      {"0000000000000000", 17, 2, "0000000000000000"},
  };
  for (const Case& c : cases) {
    std::string digits = c.digits;
    const bool converted = toMinorUnits(digits, c.decimals, c.exponent);
    EXPECT_EQ(converted, c.minor.has_value()) << c.digits << " " << c.decimals;
    EXPECT_EQ(digits, c.minor.value_or(c.digits)) << c.digits << " " << c.decimals;
  }
}

TEST(ExactAmount, ValuesCompareExactlyWhateverTheirDecimals) {
  EXPECT_EQ(exactAmount("000100025", 2), exactAmount("000000001000250000", 6));
  EXPECT_NE(exactAmount("103275", 2), exactAmount("103270", 2));
  ExactAmount sum;
  for (const auto& [digits, decimals] :
       std::vector<std::pair<std::string, int>>{{"100025", 2}, {"255", 1}, {"7", 0}}) {
    sum = addAmounts(sum, exactAmount(digits, decimals));
  }
  EXPECT_EQ(sum, exactAmount("000000000000103275", 2));
  // Fractions carry into the whole part.
  EXPECT_EQ(addAmounts(exactAmount("99999999999999999", 17), exactAmount("1", 17)),
            exactAmount("1", 0));
  // A sum beyond every amount a record holds equals none of them.
  ExactAmount huge = exactAmount("999999999999999999", 0);
  for (int i = 0; i < 20; ++i) huge = addAmounts(huge, huge);
  EXPECT_TRUE(huge.tooLarge);
  EXPECT_NE(huge, exactAmount("999999999999999999", 0));
  // Near 2^64 the carry of the fractions counts: one unit short of the limit plus a carry
  // fits exactly, one more does not.
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const ExactAmount half{kMax - 1, 50'000'000'000'000'000U, false};
  const ExactAmount carried = addAmounts(half, ExactAmount{0, 50'000'000'000'000'000U, false});
  EXPECT_FALSE(carried.tooLarge);
  EXPECT_EQ(carried.units, kMax);
  EXPECT_FALSE(addAmounts(carried, ExactAmount{0, 50'000'000'000'000'000U, false}).tooLarge);
  EXPECT_TRUE(addAmounts(ExactAmount{kMax, 60'000'000'000'000'000U, false},
                         ExactAmount{0, 50'000'000'000'000'000U, false})
                  .tooLarge);
  // Eighteen digits whole, in any mix; a character that is not a digit counts as before.
  EXPECT_EQ(exactAmount("123456789012345678", 0).units, 123456789012345678U);
  EXPECT_EQ(exactAmount("908070605040302010", 4),
            (ExactAmount{90807060504030U, 20100000000000000U, false}));
  EXPECT_EQ(exactAmount("1234567:", 0).units, 12345680U);  // ":" is one more than "9"
  // Read eight at a time where they are digits: the same value as one at a time, whatever
  // byte breaks a run of eight, wherever it stands.
  for (const char odd : {'/', ':', ' ', '\0', '\x80', '\xBA', '\xFF'}) {
    for (std::size_t at = 0; at < 18; ++at) {
      std::string digits = "908070605040302010";
      digits[at] = odd;
      // Lengths that leave one to seven digits after the runs of eight.
      for (const std::size_t length : {9U, 13U, 14U, 15U}) {
        if (at >= length) continue;
        const std::string shorter = digits.substr(0, length);
        std::uint64_t value = 0;
        for (const char c : shorter) value = value * 10 + static_cast<std::uint64_t>(c - '0');
        EXPECT_EQ(exactAmount(shorter, 0).units, value) << shorter;
      }
      std::uint64_t slow = 0;
      for (const char c : digits) slow = slow * 10 + static_cast<std::uint64_t>(c - '0');
      EXPECT_EQ(exactAmount(digits, 0).units, slow) << digits;
    }
  }
  // Zeros in front of the last eight digits, read at once: a digit or another byte in their
  // place, or among the last eight, gives the value one at a time gives.
  for (const std::size_t length : {9U, 13U, 14U, 16U}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char odd : {'0', '1', '9', '/', ':', ' '}) {
        std::string digits = std::string(length - 8, '0') + "09139385";
        digits[at] = odd;
        std::uint64_t slow = 0;
        for (const char c : digits) slow = slow * 10 + static_cast<std::uint64_t>(c - '0');
        EXPECT_EQ(exactAmount(digits, 0).units, slow) << digits;
        EXPECT_EQ(exactAmount(digits, 2), exactAmount(std::string("0") + digits, 2)) << digits;
      }
    }
  }
}

}  // namespace
}  // namespace remitconv
