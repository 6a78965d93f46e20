#include "edifact/input_places.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace remitconv {
namespace {

constexpr std::string_view kInput = "UNA:+.? '\nUNB+UNOC:3'\r\nUNH+1'";

TEST(InputPlaces, LinesAndColumnsCountFromOneInBytes) {
  struct Case {
    Position offset;
    std::int64_t line;
    std::int64_t column;
  };
  const Case cases[] = {
      {0, 1, 1},    // the first byte
      {9, 1, 10},   // the LF ends its line
      {10, 2, 1},   // the byte after it
      {22, 2, 13},  // CR LF: the CR is a byte of its line
      {23, 3, 1},   // the line after CR LF
      {-5, 1, 1},   // before the input: its start
      {999, 3, 7},  // after it: its end
  };
  for (const Case& c : cases) {
    const LineAndColumn place = lineAndColumn(kInput, c.offset);
    EXPECT_EQ(place.line, c.line) << c.offset;
    EXPECT_EQ(place.column, c.column) << c.offset;
  }
}

TEST(InputPlaces, CountingOnGivesWhatCountingFromTheStartGives) {
  CountedPlace from;
  for (const Position offset : {3, 12, 12, 25, 5, 24, 0, 30}) {  // onward, and back
    const LineAndColumn counted = lineAndColumnFrom(kInput, offset, from);
    const LineAndColumn fresh = lineAndColumn(kInput, offset);
    EXPECT_EQ(counted.line, fresh.line) << offset;
    EXPECT_EQ(counted.column, fresh.column) << offset;
  }
}

}  // namespace
}  // namespace remitconv
