// Text as pain.001 writes it: decoded as the interchange declares it, cut between
// characters, and in the SEPA character set for SEPA payments.
#include "pain/pain_text.hpp"

#include <gtest/gtest.h>

#include <array>

namespace remitconv::pain {
namespace {

TEST(PainText, DecodesAsDeclaredAndReadsValidUtf8AsUtf8) {
  struct Case {
    std::string_view syntax;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"UNOC", "CAF\xC9", "CAF\xC3\x89"},      // Latin-1 É
      {"UNOC", "CAF\xC3\x89", "CAF\xC3\x89"},  // valid UTF-8 read as UTF-8 whatever is declared
      {"UNOW", "CAF\xC3\x89", "CAF\xC3\x89"},
      {"UNOD", "\xA3\xF3\x64\xBF", "\xC5\x81\xC3\xB3\x64\xC5\xBC"},  // ISO 8859-2: Łódż
      {"UNOA", "CAF\xC9", "CAF\xC3\x89"},  // above 0x7F in ASCII: read as Latin-1
      {"UNOY", "ABC", "ABC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextDecoder(charsetOfSyntax(c.syntax)).toUtf8(c.bytes), c.utf8) << c.syntax;
  }
}

TEST(PainText, CutsBetweenCharacters) {
  EXPECT_EQ(cutToCharacters("CAF\xC3\x89 NOIR", 4), "CAF\xC3\x89");
  EXPECT_EQ(cutToCharacters("CAF\xC3\x89", 3), "CAF");
  EXPECT_EQ(cutToCharacters("AB", 5), "AB");
}

TEST(PainText, SepaTextTransliteratesAndReplacesWhatIsLeft) {
  EXPECT_EQ(sepaText("\xC3\x89MILE & FILS"), "EMILE + FILS");
  EXPECT_EQ(sepaText("STRA\xC3\x9F"
                     "E"),
            "STRAssE");  // ß is ss, as ICU spells it
  EXPECT_EQ(sepaText("\xC5\x92UVRE"), "OEUVRE");
  EXPECT_EQ(sepaText("A_B#C"), "A B C");
  // Other scripts are read in Latin letters; what has no Latin reading is a space.
  EXPECT_EQ(sepaText("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"), "Ivan");
  EXPECT_EQ(sepaText("\xE4\xB8\xAD"), "zhong");
  EXPECT_EQ(sepaText("A\xF0\x9F\x98\x80"), "A ");
  std::array<char, 4> out{};
  EXPECT_EQ(std::string_view(out.data(), writeSepaText("\xF0\x9F\x98\x80", "UNOW", out)), " ");
  EXPECT_EQ(std::string_view(out.data(), writeSepaText("\xC9T\xC9 ET", "UNOC", out)), "ETE ");
}

}  // namespace
}  // namespace remitconv::pain
