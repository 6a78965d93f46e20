#include "edifact/segment_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace remitconv {

namespace {

constexpr std::int32_t kServiceStringAdviceLength = 9;
constexpr std::int32_t kTagLength = 3;

Position inputSize(std::string_view input) {
  return static_cast<Position>(input.size());
}

// The three bytes of a tag as one number, for comparing tags in one step.
std::uint32_t packedTag(const char* bytes) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8U |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 16U;
}

constexpr std::uint32_t kPackedServiceStringAdvice = 'U' | 'N' << 8U | 'A' << 16U;

// Whether a byte ends or suspends the step over a segment: terminator, release, NUL.
bool isStepByte(char byte) {
  return byte == kSegmentTerminator || byte == kReleaseCharacter || byte == '\0';
}

// The index of the first terminator, release character or NUL in bytes[from, to), or `to`.
// Sixteen bytes are compared at a time where the input has them; bytes up to `available`
// may be read, and what stands at or after `to` is ignored.
[[gnu::always_inline]] inline Position scanStepBytes(const char* bytes, Position from, Position to,
                                                     Position available) {
  Position at = from;
#if defined(__SSE2__)
  const __m128i terminator = _mm_set1_epi8(kSegmentTerminator);
  const __m128i release = _mm_set1_epi8(kReleaseCharacter);
  const __m128i nul = _mm_setzero_si128();
  while (at < to && available - at >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, terminator), _mm_cmpeq_epi8(chunk, release)),
        _mm_cmpeq_epi8(chunk, nul));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return std::min(to, at + std::countr_zero(mask));
    at += 16;
  }
#endif
  for (; at < to; ++at) {
    if (isStepByte(bytes[at])) return at;
  }
  return to;
}

bool isLineBreak(char byte) {
  return byte == '\r' || byte == '\n';
}

// The position after the segment, or the nine-byte "UNA" header, that begins at position,
// looking at no more than limit bytes (which the input holds), or kNoSegment when no
// terminator lies inside them or a NUL byte comes first. The scan ends at the first
// terminator or NUL that no release character hides; a release character hides the byte
// after it, whatever it is. One forward scan finds the next byte of the three, so every
// byte is looked at once however many release characters the segment holds.
[[gnu::always_inline]] inline Position stepOver(const char* data, Position position, Position limit,
                                                Position size) {
  const char* const bytes = data + position;
  if (limit > kTagLength && bytes[0] == 'U' && packedTag(bytes) == kPackedServiceStringAdvice) {
    return limit > kServiceStringAdviceLength ? position + kServiceStringAdviceLength : kNoSegment;
  }
  const Position available = size - position;
  for (Position i = 0; i < limit;) {
    const Position at = scanStepBytes(bytes, i, limit, available);
    if (at == limit || bytes[at] == '\0') return kNoSegment;
    if (bytes[at] == kSegmentTerminator) return position + at + 1;
    i = at + 2;
  }
  return kNoSegment;
}

unsigned char byteAt(std::string_view input, Position position) {
  return static_cast<unsigned char>(input[static_cast<std::size_t>(position)]);
}

// What an element reader does with the byte in front of it.
enum class ByteAction : std::uint8_t { kValue, kEndConsumed, kEndNotConsumed, kError };

// The rules of one element reader: its reaction to each service character and whether it
// releases "*" (every reader releases "'", "+", ":" and "?").
struct ReaderRules {
  ByteAction terminator;
  ByteAction elementSeparator;
  ByteAction componentSeparator;
  ByteAction repetitionSeparator;
  bool releasesRepetitionSeparator;
};

constexpr ReaderRules kSimpleRules{ByteAction::kEndNotConsumed, ByteAction::kEndConsumed,
                                   ByteAction::kError, ByteAction::kValue, true};
constexpr ReaderRules kComponentRules{ByteAction::kEndNotConsumed, ByteAction::kEndNotConsumed,
                                      ByteAction::kEndConsumed, ByteAction::kValue, false};
constexpr ReaderRules kFinalRules{ByteAction::kEndNotConsumed, ByteAction::kError,
                                  ByteAction::kError, ByteAction::kValue, false};
constexpr ReaderRules kRepeatRules{ByteAction::kEndNotConsumed, ByteAction::kEndNotConsumed,
                                   ByteAction::kError, ByteAction::kEndConsumed, true};

constexpr ByteAction actionFor(const ReaderRules& rules, unsigned char byte) {
  switch (byte) {
    case kSegmentTerminator:
      return rules.terminator;
    case kElementSeparator:
      return rules.elementSeparator;
    case kComponentSeparator:
      return rules.componentSeparator;
    case kRepetitionSeparator:
      return rules.repetitionSeparator;
    default:
      return ByteAction::kValue;
  }
}

bool releases(const ReaderRules& rules, unsigned char byte) {
  switch (byte) {
    case kSegmentTerminator:
    case kElementSeparator:
    case kComponentSeparator:
    case kReleaseCharacter:
      return true;
    case kRepetitionSeparator:
      return rules.releasesRepetitionSeparator;
    default:
      return false;
  }
}

// A 256-entry table that is true for the bytes listed.
template <std::size_t N>
constexpr std::array<bool, 256> byteSet(const char (&bytes)[N]) {
  std::array<bool, 256> set{};
  for (std::size_t i = 0; i + 1 < N; ++i) set[static_cast<unsigned char>(bytes[i])] = true;
  return set;
}

// The service characters. Every other byte is a plain value character for every reader, so
// runs of such bytes are copied without looking at the reader's rules.
constexpr std::array<bool, 256> kServiceCharacter = byteSet("'+:*?");

#if defined(__SSE2__)
// The bits of the service characters among sixteen bytes.
[[gnu::always_inline]] inline unsigned serviceMask(__m128i chunk) {
  const __m128i service = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(kSegmentTerminator)),
                   _mm_cmpeq_epi8(chunk, _mm_set1_epi8(kElementSeparator))),
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(kComponentSeparator)),
                                _mm_cmpeq_epi8(chunk, _mm_set1_epi8(kRepetitionSeparator))),
                   _mm_cmpeq_epi8(chunk, _mm_set1_epi8(kReleaseCharacter))));
  return static_cast<unsigned>(_mm_movemask_epi8(service));
}

// The first count bytes of chunk, then spaces.
[[gnu::always_inline]] inline __m128i keptThenSpaces(__m128i chunk, int count) {
  const __m128i indexes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i kept = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(count)), indexes);
  return _mm_or_si128(_mm_and_si128(kept, chunk), _mm_andnot_si128(kept, _mm_set1_epi8(' ')));
}
#endif

// Copies the plain value characters at byte into the slot at stored, up to the first
// service character, the end of the input or the end of the slot (full), advancing both.
// Where sixteen bytes of input and of slot remain, they are compared at once; the slot
// bytes after the copied ones in such a store receive spaces, which they held already.
// Slots narrower than sixteen bytes (wide false) go byte by byte.
template <bool wide>
[[gnu::always_inline]] inline void copyPlainRun(const char*& byte, const char* end, char*& stored,
                                                char* full) {
#if defined(__SSE2__)
  // An empty value (a service character at once) is the common case in wide slots.
  if constexpr (wide) {
    if (byte < end && kServiceCharacter[static_cast<unsigned char>(*byte)]) return;
    while (end - byte >= 16 && full - stored >= 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(byte));
      const unsigned mask = serviceMask(chunk);
      if (mask == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(stored), chunk);
        byte += 16;
        stored += 16;
        continue;
      }
      const int plain = std::countr_zero(mask);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(stored), keptThenSpaces(chunk, plain));
      byte += plain;
      stored += plain;
      return;
    }
  }
#endif
  const char* const runEnd = end - byte > full - stored ? byte + (full - stored) : end;
  while (byte < runEnd && !kServiceCharacter[static_cast<unsigned char>(*byte)]) {
    *stored++ = *byte++;
  }
}

// The loop all four readers share, on the value at byte (before end, the end of the input)
// for a slot of width bytes at stored. The first width value characters are stored; the
// rest of a longer value is read on by the same rules, consumed and not stored, so that
// the byte that ends the element is met at its own place and every later element is read
// from where it stands. cut tells that characters were dropped. fixedWidth is the width
// when it is known when compiling, 0 otherwise. Leaves byte where reading stopped; false
// on a syntax error. Inlined into the parses, so that a segment's elements are read
// without a call each.
template <const ReaderRules& rules, std::int32_t fixedWidth>
[[gnu::always_inline]] inline bool readValue(const char*& byte, const char* const end, char* stored,
                                             std::int32_t width, bool& cut) {
  if (byte == end) return false;  // nothing to read: the element runs into the end
  char* const full = stored + width;
  constexpr bool wide = fixedWidth == 0 || fixedWidth >= 16;
  for (;;) {
    // Iterations that meet a plain value character, up to the last one that stores.
    if (stored != full) copyPlainRun<wide>(byte, end, stored, full);

    // One iteration by the reader's rules.
    if (byte == end) return false;  // the element runs into the end of the input
    auto value = static_cast<unsigned char>(*byte);
    std::ptrdiff_t consumed = 1;
    if (value == static_cast<unsigned char>(kReleaseCharacter)) {
      if (end - byte < 2 || !releases(rules, static_cast<unsigned char>(byte[1]))) return false;
      value = static_cast<unsigned char>(byte[1]);
      consumed = 2;
    } else {
      switch (actionFor(rules, value)) {
        case ByteAction::kValue:
          break;
        case ByteAction::kEndConsumed:
          ++byte;
          return true;
        case ByteAction::kEndNotConsumed:
          return true;
        case ByteAction::kError:
          return false;
      }
    }
    byte += consumed;
    if (stored == full) {  // beyond the slot: consumed, not stored
      cut = true;
      continue;
    }
    *stored++ = static_cast<char>(value);
  }
}

// An element reader on positions: reads the element at position into slot.
template <const ReaderRules& rules>
Position readElement(std::string_view input, std::span<char> slot, Position position,
                     std::int32_t width, std::int32_t& error) {
  error = 0;
  const Position size = inputSize(input);
  if (position < 0 || position >= size) {  // nothing to read: the element runs into the end
    error = kSyntaxError;
    return position;
  }
  const char* byte = input.data() + position;
  bool cut = false;
  if (!readValue<rules, 0>(byte, input.data() + size, slot.data(), width, cut)) {
    error = kSyntaxError;
  }
  return byte - input.data();
}

// The reader that the character after an element selects.
template <std::int32_t terminator>
constexpr const ReaderRules& rulesFor() {
  if constexpr (terminator == kElementSeparator) {
    return kSimpleRules;
  } else if constexpr (terminator == kComponentSeparator) {
    return kComponentRules;
  } else if constexpr (terminator == kRepetitionSeparator) {
    return kRepeatRules;
  } else {
    return kFinalRules;
  }
}

// Where a parse stands: the byte the next element's reader starts at.
struct ParseProgress {
  const char* byte;
  const char* end;
  char* image;
  bool failed;
  std::uint32_t cut;  // bit k - 1: element k was longer than its slot
};

// What a reader does with each byte as the first of its element: the separators and the
// terminator by its rules; every other byte, the release character and "*" included, is
// left to the reader's loop (kValue).
template <const ReaderRules& rules>
constexpr std::array<ByteAction, 256> kEndings = [] {
  std::array<ByteAction, 256> endings{};
  endings.fill(ByteAction::kValue);
  for (const char c : {kElementSeparator, kComponentSeparator, kSegmentTerminator}) {
    endings[static_cast<unsigned char>(c)] = actionFor(rules, static_cast<unsigned char>(c));
  }
  return endings;
}();

// Blanks the slot of an element (offset and width in the image known when compiling) and
// reads the element into it with the reader of the given rules. Once an element has
// failed, the later elements are not read and their slots keep what they held.
template <std::int32_t element, std::int32_t offset, std::int32_t width, const ReaderRules& rules>
[[gnu::always_inline]] inline void readNextElement(ParseProgress& progress) {
  if (progress.failed) return;
  char* const slot = progress.image + offset;
  std::memset(slot, ' ', static_cast<std::size_t>(width));
  // Most elements are empty: a separator or the terminator at once ends them, as the
  // reader's rules say.
  if (progress.byte != progress.end) {
    switch (kEndings<rules>[static_cast<unsigned char>(*progress.byte)]) {
      case ByteAction::kEndConsumed:
        ++progress.byte;
        return;
      case ByteAction::kEndNotConsumed:
        return;
      case ByteAction::kError:
        progress.failed = true;
        return;
      case ByteAction::kValue:
        break;
    }
  }
  bool cut = false;
  progress.failed = !readValue<rules, width>(progress.byte, progress.end, slot, width, cut);
  if (cut) progress.cut |= std::uint32_t{1} << static_cast<unsigned>(element - 1);
}

// The parse of a segment whose layout is known when compiling: each element gets its own
// straight-line code, with its reader and width fixed. Returns the position one byte
// beyond where the last reader stopped, with consumed the bytes from start to it.
template <typename Image, std::size_t... K>
Position parseImage(std::string_view input, Image& image, std::int32_t& consumed, Position start,
                    std::int32_t& error, std::index_sequence<K...> /*elements*/) {
  constexpr const auto& layout = Image::kLayoutTable;
  const Position size = inputSize(input);
  Position stopped = start;
  if (start < 0 || start >= size) {  // the first element runs into the end of the input
    std::memset(image.text.data(), ' ', static_cast<std::size_t>(layout[0].width));
    error = kSyntaxError;
  } else {
    ParseProgress progress{input.data() + start, input.data() + size, image.text.data(), false, 0};
    (readNextElement<static_cast<std::int32_t>(K + 1), elementOffset(layout, K + 1),
                     layout[K].width, rulesFor<layout[K].terminator>()>(progress),
     ...);
    error = progress.failed ? kSyntaxError : 0;
    image.cut = progress.cut;
    stopped = progress.byte - input.data();
  }
  consumed = static_cast<std::int32_t>(stopped + 1 - start);
  return stopped + 1;
}

template <typename Image>
Position parseWithLayout(std::string_view input, Image& image, std::int32_t& consumed,
                         Position segment, std::int32_t& error) {
  return parseImage(input, image, consumed, segment + kTagLength + 1, error,
                    std::make_index_sequence<static_cast<std::size_t>(Image::kElementCount)>{});
}

}  // namespace

std::int32_t compareTag(std::string_view input, Position position, std::string_view tag) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(kTagLength); ++i) {
    const auto have = byteAt(input, position + static_cast<Position>(i));
    const auto want = static_cast<unsigned char>(tag[i]);
    if (have != want) return have < want ? -1 : 1;
  }
  return 0;
}

Position skipSegment(std::string_view input, Position position, std::int32_t length,
                     std::int32_t& flag) {
  flag = 1;
  const Position size = inputSize(input);
  if (position < 0 || position > size) return position;
  // Never look beyond the input, whatever length the caller offers.
  const Position limit = std::min<Position>(length, size - position);
  const Position next = stepOver(input.data(), position, limit, size);
  if (next == kNoSegment) return position;
  flag = 0;
  return next;
}

Position skipLineBreaks(std::string_view input, Position position, Position end) {
  const Position last = std::min(end, inputSize(input));
  while (position < last && isLineBreak(input[static_cast<std::size_t>(position)])) ++position;
  return position;
}

namespace {

constexpr std::uint32_t kNoTag = 0xffffffffU;  // no packed tag of three bytes equals it

// The search of findFirstSegment; when chain is given, each segment start it looks at is
// recorded there, as long as the chain has room.
[[gnu::always_inline]] inline Position searchSegments(std::string_view input,
                                                      std::span<const std::string_view> tags,
                                                      Position start, std::int32_t& window,
                                                      std::int32_t& error, SegmentChain* chain) {
  error = 0;
  const Position size = inputSize(input);
  if (chain != nullptr) chain->count = 0;
  if (start < 0 || start > size) return kNoSegment;
  std::array<std::uint32_t, 8> wanted{};
  const std::size_t packed = std::min(tags.size(), wanted.size());
  std::array<std::uint64_t, 4> firstBytes{};  // the first bytes of the packed tags, as a set
  for (std::size_t i = 0; i < packed; ++i) {
    wanted[i] = packedTag(tags[i].data());
    const auto first = static_cast<unsigned char>(tags[i][0]);
    firstBytes[first >> 6U] |= std::uint64_t{1} << (first & 63U);
  }
  const char* const data = input.data();
  const Position end = start + window;
  const Position last = std::min(end, size);  // no byte at or after it is examined
  if (chain != nullptr) {
    chain->ends = false;
    chain->hint = 0;
    chain->end = end;
  }
  Position from = start;
  for (;;) {
    // An interchange may be written one segment a line.
    Position position = from;
    while (position < last && isLineBreak(data[position])) ++position;
    std::uint32_t tag = kNoTag;
    if (position + kTagLength <= last) tag = packedTag(data + position);
    if (chain != nullptr && chain->count < SegmentChain::kCapacity) {
      const auto entry = static_cast<std::size_t>(chain->count++);
      chain->from[entry] = from;
      chain->at[entry] = position;
      chain->tag[entry] = tag;
    }
    if (tag != kNoTag) {
      // Most segments are told apart from every tag sought by their first byte.
      const auto first = static_cast<unsigned char>(tag & 0xffU);
      bool found = false;
      if (((firstBytes[first >> 6U] >> (first & 63U)) & 1U) != 0) {
        for (std::size_t i = 0; i < packed; ++i) found = found || tag == wanted[i];
      }
      for (std::size_t i = packed; i < tags.size() && !found; ++i) {
        found = compareTag(input, position, tags[i]) == 0;
      }
      if (found) {
        window = static_cast<std::int32_t>(end - position);
        return position;
      }
    }
    const Position next =
        position >= end ? kNoSegment : stepOver(data, position, last - position, size);
    if (next == kNoSegment) {
      // The walk ends here; a chain that holds every segment start up to here answers any
      // search along it.
      if (chain != nullptr && chain->count < SegmentChain::kCapacity) chain->ends = true;
      return kNoSegment;
    }
    from = next;
  }
}

}  // namespace

Position findFirstSegment(std::string_view input, std::span<const std::string_view> tags,
                          Position start, std::int32_t& window, std::int32_t& error) {
  return searchSegments(input, tags, start, window, error, nullptr);
}

Position findFirstSegment(std::string_view input, std::span<const std::string_view> tags,
                          Position start, std::int32_t& window, std::int32_t& error,
                          SegmentChain& chain) {
  return searchSegments(input, tags, start, window, error, &chain);
}

Position findSegment(std::string_view input, std::string_view tag, Position start,
                     std::int32_t& window, std::int32_t& error) {
  return findFirstSegment(input, std::span<const std::string_view>(&tag, 1), start, window, error);
}

Position findSegment(std::string_view input, std::string_view tag, Position start,
                     std::int32_t& window, std::int32_t& error, SegmentChain& chain) {
  error = 0;
  const Position size = inputSize(input);
  // The entry the search starts from: start is where a step of the chain began or a
  // segment start of it.
  std::int32_t entry = -1;
  for (std::int32_t i = chain.hint; i < chain.count; ++i) {
    const auto e = static_cast<std::size_t>(i);
    if (chain.from[e] == start || chain.at[e] == start) {
      entry = i;
      break;
    }
  }
  if (entry < 0) {
    for (std::int32_t i = 0; i < chain.hint && i < chain.count; ++i) {
      const auto e = static_cast<std::size_t>(i);
      if (chain.from[e] == start || chain.at[e] == start) {
        entry = i;
        break;
      }
    }
  }
  const Position end = start + window;
  if (entry < 0 || end > chain.end) return findSegment(input, tag, start, window, error);
  chain.hint = entry;
  const std::uint32_t wanted = packedTag(tag.data());
  const Position last = std::min(end, size);
  for (std::int32_t i = entry; i < chain.count; ++i) {
    const auto e = static_cast<std::size_t>(i);
    const Position position = chain.at[e];
    if (position + kTagLength <= last && chain.tag[e] == wanted) {
      window = static_cast<std::int32_t>(end - position);
      return position;
    }
    if (position >= end) return kNoSegment;
  }
  if (chain.ends) return kNoSegment;
  // Past the recorded segments: the search goes on from the last of them.
  const Position resume = chain.at[static_cast<std::size_t>(chain.count - 1)];
  std::int32_t rest = static_cast<std::int32_t>(end - resume);
  const Position found = findSegment(input, tag, resume, rest, error);
  if (found != kNoSegment) window = rest;
  return found;
}

Position readSimpleElement(std::string_view input, std::span<char> slot, Position position,
                           std::int32_t width, std::int32_t& error) {
  return readElement<kSimpleRules>(input, slot, position, width, error);
}

Position readComponentElement(std::string_view input, std::span<char> slot, Position position,
                              std::int32_t width, std::int32_t& error) {
  return readElement<kComponentRules>(input, slot, position, width, error);
}

Position readFinalElement(std::string_view input, std::span<char> slot, Position position,
                          std::int32_t width, std::int32_t& error) {
  return readElement<kFinalRules>(input, slot, position, width, error);
}

Position readRepeatElement(std::string_view input, std::span<char> slot, Position position,
                           std::int32_t width, std::int32_t& error) {
  return readElement<kRepeatRules>(input, slot, position, width, error);
}

// The parses stay out of line: inlined into the walk, they make it dearer.
[[gnu::noinline]] Position parseUnh(std::string_view input, UnhImage& image, std::int32_t& consumed,
                                    Position segment, std::int32_t& error) {
  return parseWithLayout(input, image, consumed, segment, error);
}
[[gnu::noinline]] Position parseBgm(std::string_view input, BgmImage& image, std::int32_t& consumed,
                                    Position segment, std::int32_t& error) {
  return parseWithLayout(input, image, consumed, segment, error);
}
[[gnu::noinline]] Position parseDtm(std::string_view input, DtmImage& image, std::int32_t& consumed,
                                    Position segment, std::int32_t& error) {
  return parseWithLayout(input, image, consumed, segment, error);
}
[[gnu::noinline]] Position parseLin(std::string_view input, LinImage& image, std::int32_t& consumed,
                                    Position segment, std::int32_t& error) {
  return parseWithLayout(input, image, consumed, segment, error);
}
[[gnu::noinline]] Position parseMoa(std::string_view input, MoaImage& image, std::int32_t& consumed,
                                    Position segment, std::int32_t& error) {
  return parseWithLayout(input, image, consumed, segment, error);
}
[[gnu::noinline]] Position parseSeq(std::string_view input, SeqImage& image, std::int32_t& consumed,
                                    Position segment, std::int32_t& error) {
  return parseWithLayout(input, image, consumed, segment, error);
}
[[gnu::noinline]] Position parseNad(std::string_view input, NadImage& image, std::int32_t& consumed,
                                    Position segment, std::int32_t& error) {
  return parseWithLayout(input, image, consumed, segment, error);
}
[[gnu::noinline]] Position parseFii(std::string_view input, FiiImage& image, std::int32_t& consumed,
                                    Position segment, std::int32_t& error) {
  return parseWithLayout(input, image, consumed, segment, error);
}
[[gnu::noinline]] Position parseRff(std::string_view input, RffImage& image, std::int32_t& consumed,
                                    Position segment, std::int32_t& error) {
  return parseWithLayout(input, image, consumed, segment, error);
}

}  // namespace remitconv
