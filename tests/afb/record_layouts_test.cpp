/*
 * Checks that the layout tables agree with their own header entry and that a record type without a
 * layout gives an empty one.
 */
#include "afb/record_layouts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace remitconv {
namespace {

TEST(RecordLayouts, EveryLayoutCoversItsRecordFieldByField) {
  const std::vector<std::pair<RecordLayout, std::int32_t>> layouts = {
      {afb320Layout(3), 21}, {afb320Layout(4), 25}, {afb320Layout(5), 8},
      {afb320Layout(6), 8},  {afb320Layout(7), 10}, {afb320Layout(8), 14},
      {afb160Layout(3), 19}, {afb160Layout(6), 14}, {afb160Layout(8), 7}};
  for (const auto& [layout, fields] : layouts) {
    ASSERT_EQ(layout.size(), static_cast<std::size_t>(fields) + 1);
    // Entry 0 describes the record: its position holds the number of fields, its length the
    // record's.
    EXPECT_EQ(layout[0].position, fields);
    const Field& last = layout[static_cast<std::size_t>(fields)];
    // Positions count from 1, hence the - 1.
    EXPECT_EQ(last.position + last.length - 1, layout[0].length);
  }
  EXPECT_TRUE(afb320Layout(2).empty());
  EXPECT_TRUE(afb160Layout(4).empty());
}

}  // namespace
}  // namespace remitconv
