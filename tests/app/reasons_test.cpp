// The converter's reason on standard error and the order file it never replaces, through the
// real executable: standard output stays the banner and the result line whatever happens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/interchange.hpp"
#include "support/process.hpp"

namespace remitconv {
namespace {

using testing::paymul;
using testing::readFile;
using testing::replaced;
using testing::runConverter;
using testing::ScratchFolder;

// Standard output is compared whole, so nothing may stand before this text, and the result line
// after it has no line end.
constexpr const char* kBanner = "Ridozu ZEVOVO D96A -> DUR 320/160 Erudod Ivuzozevi\n\n";

TEST(Reasons, EveryResultButZeroSaysWhyOnStandardError) {
  ScratchFolder folder;
  const std::string good = paymul(2);  // one line: a column is the byte's offset + 1
  // Columns are looked up in the undamaged text. They hold for the damaged inputs too, because the
  // replacements made there keep the length, such as +9' to +1'. The first match counts.
  const auto column = [&](std::string_view what) { return std::to_string(good.find(what) + 1); };
  struct Case {
    std::string input;  // empty: no input file at all
    int status;
    std::string reason;  // a part of the one line on standard error
  };
  // A payment is located by its SEQ and the batch by its LIN, even when the fault lies elsewhere:
  // the wrong function in BGM is reported at LIN. A release character before a plain letter breaks
  // the syntax, so INV?X2 gives 255, while a missing reference gives 252.
  const Case cases[] = {
      {good, 0, ""},
      {"", 255,
       "cannot read \"" + folder.path("in.edi").string() + "\": No such file or directory"},
      {replaced(good, testing::frenchIban(2), "FR4930004000031234567890144"), 252,
       "payment 2 (line 1, column " + column("SEQ++2") +
           "): the RIB key of \"FR4930004000031234567890144\" is wrong"},
      {replaced(good, "RFF+CR:INVOICE2'", ""), 252, "payment 2 (line 1, column "},
      {replaced(good, "RFF+CR:INVOICE2", "RFF+CR:INV?X2"), 255,
       ": syntax error in the RFF segment"},
      {replaced(good, "PAYMUL:D:96A", "PAYMUL:D:96B"), 253, "is not a PAYMUL of release 96A"},
      {replaced(good, "+PAYORDER0001+9'", "+PAYORDER0001+1'"), 252,
       "the batch (line 1, column " + column("LIN") +
           "): the message function \"1\" (BGM) is not 9"},
  };
  for (const Case& c : cases) {
    const auto input = folder.path("in.edi");
    // The file of the case before must go, or the case with an empty input would read it instead
    // of finding nothing.
    std::filesystem::remove(input);
    if (!c.input.empty()) folder.write("in.edi", c.input);
    for (const char* mode : {"0", "1"}) {
      const auto run = runConverter({mode, input.string(), folder.path("out.afb").string()});
      // An exit status is one byte, so a negative result comes back 256 higher: 252 is the -4 of
      // the result line.
      const int result = run.exitStatus > 127 ? run.exitStatus - 256 : run.exitStatus;
      EXPECT_EQ(run.exitStatus, c.status) << c.reason;
      EXPECT_EQ(run.standardOutput,
                std::string(kBanner) + "Conversion result: (" + std::to_string(result) + ")")
          << c.reason;
      if (c.status == 0) {
        EXPECT_EQ(run.standardError, "") << mode;
        continue;
      }
      EXPECT_TRUE(run.standardError.starts_with("remitconv: ")) << run.standardError;
      EXPECT_TRUE(run.standardError.ends_with("\n")) << run.standardError;
      // The first line end is also the last character, so the reason takes exactly one line.
      EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
      EXPECT_NE(run.standardError.find(c.reason), std::string::npos)
          << "got: " << run.standardError << "wanted: " << c.reason;
    }
  }
}

// The start of the existing file decides: a byte order mark, line ends and blanks are passed over,
// and then the three letters UNA or UNB are enough. Reading the file back shows that the refusal
// comes before anything in it is overwritten.
TEST(Reasons, AnOutputThatIsAnInterchangeIsNeverReplaced) {
  ScratchFolder folder;
  const auto input = folder.write("in.edi", paymul(1));
  const std::string earlier = "earlier records";
  for (const std::string& content :
       {paymul(1), std::string("UNB+UNOC:3+SENDER'"),
        std::string("\xEF\xBB\xBF\r\n  UNA:+.? 'UNB+UNOC:3'"), std::string("UNA")}) {
    const auto orders = folder.write("orders.edi", content);
    const auto run = runConverter({"0", input.string(), orders.string()});
    EXPECT_EQ(run.exitStatus, 255) << content;
    EXPECT_EQ(readFile(orders), content);
    EXPECT_NE(run.standardError.find("\"" + orders.string() + "\" is an interchange"),
              std::string::npos)
        << run.standardError;
  }
  // Arguments swapped: the order file is the output, and stays whole.
  const auto old = folder.write("old.afb", std::string(320, 'X'));
  EXPECT_EQ(runConverter({"0", old.string(), input.string()}).exitStatus, 255);
  EXPECT_EQ(readFile(input), paymul(1));
  // Anything else is replaced, a file of earlier records as much as one that only mentions UNB.
  for (const std::string& content : {earlier, std::string("xUNB"), std::string("UN")}) {
    // xUNB has the letters but not at its start, and UN is one letter short, so neither counts as
    // an interchange.
    const auto out = folder.write("out.afb", content);
    EXPECT_EQ(runConverter({"1", input.string(), out.string()}).exitStatus, 0) << content;
    // One payment gives a header, a payment and a total record; exactly 480 bytes means that the
    // new records were not added after the old text.
    EXPECT_EQ(readFile(out)->size(), 3u * 160) << content;
  }
}

// A file of 16- or 32-bit characters gets one reason from every program: the converters'
// result -1 with no output made, the checker's error, the splitter's refusal.
TEST(Reasons, AWideCharacterFileIsRefusedAlikeByEveryProgram) {
  ScratchFolder folder;
  const std::string good = paymul(1);
  const auto widened = [&](bool bigEndian, int width) {
    std::string wide;
    for (const char c : good) {
      // Each character takes width bytes, all zero but one: the last in big-endian order, the
      // first in little-endian. U at width 2 becomes 00 55 or 55 00.
      std::string unit(static_cast<std::size_t>(width), '\0');
      unit[bigEndian ? unit.size() - 1 : 0] = c;
      wide += unit;
    }
    return wide;
  };
  // The third input has no byte order mark, so its zero bytes must give it away. The UTF-32 mark
  // begins with the two bytes of the UTF-16 one, so those two alone cannot settle the encoding.
  // Its literal needs the explicit length 4, or the string would end at the first zero byte.
  const struct {
    std::string input;
    const char* encoding;
  } cases[] = {{"\xFF\xFE" + widened(false, 2), "UTF-16"},
               {"\xFE\xFF" + widened(true, 2), "UTF-16"},
               {widened(false, 2), "UTF-16"},
               {std::string("\xFF\xFE\0\0", 4) + widened(false, 4), "UTF-32"}};
  for (const auto& [input, encoding] : cases) {
    const std::string reason = std::string("the file is ") + encoding +
                               ": EDIFACT interchanges are 8-bit; convert it (iconv -f " +
                               encoding + " -t ISO-8859-1)";
    const auto in = folder.write("in.edi", input);
    const auto out = folder.path("out.afb");
    const auto run = runConverter({"0", in.string(), out.string()});
    EXPECT_EQ(run.exitStatus, 255) << encoding;
    EXPECT_EQ(run.standardError, "remitconv: " + reason + "\n");
    EXPECT_FALSE(std::filesystem::exists(out));
    const auto pain = testing::runProgram(REMITCONV_PAIN001_EXECUTABLE,
                                          {in.string(), folder.path("out.xml").string()});
    EXPECT_EQ(pain.exitStatus, 255);
    EXPECT_EQ(pain.standardError, "remitconv-pain001: " + reason + "\n");
    const auto check = testing::runProgram(REMITCONV_CHECK_EXECUTABLE, {in.string()});
    // The checker puts its finding on standard output and exits with 1, not 255. The count of one
    // error below means that the wide text brings no further findings.
    EXPECT_EQ(check.exitStatus, 1);
    EXPECT_NE(check.standardOutput.find("error: " + reason), std::string::npos)
        << check.standardOutput;
    EXPECT_NE(check.standardOutput.find("1 error, 0 warnings"), std::string::npos);
    const auto split = testing::runProgram(REMITCONV_SPLIT_EXECUTABLE,
                                           {in.string(), folder.path("parts").string()});
    EXPECT_EQ(split.exitStatus, 1);
    EXPECT_NE(split.standardError.find(reason), std::string::npos) << split.standardError;
  }
}

}  // namespace
}  // namespace remitconv
