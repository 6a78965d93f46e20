#include "afb/record_layouts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace remitconv {
namespace {

Afb320Record dotted320() {
  Afb320Record record{};
  record.fill('.');
  return record;
}

Afb160Record dotted160() {
  Afb160Record record{};
  record.fill('.');
  return record;
}

// What the record holds from position `from` to `to` (counted from 1, both included).
template <typename Record>
std::string positions(const Record& record, int from, int to) {
  return {record.begin() + (from - 1), record.begin() + to};
}

TEST(RecordLayouts, EveryLayoutCoversItsRecordFieldByField) {
  const std::vector<std::pair<RecordLayout, std::int32_t>> layouts = {
      {afb320Layout(3), 21}, {afb320Layout(4), 25}, {afb320Layout(5), 8},
      {afb320Layout(6), 8},  {afb320Layout(7), 10}, {afb320Layout(8), 14},
      {afb160Layout(3), 19}, {afb160Layout(6), 14}, {afb160Layout(8), 7}};
  for (const auto& [layout, fields] : layouts) {
    ASSERT_EQ(layout.size(), static_cast<std::size_t>(fields) + 1);
    EXPECT_EQ(layout[0].position, fields);
    const FieldSpec& last = layout[static_cast<std::size_t>(fields)];
    EXPECT_EQ(last.position + last.length - 1, layout[0].length);
  }
  EXPECT_TRUE(afb320Layout(2).empty());
  EXPECT_TRUE(afb160Layout(4).empty());
}

TEST(PutField, CopiesAtMostTheFieldLengthAndLeavesTheTail) {
  Afb320Record record = dotted320();
  EXPECT_EQ(putField320(record, 3, 1, "03", 2), 0);
  EXPECT_EQ(positions(record, 1, 3), "03.");

  EXPECT_EQ(putField320(record, 4, 5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 17), 0);
  EXPECT_EQ(positions(record, 12, 28), "ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(positions(record, 29, 45), std::string(17, '.'));

  EXPECT_EQ(putField320(record, 8, 14, std::string(60, 'z'), 60), 0);
  EXPECT_EQ(positions(record, 272, 320), std::string(49, 'z'));

  record = dotted320();
  EXPECT_EQ(putField320(record, 7, 4, "seven", 5), 0);  // types 6 and 7 work like any other
  EXPECT_EQ(positions(record, 10, 16), ".seven.");

  Afb160Record short160 = dotted160();
  EXPECT_EQ(putField160(short160, 3, 7, "12345678", 8), 0);
  EXPECT_EQ(positions(short160, 25, 31), ".12345.");
}

TEST(PutField, RefusesFieldsOutsideTheLayoutAndChangesNothing) {
  struct Case {
    std::int32_t recordType;
    std::int32_t field;
  };
  for (const Case c : std::vector<Case>{{8, 15}, {8, 0}, {3, -1}, {2, 1}}) {
    Afb320Record record = dotted320();
    EXPECT_EQ(putField320(record, c.recordType, c.field, "XX", 2), kFieldRefused);
    EXPECT_EQ(record, dotted320());
  }
  for (const Case c : std::vector<Case>{{8, 8}, {6, 15}, {3, 0}, {4, 1}}) {
    Afb160Record record = dotted160();
    EXPECT_EQ(putField160(record, c.recordType, c.field, "XX", 2), kFieldRefused);
    EXPECT_EQ(record, dotted160());
  }
}

TEST(PutField, ALengthOfZeroCopiesNothing) {
  Afb320Record record = dotted320();
  EXPECT_EQ(putField320(record, 3, 5, "ABC", 0), 0);
  EXPECT_EQ(record, dotted320());
}

TEST(BlankField320, PutsSpacesOverTheFieldsFirstPositions) {
  Afb320Record record = dotted320();
  EXPECT_EQ(blankField320(record, 8, 5, 140), 0);
  EXPECT_EQ(positions(record, 18, 159), "." + std::string(140, ' ') + ".");
  EXPECT_EQ(blankField320(record, 8, 8, 11), 0);
  EXPECT_EQ(positions(record, 188, 200), "." + std::string(11, ' ') + ".");
  EXPECT_EQ(blankField320(record, 8, 15, 3), kFieldRefused);
}

}  // namespace
}  // namespace remitconv
