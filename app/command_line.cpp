/*
 * Prints the banner, then either the usage text or the outcome of one conversion, whose result
 * code is both printed and returned as the exit status.
 */
#include "app/command_line.hpp"

#include "convert/formats.hpp"

namespace remitconv {

namespace {

constexpr const char* kBannerFirstLine = "Ridozu ZEVOVO D96A -> DUR 320/160 Erudod Ivuzozevi\n";
constexpr const char* kBannerSecondLine = "\n";
constexpr const char* kUsageFirstLine = "Syntax remitconv mode inputfile outputfile\n";
constexpr const char* kUsageSecondLine = "mode = 0 /AFB320; mode = 1 /AFB160\n";

}  // namespace

int runCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* errors) {
  std::fputs(kBannerFirstLine, out);
  std::fputs(kBannerSecondLine, out);
  // The program name counts in argc, so mode, input and output make 4; further arguments are
  // ignored.
  if (argc < 4) {
    std::fputs(kUsageFirstLine, out);
    std::fputs(kUsageSecondLine, out);
    return kUsageStatus;
  }
  const char* inputPath = argv[2];
  const char* outputPath = argv[3];
  const ConversionResult result =
      convertToFormat(formatForMode(readConversionMode(argv[1])), outputPath, inputPath, errors);
  std::fprintf(out, "Conversion result: (%d)", result);
  return result;
}

}  // namespace remitconv
