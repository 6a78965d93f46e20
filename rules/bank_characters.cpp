/*
 * Turns the text of an interchange slot into the ASCII a bank record carries. The conversion first
 * sets aside a character cut by the slot's end, then decides between UTF-8 and one byte a
 * character, and writes each character through the ordered table. One decoder serves the cut test,
 * the validity test and the conversion, so the three agree on what a sequence is. Nothing is kept
 * between calls: the output goes to the caller's buffer, whose room is a precondition and is not
 * checked here.
 */
#include "rules/bank_characters.hpp"

#include <algorithm>
#include <cstring>

namespace remitconv {

namespace {

// The comparison is strict, so a code point entered twice fails as well as one out of order.
constexpr bool isOrdered() {
  for (std::size_t i = 1; i < std::size(kBankCharacters); ++i) {
    if (kBankCharacters[i - 1].codePoint >= kBankCharacters[i].codePoint) return false;
  }
  return true;
}
static_assert(isOrdered(), "the bank character table is looked up by halves");

// A char may be signed: without the cast 0xC3 could read as -61 and fall below 0x80 in the
// comparisons.
std::uint8_t byteAt(std::string_view text, std::size_t at) {
  return static_cast<std::uint8_t>(text[at]);
}

// A position past the end counts as no continuation, so utf8At may ask beyond a cut sequence.
bool isContinuation(std::string_view text, std::size_t at) {
  return at < text.size() && (byteAt(text, at) & 0xC0U) == 0x80U;
}

// Appends a character's writing; false when it has none.
bool append(char32_t codePoint, std::span<char> out, std::size_t& used) {
  if (codePoint < 0x80) {
    out[used++] = static_cast<char>(codePoint);
    return true;
  }
  // The table begins at U+00A0, so U+0080 to U+009F have no writing and refuse the whole slot.
  const std::string_view writing = bankWriting(codePoint);
  if (writing.empty()) return false;
  std::memcpy(out.data() + used, writing.data(), writing.size());
  used += writing.size();
  return true;
}

}  // namespace

std::string_view bankWriting(char32_t codePoint) {
  const auto* const end = std::end(kBankCharacters);
  const auto* const at =
      std::lower_bound(std::begin(kBankCharacters), end, codePoint,
                       [](const BankCharacter& entry, char32_t c) { return entry.codePoint < c; });
  return at != end && at->codePoint == codePoint ? at->text : std::string_view{};
}

// Needs at < text.size(). Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82,
// then 0x20AC, the euro sign.
Utf8Sequence utf8At(std::string_view text, std::size_t at) {
  const std::uint8_t first = byteAt(text, at);
  Utf8Sequence sequence;
  std::uint8_t low = 0x80;  // the second byte's range, narrower after E0, ED, F0 and F4
  std::uint8_t high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    sequence.announced = 2;
    sequence.codePoint = first & 0x1FU;
  } else if (first >= 0xE0 && first <= 0xEF) {
    sequence.announced = 3;
    sequence.codePoint = first & 0x0FU;
    // E0 followed by less than A0 would be an overlong form, and ED followed by more than 9F a
    // surrogate; F0 and F4 are bounded likewise below.
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    sequence.announced = 4;
    sequence.codePoint = first & 0x07U;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    // An ASCII byte ends here too, with length 0, so callers step over bytes below 0x80
    // themselves.
    return sequence;
  }
  for (std::size_t i = 1; i < sequence.announced; ++i) {
    // Keeping the announced count is what withoutCutCharacter relies on: E2 82 at the end gives 3
    // announced, while E0 80 gives 0 below and is not taken for a cut.
    if (!isContinuation(text, at + i)) return {0, sequence.announced, 0};
    const std::uint8_t byte = byteAt(text, at + i);
    if (i == 1 && (byte < low || byte > high)) return {0, 0, 0};
    sequence.codePoint = (sequence.codePoint << 6U) | (byte & 0x3FU);
  }
  sequence.length = sequence.announced;
  return sequence;
}

std::size_t withoutCutCharacter(std::string_view slot) {
  const std::size_t size = slot.size();
  // A cut sequence leaves at most three bytes, a four-byte one without its last. For "AB" E2 82,
  // two steps back reach E2, which announces 3 > 2, so 2 is returned.
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const std::size_t at = size - back;
    if (isContinuation(slot, at)) continue;
    // The bytes after `at` are continuation bytes: a sequence that fails only by running
    // past the slot's end, having announced more bytes than are left, is such a start.
    const Utf8Sequence sequence = utf8At(slot, at);
    if (sequence.length == 0 && sequence.announced > back) return at;
    return size;
  }
  return size;
}

bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (byteAt(text, at) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Sequence sequence = utf8At(text, at);
    if (sequence.length == 0) return false;
    at += sequence.length;
  }
  return true;
}

TextCharset charsetOfSyntax(std::string_view identifier) {
  if (identifier == "UNOA" || identifier == "UNOB") return TextCharset::kAscii;
  if (identifier == "UNOC") return TextCharset::kLatin1;
  if (identifier == "UNOW" || identifier == "UNOY") return TextCharset::kUtf8;
  return TextCharset::kNone;
}

std::int32_t toBankText(std::string_view slot, TextCharset charset, std::span<char> out) {
  // Refuses even a slot of plain ASCII, so the caller must come here only for a slot with a high
  // byte.
  if (charset == TextCharset::kAscii || charset == TextCharset::kNone) return -1;
  const std::string_view whole = slot;
  // Latin-1 "CAF" C9 shows why the whole slot is kept as well: C9 looks like a cut lead byte,
  // "CAF" is left as ASCII, and the whole slot is then read as Latin-1 to give "CAFE".
  const std::string_view kept = slot.substr(0, withoutCutCharacter(slot));
  bool utf8 = isUtf8(kept);
  if (!utf8 && charset == TextCharset::kUtf8) return -1;
  // A Latin-1 letter in the slot's last place is no sign of UTF-8.
  if (charset == TextCharset::kLatin1 && isAsciiText(kept)) utf8 = false;
  std::size_t used = 0;
  if (utf8) {
    for (std::size_t at = 0; at < kept.size();) {
      if (byteAt(kept, at) < 0x80) {
        out[used++] = kept[at++];
        continue;
      }
      const Utf8Sequence sequence = utf8At(kept, at);
      if (!append(sequence.codePoint, out, used)) return -1;
      at += sequence.length;
    }
  } else {
    for (std::size_t at = 0; at < whole.size(); ++at) {
      if (!append(byteAt(whole, at), out, used)) return -1;
    }
  }
  // A UTF-8 É takes two bytes and gives one letter, so one space follows. A Latin-1 ß gives two
  // letters for one byte, so the length returned can exceed the slot's.
  for (; used < slot.size(); ++used) out[used] = ' ';
  return static_cast<std::int32_t>(used);
}

}  // namespace remitconv
