// Fuzz target for the whole conversion, in both formats, through the same entry points as
// the program: the bytes become an input file in memory (a memfd opened by its /proc path),
// and the output file is another one. After each run it checks what must always hold: a
// known result, a whole number of records of the format's length, record codes in the
// format's order, and on success a header first and a total last.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "convert/formats.hpp"
#include "fuzz/fuzz_check.hpp"

namespace remitconv {
namespace {

// Record codes must follow 03 (04 05)* 08 in AFB 320 and 03 06* 08 in AFB 160, the total
// only last.
void checkRecords(const std::string& output, std::size_t length, ConversionResult result) {
  const bool afb320 = length == kAfb320RecordLength;
  FUZZ_CHECK(output.size() % length == 0);
  const std::size_t count = output.size() / length;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string code = output.substr(i * length, 2);
    if (i == 0) {
      FUZZ_CHECK(code == "03");
    } else if (code == "08") {
      FUZZ_CHECK(i + 1 == count);
    } else if (afb320) {
      FUZZ_CHECK(code == (i % 2 == 1 ? "04" : "05"));
    } else {
      FUZZ_CHECK(code == "06");
    }
  }
  const bool total = count >= 2 && output.compare((count - 1) * length, 2, "08") == 0;
  FUZZ_CHECK((result == kResultSuccess) == total);
  if (afb320 && total) FUZZ_CHECK(count % 2 == 0);
}

}  // namespace
}  // namespace remitconv

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace remitconv;
  static const MemoryFile input = memoryFile("input.edi");
  static const MemoryFile output = memoryFile("output.afb");

  replaceContent(input, data, size);
  for (const OutputFormat& format : outputFormats()) {
    if (format.fixed == nullptr) continue;  // the fixed-record formats of remitconv
    FUZZ_CHECK(::ftruncate(output.handle, 0) == 0);
    const ConversionResult result =
        convertToFormat(format, output.path.c_str(), input.path.c_str());
    FUZZ_CHECK(result <= 0 && result >= kResultIncomplete);
    checkRecords(contentOf(output), static_cast<std::size_t>(format.records.recordLength), result);
  }
  return 0;
}
