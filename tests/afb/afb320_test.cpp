/*
 * The tests feed hand-written EDIFACT segments, parsed into images, to the AFB 320 builders and
 * compare the resulting 320-character records by position, counted from 1, and length. One builder
 * state runs through a test: the header is kept in it for the total, each accepted payment moves
 * the record number on and adds to the sum, and the total is checked against that sum. The order
 * of calls therefore decides what a test sees. Refused input is checked by its reason, and in
 * several tests also by the record count or by the state left behind.
 */
#include "afb/afb320.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/interchange.hpp"

namespace remitconv {
namespace {

using testing::field;
using testing::imageOf;
using testing::spaces;

// GoogleTest makes a new fixture for each test, so images and builder state start afresh every
// time. Within one test they persist, and a helper's changes are seen by the calls after it.
class Afb320Records : public ::testing::Test {
 protected:
  // Sets up a batch that the header builder accepts, so that a test need replace only the segment
  // it is about. The payment's own FII, MOA and RFF are left unset here; transaction() fills them.
  Afb320Records() {
    images.dtmImage = imageOf<DtmImage>("DTM+137:20040709:102");
    images.bgmImage = imageOf<BgmImage>("BGM+452+PAYORDER0001234567+9");
    images.linMoaImage = imageOf<MoaImage>("MOA+9:1500.25:EUR");
    // The account is written in groups with spaces, and the element after the BIC's qualifiers
    // names no currency. The header test relies on both.
    images.batchFiiImage = imageOf<FiiImage>(
        "FII+OR+3000 4012 3456 7890 1234 518:ACME INDUSTRIES "
        "SA+BNPAFRPPXXX:25:5::::BNP:PARIS+FR");
    images.nadImage = imageOf<NadImage>("NAD+BE+++BENEFICIARY:1 AVENUE FOCH+LYON++69006+FR+DE");
  }

  // Builds record 03 and moves the state on, so tests also call it just for that effect and drop
  // the text. The refusal is cast to a number because a scoped enum does not print itself.
  std::string header() {
    BuiltRecords records;
    EXPECT_TRUE(buildHeader320(images, builders, records)) << static_cast<int>(records.refusal);
    EXPECT_EQ(records.count, 1);
    return {records.bytes.data(), 320};
  }

  // Records 04 and 05 for a transaction with this FII and amount.
  std::string transaction(std::string_view fii, std::string_view moa = "MOA+9:1000.25:EUR") {
    // These four images stay set after the call. Tests that then call buildTransaction320 directly
    // rely on them and replace just the segment under test.
    images.fiiImage = imageOf<FiiImage>(fii);
    images.seqMoaImage = imageOf<MoaImage>(moa);
    images.rffImage = imageOf<RffImage>("RFF+CR:INVOICE0001-WITH-A-LONG-TAIL");
    images.nadImage = imageOf<NadImage>("NAD+BE+++BENEFICIARY:1 AVENUE FOCH+LYON++69006+FR+DE");
    BuiltRecords records;
    // A refusal comes back as an empty string, which tests compare against. The reason is lost
    // here, so a test that wants it calls the builder itself.
    if (!buildTransaction320(images, builders, records)) return {};
    EXPECT_EQ(records.count, 2);
    // Both records lie back to back in one string: position p of record 05 is 320 + p.
    return {records.bytes.data(), 640};
  }

  // Record 08 for a batch that declares this total.
  std::string total(std::string_view moa) {
    // This replaces the batch's MOA, which also gives the batch's currency to any payment built
    // afterwards.
    images.linMoaImage = imageOf<MoaImage>(moa);
    BuiltRecords records;
    EXPECT_TRUE(buildTotal320(images, builders, records));
    return {records.bytes.data(), 320};
  }

  SegmentImages images;
  // Carries the last record number, the kept header and the sum of the payments from one builder
  // call to the next.
  BuilderState builders;
};

TEST_F(Afb320Records, HeaderCarriesDateAccountAndOrderReference) {
  const std::string r = header();
  EXPECT_EQ(field(r, 1, 10), "03PI000001");
  EXPECT_EQ(field(r, 11, 8), "20040709");
  EXPECT_EQ(field(r, 19, 35), "ACME INDUSTRIES SA" + spaces(17));
  EXPECT_EQ(field(r, 54, 119), spaces(119));  // fields 6 and 7
  // The BGM reference has 18 characters and its field 16, so the last two, "67", are dropped
  // without a refusal.
  EXPECT_EQ(field(r, 173, 16), "PAYORDER00012345");
  EXPECT_EQ(field(r, 189, 11), "BNPAFRPPXXX");
  EXPECT_EQ(field(r, 200, 1), "0");
  EXPECT_EQ(field(r, 201, 34), "30004012345678901234518" + spaces(11));  // without its spaces
  EXPECT_EQ(field(r, 235, 3), "   ");                                    // no currency in element 5
  EXPECT_EQ(field(r, 238, 70), spaces(70));
  // The eight digits at the end are the message date again; the fixture sets no separate execution
  // date for the batch.
  EXPECT_EQ(field(r, 308, 10), "1120040709");
  EXPECT_EQ(field(r, 318, 3), "EUR");
  // The state must keep the header exactly as written, because the total record repeats parts of
  // it.
  EXPECT_EQ(std::string(builders.fixed.header.data(), 320), r);
}

// A payment takes two numbers, one for each of its records: the header is 1, the payments 2-3 and
// 4-5, the total 6. The declared total must be 2 x 1000.25 = 2000.50, or no record 08 would be
// built to number.
TEST_F(Afb320Records, PaymentRecordsAreNumberedOnFromTheHeader) {
  header();
  const std::string first =
      transaction("FII+BF+FR7630004000031234567890143:BENEF+CRLYFRPPXXX:25:5");
  EXPECT_EQ(field(first, 1, 10), "04PI000002");
  EXPECT_EQ(field(first, 321, 10), "05PI000003");
  const std::string second =
      transaction("FII+BF+FR7630004000031234567890143:BENEF+CRLYFRPPXXX:25:5");
  EXPECT_EQ(field(second, 1, 10), "04PI000004");
  EXPECT_EQ(field(second, 321, 10), "05PI000005");
  EXPECT_EQ(field(total("MOA+9:2000.50:EUR"), 1, 10), "08PI000006");
}

TEST_F(Afb320Records, Record04CarriesAccountReferenceAndAmount) {
  const std::string r =
      transaction("FII+BF+FR7630004000031234567890143:BENEFICIARY 1+CRLYFRPPXXX:25:5");
  EXPECT_EQ(field(r, 11, 1), "0");
  EXPECT_EQ(field(r, 12, 34), "FR7630004000031234567890143" + spaces(7));
  // The name comes from the FII, "BENEFICIARY 1", although the NAD has one too, "BENEFICIARY".
  EXPECT_EQ(field(r, 46, 35), "BENEFICIARY 1" + spaces(22));
  EXPECT_EQ(field(r, 81, 122), spaces(122));
  // The NAD gives two countries, FR and then DE, and it is the last that is written.
  EXPECT_EQ(field(r, 203, 2), "DE");  // NAD element 24
  EXPECT_EQ(field(r, 205, 16), "INVOICE0001-WITH");
  EXPECT_EQ(field(r, 221, 5), "T    ");
  // Fourteen digits of minor units, then one digit for the number of decimals: 1000.25 EUR is
  // 100025 followed by 2.
  EXPECT_EQ(field(r, 226, 15), "000000001000252");
  EXPECT_EQ(field(r, 241, 80), spaces(80));
}

TEST_F(Afb320Records, Record04WritesTheAmountInTheMinorUnitOfTheBatchCurrency) {
  struct Case {
    const char* batch;
    const char* payment;
    const char* positions226to240;
  };
  // The batch's currency sets the number of decimals. 1500.5 is filled up to 150050 with 2, and
  // having no currency of its own it takes the batch's EUR. 1500.000 JPY loses its zeros and
  // becomes 1500 with 0, and 1.0001 CLF becomes 10001 with 4.
  const Case cases[] = {
      {"MOA+9:1:EUR", "MOA+9:1500:EUR", "000000001500002"},
      {"MOA+9:1:EUR", "MOA+9:1500.5", "000000001500502"},
      {"MOA+9:1:JPY", "MOA+9:1500.000:JPY", "000000000015000"},
      {"MOA+9:1:KWD", "MOA+9:1.5:KWD", "000000000015003"},
      {"MOA+9:1:CLF", "MOA+9:1.0001:CLF", "000000000100014"},
  };
  for (const Case& c : cases) {
    images.linMoaImage = imageOf<MoaImage>(c.batch);
    EXPECT_EQ(field(transaction("FII+BF+ACC", c.payment), 226, 15), c.positions226to240)
        << c.batch << " " << c.payment;
  }
  // A digit that the minor unit would lose, and a tenth decimal, are refused.
  images.linMoaImage = imageOf<MoaImage>("MOA+9:1:EUR");
  // Nine decimals are still read as an amount and then fail on the euro's two; ten are refused
  // earlier, as too many. 0.00 is a readable amount, refused for being zero.
  for (const auto& [moa, why] : {std::pair{"MOA+9:1.123456789:EUR", Refusal::kNotInMinorUnits},
                                 std::pair{"MOA+9:1.1234567890:EUR", Refusal::kTooManyDecimals},
                                 std::pair{"MOA+9:0.00:EUR", Refusal::kAmountZero}}) {
    images.seqMoaImage = imageOf<MoaImage>(moa);
    BuiltRecords records;
    EXPECT_FALSE(buildTransaction320(images, builders, records)) << moa;
    EXPECT_EQ(records.refusal, why) << moa;
  }
}

// This account has 31 characters, so three spaces fill the field of 34.
TEST_F(Afb320Records, Record04TakesTheWholeAccountOfThirtyFourCharacters) {
  const std::string r = transaction("FII+BF+MT84MALT011000012345MTLCAST001S:NAME");
  EXPECT_EQ(field(r, 12, 34), "MT84MALT011000012345MTLCAST001S" + spaces(3));
  // 35 characters are refused rather than cut.
  images.fiiImage = imageOf<FiiImage>("FII+BF+ACCOUNT-0001-0012-0012-0002-3000ABC:NAME");
  BuiltRecords records;
  EXPECT_FALSE(buildTransaction320(images, builders, records));
  EXPECT_EQ(records.refusal, Refusal::kAccountTooLong);
}

TEST_F(Afb320Records, APaymentWhoseAmountCannotBeWrittenBuildsNothing) {
  struct Case {
    const char* moa;
    Refusal refusal;
  };
  // The last amount has 15 digits, and euros add two for the cents: 17 digits do not fit the
  // field's 14. "1.000,25" fails on its second separator, as a thousands separator is not
  // accepted.
  const Case cases[] = {
      {"MOA+9:-1000.25:EUR", Refusal::kAmountNotPlain},
      {"MOA+9:1.000,25:EUR", Refusal::kAmountNotPlain},
      {"MOA+9:1OOO:EUR", Refusal::kAmountNotPlain},
      {"MOA+9:,:EUR", Refusal::kAmountNotPlain},
      {"MOA+9::EUR", Refusal::kAmountNotPlain},  // no amount at all
      {"MOA+9:1.1234567890:EUR", Refusal::kTooManyDecimals},
      {"MOA+9:123456789012345:EUR", Refusal::kAmountTooLarge},
  };
  header();
  for (const Case& c : cases) {
    // The payment's FII is still empty in this test, so these refusals also show that the amount
    // is judged before the account.
    images.seqMoaImage = imageOf<MoaImage>(c.moa);
    BuiltRecords records;
    EXPECT_FALSE(buildTransaction320(images, builders, records)) << c.moa;
    EXPECT_EQ(records.count, 0) << c.moa;
    EXPECT_EQ(records.refusal, c.refusal) << c.moa;
  }
  // A refused payment must leave no trace: the number stays at the header's 1 and the sum at zero.
  // Otherwise the next record would skip a number and the total would no longer match.
  EXPECT_EQ(builders.fixed.recordNumber, 1);
  EXPECT_EQ(builders.paymentSum, ExactAmount{});
}

TEST_F(Afb320Records, APaymentOfAnotherCurrencyThanTheBatchBuildsNothing) {
  struct Case {
    const char* batch;
    std::vector<const char*> payments;  // the last one is refused, all before it written
    bool lastWritten;
  };
  // A payment without a currency counts as one in the batch's currency and is written. One that
  // names a currency must match it exactly, so "eur" is refused in an EUR batch.
  const std::vector<Case> cases = {
      {"MOA+9:1:EUR", {"MOA+9:1:EUR", "MOA+9:1", "MOA+9:1:GBP"}, false},
      {"MOA+9:1:EUR", {"MOA+9:1:eur"}, false},  // compared byte for byte
      {"MOA+9:1:EUR", {"MOA+9:1:E R"}, false},
      {"MOA+9:1:USD", {"MOA+9:1", "MOA+9:1:USD", "MOA+9:1:EUR"}, false},
  };
  for (const Case& c : cases) {
    images.linMoaImage = imageOf<MoaImage>(c.batch);
    images.batchFiiImage = imageOf<FiiImage>("FII+OR+30004012345678901234518:ACME");
    // Each case is a batch of its own, so numbers and sum start again.
    builders = BuilderState{};
    header();
    for (std::size_t i = 0; i < c.payments.size(); ++i) {
      const bool last = i + 1 == c.payments.size();
      const std::string records = transaction("FII+BF+ACC", c.payments[i]);
      EXPECT_EQ(records.empty(), last && !c.lastWritten) << c.batch << " " << c.payments[i];
    }
  }
  // The loop sees just that nothing was built; this call checks the reason. The images still hold
  // the last case, a USD batch, so GBP does not match.
  BuiltRecords records;
  images.seqMoaImage = imageOf<MoaImage>("MOA+9:1:GBP");
  EXPECT_FALSE(buildTransaction320(images, builders, records));
  EXPECT_EQ(records.refusal, Refusal::kCurrencyMismatch);
}

TEST_F(Afb320Records, ValuesLongerThanTheirElementAndUnusableAccountsBuildNothing) {
  struct Case {
    const char* moa;
    const char* fii;
    Refusal refusal;
  };
  // Length is judged on the text, not the value: 1001.01 behind enough leading zeros is refused as
  // cut. An account of 36 characters is cut by the parse, while one of 35 is read whole and then
  // found too long for the record's 34. In the last row the IBAN's check digits hold, since 28
  // fits this account, so the RIB key is what fails: 34 where 43 is right.
  const Case cases[] = {
      {"MOA+9:000000000000000001001.01:EUR", "FII+BF+ACC", Refusal::kValueCut},
      {"MOA+9:0000000000000001001.01:EUR", "FII+BF+ACC", Refusal::kValueCut},  // 19
      {"MOA+9:1001.01:EURO", "FII+BF+ACC", Refusal::kValueCut},
      {"MOA+9:1001.01:EUR", "FII+BF+123456789012345678901234567890123456", Refusal::kValueCut},
      {"MOA+9:1001.01:EUR", "FII+BF", Refusal::kAccountBlank},
      {"MOA+9:1001.01:EUR", "FII+BF+   :NAME", Refusal::kAccountBlank},
      {"MOA+9:1001.01:EUR", "FII+BF+FR7730004000031234567890143", Refusal::kIbanCheckFails},
      {"MOA+9:1001.01:EUR", "FII+BF+DE88370400440532013000", Refusal::kIbanCheckFails},
      {"MOA+9:1001.01:EUR", "FII+BF+GB82WEST1234", Refusal::kIbanCheckFails},  // too short
      {"MOA+9:1001.01:EUR", "FII+BF+GB82WEST123456987654-32", Refusal::kIbanCheckFails},
      {"MOA+9:1001.01:EUR", "FII+BF+12345678901234567890123456789012345", Refusal::kAccountTooLong},
      {"MOA+9:1001.01:EUR", "FII+BF+gb82WEST12345698765432", Refusal::kIbanLowerCase},
      {"MOA+9:1001.01:EUR", "FII+BF+Fr7630004000031234567890143", Refusal::kIbanLowerCase},
      {"MOA+9:1001.01:EUR", "FII+BF+FR76300040000312345678901430", Refusal::kFrenchIbanLength},
      {"MOA+9:1001.01:EUR", "FII+BF+FR2830004000031234567890134", Refusal::kRibKeyWrong},
  };
  header();
  for (const Case& c : cases) {
    images.seqMoaImage = imageOf<MoaImage>(c.moa);
    images.fiiImage = imageOf<FiiImage>(c.fii);
    BuiltRecords records;
    EXPECT_FALSE(buildTransaction320(images, builders, records)) << c.moa << " " << c.fii;
    EXPECT_EQ(records.count, 0) << c.moa << " " << c.fii;
    EXPECT_EQ(records.refusal, c.refusal) << c.moa << " " << c.fii;
  }
  // The same values that fit: 18 characters of amount, 35 of account, an IBAN that holds,
  // a value that only looks like one.
  for (const char* fii : {"FII+BF+1234567890123456789012345678901234",
                          "FII+BF+GB82 WEST 1234 5698 7654 32", "FII+BF+AB1C2345"}) {
    // The IBAN is checked without its spaces. "AB1C2345" has no two digits after its two letters,
    // so it passes as a plain account number with no IBAN check.
    EXPECT_FALSE(transaction(fii, "MOA+9:000000000001001.01:EUR").empty()) << fii;
  }
}

TEST_F(Afb320Records, TheHeaderRefusesWhatItCannotCarry) {
  struct Case {
    const char* dtm;
    const char* moa;
    const char* fii;
    Refusal refusal;
  };
  // 1900 was no leap year, while 29 February 2000 is accepted further down. A date without a
  // format code is read as CCYYMMDD. Unlike a payment, the batch must name its currency. Rows with
  // just "ACC" lack a name as well, yet expect a date or currency refusal, so those checks come
  // before the name's. "12345678" must be a RIB because its bank is in FR; "ACC" with a bank in DE
  // is accepted below.
  const Case cases[] = {
      {"DTM+137:20261341:102", "MOA+9:1:EUR", "FII+OR+ACC", Refusal::kNotDate},
      {"DTM+137:20260230:102", "MOA+9:1:EUR", "FII+OR+ACC", Refusal::kNotDate},
      {"DTM+137:19000229:102", "MOA+9:1:EUR", "FII+OR+ACC", Refusal::kNotDate},
      {"DTM+137:261218:101", "MOA+9:1:EUR", "FII+OR+ACC", Refusal::kDateFormat},
      {"DTM+137:2603051030:201", "MOA+9:1:EUR", "FII+OR+ACC", Refusal::kDateFormat},
      {"DTM+137:20261218", "MOA+9:1:XAU", "FII+OR+ACC", Refusal::kNotIsoCurrency},
      {"DTM+137:20261218", "MOA+9:1:eur", "FII+OR+ACC", Refusal::kNotIsoCurrency},
      {"DTM+137:20261218", "MOA+9:1", "FII+OR+ACC", Refusal::kNotIsoCurrency},
      {"DTM+137:20261218:102", "MOA+9:1:EUR", "FII+OR+ACC:ACME+BNPAFRPP1+DE",
       Refusal::kBicMalformed},
      {"DTM+137:20261218:102", "MOA+9:1:EUR", "FII+OR+ACC:   ++DE", Refusal::kNameBlank},
      {"DTM+137:2026121A:102", "MOA+9:1:EUR", "FII+OR+ACC", Refusal::kNotDate},
      {"DTM+137:20261218:102", "MOA+9:1:EURO", "FII+OR+ACC", Refusal::kValueCut},
      {"DTM+137:20261218:102", "MOA+9:1:EUR", "FII+OR+:ACME", Refusal::kAccountBlank},
      {"DTM+137:20261218:102", "MOA+9:1:EUR", "FII+OR+FR7730004000031234567890143:ACME",
       Refusal::kIbanCheckFails},
      {"DTM+137:20261218:102", "MOA+9:1:EUR", "FII+OR+30004012345678901234519:ACME",
       Refusal::kRibKeyWrong},
      {"DTM+137:20261218:102", "MOA+9:1:EUR", "FII+OR+12345678:ACME++FR", Refusal::kNotRib},
  };
  images.batchNadImage = NadImage{};  // the batch names its party in the FII alone
  for (const Case& c : cases) {
    images.dtmImage = imageOf<DtmImage>(c.dtm);
    images.linMoaImage = imageOf<MoaImage>(c.moa);
    images.batchFiiImage = imageOf<FiiImage>(c.fii);
    BuiltRecords records;
    EXPECT_FALSE(buildHeader320(images, builders, records)) << c.dtm << c.moa << c.fii;
    EXPECT_EQ(records.refusal, c.refusal) << c.dtm << c.moa << c.fii;
  }
  // The header does not convert the total: an overlong total is the total record's matter.
  images.dtmImage = imageOf<DtmImage>("DTM+137:20000229:102");
  images.linMoaImage = imageOf<MoaImage>("MOA+9:000000000000000001001.01:EUR");
  images.batchFiiImage = imageOf<FiiImage>("FII+OR+ACC:ACME++DE");
  EXPECT_EQ(field(header(), 318, 3), "EUR");
  BuiltRecords records;
  EXPECT_FALSE(buildTotal320(images, builders, records));
  EXPECT_EQ(records.refusal, Refusal::kValueCut);
}

// The payments add up to 1000.25 + 25.5 + 7 = 1032.75, the comma being read as a decimal
// separator. Totals are compared by value, so 1032.750 matches too. An empty total stands for zero
// and fails here because payments were written.
TEST_F(Afb320Records, TheTotalMustEqualThePaymentsWritten) {
  header();
  transaction("FII+BF+ACC", "MOA+9:1000.25:EUR");
  transaction("FII+BF+ACC", "MOA+9:25,5:EUR");
  transaction("FII+BF+ACC", "MOA+9:7:EUR");
  const struct {
    const char* moa;
    bool written;
  } cases[] = {{"MOA+9:1032.75:EUR", true},
               {"MOA+9:1032.750:EUR", true},
               {"MOA+9:1032.70:EUR", false},
               {"MOA+9:-1032.75:EUR", false},
               {"MOA+9::EUR", false}};
  for (const auto& c : cases) {
    images.linMoaImage = imageOf<MoaImage>(c.moa);
    // Building a total changes the state, so each case works on a copy and starts from the same
    // three payments.
    BuilderState kept = builders;
    BuiltRecords records;
    EXPECT_EQ(buildTotal320(images, kept, records), c.written) << c.moa;
    EXPECT_EQ(records.count, c.written ? 1 : 0) << c.moa;
  }
  // A batch without payments declares zero, or nothing, which stands for zero.
  BuilderState none;
  // No header was built into this state, so just the outcome is checked here, and the amount field
  // further down.
  for (const char* moa : {"MOA+9:0.00:EUR", "MOA+9::EUR"}) {
    images.linMoaImage = imageOf<MoaImage>(moa);
    BuiltRecords records;
    BuilderState kept = none;
    EXPECT_TRUE(buildTotal320(images, kept, records)) << moa;
  }
  images.linMoaImage = MoaImage{};  // no MOA in the batch group at all
  BuiltRecords records;
  EXPECT_TRUE(buildTotal320(images, none, records));
  EXPECT_EQ(field({records.bytes.data(), 320}, 254, 18), std::string(18, '0'));
}

TEST_F(Afb320Records, RecordNumbersEndAt999999) {
  images.linMoaImage = imageOf<MoaImage>("MOA+9:1000.25:EUR");
  // Setting the counter by hand replaces a million records: the next payment takes 999997 and
  // 999998.
  builders.fixed.recordNumber = 999996;
  EXPECT_EQ(field(transaction("FII+BF+ACC"), 1, 10), "04PI999997");
  EXPECT_EQ(transaction("FII+BF+ACC"), "");  // 05 would be numbered 1000000
  // The refused payment takes no number, not even the 999999 that its record 04 could have had,
  // and adds nothing to the sum. The total can thus still take 999999 and match the one payment of
  // 1000.25.
  EXPECT_EQ(builders.fixed.recordNumber, 999998);
  BuiltRecords records;
  ASSERT_TRUE(buildTotal320(images, builders, records));
  EXPECT_EQ(field({records.bytes.data(), 320}, 1, 10), "08PI999999");
  EXPECT_FALSE(buildTotal320(images, builders, records));  // a second total: 1000000
  EXPECT_EQ(records.refusal, Refusal::kRecordNumbersExhausted);
}

TEST_F(Afb320Records, Record05NamesTheBankByBicByNameAndPlaceOrByBranch) {
  struct Case {
    const char* fii;
    std::string positions46to161;
    const char* why;
  };
  const std::string name = "LCL LYON CENTRE, 18 RUE DE LA REPUB";  // 35 characters
  // The 116 positions are 105 for name and place and 11 for the BIC. With a BIC, name and place
  // stay blank. Without one, the place LYON covers the bank's name entirely, as its padding
  // overwrites the rest. A branch code is padded to 17 and covers "LCL LYON CENTRE, ", leaving the
  // 18 characters from "18 RUE" on: 17 + 18 + 70 = 105.
  const Case cases[] = {
      {"FII+BF+ACC+CRLYFRPPXXX:25:5::::LCL:LYON+FR", spaces(105) + "CRLYFRPPXXX",
       "code list 25, agency 5: the BIC in field 6"},
      {"FII+BF+ACC+CRLYFRPPXXX:25:17::::LCL:LYON", spaces(105) + "CRLYFRPPXXX",
       "agency 17 (SWIFT): the BIC too"},
      {"FII+BF+ACC+CRLYFRPPXXX:25:3::::LCL LYON CENTRE:LYON", "LYON" + spaces(101) + spaces(11),
       "another agency: element 13 over element 12"},
      {"FII+BF+ACC+:::BRANCH-0042:::LCL LYON CENTRE, 18 RUE DE LA REPUB",
       "BRANCH-0042      " + name.substr(17) + spaces(70) + spaces(11),
       "a branch: element 9 over the first 17 of element 12"},
  };
  for (const Case& c : cases) {
    const std::string r = transaction(c.fii);
    EXPECT_EQ(field(r, 320 + 46, 116), c.positions46to161) << c.why;
  }
}

TEST_F(Afb320Records, Record05CountryFromTheFiiOrElseTheNad) {
  // The two records look in opposite order: record 05 wants the bank's country and asks the FII
  // first, record 04 wants the beneficiary's and asks the NAD first.
  EXPECT_EQ(field(transaction("FII+BF+ACC+CRLYFRPP:25:5+FR"), 320 + 162, 2), "FR");
  EXPECT_EQ(field(transaction("FII+BF+ACC+CRLYFRPP:25:5"), 320 + 162, 2), "DE");
  // Record 04 takes the NAD's country, else the FII's; a beneficiary without any is refused.
  images.nadImage = imageOf<NadImage>("NAD+BE+++NAME");
  // The builder is called directly from here on, because transaction() would put back the NAD with
  // its countries.
  images.fiiImage = imageOf<FiiImage>("FII+BF+ACC++IT");
  BuiltRecords records;
  ASSERT_TRUE(buildTransaction320(images, builders, records));
  EXPECT_EQ(field({records.bytes.data(), 640}, 203, 2), "IT");
  images.fiiImage = imageOf<FiiImage>("FII+BF+ACC");
  EXPECT_FALSE(buildTransaction320(images, builders, records));
  EXPECT_EQ(records.refusal, Refusal::kCountryBlank);
  // The NAD still has no country, so the FII's is used for the beneficiary too. It must be two
  // capital letters; a longer code is not shortened.
  for (const char* fii : {"FII+BF+ACC++AUT", "FII+BF+ACC++F1", "FII+BF+ACC++fr"}) {
    images.fiiImage = imageOf<FiiImage>(fii);
    EXPECT_FALSE(buildTransaction320(images, builders, records)) << fii;
    EXPECT_EQ(records.refusal, Refusal::kCountryMalformed) << fii;
  }
}

TEST_F(Afb320Records, TotalIsTheHeaderWithTheBatchTotal) {
  // The payment and the later DTM change the images after the header was built. The total must
  // still show 2004, not 2099, which proves that it comes from the kept header.
  const std::string h = header();
  transaction(
      "FII+BF+OTHER ACCOUNT:OTHER NAME+CRLYFRPP:25:5");  // changes the images, not the header
  images.dtmImage = imageOf<DtmImage>("DTM+203:20991231:102");
  const std::string r = total("MOA+9:1000.25:EUR");
  EXPECT_EQ(field(r, 1, 10), "08PI000004");
  EXPECT_EQ(field(r, 11, 8), "20040709");
  EXPECT_EQ(field(r, 19, 140), spaces(140));
  // The range 159 to 188 includes the order reference at 173, which the total repeats; the
  // ordering party's name and the BIC are blanked.
  EXPECT_EQ(field(r, 159, 30), field(h, 159, 30));  // fields 6 and 7
  EXPECT_EQ(field(r, 189, 11), spaces(11));
  EXPECT_EQ(field(r, 200, 54), field(h, 200, 54));  // fields 9 to 12
  // Eighteen digits of minor units, 100025 for 1000.25 EUR, with no decimals digit after them,
  // unlike the amount in record 04.
  EXPECT_EQ(field(r, 254, 18), "000000000000100025");
  EXPECT_EQ(field(r, 272, 49), spaces(49));
}

}  // namespace
}  // namespace remitconv
