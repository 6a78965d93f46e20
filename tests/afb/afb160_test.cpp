#include "afb/afb160.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
  EXPECT_EQ(field(r, 103, 16), "0000000000002550");  // 25.50 EUR in cents
  EXPECT_EQ(field(r, 119, 31), "INVOICE-2004-07-0001-AND-MORE-T");
  EXPECT_EQ(field(r, 150, 5), "30004");
  EXPECT_EQ(field(r, 155, 6), spaces(6));
}

TEST(Afb160Records, AShortAccountLeavesItsPiecesBlank) {
  SegmentImages images;
  BuilderState builders;
  images.fiiImage = imageOf<FiiImage>("FII+BF+3000401");
  images.seqMoaImage = imageOf<MoaImage>("MOA+9:1:EUR");
  BuiltRecords records;
  const std::string r = built(buildTransaction160(images, builders, records), records);
  EXPECT_EQ(field(r, 87, 16), "01" + spaces(14));
  EXPECT_EQ(field(r, 150, 5), "30004");
}

TEST(Afb160Records, TotalHoldsOnlyItsCodesAndTheBatchTotal) {
  SegmentImages images;
  BuilderState builders;
  images.linMoaImage = imageOf<MoaImage>("MOA+9:1500.25:EUR");
  builders.paymentSum = exactAmount("150025", 2);
  BuiltRecords records;
  const std::string r = built(buildTotal160(images, builders, records), records);
  EXPECT_EQ(r, "0802" + spaces(98) + "0000000000150025" + spaces(42));
}

// Record 06 for a payment of this MOA, or nothing when the builder refuses.
std::optional<std::string> paymentFor(std::string_view moa, std::string_view fii = kFii,
                                      BuilderState* kept = nullptr) {
  SegmentImages images;
  BuilderState fresh;
  BuilderState& builders = kept != nullptr ? *kept : fresh;
  images.fiiImage = imageOf<FiiImage>(fii);
  images.seqMoaImage = imageOf<MoaImage>(moa);
  BuiltRecords records;
  if (!buildTransaction160(images, builders, records)) {
    EXPECT_EQ(records.count, 0) << moa;
    return std::nullopt;
  }
  return std::string(records.bytes.data(), 160);
}

TEST(Afb160Records, AmountsAreInTheMinorUnitOfTheirCurrency) {
  struct Case {
    const char* moa;
    std::optional<std::string> digits;  // nullopt: refused
  };
  const std::vector<Case> cases = {
      {"MOA+9:4250:EUR", "0000000000425000"},
      {"MOA+9:42.5:EUR", "0000000000004250"},
      {"MOA+9:4250.000:EUR", "0000000000425000"},
      {"MOA+9:4250,00:EUR", "0000000000425000"},
      {"MOA+9:0.005:EUR", std::nullopt},
      {"MOA+9:1000:XPF", "0000000000001000"},
      {"MOA+9:1000.00:JPY", "0000000000001000"},
      {"MOA+9:1000.5:JPY", std::nullopt},
      {"MOA+9:12.345:KWD", "0000000000012345"},
      {"MOA+9:12.5:KWD", "0000000000012500"},
      {"MOA+9:1.5:CLF", "0000000000015000"},
      {"MOA+9:12.50", "0000000000001250"},  // no currency: hundredths
      {"MOA+9:99999999999999.99:EUR", "9999999999999999"},
      {"MOA+9:100000000000000:EUR", std::nullopt},    // no room for the cents
      {"MOA+9:12345678901234567:JPY", std::nullopt},  // 17 digits
      {"MOA+9:-12.50:EUR", std::nullopt},
      {"MOA+9:12.5.0:EUR", std::nullopt},
      {"MOA+9:   :EUR", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto r = paymentFor(c.moa);
    EXPECT_EQ(r.has_value(), c.digits.has_value()) << c.moa;
    if (r && c.digits) {
      EXPECT_EQ(field(*r, 103, 16), *c.digits) << c.moa;
    }
  }
}

TEST(Afb160Records, FrenchAndMonegasqueIbansCarryTheirRib) {
  struct Case {
    const char* account;
    std::optional<std::string> pieces;  // positions 87-102 and 150-154; nullopt: refused
  };
  const std::vector<Case> cases = {
      {"FR7630004000031234567890143",
       "0000312345678901"
       "30004"},
      {"MC5811222000010123456789030",
       "0000101234567890"
       "11222"},
      {"FR76 3000 6000 0112 3456 7890 189",
       "0000112345678901"
       "30006"},
      {"FR763000400003123456789014", std::nullopt},  // 26 characters
      {"DE89370400440532013000", std::nullopt},
      {"MT84MALT011000012345MTLCAST001S", std::nullopt},
      {"fr7630004000031234567890143",
       "0004000031234567"
       "fr763"},  // no IBAN: cut as a RIB
      {"30004012345678901234567",
       "0123456789012345"
       "30004"},
  };
  for (const Case& c : cases) {
    const std::string fii = std::string("FII+BF+") + c.account + ":NAME";
    const auto r = paymentFor("MOA+9:1.00:EUR", fii);
    EXPECT_EQ(r.has_value(), c.pieces.has_value()) << c.account;
    if (r && c.pieces) {
      EXPECT_EQ(std::string(field(*r, 87, 16)) + std::string(field(*r, 150, 5)), *c.pieces)
          << c.account;
    }
  }
  SegmentImages images;
  BuilderState builders;
  images.fiiImage = imageOf<FiiImage>("FII+OR+DE89370400440532013000:ACME");
  BuiltRecords records;
  EXPECT_FALSE(buildHeader160(images, builders, records));
  EXPECT_EQ(records.refusal, Refusal::kForeignIban);
  images.fiiImage = imageOf<FiiImage>("FII+OR+FR7630004000031234567890143:ACME");
  const std::string header = built(buildHeader160(images, builders, records), records);
  EXPECT_EQ(field(header, 87, 16), "0000312345678901");
  EXPECT_EQ(field(header, 150, 5), "30004");
}

TEST(Afb160Records, TheTotalMustEqualThePaymentsWritten) {
  BuilderState builders;
  for (const char* moa : {"MOA+9:1000.25:EUR", "MOA+9:25,5:EUR", "MOA+9:7:EUR"}) {
    ASSERT_TRUE(paymentFor(moa, kFii, &builders)) << moa;
  }
  ASSERT_FALSE(paymentFor("MOA+9:0.001:EUR", kFii, &builders));  // refused: not in the sum
  const struct {
    const char* moa;
    bool written;
  } cases[] = {{"MOA+9:1032.75:EUR", true},
               {"MOA+9:1032.7500:EUR", true},
               {"MOA+9:1032.70:EUR", false},
               {"MOA+9:103275:JPY", false},
               {"MOA+9::EUR", false}};
  for (const auto& c : cases) {
    SegmentImages images;
    images.linMoaImage = imageOf<MoaImage>(c.moa);
    BuilderState kept = builders;
    BuiltRecords records;
    EXPECT_EQ(buildTotal160(images, kept, records), c.written) << c.moa;
  }
  SegmentImages images;  // no payments and no batch MOA: zero against zero
  BuilderState none;
  BuiltRecords records;
  EXPECT_EQ(field(built(buildTotal160(images, none, records), records), 103, 16),
            std::string(16, '0'));
}

}  // namespace
}  // namespace remitconv
