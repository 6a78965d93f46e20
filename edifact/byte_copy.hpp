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
// longer counts. GCC, not knowing that the callers' counts fit their slots, would warn of
// moves of sixteen into a slot narrower than that, which no such count reaches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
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
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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
    copyBytes(to, from, count);
  }
}

}  // namespace remitconv
