// The registry's rows: the mode and the key choose them, and every row's refusals name the
// value at fault, in the payment that holds it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "convert/formats.hpp"
#include "convert/pain_conversion.hpp"
#include "support/interchange.hpp"

namespace remitconv {
namespace {

using testing::frenchIban;
using testing::paymul;
using testing::replaced;
using testing::ScratchFolder;

// Mode 0 alone is tried for AFB 320; the other modes tried, negatives and both ends of int
// included, fall to AFB 160, so an unknown mode still gets a row and no error.
TEST(FormatRegistry, TheModeAndTheKeyChooseARow) {
  EXPECT_EQ(formatForMode(0).key, "afb320");
  for (const ConversionMode mode : {1, -1, 2, INT_MAX, INT_MIN}) {
    EXPECT_EQ(formatForMode(mode).key, "afb160") << mode;
  }
  for (const OutputFormat& format : outputFormats()) {
    // Addresses are compared, not contents: the lookup must return the row itself, and two rows
    // sharing a key would fail here.
    EXPECT_EQ(formatOfKey(format.key), &format);
    // convertAs picks the converter by `fixed`, so it must be set exactly for the rows whose
    // records have a length.
    EXPECT_EQ(format.fixed != nullptr, format.records.recordLength > 0) << format.key;
  }
  EXPECT_EQ(formatOfKey("AFB 320"), nullptr);
}

// The conversion a row stands for: remitconv's for a format of fixed records, else
// remitconv-pain001's.
ConversionResult convertAs(const OutputFormat& format, const std::string& out,
                           const std::string& in, std::FILE* reasons) {
  if (format.fixed != nullptr) return convertToFormat(format, out.c_str(), in.c_str(), reasons);
  return pain::convertToPain001(out.c_str(), in.c_str(), {}, reasons);
}

// Runs one conversion on `input` and returns the reasons it wrote, at most 4096 bytes of them; the
// conversion's result comes back through `result`.
std::string reasonOf(const OutputFormat& format, const ScratchFolder& folder,
                     const std::string& input, ConversionResult& result) {
  const std::string in = folder.write("in.edi", input).string();
  const std::string out = folder.path("out").string();
  std::FILE* reasons = std::tmpfile();
  result = convertAs(format, out, in, reasons);
  std::string text(4096, '\0');
  std::rewind(reasons);
  // The read is done before the resize, so it still sees all 4096 bytes of room; the text then
  // shrinks to what was read.
  text.resize(std::fread(text.data(), 1, text.size(), reasons));
  std::fclose(reasons);
  return text;
}

TEST(FormatRegistry, EveryRowsRefusalNamesTheValueAtFault) {
  struct Case {
    std::string_view what;
    std::string part;
    std::string by;
    std::string named;  // in the reason, in quotes
  };
  std::string wrongCheck = frenchIban(2);
  // Raises the second check digit by one, 9 becoming 0: the IBAN keeps its length and its digits,
  // and only its check fails.
  wrongCheck[3] = wrongCheck[3] == '9' ? '0' : static_cast<char>(wrongCheck[3] + 1);
  // Each value keeps its place in the segment and is wrong in itself: a letter O among the digits
  // of 2O0.50, a month 13 in 20041309.
  const Case cases[] = {
      {"a payment's currency", "MOA+9:200.50:EUR", "MOA+9:200.50:XYZ", "XYZ"},
      {"a payment's amount", "MOA+9:200.50:EUR", "MOA+9:2O0.50:EUR", "2O0.50"},
      {"a payment's account", frenchIban(2), wrongCheck, wrongCheck},
      {"the message date", "DTM+137:20040709", "DTM+137:20041309", "20041309"},
  };
  const ScratchFolder folder;
  for (const OutputFormat& format : outputFormats()) {
    for (const Case& c : cases) {
      ConversionResult result = kResultSuccess;
      const std::string reason =
          reasonOf(format, folder, replaced(paymul(3), c.part, c.by), result);
      EXPECT_EQ(result, kResultIncomplete) << format.name << ", " << c.what;
      // Searched with its quotes, so that the value must be named whole and not as part of a
      // longer one.
      EXPECT_NE(reason.find("\"" + c.named + "\""), std::string::npos)
          << format.name << ", " << c.what << ": " << reason;
      // The message date belongs to no payment, so only the other cases must name payment 2.
      if (c.what.starts_with("a payment")) {
        EXPECT_NE(reason.find("payment 2 ("), std::string::npos) << format.name << ": " << reason;
      }
    }
  }
}

}  // namespace
}  // namespace remitconv
