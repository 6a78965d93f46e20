#include "afb/afb160.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/interchange.hpp"

namespace remitconv {
namespace {

using testing::field;
using testing::imageOf;
using testing::spaces;

std::string built(bool ok, const BuiltRecords& records) {
  EXPECT_TRUE(ok);
  EXPECT_EQ(records.count, 1);
  return {records.bytes.data(), 160};
}

// An account number of 23 characters: bank 30004, branch 01234, account 56789012345, and
// "67" that no AFB 160 field takes.
constexpr const char* kFii = "FII+OR+30004012345678901234567:ACME INDUSTRIES SA-PARIS+X:25:5";

TEST(Afb160Records, HeaderSplitsTheAccountAndShortensTheDate) {
  SegmentImages images;
  BuilderState builders;
  images.dtmImage = imageOf<DtmImage>("DTM+137:20040709:102");
  images.bgmImage = imageOf<BgmImage>("BGM+452+PAYORDER0001+9");
  images.fiiImage =
      imageOf<FiiImage>("FII+OR+30004012345678901234567:ACME INDUSTRIES SA-PARIS:X:EUR");
  BuiltRecords records;
  const std::string r = built(buildHeader160(images, builders, records), records);
  EXPECT_EQ(field(r, 1, 4), "0302");
  EXPECT_EQ(field(r, 5, 21), spaces(21));
  EXPECT_EQ(field(r, 26, 5), "09074");
  EXPECT_EQ(field(r, 31, 24), "ACME INDUSTRIES SA-PARIS");
  EXPECT_EQ(field(r, 55, 7), "PAYORDE");
  EXPECT_EQ(field(r, 62, 21), spaces(21));
  EXPECT_EQ(field(r, 83, 1), "E");  // first character of the currency
  EXPECT_EQ(field(r, 84, 3), spaces(3));
  EXPECT_EQ(field(r, 87, 5), "01234");
  EXPECT_EQ(field(r, 92, 11), "56789012345");
  EXPECT_EQ(field(r, 103, 47), spaces(47));
  EXPECT_EQ(field(r, 150, 5), "30004");
  EXPECT_EQ(field(r, 155, 6), spaces(6));
}

TEST(Afb160Records, PaymentCarriesReferenceTwiceAndSixteenAmountDigits) {
  SegmentImages images;
  BuilderState builders;
  images.fiiImage = imageOf<FiiImage>(kFii);
  images.seqMoaImage = imageOf<MoaImage>("MOA+9:25,5:EUR");
  images.rffImage = imageOf<RffImage>("RFF+CR:INVOICE-2004-07-0001-AND-MORE-TEXT");
  BuiltRecords records;
  const std::string r = built(buildTransaction160(images, builders, records), records);
  EXPECT_EQ(field(r, 1, 4), "0602");
  EXPECT_EQ(field(r, 5, 14), spaces(14));
  EXPECT_EQ(field(r, 19, 12), "INVOICE-2004");
  EXPECT_EQ(field(r, 31, 24), "ACME INDUSTRIES SA-PARIS");
  EXPECT_EQ(field(r, 55, 32), spaces(32));
  EXPECT_EQ(field(r, 87, 16), "0123456789012345");
  EXPECT_EQ(field(r, 103, 16), "0000000000000255");
  EXPECT_EQ(field(r, 119, 31), "INVOICE-2004-07-0001-AND-MORE-T");
  EXPECT_EQ(field(r, 150, 5), "30004");
  EXPECT_EQ(field(r, 155, 6), spaces(6));
}

TEST(Afb160Records, AShortAccountLeavesItsPiecesBlank) {
  SegmentImages images;
  BuilderState builders;
  images.fiiImage = imageOf<FiiImage>("FII+BF+3000401");
  BuiltRecords records;
  const std::string r = built(buildTransaction160(images, builders, records), records);
  EXPECT_EQ(field(r, 87, 16), "01" + spaces(14));
  EXPECT_EQ(field(r, 150, 5), "30004");
}

TEST(Afb160Records, TotalHoldsOnlyItsCodesAndTheBatchTotal) {
  SegmentImages images;
  BuilderState builders;
  images.linMoaImage = imageOf<MoaImage>("MOA+9:1500.25:EUR");
  BuiltRecords records;
  const std::string r = built(buildTotal160(images, builders, records), records);
  EXPECT_EQ(r, "0802" + spaces(98) + "0000000000150025" + spaces(42));
}

TEST(Afb160Records, AmountsThatDoNotFitBuildNothing) {
  SegmentImages images;
  BuilderState builders;
  images.seqMoaImage = imageOf<MoaImage>("MOA+9:12345678901234567:EUR");
  images.linMoaImage = images.seqMoaImage;
  BuiltRecords records;
  EXPECT_FALSE(buildTransaction160(images, builders, records));
  EXPECT_EQ(records.count, 0);
  EXPECT_FALSE(buildTotal160(images, builders, records));
  images.seqMoaImage = imageOf<MoaImage>("MOA+9:000123456789012345:EUR");  // zeros are no loss
  EXPECT_TRUE(buildTransaction160(images, builders, records));
}

}  // namespace
}  // namespace remitconv
