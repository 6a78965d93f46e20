// pain.001's own rules that stand alone: the countries of the SEPA scheme, and an amount's
// text.
#include "pain/pain_rules.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace remitconv::pain {
namespace {

TEST(PainRules, TheSepaCountriesByTheirCodes) {
  // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so these two cases catch a letter range
  // that is off by one. Lower case is not folded, and a code of any length but two is refused.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"FR", true},   {"DE", true},  {"AD", true},  {"VA", true},  {"GB", true},  {"CH", true},
      {"SM", true},   {"US", false}, {"AA", false}, {"ZZ", false}, {"fr", false}, {"F", false},
      {"FRA", false}, {"", false},   {"F ", false}, {"@A", false}, {"A[", false}, {"TR", false}};
  for (const auto& [country, sepa] : cases) EXPECT_EQ(isSepaCountry(country), sepa) << country;
}

TEST(PainRules, AnAmountIsWrittenWithTheDecimalsOfItsCurrency) {
  // The fraction counts units of 1/kFractionScale, so 85 * (kFractionScale / 100) is .85 and 2 *
  // kTenth is .2.
  constexpr std::uint64_t kTenth = kFractionScale / 10;
  struct Case {
    ExactAmount amount;
    std::int32_t decimals;
    std::string text;
  };
  // Missing decimals are filled with zeros, and zero decimals leave out the point too.
  // 18446744073709551615 is the largest 64-bit unsigned value, so a signed or floating step in the
  // formatting would spoil its digits.
  const std::vector<Case> cases = {
      {{0, 0, false}, 0, "0"},
      {{0, 0, false}, 2, "0.00"},
      {{91393, 85 * (kFractionScale / 100), false}, 2, "91393.85"},
      {{7, 5 * (kFractionScale / 10000), false}, 3, "7.000"},  // the digits after are dropped
      {{7, 5 * (kFractionScale / 10000), false}, 4, "7.0005"},
      {{1500, 0, false}, 0, "1500"},
      {{18446744073709551615ULL, kFractionScale - 1, false},
       17,
       "18446744073709551615.99999999999999999"},
      {{3, 2 * kTenth, false}, 20, "3.20000000000000000"},  // no more than the seventeen
  };
  for (const Case& c : cases) {
    EXPECT_EQ(amountWithDecimals(c.amount, c.decimals), c.text) << c.text;
  }
}

}  // namespace
}  // namespace remitconv::pain
