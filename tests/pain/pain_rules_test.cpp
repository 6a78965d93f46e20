// pain.001's own rules that stand alone: the countries of the SEPA scheme.
#include "pain/pain_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace remitconv::pain {
namespace {

TEST(PainRules, TheSepaCountriesByTheirCodes) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"FR", true},   {"DE", true},  {"AD", true},  {"VA", true},  {"GB", true},  {"CH", true},
      {"SM", true},   {"US", false}, {"AA", false}, {"ZZ", false}, {"fr", false}, {"F", false},
      {"FRA", false}, {"", false},   {"F ", false}, {"@A", false}, {"A[", false}, {"TR", false}};
  for (const auto& [country, sepa] : cases) EXPECT_EQ(isSepaCountry(country), sepa) << country;
}

}  // namespace
}  // namespace remitconv::pain
