// Fuzz target for remitconv-check: on any input, its JSON report parses, no exception
// escapes, each format's stated result and record count equal what the converter gives,
// and the AFB check of an output the converter wrote in full finds no error but the ones
// about what the interchange itself gave (a blank name or country, a currency that is no
// ISO 4217 code, a BIC of the wrong form), which the converter copies as it finds it.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "afb/number_forms.hpp"
#include "check/afb_check.hpp"
#include "check/run.hpp"
#include "convert/formats.hpp"
#include "fuzz/fuzz_check.hpp"

namespace remitconv {
namespace {

// The checker's JSON report of a file.
nlohmann::json reportOf(const std::string& path) {
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* out = ::open_memstream(&text, &length);
  std::FILE* err = std::fopen("/dev/null", "w");
  FUZZ_CHECK(out != nullptr && err != nullptr);
  const char* argv[] = {"remitconv-check", "--json", path.c_str()};
  const int status = check::runChecker(3, argv, out, err);
  std::fclose(out);
  std::fclose(err);
  FUZZ_CHECK(status == 0 || status == 1);
  const std::string json(text, length);
  std::free(text);  // NOLINT(cppcoreguidelines-no-malloc): open_memstream's buffer
  FUZZ_CHECK(nlohmann::json::accept(json));
  const nlohmann::json report = nlohmann::json::parse(json);
  FUZZ_CHECK(report.is_array() && report.size() == 1);
  return report[0];
}

// The decimals of the declared total as the summary shows it.
std::int32_t decimalsOf(const std::string& total) {
  const std::size_t separator = total.find_first_of(".,");
  return separator == std::string::npos ? 0
                                        : static_cast<std::int32_t>(total.size() - separator - 1);
}

bool aboutTheInterchangesOwnText(const std::string& message) {
  for (const char* part :
       {"the beneficiary's name is blank", "the beneficiary's country is blank",
        "the bank's country is blank", "is not an ISO 4217 currency code", "is not a BIC"}) {
    if (message.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace
}  // namespace remitconv

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace remitconv;
  static const MemoryFile input = memoryFile("input.edi");
  static const MemoryFile output = memoryFile("output.afb");

  replaceContent(input, data, size);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  bool afb320 = false;
  if (check::looksLikeAfb(bytes, afb320)) return 0;  // the checker reads it as an AFB file
  const nlohmann::json report = reportOf(input.path);
  FUZZ_CHECK(report["kind"] == "edifact");
  for (const std::size_t length : {kAfb320RecordLength, kAfb160RecordLength}) {
    FUZZ_CHECK(::ftruncate(output.handle, 0) == 0);
    const bool mode0 = length == kAfb320RecordLength;
    const ConversionResult result = mode0
                                        ? convertToAfb320(output.path.c_str(), input.path.c_str())
                                        : convertToAfb160(output.path.c_str(), input.path.c_str());
    const std::string key = mode0 ? "afb320" : "afb160";
    const std::string written = contentOf(output);
    FUZZ_CHECK(report["results"][key] == result);
    FUZZ_CHECK(report["records"][key] == static_cast<std::int64_t>(written.size() / length));
    if (result != kResultSuccess) continue;
    const check::FileReport afb = check::checkAfbFile("out.afb", written, mode0, {});
    // AFB 320 writes the total with the decimals the batch's MOA gives it, and a bank reads it
    // with the currency's: the checker warns about the interchange when they differ.
    const std::string total = report["summary"]["declared total"];
    const std::string currency = report["summary"]["currency"];
    const bool totalScaled = mode0 && decimalsOf(total) != currencyExponent(currency);
    for (const check::Finding& error : afb.errors) {
      const bool totalDiffers = error.message.find("differs from the sum") != std::string::npos;
      if (!aboutTheInterchangesOwnText(error.message) && !(totalScaled && totalDiffers)) {
        std::fprintf(stderr, "%s\n", error.message.c_str());
        FUZZ_CHECK(false);
      }
    }
  }
  return 0;
}
