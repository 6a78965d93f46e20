/*
 * Pins down how the mode is read and what a run prints and returns. Mode texts go straight to
 * readConversionMode; the other tests use runWith, which gives runCommandLine a temporary file as
 * its console and hands back the status and the text.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "convert/formats.hpp"
#include "support/interchange.hpp"

namespace remitconv {
namespace {

using testing::paymul;
using testing::readFile;
using testing::ScratchFolder;

constexpr const char* kBanner = "Ridozu ZEVOVO D96A -> DUR 320/160 Erudod Ivuzozevi\n\n";
constexpr const char* kUsage =
    "Syntax remitconv mode inputfile outputfile\nmode = 0 /AFB320; mode = 1 /AFB160\n";

TEST(ReadConversionMode, ZeroSelectsAfb320AndAnythingElseAfb160) {
  // Reading skips white space, takes a sign and digits, and stops at the first other character:
  // "0x5" gives 0, and so does text without digits.
  for (const char* mode :
       {"0", "00", "+0", "-0", " 0", "", "abc", "\t\n 0x5", "000000000000000000000"}) {
    EXPECT_EQ(readConversionMode(mode), 0) << '"' << mode << '"';
  }
  // Numbers too big for an int must not wrap to 0: the low 32 bits of -4294967296 are all zero.
  for (const char* mode : {"1", "2", "-1", "\t7", "1x", "99999999999999999999", "-4294967296",
                           "0000000000000000000001"}) {
    EXPECT_NE(readConversionMode(mode), 0) << '"' << mode << '"';
  }
  EXPECT_EQ(readConversionMode("  -42abc"), -42);
}

struct Console {
  int status;
  std::string text;
};

Console runWith(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"remitconv"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::FILE* out = std::tmpfile();
  const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), out);
  // The position after the run is the number of bytes printed, so it must be taken before
  // rewinding.
  std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  const std::size_t got = std::fread(text.data(), 1, text.size(), out);
  text.resize(got);
  std::fclose(out);
  return {status, text};
}

TEST(RunCommandLine, TooFewArgumentsPrintTheUsage) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"0"}, {"0", "in.edi"}}) {
    const Console console = runWith(arguments);
    EXPECT_EQ(console.status, kUsageStatus);
    EXPECT_EQ(console.text, std::string(kBanner) + kUsage);
  }
}

TEST(RunCommandLine, PrintsTheResultWithoutLineEndAndReturnsIt) {
  ScratchFolder folder;
  const std::string in = folder.write("in.edi", paymul(2)).string();
  const std::string out = folder.path("out.afb").string();

  Console console = runWith({"0", in, out, "surplus"});
  EXPECT_EQ(console.status, 0);
  EXPECT_EQ(console.text, std::string(kBanner) + "Conversion result: (0)");
  EXPECT_EQ(readFile(out)->size(), 320u * 6);

  // Same output path as before: 640 bytes, not 1920, show that the longer earlier content is gone.
  console = runWith({"1", in, out});
  EXPECT_EQ(readFile(out)->size(), 160u * 4);

  console = runWith({"1", folder.path("missing.edi").string(), out});
  EXPECT_EQ(console.status, -1);
  EXPECT_EQ(console.text, std::string(kBanner) + "Conversion result: (-1)");
}

}  // namespace
}  // namespace remitconv
