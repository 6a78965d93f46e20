// Text of the interchange as pain.001 writes it: decoded from the character set the
// interchange declares (UNB 1.1), or read as UTF-8 when it is valid UTF-8 with multi-byte
// characters (Latin-1 text almost never is); cut to a number of characters, never inside
// one; and, for a SEPA payment, transliterated to the SEPA character set.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "edifact/byte_scan.hpp"

namespace remitconv::pain {

// The character set of a syntax identifier (UNB 1.1: "UNOC"), as ICU names it: UNOA and UNOB
// as ASCII, UNOC to UNOK as the matching parts of ISO 8859, UNOW and UNOY as UTF-8; ISO 8859-1
// for an identifier this program does not know.
std::string_view charsetOfSyntax(std::string_view syntax);

// Decodes values of one interchange into UTF-8.
class TextDecoder {
 public:
  explicit TextDecoder(std::string_view charset) : charset_(charset) {}

  // The bytes as UTF-8: as they are when they are ASCII or valid UTF-8 with a multi-byte
  // character, else decoded from the declared character set (a byte it has no character
  // for becomes U+FFFD).
  std::string toUtf8(std::string_view bytes) const;
  // Whether toUtf8 gives the bytes as they are.
  static bool readsAsItStands(std::string_view bytes);

 private:
  std::string charset_;
};

// The first `characters` characters of UTF-8 text.
std::string cutToCharacters(std::string_view utf8, std::int32_t characters);
// The same, as a part of the text.
std::string_view firstCharacters(std::string_view utf8, std::int32_t characters);

// UTF-8 text in the SEPA character set (a-z A-Z 0-9 / - ? : ( ) . , ' + space): each
// character of the bank-character table written as the table says (É as E, ß as ss, € as
// EUR), any other letters transliterated to Latin and then to ASCII (Cyrillic, Greek and
// Japanese names become Latin letters), "&" as "+", anything still outside the set a space.
std::string sepaText(std::string_view utf8);
// The same, written into `sepa` (its room kept from one text to the next).
void writeSepaTextInto(std::string_view utf8, std::string& sepa);

// Bytes of an interchange of that syntax identifier (UNB 1.1) decoded and written in the SEPA
// set, cut to out's size: their length (the builders' SepaWriting).
std::size_t writeSepaText(std::string_view bytes, std::string_view syntax, std::span<char> out);

// What a byte of ASCII becomes in the SEPA set: itself, "&" a "+", anything else a space.
inline constexpr std::array<char, 128> kSepaAscii = [] {
  std::array<char, 128> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    const auto c = static_cast<char>(byte);
    table[byte] = c == '&' ? '+' : scan::isSepaByte(c) ? c : ' ';
  }
  return table;
}();

constexpr char sepaAsciiOf(char c) {
  return kSepaAscii[static_cast<unsigned char>(c) & 0x7FU];
}

}  // namespace remitconv::pain
