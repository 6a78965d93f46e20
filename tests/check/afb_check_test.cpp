// What remitconv-check finds in AFB files: it takes the converter's own output as clean, and
// finds each kind of damage a bank would refuse, naming the record and the positions.
#include "check/afb_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afb/field_names.hpp"
#include "afb/record_layouts.hpp"
#include "convert/formats.hpp"
#include "support/interchange.hpp"

namespace remitconv::check {
namespace {

// The converter's output for paymul(payments) in one format.
std::string converted(bool afb320, int payments) {
  testing::ScratchFolder folder;
  const auto input = folder.write("in.edi", testing::paymul(payments));
  const auto output = folder.path("out.afb");
  // The output path comes before the input path here, the reverse of the command line. Both are
  // plain character pointers, so swapping them would still compile.
  const ConversionResult result =
      afb320 ? convertToFormat(kAfb320Format, output.c_str(), input.c_str())
             : convertToFormat(kAfb160Format, output.c_str(), input.c_str());
  EXPECT_EQ(result, 0);
  return *testing::readFile(output);
}

// The format is found from the bytes themselves. If none is found, the test is marked as failed
// and goes on with AFB 320, so that no null pointer is followed.
FileReport check(const std::string& bytes, bool dump = false) {
  const OutputFormat* format = afbFormatOf(bytes);
  EXPECT_NE(format, nullptr);
  CheckOptions options;
  options.dump = dump;
  return checkAfbFile("out.afb", bytes, format != nullptr ? *format : kAfb320Format, options);
}

std::string allMessages(const std::vector<Finding>& findings) {
  std::string all;
  for (const Finding& f : findings) all += f.message + "\n";
  return all;
}

// Runs each of its tests once per format: true is AFB 320, false is AFB 160. Three payments give 8
// records in AFB 320 (header, a 04 and an 05 for each payment, total) and 5 in AFB 160, where a
// payment takes one record.
class AfbChecks : public ::testing::TestWithParam<bool> {
 protected:
  bool afb320() const { return GetParam(); }
  std::size_t length() const { return afb320() ? 320 : 160; }
  std::string clean = converted(afb320(), 3);

  // Overwrites text at a position (counted from 1) of record `record` (counted from 1).
  std::string damaged(std::size_t record, std::size_t position, std::string_view text) const {
    std::string bytes = clean;
    // As many bytes go as come in, so later records keep their places as long as the text ends
    // within its record. Record 2, position 226 of AFB 320 is offset 320 + 225 = 545.
    bytes.replace((record - 1) * length() + position - 1, text.size(), text);
    return bytes;
  }
};

TEST_P(AfbChecks, TheConvertersOutputIsClean) {
  const FileReport report = check(clean);
  EXPECT_EQ(report.kind, afb320() ? "afb320" : "afb160");
  EXPECT_TRUE(report.errors.empty()) << allMessages(report.errors);
  EXPECT_TRUE(report.warnings.empty()) << allMessages(report.warnings);
}

TEST_P(AfbChecks, EachKindOfDamageIsFoundWithItsRecordAndPositions) {
  struct Case {
    std::string bytes;
    std::string message;
    std::int64_t record;
  };
  const std::size_t payment = 2;  // the first payment record
  const std::size_t total = afb320() ? 8 : 5;
  const std::size_t amountAt = afb320() ? 226 : 103;
  const std::size_t totalAt = afb320() ? 254 : 103;
  // A shortened file is reported at the last record it still has: record 7 or 4 when the total is
  // gone, but 8 or 5 when only 7 bytes are missing, since the broken record counts.
  std::vector<Case> cases = {
      {damaged(payment, 1, "07"), "record 2 has code \"07\" where", 2},
      {damaged(payment, amountAt, "12A"), "is not all digits", 2},
      {damaged(total, totalAt + 3, "9"), "differs from the sum of the 3 payments",
       static_cast<std::int64_t>(total)},
      {clean.substr(0, clean.size() - length()), "no total record 08",
       static_cast<std::int64_t>(total - 1)},
      {clean.substr(0, clean.size() - 7), "not a whole number of",
       static_cast<std::int64_t>(total)},
      {damaged(payment + 1, afb320() ? 46 : 31, "a"), "lower-case letters", 3},
  };
  if (afb320()) {
    cases.push_back({damaged(3, 5, "000009"), "number \"000009\" where 000003 follows on", 3});
    cases.push_back({damaged(1, 11, "20041309"), "\"20041309\" is not a valid date", 1});
    cases.push_back({damaged(2, 240, "x"), "field 14 (decimals), positions 240-240", 2});
    // What a bank refuses in the fields themselves.
    cases.push_back({damaged(1, 201, std::string(34, ' ')), "the ordering account is blank", 1});
    cases.push_back(
        {damaged(2, 12, std::string(34, ' ')), "the beneficiary's account is blank", 2});
    cases.push_back({damaged(2, 46, std::string(35, ' ')), "the beneficiary's name is blank", 2});
    cases.push_back({damaged(2, 203, "  "), "the beneficiary's country is blank", 2});
    cases.push_back({damaged(1, 318, "ZZZ"), "\"ZZZ\" is not an ISO 4217 currency code", 1});
    cases.push_back({damaged(1, 189, "BNP-FRPPXXX"), "\"BNP-FRPPXXX\" is not a BIC", 1});
    cases.push_back({damaged(1, 189, "BNPAFRPPXX "), "\"BNPAFRPPXX\" is not a BIC", 1});
    cases.push_back({damaged(1, 11, "20040700"), "\"20040700\" is not a valid date", 1});
    // 2100 divides by 100 but not by 400, so it has no 29 February.
    cases.push_back({damaged(1, 11, "21000229"), "\"21000229\" is not a valid date", 1});
    cases.push_back({damaged(3, 1, "04"), "record 3 has code \"04\" where its record 05", 3});
    cases.push_back(
        {damaged(1, 19, std::string(35, ' ')), "the ordering party's name is blank", 1});
    cases.push_back({damaged(2, 203, "F1"), "the country \"F1\" is not two capital letters", 2});
    cases.push_back({damaged(3, 162, "fr"), "the country \"fr\" is not two capital letters", 3});
    // XAU stands for gold, not for money an account is held in, so it is refused like an unknown
    // code.
    cases.push_back({damaged(1, 318, "XAU"), "\"XAU\" is not an ISO 4217 currency code", 1});
    cases.push_back({damaged(2, 240, "3"), "3 decimals, but EUR has 2", 2});
    cases.push_back(
        {damaged(2, 50, "\n"), "record 2 holds the control byte \\x0A at position 50", 2});
    cases.push_back({damaged(2, 50, "\xC9"), "record 2 holds the byte \\xC9 at position 50", 2});
    // The accounts: an IBAN with a digit changed, one of the wrong length for its country or
    // of no country of the registry, a French IBAN whose RIB key fails, a domestic RIB
    // whose key fails; and the account's currency.
    cases.push_back({damaged(2, 22, "9"), "fails its IBAN check digits", 2});
    // This account and the next ones fill the 27 characters of a French IBAN, with blanks where
    // needed, so that no digit of a longer account stays behind. The German one has 23 characters
    // where 22 are due.
    cases.push_back({damaged(2, 12, "DE543704004405320130001    "), "an IBAN of DE has 22", 2});
    cases.push_back({damaged(2, 12, "XX961234567890123          "), "XX, which issues no IBAN", 2});
    // The IBAN check passes here, since 49 is the right pair of check digits for this account with
    // key 44; only the RIB key can show the fault. 89 x 30004 + 15 x 3 + 3 x 12345678901 leaves 54
    // when divided by 97, so the key is 97 - 54 = 43.
    cases.push_back({damaged(2, 12, "FR4930004000031234567890144"), "whose key should be 43", 2});
    // 89 x 30002 + 15 x 550 + 3 x 1578450 leaves 68 when divided by 97, so the key is 97 - 68 =
    // 29.
    cases.push_back({damaged(2, 12, "30002005500000157845028    "), "whose key should be 29", 2});
    cases.push_back({damaged(1, 235, "XYZ"), "the account's currency \"XYZ\" is not", 1});
    cases.push_back({damaged(4, 1, "03"), "record 4 has code \"03\" where a record 04", 4});

    // The total is read with the decimals of the header's currency: 100 times too much.
    const std::string digits = clean.substr((total - 1) * 320 + totalAt - 1, 18);
    // Dropping two leading zeros and adding two at the end multiplies the total by 100 and still
    // fills the 18 positions.
    cases.push_back({damaged(total, totalAt, digits.substr(2) + "00"), "differs from the sum",
                     static_cast<std::int64_t>(total)});
  } else {
    cases.push_back({damaged(1, 26, "32074"), "\"32074\" is not a valid date", 1});
    cases.push_back({damaged(1, 150, "     "), "the bank code \"     \" is not all digits", 1});
    cases.push_back({damaged(2, 87, "0A123"), "the branch code \"0A123\" is not all digits", 2});
    cases.push_back({damaged(2, 150, "3000 "), "the bank code \"3000 \" is not all digits", 2});
    cases.push_back({damaged(2, 92, "1234567890a"), "is not 11 digits or capitals", 2});
    cases.push_back({damaged(1, 92, std::string(11, ' ')), "is not 11 digits or capitals", 1});
    cases.push_back({damaged(2, 31, std::string(24, ' ')), "the beneficiary's name is blank", 2});
    cases.push_back(
        {damaged(1, 31, std::string(24, ' ')), "the ordering party's name is blank", 1});
    cases.push_back({damaged(1, 26, "00074"), "\"00074\" is not a valid date", 1});
    // The date has only the last digit of its year. A year ending in 1 is odd, so no such year has
    // a 29 February, whatever its decade.
    cases.push_back({damaged(1, 26, "29021"), "\"29021\" is not a valid date", 1});  // no leap year
    cases.push_back({damaged(3, 40, "\x7f"), "record 3 holds the control byte \\x7F", 3});
    cases.push_back({damaged(3, 1, "03"), "record 3 has code \"03\" where a record 06", 3});
  }
  for (const Case& c : cases) {
    const FileReport report = check(c.bytes);
    // The one case expected as a warning is picked by its exact text, so a change to that text in
    // the table must be made here too.
    const std::vector<Finding>& findings =
        c.message == "lower-case letters" ? report.warnings : report.errors;
    const auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) {
      return f.message.find(c.message) != std::string::npos;
    });
    ASSERT_NE(found, findings.end()) << "wanted: " << c.message << "\ngot:\n"
                                     << allMessages(report.errors) << allMessages(report.warnings);
    EXPECT_EQ(found->record, c.record) << c.message;
  }
}

TEST_P(AfbChecks, ARibKeyThatCannotBeCheckedIsSaidSo) {
  // AFB 160 leaves the key out; AFB 320's ordering RIB may be a foreign bank's account.
  const FileReport plain = check(clean);
  // The summary must hold an item on RIB keys for AFB 160 and none for AFB 320, whose clean output
  // has keys to check.
  const auto keys = std::find_if(plain.summary.begin(), plain.summary.end(),
                                 [](const SummaryItem& item) { return item.key == "RIB keys"; });
  EXPECT_EQ(keys != plain.summary.end(), !afb320());
  if (afb320()) {
    // 89 x 30004 + 15 x 1234 + 3 x 56789012345 leaves 79 when divided by 97, so the key would be
    // 18, not 19. In the beneficiary's domestic RIB a wrong key is an error; here it may only be a
    // warning.
    const FileReport report = check(damaged(1, 201, "30004012345678901234519"));
    EXPECT_TRUE(report.errors.empty()) << allMessages(report.errors);
    EXPECT_NE(allMessages(report.warnings).find("whose key should be 18, if it is French"),
              std::string::npos)
        << allMessages(report.warnings);
  }
}

TEST(AfbCheck, TheLastDigitOfTheYearFitsAnyLeapYearAndTheSumMayNotOverflow) {
  const std::string clean = converted(false, 1);
  std::string leap = clean;
  leap.replace(25, 5, "29022");  // 29 February of a year ending in 2, such as 2012
  EXPECT_TRUE(check(leap).errors.empty()) << allMessages(check(leap).errors);
  // 2000 payments of 9999999999999999 cents pass 2^64 - 1: the total cannot match.
  std::string payment = clean.substr(160, 160);
  payment.replace(102, 16, std::string(16, '9'));
  std::string many = clean.substr(0, 160);
  // The limit is passed at payment 1845, as 1844 x 9999999999999999 is still below it. A sum that
  // wrapped round could match a total by chance, so the overflow needs its own message.
  for (int i = 0; i < 2000; ++i) many += payment;
  std::string total = clean.substr(320, 160);
  total.replace(102, 16, std::string(16, '9'));
  many += total;
  const FileReport report = check(many);
  EXPECT_NE(allMessages(report.errors).find("more than 18446744073709551615"), std::string::npos)
      << allMessages(report.errors);
}

TEST_P(AfbChecks, AFileWithoutItsHeaderIsStillCheckedAsAfb) {
  const std::string headless = clean.substr(length());
  // The size cannot tell the formats apart: the 7 records left in AFB 320 take 2240 bytes, which
  // is also 14 records of 160. The first record is now a payment, with code 04 in AFB 320 and 06
  // in AFB 160.
  EXPECT_EQ(afbFormatOf(headless), GetParam() ? &kAfb320Format : &kAfb160Format);
  const FileReport report = check(headless);
  EXPECT_NE(allMessages(report.errors).find("where a header record 03 must stand"),
            std::string::npos)
      << allMessages(report.errors);
  EXPECT_EQ(afbFormatOf("UNA:+.? 'UNB"), nullptr);
  EXPECT_EQ(afbFormatOf("09PI"), nullptr);
}

TEST_P(AfbChecks, AZeroAmountIsAWarning) {
  const std::size_t amountAt = afb320() ? 226 : 103;
  // With this amount gone the total no longer matches the sum, so the test looks for the warning
  // and makes no claim about the errors.
  const FileReport report = check(damaged(2, amountAt, std::string(afb320() ? 14 : 16, '0')));
  EXPECT_TRUE(std::any_of(report.warnings.begin(), report.warnings.end(), [](const Finding& w) {
    return w.message.find("the amount is zero") != std::string::npos;
  })) << allMessages(report.warnings);
}

TEST_P(AfbChecks, RecordsEndingWithLineEndsAreReadAndSaidOnce) {
  for (const std::string end : {"\r\n", "\n"}) {
    std::string withEnds;
    for (std::size_t at = 0; at < clean.size(); at += length()) {
      withEnds += clean.substr(at, length()) + end;
    }
    const FileReport report = check(withEnds);
    // The added bytes must not shift any position, or the field checks would report errors from
    // the second record on.
    EXPECT_TRUE(report.errors.empty()) << allMessages(report.errors);
    ASSERT_EQ(report.warnings.size(), 1u) << allMessages(report.warnings);
    EXPECT_EQ(report.warnings.front().message,
              end == "\n" ? "records end with LF; some banks want them without line ends"
                          : "records end with CR LF; some banks want them without line ends");
  }
}

TEST_P(AfbChecks, TheDumpNamesEveryField) {
  const FileReport report = check(clean, true);
  ASSERT_EQ(report.dump.size(), clean.size() / length());
  const DumpedField& code = report.dump.front().fields.front();
  EXPECT_EQ(code.name, "record code");
  EXPECT_EQ(code.value, "03");
  const DumpedRecord& payment = report.dump[1];
  const auto amount = std::find_if(payment.fields.begin(), payment.fields.end(),
                                   [](const DumpedField& f) { return f.name == "amount"; });
  ASSERT_NE(amount, payment.fields.end());
  // The dump keeps the field as it stands, leading zeros included: 14 digits in AFB 320 and 16 in
  // AFB 160 for an amount of 100.50.
  EXPECT_EQ(amount->value, afb320() ? "00000000010050" : "0000000000010050");
}

INSTANTIATE_TEST_SUITE_P(BothFormats, AfbChecks, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Afb320" : "Afb160"; });

TEST(FieldNames, EveryFieldOfEveryLayoutHasAName) {
  for (const OutputFormat& format : outputFormats()) {
    if (format.fixed == nullptr) continue;
    for (std::int32_t type = 3; type <= 8; ++type) {
      const RecordLayout layout = format.fixed->layout(type);
      // Entry 0 of a layout describes the record as a whole, so the fields start at 1.
      for (std::size_t field = 1; field < layout.size(); ++field) {
        EXPECT_FALSE(format.fixed->fieldName(type, static_cast<std::int32_t>(field)).empty())
            << format.name << " " << type << "." << field;
      }
      // The number just past the last field must give an empty name, not a read beyond the table.
      // For a type with an empty layout that number is 0.
      EXPECT_TRUE(format.fixed->fieldName(type, static_cast<std::int32_t>(layout.size())).empty());
    }
  }
}

}  // namespace
}  // namespace remitconv::check
