// Where a byte of an interchange stands for people: its line and column. The converter's
// reasons and the checker's findings both give places so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "edifact/segment_reader.hpp"

namespace remitconv {

// The line (from 1) and column (from 1, in bytes) of a byte.
struct LineAndColumn {
  std::int64_t line = 1;
  std::int64_t column = 1;
};

// A place already counted to, from which a later one is counted on: places asked for in
// the order of the input cost one pass over it in all.
struct CountedPlace {
  std::size_t at = 0;         // the byte counted to
  std::int64_t line = 1;      // its line
  std::size_t lineStart = 0;  // where that line begins
};

// The line and column of the byte at offset (held to the input: the end for any offset
// after it), counted on from `from` when it lies before, else from the start; `from` then
// stands at the offset.
LineAndColumn lineAndColumnFrom(std::string_view input, Position offset, CountedPlace& from);

inline LineAndColumn lineAndColumn(std::string_view input, Position offset) {
  CountedPlace start;
  return lineAndColumnFrom(input, offset, start);
}

}  // namespace remitconv
