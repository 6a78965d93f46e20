// Text of the interchange in the bank's characters: the character set the UNB names, the
// start of a character that a slot's end cut, and the table's writings.
#include "rules/bank_characters.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace remitconv {
namespace {

// The slot in bank characters, or "refused".
std::string bankText(std::string_view slot, TextCharset charset) {
  std::array<char, kBankTextRoom> out{};
  const std::int32_t length = toBankText(slot, charset, out);
  return length < 0 ? "refused" : std::string(out.data(), static_cast<std::size_t>(length));
}

TEST(BankCharacters, TheSyntaxIdentifierNamesTheCharacterSet) {
  EXPECT_EQ(charsetOfSyntax("UNOA"), TextCharset::kAscii);
  EXPECT_EQ(charsetOfSyntax("UNOB"), TextCharset::kAscii);
  EXPECT_EQ(charsetOfSyntax("UNOC"), TextCharset::kLatin1);
  EXPECT_EQ(charsetOfSyntax("UNOW"), TextCharset::kUtf8);
  EXPECT_EQ(charsetOfSyntax("UNOY"), TextCharset::kUtf8);
  EXPECT_EQ(charsetOfSyntax("UNOD"), TextCharset::kNone);
  EXPECT_EQ(charsetOfSyntax("unoc"), TextCharset::kNone);
}

TEST(BankCharacters, ACharacterCutByTheSlotsEndIsDroppedUnderUtf8) {
  using enum TextCharset;
  struct Case {
    std::string slot;
    TextCharset charset;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"AB\xC3", kUtf8, "AB "},          // two bytes announced, one there
      {"AB\xE2\x82", kUtf8, "AB  "},     // three announced, two there
      {"A\xF0\x9F\x98", kUtf8, "A   "},  // four announced, three there
      {"\xC3\x89"
       "B\xC3",
       kUtf8, "EB  "},  // É, then a cut one
      {"\xC3\x89"
       "B\xC3",
       kLatin1, "EB  "},                       // UTF-8 all the same under ISO 8859-1
      {"AB\xC3", kLatin1, "ABA"},              // a lone Ã in the last place
      {"AB\xE0\x80", kUtf8, "refused"},        // no well-formed sequence begins E0 80
      {"AB\xC3\x28", kUtf8, "refused"},        // a lead byte before an ASCII byte
      {"\xF4\x90\x80\x80", kUtf8, "refused"},  // above U+10FFFF
      {"\xC9", kAscii, "refused"},
      {"\xC9", kNone, "refused"},
      {"\xC6\xDE\xDF", kLatin1, "AETHss"},  // longer than the slot
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bankText(c.slot, c.charset), c.written) << c.slot;
  }
}

TEST(BankCharacters, EveryWritingIsPrintableAscii) {
  for (const BankCharacter& entry : kBankCharacters) {
    EXPECT_GE(entry.codePoint, 0xA0U);
    EXPECT_FALSE(entry.text.empty());
    EXPECT_LE(entry.text.size(), 3U);  // a UTF-8 character of three bytes at most becomes three
    for (const char c : entry.text) {
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<std::uint32_t>(entry.codePoint);
    }
  }
}

}  // namespace
}  // namespace remitconv
