#include "pain/pain_text.hpp"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <memory>

#include "rules/bank_characters.hpp"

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

// Any script to Latin letters, then Latin letters to ASCII: made once, used for the
// characters the bank-character table does not hold.
const icu::Transliterator* anyToAscii() {
  static const std::unique_ptr<icu::Transliterator> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return instance.get();
}

// Appends c in the SEPA set: "&" as "+", anything else outside it a space.
void appendSepa(std::string& sepa, char c) {
  if (c == '&') c = '+';
  sepa += scan::isSepaByte(c) ? c : ' ';
}

// Text through ICU's transliteration, each character it leaves outside ASCII a space.
void appendTransliterated(std::string& sepa, const icu::UnicodeString& pending) {
  icu::UnicodeString text = pending;
  if (const icu::Transliterator* ascii = anyToAscii(); ascii != nullptr) {
    ascii->transliterate(text);
  }
  std::string out;
  text.toUTF8String(out);
  for (std::size_t at = 0; at < out.size();) {
    const auto byte = static_cast<unsigned char>(out[at]);
    if (byte < 0x80) {
      appendSepa(sepa, out[at++]);
      continue;
    }
    sepa += ' ';
    ++at;
    while (at < out.size() && (static_cast<unsigned char>(out[at]) & 0xC0U) == 0x80U) ++at;
  }
}

}  // namespace

std::string_view charsetOfSyntax(std::string_view syntax) {
  if (syntax == "UNOY") return "UTF-8";
  for (const SyntaxCharset& known : kCharsets) {
    if (known.syntax == syntax) return known.charset;
  }
  return "ISO-8859-1";
}

bool TextDecoder::readsAsItStands(std::string_view bytes) {
  // ASCII reads alike in every set; valid UTF-8 with a multi-byte character is UTF-8.
  return isAsciiText(bytes) || isUtf8(bytes);
}

std::string TextDecoder::toUtf8(std::string_view bytes) const {
  if (readsAsItStands(bytes)) return std::string(bytes);
  // Bytes above 0x7F in a set that has none (ASCII, or UTF-8 that is not valid) are read as
  // ISO 8859-1, the set such text almost always is.
  const bool withoutHighBytes = charset_ == "UTF-8" || charset_ == "US-ASCII";
  const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()),
                                withoutHighBytes ? "ISO-8859-1" : charset_.c_str());
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

std::string_view firstCharacters(std::string_view utf8, std::int32_t characters) {
  // No more bytes than characters: ASCII text, cut by its length.
  if (characters >= 0 && utf8.size() <= static_cast<std::size_t>(characters)) return utf8;
  std::size_t at = 0;
  for (std::int32_t n = 0; n < characters && at < utf8.size(); ++n) {
    ++at;
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0U) == 0x80U) ++at;
  }
  return utf8.substr(0, at);
}

std::string cutToCharacters(std::string_view utf8, std::int32_t characters) {
  return std::string(firstCharacters(utf8, characters));
}

std::string sepaText(std::string_view utf8) {
  std::string sepa;
  writeSepaTextInto(utf8, sepa);
  return sepa;
}

void writeSepaTextInto(std::string_view utf8, std::string& sepa) {
  sepa.clear();
  if (isAsciiText(utf8)) {  // the common case: one byte a character, no transliteration
    sepa.resize(utf8.size());
    std::transform(utf8.begin(), utf8.end(), sepa.begin(), sepaAsciiOf);
    return;
  }
  sepa.reserve(utf8.size());
  icu::UnicodeString pending;  // characters the table does not hold, transliterated together
  const auto flush = [&] {
    if (pending.isEmpty()) return;
    appendTransliterated(sepa, pending);
    pending.remove();
  };
  for (std::size_t at = 0; at < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      flush();
      appendSepa(sepa, utf8[at++]);
      continue;
    }
    const Utf8Sequence sequence = utf8At(utf8, at);
    if (sequence.length == 0) {  // no character: the decoder gives none such
      flush();
      sepa += ' ';
      ++at;
      continue;
    }
    at += sequence.length;
    if (const std::string_view writing = bankWriting(sequence.codePoint); !writing.empty()) {
      flush();
      for (const char c : writing) appendSepa(sepa, c);
    } else {
      pending.append(static_cast<UChar32>(sequence.codePoint));
    }
  }
  flush();
}

std::size_t writeSepaText(std::string_view bytes, std::string_view syntax, std::span<char> out) {
  const std::string sepa = sepaText(TextDecoder(charsetOfSyntax(syntax)).toUtf8(bytes));
  const std::size_t length = std::min(sepa.size(), out.size());
  std::copy_n(sepa.begin(), length, out.begin());
  return length;
}

}  // namespace remitconv::pain
