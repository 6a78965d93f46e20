// The parse of a segment into its image, as a template over the image (its layout known
// when compiling) and the elements to keep: every element is read and its syntax checked
// by the reader its terminator selects, but only the kept ones are written into their
// slots. The parse operations of segment_reader.hpp keep every element; the walk keeps those
// that a builder or a check reads (convert/walk.cpp), so that it does not blank and fill
// slots nobody looks at.
#pragma once

#include <cstring>
#include <utility>

#include "edifact/byte_scan.hpp"
#include "edifact/segment_reader.hpp"

namespace remitconv {

// Every element of a layout kept.
inline constexpr std::uint32_t kEveryElement = 0xffffffffU;

namespace parse_detail {

inline constexpr Position kTagAndSeparator = 4;  // "MOA+": skipped unexamined

enum class Ending : std::uint8_t { kNotConsumed, kConsumed, kError };

// What the reader of an element whose terminator is `terminator` does with a service byte
// other than the release character: the segment terminator always ends it, not consumed;
// its own terminator ends it, consumed; a "+" also ends a ":" element, not consumed, so that
// the reader that closes the data element meets it; anything else is a syntax error.
template <std::int32_t terminator>
constexpr Ending endingAt(char byte) {
  if (byte == kSegmentTerminator) return Ending::kNotConsumed;
  if (byte == terminator) return Ending::kConsumed;
  if (byte == kElementSeparator && terminator == kComponentSeparator) return Ending::kNotConsumed;
  return Ending::kError;
}

// Whether the reader releases the byte after a "?": every reader releases the terminator,
// the separators and "?" itself; "*" only a reader whose element ends with "+".
template <std::int32_t terminator>
constexpr bool releases(char byte) {
  return byte == kSegmentTerminator || byte == kElementSeparator || byte == kComponentSeparator ||
         byte == kReleaseCharacter ||
         (byte == kRepetitionSeparator && terminator == kElementSeparator);
}

struct Cursor {
  const char* byte;
  const char* end;  // the end of the input
  std::uint32_t cut;
};

// Reads one element from c.byte; when slot is given (kept), stores its first width value
// characters there and notes a longer value as cut. False on a syntax error, with c.byte on
// the byte at fault (or at the end of the input).
template <std::int32_t terminator, std::int32_t width, bool kept>
[[gnu::always_inline]] inline bool readElement(Cursor& c, char* slot, bool& cut) {
  char* stored = slot;
  char* const full = slot + width;
  for (;;) {
    if (c.byte == c.end) return false;  // the element runs into the end of the input
    if (!scan::isServiceByte(*c.byte)) {
      const auto available = static_cast<std::size_t>(c.end - c.byte);
      std::size_t run = 0;
      if constexpr (kept) {
        if (stored != full) {
          run = scan::copyPlainRun(c.byte, available, stored,
                                   static_cast<std::size_t>(full - stored));
          stored += run;
        }
        if (stored == full && run < available) {  // the rest of a long value is dropped
          const std::size_t dropped = scan::plainRun(c.byte + run, available - run);
          cut = cut || dropped > 0;
          run += dropped;
        }
      } else {
        run = scan::plainRun(c.byte, available);
      }
      c.byte += run;
      if (c.byte == c.end) return false;
    }
    const char byte = *c.byte;
    if (byte == kReleaseCharacter) {
      if (c.end - c.byte < 2 || !releases<terminator>(c.byte[1])) return false;
      if constexpr (kept) {
        if (stored != full) {
          *stored++ = c.byte[1];
        } else {
          cut = true;
        }
      }
      c.byte += 2;
      continue;
    }
    switch (endingAt<terminator>(byte)) {
      case Ending::kConsumed:
        ++c.byte;
        return true;
      case Ending::kNotConsumed:
        return true;
      case Ending::kError:
        return false;
    }
  }
}

// Element K (counted from 0) of the image's layout: its slot blanked and filled when kept.
template <typename Image, std::uint32_t kept, std::size_t K>
[[gnu::always_inline]] inline bool readElementOf(Cursor& c, Image& image) {
  constexpr const auto& layout = Image::kLayoutTable;
  constexpr std::int32_t width = layout[K].width;
  constexpr std::int32_t terminator = layout[K].terminator;
  constexpr bool keep = ((kept >> K) & 1U) != 0;
  bool cut = false;
  bool read = false;
  if constexpr (keep) {
    char* const slot = image.text.data() + elementOffset(layout, static_cast<std::int32_t>(K) + 1);
    std::memset(slot, ' ', static_cast<std::size_t>(width));
    read = readElement<terminator, width, true>(c, slot, cut);
  } else {
    read = readElement<terminator, width, false>(c, nullptr, cut);
  }
  if (cut) c.cut |= std::uint32_t{1} << K;
  return read;
}

template <typename Image, std::uint32_t kept, std::size_t... K>
[[gnu::always_inline]] inline Parsed readElements(std::string_view input, Position start,
                                                  Image& image, std::index_sequence<K...>) {
  Cursor c{input.data() + start, input.data() + input.size(), 0};
  // Once an element has failed, the later ones are not read: their slots keep what they held.
  const bool read = (readElementOf<Image, kept, K>(c, image) && ...);
  image.cut = c.cut;
  return {c.byte - input.data() + 1, !read};
}

}  // namespace parse_detail

// Parses the segment whose tag stands at `segment` into image, keeping the elements whose
// bits are set in kept (bit k - 1 for element k); the image notes the kept ones that were
// cut.
template <typename Image, std::uint32_t kept = kEveryElement>
Parsed parseSegment(std::string_view input, Position segment, Image& image) {
  const Position start = segment + parse_detail::kTagAndSeparator;
  if (start < 0 || start >= static_cast<Position>(input.size())) {
    // The first element runs into the end of the input.
    if constexpr ((kept & 1U) != 0) {
      std::memset(image.text.data(), ' ', static_cast<std::size_t>(Image::kLayoutTable[0].width));
    }
    image.cut = 0;
    return {start + 1, true};
  }
  return parse_detail::readElements<Image, kept>(
      input, start, image,
      std::make_index_sequence<static_cast<std::size_t>(Image::kElementCount)>{});
}

}  // namespace remitconv
