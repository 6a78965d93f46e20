// Fuzz target for remitconv-pain001: on any input, for both schemas and for .03 with --sepa,
// a result of 0 gives a well-formed file that validates against its schema (when the build
// fetched it), and against the EPC-rules schema when every batch of a .03 file is SEPA, and
// in which remitconv-check finds no error (its control sums among them), laid out byte for
// byte as libxml2's writer lays out the same document; any other result leaves the output as it
// was, and every run gives the result of the first but for the refusals (-4) only the stricter BIC
// of .03 or SEPA's rules make.
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "check/pain_check.hpp"
#include "convert/pain_conversion.hpp"
#include "fuzz/fuzz_check.hpp"
#include "support/xml_reference.hpp"

namespace remitconv {
namespace {

// A schema, parsed once; nullptr when the build has none.
xmlSchemaPtr parsedSchema(const char* name) {
  const std::filesystem::path xsd = std::filesystem::path(REMITCONV_SCHEMA_DIR) / name;
  {
    if (!std::filesystem::exists(xsd)) return nullptr;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.c_str());
    xmlSchemaPtr result = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    return result;
  }
}

xmlSchemaPtr schema(pain::Schema schema) {
  static xmlSchemaPtr schema09 = parsedSchema("pain.001.001.09.xsd");
  static xmlSchemaPtr schema03 = parsedSchema("pain.001.001.03.xsd");
  return schema == pain::Schema::k09 ? schema09 : schema03;
}

xmlSchemaPtr epcSchema() {
  static xmlSchemaPtr epc03 = parsedSchema("pain.001.001.03.epc.xsd");
  return epc03;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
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
  ConversionResult first = 0;
  for (const pain::Options& options :
       {pain::Options{.schema = pain::Schema::k09}, pain::Options{.schema = pain::Schema::k03},
        pain::Options{.schema = pain::Schema::k03, .sepa = true}}) {
    const pain::Schema kind = options.schema;
    {
      std::ofstream earlier(output, std::ios::trunc);
      earlier << "EARLIER";
    }
    const ConversionResult result =
        pain::convertToPain001(output.c_str(), input.path.c_str(), options);
    if (kind == pain::Schema::k09) first = result;
    // Only the stricter BIC of .03 may refuse, before the walk meets what ended the other.
    FUZZ_CHECK(result == first || result == kResultIncomplete);
    if (result != kResultSuccess) {
      std::ifstream kept(output);
      const std::string text((std::istreambuf_iterator<char>(kept)),
                             std::istreambuf_iterator<char>());
      FUZZ_CHECK(text == "EARLIER");
      continue;
    }
    xmlDocPtr document = xmlReadFile(output.c_str(), nullptr, XML_PARSE_NONET);
    FUZZ_CHECK(document != nullptr);
    if (xmlSchemaPtr parsed = schema(kind); parsed != nullptr) {
      xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(parsed);
      FUZZ_CHECK(xmlSchemaValidateDoc(context, document) == 0);
      xmlSchemaFreeValidCtxt(context);
    }
    std::ifstream written(output);
    const std::string xml((std::istreambuf_iterator<char>(written)),
                          std::istreambuf_iterator<char>());
    if (xmlSchemaPtr epc = epcSchema();
        epc != nullptr && kind == pain::Schema::k03 &&
        occurrences(xml, "<PmtInf>") == occurrences(xml, "<Cd>SEPA</Cd>")) {
      xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(epc);
      FUZZ_CHECK(xmlSchemaValidateDoc(context, document) == 0);
      xmlSchemaFreeValidCtxt(context);
    }
    xmlFreeDoc(document);
    // The program's writer lays the file out as libxml2's writer would.
    FUZZ_CHECK(testing::libxml2Rewritten(xml) == xml);
    FUZZ_CHECK(check::checkPainFile("out.xml", xml, REMITCONV_SCHEMA_DIR).errors.empty());
  }
  return 0;
}