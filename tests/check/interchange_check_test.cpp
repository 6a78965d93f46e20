// What remitconv-check says about an interchange: the converter's result for each format,
// one error per cause with its place, and the warnings that do not change the result.
#include "check/interchange_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "afb/placements.hpp"
#include "check/stop_explanation.hpp"
#include "convert/formats.hpp"
#include "support/interchange.hpp"

namespace remitconv::check {
namespace {

using testing::paymul;
using testing::paymulTotal;
using testing::paymulUnt;
using testing::replaced;

// The text that follows the removed part stays as it is, counts included, so an input made this
// way may differ from a well-formed one in more than the missing segment, for example in its UNT
// count.
std::string without(std::string text, std::string_view part) {
  return replaced(std::move(text), part, "");
}

// With no mode, options.format keeps its default and the report holds a result for both formats,
// AFB 320 first and AFB 160 second. A mode narrows it to one. The options hold a pointer to the
// object that formatForMode refers to, not a copy.
FileReport check(const std::string& input, std::optional<int> mode = std::nullopt) {
  CheckOptions options;
  if (mode) options.format = &formatForMode(*mode);
  return checkInterchange("in.edi", input, options);
}

// The one error of a report.
const Finding& onlyError(const FileReport& report) {
  // EXPECT and not ASSERT: a gtest ASSERT returns without a value, so it does not compile in a
  // function that returns one. The test goes on after a wrong count and compares the first error,
  // or an empty one.
  EXPECT_EQ(report.errors.size(), 1u);
  // Static, so that the reference returned for an empty list outlives the call. In the other case
  // the reference points into the report, so callers keep the report in a named variable while
  // they use it.
  static const Finding kNone;
  return report.errors.empty() ? kNone : report.errors.front();
}

// This gives the first occurrence, counted from 0, and -1 when the part is absent, since npos
// becomes -1 in the cast. A part must therefore be long enough to be met first at the wanted
// place: "12345678" alone would be found inside the ordering account 30004012345678901234518,
// while "12345678:" is found at the beneficiary's.
std::int64_t offsetOf(const std::string& input, std::string_view part) {
  return static_cast<std::int64_t>(input.find(part));
}

TEST(CheckInterchange, AWellFormedInterchangeGivesASummaryAndNoError) {
  const FileReport report = check(paymul(3));
  EXPECT_EQ(report.kind, "edifact");
  // ASSERT, because the lines below index the two results.
  ASSERT_EQ(report.results.size(), 2u);
  EXPECT_EQ(report.results[0].result, 0);
  // Three payments give 8 records in AFB 320 and 5 in AFB 160: a header and a total around two
  // records a payment (2 + 3 x 2) or one a payment (2 + 3).
  EXPECT_EQ(report.results[0].records, 8);
  EXPECT_EQ(report.results[1].result, 0);
  EXPECT_EQ(report.results[1].records, 5);
  EXPECT_TRUE(report.errors.empty());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"message", "1 PAYMUL:D:96A"},
      {"order", "PAYORDER0001"},
      {"date", "20040709"},
      {"execution date", "20040712"},
      {"ordering account", "30004012345678901234518"},
      {"currency", "EUR"},
      {"payments", "3"},
      {"declared total", paymulTotal(3)},
      {"payments converted (AFB 320)", "3"},
      {"sum of the payments converted (AFB 320)", paymulTotal(3)},
      {"sum of the message's payments (AFB 320)", paymulTotal(3)},
      {"payments converted (AFB 160)", "3"},
      {"sum of the payments converted (AFB 160)", paymulTotal(3)},
      {"sum of the message's payments (AFB 160)", paymulTotal(3)},
  };
  std::vector<std::pair<std::string, std::string>> shown;
  for (const SummaryItem& item : report.summary) {
    // Items meant for programs alone, such as the totals in minor units, carry no text. They are
    // left out here and looked up by jsonKey below.
    if (!item.text.empty()) shown.emplace_back(item.key, item.text);
  }
  // The comparison covers the order of the items as well as their keys and texts, so a new summary
  // line with a text has to be added to the expected list at its place.
  EXPECT_EQ(shown, expected);
  // For programs, counts are numbers and the amounts come in minor units too, under
  // camelCase keys.
  const auto byKey = [&](std::string_view key) {
    // Looks an item up by its JSON key and returns a copy. A missing key is reported by the
    // EXPECT, and the empty item returned in its place makes the caller's comparison fail without
    // reading past the end of the summary.
    const auto found = std::find_if(report.summary.begin(), report.summary.end(),
                                    [&](const SummaryItem& item) { return item.jsonKey == key; });
    EXPECT_NE(found, report.summary.end()) << key;
    return found != report.summary.end() ? *found : SummaryItem{};
  };
  EXPECT_EQ(byKey("payments").number, 3);
  EXPECT_EQ(byKey("paymentsConvertedAfb160").number, 3);
  // The payments are 100.50, 200.50 and 300.50, so the total is 601.50, or 60150 in cents. The
  // declared total and the sum that the converter reaches must both come to this number.
  EXPECT_EQ(byKey("declaredTotalInMinorUnits").number, 60150);
  EXPECT_EQ(byKey("sumInMinorUnits"
                  "Afb320")
                .number,
            60150);
  // A total padded past its element, or that is no plain number, is unknown: never a number.
  for (const std::string& total :
       {std::string("0000000000000000005001.00"), std::string("5.001,00")}) {
    // Just the batch total changes; the payments stay readable. The first value is far longer than
    // the 18 characters an amount may have, though its digits spell a plain number, and the second
    // mixes a point and a comma.
    const FileReport padded =
        check(replaced(paymul(3), "MOA+9:" + paymulTotal(3), "MOA+9:" + total));
    const auto declared =
        std::find_if(padded.summary.begin(), padded.summary.end(),
                     [](const SummaryItem& item) { return item.jsonKey == "declaredTotal"; });
    ASSERT_NE(declared, padded.summary.end());
    // The item stays in the summary and is marked unknown, so that a reader can tell a total that
    // could not be read from one that was left out.
    EXPECT_TRUE(declared->unknown) << total;
    EXPECT_NE(declared->text.find("unknown"), std::string::npos) << declared->text;
    const auto minor = std::find_if(
        padded.summary.begin(), padded.summary.end(),
        [](const SummaryItem& item) { return item.jsonKey == "declaredTotalInMinorUnits"; });
    ASSERT_NE(minor, padded.summary.end());
    // The twin item in minor units must be unknown as well and carry no number, or a program would
    // take a figure that the text next to it denies.
    EXPECT_TRUE(minor->unknown) << total;
    EXPECT_FALSE(minor->number) << total;
  }
  EXPECT_EQ(check(paymul(1), 0).results.size(), 1u);  // --mode picks one format
}

TEST(CheckInterchange, EachFileHasItsOwnLinesWhereTheFileBeforeStood) {
  // Two inputs of the same size at the same address: one segment a line, then the same with
  // carriage returns only (one line). The second's places are its own.
  std::string lines = replaced(paymul(2), "RFF+CR:INVOICE2", "RFF+CR:INV?X2");
  // Puts a line feed after each segment terminator but the last. The search resumes at + 2, past
  // the terminator and the byte just inserted. The loop ends on a terminator that is the last byte
  // of the text, so the text must end with one.
  for (std::size_t at = lines.find('\''); at + 1 < lines.size(); at = lines.find('\'', at + 2)) {
    lines.insert(at + 1, "\n");
  }
  // check takes its input by reference, so both calls see this one buffer. Anything remembered
  // between calls by address and size would hand the second call the line starts of the first.
  std::string buffer = lines;
  EXPECT_GT(check(buffer).errors.front().line, 1);
  std::replace(buffer.begin(), buffer.end(), '\n', '\r');
  const FileReport oneLine = check(buffer);
  ASSERT_FALSE(oneLine.errors.empty());
  EXPECT_EQ(oneLine.errors.front().line, 1);
  // find gives the offset of the "I", counted from 0. Adding 3 reaches the "?", and 1 more turns
  // the offset into a column counted from 1. The carriage returns before it count as columns.
  EXPECT_EQ(oneLine.errors.front().column, static_cast<std::int64_t>(buffer.find("INV?X2") + 4));
}

TEST(CheckInterchange, EachCauseHasItsMessageAndPlace) {
  // One row holds a broken input and what both formats make of it. The results are -1 where the
  // text itself cannot be read, -3 for another message type and -4 for a segment that is missing
  // or misplaced or a value that is refused.
  struct Case {
    std::string input;
    std::string message;  // a part of the error's message
    std::string at;       // the text the error points at ("" for the start)
    std::int32_t result;  // in both formats
    // When false, each format reports an error of its own, because the reason depends on the width
    // of its amount field. Both still return the same result.
    bool alike = true;    // both formats stop with the same message
  };
  const std::string two = paymul(2);
  // The text of the batch total with its terminator. For two payments it is 301.00, which no
  // single payment has, so the replacement below cannot touch a payment's amount.
  const std::string total = "MOA+9:" + paymulTotal(2) + ":EUR'";
  const std::string fii2 =
      "FII+BF+" + testing::frenchIban(2) + ":BENEFICIARY 2+CRLYFRPPXXX:25:5::::LCL:LYON+FR'";
  // A missing segment is noticed at the next one that cannot follow without it: with the BGM gone
  // the error stands on DTM+137, and with payment 1's MOA gone on SEQ++2. The shortened inputs get
  // a UNT with a fitting count (UNH, BGM, UNT make 3), so the count is not a second cause. In the
  // total's row, 301.05 against 100.50 + 200.50 = 301.00 gives the difference +0.05.
  const std::vector<Case> cases = {
      {without(two, "UNH+1+PAYMUL:D:96A:UN'"), "no UNH segment", "", -4},
      {replaced(two, "UNA:+.? '", "UNA:+.\\ '"),
       "as its release character; the converter reads only the standard service characters", "\\ '",
       -1},
      {replaced(two, "PAYMUL:D:96A", "PAYEXT:D:96A"), "is a PAYEXT of release 96A", "PAYEXT", -3},
      {without(two, "BGM+452+PAYORDER0001+9'"), "no BGM segment", "DTM+137", -4},
      {two.substr(0, two.find("DTM")) + "UNT+3+1'", "no DTM segment", "", -4},
      {two.substr(0, two.find("LIN")) + "UNT+4+1'", "no LIN segment", "", -4},
      {without(two,
               "FII+OR+30004012345678901234518:ACME SA+BNPAFRPPXXX:25:5::::BNP PARIBAS:PARIS+FR'"),
       "has no ordering FII", "LIN+1", -4},
      {without(two, "MOA+9:100.50:EUR'"), "payment 1 (its SEQ at line 1, column ", "SEQ++2", -4},
      {without(two, "RFF+CR:INVOICE2'"), "payment 2 (its SEQ at line 1, column", "UNT", -4},
      {without(two, fii2), "has no FII before UNT, which ends its group", "UNT", -4},
      {without(two, "NAD+BE+++BENEFICIARY 2+1 AVENUE FOCH+LYON++69006+FR'"),
       "payment 2 (its SEQ at line 1, column", "UNT", -4},
      {replaced(two, "SEQ++2'", "LIN+2'SEQ++2'"), "a second batch (LIN) begins before payment 2",
       "LIN+2", -4},
      {replaced(two, "SEQ++2'", "UNH+2+PAYMUL:D:96A:UN'SEQ++2'"), "a second message (UNH)", "UNH+2",
       -4},
      {replaced(two, "MOA+9:200.50:EUR", "MOA+9:-200.50:EUR"),
       "payment 2: the amount \"-200.50\" is not a plain number", "-200.50:EUR", -4},
      {replaced(two, "MOA+9:200.50:EUR", "MOA+9:123456789012345678:EUR"),
       "payment 2: the amount 123456789012345678 does not fit", "123456789012345678:EUR", -4,
       false},
      {replaced(two, total, "MOA+9:301.05:EUR'"),
       "the batch total 301.05 differs from the sum of the 2 payments, 301.00 (difference +0.05)",
       "301.05:EUR", -4},
      {replaced(two, "RFF+CR:INVOICE2", "RFF+CR:INVOICE?X2"),
       "syntax error in RFF 1.2 (reference): \"?\" releases "
       "\"X\"",
       "?X2", -1},
      {replaced(two, "RFF+CR:INVOICE2", "RFF+CR:INVOICE2+A:B:C:D"),
       "syntax error in RFF 2.3: a component "
       "separator",
       ":D'", -1},
      {two.substr(0, two.rfind("FOCH")), "the input ends inside the NAD segment", "", -1},
      {two.substr(0, two.find("UNT")), "the input ends after payment 2, before the batch ends", "",
       -4},
      {"", "the file is empty", "", -4},
  };
  for (const Case& c : cases) {
    // No mode is given, so each input runs through both formats.
    const FileReport report = check(c.input);
    ASSERT_EQ(report.results.size(), 2u);
    EXPECT_EQ(report.results[0].result, c.result) << c.message;
    EXPECT_EQ(report.results[1].result, c.result) << c.message;
    ASSERT_FALSE(report.errors.empty()) << c.message;
    // This holds the rule of one error per cause. The amount -200.50, for instance, also leaves
    // the declared total of 301.00 unmatched, yet a single error is expected, for the amount. The
    // same stop in both formats is merged into one error that names both.
    EXPECT_EQ(report.errors.size(), c.alike ? 1u : 2u) << c.message;
    const Finding& error = report.errors.front();
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << "got: " << error.message << "\nwanted: " << c.message;
    // An empty place leaves the offset unchecked; the line is still checked below.
    if (!c.at.empty()) {
      EXPECT_EQ(error.offset, offsetOf(c.input, c.at)) << c.message;
    }
    // The formats are named by their keys with a space between them, in the order of the results.
    EXPECT_EQ(error.formats, c.alike ? "afb320 afb160" : "afb320") << c.message;
    ASSERT_TRUE(error.line) << c.message;
    EXPECT_EQ(*error.line, 1) << c.message;
  }
}

TEST(CheckInterchange, ALineAndColumnCountLineBreaksAndTheCaretStandsUnderTheByte) {
  std::string input = paymul(2);
  // One segment a line, as in the test above, so that a line number can be told from a plain
  // offset.
  for (std::size_t at = input.find('\''); at + 1 < input.size(); at = input.find('\'', at + 2)) {
    input.insert(at + 1, "\n");
  }
  // The error goes in after the line feeds. It stands in payment 2, so many line breaks come
  // before it.
  input = replaced(input, "RFF+CR:INVOICE2", "RFF+CR:INV?X2");
  const FileReport report = check(input);
  const Finding& error = onlyError(report);
  EXPECT_EQ(error.line, 21);
  // Columns count from 1: "RFF+CR:" takes 1 to 7, "INV" 8 to 10, and the "?" is 11. The caret is
  // an index from 0 into the excerpt, so it is one less.
  EXPECT_EQ(error.column, 11);  // the "?"
  // The excerpt is the line of the error alone, with its terminator and without the line break.
  EXPECT_EQ(error.excerpt, "RFF+CR:INV?X2'");
  EXPECT_EQ(error.caret, 10);
  // With one segment a line the segment number equals the line number, which means that the UNA on
  // the first line is counted as a segment.
  EXPECT_EQ(error.segment, 21);
}

TEST(CheckInterchange, AFormatThatStopsAloneIsNamed) {
  // A German IBAN of 22 characters in payment 2. AFB 320 takes foreign accounts and AFB 160 does
  // not, so just the second format stops.
  const std::string input = replaced(paymul(2), testing::frenchIban(2), "DE89370400440532013000");
  const FileReport report = check(input);
  EXPECT_EQ(report.results[0].result, 0);
  EXPECT_EQ(report.results[1].result, -4);
  const Finding& error = onlyError(report);
  EXPECT_EQ(error.formats, "afb160");
  EXPECT_NE(
      error.message.find(
          "AFB 160: payment 2, FII 2.1 (account): the account DE89370400440532013000 is an IBAN"),
      std::string::npos)
      << error.message;
  // The number of the payment is also given on its own, so that a program need not read it out of
  // the message.
  EXPECT_EQ(error.payment, 2);

  // AFB 160 writes cents and takes the amount; AFB 320 cannot state its decimals.
  const FileReport decimals =
      check(replaced(paymul(1), "SEQ++1'MOA+9:100.50:EUR", "SEQ++1'MOA+9:100.5000000000:EUR"));
  // 100.5000000000 still equals the declared total of 100.50, so the ten decimals are the one
  // cause left. The replaced text begins at SEQ++1 because the batch total of a single payment
  // reads MOA+9:100.50:EUR too and stands before it.
  EXPECT_EQ(decimals.results[1].result, 0);
  EXPECT_NE(onlyError(decimals).message.find(
                "AFB 320: payment 1: the amount 100.5000000000 has 10 decimals; AFB 320 record 04 "
                "states at most 9"),
            std::string::npos)
      << onlyError(decimals).message;
}

TEST(CheckInterchange, EachRefusalNamesTheValueAndWhatWouldFixIt) {
  // One row holds a value that is well formed as EDIFACT but that a format refuses. The message
  // must name the value, and the place must be its first byte.
  struct Case {
    std::string input;
    std::string message;  // a part of the error's message
    // The first match in the input counts, so some rows carry a few bytes of what follows: "1'DTM"
    // finds the message function, where "1'" could match the end of an earlier segment.
    std::string at;       // the value the caret stands on
    std::string formats;  // the formats that refuse
    // 0 picks AFB 320 and 1 picks AFB 160. It is set where a row is about one format's reason; the
    // other format might accept the value or refuse it with another message, which would add an
    // error.
    std::optional<int> mode = std::nullopt;
  };
  const std::string two = paymul(2);
  const std::string iban2 = testing::frenchIban(2);
  // Each row breaks one rule and keeps the others. For the zero amount the batch total is lowered
  // to 100.50 so that it still equals the sum, and the IBAN with the wrong RIB key is reported for
  // the key, not for its check digits. The control byte is written as "\x01" "2" in two literals,
  // because a hexadecimal escape takes in every hexadecimal digit after it and "\x012" would be
  // the single byte 0x12.
  const std::vector<Case> cases = {
      {replaced(two, "MOA+9:200.50:EUR", "MOA+9:000000000000000000200.50:EUR"),
       "payment 2, MOA 1.2 (amount): the amount \"000000000000000000200.50\" has 24 characters; "
       "EDIFACT allows 18 (n..18): remove the leading zeros",
       "000000000000000000200.50", "afb320 afb160"},
      {replaced(two, "MOA+9:200.50:EUR", "MOA+9:200.50:EURO"),
       "payment 2, MOA 1.3 (currency): the currency \"EURO\" has 4 characters", "EURO'",
       "afb320 afb160"},
      {replaced(two, "MOA+9:200.50:EUR", "MOA+9:200.50:GBP"),
       "payment 2 is in GBP but the batch is in EUR: AFB 320 carries one currency per file", "GBP'",
       "afb320", 0},
      {replaced(two, "MOA+9:200.50:EUR", "MOA+9:200.50:USD"),
       "payment 2 is in USD: AFB 160 has no currency field", "USD'", "afb160", 1},
      {replaced(two, iban2, "FR7730004000031234567890143"),
       "payment 2, FII 2.1 (account): the IBAN FR7730004000031234567890143 fails its check digits: "
       "a character is wrong or two are swapped; check the account with the beneficiary",
       "FR7730004000031234567890143", "afb320 afb160"},
      {replaced(two, iban2, "FR4930004000031234567890144"),
       "the RIB key 44 is wrong for 30004 00003 12345678901 (expected 43)",
       "FR4930004000031234567890144", "afb320 afb160"},
      {replaced(two, iban2, "12345678"),
       "the account 12345678 is not a RIB: AFB 160 carries French bank accounts only; use mode 0",
       "12345678:", "afb160", 1},
      {replaced(two, iban2, "12345678"),
       "the account 12345678 is neither an IBAN nor a RIB: an account in France or Monaco must be "
       "one",
       "12345678:", "afb320", 0},
      {replaced(two, iban2, "Fr" + iban2.substr(2)),
       "holds lower-case letters: write it in capitals", "Fr" + iban2.substr(2), "afb320 afb160"},
      {replaced(two, iban2, iban2 + "0"), "has 28 characters; a French or Monegasque IBAN has 27",
       iban2 + "0", "afb320 afb160"},
      {replaced(two, iban2, ""), "the FII has no account number: AFB 320 needs the beneficiary's",
       ":BENEFICIARY 2", "afb320", 0},
      {replaced(two, "DTM+137:20040709", "DTM+137:20261341"),
       "the message date, DTM 1.2 (date): 20261341 is not a date (month 13)", "20261341",
       "afb320 afb160"},
      {replaced(two, "DTM+137:20040709:102", "DTM+137:261218:101"),
       "the message date, DTM 1.3 (date format): the format \"101\" does not begin with CCYYMMDD",
       "101'", "afb320 afb160"},
      {replaced(two, "DTM+203:20040712:102'MOA+9:", "DTM+203:20041232:102'MOA+9:"),
       "the batch's execution date, DTM 1.2 (date): \"20041232\" is not a date (day 32", "20041232",
       "afb320 afb160"},
      {replaced(two, "+PAYORDER0001+9'", "+PAYORDER0001+1'"),
       "the message function \"1\" (BGM 3) is not 9, an original order", "1'DTM", "afb320 afb160"},
      {replaced(replaced(two, "MOA+9:200.50:EUR", "MOA+9:0.00:EUR"),
                "MOA+9:" + testing::paymulTotal(2) + ":EUR", "MOA+9:100.50:EUR"),
       "payment 2: the amount \"0.00\" is zero", "0.00:EUR", "afb320 afb160"},
      {replaced(two, "MOA+9:200.50:EUR'DTM+203:20040712", "MOA+9:200.50:EUR'DTM+203:20040715"),
       "payment 2: it asks for execution on \"20040715\" but the batch on \"20040712\"", "20040715",
       "afb320 afb160"},
      {replaced(replaced(two, ":BENEFICIARY 2+", "+"), "NAD+BE+++BENEFICIARY 2+", "NAD+BE++++"),
       "payment 2: the beneficiary has no name", "+CRLYFRPPXXX:25:5::::LCL:LYON+FR'NAD+BE++++",
       "afb320", 0},
      {replaced(two, "69006+FR'SEQ++2", "69006+FRA'SEQ++2"),
       "payment 1: the country \"FRA\" in NAD 9 (country) is not two capital letters", "FRA'",
       "afb320", 0},
      {replaced(two, "CRLYFRPPXXX:25:5::::LCL:LYON+FR'NAD+BE+++BENEFICIARY 2",
                "CRLYFRPPXX:25:5::::LCL:LYON+FR'NAD+BE+++BENEFICIARY 2"),
       "payment 2: the BIC \"CRLYFRPPXX\" is not one", "CRLYFRPPXX:", "afb320", 0},
      {replaced(two, "MOA+9:" + testing::paymulTotal(2) + ":EUR",
                "MOA+9:" + testing::paymulTotal(2) + ":EUX"),
       "the batch total, MOA 1.3 (currency): \"EUX\" is no ISO 4217 currency code", "EUX'",
       "afb320", 0},
      {replaced(two, "ACME SA+BNPA", "ACME SA:X:USD+BNPA"),
       "the ordering account is held in \"USD\" (FII 2.4 (currency))", "USD+BNPA", "afb160", 1},
      {replaced(two, iban2, "DE543704004405320130001"),
       "payment 2: the IBAN \"DE543704004405320130001\" has 23 characters; an IBAN of DE has 22",
       "DE543704004405320130001", "afb320 afb160"},
      {replaced(two, "CRLYFRPPXXX:25:5::::LCL:LYON+FR'NAD+BE+++BENEFICIARY 2",
                "CRLYFRPPXXXY:25:5::::LCL:LYON+FR'NAD+BE+++BENEFICIARY 2"),
       "payment 2: the BIC in FII 3.1", "CRLYFRPPXXXY:", "afb320", 0},
      {replaced(replaced(two, ":BENEFICIARY 2+", ":B\xC9N\xC9+"), "UNOC", "UNOA"),
       "payment 2: the text \"B\\xC9N\\xC9\" holds bytes above 0x7F", "B\xC9N\xC9+",
       "afb320 afb160"},
      {replaced(two, "ACME SA+BNPA", "ACME SA::XYZ+BNPA"),
       "the ordering account's currency \"XYZ\" (FII 2.4 (currency)) is no ISO 4217 code",
       "XYZ+BNPA", "afb320", 0},
      {replaced(two, "RFF+CR:INVOICE2",
                "RFF+CR:INVOICE\x01"
                "2"),
       "payment 2: a value holds a control byte",
       "\x01"
       "2'",
       "afb320 afb160"},
  };
  for (const Case& c : cases) {
    const FileReport report = check(c.input, c.mode);
    // ASSERT, because front() on an empty list is undefined. It ends the whole test, so the rows
    // after a failing one are not run.
    ASSERT_FALSE(report.errors.empty()) << c.message;
    const Finding& error = report.errors.front();
    EXPECT_EQ(report.errors.size(), 1u) << c.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << "got: " << error.message << "\nwanted: " << c.message;
    EXPECT_EQ(error.offset, offsetOf(c.input, c.at)) << c.message;
    EXPECT_EQ(error.formats, c.formats) << c.message;
    for (const FormatResult& result : report.results) {
      // A format whose key is in the row must return -4 and any other in the report 0. With a mode
      // set the report has one result, the one that refuses.
      EXPECT_EQ(result.result, c.formats.find(result.key) != std::string::npos ? -4 : 0)
          << c.message << " " << result.key;
    }
  }
}

// Every field that a builder fills with text copied from an element warns when the value is
// cut to the field: for each such placement, a payment or batch whose element holds a
// value one character longer than the field takes.
TEST(CheckInterchange, EveryFieldThatCopiesAnElementWarnsWhenItCuts) {
  // The segment of paymul(1) that holds the element, with its value as "@": the batch's for
  // the header and the total, the payment's for the others.
  struct Where {
    ImageName image;
    std::int32_t element;
    // The batch and a payment can both fill the same element number of an account segment, but
    // from different segments (FII+OR and FII+BF), so the flag is part of the key by which a row
    // is found.
    bool batch;
    std::string segment;
  };
  const std::string fii = "FII+BF+" + testing::frenchIban(1) + ":BENEFICIARY 1+";
  const std::string ordering = "FII+OR+30004012345678901234518:ACME SA";
  // One row for each element that a text field may copy. "@" marks where the test puts its long
  // value, and the rest of the segment keeps its other values. A new placement that copies a
  // further element needs a row here, or the lookup below fails.
  const std::vector<Where> sources = {
      {ImageName::kBgm, 5, true, "BGM+452+@+9'"},
      {ImageName::kRff, 2, false, "RFF+CR:@'"},
      {ImageName::kNad, 24, false, "NAD+BE+++BENEFICIARY 1+1 AVENUE FOCH+LYON++69006+@'"},
      {ImageName::kFii, 2, false, "FII+BF+@:BENEFICIARY 1+CRLYFRPPXXX:25:5::::LCL:LYON+FR'"},
      {ImageName::kBatchFii, 2, true, "FII+OR+@:ACME SA+BNPAFRPPXXX:25:5::::BNP PARIBAS:PARIS+FR'"},
      {ImageName::kFii, 3, false, "FII+BF+" + testing::frenchIban(1) + ":@+CRLYFRPPXXX:25:5+FR'"},
      {ImageName::kBatchFii, 3, true, "FII+OR+30004012345678901234518:@+BNPAFRPPXXX:25:5+FR'"},
      {ImageName::kFii, 14, false, fii + "CRLYFRPPXXX:25:5::::LCL:LYON+@'"},
      {ImageName::kFii, 12, false, fii + ":::B:::@:LYON+FR'"},
      {ImageName::kFii, 9, false, fii + ":::@:::LCL:LYON+FR'"},
      {ImageName::kFii, 13, false, fii + "::::::LCL:@+FR'"},
      {ImageName::kBatchFii, 5, true, ordering + ":::@+BNPAFRPPXXX:25:5::::BNP PARIBAS:PARIS+FR'"},
  };
  const std::string one = paymul(1);
  // Counts the placements that were really tried, so that the filters below cannot skip them all
  // and leave a test that passes without checking.
  int fields = 0;
  for (const bool afb320 : {true, false}) {
    for (const RecordPlacements& record : afb320 ? afb320Placements() : afb160Placements()) {
      // Records 03 and 08 are the header and the total and are filled from the batch. The other
      // records belong to a payment.
      const bool batch = record.recordType == 3 || record.recordType == 8;
      for (const Placement& p : record.placements) {
        // Just these three ways of filling a field copy an element's text; the others are no
        // concern of this test.
        if (p.how != How::kCopy && p.how != How::kText && p.how != How::kName) continue;
        // A country is two letters or refused: a longer one is an error, not a cut.
        if ((p.image == ImageName::kNad && p.element == 24) ||
            (p.image == ImageName::kFii && p.element == 14)) {
          continue;
        }
        // The element's text is taken from empty images, so its size is the full width reserved
        // for the element and not the length of some value.
        const std::int32_t width =
            static_cast<std::int32_t>(elementText(SegmentImages{}, p.image, p.element).size());
        if (p.takes >= width) continue;  // a value of the element always fits
        ++fields;
        const auto source = std::find_if(sources.begin(), sources.end(), [&](const Where& w) {
          return w.image == p.image && w.element == p.element && w.batch == batch;
        });
        ASSERT_NE(source, sources.end()) << "no source for " << tagOf(p.image) << " " << p.element;
        std::string input = one;
        // The first seven characters, such as "FII+BF+" or "RFF+CR:", hold the tag and the
        // qualifier, enough to find the segment that the row stands for.
        const std::size_t from = input.find(source->segment.substr(0, 7));
        ASSERT_NE(from, std::string::npos) << source->segment;
        const std::size_t to = input.find('\'', from);
        std::string segment = source->segment;
        // One character more than the field takes: a field of 16 gets 17, the shortest value that
        // must lose something.
        segment.replace(segment.find('@'), 1,
                        std::string(static_cast<std::size_t>(p.takes) + 1, 'V'));
        // The length includes the old terminator, since the row's segment brings its own.
        input.replace(from, to + 1 - from, segment);
        if (p.when == When::kCountryOfAddress) {  // the FII names no country
          const std::size_t country = input.find(":LCL:LYON+FR'");
          ASSERT_NE(country, std::string::npos);
          // 13 is the length of ":LCL:LYON+FR'". The new text ends the segment after the town,
          // which leaves out the country, the condition under which this placement applies.
          input.replace(country, 13, ":LCL:LYON'");
        }
        // One format at a time, so that a warning from the other, whose records may have the same
        // type and field numbers, cannot satisfy the check.
        const FileReport report = check(input, afb320 ? 0 : 1);
        const std::string wanted = "is cut to the " + std::to_string(p.takes) +
                                   " characters of record 0" + std::to_string(record.recordType) +
                                   " field " + std::to_string(p.field) + " (positions";
        const bool warned = std::any_of(
            report.warnings.begin(), report.warnings.end(),
            [&](const Finding& w) { return w.message.find(wanted) != std::string::npos; });
        // Errors are listed in the failure text but not asserted: a row of V's may be refused for
        // another reason, and the warning about the cut is still expected.
        std::string all;
        for (const Finding& w : report.warnings) all += w.message + "\n";
        for (const Finding& e : report.errors) all += "error: " + e.message + "\n";
        EXPECT_TRUE(warned) << (afb320 ? "AFB 320 " : "AFB 160 ") << record.recordType << "."
                            << p.field << " from " << tagOf(p.image) << " " << p.element << "\n"
                            << all;
      }
    }
  }
  EXPECT_GE(fields, 8);  // 06.5, the reference's first 12 characters, among them
}

TEST(CheckInterchange, ANameIsCutAsTheBanksCharactersWriteIt) {
  // Twenty É of two bytes each: forty bytes, twenty characters, within AFB 160's 24.
  std::string name;
  // The two bytes are the UTF-8 form of the letter, and the input below declares UNOW, the UTF-8
  // character set, instead of UNOC. Measured in bytes the name would be 16 over the field's 24.
  for (int i = 0; i < 20; ++i) name += "\xC3\x89";
  const std::string input =
      replaced(replaced(paymul(1), ":BENEFICIARY 1+", ":" + name + "+"), "UNOC", "UNOW");
  const FileReport report = check(input);
  EXPECT_TRUE(report.errors.empty());
  for (const Finding& w : report.warnings) {
    // A cut of the order number is let through, since it comes from the BGM and has nothing to do
    // with the name under test. Any other cut fails.
    EXPECT_TRUE(w.message.find("is cut") == std::string::npos ||
                w.message.find("(order number)") != std::string::npos)
        << w.message;
  }
}

TEST(CheckInterchange, RecordNumbersPastTheLimitAreExplained) {
  const std::string input = paymul(1);
  // The state is built by hand and passed straight to describeProblem, because reaching the limit
  // through an input would take some half a million payments. The input supplies just a place to
  // point at; the payment number in the message comes from the state.
  WalkState state;
  state.report.stop.cause = StopCause::kRefused;
  state.report.stop.refusal = Refusal::kRecordNumbersExhausted;
  state.report.stop.phase = WalkPhase::kWritePayment;
  // After a header, at two records a payment, payment 499999 would take the numbers 999998 and
  // 999999 and leave none for the total.
  state.report.payments = 499999;
  state.report.seqPos = offsetOf(input, "SEQ++1");
  const Finding finding = describeProblem(input, state, state.report.stop, kAfb320Format);
  EXPECT_NE(finding.message.find("record numbers would pass 999999 at payment 499999"),
            std::string::npos)
      << finding.message;
  // No single value is to blame, so the error points at the SEQ that opens the payment.
  EXPECT_EQ(finding.offset, state.report.seqPos);
}

TEST(CheckInterchange, WarningsLeaveTheResultAlone) {
  struct Case {
    std::string input;
    std::string warning;
  };
  const std::string one = paymul(1);
  // The counts in the texts follow from the inputs: INVOICE1-WITH-A-LONG-TAIL has 25 characters,
  // of which 16 fit and 9 are lost, and of 40 R's 35 are kept and 5 dropped. The wrong counts and
  // references of UNT and UNZ are warnings too, as the converter's result does not depend on them.
  const std::vector<Case> cases = {
      {replaced(one, "RFF+CR:INVOICE1", "RFF+CR:INVOICE1-WITH-A-LONG-TAIL"),
       "AFB 320: RFF 1.2 (reference) \"INVOICE1-WITH-A-LONG-TAIL\" is cut to the 16 characters of "
       "record 04 field 10 (positions 205-220); 9 characters lost"},
      {replaced(one, "BENEFICIARY 1+", "Beneficiary 1+"),
       "record 06 field 6 (beneficiary name), positions 31-54, holds lower-case letters"},
      {replaced(one, "BENEFICIARY 1+", "BENEFICIARY_1+"), "punctuation banks may refuse"},
      {"\xEF\xBB\xBF" + replaced(one, "UNA:+.? '", "UNA:+.! '"),
       "declares \"!\" as the release character"},
      {replaced(one, paymulUnt(1), "UNT+99+1'"),
       "the UNT counts 99 segments; the message has 16 from its UNH to its UNT"},
      {replaced(one, paymulUnt(1), "UNT+16+7'"),
       "the UNT's reference \"7\" is not its UNH's \"1\""},
      {replaced(one, "UNZ+1+ICREF1'", "UNZ+2+ICREF1'"),
       "the UNZ counts 2 messages; the interchange has 1"},
      {replaced(one, "UNZ+1+ICREF1'", "UNZ+1+OTHER'"),
       "the UNZ's reference \"OTHER\" is not its UNB's \"ICREF1\""},
      {replaced(one, "UNZ+1+ICREF1'", "RFF+CR:LATE'UNZ+1+ICREF1'"),
       "1 segment that the converter reads in a payment stands after the last payment, beginning "
       "with RFF, and is ignored"},
      {replaced(one, "RFF+CR:INVOICE1", "RFF+CR:" + std::string(40, 'R')),
       "RFF 1.2 (reference) holds 40 characters; the converter keeps the first 35 (cut; 5 "
       "characters dropped)"},
  };
  for (const Case& c : cases) {
    const FileReport report = check(c.input);
    EXPECT_TRUE(report.errors.empty()) << c.warning;
    // The wanted warning may stand among others, since one input can give several; the whole list
    // is printed when it is missing.
    const bool found = std::any_of(
        report.warnings.begin(), report.warnings.end(),
        [&](const Finding& w) { return w.message.find(c.warning) != std::string::npos; });
    std::string all;
    for (const Finding& w : report.warnings) all += w.message + "\n";
    EXPECT_TRUE(found) << "wanted: " << c.warning << "\ngot:\n" << all;
  }
  // Control segments after the last payment are no news, nor is a settled document's group.
  for (const char* trailer : {"CNT+2:1'", "UNS+S'", "FTX+AAA+++NOTE'",
                              "DOC+380+INV-1'MOA+12:10.50'DTM+137:20040701:102'"}) {
    // The trailer goes in just before the UNT, whose count is left as it was and no longer fits.
    const FileReport report =
        check(replaced(one, paymulUnt(1), std::string(trailer) + paymulUnt(1)));
    // Just this one warning is ruled out; the UNT count may well give another. The MOA and DTM of
    // the last trailer have tags that payments use too, but they follow a DOC and belong to its
    // group.
    EXPECT_FALSE(std::any_of(report.warnings.begin(), report.warnings.end(), [](const Finding& w) {
      return w.message.find("after the last payment") != std::string::npos;
    })) << trailer;
  }
  // A warning that repeats is told once, with its count.
  const FileReport repeated = check(replaced(
      replaced(paymul(2), "BENEFICIARY 1+", "Beneficiary 1+"), "BENEFICIARY 2+", "Beneficiary 2+"));
  const auto lower = std::find_if(
      repeated.warnings.begin(), repeated.warnings.end(),
      [](const Finding& w) { return w.message.find("06 field 6") != std::string::npos; });
  ASSERT_NE(lower, repeated.warnings.end());
  // Both payments break the same rule in the same field, so the two warnings become one that keeps
  // the place and payment number of the first.
  EXPECT_NE(lower->message.find("(2 times; the first shown)"), std::string::npos) << lower->message;
  EXPECT_EQ(lower->payment, 1);
}

// The checker's result for each format is the converter's, over every interchange of the
// project: the seed corpus and the example.
TEST(CheckInterchange, AgreesWithTheConverterOnEveryFixture) {
  const std::filesystem::path root = REMITCONV_SOURCE_DIR;
  testing::ScratchFolder folder;
  // Both formats write to this one path for every input, so what is read from the file must be
  // read before the next conversion.
  const auto output = folder.path("out.afb");
  std::vector<std::filesystem::path> inputs = {root / "examples" / "payments.edi"};
  for (const auto& entry : std::filesystem::directory_iterator(root / "fuzz" / "corpus")) {
    inputs.push_back(entry.path());
  }
  // Guards against a corpus that is empty or mostly missing, with which the loop would prove
  // little.
  ASSERT_GT(inputs.size(), 30u);
  for (const auto& input : inputs) {
    const std::string bytes = *testing::readFile(input);
    // Empty options ask for both formats. The bytes are read first and handed over, while the
    // converter below opens the file itself.
    const FileReport report = checkInterchange(input.string(), bytes, {});
    ASSERT_EQ(report.results.size(), 2u);
    EXPECT_EQ(report.results[0].result,
              convertToFormat(kAfb320Format, output.c_str(), input.c_str()))
        << input;
    // Measured between the two conversions, while the path still belongs to AFB 320. A conversion
    // that leaves no file counts as 0 bytes.
    const std::uintmax_t written =
        std::filesystem::exists(output) ? std::filesystem::file_size(output) : 0;
    // An AFB 320 record is 320 bytes, so a file of 2560 bytes holds 8 records.
    EXPECT_EQ(report.results[0].records, static_cast<std::int64_t>(written / 320)) << input;
    EXPECT_EQ(report.results[1].result,
              convertToFormat(kAfb160Format, output.c_str(), input.c_str()))
        << input;
    // This holds in both directions: a stop in either format must leave an error, and an error
    // must mean that at least one format stopped.
    EXPECT_EQ(report.errors.empty(), report.results[0].result == 0 && report.results[1].result == 0)
        << input;
  }
}

}  // namespace
}  // namespace remitconv::check
