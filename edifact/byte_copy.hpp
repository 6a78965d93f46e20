// Short copies and fills without a call: the values of images and records are a few to
// seventy bytes, whose lengths are known only at run time, and a call to the library's
// memcpy or memset costs more than the bytes. Each writes exactly the bytes asked for.
#pragma once

#include <cstddef>
#include <cstring>

namespace remitconv {

// Sixteen bytes c, the source of the fills.
template <char c>
inline constexpr char kSixteen[16] = {c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};

// The byte c into bytes[0, width), sixteen at a time where it has them.
template <char c>
[[gnu::always_inline]] inline void fillBytes(char* bytes, std::size_t width) {
  if (width >= 16) {
    for (std::size_t at = 0; at + 16 < width; at += 16) std::memcpy(bytes + at, kSixteen<c>, 16);
    std::memcpy(bytes + width - 16, kSixteen<c>, 16);
  } else {
    if ((width & 8U) != 0) std::memcpy(bytes + (width & 7U), kSixteen<c>, 8);
    if ((width & 4U) != 0) std::memcpy(bytes + (width & 3U), kSixteen<c>, 4);
    if ((width & 2U) != 0) std::memcpy(bytes + (width & 1U), kSixteen<c>, 2);
    if ((width & 1U) != 0) bytes[0] = c;
  }
}

[[gnu::always_inline]] inline void fillSpaces(char* bytes, std::size_t width) {
  fillBytes<' '>(bytes, width);
}

// Spaces into bytes[0, width) for a width known when compiling, a multiple of sixteen (a
// record): one store of sixteen after the other, without a loop or a string instruction.
template <std::size_t width>
[[gnu::always_inline]] inline void fillSpaces(char* bytes) {
  static_assert(width % 16 == 0);
#pragma GCC unroll 32
  for (std::size_t at = 0; at < width; at += 16) std::memcpy(bytes + at, kSixteen<' '>, 16);
}

// count bytes from `from` to `to` (the two apart), in overlapping moves of 16, 8, 4 or 2.
// Sixteen to thirty-two bytes take two moves of sixteen, two or three bytes two moves of two:
// a loop, which the compiler may turn into a call to the library's memcpy, is left only for
// longer counts. A copy into a slot of an object goes through copyInto, whose bounds the
// compiler sees.
[[gnu::always_inline]] inline void copyBytes(char* to, const char* from, std::size_t count) {
  if (count > 32) {
    for (std::size_t at = 0; at + 16 < count; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else if (count >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else if (count >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + count - 2, from + count - 2, 2);
  } else if (count == 1) {
    to[0] = from[0];
  }
}

// Where a move of `width` bytes at at + offset goes in an object of `size` bytes, bounded by
// the object's end: never a change, since the bytes fit, but a bound the compiler sees, so
// that it never takes a wide move for one past the object. The caller skips a move wider
// than the object.
[[gnu::always_inline]] inline std::size_t boundedPlace(std::size_t size, std::size_t at,
                                                       std::size_t offset, std::size_t width) {
  const std::size_t place = at + offset;
  return place > size - width ? size - width : place;
}

// One move of copyInto: `width` bytes at at + offset, at its boundedPlace; none into an
// object narrower than the move. Of a width known when compiling, so that it is one store,
// and inline where the copy is, as the copy is.
template <std::size_t width>
[[gnu::always_inline]] inline void moveInto(char* base, std::size_t size, std::size_t at,
                                            const char* from, std::size_t offset) {
  if (size < width) return;
  const std::size_t place = boundedPlace(size, at, offset, width);
  std::memcpy(base + place, from + (place - at), width);
}

// count bytes from `from` into base[at, at + count) of an object of `size` bytes that holds
// them, in copyBytes's moves, each at its boundedPlace.
[[gnu::always_inline]] inline void copyInto(char* base, std::size_t size, std::size_t at,
                                            const char* from, std::size_t count) {
  if (count > 32) {
    for (std::size_t offset = 0; offset + 16 < count; offset += 16) {
      moveInto<16>(base, size, at, from, offset);
    }
    moveInto<16>(base, size, at, from, count - 16);
  } else if (count >= 16) {
    moveInto<16>(base, size, at, from, 0);
    moveInto<16>(base, size, at, from, count - 16);
  } else if (count >= 8) {
    moveInto<8>(base, size, at, from, 0);
    moveInto<8>(base, size, at, from, count - 8);
  } else if (count >= 4) {
    moveInto<4>(base, size, at, from, 0);
    moveInto<4>(base, size, at, from, count - 4);
  } else if (count >= 2) {
    moveInto<2>(base, size, at, from, 0);
    moveInto<2>(base, size, at, from, count - 2);
  } else if (count == 1) {
    moveInto<1>(base, size, at, from, 0);
  }
}

// One store of fillInto: `bytes` bytes of c at at + offset, at its boundedPlace.
template <char c, std::size_t bytes>
[[gnu::always_inline]] inline void storeInto(char* base, std::size_t size, std::size_t at,
                                             std::size_t offset) {
  if (size < bytes) return;
  std::memcpy(base + boundedPlace(size, at, offset, bytes), kSixteen<c>, bytes);
}

// The byte c into base[at, at + width) of an object of `size` bytes that holds them, each
// store at its boundedPlace.
template <char c>
[[gnu::always_inline]] inline void fillInto(char* base, std::size_t size, std::size_t at,
                                            std::size_t width) {
  if (width >= 16) {
    for (std::size_t offset = 0; offset + 16 < width; offset += 16) {
      storeInto<c, 16>(base, size, at, offset);
    }
    storeInto<c, 16>(base, size, at, width - 16);
  } else {
    if ((width & 8U) != 0) storeInto<c, 8>(base, size, at, width & 7U);
    if ((width & 4U) != 0) storeInto<c, 4>(base, size, at, width & 3U);
    if ((width & 2U) != 0) storeInto<c, 2>(base, size, at, width & 1U);
    if ((width & 1U) != 0) storeInto<c, 1>(base, size, at, 0);
  }
}

// copyBytes for a count no larger than `most`, known when compiling: a slot of three bytes
// or fewer takes its bytes one by one without a loop.
template <std::size_t most>
[[gnu::always_inline]] inline void copyAtMost(char* to, const char* from, std::size_t count) {
  if constexpr (most <= 3) {
    if constexpr (most >= 1) {
      if (count >= 1) to[0] = from[0];
    }
    if constexpr (most >= 2) {
      if (count >= 2) to[1] = from[1];
    }
    if constexpr (most >= 3) {
      if (count >= 3) to[2] = from[2];
    }
  } else {
    // Never more than `most`, which the callers never pass: said so that the compiler sees
    // that the copy keeps to the slot.
    copyBytes(to, from, count < most ? count : most);
  }
}

}  // namespace remitconv
