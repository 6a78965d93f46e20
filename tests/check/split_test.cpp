// Splitting an interchange of several batches or messages gives one interchange per batch,
// each of which converts alone into the records the batch gives when it stands alone.
#include "check/split.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/formats.hpp"
#include "support/interchange.hpp"

namespace remitconv::check {
namespace {

using testing::paymul;

// The segments of paymul(n) from its LIN to its UNT (exclusive), the batch with another
// LIN number and payments numbered from `first`.
std::string batchOf(int payments, int lin) {
  const std::string whole = paymul(payments);
  const std::size_t from = whole.find("LIN+1'");
  std::string batch = whole.substr(from, whole.find("UNT+") - from);
  batch.replace(0, 6, "LIN+" + std::to_string(lin) + "'");
  return batch;
}

std::string headOf(const std::string& interchange) {
  return interchange.substr(0, interchange.find("LIN+1'"));
}

std::string converted(const std::string& input, bool afb320) {
  testing::ScratchFolder folder;
  const auto in = folder.write("in.edi", input);
  const auto out = folder.path("out.afb");
  const ConversionResult result =
      afb320 ? convertToAfb320(out.c_str(), in.c_str()) : convertToAfb160(out.c_str(), in.c_str());
  EXPECT_EQ(result, 0) << input;
  return testing::readFile(out).value_or("");
}

TEST(Split, TwoBatchesGiveTwoInterchangesThatConvertAsTheBatchesAlone) {
  const std::string two = paymul(2);
  const std::string head = headOf(two);
  const std::string first = batchOf(2, 1);
  const std::string second = batchOf(3, 2);
  const std::string both = head + first + second + "CNT+2:5'UNT+40+1'UNZ+1+ICREF1'";
  const SplitResult split = splitInterchange(both);
  ASSERT_TRUE(split.problem.empty());
  ASSERT_EQ(split.parts.size(), 2u);
  EXPECT_EQ(split.parts[0].payments, 2);
  EXPECT_EQ(split.parts[1].payments, 3);
  EXPECT_EQ(split.parts[1].total, testing::paymulTotal(3));
  EXPECT_EQ(split.leftOut, 1);  // the CNT
  // Each part: the head, its batch, a UNT that counts UNH to UNT, and the UNZ.
  const auto segments = [](const std::string& text) {
    return std::count(text.begin(), text.end(), '\'');
  };
  EXPECT_EQ(split.parts[1].text, head + second + "UNT+" +
                                     std::to_string(segments(head + second) - 2 + 1) +
                                     "+1'UNZ+1+ICREF1'");
  for (const bool afb320 : {true, false}) {
    EXPECT_EQ(converted(split.parts[0].text, afb320),
              converted(head + first + "UNT+20+1'UNZ+1+ICREF1'", afb320));
    EXPECT_EQ(converted(split.parts[1].text, afb320),
              converted(head + second + "UNT+20+1'UNZ+1+ICREF1'", afb320));
  }
}

TEST(Split, TwoMessagesGiveOneInterchangePerBatchWithTheirOwnHeader) {
  const std::string one = paymul(1);
  const std::string first = one.substr(0, one.find("UNZ+"));
  std::string second = paymul(2);
  second = second.substr(second.find("UNH+"));
  second.replace(0, 6, "UNH+2+");
  second = second.substr(0, second.find("UNZ+"));
  const std::string both = first + second + "UNZ+2+ICREF1'";
  const SplitResult split = splitInterchange(both);
  ASSERT_EQ(split.parts.size(), 2u);
  EXPECT_EQ(split.parts[0].message, 1);
  EXPECT_EQ(split.parts[1].message, 2);
  EXPECT_NE(split.parts[1].text.find("UNH+2+PAYMUL"), std::string::npos);
  EXPECT_NE(split.parts[1].text.find("+2'UNZ+1+ICREF1'"), std::string::npos);
  for (const bool afb320 : {true, false}) {
    EXPECT_EQ(converted(split.parts[0].text, afb320), converted(one, afb320));
    EXPECT_EQ(converted(split.parts[1].text, afb320), converted(paymul(2), afb320));
  }
}

TEST(Split, AnInterchangeWithoutABatchCannotBeSplit) {
  EXPECT_FALSE(splitInterchange("UNB+X'UNZ+1+X'").problem.empty());
  EXPECT_FALSE(splitInterchange("").problem.empty());
}

TEST(Split, TheProgramWritesThePartsAndNeverReplacesOne) {
  testing::ScratchFolder folder;
  const std::string head = headOf(paymul(1));
  const auto in =
      folder.write("orders.edi", head + batchOf(1, 1) + batchOf(1, 2) + "UNT+20+1'UNZ+1+ICREF1'");
  const std::string dir = folder.path("").string();
  std::vector<const char*> argv = {"remitconv-split", in.c_str(), dir.c_str()};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(runSplit(static_cast<int>(argv.size()), argv.data(), out, err), 0);
  EXPECT_TRUE(testing::readFile(folder.path("orders.1.edi")));
  EXPECT_TRUE(testing::readFile(folder.path("orders.2.edi")));
  EXPECT_EQ(runSplit(static_cast<int>(argv.size()), argv.data(), out, err), 1);  // they exist
  argv.push_back("--force");
  EXPECT_EQ(runSplit(static_cast<int>(argv.size()), argv.data(), out, err), 0);
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
}  // namespace remitconv::check
