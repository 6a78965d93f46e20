// Fuzz target for remitconv-pain001: on any input, a result of 0 gives a well-formed file
// that validates against the pain.001.001.09 schema (when the build fetched it), and any
// other result leaves the output as it was.
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "pain/pain001.hpp"

namespace remitconv {
namespace {

// The schema, parsed once; nullptr when the build has none.
xmlSchemaPtr schema() {
  static xmlSchemaPtr parsed = [] {
    const std::filesystem::path xsd =
        std::filesystem::path(REMITCONV_SCHEMA_DIR) / "pain.001.001.09.xsd";
    if (!std::filesystem::exists(xsd)) return static_cast<xmlSchemaPtr>(nullptr);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.c_str());
    xmlSchemaPtr result = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    return result;
  }();
  return parsed;
}

// A scratch folder for the output, made once.
const std::string& scratch() {
  static const std::string folder = [] {
    std::string pattern = std::filesystem::temp_directory_path() / "remitconv-pain-fuzz.XXXXXX";
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    return pattern;
  }();
  return folder;
}

}  // namespace
}  // namespace remitconv

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace remitconv;
  static const MemoryFile input = memoryFile("input.edi");
  replaceContent(input, data, size);
  const std::string output = scratch() + "/out.xml";
  {
    std::ofstream earlier(output, std::ios::trunc);
    earlier << "EARLIER";
  }
  const ConversionResult result = pain::convertToPain001(output.c_str(), input.path.c_str(), {});
  if (result != kResultSuccess) {
    std::ifstream kept(output);
    const std::string text((std::istreambuf_iterator<char>(kept)),
                           std::istreambuf_iterator<char>());
    FUZZ_CHECK(text == "EARLIER");
    return 0;
  }
  xmlDocPtr document = xmlReadFile(output.c_str(), nullptr, XML_PARSE_NONET);
  FUZZ_CHECK(document != nullptr);
  if (xmlSchemaPtr parsed = schema(); parsed != nullptr) {
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(parsed);
    FUZZ_CHECK(xmlSchemaValidateDoc(context, document) == 0);
    xmlSchemaFreeValidCtxt(context);
  }
  xmlFreeDoc(document);
  return 0;
}
