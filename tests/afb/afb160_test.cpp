/*
 * Tests the AFB 160 builders by parsing short segments into images, calling a builder and
 * comparing fields of the 160-byte record by position, counted from 1. The first tests pin the
 * whole layout of header, payment and total; the later ones run tables of accepted and refused
 * values and check the exact Refusal. paymentFor wraps the payment builder for those tables, and
 * can carry one BuilderState through several payments so that the total has a sum to meet.
 */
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

// Checks that the builder succeeded with exactly one record, then copies it out. The expectations
// do not stop the test, so a failed build still returns 160 bytes and the field checks after it
// fail too.
std::string built(bool ok, const BuiltRecords& records) {
  EXPECT_TRUE(ok);
  EXPECT_EQ(records.count, 1);
  return {records.bytes.data(), 160};
}

// An account number of 23 characters: bank 30004, branch 01234, account 56789012345, and
// its key 18, which no AFB 160 field takes.
constexpr const char* kFii = "FII+OR+30004012345678901234518:ACME INDUSTRIES SA-PARIS+X:25:5";

// Covers the record from position 1 to 160, blanks included, so a value that slips into a
// neighbouring field is caught.
TEST(Afb160Records, HeaderSplitsTheAccountAndShortensTheDate) {
  SegmentImages images;
  BuilderState builders;
  images.dtmImage = imageOf<DtmImage>("DTM+137:20040709:102");
  images.bgmImage = imageOf<BgmImage>("BGM+452+PAYORDER0001+9");
  images.batchFiiImage =
      imageOf<FiiImage>("FII+OR+30004012345678901234518:ACME INDUSTRIES SA-PARIS:X:EUR");
  BuiltRecords records;
  const std::string r = built(buildHeader160(images, builders, records), records);
  EXPECT_EQ(field(r, 1, 4), "0302");
  EXPECT_EQ(field(r, 5, 21), spaces(21));
  // Day, month and the last digit of the year: 20040709 gives 09, 07 and 4.
  EXPECT_EQ(field(r, 26, 5), "09074");
  EXPECT_EQ(field(r, 31, 24), "ACME INDUSTRIES SA-PARIS");
  // The field has 7 places, so PAYORDER0001 loses its end.
  EXPECT_EQ(field(r, 55, 7), "PAYORDE");
  EXPECT_EQ(field(r, 62, 21), spaces(21));
  EXPECT_EQ(field(r, 83, 1), "E");  // the euro, the one currency of AFB 160
  EXPECT_EQ(field(r, 84, 3), spaces(3));
  // The account is split over three places: branch at 87, account number at 92 and bank at 150.
  // Its key 18 is checked but not written.
  EXPECT_EQ(field(r, 87, 5), "01234");
  EXPECT_EQ(field(r, 92, 11), "56789012345");
  EXPECT_EQ(field(r, 103, 47), spaces(47));
  EXPECT_EQ(field(r, 150, 5), "30004");
  EXPECT_EQ(field(r, 155, 6), spaces(6));
}

// The reference goes in two fields of different widths, 12 and 31 characters, and each takes the
// start of the same text.
TEST(Afb160Records, PaymentCarriesReferenceTwiceAndSixteenAmountDigits) {
  SegmentImages images;
  BuilderState builders;
  images.fiiImage = imageOf<FiiImage>(kFii);
  // A decimal comma with one decimal: 25,5 must become 2550 cents, not 255.
  images.seqMoaImage = imageOf<MoaImage>("MOA+9:25,5:EUR");
  images.rffImage = imageOf<RffImage>("RFF+CR:INVOICE-2004-07-0001-AND-MORE-TEXT");
  BuiltRecords records;
  const std::string r = built(buildTransaction160(images, builders, records), records);
  EXPECT_EQ(field(r, 1, 4), "0602");
  EXPECT_EQ(field(r, 5, 14), spaces(14));
  EXPECT_EQ(field(r, 19, 12), "INVOICE-2004");
  EXPECT_EQ(field(r, 31, 24), "ACME INDUSTRIES SA-PARIS");
  EXPECT_EQ(field(r, 55, 32), spaces(32));
  // Branch and account number side by side, 5 and 11 characters.
  EXPECT_EQ(field(r, 87, 16), "0123456789012345");
  EXPECT_EQ(field(r, 103, 16), "0000000000002550");  // 25.50 EUR in cents
  EXPECT_EQ(field(r, 119, 31), "INVOICE-2004-07-0001-AND-MORE-T");
  EXPECT_EQ(field(r, 150, 5), "30004");
  EXPECT_EQ(field(r, 155, 6), spaces(6));
}

// The account has 21 characters, so there is no key to check: 30004, 01234 and 567890123A5. The
// letter shows that the account number may hold more than digits.
TEST(Afb160Records, ARibWithoutItsKeyIsCutLikeOneWithIt) {
  SegmentImages images;
  BuilderState builders;
  images.fiiImage = imageOf<FiiImage>("FII+BF+3000401234567890123A5:NAME");
  images.seqMoaImage = imageOf<MoaImage>("MOA+9:1:EUR");
  BuiltRecords records;
  const std::string r = built(buildTransaction160(images, builders, records), records);
  EXPECT_EQ(field(r, 87, 16), "01234567890123A5");
  EXPECT_EQ(field(r, 150, 5), "30004");
}

// The record is compared whole: 4 code characters, 98 spaces, 16 digits and 42 spaces make 160.
TEST(Afb160Records, TotalHoldsOnlyItsCodesAndTheBatchTotal) {
  SegmentImages images;
  BuilderState builders;
  images.linMoaImage = imageOf<MoaImage>("MOA+9:1500.25:EUR");
  // Set by hand in place of building payments, since the total is refused unless it equals this
  // sum: 150025 with 2 decimals is 1500.25.
  builders.paymentSum = exactAmount("150025", 2);
  BuiltRecords records;
  const std::string r = built(buildTotal160(images, builders, records), records);
  EXPECT_EQ(r, "0802" + spaces(98) + "0000000000150025" + spaces(42));
}

// Record 06 for a payment of this MOA, or nothing when the builder refuses (with the reason
// in why).
std::optional<std::string> paymentFor(std::string_view moa, std::string_view fii = kFii,
                                      BuilderState* kept = nullptr, Refusal* why = nullptr) {
  SegmentImages images;
  BuilderState fresh;
  // With `kept` the payment adds to the caller's sum, as the payments of one batch do. Without it
  // the call starts from zero and leaves nothing behind.
  BuilderState& builders = kept != nullptr ? *kept : fresh;
  images.fiiImage = imageOf<FiiImage>(fii);
  images.seqMoaImage = imageOf<MoaImage>(moa);
  BuiltRecords records;
  const bool written = buildTransaction160(images, builders, records);
  // Copied before the result is looked at, so the caller also sees kNone for a payment that was
  // written.
  if (why != nullptr) *why = records.refusal;
  if (!written) {
    // A refusal must leave no record for the caller to write.
    EXPECT_EQ(records.count, 0) << moa;
    return std::nullopt;
  }
  return std::string(records.bytes.data(), 160);
}

// The 16 digits hold amounts up to 99999999999999.99, and 100000000000000 would need 17 once its
// cents are added. Trailing zeros beyond the cents are accepted, as in 4250.000, but 0.005 is
// refused and not rounded. A currency may be left out; one that is given must be EUR in upper
// case.
TEST(Afb160Records, AmountsAreEurosInCents) {
  struct Case {
    const char* moa;
    std::optional<std::string> digits;  // nullopt: refused for `why`
    Refusal why = Refusal::kNone;
  };
  // A row with digits leaves the reason at its default, kNone, so accepted amounts are checked for
  // that as well.
  const std::vector<Case> cases = {
      {"MOA+9:4250:EUR", "0000000000425000"},
      {"MOA+9:42.5:EUR", "0000000000004250"},
      {"MOA+9:4250.000:EUR", "0000000000425000"},
      {"MOA+9:4250,00:EUR", "0000000000425000"},
      {"MOA+9:4 250: EU", std::nullopt, Refusal::kNotEuro},  // spaces are removed: "EU"
      {"MOA+9:4 250:EUR", "0000000000425000"},
      {"MOA+9:0.005:EUR", std::nullopt, Refusal::kNotInMinorUnits},
      {"MOA+9:12.50", "0000000000001250"},  // no currency: euros
      {"MOA+9:99999999999999.99:EUR", "9999999999999999"},
      {"MOA+9:100000000000000:EUR", std::nullopt, Refusal::kAmountTooLarge},  // no room for cents
      {"MOA+9:0:EUR", std::nullopt, Refusal::kAmountZero},
      {"MOA+9:0.000:EUR", std::nullopt, Refusal::kAmountZero},
      {"MOA+9:-12.50:EUR", std::nullopt, Refusal::kAmountNotPlain},
      {"MOA+9:12.5.0:EUR", std::nullopt, Refusal::kAmountNotPlain},
      {"MOA+9:   :EUR", std::nullopt, Refusal::kAmountNotPlain},
      // AFB 160 has no currency field: banks read its amounts as euros.
      {"MOA+9:1000:XPF", std::nullopt, Refusal::kNotEuro},
      {"MOA+9:1000.00:JPY", std::nullopt, Refusal::kNotEuro},
      {"MOA+9:12.50:USD", std::nullopt, Refusal::kNotEuro},
      {"MOA+9:12.50:eur", std::nullopt, Refusal::kNotEuro},
      // An amount or currency longer than its element keeps its place, and refuses.
      {"MOA+9:000000000000000001001.01:EUR", std::nullopt, Refusal::kValueCut},
      {"MOA+9:1001.01:EURO", std::nullopt, Refusal::kValueCut},
      {"MOA+9:000000000001001.01:EUR", "0000000000100101"},  // 18 characters: fits
  };
  for (const Case& c : cases) {
    Refusal why = Refusal::kNone;
    const auto r = paymentFor(c.moa, kFii, nullptr, &why);
    // Compares whether there is a record before either value is used. The guard below then keeps a
    // wrong outcome from reading an empty optional, and the loop goes on to the next row.
    EXPECT_EQ(r.has_value(), c.digits.has_value()) << c.moa;
    EXPECT_EQ(why, c.why) << c.moa;
    if (r && c.digits) {
      EXPECT_EQ(field(*r, 103, 16), *c.digits) << c.moa;
    }
  }
}

// An IBAN is judged in steps, and the rows show the order: lower case, check digits, country, then
// the RIB key inside it. FR49 with key 44 has valid IBAN check digits and still fails on the key,
// whose right value is 43. Values that do not look like an IBAN must have the form of a RIB.
TEST(Afb160Records, OnlyFrenchRibsAndIbansWhoseChecksHoldAreWritten) {
  struct Case {
    const char* account;
    std::optional<std::string> pieces;  // positions 87-102 and 150-154; nullopt: refused
    Refusal why = Refusal::kNone;
  };
  // The two literals of an accepted row join into one string of 21 characters: branch and account
  // number, then the bank. FR76 30004 00003 12345678901 43 thus gives 0000312345678901 and 30004.
  // A Monaco IBAN has the same inner layout and is accepted too.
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
      {"30004012345678901234518",
       "0123456789012345"
       "30004"},  // a RIB with its key
      {"300040123456789012345",
       "0123456789012345"
       "30004"},  // without it
      {"3000400003ABCDEFGHIJK10",
       "00003ABCDEFGHIJK"
       "30004"},  // letters in the account
      // IBANs: the check digits, then the country.
      {"FR7730004000031234567890143", std::nullopt, Refusal::kIbanCheckFails},
      {"FR763000400003123456789014", std::nullopt, Refusal::kIbanCheckFails},       // 26 characters
      {"FR76300040000312345678901431234567890", std::nullopt, Refusal::kValueCut},  // 37
      {"DE89370400440532013000", std::nullopt, Refusal::kForeignIban},
      {"MT84MALT011000012345MTLCAST001S", std::nullopt, Refusal::kForeignIban},
      {"FR4930004000031234567890144", std::nullopt, Refusal::kRibKeyWrong},  // IBAN holds
      // Other values must be RIBs.
      {"30004000031234567890144", std::nullopt, Refusal::kRibKeyWrong},
      {"12345678", std::nullopt, Refusal::kNotRib},
      {"", std::nullopt, Refusal::kNotRib},
      {"30004 00003 12345678901 43",
       "0000312345678901"
       "30004"},                                                    // spaces: written without them
      {"FR221234567890", std::nullopt, Refusal::kIbanCheckFails},   // shorter than 15
      {"300020055A0000157845Z84", std::nullopt, Refusal::kNotRib},  // a letter in the branch
      {"3000A000031234567890143", std::nullopt, Refusal::kNotRib},  // a letter in the bank
      {"30004000031234567890a43", std::nullopt, Refusal::kNotRib},  // lower case
      {"300040000312345678901AB", std::nullopt, Refusal::kNotRib},  // a key of letters
      {"fr7630004000031234567890143", std::nullopt, Refusal::kIbanLowerCase},
      {"Fr7630004000031234567890143", std::nullopt, Refusal::kIbanLowerCase},
      {"FR2830004000031234567890134", std::nullopt, Refusal::kRibKeyWrong},  // IBAN holds
      {"AB1C30004000031234567890143", std::nullopt, Refusal::kNotRib},       // not IBAN-like
  };
  for (const Case& c : cases) {
    const std::string fii = std::string("FII+BF+") + c.account + ":NAME";
    Refusal why = Refusal::kNone;
    const auto r = paymentFor("MOA+9:1.00:EUR", fii, nullptr, &why);
    EXPECT_EQ(r.has_value(), c.pieces.has_value()) << c.account;
    EXPECT_EQ(why, c.why) << c.account;
    if (r && c.pieces) {
      // Joins the two separate fields in the order the table writes them.
      EXPECT_EQ(std::string(field(*r, 87, 16)) + std::string(field(*r, 150, 5)), *c.pieces)
          << c.account;
    }
  }
  // The header reads the batch account by the same rules.
  SegmentImages images;
  BuilderState builders;
  // A valid date is needed although the test is about accounts, or the header could not be written
  // at the end.
  images.dtmImage = imageOf<DtmImage>("DTM+137:20040709:102");
  images.batchFiiImage = imageOf<FiiImage>("FII+OR+DE89370400440532013000:ACME");
  BuiltRecords records;
  EXPECT_FALSE(buildHeader160(images, builders, records));
  EXPECT_EQ(records.refusal, Refusal::kForeignIban);
  images.batchFiiImage = imageOf<FiiImage>("FII+OR+30004000031234567890144:ACME");
  EXPECT_FALSE(buildHeader160(images, builders, records));
  EXPECT_EQ(records.refusal, Refusal::kRibKeyWrong);
  images.batchFiiImage = imageOf<FiiImage>("FII+OR+FR7630004000031234567890143:ACME");
  // The same BuiltRecords has just carried two refusals, so this also shows that a builder starts
  // its count afresh.
  const std::string header = built(buildHeader160(images, builders, records), records);
  EXPECT_EQ(field(header, 87, 16), "0000312345678901");
  EXPECT_EQ(field(header, 150, 5), "30004");
}

// Separates two reasons: kNotDate for a value that names no day, kDateFormat for a format the
// header does not take. The order's BGM stays unset throughout, which the header accepts.
TEST(Afb160Records, TheHeaderNeedsARealDate) {
  SegmentImages images;
  BuilderState builders;
  images.batchFiiImage = imageOf<FiiImage>(kFii);
  // Month 13, 29 February in a year that is not a leap year, and no value at all.
  for (const char* dtm : {"DTM+137:20261341:102", "DTM+137:20250229:102", "DTM+137::102"}) {
    images.dtmImage = imageOf<DtmImage>(dtm);
    BuiltRecords records;
    EXPECT_FALSE(buildHeader160(images, builders, records)) << dtm;
    EXPECT_EQ(records.refusal, Refusal::kNotDate) << dtm;
    EXPECT_EQ(records.count, 0) << dtm;
  }
  // Both are real dates, but in formats with a two-digit year, so the format is what gets refused.
  for (const char* dtm : {"DTM+137:261218:101", "DTM+137:2603051030:201"}) {
    images.dtmImage = imageOf<DtmImage>(dtm);
    BuiltRecords records;
    EXPECT_FALSE(buildHeader160(images, builders, records)) << dtm;
    EXPECT_EQ(records.refusal, Refusal::kDateFormat) << dtm;
  }
  images.dtmImage = imageOf<DtmImage>("DTM+137:202612181530:203");  // its first 8: a date
  BuiltRecords records;
  // 18 December 2026 becomes 18, 12 and 6; the time 1530 is not written.
  EXPECT_EQ(field(built(buildHeader160(images, builders, records), records), 26, 5), "18126");
  // The batch's execution date goes in its place, checked alike.
  images.batchDtmImage = imageOf<DtmImage>("DTM+203:20261221:102");
  // The message date is still set to the 18th, so 21126 proves that the execution date takes
  // precedence.
  EXPECT_EQ(field(built(buildHeader160(images, builders, records), records), 26, 5), "21126");
  images.batchDtmImage = imageOf<DtmImage>("DTM+203:20261232:102");
  EXPECT_FALSE(buildHeader160(images, builders, records));
  // The execution date has reasons of its own, so a report can tell which of the two dates is
  // wrong.
  EXPECT_EQ(records.refusal, Refusal::kExecutionNotDate);
  images.batchDtmImage = imageOf<DtmImage>("DTM+203:2612211030:201");
  EXPECT_FALSE(buildHeader160(images, builders, records));
  EXPECT_EQ(records.refusal, Refusal::kExecutionDateFormat);
}

// A message function of 9, or none, passes as an original, while 1, 7 and 31 are refused. An
// account may leave its currency out, but one that is named must be the euro.
TEST(Afb160Records, TheHeaderRefusesAnOrderThatIsNoOriginalOrAnAccountInAnotherCurrency) {
  SegmentImages images;
  BuilderState builders;
  images.dtmImage = imageOf<DtmImage>("DTM+137:20040709:102");
  const struct {
    const char* bgm;
    const char* fii;
    Refusal why;
  } cases[] = {
      {"BGM+452+ORD1+9", "FII+OR+30004012345678901234518:ACME", Refusal::kNone},
      {"BGM+452+ORD1", "FII+OR+30004012345678901234518:ACME:X:EUR", Refusal::kNone},
      {"BGM+452+ORD1+1", "FII+OR+30004012345678901234518:ACME", Refusal::kNotOriginal},
      {"BGM+452+ORD1+7", "FII+OR+30004012345678901234518:ACME", Refusal::kNotOriginal},
      {"BGM+452+ORD1+31", "FII+OR+30004012345678901234518:ACME", Refusal::kNotOriginal},
      {"BGM+452+ORD1+9", "FII+OR+30004012345678901234518:ACME:X:USD", Refusal::kAccountNotEuro},
      {"BGM+452+ORD1+9", "FII+OR+30004012345678901234518", Refusal::kNameBlank},
  };
  for (const auto& c : cases) {
    images.bgmImage = imageOf<BgmImage>(c.bgm);
    images.batchFiiImage = imageOf<FiiImage>(c.fii);
    BuiltRecords records;
    // The expected result follows from the reason: a row with kNone must be written, and the
    // others must not.
    EXPECT_EQ(buildHeader160(images, builders, records), c.why == Refusal::kNone) << c.bgm << c.fii;
    EXPECT_EQ(records.refusal, c.why) << c.bgm << " " << c.fii;
    if (c.why == Refusal::kNone) {  // the euro, whether the account names it or not
      EXPECT_EQ(field({records.bytes.data(), 160}, 83, 1), "E") << c.fii;
    }
  }
  // The ordering party's name comes from the batch's NAD when the FII gives none.
  images.batchFiiImage = imageOf<FiiImage>("FII+OR+30004012345678901234518");
  images.batchNadImage = imageOf<NadImage>("NAD+OY++ACME SA:12 RUE DE LA PAIX");
  BuiltRecords records;
  EXPECT_EQ(field(built(buildHeader160(images, builders, records), records), 31, 24),
            "ACME SA" + spaces(17));
  // The NAD's separate name element is preferred to the first line of its free-form name and
  // address.
  images.batchNadImage = imageOf<NadImage>("NAD+OY++ACME SA:12 RUE DE LA PAIX+ACME INDUSTRIES");
  EXPECT_EQ(field(built(buildHeader160(images, builders, records), records), 31, 24),
            "ACME INDUSTRIES" + spaces(9));
  // A control byte in a placed value refuses the record.
  images.batchNadImage = imageOf<NadImage>("NAD+OY+++ACME\nSA");
  EXPECT_FALSE(buildHeader160(images, builders, records));
  EXPECT_EQ(records.refusal, Refusal::kControlByte);
}

// The sum is built from real payments: 1000.25, 25.50 and 7 make 1032.75, the figure the first row
// declares.
TEST(Afb160Records, TheTotalMustEqualThePaymentsWritten) {
  BuilderState builders;
  for (const char* moa : {"MOA+9:1000.25:EUR", "MOA+9:25,5:EUR", "MOA+9:7:EUR"}) {
    // Stops the test on failure, because with a payment missing from the sum the rows below would
    // mean nothing.
    ASSERT_TRUE(paymentFor(moa, kFii, &builders)) << moa;
  }
  // A tenth of a cent is refused after the sum has begun; had it been added, 1032.75 would no
  // longer match.
  ASSERT_FALSE(paymentFor("MOA+9:0.001:EUR", kFii, &builders));  // refused: not in the sum
  const struct {
    const char* moa;
    // Decimals may differ if the value is the same, as in 1032.7500. A difference of 5 cents,
    // another currency, a cut amount or currency, and a blank amount are refused.
    bool written;
  } cases[] = {{"MOA+9:1032.75:EUR", true},   {"MOA+9:1032.7500:EUR", true},
               {"MOA+9:1032.70:EUR", false},  {"MOA+9:1032.75:USD", false},
               {"MOA+9:1032.75:EURO", false}, {"MOA+9:0000000000000001032.75:EUR", false},
               {"MOA+9::EUR", false}};
  for (const auto& c : cases) {
    SegmentImages images;
    images.linMoaImage = imageOf<MoaImage>(c.moa);
    // A copy for each row, so that no row can change the sum the next one is compared with.
    BuilderState kept = builders;
    BuiltRecords records;
    EXPECT_EQ(buildTotal160(images, kept, records), c.written) << c.moa;
  }
  // Here a missing amount is accepted, unlike the last row above, because the sum it stands
  // against is zero as well.
  SegmentImages images;  // no payments and no batch MOA: zero against zero
  BuilderState none;
  BuiltRecords records;
  EXPECT_EQ(field(built(buildTotal160(images, none, records), records), 103, 16),
            std::string(16, '0'));
}

}  // namespace
}  // namespace remitconv
