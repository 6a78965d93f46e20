// The bank's character set: AFB records carry ASCII only. Text of the interchange is read
// in the character set its UNB declares and each character above U+007F is written as the
// ASCII letters a bank's reader takes for it (É as E, ß as ss, € as EUR); a character with
// no such writing, or bytes that are no text of the declared set, cannot be written.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "edifact/byte_scan.hpp"

namespace remitconv {

// How the interchange's bytes above 0x7F are to be read.
enum class TextCharset : std::uint8_t {
  kLatin1,  // ISO 8859-1 (UNOC), and an interchange without UNB
  kAscii,   // UNOA, UNOB: no byte above 0x7F is text
  kUtf8,    // UNOW, UNOY
  kNone,    // a syntax identifier this program does not know: no byte above 0x7F is text
};

// The character set a UNB's syntax identifier (its four bytes, "UNOC") names.
TextCharset charsetOfSyntax(std::string_view identifier);

// The writing in bank characters of one character above U+007F, ordered by code point: the
// one table of it.
struct BankCharacter {
  char32_t codePoint;
  std::string_view text;
};
// clang-format off
inline constexpr BankCharacter kBankCharacters[] = {
    {0x00A0, " "}, {0x00A1, "!"}, {0x00AA, "a"}, {0x00AB, "\""}, {0x00AD, "-"}, {0x00B0, "o"},
    {0x00B2, "2"}, {0x00B3, "3"}, {0x00B4, "'"}, {0x00B7, "."}, {0x00B9, "1"}, {0x00BA, "o"},
    {0x00BB, "\""}, {0x00BF, "?"}, {0x00C0, "A"}, {0x00C1, "A"}, {0x00C2, "A"}, {0x00C3, "A"},
    {0x00C4, "A"}, {0x00C5, "A"}, {0x00C6, "AE"}, {0x00C7, "C"}, {0x00C8, "E"}, {0x00C9, "E"},
    {0x00CA, "E"}, {0x00CB, "E"}, {0x00CC, "I"}, {0x00CD, "I"}, {0x00CE, "I"}, {0x00CF, "I"},
    {0x00D0, "D"}, {0x00D1, "N"}, {0x00D2, "O"}, {0x00D3, "O"}, {0x00D4, "O"}, {0x00D5, "O"},
    {0x00D6, "O"}, {0x00D7, "x"}, {0x00D8, "O"}, {0x00D9, "U"}, {0x00DA, "U"}, {0x00DB, "U"},
    {0x00DC, "U"}, {0x00DD, "Y"}, {0x00DE, "TH"}, {0x00DF, "ss"}, {0x00E0, "a"}, {0x00E1, "a"},
    {0x00E2, "a"}, {0x00E3, "a"}, {0x00E4, "a"}, {0x00E5, "a"}, {0x00E6, "ae"}, {0x00E7, "c"},
    {0x00E8, "e"}, {0x00E9, "e"}, {0x00EA, "e"}, {0x00EB, "e"}, {0x00EC, "i"}, {0x00ED, "i"},
    {0x00EE, "i"}, {0x00EF, "i"}, {0x00F0, "d"}, {0x00F1, "n"}, {0x00F2, "o"}, {0x00F3, "o"},
    {0x00F4, "o"}, {0x00F5, "o"}, {0x00F6, "o"}, {0x00F7, "/"}, {0x00F8, "o"}, {0x00F9, "u"},
    {0x00FA, "u"}, {0x00FB, "u"}, {0x00FC, "u"}, {0x00FD, "y"}, {0x00FE, "th"}, {0x00FF, "y"},
    {0x0100, "A"}, {0x0101, "a"}, {0x0102, "A"}, {0x0103, "a"}, {0x0104, "A"}, {0x0105, "a"},
    {0x0106, "C"}, {0x0107, "c"}, {0x0108, "C"}, {0x0109, "c"}, {0x010A, "C"}, {0x010B, "c"},
    {0x010C, "C"}, {0x010D, "c"}, {0x010E, "D"}, {0x010F, "d"}, {0x0110, "D"}, {0x0111, "d"},
    {0x0112, "E"}, {0x0113, "e"}, {0x0114, "E"}, {0x0115, "e"}, {0x0116, "E"}, {0x0117, "e"},
    {0x0118, "E"}, {0x0119, "e"}, {0x011A, "E"}, {0x011B, "e"}, {0x011C, "G"}, {0x011D, "g"},
    {0x011E, "G"}, {0x011F, "g"}, {0x0120, "G"}, {0x0121, "g"}, {0x0122, "G"}, {0x0123, "g"},
    {0x0124, "H"}, {0x0125, "h"}, {0x0126, "H"}, {0x0127, "h"}, {0x0128, "I"}, {0x0129, "i"},
    {0x012A, "I"}, {0x012B, "i"}, {0x012C, "I"}, {0x012D, "i"}, {0x012E, "I"}, {0x012F, "i"},
    {0x0130, "I"}, {0x0131, "i"}, {0x0132, "IJ"}, {0x0133, "ij"}, {0x0134, "J"}, {0x0135, "j"},
    {0x0136, "K"}, {0x0137, "k"}, {0x0138, "k"}, {0x0139, "L"}, {0x013A, "l"}, {0x013B, "L"},
    {0x013C, "l"}, {0x013D, "L"}, {0x013E, "l"}, {0x013F, "L"}, {0x0140, "l"}, {0x0141, "L"},
    {0x0142, "l"}, {0x0143, "N"}, {0x0144, "n"}, {0x0145, "N"}, {0x0146, "n"}, {0x0147, "N"},
    {0x0148, "n"}, {0x0149, "'n"}, {0x014A, "N"}, {0x014B, "n"}, {0x014C, "O"}, {0x014D, "o"},
    {0x014E, "O"}, {0x014F, "o"}, {0x0150, "O"}, {0x0151, "o"}, {0x0152, "OE"}, {0x0153, "oe"},
    {0x0154, "R"}, {0x0155, "r"}, {0x0156, "R"}, {0x0157, "r"}, {0x0158, "R"}, {0x0159, "r"},
    {0x015A, "S"}, {0x015B, "s"}, {0x015C, "S"}, {0x015D, "s"}, {0x015E, "S"}, {0x015F, "s"},
    {0x0160, "S"}, {0x0161, "s"}, {0x0162, "T"}, {0x0163, "t"}, {0x0164, "T"}, {0x0165, "t"},
    {0x0166, "T"}, {0x0167, "t"}, {0x0168, "U"}, {0x0169, "u"}, {0x016A, "U"}, {0x016B, "u"},
    {0x016C, "U"}, {0x016D, "u"}, {0x016E, "U"}, {0x016F, "u"}, {0x0170, "U"}, {0x0171, "u"},
    {0x0172, "U"}, {0x0173, "u"}, {0x0174, "W"}, {0x0175, "w"}, {0x0176, "Y"}, {0x0177, "y"},
    {0x0178, "Y"}, {0x0179, "Z"}, {0x017A, "z"}, {0x017B, "Z"}, {0x017C, "z"}, {0x017D, "Z"},
    {0x017E, "z"}, {0x017F, "s"}, {0x2013, "-"}, {0x2014, "-"}, {0x2018, "'"}, {0x2019, "'"},
    {0x201C, "\""}, {0x201D, "\""}, {0x2026, "..."}, {0x20AC, "EUR"},
};
// clang-format on

// The longest slot a text field reads (FII 12 and 13) and the most bank characters one byte
// of it may become (a Latin-1 Æ, two; a UTF-8 € of three bytes, three).
inline constexpr std::size_t kLongestTextSlot = 70;
inline constexpr std::size_t kBankTextRoom = 2 * kLongestTextSlot;

// The writing of a character above U+007F by the table, or empty when the table has none.
std::string_view bankWriting(char32_t codePoint);

// The well-formed UTF-8 sequence at text[at] (RFC 3629: no overlong form, no surrogate,
// nothing above U+10FFFF), its length and character; length 0 when there is none.
// `announced` is what its first byte announces (0 for a byte no sequence starts with, or a
// second byte out of the first's range): a sequence that lacks a continuation byte keeps it,
// which tells a sequence cut by the text's end.
struct Utf8Sequence {
  std::size_t length = 0;
  std::size_t announced = 0;
  char32_t codePoint = 0;
};
Utf8Sequence utf8At(std::string_view text, std::size_t at);

// The length of a slot without the start of a well-formed sequence that the slot's end
// cut: a lead byte and the continuation bytes after it, fewer than it announces, that end
// the slot and could begin a well-formed sequence.
std::size_t withoutCutCharacter(std::string_view slot);

// Whether the text is well-formed UTF-8 throughout.
bool isUtf8(std::string_view text);

// Whether every byte of the text is below 0x80 (such text is written as it stands): inline,
// since every name and reference of every payment asks it.
inline bool isAsciiText(std::string_view text) {
  return !scan::holdsHighByte(text.data(), text.size());
}

// A slot of the interchange in bank characters, for a slot with a byte above 0x7F. Under
// ISO 8859-1 or UTF-8 the slot is read as UTF-8 when it is well-formed UTF-8 once the start
// of a character that the parse cut at the slot's end is dropped; under UTF-8 a slot that is
// not refuses; under ISO 8859-1 it is read one byte a character, as is a slot whose only
// bytes above 0x7F are that cut start. Under ASCII, or an unknown set, it refuses. Each
// character is then written by the table (ASCII as it is), padded with spaces to the slot's
// width. The text goes to `out` (kBankTextRoom bytes at least); its length, or -1 when a
// character cannot be written.
std::int32_t toBankText(std::string_view slot, TextCharset charset, std::span<char> out);

}  // namespace remitconv
