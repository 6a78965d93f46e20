// Whole conversions through real files: what each kind of input gives, as result and as
// output bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/formats.hpp"
#include "support/interchange.hpp"

namespace remitconv {
namespace {

using testing::field;
using testing::interchange;
using testing::paymul;
using testing::paymulUnt;
using testing::readFile;
using testing::replaced;
using testing::ScratchFolder;

// Runs conversions from an interchange on disk to an AFB 320 or AFB 160 file and checks the result
// code together with the bytes left behind. The Walk fixture is instantiated once per format, so a
// test body runs twice and takes record lengths, field positions and expected record codes from
// its parameter. A test builds a valid interchange with paymul(n), changes one spot in it, and
// passes it to run(), which writes the input, converts it and reads the output back. codes() then
// reduces that output to its record codes, for comparison with what expectedCodes() builds for the
// payments that should have been written before a stop.
constexpr const char* kEarlier = "EARLIER CONTENT\n";

struct Outcome {
  ConversionResult result;
  // Empty optional when there is no output file, and an empty string when the file exists but
  // holds nothing. The tests tell the two apart: the second means that the conversion opened the
  // output before it stopped.
  std::optional<std::string> output;
};

enum class Format { kAfb320, kAfb160 };

class Walk : public ::testing::TestWithParam<Format> {
 protected:
  int recordLength() const { return GetParam() == Format::kAfb320 ? 320 : 160; }
  // An AFB 320 payment gives an 04 and an 05 record, an AFB 160 payment a single 06. This must
  // agree with expectedCodes().
  int recordsPerPayment() const { return GetParam() == Format::kAfb320 ? 2 : 1; }

  ConversionResult convertPaths(const std::filesystem::path& output,
                                const std::filesystem::path& input) const {
    return GetParam() == Format::kAfb320
               ? convertToFormat(kAfb320Format, output.c_str(), input.c_str())
               : convertToFormat(kAfb160Format, output.c_str(), input.c_str());
  }

  // The earlier content has to be in place before the conversion and the output is read only after
  // it. The file names are fixed, so a second run in the same test meets the output that the first
  // one left.
  Outcome run(std::string_view input, bool existingOutput = false) const {
    const auto in = folder.write("in.edi", input);
    const auto out = folder.path("out.afb");
    if (existingOutput) folder.write("out.afb", kEarlier);
    const ConversionResult result = convertPaths(out, in);
    return {result, readFile(out)};
  }

  // The record codes of an output ("03", "04", ...), one per record.
  std::vector<std::string> codes(const std::string& output) const {
    // A partial record at the end fails here without stopping the test; the loop below still takes
    // its first characters as a code.
    EXPECT_EQ(output.size() % static_cast<std::size_t>(recordLength()), 0u);
    std::vector<std::string> result;
    for (std::size_t at = 0; at < output.size(); at += static_cast<std::size_t>(recordLength())) {
      result.push_back(output.substr(at, 2));
    }
    return result;
  }

  // The codes a header, n payments and (optionally) the total give.
  std::vector<std::string> expectedCodes(int payments, bool total) const {
    // For two payments and a total this gives 03 04 05 04 05 08 in AFB 320 and 03 06 06 08 in AFB
    // 160. Without the total, it describes a file whose conversion stopped after those payments.
    std::vector<std::string> result = {"03"};
    for (int i = 0; i < payments; ++i) {
      if (GetParam() == Format::kAfb320) {
        result.insert(result.end(), {"04", "05"});
      } else {
        result.push_back("06");
      }
    }
    if (total) result.push_back("08");
    return result;
  }

  ScratchFolder folder;
};

// Removes the first occurrence only, which matters for segments that the batch and its payments
// hold with identical text. A segment that is not found throws, so a test cannot go on with an
// input it failed to change.
std::string without(std::string text, std::string_view segment) {
  const std::size_t at = text.find(segment);
  if (at == std::string::npos) throw std::invalid_argument("no such segment in the test input");
  text.erase(at, segment.size());
  return text;
}

TEST_P(Walk, TheHeaderCarriesTheDateTheBatchAsksTheBankToExecuteOn) {
  const bool afb320 = GetParam() == Format::kAfb320;
  const auto executionDate = [&](const std::string& output) {
    // AFB 320 holds the execution date as eight digits. AFB 160 has day, month and the last digit
    // of the year, so 20040712 becomes 12 07 4, or "12074".
    return std::string(afb320 ? field(output, 310, 8) : field(output, 26, 5));
  };
  const std::string one = paymul(1);
  const Outcome plain = run(one);
  ASSERT_EQ(plain.result, kResultSuccess);
  EXPECT_EQ(executionDate(*plain.output), afb320 ? "20040712" : "12074");
  if (afb320) {
    EXPECT_EQ(field(*plain.output, 11, 8), "20040709");  // the message date stays
  }
  // The batch's DTM+203 is found among its other dates, before or after its MOA.
  const std::string batchDate = "DTM+203:20040712:102'";
  const std::string otherFirst = replaced(one, batchDate, "DTM+209:20040801:102'" + batchDate);
  EXPECT_EQ(run(otherFirst).output, plain.output);
  const std::string moa = "MOA+9:" + testing::paymulTotal(1) + ":EUR'";
  // The payment asks for its date with the same text as the batch. The batch's stands first, so it
  // is the one that without() takes out before it is put back behind the MOA.
  const std::string afterMoa = replaced(without(one, batchDate), moa, moa + batchDate);
  EXPECT_EQ(run(afterMoa).output, plain.output);
  // A batch DTM with a syntax error ends the walk; so does a payment that asks for another
  // date than the header's, and one without any batch date asks for the message date.
  EXPECT_EQ(run(replaced(one, batchDate, "DTM+209+1'" + batchDate)).result, kResultFileOrSyntax);
  const Outcome differs =
      run(replaced(one, "DTM+203:20040712:102'RFF", "DTM+203:20040713:102'RFF"));
  // The header is already written with the 12th when the payment is found to ask for the 13th, so
  // the 03 record stays and no payment follows.
  EXPECT_EQ(differs.result, kResultIncomplete);
  EXPECT_EQ(codes(*differs.output), expectedCodes(0, false));
  // With no batch date the header falls back to the message date, 20040709, while the payment
  // still asks for 20040712. The next case moves the payment to the 9th as well, and the
  // conversion succeeds.
  EXPECT_EQ(run(without(one, batchDate)).result, kResultIncomplete);
  const Outcome own = run(
      replaced(without(one, batchDate), "DTM+203:20040712:102'RFF", "DTM+203:20040709:102'RFF"));
  EXPECT_EQ(own.result, kResultSuccess);
  EXPECT_EQ(executionDate(*own.output), afb320 ? "20040709" : "09074");
  // A payment's DTM of another kind than 203 asks for nothing.
  EXPECT_EQ(run(replaced(one, "DTM+203:20040712:102'RFF", "DTM+137:20040101:102'RFF")).result,
            kResultSuccess);
}

TEST_P(Walk, TheOrderingAndBeneficiaryAccountsAreTheFiisOfTheirParty) {
  const std::string two = paymul(2);
  const Outcome plain = run(two);
  ASSERT_EQ(plain.result, kResultSuccess);
  const std::string ordering =
      "FII+OR+30004012345678901234518:ACME SA+BNPAFRPPXXX:25:5::::BNP "
      "PARIBAS:PARIS+FR'";
  const std::string payee = "FII+BF+" + testing::frenchIban(1);
  // The payer's and an intermediary's FII before the beneficiary's are passed over.
  EXPECT_EQ(run(replaced(two, payee, ordering + "FII+I1+CRLYFRPP'" + payee)).output, plain.output);
  // At batch level, a beneficiary's FII before the ordering party's is passed over.
  EXPECT_EQ(run(replaced(two, ordering, "FII+BF+12345678'" + ordering)).output, plain.output);
  // An intermediary alone is no beneficiary; a batch without FII+OR has no ordering account.
  const Outcome intermediary =
      run(replaced(two, "FII+BF+" + testing::frenchIban(2), "FII+I1+" + testing::frenchIban(2)));
  // Payment 1 still has its FII+BF and is written; payment 2 has only the intermediary's and stops
  // the walk.
  EXPECT_EQ(intermediary.result, kResultIncomplete);
  EXPECT_EQ(codes(*intermediary.output), expectedCodes(1, false));
  const Outcome noOrdering = run(replaced(two, "FII+OR+", "FII+BF+"));
  EXPECT_EQ(noOrdering.result, kResultIncomplete);
  // The header needs the ordering account, so the output is opened but gets no record at all.
  EXPECT_EQ(*noOrdering.output, "");
  // Every FII met is parsed: one with a syntax error ends the walk.
  EXPECT_EQ(run(replaced(two, payee, "FII+I1+A?B'" + payee)).result, kResultFileOrSyntax);
}

TEST_P(Walk, ANameMissingFromTheFiiComesFromTheNad) {
  const bool afb320 = GetParam() == Format::kAfb320;
  const std::string one = paymul(1);
  const std::string named = replaced(replaced(one, ":BENEFICIARY 1+", "+"),
                                     "NAD+BE+++BENEFICIARY 1+", "NAD+BE++THE PAYEE+NAME 1+");
  const Outcome r = run(named);
  ASSERT_EQ(r.result, kResultSuccess);
  // field() counts positions from 1. Adding the record length steps over the header, so in AFB 320
  // this reads position 366 of the file, which is position 46 of the first 04 record.
  EXPECT_EQ(field(*r.output, recordLength() + (afb320 ? 46 : 31), 6), "NAME 1");
  const Outcome unstructured = run(replaced(named, "+NAME 1+", "++"));
  ASSERT_EQ(unstructured.result, kResultSuccess);
  // The structured name is preferred while it is there; once it is empty, the unstructured text in
  // front of it is used.
  EXPECT_EQ(field(*unstructured.output, recordLength() + (afb320 ? 46 : 31), 9), "THE PAYEE");
  // Here the unstructured text is empty and the name is a single space, which does not count as a
  // name, so the payment is refused.
  EXPECT_EQ(run(replaced(named, "THE PAYEE+NAME 1+", "+ +")).result, kResultIncomplete);
}

TEST_P(Walk, ANulByteThatEndsAPaymentsGroupIsASyntaxError) {
  // The search for the group's end stops at the NUL: without this, payment 1's group would
  // run on into payment 2's and pay payment 1 to payment 2's account.
  std::string input = replaced(paymul(2), "PAI+::2'",
                               std::string("PAI+::\0"
                                           "2'",
                                           8));
  const Outcome r = run(input);
  EXPECT_EQ(r.result, kResultFileOrSyntax);
  // Only the header is left: payment 1 is not written, although its own segments stand before the
  // next payment's.
  EXPECT_EQ(codes(*r.output), expectedCodes(0, false));
  // After the message, a NUL is none of the walk's business.
  EXPECT_EQ(run(paymul(2) + std::string(1, '\0')).result, kResultSuccess);
}

TEST_P(Walk, AMessageTypeOrReleaseLongerThanItsElementIsNoPaymul96A) {
  // Both values begin with the accepted text, so a comparison that looked only at the first
  // characters would let them through.
  for (const char* unh : {"UNH+1+PAYMULX:D:96A:UN", "UNH+1+PAYMUL:D:96AX:UN"}) {
    const Outcome r = run(replaced(paymul(1), "UNH+1+PAYMUL:D:96A:UN", unh));
    EXPECT_EQ(r.result, kResultNotPaymul96A) << unh;
  }
}

TEST_P(Walk, ValuesCurrenciesAccountsAndDatesThatABankCannotUseStopTheConversion) {
  // Each case changes paymul(3); the conversion stops with -4 before the payment or
  // record named, keeping what was written before it.
  struct Case {
    std::string from;
    std::string to;
    // The two counts differ where the formats do: the UK IBAN and the UK account are taken by AFB
    // 320, while AFB 160 stops before payment 2 and keeps only payment 1.
    int afb320Payments;  // payments written before the stop; -1: no header either
    int afb160Payments;  // the same in AFB 160; 3: the whole file, total included
    const char* why;
  };
  const std::string iban2 = testing::frenchIban(2);
  const std::vector<Case> cases = {
      {"MOA+9:200.50:EUR", "MOA+9:000000000000000000200.50:EUR", 1, 1, "a zero-padded amount"},
      {"MOA+9:200.50:EUR", "MOA+9:000000000000200.50:EUR", 3, 3, "18 characters fit"},
      {"MOA+9:200.50:EUR", "MOA+9:0000000000000200.50:EUR", 1, 1, "19 do not"},
      {"MOA+9:200.50:EUR", "MOA+9:200.50:EURO", 1, 1, "a currency of 4 characters"},
      {"MOA+9:" + testing::paymulTotal(3) + ":EUR", "MOA+9:0000000000000000600.50:EUR", 3, 3,
       "a zero-padded total: the total refuses"},
      {"MOA+9:200.50:EUR", "MOA+9:200.50:GBP", 1, 1, "a GBP payment in an EUR batch"},
      {"MOA+9:200.50:EUR", "MOA+9:200.50", 3, 3, "a payment without currency"},
      {iban2, "FR7730004000031234567890143", 1, 1, "IBAN check digits"},
      {iban2, "GB82WEST12345698765432", 3, 1, "a UK IBAN"},
      {iban2, "12345678", 1, 1, "an account in France that is no RIB"},
      {iban2 + ":BENEFICIARY 2+CRLYFRPPXXX:25:5::::LCL:LYON+FR'NAD+BE+++BENEFICIARY 2+1 AVENUE "
               "FOCH+LYON++69006+FR",
       "12345678:BENEFICIARY 2+CRLYFRPPXXX:25:5::::LCL:LYON+GB'NAD+BE+++BENEFICIARY 2+1 AVENUE "
       "FOCH+LYON++69006+GB",
       3, 1, "a UK account"},
      {iban2, "30004 00003 12345600002 60", 3, 3, "a RIB written with spaces"},
      {iban2, "FR4930004000031234567890144", 1, 1, "a French IBAN with a wrong RIB key"},
      {iban2, "", 1, 1, "no account"},
      {iban2, iban2 + "123456789", 1, 1, "an account longer than its element"},
      {"DTM+137:20040709", "DTM+137:20041341", -1, -1, "month 13"},
      {"DTM+137:20040709:102", "DTM+137:040709:101", -1, -1, "six digits"},
      {"DTM+137:20040709", "DTM+137:20040229", 3, 3, "a leap day"},
      {"FII+OR+30004012345678901234518", "FII+OR+30004012345678901234567", -1, -1,
       "the ordering RIB's key"},
  };
  const bool afb320 = GetParam() == Format::kAfb320;
  for (const Case& c : cases) {
    const Outcome r = run(replaced(paymul(3), c.from, c.to));
    const int payments = afb320 ? c.afb320Payments : c.afb160Payments;
    // A fatal check, because the lines below dereference the optional.
    ASSERT_TRUE(r.output) << c.why;
    // A count of 3 can also mean that all payments were written and then the total was refused, as
    // with the zero-padded total. The result code decides between the two: without success the row
    // goes on to the checks for a stop.
    if (payments == 3 && r.result == kResultSuccess) {
      EXPECT_EQ(codes(*r.output), expectedCodes(3, true)) << c.why;
      continue;
    }
    EXPECT_EQ(r.result, kResultIncomplete) << c.why;
    if (payments < 0) {
      // A count of -1 stands for a header that could not be built, which leaves the file open but
      // empty.
      EXPECT_EQ(*r.output, "") << c.why;
    } else {
      EXPECT_EQ(codes(*r.output), expectedCodes(payments, false)) << c.why;
    }
  }
}

TEST_P(Walk, ALastGroupOfMoreSegmentsThanTheChainHoldsIsReadInFull) {
  // No UNT ends the last group: the search for its end runs to the end of the input, past
  // more segments than the chain of segment starts holds, and the searches inside the group
  // go on from the chain's last entry.
  std::string noise;
  // Ten segments more than the chain can hold. They are inserted right after the SEQ, so the
  // payment's own MOA, RFF, FII and NAD all lie beyond the last segment start the chain can
  // record.
  for (int i = 0; i < SegmentChain::kCapacity + 10; ++i) noise += "FTX+AAA+++NOTE'";
  const std::string input =
      without(replaced(paymul(1), "SEQ++1'", "SEQ++1'" + noise), paymulUnt(1));
  const Outcome r = run(input);
  EXPECT_EQ(r.result, kResultSuccess);
  EXPECT_EQ(codes(*r.output), expectedCodes(1, true));
}

TEST_P(Walk, ConvertsEveryPaymentBetweenHeaderAndTotal) {
  const Outcome r = run(paymul(3));
  EXPECT_EQ(r.result, kResultSuccess);
  ASSERT_TRUE(r.output);
  EXPECT_EQ(codes(*r.output), expectedCodes(3, true));
}

TEST_P(Walk, AnExistingOutputIsReplaced) {
  const Outcome r = run(paymul(1), true);
  EXPECT_EQ(r.result, kResultSuccess);
  // Old bytes left in front of or behind the records would upset the codes or the record length
  // check in codes().
  EXPECT_EQ(codes(*r.output), expectedCodes(1, true));
}

TEST_P(Walk, ABatchWithoutPaymentsGivesHeaderAndTotal) {
  const Outcome r = run(paymul(0));
  EXPECT_EQ(r.result, kResultSuccess);
  // Just the 03 and 08 records, so two record lengths in either format.
  EXPECT_EQ(r.output->size(), 2u * static_cast<std::size_t>(recordLength()));
}

TEST_P(Walk, AWrongMessageTypeOrReleaseLeavesAnEmptyOutput) {
  for (const char* unh : {"UNH+1+PAYMUL:D:96B:UN", "UNH+1+PAYEXT:D:96A:UN"}) {
    const Outcome r = run(replaced(paymul(1), "UNH+1+PAYMUL:D:96A:UN", unh), true);
    EXPECT_EQ(r.result, kResultNotPaymul96A) << unh;
    // The earlier content is gone although nothing was converted: the output is emptied before the
    // message type is checked. Comparing with "" also requires that the file exists.
    EXPECT_EQ(r.output, "") << unh;
  }
  // The version, D or S, takes no part in the check; only the message type and the release do.
  EXPECT_EQ(run(replaced(paymul(1), "PAYMUL:D:", "PAYMUL:S:")).result, kResultSuccess);
}

TEST_P(Walk, InputsThatEndEarlyAreNotConvertedInFull) {
  struct Case {
    std::string input;
    std::optional<std::string> output;  // nullopt: no file at all
    const char* why;
  };
  const std::string three = paymul(3);
  const std::string header = "03";
  // The empty input must stay first. It expects no output file, and the inputs after it leave an
  // empty out.afb in the folder that the whole test shares.
  const std::vector<Case> cases = {
      {"", std::nullopt, "an empty input"},
      {without(three, "UNH+1+PAYMUL:D:96A:UN'"), "", "no UNH"},
      {without(three, "BGM+452+PAYORDER0001+9'"), "", "no BGM"},
      {three.substr(0, three.find("DTM")), "", "no DTM"},
      {three.substr(0, three.find("LIN")), "", "no LIN"},
      {"UNA:+.? '", "", "only the service string advice"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.input);
    EXPECT_EQ(r.result, kResultIncomplete) << c.why;
    EXPECT_EQ(r.output, c.output) << c.why;
  }
  const Outcome kept = run("", true);
  EXPECT_EQ(kept.result, kResultIncomplete);
  EXPECT_EQ(kept.output, kEarlier);  // the walk ended before the output was opened
}

TEST_P(Walk, ABatchWithoutItsOwnFiiDoesNotBorrowTheFirstPayments) {
  const std::string input =
      without(paymul(2),
              "FII+OR+30004012345678901234518:ACME SA+BNPAFRPPXXX:25:5::::BNP PARIBAS:PARIS+FR'");
  const Outcome r = run(input);
  EXPECT_EQ(r.result, kResultIncomplete);
  // The next FII in the input is payment 1's. Reading on to it would give the header a
  // beneficiary's account, so the batch search has to end where the first payment begins.
  EXPECT_EQ(r.output, "");
}

TEST_P(Walk, APaymentTakesItsSegmentsOnlyFromItsOwnGroup) {
  const std::string nad1 = "NAD+BE+++BENEFICIARY 1+1 AVENUE FOCH+LYON++69006+FR'";
  const std::string fii2 = "PAI+::2'FII+BF+" + testing::frenchIban(2) +
                           ":BENEFICIARY 2+CRLYFRPPXXX:25:5::::LCL:LYON+FR'";
  struct Case {
    std::string input;
    int payments;  // converted before the stop
    const char* why;
  };
  const std::string three = paymul(3);
  const std::string two = paymul(2);
  // In the rows that remove a segment from payment 2, payment 3 still has one of the same kind
  // further on. A search that left the group would find it and write payment 2 with another
  // payment's data instead of stopping after payment 1.
  const std::vector<Case> cases = {
      {without(three, "MOA+9:200.50:EUR'"), 1, "payment 2 has no MOA"},
      {without(three, "RFF+CR:INVOICE2'"), 1, "payment 2 has no RFF"},
      {without(three, fii2), 1, "payment 2 has no FII"},
      {without(three, "NAD+BE+++BENEFICIARY 2+1 AVENUE FOCH+LYON++69006+FR'"), 1,
       "payment 2 has no NAD"},
      // Payment 1's NAD stands after the segment that ends its group.
      {replaced(without(two, nad1), "SEQ++2'", "LIN+2'" + nad1 + "SEQ++2'"), 0, "a LIN ends it"},
      {replaced(without(two, nad1), "SEQ++2'", "UNH+2+PAYMUL:D:96A:UN'" + nad1 + "SEQ++2'"), 0,
       "a UNH ends it"},
      {replaced(without(paymul(1), nad1), paymulUnt(1), paymulUnt(1) + nad1), 0, "UNT ends it"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.input);
    EXPECT_EQ(r.result, kResultIncomplete) << c.why;
    EXPECT_EQ(codes(*r.output), expectedCodes(c.payments, false)) << c.why;
  }
}

TEST_P(Walk, APaymentWithoutDateIsConverted) {
  std::string input = paymul(2);
  // The DTM is matched together with the MOA before it, because its text alone also fits the
  // batch's date, which has to stay for the header.
  input = replaced(input, "MOA+9:100.50:EUR'DTM+203:20040712:102'", "MOA+9:100.50:EUR'");
  input = replaced(input, "MOA+9:200.50:EUR'DTM+203:20040712:102'", "MOA+9:200.50:EUR'");
  const Outcome r = run(input);
  EXPECT_EQ(r.result, kResultSuccess);
  EXPECT_EQ(codes(*r.output), expectedCodes(2, true));
}

TEST_P(Walk, ADateWithASyntaxErrorEndsTheWalkOnlyInItsOwnGroup) {
  struct Case {
    std::string input;
    int payments;
    const char* why;
  };
  const std::string noDates =
      replaced(replaced(paymul(2), "MOA+9:100.50:EUR'DTM+203:20040712:102'", "MOA+9:100.50:EUR'"),
               "MOA+9:200.50:EUR'DTM+203:20040712:102'", "MOA+9:200.50:EUR'");
  // The second element makes these DTM segments invalid. In the first row the bad DTM is the last
  // segment of payment 1's group, and the search for a date still reaches it, since no valid one
  // stands before it.
  const std::vector<Case> cases = {
      {replaced(noDates, "SEQ++2'", "DTM+1+2'SEQ++2'"), 0, "in payment 1's group"},
      {replaced(noDates, "RFF+CR:INVOICE2'", "DTM+1+2'RFF+CR:INVOICE2'"), 1,
       "in payment 2's group: payment 1, without a date, never looks there"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.input);
    EXPECT_EQ(r.result, kResultFileOrSyntax) << c.why;
    EXPECT_EQ(codes(*r.output), expectedCodes(c.payments, false)) << c.why;
  }
}

TEST_P(Walk, ASecondBatchOrMessageIsRefused) {
  const std::string secondBatch = "LIN+2'MOA+9:1:EUR'FII+OR+ACCOUNT'SEQ++2'";
  const std::string secondMessage = "UNT+9+1'UNH+2+PAYMUL:D:96A:UN'BGM+452'DTM+137:1'LIN+1'SEQ++2'";
  for (const std::string& start : {secondBatch, secondMessage}) {
    const Outcome r = run(replaced(paymul(2), "SEQ++2'", start));
    EXPECT_EQ(r.result, kResultIncomplete) << start;
    // Payment 1 is kept; the refusal comes when the walk reaches the second SEQ across a LIN or a
    // UNH.
    EXPECT_EQ(codes(*r.output), expectedCodes(1, false)) << start;
  }
  // A LIN with no payment after it is no second batch.
  const Outcome r = run(replaced(paymul(1), paymulUnt(1), "LIN+2'" + paymulUnt(1)));
  EXPECT_EQ(r.result, kResultSuccess);
}

TEST_P(Walk, AnInputThatEndsAfterTheLastPartyHasNoTotal) {
  std::string input = paymul(2);
  input.erase(input.find("UNT"));
  const Outcome r = run(input);
  EXPECT_EQ(r.result, kResultIncomplete);
  // Erasing from the UNT on leaves nothing behind the last NAD. Payment 2 is then not written
  // either, although its own segments are complete.
  EXPECT_EQ(codes(*r.output), expectedCodes(1, false));
}

TEST_P(Walk, AnAmountThatDoesNotFitStopsBeforeThatPayment) {
  const Outcome r = run(replaced(paymul(3), "MOA+9:200.50:EUR", "MOA+9:12345678901234567:EUR"));
  // At 17 characters the amount is within the 18 that the table of values above accepts, so its
  // size is what stops it, not the length of the element.
  EXPECT_EQ(r.result, kResultIncomplete);
  EXPECT_EQ(codes(*r.output), expectedCodes(1, false));
}

TEST_P(Walk, SyntaxErrorsKeepTheRecordsWrittenBefore) {
  struct Case {
    std::string input;
    int payments;
    const char* why;
  };
  const std::string two = paymul(2);
  // The first row gives the MOA six components where it has room for five. In the last, the
  // release character has nothing after it to release.
  const std::vector<Case> cases = {
      {replaced(two, "MOA+9:200.50:EUR", "MOA+9:200.50:EUR:X:Y:Z"), 1, "payment MOA"},
      {two.substr(0, two.rfind("NAD") + 10), 1, "input ends inside the last NAD"},
      {two.substr(0, two.rfind("FOCH") + 4) + "?", 1, "input ends after a release character"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.input);
    EXPECT_EQ(r.result, kResultFileOrSyntax) << c.why;
    EXPECT_EQ(codes(*r.output), expectedCodes(c.payments, false)) << c.why;
  }
  const std::string batchMoa = "MOA+9:" + testing::paymulTotal(2) + ":EUR";
  const Outcome batch = run(replaced(two, batchMoa, batchMoa + "+X"));
  EXPECT_EQ(batch.result, kResultFileOrSyntax);
  // The batch MOA is read before the header is written, so its syntax error leaves no record,
  // whereas an error in a payment keeps the records before it.
  EXPECT_EQ(batch.output, "");
}

TEST_P(Walk, AStopAfterManyRecordsKeepsEveryRecordBuiltBeforeIt) {
  // More records than the output buffer holds (1 MiB), then a syntax error in the last
  // payment.
  const Outcome r = run(replaced(paymul(7000), "MOA+9:700000.50:EUR", "MOA+9:700000.50:EUR+X"));
  EXPECT_EQ(r.result, kResultFileOrSyntax);
  // The smaller format sets the number of payments: a header and 6999 records of 160 bytes make
  // 1,120,000 bytes, just over the 1,048,576 of the buffer. AFB 320 passes that several times
  // over.
  EXPECT_EQ(codes(*r.output), expectedCodes(6999, false));
  // Each payment's record holds its own reference, on both sides of every point where the
  // buffer was handed to the file.
  const auto length = static_cast<std::size_t>(recordLength());
  // These offsets are for substr and count from 0, one less than the positions that field() takes
  // for the same reference in the last test.
  const std::size_t referenceAt = GetParam() == Format::kAfb320 ? 204 : 18;
  for (int i = 1; i <= 6999; ++i) {
    // Index of the payment's first record, after the header. Payment 3 is at 1 + 2 * 2 = 5 in AFB
    // 320 and at 1 + 2 = 3 in AFB 160.
    const auto record = 1 + static_cast<std::size_t>((i - 1) * recordsPerPayment());
    // The space after the number keeps INVOICE1 from matching the start of INVOICE10.
    const std::string reference = "INVOICE" + std::to_string(i) + " ";
    ASSERT_EQ(r.output->substr(record * length + referenceAt, reference.size()), reference)
        << "payment " << i;
  }
}

// The interchange with `separator` after every segment terminator but the last.
std::string oneSegmentALine(std::string text, std::string_view separator) {
  // Every apostrophe counts as a terminator, so the text must hold no released one, and it must
  // end in one, because that is where the loop stops. With "\n", A'B' becomes A'\nB': the position
  // moves past the inserted break, finds the last apostrophe and ends.
  for (std::size_t at = text.find('\''); at + 1 < text.size(); at = text.find('\'', at + 1)) {
    text.insert(at + 1, separator);
    at += separator.size();
  }
  return text;
}

TEST_P(Walk, LineBreaksBetweenSegmentsAreAccepted) {
  const Outcome plain = run(paymul(3));
  ASSERT_EQ(plain.result, kResultSuccess);
  for (const char* lineEnd : {"\n", "\r\n", "\r\n\n"}) {
    // The helper leaves out the last terminator, so the line end is added here to cover a break at
    // the very end of the input too.
    const Outcome r = run(oneSegmentALine(paymul(3), lineEnd) + lineEnd);
    EXPECT_EQ(r.result, kResultSuccess) << "line end of " << std::strlen(lineEnd);
    EXPECT_EQ(r.output, plain.output) << "line end of " << std::strlen(lineEnd);
  }
  // Inside a segment a line break stays a value character, which no record may hold.
  const Outcome inside = run(replaced(paymul(1), "RFF+CR:INVOICE1", "RFF+CR:INVOICE\n1"));
  EXPECT_EQ(inside.result, kResultIncomplete);
  EXPECT_EQ(codes(*inside.output), expectedCodes(0, false));
}

TEST_P(Walk, AStrayByteBeforeATagDropsThatPaymentAndTheTotalRefusesTheFile) {
  for (const char* stray : {" ", "\t", "X"}) {
    const Outcome r = run(replaced(paymul(3), "SEQ++2'", std::string(stray) + "SEQ++2'"));
    EXPECT_EQ(r.result, kResultIncomplete) << int(stray[0]);
    // With a byte in front, SEQ++2 is no longer a SEQ, so payment 1's group runs on to payment 3.
    // Both are written, but 100.50 + 300.50 = 401.00 is not the declared sum of all three, and the
    // total record is withheld.
    EXPECT_EQ(codes(*r.output), expectedCodes(2, false)) << int(stray[0]);
  }
}

TEST_P(Walk, TheDeclaredTotalMustEqualTheSumOfThePayments) {
  struct Case {
    std::string input;
    ConversionResult result;
    int payments;
    const char* why;
    bool batchCurrency = true;  // AFB 320's header needs the batch MOA's currency
  };
  const std::string batchMoa = "MOA+9:" + testing::paymulTotal(3) + ":EUR'";
  const std::string three = paymul(3);
  // The amounts have two, one and no decimals, and one uses a comma: 1000.25 + 25,5 + 7 = 1032.75.
  // The sum must be compared by value, not by text.
  const std::string mixed =
      replaced(replaced(replaced(three, "MOA+9:100.50:EUR", "MOA+9:1000.25:EUR"),
                        "MOA+9:200.50:EUR", "MOA+9:25,5:EUR"),
               "MOA+9:300.50:EUR", "MOA+9:7:EUR");
  const std::string noPayments = paymul(0);
  const std::string zero = "MOA+9:" + testing::paymulTotal(0) + ":EUR'";
  const std::vector<Case> cases = {
      {replaced(mixed, batchMoa, "MOA+9:1032.75:EUR'"), kResultSuccess, 3,
       "other decimals, same value"},
      {replaced(mixed, batchMoa, "MOA+9:1032.70:EUR'"), kResultIncomplete, 3, "five cents off"},
      {without(three, batchMoa), kResultIncomplete, 3,
       "no batch MOA: the total is zero, not the first payment's amount", false},
      {replaced(three, batchMoa, "MOA+9:-601.50:EUR'"), kResultIncomplete, 3, "a signed total"},
      {noPayments, kResultSuccess, 0, "no payments, a zero total"},
      {without(noPayments, zero), kResultSuccess, 0, "no payments, no total", false},
      {replaced(noPayments, zero, "MOA+9:10.00:EUR'"), kResultIncomplete, 0,
       "no payments, a total"},
      {replaced(without(noPayments, zero), "UNZ+1+ICREF1'", "MOA+9:10.00:EUR'UNZ+1+ICREF1'"),
       kResultSuccess, 0, "an MOA after the message's UNT is not the batch's", false},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.input);
    // Without a currency from the batch MOA, AFB 320 cannot build its header. These rows therefore
    // expect an empty file there, and their own result and payment count apply to AFB 160 only.
    if (!c.batchCurrency && GetParam() == Format::kAfb320) {
      EXPECT_EQ(r.result, kResultIncomplete) << c.why;
      EXPECT_EQ(*r.output, "") << c.why;
      continue;
    }
    EXPECT_EQ(r.result, c.result) << c.why;
    // The total record appears only on success; a wrong total is found after the payments, which
    // therefore stay in the file.
    EXPECT_EQ(codes(*r.output), expectedCodes(c.payments, c.result == kResultSuccess)) << c.why;
  }
}

TEST_P(Walk, AnAmountThatIsNotAPlainNumberStopsBeforeThatPayment) {
  // A sign, a letter O in place of a zero, two different decimal marks, a mark without digits, and
  // blanks.
  for (const char* amount : {"-200.50", "200.5O", "1.200,50", ".", "   "}) {
    const Outcome r =
        run(replaced(paymul(3), "MOA+9:200.50:EUR", std::string("MOA+9:") + amount + ":EUR"));
    EXPECT_EQ(r.result, kResultIncomplete) << amount;
    EXPECT_EQ(codes(*r.output), expectedCodes(1, false)) << amount;
  }
}

TEST_P(Walk, SegmentsFullOfReleasedCharactersAreReadInOnePass) {
  // Megabytes of "?" pairs, in segments the searches step over and in values the parses
  // read: a reader that looked again at the rest of a segment after each release would
  // take minutes here.
  const std::string released(std::size_t{4} << 20, '?');
  std::string pairs;
  // Gives 2,097,152 pairs, 4 MiB of text, alternating a released terminator with a released
  // separator. A search that ignored the release character would end the segment or the element at
  // the first pair.
  for (std::size_t i = 0; i < released.size() / 2; ++i) pairs += i % 2 == 0 ? "?'" : "?+";
  std::string input = replaced(paymul(2), "PAI+::2'", "FTX+AAA+++" + pairs + "'PAI+::2'");
  input = replaced(input, "RFF+CR:INVOICE2'", "RFF+CR:INVOICE2'FTX+ZZZ+++" + pairs + "'");
  const Outcome r = run(input);
  EXPECT_EQ(r.result, kResultSuccess);
  EXPECT_EQ(codes(*r.output), expectedCodes(2, true));
  const Outcome value = run(replaced(paymul(1), "RFF+CR:INVOICE1", "RFF+CR:" + pairs));
  EXPECT_EQ(value.result, kResultSuccess);
  // The release characters are gone from the record and the released ones remain. The value is far
  // longer than its field, yet the conversion succeeds: a long reference is cut, not refused.
  EXPECT_EQ(field(*value.output, recordLength() + (GetParam() == Format::kAfb320 ? 205 : 19), 4),
            "'+'+");
}

INSTANTIATE_TEST_SUITE_P(BothFormats, Walk, ::testing::Values(Format::kAfb320, Format::kAfb160),
                         [](const auto& info) {
                           // Names the two instances, so that a failure shows the format instead
                           // of an index.
                           return info.param == Format::kAfb320 ? "Afb320" : "Afb160";
                         });

}  // namespace
}  // namespace remitconv
