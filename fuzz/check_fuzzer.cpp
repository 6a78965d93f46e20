// Fuzz target for remitconv-check: on any input, its JSON report parses, no exception
// escapes, each format's stated result and record count equal what the converter gives,
// and the AFB check of an output the converter wrote in full finds no error at all: a
// result of 0 is a file the bank takes.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "check/afb_check.hpp"
#include "check/pain_check.hpp"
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

}  // namespace
}  // namespace remitconv

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace remitconv;
  static const MemoryFile input = memoryFile("input.edi");
  static const MemoryFile output = memoryFile("output.afb");

  replaceContent(input, data, size);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (check::afbFormatOf(bytes) != nullptr) return 0;  // the checker reads it as an AFB file
  if (check::looksLikeXml(bytes)) return 0;            // or as a pain.001 file
  const nlohmann::json report = reportOf(input.path);
  FUZZ_CHECK(report["kind"] == "edifact");
  for (const OutputFormat& format : outputFormats()) {
    if (!format.checkedByDefault) continue;  // remitconv-pain001's has its own target
    FUZZ_CHECK(::ftruncate(output.handle, 0) == 0);
    const ConversionResult result =
        convertToFormat(format, output.path.c_str(), input.path.c_str());
    const std::string key(format.key);
    const auto length = static_cast<std::size_t>(format.records.recordLength);
    const std::string written = contentOf(output);
    FUZZ_CHECK(report["results"][key] == result);
    FUZZ_CHECK(report["records"][key] == static_cast<std::int64_t>(written.size() / length));
    if (result != kResultSuccess) continue;
    const check::FileReport afb = check::checkAfbFile("out.afb", written, format, {});
    for (const check::Finding& error : afb.errors)
      std::fprintf(stderr, "%s\n", error.message.c_str());
    FUZZ_CHECK(afb.errors.empty());
  }
  return 0;
}
