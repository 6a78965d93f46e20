/*
 * Picks the folder the schemas are read from, and reads one code list out of a schema by walking
 * its libxml2 tree. The two steps share no state: a folder goes in as plain text each time. One
 * that is given or set in the environment is returned unchecked, so a wrong path shows only when a
 * file in it is read.
 */
#include "pain/schema_folder.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace remitconv::pain {

std::string schemaFolderFor(const std::string& given) {
  if (!given.empty()) return given;
  if (const char* environment = std::getenv("REMITCONV_SCHEMA_DIR");
      environment != nullptr && *environment != '\0') {
    return environment;
  }
  for (const char* folder : {REMITCONV_INSTALLED_SCHEMAS, REMITCONV_BUILD_SCHEMAS}) {
    std::error_code error;
    // With an error_code, a folder that cannot be looked into counts as not holding the file
    // instead of throwing.
    if (std::filesystem::exists(std::filesystem::path(folder) / "pain.001.001.09.xsd", error)) {
      return folder;
    }
  }
  return REMITCONV_INSTALLED_SCHEMAS;  // where an error then says it looked
}

namespace {

bool named(const xmlNode* node, std::string_view name) {
  // libxml2 keeps the prefix out of node->name, so xs:enumeration and xsd:enumeration both match
  // "enumeration".
  return node->type == XML_ELEMENT_NODE && node->name != nullptr &&
         std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

// xmlGetProp hands over a copy, freed here with xmlFree; an absent attribute reads as an empty
// string.
std::string attribute(const xmlNode* node, const char* name) {
  const std::unique_ptr<xmlChar, void (*)(void*)> value(
      xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)), xmlFree);
  return value ? std::string(reinterpret_cast<const char*>(value.get())) : std::string();
}

// The enumeration values under a node (the simpleType's restriction), in order.
void collectEnumeration(const xmlNode* node, std::vector<std::string>& codes) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (named(child, "enumeration")) {
      codes.push_back(attribute(child, "value"));
    } else if (child->type == XML_ELEMENT_NODE) {
      collectEnumeration(child, codes);
    }
  }
}

}  // namespace

std::optional<std::vector<std::string>> categoryPurposes(const std::string& folder) {
  const std::string path = (std::filesystem::path(folder) / kCategoryPurposeSchema).string();
  // No network, no DTD, no entity substituted, no message of libxml2's own.
  const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
      xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!document) return std::nullopt;
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr) return std::nullopt;
  for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
    if (named(node, "simpleType") && attribute(node, "name") == "PaymentCategoryPurpose1Code") {
      std::vector<std::string> codes;
      collectEnumeration(node, codes);
      // A returned list therefore holds at least one code.
      if (codes.empty()) return std::nullopt;
      return codes;
    }
  }
  return std::nullopt;
}

}  // namespace remitconv::pain
