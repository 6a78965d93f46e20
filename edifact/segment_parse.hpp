// The parse of a segment into its image, as a template over the image (its layout known
// when compiling) and the elements to keep. The parse goes from one service character of
// the segment to the next, found sixteen bytes at a time by the scanning module, and moves
// through the layout's elements as the element readers would: a ":" closes an element that
// ends with ":", a "+" one that ends with "+" (and the ":" elements of its data element
// before it, which stay empty), the terminator every element that remains; any other
// meeting is a syntax error, as is a release character before a byte its reader does not
// release, or the end of the input. A kept element is blanked and filled from its span of
// the input when the parse leaves it (a value with release characters run by run between
// them, as they are met); the others are only checked. The parse operations of
// segment_reader.hpp keep every element; the walk keeps those that a builder or a check
// reads (convert/walk.cpp).
//
// Most segments hold no release character and no error: for them a span parse goes first.
// It looks each separator up in a table of the layout (element and byte give the next
// element), notes only where each element's value begins and ends, and fills the kept
// elements once at the terminator. A release character, anything the table does not
// allow, or the input's last sixteen bytes make it give up before it has written anything,
// and the stepwise parse reads the segment from its start; so images, results and error
// positions are those of the stepwise parse on every input.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "edifact/byte_copy.hpp"
#include "edifact/byte_scan.hpp"
#include "edifact/segment_reader.hpp"

namespace remitconv {

// Every element of a layout kept.
inline constexpr std::uint32_t kEveryElement = 0xffffffffU;

namespace parse_detail {

inline constexpr Position kTagAndSeparator = 4;  // "MOA+": skipped unexamined

// The elements of a layout as the parse walks them.
template <std::size_t N>
struct ElementTable {
  std::array<char, N> terminator{};
  std::array<std::int16_t, N> offset{};
  std::array<std::int16_t, N> width{};
  // For an element that ends with ":", the element that closes its data element: the first
  // one after it that ends with "+" or with the segment's terminator.
  std::array<std::int16_t, N> closer{};
};

template <typename Image>
constexpr auto elementTable() {
  constexpr const auto& layout = Image::kLayoutTable;
  constexpr auto count = static_cast<std::size_t>(Image::kElementCount);
  ElementTable<count> table;
  std::int16_t offset = 0;
  for (std::size_t k = 0; k < count; ++k) {
    table.terminator[k] = static_cast<char>(layout[k].terminator);
    table.offset[k] = offset;
    table.width[k] = static_cast<std::int16_t>(layout[k].width);
    offset = static_cast<std::int16_t>(offset + layout[k].width);
  }
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t closer = k;
    while (closer + 1 < count && table.terminator[closer] == kComponentSeparator) ++closer;
    table.closer[k] = static_cast<std::int16_t>(closer);
  }
  return table;
}

// Where the span parse goes from element e on meeting a service character: entry
// 32 * e + (byte & 31) (the terminator, "+", ":" and "?" differ in their last five bits)
// holds the element the byte opens, kSegmentEnds for the terminator, or kStepwise where
// the span parse gives up (a release character, which the span parse with releases takes
// out of its bits before, or a syntax error, which the stepwise parse places and reports).
inline constexpr std::int8_t kSegmentEnds = -1;
inline constexpr std::int8_t kStepwise = -2;
inline constexpr unsigned kByteClasses = 32;

constexpr unsigned byteClass(char byte) {
  return static_cast<unsigned char>(byte) & (kByteClasses - 1);
}

static_assert(byteClass(kSegmentTerminator) != byteClass(kElementSeparator) &&
              byteClass(kSegmentTerminator) != byteClass(kComponentSeparator) &&
              byteClass(kElementSeparator) != byteClass(kComponentSeparator) &&
              byteClass(kReleaseCharacter) != byteClass(kSegmentTerminator) &&
              byteClass(kReleaseCharacter) != byteClass(kElementSeparator) &&
              byteClass(kReleaseCharacter) != byteClass(kComponentSeparator));

template <typename Image>
constexpr auto transitionTable() {
  constexpr auto elements = elementTable<Image>();
  constexpr auto count = static_cast<std::size_t>(Image::kElementCount);
  std::array<std::int8_t, count * kByteClasses> next{};
  next.fill(kStepwise);
  for (std::size_t e = 0; e < count; ++e) {
    std::int8_t* const row = next.data() + e * kByteClasses;
    row[byteClass(kSegmentTerminator)] = kSegmentEnds;
    const char terminator = elements.terminator[e];
    if (terminator == kElementSeparator) {
      row[byteClass(kElementSeparator)] = static_cast<std::int8_t>(e + 1);
    } else if (terminator == kComponentSeparator) {
      row[byteClass(kComponentSeparator)] = static_cast<std::int8_t>(e + 1);
      const auto closer = static_cast<std::size_t>(elements.closer[e]);
      if (elements.terminator[closer] == kElementSeparator) {
        row[byteClass(kElementSeparator)] = static_cast<std::int8_t>(closer + 1);
      }
    }
  }
  return next;
}

// The bytes of a block of at most 32 that release characters hide, as bits, given the
// block's release bits and whether its first byte is hidden (carry, 0 or 1), which becomes
// the same of the next block's first byte: scan::hiddenBytes64, whose sums cannot overflow
// for so few bits, sets the bit after the block's last for it.
template <Position width>
[[gnu::always_inline]] inline std::uint64_t hiddenBytesOf(std::uint64_t releases,
                                                          std::uint64_t& carry) {
  static_assert(width <= 32);
  const std::uint64_t hidden = scan::hiddenBytes64(releases, carry);
  carry = (hidden >> width) & 1U;
  return hidden;
}

// Whether the reader of an element that ends with `terminator` releases the byte after a
// "?": every reader releases the terminator, the separators and "?" itself; "*" only a
// reader whose element ends with "+".
constexpr bool releases(char terminator, char byte) {
  return byte == kSegmentTerminator || byte == kElementSeparator || byte == kComponentSeparator ||
         byte == kReleaseCharacter ||
         (byte == kRepetitionSeparator && terminator == kElementSeparator);
}

// The service bytes of the span parse, sixteen bytes at a time, or thirty-two with AVX2.
struct NarrowSpans {
  static constexpr Position kWidth = 16;
  [[gnu::always_inline]] std::uint32_t bits(const char* bytes) const {
    return scan::spanBits(bytes);
  }
  [[gnu::always_inline]] std::uint32_t releases(const char* bytes) const {
    return scan::releaseBits(bytes);
  }
};

#if defined(REMITCONV_HAS_WIDE_SCAN)
struct WideSpans {
  static constexpr Position kWidth = 32;
  scan::wide::SpanScanner scanner;
  [[gnu::target("avx2")]] std::uint32_t bits(const char* bytes) const {
    return scanner.bits(bytes);
  }
  [[gnu::target("avx2")]] std::uint32_t releases(const char* bytes) const {
    return scanner.releases(bytes);
  }
};
#endif

template <typename Image, std::uint32_t kept>
struct Parse {
  static constexpr auto kTable = elementTable<Image>();
  static constexpr auto kNext = transitionTable<Image>();
  static constexpr auto kCount = static_cast<std::int32_t>(Image::kElementCount);

  const char* data;
  Image& image;
  // A slot's fill and copy, within the image: the table keeps every slot inside it, and
  // saying so lets the compiler see that no wide move passes the image's end.
  [[gnu::always_inline]] inline std::size_t placeOf(const char* at) const {
    return static_cast<std::size_t>(at - image.text.data());
  }
  [[gnu::always_inline]] inline void fillWithin(char* at, std::size_t width) const {
    fillInto<' '>(image.text.data(), image.text.size(), placeOf(at), width);
  }
  template <std::size_t most>
  [[gnu::always_inline]] inline void copyWithin(char* at, const char* from,
                                                std::size_t count) const {
    if constexpr (most != SIZE_MAX) {
      copyAtMost<most>(at, from, count);  // a slot of a width known when compiling
    } else {
      copyInto(image.text.data(), image.text.size(), placeOf(at), from, count);
    }
  }
  std::uint32_t cut = 0;
  // For a kept element with release characters, read stepwise: the bytes of its slot
  // already filled, and where the run of bytes after its last release began.
  std::size_t stored = 0;
  Position runFrom = 0;

  static constexpr bool isKept(std::int32_t element) { return ((kept >> element) & 1U) != 0; }

  // The parse leaves element e, whose value is bytes [from, to) of the input, with release
  // characters in it when released: blanked and filled when kept. A value with releases
  // was blanked and filled up to its last release as the parse met them (released).
  [[gnu::always_inline]] inline void leave(std::int32_t e, Position from, Position to,
                                           bool released) {
    if (!isKept(e)) return;
    if (released) {
      appendRun(e, runFrom, to);
      blankAfterStored(e);
      return;
    }
    const auto index = static_cast<std::size_t>(e);
    fillSpaces(image.text.data() + kTable.offset[index],
               static_cast<std::size_t>(kTable.width[index]));
    copyValue(index, from, to);
  }

  // Bytes [from, to) into the blank slot of element index, as many as it holds: the
  // element is cut when some are left over. A slot known to be no wider than `most` bytes
  // takes them by the copy for so few.
  template <std::size_t most = SIZE_MAX>
  [[gnu::always_inline]] inline void copyValue(std::size_t index, Position from, Position to) {
    const auto width = static_cast<std::size_t>(kTable.width[index]);
    const auto length = static_cast<std::size_t>(to - from);
    copyWithin<most>(image.text.data() + kTable.offset[index], data + from,
                     length < width ? length : width);
    if (length > width) cut |= std::uint32_t{1} << index;
  }

  // A release character at `release` in element e, whose value begins at from and held
  // releases before it when released: the bytes since the last release (or since from, the
  // slot blanked first) go into the slot of a kept element, so that a value full of
  // releases is copied run by run; the released byte begins the next run. Most runs are a
  // few bytes in a slot with room: moved as eight bytes at once (end, the input's, lets
  // them be read), the bytes after the run written over by the next run or blanked when the
  // parse leaves the element.
  [[gnu::always_inline]] inline void meetRelease(std::int32_t e, Position from, Position release,
                                                 bool released, Position end) {
    if (!isKept(e)) return;
    const auto index = static_cast<std::size_t>(e);
    char* const slot = image.text.data() + kTable.offset[index];
    if (!released) {
      fillWithin(slot, static_cast<std::size_t>(kTable.width[index]));
      stored = 0;
      runFrom = from;
    }
    if (const auto length = static_cast<std::size_t>(release - runFrom);
        length <= 8 && static_cast<std::size_t>(kTable.width[index]) - stored >= 8 &&
        end - runFrom >= 8) {
      std::memcpy(slot + stored, data + runFrom, 8);
      stored += length;
    } else {
      appendRun(e, runFrom, release);
    }
    runFrom = release + 1;
  }

  // The bytes of element e's slot after the stored ones back to spaces.
  [[gnu::always_inline]] inline void blankAfterStored(std::int32_t e) {
    const auto index = static_cast<std::size_t>(e);
    fillWithin(image.text.data() + kTable.offset[index] + stored,
               static_cast<std::size_t>(kTable.width[index]) - stored);
  }

  // Bytes [from, to) after the stored ones in element e's slot, as many as it has room for:
  // the element is cut when some are left over.
  [[gnu::always_inline]] inline void appendRun(std::int32_t e, Position from, Position to) {
    const auto index = static_cast<std::size_t>(e);
    char* const slot = image.text.data() + kTable.offset[index];
    const auto room = static_cast<std::size_t>(kTable.width[index]) - stored;
    const auto length = static_cast<std::size_t>(to - from);
    if (length > room) cut |= std::uint32_t{1} << index;
    const std::size_t count = length < room ? length : room;
    copyWithin<SIZE_MAX>(slot + stored, data + from, count);
    stored += count;
  }

  // Elements first to last reached without a value of their own: blanked when kept.
  [[gnu::always_inline]] inline void leaveEmpty(std::int32_t first, std::int32_t last) {
    for (std::int32_t e = first; e <= last; ++e) {
      if (isKept(e)) {
        const auto index = static_cast<std::size_t>(e);
        fillWithin(image.text.data() + kTable.offset[index],
                   static_cast<std::size_t>(kTable.width[index]));
      }
    }
  }

  // The separator at `at` ends the value of element e, begun at begins: its span noted,
  // and what the table gives for the byte.
  [[gnu::always_inline]] inline std::int8_t meetSeparator(Position at, std::int32_t e,
                                                          Position begins, auto& from,
                                                          auto& to) const {
    const auto index = static_cast<std::size_t>(e);
    from[index] = begins;
    to[index] = at;
    return kNext[index * kByteClasses + byteClass(data[at])];
  }

  // The span parse: the separators of a segment without release characters, sixteen bytes
  // at a time, move through the transition table, noting where each element's value begins
  // and ends; the kept elements are filled once the terminator is met. True with the result
  // in parsed; false, the image untouched, when a release character, a syntax error or the
  // last sixteen bytes of the input come first: the stepwise parse's call then tries the
  // span parse with releases, out of line, so that this one stays small.
  template <typename Spans>
  [[gnu::always_inline]] inline bool runSpans(Position start, Position end, Parsed& parsed) {
    return walkSpans<Spans, false>(start, end, parsed);
  }

  // The span parse of a segment with release characters: each block's releases and the
  // bytes they hide are taken out of its bits at once, so that only the separators are
  // looked up; the kept elements are then filled without their release characters. A
  // released byte that is no separator, terminator or "?" (a "*", which only some readers
  // release, or an error), a syntax error or the input's last block make it give up, the
  // image untouched, and the stepwise parse reads the segment.
  template <typename Spans>
  [[gnu::always_inline]] inline bool spansWithReleases(Position start, Position end,
                                                       Parsed& parsed) {
    return walkSpans<Spans, true>(start, end, parsed);
  }

  // The walk of both span parses, block by block; withReleases takes each block's releases
  // and the bytes they hide out of its separators first.
  template <typename Spans, bool withReleases>
  [[gnu::always_inline]] inline bool walkSpans(Position start, Position end, Parsed& parsed) {
    // Only the kept elements' spans are read; each starts empty, as an element stays that
    // a "+" steps over or that comes after the terminator.
    std::array<Position, static_cast<std::size_t>(kCount)> from;
    std::array<Position, static_cast<std::size_t>(kCount)> to;
    clearKept(from, to, std::make_integer_sequence<std::int32_t, kCount>{});
    std::int32_t e = 0;
    Position begins = start;
    const Spans spans;
    constexpr Position kWidth = Spans::kWidth;
    [[maybe_unused]] std::uint64_t carry = 0;  // whether the next block's first byte is hidden
    for (Position block = start; end - block >= kWidth; block += kWidth) {
      // Without releases taken out, a release character among them sends the segment to the
      // stepwise parse's call when it is met, by the table: what comes before it is read here.
      std::uint32_t bits = spans.bits(data + block);
      if constexpr (withReleases) {
        constexpr std::uint64_t kBlock = (std::uint64_t{1} << kWidth) - 1;
        const std::uint64_t releases = spans.releases(data + block);
        const std::uint64_t hidden = hiddenBytesOf<kWidth>(releases, carry);
        if ((hidden & kBlock & ~std::uint64_t{bits}) != 0) return false;
        bits &= ~static_cast<std::uint32_t>(releases | hidden);
      }
      while (bits != 0) {
        const Position at = block + std::countr_zero(bits);
        bits &= bits - 1;
        const std::int8_t next = meetSeparator(at, e, begins, from, to);
        if (next < 0) {
          if (next != kSegmentEnds) return false;
          if constexpr (withReleases) {
            fillReleased(from, to, end, std::make_integer_sequence<std::int32_t, kCount>{});
          } else {
            fill(from, to, std::make_integer_sequence<std::int32_t, kCount>{});
          }
          parsed = {at + 1, false};
          return true;
        }
        e = static_cast<std::int32_t>(static_cast<std::uint8_t>(next));
        begins = at + 1;
      }
    }
    return false;
  }

  // Every kept element blanked, run by run, and filled from its span without its release
  // characters.
  template <std::int32_t... k>
  [[gnu::always_inline]] inline void fillReleased(const auto& from, const auto& to, Position end,
                                                  std::integer_sequence<std::int32_t, k...>) {
    blankKeptRuns(std::make_index_sequence<kKeptRuns.count>{});
    (unreleaseOne<k>(from, to, end), ...);
    image.cut = cut;
  }

  // Bytes [from, to) of element k's value, which holds no unhidden separator, into its
  // blank slot run by run between its release characters, as the stepwise parse fills it:
  // the releases of each chunk of sixty-four, less those that a release hides, and the byte
  // after each begins the next run; once the slot is full the rest of the value is not
  // looked at, only cut. A run of at most eight bytes with room for eight is moved as eight
  // (end, the input's, lets them be read), the bytes after it written over by the next run or
  // made spaces again at the end.
  template <std::int32_t k>
  [[gnu::always_inline]] inline void unreleaseOne(const auto& from, const auto& to, Position end) {
    if constexpr (isKept(k)) {
      constexpr auto index = static_cast<std::size_t>(k);
      const Position first = from[index];
      const Position last = to[index];
      if (last <= first) return;
      constexpr auto width = static_cast<std::size_t>(kTable.width[index]);
      char* const slot = image.text.data() + kTable.offset[index];
      stored = 0;
      Position run = first;
      // Eight bytes may be read from any run's start: each lies before `last`.
      const bool eightAfter = end - last >= 8;
      std::uint64_t carry = 0;  // whether the next chunk's first byte is hidden
      for (Position chunk = first; chunk < last; chunk += 64) {
        // A full slot takes nothing more: the bytes left cut the value below.
        if (stored == width) break;
        // The releases of the value in the chunk, without those a release hides.
        std::uint64_t releases = 0;
        if (end - chunk >= 64) {
          releases = scan::releaseBits64(data + chunk);
        } else {
          for (Position i = chunk; i < end && i - chunk < 64; ++i) {
            if (data[i] == kReleaseCharacter) releases |= std::uint64_t{1} << (i - chunk);
          }
        }
        if (last - chunk < 64) releases &= (std::uint64_t{1} << (last - chunk)) - 1;
        const std::uint64_t hidden = scan::hiddenBytes64(releases, carry);
        for (std::uint64_t bits = releases & ~hidden; bits != 0; bits &= bits - 1) {
          const Position at = chunk + std::countr_zero(bits);
          if (const auto length = static_cast<std::size_t>(at - run);
              length <= 8 && width - stored >= 8 && eightAfter) {
            std::memcpy(slot + stored, data + run, 8);
            stored += length;
          } else {
            appendRun(k, run, at);
          }
          run = at + 1;
        }
      }
      appendRun(k, run, last);
      // The bytes an eight-byte move wrote past the value, at most eight, back to spaces.
      if (const std::size_t left = width - stored; left >= 8) {
        std::memcpy(slot + stored, kSixteen<' '>, 8);
      } else {
        for (std::size_t i = 0; i < left; ++i) slot[stored + i] = ' ';
      }
    }
  }

  template <std::int32_t... k>
  [[gnu::always_inline]] static inline void clearKept(auto& from, auto& to,
                                                      std::integer_sequence<std::int32_t, k...>) {
    ((isKept(k) ? (from[static_cast<std::size_t>(k)] = to[static_cast<std::size_t>(k)] = 0) : 0),
     ...);
  }

  // The slots of kept elements that stand next to each other, as runs of the image: each
  // blanked at once, by stores known when compiling.
  struct SlotRuns {
    std::array<std::int16_t, static_cast<std::size_t>(kCount)> offset{};
    std::array<std::int16_t, static_cast<std::size_t>(kCount)> width{};
    std::size_t count = 0;
  };

  static constexpr SlotRuns keptRuns() {
    SlotRuns runs;
    bool open = false;
    for (std::int32_t e = 0; e < kCount; ++e) {
      const auto index = static_cast<std::size_t>(e);
      if (!isKept(e) || kTable.width[index] == 0) {
        open = false;
        continue;
      }
      if (!open) {
        runs.offset[runs.count] = kTable.offset[index];
        ++runs.count;
        open = true;
      }
      runs.width[runs.count - 1] =
          static_cast<std::int16_t>(runs.width[runs.count - 1] + kTable.width[index]);
    }
    return runs;
  }

  static constexpr SlotRuns kKeptRuns = keptRuns();

  template <std::size_t... r>
  [[gnu::always_inline]] inline void blankKeptRuns(std::index_sequence<r...>) {
    (fillSpaces(image.text.data() + kKeptRuns.offset[r],
                static_cast<std::size_t>(kKeptRuns.width[r])),
     ...);
  }

  // Every kept element blanked, run by run, and filled from its span.
  template <std::int32_t... k>
  [[gnu::always_inline]] inline void fill(const auto& from, const auto& to,
                                          std::integer_sequence<std::int32_t, k...>) {
    blankKeptRuns(std::make_index_sequence<kKeptRuns.count>{});
    (fillOne<k>(from, to), ...);
    image.cut = cut;
  }

  // As the stepwise parse leaves an element without release characters, its slot blanked.
  template <std::int32_t k>
  [[gnu::always_inline]] inline void fillOne(const auto& from, const auto& to) {
    if constexpr (isKept(k)) {
      constexpr auto index = static_cast<std::size_t>(k);
      copyValue<static_cast<std::size_t>(kTable.width[index])>(index, from[index], to[index]);
    }
  }

  // A syntax error met at `at` in element e (its value begun at from): the element left as
  // far as it was read.
  [[gnu::always_inline]] inline Parsed failed(std::int32_t e, Position from, Position at,
                                              bool released) {
    leave(e, from, at, released);
    image.cut = cut;
    return Parsed{at + 1, true};
  }

  // The stepwise parse, on a copy of the parse's state of its own: the state of an object
  // reached through a pointer would be read again after every byte stored into the image,
  // which may be any memory as far as the compiler knows.
  // When the span parse gave up, the span parse that takes releases is tried first (a
  // segment with release characters), here, out of the way of the segments without: a call
  // in the span parse's own loop would cost every segment.
  template <typename Spans>
  [[gnu::noinline]] Parsed run(Position start, Position end) {
    Parse own = *this;
    if constexpr (!std::is_void_v<Spans>) {
      if (Parsed parsed; own.template spansWithReleases<Spans>(start, end, parsed)) return parsed;
    }
    return own.stepwise(start, end);
  }

#if defined(REMITCONV_HAS_WIDE_SCAN)
  [[gnu::noinline, gnu::target("avx2")]] Parsed runWide(Position start, Position end) {
    Parse own = *this;
    if (Parsed parsed; own.template spansWithReleases<WideSpans>(start, end, parsed)) return parsed;
    return own.stepwise(start, end);
  }
#endif

  [[gnu::always_inline]] inline Parsed stepwise(Position start, Position end) {
    std::int32_t e = 0;        // the element being read
    Position from = start;     // where its value begins
    bool released = false;     // whether a release character stands in it
    std::uint32_t hidden = 0;  // whether the next block's first byte is released
    for (Position block = start; block < end; block += 16) {
      const Position count = end - block < 16 ? end - block : 16;
      std::uint32_t bits = scan::serviceBits(data + block, count, hidden);
      while (bits != 0) {
        const Position at = block + std::countr_zero(bits);
        bits &= bits - 1;
        const char byte = data[at];
        const char terminator = kTable.terminator[static_cast<std::size_t>(e)];
        if (byte == kReleaseCharacter) {
          if (at + 1 >= end || !releases(terminator, data[at + 1])) {
            return failed(e, from, at, released);
          }
          meetRelease(e, from, at, released, end);
          released = true;
        } else if (byte == kSegmentTerminator) {
          leave(e, from, at, released);
          leaveEmpty(e + 1, kCount - 1);  // every later reader meets the terminator
          image.cut = cut;
          return {at + 1, false};
        } else if (byte == terminator) {  // ":" or "+" closes its own element
          leave(e, from, at, released);
          ++e;
          from = at + 1;
          released = false;
        } else if (byte == kElementSeparator && terminator == kComponentSeparator) {
          // A "+" ends the components left in its data element; the element that closes it
          // takes the "+", unless it is the last one, which refuses it.
          leave(e, from, at, released);
          released = false;
          const std::int32_t closer = kTable.closer[static_cast<std::size_t>(e)];
          leaveEmpty(e + 1, closer);
          e = closer;
          if (kTable.terminator[static_cast<std::size_t>(closer)] != kElementSeparator) {
            image.cut = cut;
            return Parsed{at + 1, true};
          }
          ++e;
          from = at + 1;
        } else {
          // A ":" where "+" or the terminator must close, a "+" in the last element.
          return failed(e, from, at, released);
        }
      }
    }
    return failed(e, from, end, released);  // the element runs into the end of the input
  }
};

// How a segment is read: by its spans where it can be, else stepwise; or only stepwise.
enum class ParseWay { kSpansFirst, kWideSpansFirst, kStepwise };

template <typename Image, std::uint32_t kept, ParseWay way>
Parsed parse(std::string_view input, Position segment, Image& image) {
  const Position start = segment + kTagAndSeparator;
  const auto end = static_cast<Position>(input.size());
  if (start < 0 || start >= end) {  // the first element runs into the end of the input
    Parse<Image, kept>{input.data(), image}.leaveEmpty(0, 0);
    image.cut = 0;
    return {start + 1, true};
  }
  // The span parse's own state, apart from the stepwise parse's, which lives in memory for
  // its call: this one can stay in registers.
  if constexpr (way == ParseWay::kSpansFirst) {
    Parse<Image, kept> spans{input.data(), image};
    if (Parsed parsed; spans.template runSpans<NarrowSpans>(start, end, parsed)) return parsed;
    Parse<Image, kept> others{input.data(), image};
    return others.template run<NarrowSpans>(start, end);
  }
#if defined(REMITCONV_HAS_WIDE_SCAN)
  if constexpr (way == ParseWay::kWideSpansFirst) {
    Parse<Image, kept> spans{input.data(), image};
    if (Parsed parsed; spans.template runSpans<WideSpans>(start, end, parsed)) return parsed;
    Parse<Image, kept> others{input.data(), image};
    return others.runWide(start, end);
  }
#endif
  Parse<Image, kept> stepwise{input.data(), image};
  return stepwise.template run<void>(start, end);
}

}  // namespace parse_detail

// Parses the segment whose tag stands at `segment` into image, keeping the elements whose
// bits are set in kept (bit k - 1 for element k); the image notes the kept ones that were
// cut. After a syntax error the slots of the elements after the failing one keep what
// they held.
#if defined(REMITCONV_HAS_WIDE_SCAN)
// The same parse with the span parse thirty-two bytes at a time, compiled for AVX2: only
// where scan::wide::kChosen.
template <typename Image, std::uint32_t kept>
[[gnu::target("avx2"), gnu::flatten]] Parsed parseSegmentWide(std::string_view input,
                                                              Position segment, Image& image) {
  return parse_detail::parse<Image, kept, parse_detail::ParseWay::kWideSpansFirst>(input, segment,
                                                                                   image);
}
#endif

// The layouts of many elements (FII, NAD, BGM), whose segments run over several blocks of
// sixteen bytes: for them the call to the wide parse costs less than the blocks it saves.
// The short segments keep the narrow parse, inline in the walk.
template <typename Image>
inline constexpr bool kParsedWide = Image::kElementCount >= 14;

template <typename Image, std::uint32_t kept = kEveryElement>
Parsed parseSegment(std::string_view input, Position segment, Image& image) {
#if defined(REMITCONV_HAS_WIDE_SCAN)
  if constexpr (kParsedWide<Image>) {
    if (scan::wide::kChosen) return parseSegmentWide<Image, kept>(input, segment, image);
  }
#endif
  return parse_detail::parse<Image, kept, parse_detail::ParseWay::kSpansFirst>(input, segment,
                                                                               image);
}

// The same parse with the span parse sixteen bytes at a time whatever the processor: what
// the tests and the fuzz targets compare with the stepwise parse and with the wide one.
template <typename Image, std::uint32_t kept = kEveryElement>
Parsed parseSegmentNarrow(std::string_view input, Position segment, Image& image) {
  return parse_detail::parse<Image, kept, parse_detail::ParseWay::kSpansFirst>(input, segment,
                                                                               image);
}

// The same parse, one service character after the other all through the segment, without
// the span parse that parseSegment tries first: what the tests and the fuzz targets compare
// parseSegment with.
template <typename Image, std::uint32_t kept = kEveryElement>
Parsed parseSegmentStepwise(std::string_view input, Position segment, Image& image) {
  return parse_detail::parse<Image, kept, parse_detail::ParseWay::kStepwise>(input, segment, image);
}

}  // namespace remitconv
