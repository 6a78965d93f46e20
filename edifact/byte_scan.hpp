// The few searches over bytes that the reader and the checker make: the end of a segment
// (its terminator, past release characters, or a NUL first), the service characters of a
// block that no release hides, runs of plain value characters, bank text, the control
// bytes no record may hold, the terminators, releases and NULs of a block of sixty-four
// for the one-pass reading of a payment group, the digits and separators of an amount, the
// spaces of an account or after a value, and the characters of an IBAN. Each has a plain
// version, one byte at a time, always compiled, and a vector version, sixteen bytes at a time,
// where the machine has SSE2 and the build has not turned vector code off (the CMake option
// REMITCONV_VECTOR_SCAN). The two give the same answer on every input; a test compares them
// on every byte value at every offset and length up to 64. The block bits also have a wide
// version, thirty-two bytes at a time, for processors with AVX2 (REMITCONV_WIDE_SCAN).
#pragma once

#include <cstddef>
#include <cstdint>

#include "edifact/segment_layouts.hpp"

#if defined(__SSE2__) && !defined(REMITCONV_NO_VECTOR_SCAN)
#define REMITCONV_HAS_VECTOR_SCAN 1
#include <emmintrin.h>

#include <bit>
#endif

// The wider vector version of the block bits, thirty-two bytes at a time with AVX2, chosen
// when the program starts where the processor has it (x86-64, GCC or Clang): compiled for
// AVX2 only in the functions that are marked so, the rest of the program runs anywhere.
#if defined(REMITCONV_HAS_VECTOR_SCAN) && !defined(REMITCONV_NO_WIDE_SCAN) && \
    defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define REMITCONV_HAS_WIDE_SCAN 1
#include <immintrin.h>
#endif

namespace remitconv::scan {

// No terminator ends the segment inside the bytes looked at, or a NUL comes first.
inline constexpr std::ptrdiff_t kNoEnd = -1;

// The bytes that end or interrupt a run of value characters in an element: the terminator,
// the two separators and the release character. Every other byte ("*" and NUL included) is
// a value character for the readers of the nine layouts.
constexpr bool isServiceByte(char byte) {
  return byte == kSegmentTerminator || byte == kElementSeparator || byte == kComponentSeparator ||
         byte == kReleaseCharacter;
}

// What banks accept in a text field: capitals, digits, space and / - ? : ( ) . , ' +.
constexpr bool isBankByte(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == ' ' ||
         byte == '/' || byte == '-' || byte == '?' || byte == ':' || byte == '(' || byte == ')' ||
         byte == '.' || byte == ',' || byte == '\'' || byte == '+';
}

// A byte that XML text is written with an escape for: "&", "<", ">", '"' or the carriage
// return.
constexpr bool isXmlEscapedByte(char byte) {
  return byte == '&' || byte == '<' || byte == '>' || byte == '"' || byte == '\r';
}

// The SEPA character set: bank text and the small letters.
constexpr bool isSepaByte(char byte) {
  return isBankByte(byte) || (byte >= 'a' && byte <= 'z');
}

// A byte that a bank's line reader takes for a control: below 0x20 (a line break, a tab, a
// NUL), or 0x7F. Bytes from 0x80 up are text in some character set, not controls.
constexpr bool isControlByte(char byte) {
  return static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) == 0x7f;
}

// A byte outside printable ASCII: a control, or a byte from 0x80 up, which a bank's reader
// of ASCII records cannot take either.
constexpr bool isUnprintableByte(char byte) {
  return static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) >= 0x7f;
}

// A block of the one-pass reading of a payment group: sixty-four bytes, their terminators,
// release characters and NULs as bits.
inline constexpr std::ptrdiff_t kBlockBytes = 64;
struct BlockBits {
  std::uint64_t terminators = 0;
  std::uint64_t releases = 0;
  std::uint64_t nuls = 0;
};

// The digits, decimal separators ("." and ",") and spaces among bytes[0, 16), as bits: an
// amount's value, read at once.
struct AmountBits {
  std::uint32_t digits = 0;
  std::uint32_t separators = 0;
  std::uint32_t spaces = 0;
};

// The bytes of a block of sixty-four that a release character hides, as bits, given the
// release bits of the block; carry (0 or 1) tells on entry that byte 0 is hidden by a
// release of the block before, and on return the same of the next block's byte 0.
//
// As the sixteen-byte version below does it: a run of releases that starts unhidden at s
// hides s + 1, s + 3, ... and, when the run is odd, the byte after it; adding the run's
// start bit carries through the run and sets the bit after it. A run that starts at an odd
// position and reaches byte 63 hides the next block's byte 0 (an even position): the carry
// out of its sum.
inline std::uint64_t hiddenBytes64(std::uint64_t releases, std::uint64_t& carry) {
  constexpr std::uint64_t kEven = 0x5555555555555555U;
  const std::uint64_t active = releases & ~carry;  // a hidden byte 0 releases nothing
  const std::uint64_t starts = active & ~(active << 1U);
  const std::uint64_t evenSum = active + (starts & kEven);
  std::uint64_t oddSum = 0;
  const bool carriedOut = __builtin_add_overflow(active, starts & ~kEven, &oddSum);
  const std::uint64_t hidden = carry | ((active ^ evenSum) & ~kEven) | ((active ^ oddSum) & kEven);
  carry = carriedOut ? 1U : 0U;
  return hidden;
}

namespace plain {

// Whether bytes[0, length) hold a byte that XML text is written with an escape for.
constexpr bool holdsXmlEscapedByte(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (isXmlEscapedByte(bytes[i])) return true;
  }
  return false;
}

// Whether bytes[0, length) hold a control byte.
constexpr bool holdsControlByte(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (isControlByte(bytes[i])) return true;
  }
  return false;
}

// Whether bytes[0, length) hold a byte from 0x80 up.
constexpr bool holdsHighByte(const char* bytes, std::size_t length) {
  unsigned high = 0;
  for (std::size_t i = 0; i < length; ++i) high |= static_cast<unsigned char>(bytes[i]);
  return (high & 0x80U) != 0;
}

// Whether bytes[0, length) hold a byte outside printable ASCII.
constexpr bool holdsUnprintableByte(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (isUnprintableByte(bytes[i])) return true;
  }
  return false;
}

// A look for bytes outside printable ASCII over stretches of sixteen bytes, gathered one
// after the other and answered once: whether any of them held one.
class ControlLook {
 public:
  void add(const char* bytes) { found_ = found_ || holdsUnprintableByte(bytes, 16); }
  bool holds() const { return found_; }

 private:
  bool found_ = false;
};

// The index after the terminator of the segment at bytes[0], looking at bytes[0, limit):
// a release character hides the byte after it, whatever it is; a NUL that no release hides
// ends the search with kNoEnd, as does the limit.
inline std::ptrdiff_t segmentEnd(const char* bytes, std::ptrdiff_t limit) {
  for (std::ptrdiff_t i = 0; i < limit;) {
    const char byte = bytes[i];
    if (byte == '\0') return kNoEnd;
    if (byte == kSegmentTerminator) return i + 1;
    i += byte == kReleaseCharacter ? 2 : 1;
  }
  return kNoEnd;
}

// The bits of the block bytes[0, 64).
inline BlockBits blockBits(const char* bytes) {
  BlockBits bits;
  for (std::ptrdiff_t i = 0; i < kBlockBytes; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << static_cast<unsigned>(i);
    if (bytes[i] == kSegmentTerminator) bits.terminators |= bit;
    if (bytes[i] == kReleaseCharacter) bits.releases |= bit;
    if (bytes[i] == '\0') bits.nuls |= bit;
  }
  return bits;
}

// The number of bytes at the start of bytes[0, length) that are not service bytes.
inline std::size_t plainRun(const char* bytes, std::size_t length) {
  std::size_t count = 0;
  while (count < length && !isServiceByte(bytes[count])) ++count;
  return count;
}

// Whether every byte of text[0, length) is bank text.
inline bool allBankText(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (!isBankByte(text[i])) return false;
  }
  return true;
}

// Whether every byte of text[0, length) is in the SEPA character set.
inline bool allSepaText(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (!isSepaByte(text[i])) return false;
  }
  return true;
}

// The service bytes among bytes[0, count) (count at most 16) that no release character
// hides, as bits: the terminator, the separators and the release characters themselves.
// hidden (0 or 1) tells on entry that bytes[0] is hidden by a release before it, and on
// return the same of bytes[count].
inline std::uint32_t serviceBits(const char* bytes, std::ptrdiff_t count, std::uint32_t& hidden) {
  std::uint32_t bits = 0;
  std::ptrdiff_t i = hidden;
  for (; i < count; ++i) {
    if (!isServiceByte(bytes[i])) continue;
    bits |= std::uint32_t{1} << i;
    if (bytes[i] == kReleaseCharacter) ++i;  // the byte after it is hidden
  }
  hidden = i > count ? 1 : 0;
  return bits;
}

// The service bytes among bytes[0, 16) as bits, whether a release hides them or not, for
// the span parse, which leaves a segment to the stepwise parse at its first release.
inline std::uint32_t spanBits(const char* bytes) {
  std::uint32_t bits = 0;
  for (std::ptrdiff_t i = 0; i < 16; ++i) {
    if (isServiceByte(bytes[i])) bits |= std::uint32_t{1} << static_cast<unsigned>(i);
  }
  return bits;
}

// The release characters among bytes[0, 16), as bits.
inline std::uint32_t releaseBits(const char* bytes) {
  std::uint32_t bits = 0;
  for (std::ptrdiff_t i = 0; i < 16; ++i) {
    if (bytes[i] == kReleaseCharacter) bits |= std::uint32_t{1} << static_cast<unsigned>(i);
  }
  return bits;
}

// Whether every byte of bytes[0, length) is a digit or a capital letter, as an IBAN's are.
constexpr bool allDigitsOrCapitals(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const char c = bytes[i];
    if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

// The length of bytes[0, length) without the spaces at its end.
constexpr std::size_t lengthBeforeSpaces(const char* bytes, std::size_t length) {
  while (length > 0 && bytes[length - 1] == ' ') --length;
  return length;
}

// Whether bytes[0, length) hold a space.
constexpr bool holdsSpace(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] == ' ') return true;
  }
  return false;
}

inline AmountBits amountBits(const char* bytes) {
  AmountBits bits;
  for (std::ptrdiff_t i = 0; i < 16; ++i) {
    const std::uint32_t bit = std::uint32_t{1} << static_cast<unsigned>(i);
    if (bytes[i] >= '0' && bytes[i] <= '9') bits.digits |= bit;
    if (bytes[i] == '.' || bytes[i] == ',') bits.separators |= bit;
    if (bytes[i] == ' ') bits.spaces |= bit;
  }
  return bits;
}

}  // namespace plain

#if defined(REMITCONV_HAS_VECTOR_SCAN)
namespace vector {

inline __m128i load(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline std::uint32_t maskOf(__m128i chunk, char byte) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(byte))));
}

// The bytes of c from first to last, as 0xFF: a byte is in the range when its distance from
// first, wrapped, is at most the range's span, that is when min(distance, span) is itself.
inline __m128i inRange(__m128i c, char first, char last) {
  const __m128i distance = _mm_sub_epi8(c, _mm_set1_epi8(first));
  return _mm_cmpeq_epi8(_mm_min_epu8(distance, _mm_set1_epi8(static_cast<char>(last - first))),
                        distance);
}

// The four compares joined before one mask is taken.
inline std::uint32_t serviceMask(__m128i c) {
  const __m128i service =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(kSegmentTerminator)),
                                _mm_cmpeq_epi8(c, _mm_set1_epi8(kElementSeparator))),
                   _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(kComponentSeparator)),
                                _mm_cmpeq_epi8(c, _mm_set1_epi8(kReleaseCharacter))));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(service));
}

// The bytes of a block of sixteen that a release character hides, as bits, given the
// release bits of the block and whether the block before ended with a release that hides
// byte 0 (carry, 0 or 1). Bit 16 of the result tells the same of the next block's byte 0.
//
// A run of releases that starts unhidden at s hides s + 1, s + 3, ... and, when the run is
// odd, the byte after it. Adding a run's start bit to the release bits carries through the
// run and sets the bit after it, so run ^ (releases + start) marks the run and that byte;
// the positions of the other parity than s are the hidden ones. Runs that start at even
// and at odd positions are done apart, so that every run of a block costs the same.
inline std::uint32_t hiddenBytes(std::uint32_t releases, std::uint32_t carry) {
  const std::uint32_t active = releases & ~carry;  // a hidden byte 0 releases nothing
  const std::uint32_t starts = active & ~(active << 1U);
  const std::uint32_t evenStarts = starts & 0x5555U;
  const std::uint32_t oddStarts = starts & 0xAAAAU;
  const std::uint32_t afterEven = (active ^ (active + evenStarts)) & 0xAAAAU;
  const std::uint32_t afterOdd = (active ^ (active + oddStarts)) & 0x15555U;
  return carry | afterEven | afterOdd;
}

inline std::ptrdiff_t segmentEnd(const char* bytes, std::ptrdiff_t limit) {
  std::uint32_t carry = 0;
  std::ptrdiff_t at = 0;
  for (; limit - at >= 16; at += 16) {
    const __m128i chunk = load(bytes + at);
    const std::uint32_t releases = maskOf(chunk, kReleaseCharacter);
    std::uint32_t stops = maskOf(chunk, kSegmentTerminator) | maskOf(chunk, '\0');
    if ((releases | carry) != 0) {
      const std::uint32_t hidden = hiddenBytes(releases, carry);
      stops &= ~hidden;
      carry = hidden >> 16U;
    }
    if (stops != 0) {
      const std::ptrdiff_t index = at + std::countr_zero(stops);
      return bytes[index] == kSegmentTerminator ? index + 1 : kNoEnd;
    }
  }
  const std::ptrdiff_t rest = plain::segmentEnd(bytes + at + carry, limit - at - carry);
  return rest == kNoEnd ? kNoEnd : at + carry + rest;
}

inline BlockBits blockBits(const char* bytes) {
  BlockBits bits;
  const __m128i terminator = _mm_set1_epi8(kSegmentTerminator);
  const __m128i release = _mm_set1_epi8(kReleaseCharacter);
  // Releases and NULs, which most blocks have none of: the releases met, and the smallest
  // byte of each lane (a NUL when it is zero).
  __m128i releases = _mm_setzero_si128();
  __m128i least = _mm_set1_epi8(static_cast<char>(0xff));
  for (std::ptrdiff_t at = 0; at < kBlockBytes; at += 16) {
    const __m128i chunk = load(bytes + at);
    bits.terminators |= std::uint64_t{static_cast<std::uint32_t>(
                            _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, terminator)))}
                        << static_cast<unsigned>(at);
    releases = _mm_or_si128(releases, _mm_cmpeq_epi8(chunk, release));
    least = _mm_min_epu8(least, chunk);
  }
  if (_mm_movemask_epi8(_mm_or_si128(releases, _mm_cmpeq_epi8(least, _mm_setzero_si128()))) == 0) {
    return bits;
  }
  for (std::ptrdiff_t at = 0; at < kBlockBytes; at += 16) {
    const __m128i chunk = load(bytes + at);
    const auto shift = static_cast<unsigned>(at);
    bits.releases |= std::uint64_t{maskOf(chunk, kReleaseCharacter)} << shift;
    bits.nuls |= std::uint64_t{maskOf(chunk, '\0')} << shift;
  }
  return bits;
}

inline std::size_t plainRun(const char* bytes, std::size_t length) {
  std::size_t at = 0;
  for (; length - at >= 16; at += 16) {
    const std::uint32_t service = serviceMask(load(bytes + at));
    if (service != 0) return at + static_cast<std::size_t>(std::countr_zero(service));
  }
  return at + plain::plainRun(bytes + at, length - at);
}

inline std::uint32_t serviceBits(const char* bytes, std::ptrdiff_t count, std::uint32_t& hidden) {
  if (count < 16) return plain::serviceBits(bytes, count, hidden);
  const __m128i chunk = load(bytes);
  const std::uint32_t releases = maskOf(chunk, kReleaseCharacter);
  const std::uint32_t service = serviceMask(chunk);
  if ((releases | hidden) == 0) return service;
  const std::uint32_t hiddenBits = hiddenBytes(releases, hidden);
  hidden = hiddenBits >> 16U;
  return service & ~hiddenBits & 0xFFFFU;
}

inline std::uint32_t spanBits(const char* bytes) {
  return serviceMask(load(bytes));
}

inline std::uint32_t releaseBits(const char* bytes) {
  return maskOf(load(bytes), kReleaseCharacter);
}

inline bool allBankText(const char* text, std::size_t length) {
  // Bank text by ranges: "'" to ":" (0x27-0x3A) but "*", the capitals, space and "?".
  std::size_t at = 0;
  for (; length - at >= 16; at += 16) {
    const __m128i c = load(text + at);
    const __m128i inLow = inRange(c, '\'', ':');
    const __m128i inUpper = inRange(c, 'A', 'Z');
    const __m128i bank = _mm_or_si128(
        _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('*')), inLow), inUpper),
        _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(c, _mm_set1_epi8('?'))));
    if (_mm_movemask_epi8(bank) != 0xFFFF) return false;
  }
  return plain::allBankText(text + at, length - at);
}

// The same for the SEPA set: bank text and the small letters, sixteen bytes at a time, the
// last sixteen ending with the text.
inline bool allSepaText(const char* text, std::size_t length) {
  if (length < 16) return plain::allSepaText(text, length);
  const auto sepa = [](__m128i c) {
    const __m128i inLow =
        _mm_andnot_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('*')), inRange(c, '\'', ':'));
    const __m128i letters = _mm_or_si128(inRange(c, 'A', 'Z'), inRange(c, 'a', 'z'));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(inLow, letters),
                                          _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(' ')),
                                                       _mm_cmpeq_epi8(c, _mm_set1_epi8('?'))))) ==
           0xFFFF;
  };
  for (std::size_t at = 0; length - at > 16; at += 16) {
    if (!sepa(load(text + at))) return false;
  }
  return sepa(load(text + length - 16));
}

// The smallest and the greatest byte of every stretch, lane by lane: a byte below 0x20
// shows in the smallest, which is below 0x20 when min(smallest, 0x1F) is itself; one of
// 0x7F or more in the greatest, when max(greatest, 0x7F) is itself.
class ControlLook {
 public:
  void add(const char* bytes) {
    const __m128i c = load(bytes);
    least_ = _mm_min_epu8(least_, c);
    greatest_ = _mm_max_epu8(greatest_, c);
  }
  bool holds() const {
    const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(least_, _mm_set1_epi8(0x1f)), least_);
    const __m128i above = _mm_cmpeq_epi8(_mm_max_epu8(greatest_, _mm_set1_epi8(0x7f)), greatest_);
    return _mm_movemask_epi8(_mm_or_si128(below, above)) != 0;
  }

 private:
  __m128i least_ = _mm_set1_epi8(static_cast<char>(0xff));
  __m128i greatest_ = _mm_setzero_si128();
};

// A text of sixteen to sixty-four bytes (an image's wide slots) by the bits of its spaces,
// sixteen bytes at a time, the last sixteen ending with the text; any other byte by byte.
inline std::size_t lengthBeforeSpaces(const char* bytes, std::size_t length) {
  if (length < 16 || length > 64) return plain::lengthBeforeSpaces(bytes, length);
  std::uint64_t spaces = 0;
  std::size_t at = 0;
  for (; at + 16 <= length; at += 16) {
    spaces |= std::uint64_t{maskOf(load(bytes + at), ' ')} << static_cast<unsigned>(at);
  }
  if (at < length) {
    spaces |= std::uint64_t{maskOf(load(bytes + length - 16), ' ')}
              << static_cast<unsigned>(length - 16);
  }
  const std::uint64_t inText = length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
  const std::uint64_t others = ~spaces & inText;
  return others == 0 ? 0 : static_cast<std::size_t>(64 - std::countl_zero(others));
}

// Sixteen bytes at a time, the last sixteen ending with the text; a text shorter than
// sixteen byte by byte.
inline bool allDigitsOrCapitals(const char* bytes, std::size_t length) {
  if (length < 16) return plain::allDigitsOrCapitals(bytes, length);
  const auto allIn = [&](const char* at) {
    const __m128i c = load(at);
    return _mm_movemask_epi8(_mm_or_si128(inRange(c, '0', '9'), inRange(c, 'A', 'Z'))) == 0xFFFF;
  };
  for (std::size_t at = 0; at + 16 < length; at += 16) {
    if (!allIn(bytes + at)) return false;
  }
  return allIn(bytes + length - 16);
}

// Sixteen bytes at a time, the last sixteen ending with the text; a text shorter than
// sixteen byte by byte.
inline bool holdsSpace(const char* bytes, std::size_t length) {
  if (length < 16) return plain::holdsSpace(bytes, length);
  std::uint32_t found = 0;
  for (std::size_t at = 0; at + 16 < length; at += 16) found |= maskOf(load(bytes + at), ' ');
  return (found | maskOf(load(bytes + length - 16), ' ')) != 0;
}

inline AmountBits amountBits(const char* bytes) {
  const __m128i c = load(bytes);
  return {static_cast<std::uint32_t>(_mm_movemask_epi8(inRange(c, '0', '9'))),
          maskOf(c, '.') | maskOf(c, ','), maskOf(c, ' ')};
}

// Whether a lane that `flagged` marks stands in bytes[0, length): sixteen bytes at a time,
// the findings gathered and looked at once (records are a few hundred bytes and seldom hold
// one), the last bytes by `rest`.
template <typename Flagged>
inline bool holdsFlaggedByte(const char* bytes, std::size_t length, Flagged flagged,
                             bool (*rest)(const char*, std::size_t)) {
  __m128i found = _mm_setzero_si128();
  std::size_t at = 0;
  for (; length - at >= 16; at += 16) found = _mm_or_si128(found, flagged(load(bytes + at)));
  return _mm_movemask_epi8(found) != 0 || rest(bytes + at, length - at);
}

// A byte is below 0x20 when min(byte, 0x1F) is itself.
inline __m128i belowSpace(__m128i c) {
  return _mm_cmpeq_epi8(_mm_min_epu8(c, _mm_set1_epi8(0x1f)), c);
}

inline bool holdsControlByte(const char* bytes, std::size_t length) {
  return holdsFlaggedByte(
      bytes, length,
      [](__m128i c) { return _mm_or_si128(belowSpace(c), _mm_cmpeq_epi8(c, _mm_set1_epi8(0x7f))); },
      plain::holdsControlByte);
}

// The same for the bytes XML text escapes: sixteen bytes at a time, the last sixteen ending
// with the text.
inline bool holdsXmlEscapedByte(const char* bytes, std::size_t length) {
  if (length < 16) return plain::holdsXmlEscapedByte(bytes, length);
  const auto flagged = [](__m128i c) {
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('&')), _mm_cmpeq_epi8(c, _mm_set1_epi8('<'))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('>')),
                                  _mm_cmpeq_epi8(c, _mm_set1_epi8('"'))),
                     _mm_cmpeq_epi8(c, _mm_set1_epi8('\r'))));
  };
  __m128i found = _mm_setzero_si128();
  for (std::size_t at = 0; length - at > 16; at += 16) {
    found = _mm_or_si128(found, flagged(load(bytes + at)));
  }
  found = _mm_or_si128(found, flagged(load(bytes + length - 16)));
  return _mm_movemask_epi8(found) != 0;
}

// The same for bytes from 0x80 up, whose top bits are the mask itself: sixteen bytes at a
// time, the last sixteen ending with the text (a slot of 35 is three loads).
inline bool holdsHighByte(const char* bytes, std::size_t length) {
  if (length < 16) return plain::holdsHighByte(bytes, length);
  int high = 0;
  std::size_t at = 0;
  for (; length - at > 16; at += 16) high |= _mm_movemask_epi8(load(bytes + at));
  return (high | _mm_movemask_epi8(load(bytes + length - 16))) != 0;
}

// The same for bytes outside printable ASCII: a byte is 0x7F or more when max(byte, 0x7F)
// is itself.
inline bool holdsUnprintableByte(const char* bytes, std::size_t length) {
  return holdsFlaggedByte(
      bytes, length,
      [](__m128i c) {
        return _mm_or_si128(belowSpace(c), _mm_cmpeq_epi8(_mm_max_epu8(c, _mm_set1_epi8(0x7f)), c));
      },
      plain::holdsUnprintableByte);
}

}  // namespace vector
#endif

#if defined(REMITCONV_HAS_WIDE_SCAN)
namespace wide {

// Whether this processor runs the wide versions (AVX2, with the system saving its
// registers); and whether the program uses them, found once when it starts.
bool available();
extern const bool kChosen;

// The bytes of the block low, high equal to those of wanted, as bits.
[[gnu::target("avx2")]] inline std::uint64_t maskOf(__m256i low, __m256i high, __m256i wanted) {
  return std::uint64_t{
             static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)))} |
         (std::uint64_t{
              static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)))}
          << 32U);
}

// As vector::blockBits, in two loads of thirty-two; the bytes compared with are made once
// for all the blocks of a pass.
struct BlockScanner {
  __m256i terminator;
  __m256i release;

  [[gnu::target("avx2")]] BlockScanner()
      : terminator(_mm256_set1_epi8(kSegmentTerminator)),
        release(_mm256_set1_epi8(kReleaseCharacter)) {}

  [[gnu::target("avx2")]] BlockBits bits(const char* bytes) const {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    BlockBits found;
    found.terminators = maskOf(low, high, terminator);
    const __m256i releases =
        _mm256_or_si256(_mm256_cmpeq_epi8(low, release), _mm256_cmpeq_epi8(high, release));
    const __m256i nuls = _mm256_cmpeq_epi8(_mm256_min_epu8(low, high), _mm256_setzero_si256());
    if (const __m256i either = _mm256_or_si256(releases, nuls);
        _mm256_testz_si256(either, either)) {
      return found;
    }
    found.releases = maskOf(low, high, release);
    found.nuls = maskOf(low, high, _mm256_setzero_si256());
    return found;
  }
};

// As vector::spanBits, for thirty-two bytes.
struct SpanScanner {
  __m256i terminator;
  __m256i element;
  __m256i component;
  __m256i release;

  [[gnu::target("avx2")]] SpanScanner()
      : terminator(_mm256_set1_epi8(kSegmentTerminator)),
        element(_mm256_set1_epi8(kElementSeparator)),
        component(_mm256_set1_epi8(kComponentSeparator)),
        release(_mm256_set1_epi8(kReleaseCharacter)) {}

  [[gnu::target("avx2")]] std::uint32_t bits(const char* bytes) const {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i service = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(c, terminator), _mm256_cmpeq_epi8(c, element)),
        _mm256_or_si256(_mm256_cmpeq_epi8(c, component), _mm256_cmpeq_epi8(c, release)));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(service));
  }

  [[gnu::target("avx2")]] std::uint32_t releases(const char* bytes) const {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, release)));
  }
};

// For the tests and the fuzz target, which compare them with the other versions.
[[gnu::target("avx2")]] inline std::uint32_t spanBits(const char* bytes) {
  return SpanScanner().bits(bytes);
}

[[gnu::target("avx2")]] inline BlockBits blockBits(const char* bytes) {
  return BlockScanner().bits(bytes);
}

}  // namespace wide
#endif

#if defined(REMITCONV_HAS_VECTOR_SCAN)
using vector::allBankText;
using vector::allDigitsOrCapitals;
using vector::allSepaText;
using vector::amountBits;
using vector::blockBits;
using vector::ControlLook;
using vector::holdsControlByte;
using vector::holdsHighByte;
using vector::holdsSpace;
using vector::holdsUnprintableByte;
using vector::holdsXmlEscapedByte;
using vector::lengthBeforeSpaces;
using vector::plainRun;
using vector::releaseBits;
using vector::segmentEnd;
using vector::serviceBits;
using vector::spanBits;
#else
using plain::allBankText;
using plain::allDigitsOrCapitals;
using plain::allSepaText;
using plain::amountBits;
using plain::blockBits;
using plain::ControlLook;
using plain::holdsControlByte;
using plain::holdsHighByte;
using plain::holdsSpace;
using plain::holdsUnprintableByte;
using plain::holdsXmlEscapedByte;
using plain::lengthBeforeSpaces;
using plain::plainRun;
using plain::releaseBits;
using plain::segmentEnd;
using plain::serviceBits;
using plain::spanBits;
#endif

// The release characters among bytes[0, 64), as bits: four reads of sixteen.
inline std::uint64_t releaseBits64(const char* bytes) {
  return releaseBits(bytes) | (std::uint64_t{releaseBits(bytes + 16)} << 16U) |
         (std::uint64_t{releaseBits(bytes + 32)} << 32U) |
         (std::uint64_t{releaseBits(bytes + 48)} << 48U);
}

}  // namespace remitconv::scan
