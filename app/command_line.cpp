#include "app/command_line.hpp"

#include <limits>

#include "convert/formats.hpp"

namespace remitconv {

namespace {

constexpr const char* kBannerFirstLine = "Ridozu ZEVOVO D96A -> DUR 320/160 Erudod Ivuzozevi\n";
constexpr const char* kBannerSecondLine = "\n";
constexpr const char* kUsageFirstLine = "Syntax remitconv mode inputfile outputfile\n";
constexpr const char* kUsageSecondLine = "mode = 0 /AFB320; mode = 1 /AFB160\n";

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ConversionMode readConversionMode(const char* text) {
  constexpr ConversionMode kLargest = std::numeric_limits<ConversionMode>::max();
  while (isWhiteSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  ConversionMode value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const ConversionMode digit = *text - '0';
    value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
  }
  return negative ? -value : value;
}

int runCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* errors) {
  std::fputs(kBannerFirstLine, out);
  std::fputs(kBannerSecondLine, out);
  if (argc < 4) {
    std::fputs(kUsageFirstLine, out);
    std::fputs(kUsageSecondLine, out);
    return kUsageStatus;
  }
  const char* inputPath = argv[2];
  const char* outputPath = argv[3];
  const ConversionResult result = readConversionMode(argv[1]) == 0
                                      ? convertToAfb320(outputPath, inputPath, errors)
                                      : convertToAfb160(outputPath, inputPath, errors);
  std::fprintf(out, "Conversion result: (%d)", result);
  return result;
}

}  // namespace remitconv
