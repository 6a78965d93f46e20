// remitconv-check as a user runs it: several files, the JSON of every file named, the
// mode read as the converter reads it, every problem of a file at once, and failures of its
// own reported rather than hidden.
#include "check/run.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/interchange.hpp"

namespace remitconv::check {
namespace {

using testing::paymul;
using testing::replaced;

// What one run of the checker leaves behind: its exit status and the whole text of both streams,
// copied out so that a test can look at them after the streams are closed.
struct CheckedRun {
  int status;
  std::string out;
  std::string err;
};

// Reads the stream from its first byte, wherever it stands: the flush writes out what is still
// buffered and the rewind goes back to the start. The stream must be open for reading and able to
// seek. It stays open, and the caller closes it.
std::string contentOf(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    // Appends by count, not as a C string, so a NUL byte in the output does not cut the text
    // short.
    text.append(buffer, got);
  }
  return text;
}

// Calls runChecker inside the test process, with temporary files in place of standard output and
// standard error. The argv pointers borrow from the argument strings, which outlive the call. The
// list has no null pointer at its end, so argc alone bounds it.
CheckedRun check(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"remitconv-check"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = runChecker(static_cast<int>(argv.size()), argv.data(), out, err);
  // Both texts have to be read before the closes below, since a tmpfile is deleted when it is
  // closed.
  CheckedRun run{status, contentOf(out), contentOf(err)};
  std::fclose(out);
  std::fclose(err);
  return run;
}

// GoogleTest builds a new fixture for each test, so each gets a ScratchFolder object of its own.
class CheckRun : public ::testing::Test {
 protected:
  testing::ScratchFolder folder;
};

TEST_F(CheckRun, AFileWithThreeFaultsGivesThreeErrorsWithTheirColumns) {
  // One payment's account fails its check digits, another lacks its RFF, and the total is
  // wrong: each is found, each where its value stands.
  std::string input = paymul(3);
  input = replaced(input, testing::frenchIban(1), "FR7730004000031234567890143");
  // Takes the segment out together with its terminator, so the rest stays well formed and only the
  // reference is missing.
  input = replaced(input, "RFF+CR:INVOICE2'", "");
  input = replaced(input, "MOA+9:" + testing::paymulTotal(3), "MOA+9:999.99");
  const auto path = folder.write("three.edi", input);
  const CheckedRun run = check({"--json", "--mode", "0", path.string()});
  EXPECT_EQ(run.status, 1);
  // The JSON output is an array with an entry per file, so even a single file is read at index 0.
  const nlohmann::json report = nlohmann::json::parse(run.out)[0];
  // Stops the test when the count differs, because indexing a const json array past its end is
  // undefined behaviour.
  ASSERT_EQ(report["errors"].size(), 3u) << run.out;
  const auto column = [&](std::string_view at) {
    const std::size_t offset = input.find(at);
    // Columns count from 1. With a line break at offset 10 and the value at 15, the column is 5.
    // Where no line break comes before the value, rfind gives npos, the largest std::size_t, and
    // the subtraction wraps round to offset + 1, so a value at offset 0 stands in column 1.
    return static_cast<std::int64_t>(offset - input.rfind('\n', offset));
  };
  EXPECT_NE(report["errors"][0]["message"].get<std::string>().find("fails its check digits"),
            std::string::npos);
  // Offsets count from 0 and point at the account itself, not at the segment that holds it.
  EXPECT_EQ(report["errors"][0]["offset"], input.find("FR7730004000031234567890143"));
  EXPECT_EQ(report["errors"][0]["payment"], 1);
  EXPECT_NE(report["errors"][1]["message"].get<std::string>().find("has no RFF"),
            std::string::npos);
  EXPECT_EQ(report["errors"][1]["payment"], 2);
  // The errors are read by index, so their order is tested too: the faults of both payments come
  // before that of the total.
  EXPECT_NE(report["errors"][2]["message"].get<std::string>().find("the batch total 999.99"),
            std::string::npos);
  EXPECT_EQ(report["errors"][2]["offset"], input.find("999.99"));
  EXPECT_EQ(report["errors"][2]["column"], column("999.99"));
  // The converter's own result is still its first stop, with the records written before it.
  EXPECT_EQ(report["results"]["afb320"], -4);
  EXPECT_EQ(report["records"]["afb320"], 1);
}

TEST_F(CheckRun, TheModeIsAFormatKeyOrANumberReadAsTheConverterReadsIt) {
  const auto path = folder.write("in.edi", paymul(1));
  // Pairs each spelling with the one format it must select. In this table a number equal to zero,
  // signed or padded, means afb320 and the other numbers mean afb160, even the one of twenty
  // digits, which does not fit in 64 bits.
  for (const auto& [mode, format] :
       std::vector<std::pair<std::string, std::string>>{{"0", "afb320"},
                                                        {"00", "afb320"},
                                                        {"-0", "afb320"},
                                                        {"afb320", "afb320"},
                                                        {"1", "afb160"},
                                                        {"+7", "afb160"},
                                                        {"-1", "afb160"},
                                                        {"99999999999999999999", "afb160"},
                                                        {"afb160", "afb160"},
                                                        {"pain001", "pain001"}}) {
    const CheckedRun run = check({"--json", "--mode", mode, path.string()});
    EXPECT_EQ(run.status, 0) << "mode \"" << mode << "\": " << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out)[0];
    // Compares with an array of one element, so a run that checked further formats as well would
    // fail here.
    EXPECT_EQ(report["formats"], nlohmann::json::array({format})) << "mode \"" << mode << "\"";
  }
  // Anything else is a usage error that lists the formats, never a silent AFB 320.
  for (const std::string mode : {"", "abc", "1x", " 1", "pain01", "PAIN001", "AFB160", "+"}) {
    // The refused values cover a missing digit (empty text or a lone sign), text after the digits,
    // a space before them, a shortened key, and keys in capitals, since keys are matched by case.
    const CheckedRun run = check({"--mode", mode, path.string()});
    EXPECT_EQ(run.status, 2) << "mode \"" << mode << "\"";
    EXPECT_TRUE(run.out.empty()) << "mode \"" << mode << "\"";
    EXPECT_NE(run.err.find("afb320, afb160, pain001"), std::string::npos) << run.err;
  }
}

TEST_F(CheckRun, EveryFileNamedHasAnEntryAndTheWorstStatusWins) {
  const auto good = folder.write("good.edi", paymul(1));
  const auto bad = folder.write("bad.edi", replaced(paymul(1), "RFF+CR:INVOICE1'", ""));
  // Only the name is made here; no file is written under it, so opening it fails.
  const std::string missing = folder.path("missing.edi").string();
  const CheckedRun json = check({"--json", good.string(), bad.string(), missing});
  // Errors alone give 1, as the text run below shows; the file that cannot be read raises the
  // status to 2.
  EXPECT_EQ(json.status, 2);
  const nlohmann::json reports = nlohmann::json::parse(json.out);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0]["ok"], true);
  EXPECT_EQ(reports[1]["ok"], false);
  // Entries follow the order of the arguments, and a file that cannot be opened keeps its place,
  // with the system's own error text.
  EXPECT_EQ(reports[2]["kind"], "unreadable");
  EXPECT_EQ(reports[2]["ok"], false);
  EXPECT_EQ(reports[2]["error"], "No such file or directory");
  EXPECT_TRUE(reports[0]["summary"]["payments"].is_number());
  const CheckedRun text = check({good.string(), bad.string()});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("2 files: 1 without errors, 1 with errors, 0 unreadable"),
            std::string::npos)
      << text.out;
  // With --strict, the warnings of the good file count.
  EXPECT_EQ(check({"--strict", good.string()}).status, 1);
}

TEST_F(CheckRun, JsonKeepsUtf8AndWritesOtherBytesAsTheirLatin1Reading) {
  // "RHÔNE" in UTF-8, then the same name in Latin-1 (0xD4), in the beneficiary's name.
  const std::string utf8 = replaced(paymul(2), "BENEFICIARY 1+", "RH\xC3\x94NE+");
  // The hex escape ends at the N, which is no hex digit, so the byte 0xD4 stands alone and the
  // name is not valid UTF-8.
  const auto path = folder.write("names.edi", replaced(utf8, "BENEFICIARY 2+", "RH\xD4NE+"));
  const CheckedRun run = check({"--json", "--payments", path.string()});
  const nlohmann::json report = nlohmann::json::parse(run.out)[0];
  EXPECT_EQ(report["payments"][0]["beneficiaryName"], "RH\xC3\x94NE");       // kept as it is
  EXPECT_EQ(report["payments"][1]["beneficiaryName"], "RH\xC3\x94NE");       // U+00D4, from 0xD4
  // Looks at the raw output because parsing turns the escape and the UTF-8 bytes into the same
  // string, which the two checks above cannot tell apart.
  EXPECT_NE(run.out.find("\"RH\\u00d4NE\""), std::string::npos) << run.out;  // as an escape
  // JSON doubles a literal backslash, so a name written out as text would show two backslashes
  // before the x.
  EXPECT_EQ(run.out.find("\\\\x"), std::string::npos);  // never the text "\xD4"
  EXPECT_GE(report["notUtf8"].get<int>(), 1);
}

TEST_F(CheckRun, APipeIsPredictedAsTheConverterTreatsIt) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string input = paymul(1);
  // Nothing reads the pipe yet, so the input has to fit its buffer or this write would block;
  // hence a single payment.
  ASSERT_EQ(::write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(ends[1]);
  // The path names the read end as a descriptor of this very process, so it works because
  // runChecker runs in-process, and the descriptor must stay open until the call returns.
  const CheckedRun run = check({"--json", "/proc/self/fd/" + std::to_string(ends[0])});
  ::close(ends[0]);
  const nlohmann::json report = nlohmann::json::parse(run.out)[0];
  EXPECT_EQ(report["results"]["afb320"], -2);
  EXPECT_EQ(report["results"]["afb160"], -2);
  EXPECT_EQ(run.status, 1);
}

TEST_F(CheckRun, AnOptionThatDoesNotApplyIsSaid) {
  const auto path = folder.write("in.edi", paymul(1));
  EXPECT_NE(check({"--dump", path.string()}).err.find("--dump applies to AFB files"),
            std::string::npos);
}

TEST_F(CheckRun, AReportThatCannotBeWrittenIsAFailure) {
  const auto path = folder.write("in.edi", paymul(1));
  // This device opens normally but fails writes for lack of space. Since stdio buffers the report,
  // the failure may come only at a flush, and runChecker has to notice it there too in order to
  // return 2.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  // Kept in a named string because argv holds a pointer into it; a temporary would be gone before
  // the call.
  const std::string file = path.string();
  const char* argv[] = {"remitconv-check", "--segments", file.c_str()};
  EXPECT_EQ(runChecker(3, argv, full, err), 2);
  EXPECT_NE(contentOf(err).find("cannot write the report"), std::string::npos);
  std::fclose(full);
  std::fclose(err);
}

TEST_F(CheckRun, ThePaymentListIsCsvWithAHeader) {
  const auto path = folder.write("in.edi", replaced(paymul(2), "BENEFICIARY 2+", "SMITH, JONES+"));
  const CheckedRun run = check({"--payments", path.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  // Rows end in CR LF, so cutting at the first CR leaves the header alone, with its eighteen
  // columns.
  EXPECT_EQ(run.out.substr(0, run.out.find('\r')),
            "number,line,execution date,ordering account,beneficiary name,beneficiary "
            "account,bic,amount,currency,reference,end-to-end id,instruction id,creditor "
            "reference,remittance,documents,charges,ultimate debtor,ultimate creditor");
  EXPECT_NE(run.out.find("2,1,20040712,30004012345678901234518,\"SMITH, JONES\"," +
                         testing::frenchIban(2) + ",CRLYFRPPXXX,200.50,EUR,INVOICE2,"),
            std::string::npos)
      << run.out;
  // The total row keeps the header's shape: seven commas bring the total to the eighth column, the
  // amount, EUR follows as the currency, and nine commas fill the row up to eighteen.
  EXPECT_NE(run.out.find("declared total,,,,,,," + testing::paymulTotal(2) + ",EUR,,,,,,,,,\r\n"),
            std::string::npos);
}

TEST_F(CheckRun, APaymentListCellIsNeverAFormula) {
  // The question mark releases the colon after it, which would otherwise end the component; it
  // does not reach the cell.
  std::string input = replaced(paymul(2), "BENEFICIARY 1+", "=HYPERLINK(\"http?://x\")+");
  input = replaced(input, "RFF+CR:INVOICE2", "RFF+CR:@SUM(A1)");
  const CheckedRun run = check({"--payments", folder.write("in.edi", input).string()});
  // The apostrophe before the equals sign makes a spreadsheet take the cell as text. The quotes
  // inside are doubled, and the outer quotes enclose the apostrophe as well.
  EXPECT_NE(run.out.find(",\"'=HYPERLINK(\"\"http://x\"\")\","), std::string::npos) << run.out;
  // One RFF+CR fills two columns, the reference and the end-to-end id, and each needs its own
  // apostrophe.
  EXPECT_NE(run.out.find(",'@SUM(A1),'@SUM(A1),"), std::string::npos) << run.out;
}

// The columns of what a pain.001 file takes of a payment: references by their qualifiers,
// the creditor reference, the payment details, the documents, the charges (the batch's when
// the payment says none) and the ultimate parties.
TEST_F(CheckRun, ThePaymentListShowsWhatAPain001FileTakes) {
  // Sets the charges of the whole batch. Payment 2 has none of its own and shows SHAR from here,
  // while the FCA+15 given to payment 1 below wins and shows as DEBT.
  std::string input = replaced(paymul(2), "LIN+1", "LIN+1'FCA+14");
  input = replaced(input, "RFF+CR:INVOICE1",
                   "RFF+PQ:PAYER-1'RFF+CR:INV-1'FTX+PMD+++FIRST LINE:SECOND LINE'FCA+15'"
                   "NAD+UD+++HEAD OFFICE'NAD+UC+++HOLDING'DOC+380+INV-1'MOA+12:100.50");
  input = replaced(input, "RFF+CR:INVOICE2", "RFF+CR:RF18539007547034");
  const auto path = folder.write("in.edi", input);
  const CheckedRun csv = check({"--payments", path.string()});
  // Payment 1 traced: CR gives the end-to-end id, PQ the instruction id, the empty cell is the
  // creditor reference, the two FTX texts are joined by a space, and document 380 reads CINV, with
  // EUR added though its MOA names no currency.
  EXPECT_NE(csv.out.find(",INV-1,PAYER-1,,FIRST LINE SECOND LINE,CINV INV-1 100.50 EUR,DEBT,"
                         "HEAD OFFICE,HOLDING\r\n"),
            std::string::npos)
      << csv.out;
  EXPECT_NE(csv.out.find(",,,RF18539007547034,,,SHAR,,\r\n"), std::string::npos) << csv.out;
  const CheckedRun json = check({"--payments", "--json", path.string()});
  for (const char* part :
       {"\"endToEndId\": \"INV-1\"", "\"instructionId\": \"PAYER-1\"",
        "\"creditorReference\": \"RF18539007547034\"", "\"documents\": \"CINV INV-1 100.50 EUR\"",
        "\"chargeBearer\": \"DEBT\"", "\"ultimateCreditor\": \"HOLDING\""}) {
    EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;
  }
}

TEST_F(CheckRun, ThePaymentListShowsTheBeneficiarysFiiAndTheBicTheConverterWrites) {
  // Payment 1: an intermediary's FII before the beneficiary's, whose BIC stands under agency
  // 17; payment 2: a BIC under a code list the converter does not name the bank by.
  std::string input = replaced(paymul(2), "CRLYFRPPXXX:25:5", "CRLYFRPPXXX:25:17");
  input = replaced(input, "PAI+::2", "PAI+::2'FII+I1+99999999999:MIDDLEMAN");
  const std::size_t second = input.find("SEQ++2");
  // Searches from the second SEQ so that payment 1 keeps its FII. The 16 is the length of the text
  // replaced, and the new text is just as long.
  input.replace(input.find("CRLYFRPPXXX:25:5", second), 16, "CRLYFRPPXXX:99:5");
  const auto path = folder.write("in.edi", input);
  const CheckedRun run = check({"--payments", path.string()});
  EXPECT_NE(run.out.find("1,1,20040712,30004012345678901234518,BENEFICIARY 1," +
                         testing::frenchIban(1) + ",CRLYFRPPXXX,100.50,EUR,INVOICE1,"),
            std::string::npos)
      << run.out;
  // Payment 2 keeps its row and its account; only the BIC cell is empty, which gives the two
  // commas before the amount.
  EXPECT_NE(run.out.find("2,1,20040712,30004012345678901234518,BENEFICIARY 2," +
                         testing::frenchIban(2) + ",,200.50,EUR,INVOICE2,"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace remitconv::check
