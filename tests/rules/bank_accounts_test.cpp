// IBAN check digits and RIB keys, against accounts whose digits are published as examples.
#include "rules/bank_accounts.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "edifact/segment_images.hpp"

namespace remitconv {
namespace {

std::string text(const std::array<char, 2>& digits) {
  return {digits.begin(), digits.end()};
}

TEST(Iban, CheckDigitsHoldForValidIbansOnly) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"FR7630004000031234567890143", true},
      {"FR7630006000011234567890189", true},
      {"MC5811222000010123456789030", true},
      {"DE89370400440532013000", true},
      {"GB82WEST12345698765432", true},
      {"MT84MALT011000012345MTLCAST001S", true},
      {"NO9386011117947", true},  // 15 characters, the shortest
      {"LC55HEMM000100010012001200023015", true},
      {"FR7730004000031234567890143", false},
      {"FR7630004000031234567890134", false},  // two digits swapped
      {"DE88370400440532013000", false},
      {"NO938601111794", false},                       // 14 characters
      {"LC55HEMM000100010012001200023015ABC", false},  // 35 characters
      {"fr7630004000031234567890143", false},
      {"FR76 3000 4000 0312 3456 7890 143", false},  // spaces: the caller removes them
  };
  for (const auto& [iban, holds] : cases) EXPECT_EQ(ibanCheckHolds(iban), holds) << iban;
  EXPECT_EQ(text(expectedIbanCheckDigits("FR7730004000031234567890143")), "76");
  EXPECT_EQ(text(expectedIbanCheckDigits("DE00370400440532013000")), "89");
}

TEST(Iban, AValueIsAnIbanWhenTwoCapitalsAndTwoDigitsBeginIt) {
  for (const char* value : {"FR76", "DE89370400440532013000", "AB12 anything"}) {
    EXPECT_TRUE(looksLikeIban(value)) << value;
  }
  for (const char* value : {"AB1C30004000031234567890143", "fr76", "F176", "FR7", "", "1234"}) {
    EXPECT_FALSE(looksLikeIban(value)) << value;
  }
  EXPECT_TRUE(ibanAcceptable("FR76 3000 4000 0312 3456 7890 143"));
  EXPECT_TRUE(ibanAcceptable("30004000031234567890143"));  // no IBAN: not checked here
  EXPECT_FALSE(ibanAcceptable("FR77 3000 4000 0312 3456 7890 143"));
  EXPECT_FALSE(ibanAcceptable("FR76-3000"));
}

TEST(Rib, TheKeyMakesTheNumberDivisibleBy97) {
  const std::vector<std::pair<std::string, RibProblem>> cases = {
      {"30004000031234567890143", RibProblem::kNone},
      {"30002005500000157845Z02", RibProblem::kNone},  // Z reads as 9
      {"3000400003ABCDEFGHIJK10", RibProblem::kNone},
      {"300040000312345678901", RibProblem::kNone},  // without its key
      {"30004000031234567890144", RibProblem::kWrongKey},
      {"30004000031234567890A43", RibProblem::kNone},   // A reads as 1, as the 1 it replaces
      {"3000400003123456789014", RibProblem::kNotRib},  // 22 characters
      {"3000A000031234567890143", RibProblem::kNotRib},
      {"30004000031234567890a43", RibProblem::kNotRib},
      {"300040000312345678901A3", RibProblem::kNotRib},
      {"30004 00003 1234567890", RibProblem::kNotRib},
      {"", RibProblem::kNotRib},
  };
  for (const auto& [rib, problem] : cases) EXPECT_EQ(checkRib(rib), problem) << rib;
  EXPECT_EQ(text(ribKey("30004000031234567890144")), "43");
  EXPECT_EQ(text(ribKey("30002005500000157845Z")), "02");
  // On random RIBs, a digit of the bank or branch other than a digit anywhere, and the key
  // one off: only the key that ribKey gives holds.
  std::mt19937 random(5);
  const std::string accountChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int n = 0; n < 500; ++n) {
    std::string rib;
    for (int i = 0; i < 10; ++i) rib += static_cast<char>('0' + random() % 10);
    for (int i = 0; i < 11; ++i) rib += accountChars[random() % accountChars.size()];
    const std::string keyed = rib + text(ribKey(rib));
    EXPECT_EQ(checkRib(keyed), RibProblem::kNone) << keyed;
    std::string off = keyed;
    off[22] = off[22] == '9' ? '0' : static_cast<char>(off[22] + 1);
    EXPECT_EQ(checkRib(off), RibProblem::kWrongKey) << off;
    std::string letter = keyed;
    letter[random() % 10] = 'A';
    EXPECT_EQ(checkRib(letter), RibProblem::kNotRib) << letter;
  }
}

TEST(Trimmed, DropsTrailingSpacesAndKeepsInnerOnes) {
  EXPECT_EQ(trimmed("FR76 3000   "), "FR76 3000");
  EXPECT_EQ(trimmed("     "), "");
  EXPECT_EQ(withoutSpaces(" FR76 3000 ").text(), "FR763000");
  // Spaces go eight at a time, then one at a time: every length of value and padding.
  for (std::size_t value = 0; value <= 20; ++value) {
    for (std::size_t padding = 0; padding <= 20; ++padding) {
      const std::string text = std::string(value, 'A') + std::string(padding, ' ');
      EXPECT_EQ(trimmed(text), std::string(value, 'A')) << value << " " << padding;
      EXPECT_EQ(trimmed(" " + text).size(), value == 0 ? 0U : value + 1);
    }
  }
  static_assert(trimmed("AB  ") == "AB");  // and when compiling
}

}  // namespace
}  // namespace remitconv
