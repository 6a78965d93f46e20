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

// count bytes from `from` into base[at, at + count) of an object of `size` bytes that holds
// them, in copyBytes's moves, each at its boundedPlace.
[[gnu::always_inline]] inline void copyInto(char* base, std::size_t size, std::size_t at,
                                            const char* from, std::size_t count) {
  const auto move = [&](std::size_t offset, std::size_t width) {
    if (size < width) return;
    const std::size_t place = boundedPlace(size, at, offset, width);
    std::memcpy(base + place, from + (place - at), width);
  };
  if (count > 32) {
    for (std::size_t offset = 0; offset + 16 < count; offset += 16) move(offset, 16);
    move(count - 16, 16);
  } else if (count >= 16) {
    move(0, 16);
    move(count - 16, 16);
  } else if (count >= 8) {
    move(0, 8);
    move(count - 8, 8);
  } else if (count >= 4) {
    move(0, 4);
    move(count - 4, 4);
  } else if (count >= 2) {
    move(0, 2);
    move(count - 2, 2);
  } else if (count == 1) {
    move(0, 1);
  }
}

// The byte c into base[at, at + width) of an object of `size` bytes that holds them, each
// store at its boundedPlace.
template <char c>
[[gnu::always_inline]] inline void fillInto(char* base, std::size_t size, std::size_t at,
                                            std::size_t width) {
  const auto store = [&](std::size_t offset, std::size_t bytes) {
    if (size < bytes) return;
    std::memcpy(base + boundedPlace(size, at, offset, bytes), kSixteen<c>, bytes);
  };
  if (width >= 16) {
    for (std::size_t offset = 0; offset + 16 < width; offset += 16) store(offset, 16);
    store(width - 16, 16);
  } else {
    if ((width & 8U) != 0) store(width & 7U, 8);
    if ((width & 4U) != 0) store(width & 3U, 4);
    if ((width & 2U) != 0) store(width & 1U, 2);
    if ((width & 1U) != 0) store(0, 1);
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
