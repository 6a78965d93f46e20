// remitconv-pain001's conversion: what it writes for each part of a PAYMUL, the amounts in
// their currency's decimals, characters in both encodings, several batches and messages,
// what it refuses; every file it writes validated against the official schema and held to
// what libxml2's writer writes for the same document.
#include <gtest/gtest.h>
#include <libxml/xmlschemas.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "check/interchange_check.hpp"
#include "check/pain_check.hpp"
#include "convert/formats.hpp"
#include "convert/pain_conversion.hpp"
#include "support/interchange.hpp"
#include "support/process.hpp"
#include "support/xml_reference.hpp"

namespace remitconv::pain {
namespace {

using testing::paymul;
using testing::readFile;
using testing::replaced;
using testing::ScratchFolder;

// paymul(payments) with an ordering account that is an IBAN, so that its payments in euros
// are SEPA credit transfers.
std::string sepaPaymul(int payments) {
  // The account number made from 99999 is also what the conversion test looks for as the ordering
  // party's IBAN, so the two must change together.
  return replaced(paymul(payments), "FII+OR+30004012345678901234518",
                  "FII+OR+" + testing::frenchIban(99999));
}

// A schema other than k09 gets the 001.03 file, so a new enumerator would be validated against the
// wrong schema until it has a case here.
std::filesystem::path schemaOf(Schema schema) {
  return std::filesystem::path(REMITCONV_SCHEMA_DIR) /
         (schema == Schema::k09 ? "pain.001.001.09.xsd" : "pain.001.001.03.xsd");
}

// Whether the file validates against a schema of the build's folder.
::testing::AssertionResult validates(const std::filesystem::path& file, const std::string& name) {
  const std::filesystem::path xsd = std::filesystem::path(REMITCONV_SCHEMA_DIR) / name;
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.c_str());
  xmlSchemaPtr parsed = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  if (parsed == nullptr) return ::testing::AssertionFailure() << "cannot parse " << xsd;
  xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(parsed);
  const int result = xmlSchemaValidateFile(context, file.c_str(), 0);
  xmlSchemaFreeValidCtxt(context);
  xmlSchemaFree(parsed);
  if (result == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << file << " does not validate against " << xsd;
}

// Whether the file validates against its schema; the test skips when the schema is missing.
::testing::AssertionResult validates(const std::filesystem::path& file, Schema schema) {
  return validates(file, schemaOf(schema).filename().string());
}

class Pain001 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(schemaOf(Schema::k09)) ||
        !std::filesystem::exists(schemaOf(Schema::k03))) {
      GTEST_SKIP() << "the pain.001 schemas are missing from " << REMITCONV_SCHEMA_DIR
                   << ": .ci/install-deps fetches them (it could not: no network?)";
    }
  }

  // The conversion of input; the output validated against the schema when written.
  struct Converted {
    ConversionResult result;
    std::string xml;
  };
  Converted convert(const std::string& input, const Options& options = {}) const {
    const auto in = folder.write("in.edi", input);
    const auto out = folder.path("out.xml");
    std::filesystem::remove(out);
    const ConversionResult result = convertToPain001(out.c_str(), in.c_str(), options);
    const std::optional<std::string> xml = readFile(out);
    if (result == kResultSuccess) {
      EXPECT_TRUE(validates(out, options.schema));
      // Byte for byte what libxml2's writer writes for the same document.
      EXPECT_EQ(testing::libxml2Rewritten(xml.value_or("")), xml.value_or(""));
    }
    return {result, xml.value_or("")};
  }

  // A conversion and the reason it gives, from the reasons' stream.
  struct Refused {
    ConversionResult result;
    std::string reason;
  };
  Refused convertRefused(const std::string& input, const Options& options = {}) const {
    const auto in = folder.write("in.edi", input);
    std::FILE* reasons = std::tmpfile();
    if (reasons == nullptr) return {kResultSuccess, "no temporary file for the reasons"};
    const ConversionResult result =
        convertToPain001(folder.path("out.xml").c_str(), in.c_str(), options, reasons);
    std::rewind(reasons);
    std::string reason(512, '\0');
    reason.resize(std::fread(reason.data(), 1, reason.size(), reasons));
    std::fclose(reasons);
    return {result, reason};
  }

  ScratchFolder folder;
};

TEST_F(Pain001, WritesTheGroupTheBatchAndEachPaymentFromTheirSegments) {
  for (const Schema schema : {Schema::k09, Schema::k03}) {
    const Converted c = convert(sepaPaymul(2), {.schema = schema});
    ASSERT_EQ(c.result, kResultSuccess);
    const std::string& x = c.xml;
    for (const std::string& expected : {
             std::string("<MsgId>PAYORDER0001</MsgId>"),
             std::string("<CreDtTm>2004-07-09T12:00:00</CreDtTm>"),  // UNB 0019
             std::string("<NbOfTxs>2</NbOfTxs>"),
             "<CtrlSum>" + testing::paymulTotal(2) + "</CtrlSum>",
             std::string("<PmtInfId>PAYORDER0001-1</PmtInfId>"),
             std::string("<PmtMtd>TRF</PmtMtd>"),
             std::string("<Nm>ACME SA</Nm>"),
             std::string("<Ctry>FR</Ctry>"),
             "<IBAN>" + testing::frenchIban(99999) + "</IBAN>",
             std::string("<EndToEndId>INVOICE2</EndToEndId>"),
             std::string("<InstdAmt Ccy=\"EUR\">200.50</InstdAmt>"),
             std::string("<Nm>BENEFICIARY 2</Nm>"),
             "<IBAN>" + testing::frenchIban(2) + "</IBAN>",
             std::string("<Ustrd>INVOICE2</Ustrd>"),
             std::string("<SvcLvl>"),
             std::string("<ChrgBr>SLEV</ChrgBr>"),
         }) {
      EXPECT_NE(x.find(expected), std::string::npos) << expected << "\n" << x;
    }
    EXPECT_NE(
        x.find(schema == Schema::k09 ? "<BICFI>CRLYFRPPXXX</BICFI>" : "<BIC>CRLYFRPPXXX</BIC>"),
        std::string::npos);
    // The EPC's subset of .03 takes an address as its country and two lines.
    const std::vector<std::string> address =
        schema == Schema::k09
            ? std::vector<std::string>{"<StrtNm>1 AVENUE FOCH</StrtNm>", "<PstCd>69006</PstCd>",
                                       "<TwnNm>LYON</TwnNm>"}
            : std::vector<std::string>{"<AdrLine>1 AVENUE FOCH</AdrLine>",
                                       "<AdrLine>69006 LYON</AdrLine>"};
    for (const std::string& line : address) EXPECT_NE(x.find(line), std::string::npos) << line;
    EXPECT_EQ(x.find(schema == Schema::k09 ? "<AdrLine>" : "<StrtNm>"), std::string::npos);
    EXPECT_NE(x.find(schema == Schema::k09 ? "<ReqdExctnDt>\n        <Dt>2004-07-12</Dt>"
                                           : "<ReqdExctnDt>2004-07-12</ReqdExctnDt>"),
              std::string::npos)
        << x;
  }
}

TEST_F(Pain001, AmountsHaveExactlyTheirCurrencysDecimals) {
  struct Case {
    std::string_view currency;
    std::string_view amount;
    std::string_view written;
  };
  // EUR pads 100.5 to two decimals, JPY takes none, and KWD pads 1.5 to three.
  const Case cases[] = {
      {"EUR", "100.5", "100.50"}, {"JPY", "1000", "1000"}, {"KWD", "1.5", "1.500"}};
  for (const Case& c : cases) {
    // The amount of the payment and the total declared for it both get the case's value, so the
    // two still agree and the conversion is not refused over the sum.
    std::string input = replaced(sepaPaymul(1), "MOA+9:100.50:EUR",
                                 "MOA+9:" + std::string(c.amount) + ":" + std::string(c.currency));
    input = replaced(input, "MOA+9:" + testing::paymulTotal(1) + ":EUR",
                     "MOA+9:" + std::string(c.amount) + ":" + std::string(c.currency));
    const Converted converted = convert(input);
    ASSERT_EQ(converted.result, kResultSuccess) << c.currency;
    // The "<" after the amount makes the match exact: without it, 1000 for JPY would also be found
    // in 1000.00.
    EXPECT_NE(converted.xml.find("Ccy=\"" + std::string(c.currency) + "\">" +
                                 std::string(c.written) + "<"),
              std::string::npos)
        << converted.xml;
    // Not in euros: no SEPA marks.
    EXPECT_EQ(converted.xml.find("<SvcLvl>") != std::string::npos, c.currency == "EUR");
  }
}

TEST_F(Pain001, CharactersInBothEncodingsAndSepaText) {
  // Latin-1 under UNOC, and UTF-8 under UNOC (read as UTF-8), both written as UTF-8; a SEPA
  // batch transliterates, a non-SEPA one keeps the accents.
  for (const std::string& name : {std::string("CAF\xC9 & CIE"), std::string("CAF\xC3\x89 & CIE")}) {
    // The "+" that closes the name's data element is part of the search text and is put back, so
    // the elements after the name keep their places.
    const std::string input = replaced(sepaPaymul(1), "BENEFICIARY 1+", name + "+");
    const Converted sepa = convert(input);
    ASSERT_EQ(sepa.result, kResultSuccess);
    // Both spellings of the name must end the same way: the accented letter becomes E and the
    // ampersand becomes "+".
    EXPECT_NE(sepa.xml.find("<Nm>CAFE + CIE</Nm>"), std::string::npos) << sepa.xml;
    // Only the currency changes, from EUR to USD, which is enough to take the batch out of SEPA
    // and keep the name's characters.
    const Converted kept = convert(replaced(replaced(input, "MOA+9:100.50:EUR", "MOA+9:100.50:USD"),
                                            "MOA+9:" + testing::paymulTotal(1) + ":EUR",
                                            "MOA+9:" + testing::paymulTotal(1) + ":USD"));
    ASSERT_EQ(kept.result, kResultSuccess);
    // Here the ampersand is kept, so it must be escaped for XML, and the accented letter is two
    // UTF-8 bytes whichever encoding it came in.
    EXPECT_NE(kept.xml.find("<Nm>CAF\xC3\x89 &amp; CIE</Nm>"), std::string::npos) << kept.xml;
  }
  // A value longer than its field is cut between characters, never inside one: 69 letters
  // and two of two bytes each give 70 characters.
  const std::string street(69, 'A');
  // In US dollars, because a SEPA batch would transliterate the accented letters and leave no
  // two-byte character to cut at.
  const std::string usd = replaced(replaced(paymul(1), "MOA+9:100.50:EUR", "MOA+9:100.50:USD"),
                                   "MOA+9:" + testing::paymulTotal(1) + ":EUR",
                                   "MOA+9:" + testing::paymulTotal(1) + ":USD");
  // The street has 71 characters in 73 bytes. The 70 kept are the 69 letters and one accented one,
  // 71 bytes; a cut at 70 bytes would leave half a character.
  const Converted cut = convert(replaced(usd, "1 AVENUE FOCH", street + "\xC3\x89\xC3\x89"));
  ASSERT_EQ(cut.result, kResultSuccess);
  EXPECT_NE(cut.xml.find("<StrtNm>" + street + "\xC3\x89</StrtNm>"), std::string::npos) << cut.xml;
}

// Builds three batches in two messages from ready-made ones: the first message is split into two
// batches, then a second message is added to the interchange. The declared total of the first
// batch is lowered to 100.50 because its second payment moves out.
TEST_F(Pain001, SeveralBatchesAndMessagesBecomeSeveralPmtInf) {
  std::string input =
      replaced(paymul(2), "MOA+9:" + testing::paymulTotal(2) + ":EUR", "MOA+9:100.50:EUR");
  const std::size_t batchFii = input.find("FII+OR");
  // Copies the ordering account segment with its terminator: the search for the quote starts at
  // the segment, and the + 1 takes the quote in.
  const std::string orderingFii = input.substr(batchFii, input.find('\'', batchFii) + 1 - batchFii);
  // Placed just before the second payment, the new LIN makes that payment the only one of batch 2,
  // whose declared total is therefore 200.50.
  input.insert(input.find("SEQ++2"), "LIN+2'DTM+203:20040712:102'MOA+9:200.50:EUR'" + orderingFii);
  const std::string other = paymul(1);
  const std::size_t unh = other.find("UNH+");
  // Takes the other interchange's text from its UNH up to its UNZ, without the envelope, and puts
  // it before this one's UNZ.
  input.insert(input.find("UNZ+"), other.substr(unh, other.find("UNZ+") - unh));
  const Converted c = convert(input);
  ASSERT_EQ(c.result, kResultSuccess);
  std::size_t count = 0;
  // The closing ">" in the search text keeps PmtInfId from being counted as another batch.
  for (std::size_t at = c.xml.find("<PmtInf>"); at != std::string::npos;
       at = c.xml.find("<PmtInf>", at + 1))
    ++count;
  EXPECT_EQ(count, 3u);
  EXPECT_NE(c.xml.find("<NbOfTxs>3</NbOfTxs>"), std::string::npos);
  // 100.50 and 200.50 from the first message and 100.50 from the second make 401.50.
  EXPECT_NE(c.xml.find("<CtrlSum>401.50</CtrlSum>"), std::string::npos) << c.xml;
  // The batch number runs on across messages: the batch of the second message is number 3, not 1
  // again.
  EXPECT_NE(c.xml.find("<PmtInfId>PAYORDER0001-3</PmtInfId>"), std::string::npos);
}

// The group's MsgId is the first message's order number, each PmtInfId its own message's;
// without an order number, the interchange's and the message's references stand for it.
// Two batches whose PmtInf would share an identifier (their order numbers, RFF+AEK, alike)
// make a file a bank refuses: the conversion is refused at the second batch's total, and the
// checker says so as well; batches of several PmtInf each number theirs.
TEST_F(Pain001, APaymentInfoIdentifierGivenTwiceIsRefused) {
  // Payments 1 and 2 in the first batch, payment 3 in the second, both batches BATCH-7.
  std::string input =
      replaced(paymul(3), "MOA+9:" + testing::paymulTotal(3) + ":EUR", "MOA+9:301.00:EUR");
  const std::size_t batchFii = input.find("FII+OR");
  const std::string orderingFii = input.substr(batchFii, input.find('\'', batchFii) + 1 - batchFii);
  input.insert(input.find("SEQ++3"),
               "LIN+2'RFF+AEK:BATCH-7'DTM+203:20040712:102'MOA+9:300.50:EUR'" + orderingFii);
  input = replaced(input, "LIN+1", "LIN+1'RFF+AEK:BATCH-7");
  folder.write("out.xml", "EARLIER");
  const Refused r = convertRefused(input);
  EXPECT_EQ(r.result, kResultIncomplete);
  EXPECT_NE(r.reason.find("\"BATCH-7\" is an earlier batch's too"), std::string::npos) << r.reason;
  EXPECT_EQ(readFile(folder.path("out.xml")), "EARLIER");
  check::CheckOptions options;
  options.format = formatOfKey("pain001");
  ASSERT_NE(options.format, nullptr);
  const check::FileReport report = check::checkInterchange("in.edi", input, options);
  ASSERT_EQ(report.results.size(), 1u);
  EXPECT_EQ(report.results[0].result, kResultIncomplete);
  ASSERT_FALSE(report.errors.empty());
  EXPECT_NE(report.errors.front().message.find("PmtInfId"), std::string::npos);
  // Another order number for the second batch, or a second date in the first (whose two
  // PmtInf are then numbered), and each identifier is its own.
  EXPECT_EQ(convert(replaced(input, "LIN+2'RFF+AEK:BATCH-7", "LIN+2'RFF+AEK:BATCH-8")).result,
            kResultSuccess);
  const Converted split = convert(replaced(input, "MOA+9:200.50:EUR'DTM+203:20040712:102",
                                           "MOA+9:200.50:EUR'DTM+203:20040715:102"));
  EXPECT_EQ(split.result, kResultSuccess);
  EXPECT_NE(split.xml.find("<PmtInfId>BATCH-7-2</PmtInfId>"), std::string::npos) << split.xml;
}

TEST_F(Pain001, IdentifiersComeFromEachMessagesOrder) {
  std::string input = paymul(1);
  std::string other = replaced(paymul(1), "BGM+452+PAYORDER0001", "BGM+452+PAYORDER0002");
  other = replaced(other, "UNH+1+", "UNH+2+");
  const std::size_t unh = other.find("UNH+");
  input.insert(input.find("UNZ+"), other.substr(unh, other.find("UNZ+") - unh));
  const Converted two = convert(input);
  ASSERT_EQ(two.result, kResultSuccess);
  EXPECT_NE(two.xml.find("<MsgId>PAYORDER0001</MsgId>"), std::string::npos) << two.xml;
  EXPECT_NE(two.xml.find("<PmtInfId>PAYORDER0001-1</PmtInfId>"), std::string::npos);
  EXPECT_NE(two.xml.find("<PmtInfId>PAYORDER0002-2</PmtInfId>"), std::string::npos) << two.xml;

  const Converted blank = convert(replaced(paymul(1), "BGM+452+PAYORDER0001+9", "BGM+452++9"));
  ASSERT_EQ(blank.result, kResultSuccess);
  EXPECT_EQ(blank.xml.find("NOTPROVIDED"), std::string::npos) << blank.xml;
  EXPECT_NE(blank.xml.find("<MsgId>ICREF1-1</MsgId>"), std::string::npos) << blank.xml;
  EXPECT_NE(blank.xml.find("<PmtInfId>ICREF1-1-1</PmtInfId>"), std::string::npos);
}

// The creditor agent's BIC is taken as the debtor agent's is, whatever the code list says.
TEST_F(Pain001, TheCreditorsBicIsTakenWithoutItsCodeList) {
  const Converted c = convert(replaced(paymul(1), "CRLYFRPPXXX:25:5::::LCL:LYON", "CRLYFRPPXXX"));
  ASSERT_EQ(c.result, kResultSuccess);
  EXPECT_NE(c.xml.find("<BICFI>CRLYFRPPXXX</BICFI>"), std::string::npos) << c.xml;
  EXPECT_NE(c.xml.find("<BICFI>BNPAFRPPXXX</BICFI>"), std::string::npos);
}

TEST_F(Pain001, ABatchWithoutPaymentsHasNoPmtInfAndAFileWithoutAnyIsRefused) {
  // A first batch of no payment, declaring 0, before the batch of paymul(1).
  const std::string empty = replaced(
      sepaPaymul(1), "LIN+1", "LIN+1'MOA+9:0:EUR'FII+OR+" + testing::frenchIban(99999) + "'LIN+2");
  const Converted c = convert(empty);
  ASSERT_EQ(c.result, kResultSuccess);
  // The empty batch is left out but still uses up its number, so the batch with the payment is
  // written as number 2.
  EXPECT_EQ(c.xml.find("<PmtInfId>PAYORDER0001-1</PmtInfId>"), std::string::npos) << c.xml;
  EXPECT_NE(c.xml.find("<PmtInfId>PAYORDER0001-2</PmtInfId>"), std::string::npos) << c.xml;
  // The declared total is set to 0 to match the absence of payments, so what is refused is the
  // lack of any payment and not a wrong sum.
  const std::string none = sepaPaymul(0);
  EXPECT_EQ(
      convert(replaced(none, "MOA+9:" + testing::paymulTotal(0) + ":EUR", "MOA+9:0:EUR")).result,
      kResultIncomplete);
}

// Each case spoils one thing in an otherwise good interchange, or asks for something it cannot
// give, such as SEPA for a payment in dollars. The conversion must then report failure and leave
// the existing output file untouched.
TEST_F(Pain001, ARefusedPaymentLeavesTheOutputAsItWas) {
  const auto out = folder.path("out.xml");
  struct Case {
    std::string_view name;
    std::string input;
    Options options;
  };
  const Case cases[] = {
      {"bad IBAN", replaced(paymul(2), "FII+BF+FR", "FII+BF+FR00"), {}},
      {"control byte", replaced(paymul(1), "PAYORDER0001", "PAY\x01ORDER"), {}},
      {"BIC of no location",
       replaced(paymul(1), "CRLYFRPPXXX", "CRLYFR01XXX"),
       {.schema = Schema::k03}},
      {"zero", replaced(paymul(1), "MOA+9:100.50:EUR", "MOA+9:0:EUR"), {}},
      {"not SEPA",
       replaced(replaced(paymul(1), "MOA+9:100.50:EUR", "MOA+9:100.50:USD"),
                "MOA+9:" + testing::paymulTotal(1) + ":EUR", "MOA+9:100.50:USD"),
       {.sepa = true}},
  };
  for (const Case& c : cases) {
    // The marker is written anew for each case, so a conversion that truncated, deleted or partly
    // wrote the output would be noticed in that very case.
    folder.write("out.xml", "EARLIER");
    const auto in = folder.write("in.edi", c.input);
    EXPECT_EQ(convertToPain001(out.c_str(), in.c_str(), c.options), kResultIncomplete) << c.name;
    EXPECT_EQ(readFile(out), "EARLIER") << c.name;
  }
  // pain.001.001.09 takes that BIC, as its pattern does.
  EXPECT_EQ(convert(replaced(paymul(1), "CRLYFRPPXXX", "CRLYFR01XXX")).result, kResultSuccess);
  // An interchange named as the output is never replaced.
  const auto in = folder.write("in.edi", paymul(1));
  // The input is good, so the refusal can come only from what the output path already holds. It
  // has its own result, kResultFileOrSyntax, and the file must keep its content.
  const auto order = folder.write("order.edi", paymul(1));
  EXPECT_EQ(convertToPain001(order.c_str(), in.c_str(), {}), kResultFileOrSyntax);
  EXPECT_EQ(readFile(order), paymul(1));
}

TEST_F(Pain001, TheBundledExampleValidatesAgainstBothSchemas) {
  const std::filesystem::path example =
      std::filesystem::path(REMITCONV_SOURCE_DIR) / "examples" / "payments.edi";
  for (const Schema schema : {Schema::k09, Schema::k03}) {
    const auto out = folder.path("example.xml");
    ASSERT_EQ(convertToPain001(out.c_str(), example.c_str(), {.schema = schema}), kResultSuccess);
    EXPECT_TRUE(validates(out, schema));
    // The same input gives the same bytes.
    const std::optional<std::string> first = readFile(out);
    ASSERT_EQ(convertToPain001(out.c_str(), example.c_str(), {.schema = schema}), kResultSuccess);
    EXPECT_EQ(readFile(out), first);
    // Its French RIBs are written as IBANs: the batch is SEPA.
    EXPECT_NE(first->find("<Cd>SEPA</Cd>"), std::string::npos);
    EXPECT_NE(first->find("<ChrgBr>SLEV</ChrgBr>"), std::string::npos);
    EXPECT_EQ(first->find("<Othr>"), std::string::npos);
  }
  // The rich example: every mapping at once, as the shipped file says.
  const std::filesystem::path rich =
      std::filesystem::path(REMITCONV_SOURCE_DIR) / "examples" / "rich-payments.edi";
  for (const Schema schema : {Schema::k09, Schema::k03}) {
    const auto out = folder.path("rich.xml");
    ASSERT_EQ(convertToPain001(out.c_str(), rich.c_str(), {.schema = schema}), kResultSuccess);
    EXPECT_TRUE(validates(out, schema));
    const std::optional<std::string> written = readFile(out);
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(check::checkPainFile("rich.xml", *written, "").errors.empty());
    EXPECT_EQ(testing::libxml2Rewritten(*written), *written);
    if (schema == Schema::k09) {
      EXPECT_EQ(written, readFile(std::filesystem::path(rich).replace_extension(".xml")));
    }
  }
  const auto sepa = folder.path("sepa.xml");
  ASSERT_EQ(convertToPain001(sepa.c_str(), example.c_str(), {.schema = Schema::k03, .sepa = true}),
            kResultSuccess);
  EXPECT_TRUE(validates(sepa, "pain.001.001.03.epc.xsd"));
}

// remitconv-check --mode pain001 gives the program's result, and says why.
// The README's table says where each element written comes from: every element that holds
// a value in the rich example, written with every option, is named in it.
TEST_F(Pain001, TheReadmesTableNamesEveryElementWritten) {
  const std::optional<std::string> readme =
      readFile(std::filesystem::path(REMITCONV_SOURCE_DIR) / "README.md");
  ASSERT_TRUE(readme.has_value());
  std::string table;
  for (std::size_t at = readme->find("\n| `"); at != std::string::npos;
       at = readme->find("\n| `", at + 1)) {
    table += readme->substr(at, readme->find('\n', at + 1) - at);
  }
  const std::optional<std::string> rich =
      readFile(std::filesystem::path(REMITCONV_SOURCE_DIR) / "examples" / "rich-payments.edi");
  ASSERT_TRUE(rich.has_value());
  for (const Schema schema : {Schema::k09, Schema::k03}) {
    const Converted converted = convert(*rich, {.schema = schema,
                                                .booking = Booking::kBatch,
                                                .priority = Priority::kHigh,
                                                .categoryPurpose = "SUPP"});
    ASSERT_EQ(converted.result, kResultSuccess);
    for (std::size_t at = converted.xml.find('<'); at != std::string::npos;
         at = converted.xml.find('<', at + 1)) {
      const std::size_t nameEnd = converted.xml.find_first_of(" >", at);
      // An element that holds a value: its start tag is followed by text.
      const std::size_t close = converted.xml.find('>', at);
      if (converted.xml[at + 1] == '/' || converted.xml[at + 1] == '?' ||
          converted.xml[close + 1] == '\n') {
        continue;
      }
      const std::string name = converted.xml.substr(at + 1, nameEnd - at - 1);
      bool named = false;
      for (const char* before : {"`", "/"}) {
        named = named || table.find(before + name + "`") != std::string::npos ||
                table.find(before + name + "/") != std::string::npos;
      }
      EXPECT_TRUE(named) << name << " is not in the README's table";
    }
  }
}

// remitconv-check --mode pain001 gives the program's result, and says why.
TEST_F(Pain001, TheCheckerExplainsTheConversionWithTheSameResult) {
  // One good interchange and three with a single fault each: an unexpected tag, a spoilt IBAN and
  // a date whose format code was changed. The expected results are not listed; the converter
  // itself supplies them in the loop.
  const std::string inputs[] = {
      sepaPaymul(2),
      replaced(sepaPaymul(2), "RFF+CR:INVOICE2", "XXX+CR:INVOICE2"),
      replaced(sepaPaymul(2), "FII+BF+FR", "FII+BF+FR00"),
      replaced(sepaPaymul(1), "DTM+137:20040709:102", "DTM+137:20040709:203"),
  };
  check::CheckOptions options;
  options.format = formatOfKey("pain001");
  // The format is found by its key, so a renamed key stops the test here, before the checker is
  // called without a format.
  ASSERT_NE(options.format, nullptr);
  for (const std::string& input : inputs) {
    const check::FileReport report = check::checkInterchange("in.edi", input, options);
    ASSERT_EQ(report.results.size(), 1u);
    EXPECT_EQ(report.results[0].key, "pain001");
    const ConversionResult converted = convert(input).result;
    // Checker and converter get the same text, one from memory and the other through a file. A
    // rule changed in only one of them shows up as a difference here.
    EXPECT_EQ(report.results[0].result, converted) << input;
    // Errors must be present exactly when the conversion fails, so the checker neither refuses
    // silently nor complains about a file that converts.
    EXPECT_EQ(report.errors.empty(), converted == kResultSuccess) << input;
  }
}

// A pain.001 file given to the checker: each fault a bank refuses is an error at its line
// and path; the file the program writes has none.
TEST_F(Pain001, TheCheckerFindsWhatABankRefusesInAFile) {
  const Converted good = convert(sepaPaymul(2));
  ASSERT_EQ(good.result, kResultSuccess);
  const std::string schemas = REMITCONV_SCHEMA_DIR;
  EXPECT_TRUE(check::looksLikeXml(good.xml));
  EXPECT_TRUE(check::checkPainFile("good.xml", good.xml, schemas).errors.empty());
  const std::size_t from = good.xml.find("<PmtInf>");
  const std::string batch = good.xml.substr(
      from, good.xml.find("</PmtInf>") + std::string_view("</PmtInf>").size() - from);
  struct Case {
    std::string_view name;
    std::string from;
    std::string to;
    std::string_view message;
    std::string_view path;
  };
  const Case cases[] = {
      {"count", "<NbOfTxs>2</NbOfTxs>", "<NbOfTxs>3</NbOfTxs>", "states 3 transactions but holds 2",
       "/Document/CstmrCdtTrfInitn/GrpHdr/NbOfTxs"},
      {"sum", "<CtrlSum>" + testing::paymulTotal(2) + "</CtrlSum>", "<CtrlSum>301.01</CtrlSum>",
       "states the control sum 301.01 but its amounts add up to 301.00",
       "/Document/CstmrCdtTrfInitn/GrpHdr/CtrlSum"},
      {"IBAN", testing::frenchIban(2), "FR00" + testing::frenchIban(2).substr(4),
       "fails its check digits",
       "/Document/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf[2]/CdtrAcct/Id/IBAN"},
      {"decimals", "Ccy=\"EUR\">100.50", "Ccy=\"EUR\">100.501", "3 decimals, finer than EUR's 2",
       "/Document/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf[1]/Amt/InstdAmt"},
      {"reference", "<EndToEndId>INVOICE2</EndToEndId>", "<EndToEndId>INVOICE1</EndToEndId>",
       "is given again", "/Document/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf[2]/PmtId/EndToEndId"},
      {"SEPA text", "<Nm>BENEFICIARY 2</Nm>", "<Nm>BENEFICIARY_2</Nm>", "outside the SEPA set",
       "/Document/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf[2]/Cdtr/Nm"},
      {"date", "<Dt>2004-07-12</Dt>", "<Dt>2004-02-30</Dt>", "is not a date",
       "/Document/CstmrCdtTrfInitn/PmtInf/ReqdExctnDt/Dt"},
      {"SEPA charges", "<ChrgBr>SLEV</ChrgBr>", "<ChrgBr>DEBT</ChrgBr>", "ChrgBr must be SLEV",
       "/Document/CstmrCdtTrfInitn/PmtInf/ChrgBr"},
      {"batch given twice", "</PmtInf>", "</PmtInf>" + batch, "is given again",
       "/Document/CstmrCdtTrfInitn/PmtInf[2]/PmtInfId"},
      {"SEPA name length", "<Nm>BENEFICIARY 2</Nm>", "<Nm>" + std::string(71, 'N') + "</Nm>",
       "at most 70 characters", "/Document/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf[2]/Cdtr/Nm"},
      {"SEPA account currency", "</CdtrAcct>", "<Ccy>EUR</Ccy></CdtrAcct>",
       "no creditor account currency",
       "/Document/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf[1]/CdtrAcct/Ccy"},
      {"SEPA creditor agent", "<BICFI>CRLYFRPPXXX</BICFI>",
       "<BICFI>CRLYFRPPXXX</BICFI><Nm>LCL</Nm>", "by its BIC alone",
       "/Document/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf[1]/CdtrAgt/FinInstnId/Nm"},
      {"SEPA identifier", "<EndToEndId>INVOICE2</EndToEndId>", "<EndToEndId>/INV//2</EndToEndId>",
       "which SEPA does not take",
       "/Document/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf[2]/PmtId/EndToEndId"},
      {"control character", "<Nm>BENEFICIARY 2</Nm>", "<Nm>BENEFICIARY \xC2\x85</Nm>",
       "holds a control character", "/Document/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf[2]/Cdtr/Nm"},
  };
  for (const Case& c : cases) {
    const check::FileReport report =
        check::checkPainFile("bad.xml", replaced(good.xml, c.from, c.to), "");
    // A reference given twice is a warning; the others are errors.
    const std::vector<check::Finding>& findings =
        c.name == "reference" ? report.warnings : report.errors;
    const auto found = std::find_if(findings.begin(), findings.end(), [&](const auto& e) {
      return e.message.find(c.message) != std::string::npos;
    });
    ASSERT_NE(found, findings.end()) << c.name;
    EXPECT_EQ(found->field, c.path) << c.name;
    EXPECT_TRUE(found->line.has_value()) << c.name;
  }
  // The schema's own errors, with --schema-dir.
  const check::FileReport invalid = check::checkPainFile(
      "bad.xml", replaced(good.xml, "<PmtMtd>TRF</PmtMtd>", "<PmtMtd>XXX</PmtMtd>"), schemas);
  ASSERT_FALSE(invalid.errors.empty());
  EXPECT_EQ(invalid.errors.front().message.rfind("schema: ", 0), 0u);
  EXPECT_FALSE(check::checkPainFile("x.xml", "<Document><x>", "").errors.empty());
  // A schema that cannot be loaded is no clean report; a DOCTYPE is refused before any
  // entity is read.
  const check::FileReport unloaded = check::checkPainFile("good.xml", good.xml, "no-such-folder");
  EXPECT_TRUE(unloaded.notChecked);
  EXPECT_FALSE(unloaded.errors.empty());
  const std::string doctype =
      replaced(good.xml, "<Document", "<!DOCTYPE Document [<!ENTITY e \"x\">]>\n<Document");
  const check::FileReport refused = check::checkPainFile("dt.xml", doctype, "");
  ASSERT_EQ(refused.errors.size(), 1u);
  EXPECT_NE(refused.errors.front().message.find("DOCTYPE"), std::string::npos);
}

// What a bank would execute otherwise than meant, or refuse: each refused with the value at
// fault in the reason, and remitconv-check --mode pain001 gives the same result.
TEST_F(Pain001, RefusesWhatABankWouldExecuteOtherThanMeant) {
  const std::string one = paymul(1);
  // The payment's MOA, which follows the batch's of the same text.
  const auto payment = [&](std::string_view amount) {
    const std::size_t seq = one.find("SEQ++1");
    return one.substr(0, seq) + replaced(one.substr(seq), "MOA+9:100.50:EUR", amount);
  };
  const std::string jpy =
      replaced(replaced(one, "MOA+9:100.50:EUR", "MOA+9:999999999999999999:JPY"),
               "MOA+9:100.50:EUR", "MOA+9:999999999999999999:JPY");
  // Two batches of the JPY payment: their sum has 19 digits.
  const std::size_t lin = jpy.find("LIN+1");
  const std::size_t unt = jpy.find("UNT+");
  const std::string twoJpy = jpy.substr(0, unt) + jpy.substr(lin, unt - lin) + jpy.substr(unt);
  struct Case {
    std::string_view name;
    std::string input;
    Options options;
    std::string_view reason;
  };
  const Case cases[] = {
      {"RIB key",
       replaced(one, "FII+BF+" + testing::frenchIban(1), "FII+BF+30002005500000157845Z03"),
       {},
       "the RIB key of \"30002005500000157845Z03\" is wrong"},
      {"RIB in small letters",
       replaced(one, "FII+BF+" + testing::frenchIban(1), "FII+BF+30002005500000157845z02"),
       {},
       "\"30002005500000157845z02\" is not a French RIB"},
      {"ordering RIB key",
       replaced(one, "FII+OR+30004012345678901234518", "FII+OR+30004012345678901234519"),
       {},
       "the batch"},
      {"19-digit control sum", twoJpy, {}, "more than the 18 digits"},
      {"U+FFFE",
       replaced(replaced(one, "UNOC", "UNOW"), "BENEFICIARY 1", "BENEFICIARY \xEF\xBF\xBE"),
       {},
       "a character XML cannot carry"},
      {"blank in SEPA letters",
       replaced(replaced(one, "UNOC", "UNOW"), "BENEFICIARY 1", "\xF0\x9F\x98\x80"),
       {},
       "the name \"\xF0\x9F\x98\x80\" has no letter or digit"},
      {"a control character in a town",
       replaced(one, "+LYON++69006", "+LY\vON++69006"),
       {},
       "holds a character XML cannot carry"},
      {"Windows-1252", replaced(one, "BENEFICIARY 1", "BENEFICIARY \x92"), {}, "Windows-1252"},
      {"a second currency",
       payment("MOA+9:100:JPY"),
       {},
       "the currency \"JPY\" is not the one of the batch's total"},
      {"no ISO currency",
       payment("MOA+9:100.50:XYZ"),
       {},
       "the currency \"XYZ\" is no ISO 4217 code"},
      {"SEPA ceiling",
       replaced(replaced(one, "MOA+9:100.50:EUR", "MOA+9:6372971619.00:EUR"), "MOA+9:100.50:EUR",
                "MOA+9:6372971619.00:EUR"),
       {.sepa = true},
       "above the 999,999,999.99 EUR"},
      {"SEPA decimals",
       replaced(replaced(one, "MOA+9:100.50:EUR", "MOA+9:7340.25:EUR"), "MOA+9:100.50:EUR",
                "MOA+9:7340.250:EUR"),
       {.sepa = true},
       "no SEPA credit transfer"},
      {"SEPA order number",
       replaced(one, "PAYORDER0001", "/ORD//1"),
       {},
       "the reference \"/ORD//1\" begins or ends with \"/\""},
      // Written in SEPA's characters, the quote is a space: the reference ends with "/".
      {"SEPA reference as written",
       replaced(one, "PAYORDER0001", "ORD12\"/\""),
       {},
       "begins or ends with"},
      {"SEPA end-to-end reference",
       replaced(one, "RFF+CR:INVOICE1", "RFF+CR:/INV//12/"),
       {},
       "the reference \"/INV//12/\""},
      {"hour 24",
       replaced(one, "DTM+137:20040709:102", "DTM+137:200407092430:203"),
       {},
       "the message date \"200407092430\" holds no time of day"},
      {"a document's amount",
       replaced(one, "+69006+FR'", "+69006+FR'DOC+380+INV-1'MOA+12:6O.50'"),
       {},
       "the amount \"6O.50\" of a document the payment settles"},
      {"a document's amount finer than a cent",
       replaced(one, "+69006+FR'", "+69006+FR'DOC+380+INV-1'MOA+12:60.505'"),
       {},
       "the amount \"60.505\" of a document"},
      {"an intermediary's BIC",
       replaced(one, "PAI+::2", "PAI+::2'FII+I1++MIDL1B22XXX:25:5"),
       {},
       "the BIC \"MIDL1B22XXX\" is not"},
      {"an intermediary's BIC without ISO 9362's location code",
       replaced(one, "PAI+::2", "PAI+::2'FII+I1++MIDLGB11XXX:25:5"),
       {.schema = Schema::k03, .sepa = true},
       "the BIC \"MIDLGB11XXX\" is not"},
      {"a document's currency",
       replaced(one, "+69006+FR'", "+69006+FR'DOC+380+INV-1'MOA+12:60.50:EURO'"),
       {},
       "the currency \"EURO\" of a document"},
  };
  check::CheckOptions checking;
  checking.format = formatOfKey("pain001");
  for (const Case& c : cases) {
    const Refused refused = convertRefused(c.input, c.options);
    EXPECT_EQ(refused.result, kResultIncomplete) << c.name;
    const std::string& reason = refused.reason;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    EXPECT_EQ(reason.find("AFB"), std::string::npos) << c.name << ": " << reason;
    if (!c.options.sepa) {
      const check::FileReport report = check::checkInterchange("in.edi", c.input, checking);
      EXPECT_EQ(report.results.at(0).result, kResultIncomplete) << c.name;
      EXPECT_FALSE(report.errors.empty()) << c.name;
    }
  }
  // The checker refuses an interchange without payments, as the program does.
  const std::string none =
      replaced(paymul(0), "MOA+9:" + testing::paymulTotal(0) + ":EUR", "MOA+9:0:EUR");
  EXPECT_EQ(convert(none).result, kResultIncomplete);
  const check::FileReport empty = check::checkInterchange("in.edi", none, checking);
  EXPECT_EQ(empty.results.at(0).result, kResultIncomplete);
  ASSERT_FALSE(empty.errors.empty());
  EXPECT_NE(empty.errors.front().message.find("holds no payment"), std::string::npos);
}

// A French RIB whose key holds is written as its IBAN, so that a domestic batch is SEPA; a
// payment without currency takes its batch's; names of other scripts are read in Latin.
TEST_F(Pain001, WritesWhatThePaymulMeansInTheFormASepaBankTakes) {
  const Converted rib = convert(paymul(1), {.schema = Schema::k03, .sepa = true});
  ASSERT_EQ(rib.result, kResultSuccess);
  // 30004 01234 56789012345 18 under FR: check digits 76.
  EXPECT_NE(rib.xml.find("<IBAN>FR7630004012345678901234518</IBAN>"), std::string::npos) << rib.xml;
  EXPECT_EQ(rib.xml.find("<Ccy>"), std::string::npos);
  EXPECT_TRUE(validates(folder.path("out.xml"), "pain.001.001.03.epc.xsd"));

  const Converted monaco = convert(replaced(paymul(1), "PARIBAS:PARIS+FR", "PARIBAS:PARIS+MC"));
  ASSERT_EQ(monaco.result, kResultSuccess);
  EXPECT_NE(monaco.xml.find("<IBAN>MC"), std::string::npos);

  const std::string one = paymul(1);
  const std::size_t seq = one.find("SEQ++1");
  const Converted plain =
      convert(one.substr(0, seq) + replaced(one.substr(seq), "MOA+9:100.50:EUR", "MOA+9:100.50"));
  ASSERT_EQ(plain.result, kResultSuccess);
  EXPECT_NE(plain.xml.find("<InstdAmt Ccy=\"EUR\">100.50</InstdAmt>"), std::string::npos);

  const Converted cyrillic = convert(replaced(replaced(paymul(1), "UNOC", "UNOW"), "BENEFICIARY 1",
                                              "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"));
  ASSERT_EQ(cyrillic.result, kResultSuccess);
  EXPECT_NE(cyrillic.xml.find("<Nm>Ivan</Nm>"), std::string::npos) << cyrillic.xml;

  // A creditor's bank without a BIC is left out of a SEPA batch; an address without its town
  // is left out of .09.
  const Converted bare =
      convert(replaced(replaced(paymul(1), "CRLYFRPPXXX:25:5::::LCL:LYON", "::::::LCL:LYON"),
                       "1 AVENUE FOCH+LYON++69006+FR", "++++FR"));
  ASSERT_EQ(bare.result, kResultSuccess);
  EXPECT_EQ(bare.xml.find("<CdtrAgt>"), std::string::npos) << bare.xml;
  EXPECT_EQ(bare.xml.find("<Ctry>FR</Ctry>\n          </PstlAdr>\n        </Cdtr>"),
            std::string::npos);
  EXPECT_EQ(bare.xml.find("<Cdtr>\n          <Nm>BENEFICIARY 1</Nm>\n          <PstlAdr>"),
            std::string::npos)
      << bare.xml;
}

// The references and remittance of a payment by their qualifiers: each row a source and
// what .09 and .03 (and, SEPA, the EPC's .03) then hold.
TEST_F(Pain001, WritesTheReferencesAndRemittanceByTheirQualifiers) {
  struct Case {
    std::string_view name;
    std::string segments;  // in place of the payment's RFF+CR:INVOICE1
    std::vector<std::string> written;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"the beneficiary's reference wins",
       "RFF+PQ:PAYER-7'RFF+CR:INV-1",
       {"<InstrId>PAYER-7</InstrId>", "<EndToEndId>INV-1</EndToEndId>", "<Ustrd>INV-1</Ustrd>"},
       {}},
      {"a blank first RFF", "RFF+ZZZ:'RFF+CR:INV-2", {"<EndToEndId>INV-2</EndToEndId>"}, {}},
      {"a creditor reference",
       "RFF+CR:RF18 5390 0754 7034",
       {"<EndToEndId>NOTPROVIDED</EndToEndId>", "<Cd>SCOR</Cd>", "<Issr>ISO</Issr>",
        "<Ref>RF18539007547034</Ref>"},
       {"<Ustrd>"}},
      {"a reference like one whose check fails",
       "RFF+CR:RF19539007547034",
       {"<EndToEndId>RF19539007547034</EndToEndId>"},
       {"<Strd>"}},
      {"the payment details",
       "RFF+CR:INV-3'FTX+PMD+++INVOICE 3 OF 2004:PAID IN FULL",
       {"<EndToEndId>INV-3</EndToEndId>", "<Ustrd>INVOICE 3 OF 2004 PAID IN FULL</Ustrd>"},
       {"<Ustrd>INV-3</Ustrd>"}},
      {"an order reference", "RFF+AEK:ORDER-9'RFF+CR:INV-4", {"<InstrId>ORDER-9</InstrId>"}, {}},
  };
  for (const Case& c : cases) {
    const std::string input = replaced(paymul(1), "RFF+CR:INVOICE1", c.segments);
    for (const Options& options : {Options{}, Options{.schema = Schema::k03},
                                   Options{.schema = Schema::k03, .sepa = true}}) {
      const Converted converted = convert(input, options);
      ASSERT_EQ(converted.result, kResultSuccess) << c.name;
      for (const std::string& part : c.written) {
        EXPECT_NE(converted.xml.find(part), std::string::npos) << c.name << ": " << part;
      }
      for (const std::string& part : c.absent) {
        EXPECT_EQ(converted.xml.find(part), std::string::npos) << c.name << ": " << part;
      }
      if (options.sepa) {
        EXPECT_TRUE(validates(folder.path("out.xml"), "pain.001.001.03.epc.xsd")) << c.name;
      }
    }
  }
  // The checker checks a creditor reference's digits.
  const Converted scor = convert(replaced(paymul(1), "RFF+CR:INVOICE1", "RFF+CR:RF18539007547034"));
  const check::FileReport wrong =
      check::checkPainFile("x.xml", replaced(scor.xml, "RF18539007547034", "RF18539007547035"), "");
  ASSERT_FALSE(wrong.errors.empty());
  EXPECT_NE(wrong.errors.front().message.find("ISO 11649"), std::string::npos);
  // The batch's order number names its PmtInf; the interchange's time dates the file.
  const Converted batch = convert(replaced(paymul(1), "LIN+1", "LIN+1'RFF+AEK:BATCH-77"));
  EXPECT_NE(batch.xml.find("<PmtInfId>BATCH-77</PmtInfId>"), std::string::npos);
  // A value read beyond the walk's own that cannot be written is refused, named.
  const Refused refused =
      convertRefused(replaced(replaced(paymul(1), "UNOC", "UNOW"), "RFF+CR:INVOICE1",
                              "RFF+CR:INVOICE1'FTX+PMD+++A\xEF\xBF\xBF"));
  EXPECT_EQ(refused.result, kResultIncomplete);
  const std::string& reason = refused.reason;
  EXPECT_NE(reason.find("payment 1 ("), std::string::npos) << reason;
  EXPECT_NE(reason.find("\"A"), std::string::npos) << reason;
  EXPECT_NE(reason.find("XML cannot carry"), std::string::npos) << reason;
}

// The documents a payment settles (DOC and its MOA): structured text outside SEPA, the
// unstructured text in SEPA, whose structured text holds a creditor reference alone.
TEST_F(Pain001, WritesTheDocumentsAPaymentSettles) {
  const std::string documents = replaced(
      paymul(1), "+69006+FR'",
      "+69006+FR'DOC+380+INV-1'MOA+12:60.50'DTM+137:20040701:102'DOC+381+CN-1'MOA+12:10:EUR'"
      "DOC+999+X-9'DOC+380+INV-2'MOA+12:5:USD'");
  const std::string notSepa = replaced(documents, "RFF+CR:INVOICE1", "RFF+CR:INVOICE1'FCA+13");
  for (const Schema schema : {Schema::k09, Schema::k03}) {
    const Converted converted = convert(notSepa, {.schema = schema});
    ASSERT_EQ(converted.result, kResultSuccess);
    for (const char* part :
         {"<Cd>CINV</Cd>", "<Nb>INV-1</Nb>", "<RmtdAmt Ccy=\"EUR\">60.50</RmtdAmt>",
          "<Cd>CREN</Cd>", "<CdtNoteAmt Ccy=\"EUR\">10.00</CdtNoteAmt>", "<Nb>X-9</Nb>",
          "<RmtdAmt Ccy=\"USD\">5.00</RmtdAmt>"}) {
      EXPECT_NE(converted.xml.find(part), std::string::npos) << part;
    }
    // A kind pain.001 has no code for is named by its number alone.
    const std::size_t other = converted.xml.find("<Nb>X-9</Nb>");
    const std::size_t itsStart = converted.xml.rfind("<RfrdDocInf>", other);
    EXPECT_EQ(converted.xml.substr(itsStart, other - itsStart).find("<Tp>"), std::string::npos);
    // The reference is not copied into the text when the documents say more.
    EXPECT_EQ(converted.xml.find("<Ustrd>"), std::string::npos);
  }
  const std::string said =
      "<Ustrd>CINV INV-1 60.50 EUR CREN CN-1 10.00 EUR DOC X-9 CINV INV-2 "
      "5.00 USD</Ustrd>";
  for (const Options& options : {Options{}, Options{.schema = Schema::k03, .sepa = true}}) {
    const Converted converted = convert(documents, options);
    ASSERT_EQ(converted.result, kResultSuccess);
    EXPECT_NE(converted.xml.find(said), std::string::npos) << converted.xml;
    EXPECT_EQ(converted.xml.find("<Strd>"), std::string::npos);
    if (options.sepa) {
      EXPECT_TRUE(validates(folder.path("out.xml"), "pain.001.001.03.epc.xsd"));
    }
  }
}

// A party's whole address and its identifier: structured streets, the region, unstructured
// lines as a hybrid address, an LEI or another identifier with its code list.
TEST_F(Pain001, WritesEachPartysAddressAndIdentifier) {
  const std::string one = paymul(1);
  const std::string streets = replaced(one, "NAD+BE+++BENEFICIARY 1+1 AVENUE FOCH+LYON++69006+FR",
                                       "NAD+BE+529900T8BM49AURSDO55::LEI++BENEFICIARY 1+1 AVENUE "
                                       "FOCH:BATIMENT B:ETAGE 3:PORTE 12+LYON+ARA+69006+FR");
  const Converted structured = convert(streets);
  ASSERT_EQ(structured.result, kResultSuccess);
  for (const std::string_view part :
       {"<StrtNm>1 AVENUE FOCH</StrtNm>", "<CtrySubDvsn>ARA</CtrySubDvsn>",
        "<AdrLine>BATIMENT B</AdrLine>", "<AdrLine>ETAGE 3 PORTE 12</AdrLine>",
        "<LEI>529900T8BM49AURSDO55</LEI>"}) {
    EXPECT_NE(structured.xml.find(part), std::string::npos) << part << "\n" << structured.xml;
  }
  const check::FileReport badLei =
      check::checkPainFile("x.xml", replaced(structured.xml, "AURSDO55", "AURSDO56"), "");
  ASSERT_FALSE(badLei.errors.empty());
  EXPECT_NE(badLei.errors.front().message.find("ISO 17442"), std::string::npos);
  const Converted old = convert(streets, {.schema = Schema::k03});
  EXPECT_NE(old.xml.find("<Id>529900T8BM49AURSDO55</Id>"), std::string::npos) << old.xml;
  EXPECT_NE(old.xml.find("<Prtry>LEI</Prtry>"), std::string::npos);
  const Converted epc = convert(streets, {.schema = Schema::k03, .sepa = true});
  ASSERT_EQ(epc.result, kResultSuccess);
  EXPECT_TRUE(validates(folder.path("out.xml"), "pain.001.001.03.epc.xsd"));

  // A Swiss creditor given by its unstructured lines, paid in francs (no SEPA): a hybrid
  // address; the ordering party's identifier with its code list, for the initiator too.
  std::string swiss = replaced(replaced(replaced(one, "MOA+9:100.50:EUR", "MOA+9:100.50:CHF"),
                                        "MOA+9:100.50:EUR", "MOA+9:100.50:CHF"),
                               "NAD+BE+++BENEFICIARY 1+1 AVENUE FOCH+LYON++69006+FR",
                               "NAD+BE++MUSTER AG:BAHNHOFSTRASSE 1:8001 ZUERICH++++++CH");
  // Its name is the first unstructured line.
  swiss = replaced(swiss, ":BENEFICIARY 1+CRLY", "+CRLY");
  swiss = replaced(swiss, "NAD+OY+++ACME SA", "NAD+OY+44306184100013:SIRET++ACME SA");
  const Converted hybrid = convert(swiss);
  ASSERT_EQ(hybrid.result, kResultSuccess);
  for (const std::string_view part :
       {"<AdrLine>BAHNHOFSTRASSE 1</AdrLine>", "<AdrLine>8001 ZUERICH</AdrLine>", "<Ctry>CH</Ctry>",
        "<Id>44306184100013</Id>", "<Prtry>SIRET</Prtry>"}) {
    EXPECT_NE(hybrid.xml.find(part), std::string::npos) << part << "\n" << hybrid.xml;
  }
  EXPECT_EQ(hybrid.xml.find("<AdrLine>MUSTER AG</AdrLine>"), std::string::npos);
  const std::size_t initiator = hybrid.xml.find("<InitgPty>");
  EXPECT_LT(hybrid.xml.find("<Id>44306184100013</Id>", initiator), hybrid.xml.find("</InitgPty>"));
}

// Charges by FCA, a branch code as a clearing system member, an intermediary bank and the
// ultimate parties.
TEST_F(Pain001, WritesChargesAgentsAndUltimateParties) {
  const std::string one = paymul(1);
  // In pounds to a British account, nothing of it is SEPA.
  std::string pounds = replaced(replaced(one, "MOA+9:100.50:EUR", "MOA+9:100.50:GBP"),
                                "MOA+9:100.50:EUR", "MOA+9:100.50:GBP");
  pounds = replaced(
      pounds, "FII+BF+" + testing::frenchIban(1) + ":BENEFICIARY 1+CRLYFRPPXXX:25:5::::LCL:LYON+FR",
      "FII+BF+GB29NWBK60161331926819:BENEFICIARY 1+:::403124:154:133:HSBC:LONDON+GB'"
      "FII+I1++MIDLGB22XXX");
  pounds = replaced(pounds, "LIN+1", "LIN+1'FCA+13");
  pounds = replaced(pounds, "PAI+::2",
                    "PAI+::2'FCA+15'NAD+UD+++ACME HOLDING'NAD+UC+++FINAL BENEFICIARY");
  const Converted converted = convert(pounds);
  ASSERT_EQ(converted.result, kResultSuccess);
  const std::string& x = converted.xml;
  for (const std::string_view part :
       {"<ChrgBr>DEBT</ChrgBr>", "<Cd>GBDSC</Cd>", "<MmbId>403124</MmbId>", "<IntrmyAgt1>",
        "<BICFI>MIDLGB22XXX</BICFI>", "<UltmtDbtr>", "<Nm>ACME HOLDING</Nm>", "<UltmtCdtr>",
        "<Nm>FINAL BENEFICIARY</Nm>", "<Nm>HSBC</Nm>"}) {
    EXPECT_NE(x.find(part), std::string::npos) << part << "\n" << x;
  }
  EXPECT_EQ(convert(pounds, {.schema = Schema::k03}).result, kResultSuccess);
  EXPECT_EQ(x.find("<ChrgBr>CRED</ChrgBr>"), std::string::npos);  // the payment's own wins
  // Charges one side alone bears are no SEPA's: the batch is not marked SEPA, and --sepa
  // refuses it.
  const std::string beneficiaryPays = replaced(one, "LIN+1", "LIN+1'FCA+13");
  const Converted notSepa = convert(beneficiaryPays);
  ASSERT_EQ(notSepa.result, kResultSuccess);
  EXPECT_EQ(notSepa.xml.find("<Cd>SEPA</Cd>"), std::string::npos);
  EXPECT_NE(notSepa.xml.find("<ChrgBr>CRED</ChrgBr>"), std::string::npos);
  EXPECT_EQ(convert(beneficiaryPays, {.sepa = true}).result, kResultIncomplete);
  const Converted shared =
      convert(replaced(one, "LIN+1", "LIN+1'FCA+14"), {.schema = Schema::k03, .sepa = true});
  ASSERT_EQ(shared.result, kResultSuccess);
  EXPECT_NE(shared.xml.find("<ChrgBr>SLEV</ChrgBr>"), std::string::npos);
  EXPECT_TRUE(validates(folder.path("out.xml"), "pain.001.001.03.epc.xsd"));
}

// What the ordering party asks of its bank: batch booking, priority, an instant transfer.
TEST_F(Pain001, WritesWhatTheOptionsAsk) {
  for (const Schema schema : {Schema::k09, Schema::k03}) {
    const Converted asked = convert(paymul(1), {.schema = schema,
                                                .instant = true,
                                                .booking = Booking::kBatch,
                                                .priority = Priority::kHigh,
                                                .categoryPurpose = "SUPP"});
    ASSERT_EQ(asked.result, kResultSuccess);
    for (const std::string_view part :
         {"<BtchBookg>true</BtchBookg>", "<InstrPrty>HIGH</InstrPrty>", "<Cd>INST</Cd>",
          "<Cd>SUPP</Cd>"}) {
      EXPECT_NE(asked.xml.find(part), std::string::npos) << part << "\n" << asked.xml;
    }
  }
  // The category purpose is the EPC's too.
  ASSERT_EQ(
      convert(paymul(1), {.schema = Schema::k03, .sepa = true, .categoryPurpose = "SALA"}).result,
      kResultSuccess);
  EXPECT_TRUE(validates(folder.path("out.xml"), "pain.001.001.03.epc.xsd"));
  // Outside SEPA there is no instant transfer; the priority stands alone.
  const std::string one = paymul(1);
  const std::string usd = replaced(replaced(one, "MOA+9:100.50:EUR", "MOA+9:100.50:USD"),
                                   "MOA+9:100.50:EUR", "MOA+9:100.50:USD");
  const Converted plain = convert(
      usd, {.instant = true, .booking = Booking::kEachPayment, .priority = Priority::kNormal});
  ASSERT_EQ(plain.result, kResultSuccess);
  EXPECT_NE(plain.xml.find("<BtchBookg>false</BtchBookg>"), std::string::npos);
  EXPECT_NE(plain.xml.find("<InstrPrty>NORM</InstrPrty>"), std::string::npos);
  EXPECT_EQ(plain.xml.find("INST"), std::string::npos);
  EXPECT_EQ(convert(one).xml.find("BtchBookg"), std::string::npos);
}

// Payments are grouped into PmtInf by what they share: their execution date, SEPA or not,
// and who bears their charges, in the order their first payment comes.
// A file is checked and written in one walk: a refusal met after payments were written
// leaves the output as it was and no temporary file; a refusal is told before an output that
// cannot be made, as a checking walk ahead of any write tells it.
TEST_F(Pain001, ARefusalAfterPaymentsWereWrittenLeavesNothingBehind) {
  // 400 payments: more than the writer holds before its first write.
  const std::string refused = replaced(paymul(400), "FII+BF+FR", "FII+BF+FR00");
  // The bad IBAN is every payment's: the refusal is at the first. Later ones only, here:
  std::string late = paymul(400);
  const std::size_t last = late.rfind("FII+BF+FR");
  ASSERT_NE(last, std::string::npos);
  late.replace(last, 9, "FII+BF+FR00");
  for (const std::string* input : {&refused, static_cast<const std::string*>(&late)}) {
    folder.write("out.xml", "EARLIER");
    const Refused r = convertRefused(*input);
    EXPECT_EQ(r.result, kResultIncomplete);
    EXPECT_EQ(readFile(folder.path("out.xml")), "EARLIER");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"in.edi", "out.xml"}));
  }
  EXPECT_NE(convertRefused(late).reason.find("payment 400"), std::string::npos)
      << convertRefused(late).reason;
  // Into a folder that does not exist: the refusal, else the folder's error.
  const auto missing = folder.path("missing") / "out.xml";
  for (const auto& [input, result, said] :
       {std::tuple{late, kResultIncomplete, "payment 400"},
        std::tuple{paymul(2), kResultFileOrSyntax, "No such file or directory"}}) {
    const auto in = folder.write("in.edi", input);
    std::FILE* reasons = std::tmpfile();
    ASSERT_NE(reasons, nullptr);
    EXPECT_EQ(convertToPain001(missing.c_str(), in.c_str(), {}, reasons), result);
    std::rewind(reasons);
    std::string reason(512, '\0');
    reason.resize(std::fread(reason.data(), 1, reason.size(), reasons));
    std::fclose(reasons);
    EXPECT_NE(reason.find(said), std::string::npos) << reason;
  }
}

TEST_F(Pain001, GroupsPaymentsByDateSepaAndCharges) {
  const std::string three = paymul(3);
  // Payment 2 asks for its own date; payment 3 has the beneficiary bear its charges.
  std::string input = replaced(three, "MOA+9:200.50:EUR'DTM+203:20040712:102",
                               "MOA+9:200.50:EUR'DTM+203:20040715:102");
  input = replaced(input, "RFF+CR:INVOICE3'PAI+::2", "RFF+CR:INVOICE3'PAI+::2'FCA+13");
  for (const Schema schema : {Schema::k09, Schema::k03}) {
    const Converted c = convert(input, {.schema = schema});
    ASSERT_EQ(c.result, kResultSuccess);
    const std::string& x = c.xml;
    const std::size_t first = x.find("<PmtInfId>PAYORDER0001-1-1</PmtInfId>");
    const std::size_t second = x.find("<PmtInfId>PAYORDER0001-1-2</PmtInfId>");
    const std::size_t third = x.find("<PmtInfId>PAYORDER0001-1-3</PmtInfId>");
    ASSERT_NE(first, std::string::npos) << x;
    ASSERT_NE(second, std::string::npos) << x;
    ASSERT_NE(third, std::string::npos) << x;
    // The first and the last hold payments 1 and 3, the second payment 2 on its date.
    EXPECT_LT(x.find("INVOICE1"), second);
    EXPECT_GT(x.find("INVOICE2"), second);
    EXPECT_LT(x.find("INVOICE2"), third);
    EXPECT_GT(x.find("INVOICE3"), third);
    EXPECT_NE(x.find("2004-07-15", second), std::string::npos);
    EXPECT_NE(x.find("<ChrgBr>CRED</ChrgBr>", third), std::string::npos);
    EXPECT_EQ(x.find("<Cd>SEPA</Cd>", third), std::string::npos);
    EXPECT_NE(x.find("<NbOfTxs>3</NbOfTxs>"), std::string::npos);  // the group header's
  }
  // The converter keeps AFB's one date per file.
  EXPECT_EQ(remitconv::convertToFormat(formatForMode(0), folder.path("out.afb").c_str(),
                                       folder.write("in.edi", input).c_str()),
            kResultIncomplete);
}

// An output that is a FIFO is written as it stands; one that is no regular file else, or the
// input itself, is refused and left as it is.
TEST_F(Pain001, WritesAStreamAsItStandsAndReplacesNothingButARegularFile) {
  const auto in = folder.write("in.edi", paymul(1));
  const auto fifo = folder.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] {
    std::ifstream stream(fifo);
    read.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  });
  EXPECT_EQ(convertToPain001(fifo.c_str(), in.c_str(), {}), kResultSuccess);
  reader.join();
  EXPECT_NE(read.find("</Document>"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);

  // A character device of the scratch folder (the system's null device, where the test may
  // make one) stays one.
  const auto device = folder.path("null");
  if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0) {
    EXPECT_EQ(convertToPain001(device.c_str(), in.c_str(), {}), kResultSuccess);
    EXPECT_EQ(std::filesystem::status(device).type(), std::filesystem::file_type::character);
  }

  const auto dir = folder.path("dir");
  std::filesystem::create_directory(dir);
  EXPECT_EQ(convertToPain001(dir.c_str(), in.c_str(), {}), kResultFileOrSyntax);
  EXPECT_TRUE(std::filesystem::is_directory(dir));

  // An input without UNB named as the output is the input: refused, kept.
  std::string bare = paymul(1);
  bare = bare.substr(bare.find("UNH+"));
  const auto same = folder.write("same.edi", bare);
  EXPECT_EQ(convertToPain001(same.c_str(), same.c_str(), {}), kResultFileOrSyntax);
  EXPECT_EQ(readFile(same), bare);
}

// The console as batch jobs read it: the banner, one result line, the result as the exit
// status, and the reason of a refusal on standard error.
// Interrupted while it writes, the program leaves no temporary file and ends by the signal.
TEST_F(Pain001, AnInterruptedRunLeavesNoTemporaryFile) {
  const auto in = folder.write("big.edi", sepaPaymul(20000));
  const auto out = folder.path("big.xml");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::execl(REMITCONV_PAIN001_EXECUTABLE, "remitconv-pain001", in.c_str(), out.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Once the temporary stands beside the output, the signal.
    bool writing = false;
    for (int wait = 0; wait < 20000 && !writing; ++wait) {
      for (const auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
        writing = writing || entry.path().filename().string().starts_with(".big.xml.");
      }
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!writing) continue;  // finished first: nothing to see
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".big.xml."))
          << entry.path() << " left after signal " << signal;
    }
  }
}

TEST_F(Pain001, TheProgramKeepsTheConvertersConsole) {
  const auto in = folder.write("in.edi", sepaPaymul(1));
  const auto out = folder.path("run.xml");
  const testing::ProcessResult done = testing::runProgram(
      REMITCONV_PAIN001_EXECUTABLE, {"--schema", "03", in.string(), out.string()});
  EXPECT_EQ(done.exitStatus, 0);
  EXPECT_EQ(
      done.standardOutput,
      "Ridozu ZEVOVO D96A -> ISO 20022 pain.001 Erudod Ivuzozevi\n\nConversion result: (0)\n");
  EXPECT_EQ(done.standardError, "");
  EXPECT_TRUE(validates(out, Schema::k03));

  const auto usd = folder.write(
      "usd.edi", replaced(replaced(sepaPaymul(1), "MOA+9:100.50:EUR", "MOA+9:100.50:USD"),
                          "MOA+9:100.50:EUR", "MOA+9:100.50:USD"));
  const testing::ProcessResult refused =
      testing::runProgram(REMITCONV_PAIN001_EXECUTABLE, {"--sepa", usd.string(), out.string()});
  EXPECT_EQ(refused.exitStatus, 256 - 4);
  EXPECT_NE(refused.standardOutput.find("Conversion result: (-4)"), std::string::npos);
  EXPECT_EQ(refused.standardError.rfind("remitconv-pain001: ", 0), 0u) << refused.standardError;
  EXPECT_EQ(refused.standardError.find('\n'), refused.standardError.size() - 1);

  // Help and version on standard output under the program's own name; a usage error on
  // standard error, exit status 2.
  const testing::ProcessResult help = testing::runProgram(REMITCONV_PAIN001_EXECUTABLE, {"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.standardOutput.find("Ridozu"), std::string::npos);
  EXPECT_NE(help.standardOutput.find("Usage: remitconv-pain001 "), std::string::npos)
      << help.standardOutput;
  for (const char* flag : {"--version", "-V"}) {
    const testing::ProcessResult version =
        testing::runProgram(REMITCONV_PAIN001_EXECUTABLE, {flag});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput, std::string("remitconv-pain001 ") + REMITCONV_VERSION + "\n");
  }
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--schema", "04", in.string(), "x"}}) {
    const testing::ProcessResult usage =
        testing::runProgram(REMITCONV_PAIN001_EXECUTABLE, arguments);
    EXPECT_EQ(usage.exitStatus, 2);
    EXPECT_EQ(usage.standardOutput, "");
    EXPECT_EQ(usage.standardError.rfind("remitconv-pain001: ", 0), 0u) << usage.standardError;
  }

  // A category purpose is checked against the list of the schemas' folder.
  const auto purpose = [&](const std::string& code) {
    return testing::runProgram(REMITCONV_PAIN001_EXECUTABLE,
                               {"--category-purpose", code, in.string(), out.string()});
  };
  const testing::ProcessResult salaries = purpose("SALA");
  EXPECT_EQ(salaries.exitStatus, 0);
  EXPECT_NE(readFile(out).value_or("").find("<CtgyPurp>"), std::string::npos);
  EXPECT_TRUE(validates(out, Schema::k09));
  const testing::ProcessResult unknown = purpose("SALX");
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_NE(unknown.standardError.find("SALX is not a category purpose of ISO 20022: "),
            std::string::npos)
      << unknown.standardError;
  EXPECT_NE(unknown.standardError.find("SUPP"), std::string::npos);
}

}  // namespace
}  // namespace remitconv::pain
