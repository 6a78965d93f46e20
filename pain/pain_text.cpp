/*
 * Turns raw interchange bytes into UTF-8 and fits that text to what the payment file accepts.
 * charsetOfSyntax gives the character set name from which a TextDecoder is made, and toUtf8 uses
 * it when the bytes do not already read as UTF-8. cutToCharacters and sepaText expect UTF-8, so
 * decoding comes before them.
 */
#include "pain/pain_text.hpp"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>

namespace remitconv::pain {

namespace {

struct SyntaxCharset {
  std::string_view syntax;
  std::string_view charset;
};

// UNOY is missing here because charsetOfSyntax answers it before the search.
constexpr std::array<SyntaxCharset, 12> kCharsets = {{
    {"UNOA", "US-ASCII"},
    {"UNOB", "US-ASCII"},
    {"UNOC", "ISO-8859-1"},
    {"UNOD", "ISO-8859-2"},
    {"UNOE", "ISO-8859-5"},
    {"UNOF", "ISO-8859-7"},
    {"UNOG", "ISO-8859-3"},
    {"UNOH", "ISO-8859-4"},
    {"UNOI", "ISO-8859-6"},
    {"UNOJ", "ISO-8859-8"},
    {"UNOK", "ISO-8859-9"},
    {"UNOW", "UTF-8"},
}};

bool isAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Asks ICU for the converted length without giving it a buffer. Valid text then ends in a buffer
// overflow status, or in success when it is empty, while malformed bytes give another error.
bool isValidUtf8(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

// Made on first use and kept for the run, since building a transliterator is costly. Null when ICU
// cannot supply it, which sepaText allows for.
const icu::Transliterator* latinToAscii() {
  static const std::unique_ptr<icu::Transliterator> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return instance.get();
}

}  // namespace

std::string_view charsetOfSyntax(std::string_view syntax) {
  if (syntax == "UNOY") return "UTF-8";
  for (const SyntaxCharset& known : kCharsets) {
    if (known.syntax == syntax) return known.charset;
  }
  return "ISO-8859-1";
}

std::string TextDecoder::toUtf8(std::string_view bytes) const {
  // ASCII reads alike in every set; valid UTF-8 with a multi-byte character is UTF-8.
  if (isAscii(bytes) || isValidUtf8(bytes)) return std::string(bytes);
  // Bytes above 0x7F in a set that has none (ASCII, or UTF-8 that is not valid) are read as
  // ISO 8859-1, the set such text almost always is.
  const bool withoutHighBytes = charset_ == "UTF-8" || charset_ == "US-ASCII";
  // In ISO 8859-1 the byte C9 before an ASCII letter is no valid UTF-8, so it is decoded to É and
  // returned as C3 89.
  const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()),
                                withoutHighBytes ? "ISO-8859-1" : charset_.c_str());
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

// Counts code points: a lead byte is taken together with the continuation bytes (10xxxxxx) after
// it. Shorter text is returned whole, and a count of zero or less gives an empty string.
std::string cutToCharacters(std::string_view utf8, std::int32_t characters) {
  std::size_t at = 0;
  for (std::int32_t n = 0; n < characters && at < utf8.size(); ++n) {
    ++at;
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0U) == 0x80U) ++at;
  }
  return std::string(utf8.substr(0, at));
}

// The result can be longer than the input, as ß becomes two letters, so a cut to a field's length
// holds only if made afterwards.
std::string sepaText(std::string_view utf8) {
  if (isAscii(utf8)) {  // the common case: no letter to transliterate
    std::string sepa(utf8);
    for (char& c : sepa) {
      if (c == '&') c = '+';
      if (!isSepaByte(c)) c = ' ';
    }
    return sepa;
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // Without the transliterator the text goes on unchanged, and the loop below turns its accented
  // letters into spaces.
  if (const icu::Transliterator* ascii = latinToAscii(); ascii != nullptr) {
    ascii->transliterate(text);
  }
  std::string out;
  text.toUTF8String(out);
  std::string sepa;
  sepa.reserve(out.size());
  for (std::size_t at = 0; at < out.size();) {
    const auto byte = static_cast<unsigned char>(out[at]);
    if (byte < 0x80) {
      // "&" is replaced before the set is tested, because it is outside the set and would
      // otherwise become a space.
      const char c = out[at] == '&' ? '+' : out[at];
      sepa += isSepaByte(c) ? c : ' ';
      ++at;
      continue;
    }
    // A character the transliteration left: one space for it, whatever its length.
    sepa += ' ';
    // Steps over the rest of the character, so a three-byte ideograph leaves one space and not
    // three.
    ++at;
    while (at < out.size() && (static_cast<unsigned char>(out[at]) & 0xC0U) == 0x80U) ++at;
  }
  return sepa;
}

}  // namespace remitconv::pain
