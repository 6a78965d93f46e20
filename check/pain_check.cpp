#include "check/pain_check.hpp"

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "check/bank_text.hpp"
#include "pain/pain_text.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/builder_checks.hpp"
#include "rules/number_forms.hpp"

namespace remitconv::check {

namespace {

constexpr std::string_view kNamespace09 = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09";
constexpr std::string_view kNamespace03 = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03";

using Document = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

std::string_view nameOf(const xmlNode* node) {
  return reinterpret_cast<const char*>(node->name);
}

std::string textOf(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// The element's path by names, with its place among siblings of its name where it has some:
// /Document/CstmrCdtTrfInitn/PmtInf[2]/CdtTrfTxInf[3]/Amt/InstdAmt.
std::string pathOf(const xmlNode* node) {
  std::string path;
  for (; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent) {
    std::int32_t place = 0;
    std::int32_t same = 0;
    if (node->parent != nullptr) {
      for (const xmlNode* sibling = node->parent->children; sibling != nullptr;
           sibling = sibling->next) {
        if (sibling->type != XML_ELEMENT_NODE || !xmlStrEqual(sibling->name, node->name)) continue;
        ++same;
        if (sibling == node) place = same;
      }
    }
    const std::string step = reinterpret_cast<const char*>(node->name);
    path.insert(0, same > 1 ? fmt::format("/{}[{}]", step, place) : "/" + step);
  }
  return path;
}

// The element children of a node with this name.
std::vector<const xmlNode*> children(const xmlNode* node, std::string_view name) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && nameOf(child) == name) found.push_back(child);
  }
  return found;
}

const xmlNode* child(const xmlNode* node, std::string_view name) {
  const std::vector<const xmlNode*> found = children(node, name);
  return found.empty() ? nullptr : found.front();
}

// Every element below a node with this name, in document order.
void descendants(const xmlNode* node, std::string_view name, std::vector<const xmlNode*>& found) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (nameOf(child) == name) found.push_back(child);
    descendants(child, name, found);
  }
}

std::vector<const xmlNode*> descendants(const xmlNode* node, std::string_view name) {
  std::vector<const xmlNode*> found;
  descendants(node, name, found);
  return found;
}

struct Checker {
  FileReport& report;

  void error(const xmlNode* node, std::string message) const {
    report.errors.push_back(at(node, std::move(message)));
  }
  void warning(const xmlNode* node, std::string message) const {
    report.warnings.push_back(at(node, std::move(message)));
  }
  static Finding at(const xmlNode* node, std::string message) {
    Finding finding;
    finding.message = std::move(message);
    finding.line = xmlGetLineNo(node);
    finding.column = 1;
    finding.field = pathOf(node);
    return finding;
  }
};

// A decimal text as an exact amount, read as the builders read MOA amounts; false when it
// is no plain decimal number or does not fit 18 digits.
bool decimalAmount(const std::string& text, ExactAmount& amount, std::int32_t& decimals) {
  MoaAmountDigits digits{};
  const AmountDigits read = formatAmount(digits, text);
  decimals = read.decimals;
  if (!read.plain || read.overflow || decimals > kExactFractionDigits) return false;
  amount = exactAmount({digits.data(), digits.size()}, decimals);
  return true;
}

// The transactions of a node, their count checked against NbOfTxs and their sum against
// CtrlSum.
void checkCounts(const Checker& check, const xmlNode* header, const xmlNode* scope,
                 std::string_view what) {
  const std::vector<const xmlNode*> amounts = descendants(scope, "InstdAmt");
  ExactAmount sum;
  bool summed = true;
  for (const xmlNode* amount : amounts) {
    ExactAmount value;
    std::int32_t decimals = 0;
    summed = decimalAmount(textOf(amount), value, decimals) && summed;
    sum = addAmounts(sum, value);
  }
  if (const xmlNode* count = child(header, "NbOfTxs"); count != nullptr) {
    if (textOf(count) != std::to_string(amounts.size())) {
      check.error(count, fmt::format("{} states {} transactions but holds {}", what,
                                     printable(textOf(count)), amounts.size()));
    }
  }
  if (const xmlNode* control = child(header, "CtrlSum"); control != nullptr && summed) {
    ExactAmount stated;
    std::int32_t decimals = 0;
    if (!decimalAmount(textOf(control), stated, decimals) || !(stated == sum)) {
      check.error(control, fmt::format("{} states the control sum {} but its amounts add up to {}",
                                       what, printable(textOf(control)), amountText(sum)));
    }
  }
}

bool isSepaText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), pain::isSepaByte);
}

void checkPayments(const Checker& check, const xmlNode* batch, bool sepa,
                   std::map<std::string, const xmlNode*>& references) {
  for (const xmlNode* amount : descendants(batch, "InstdAmt")) {
    xmlChar* currency = xmlGetProp(amount, BAD_CAST "Ccy");
    const std::string code = currency != nullptr ? reinterpret_cast<const char*>(currency) : "";
    xmlFree(currency);
    ExactAmount value;
    std::int32_t decimals = 0;
    if (!isIsoCurrency(code)) {
      check.error(amount, fmt::format("\"{}\" is no ISO 4217 currency", printable(code)));
    } else if (decimalAmount(textOf(amount), value, decimals) &&
               decimals > currencyExponent(code)) {
      check.error(amount,
                  fmt::format("the amount {} has {} decimals, finer than {}'s {}",
                              printable(textOf(amount)), decimals, code, currencyExponent(code)));
    }
    if (sepa && code != "EUR") {
      check.error(amount, fmt::format("a SEPA batch pays in {}: SEPA credit transfers are in EUR",
                                      printable(code)));
    }
  }
  for (const xmlNode* iban : descendants(batch, "IBAN")) {
    const std::string text = textOf(iban);
    if (!ibanCheckHolds(text)) {
      check.error(iban, fmt::format("the IBAN {} fails its check digits", printable(text)));
    }
  }
  for (const std::string_view tag : {"BICFI", "BIC"}) {
    for (const xmlNode* bic : descendants(batch, tag)) {
      if (!isBicShaped(textOf(bic))) {
        check.error(bic, fmt::format("\"{}\" is not a BIC", printable(textOf(bic))));
      }
    }
  }
  for (const xmlNode* reference : descendants(batch, "EndToEndId")) {
    const std::string text = textOf(reference);
    if (text == "NOTPROVIDED") continue;
    const auto [earlier, added] = references.emplace(text, reference);
    // Two payments of one invoice may share its reference; many banks refuse it, so say so.
    if (!added) {
      check.warning(reference,
                    fmt::format("the end-to-end reference {} is given again (first at line {}): "
                                "many banks want each one once",
                                printable(text), xmlGetLineNo(earlier->second)));
    }
  }
  if (!sepa) return;
  for (const std::string_view tag : {"Nm", "StrtNm", "TwnNm", "PstCd", "Ustrd", "EndToEndId"}) {
    for (const xmlNode* text : descendants(batch, tag)) {
      if (!isSepaText(textOf(text))) {
        check.error(text, fmt::format("\"{}\" holds characters outside the SEPA set",
                                      printable(textOf(text))));
      }
    }
  }
}

void checkDate(const Checker& check, const xmlNode* date) {
  const std::string text = textOf(date);
  const std::string compact =
      text.size() == 10 ? text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2) : text;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      checkCalendarDate(compact) != DateProblem::kNone) {
    check.error(date, fmt::format("\"{}\" is not a date (YYYY-MM-DD)", printable(text)));
  }
}

// Collects the schema's errors as findings.
void schemaError(void* context, xmlErrorPtr error) {
  auto& report = *static_cast<FileReport*>(context);
  Finding finding;
  std::string message = error->message != nullptr ? error->message : "schema error";
  while (!message.empty() && message.back() == '\n') message.pop_back();
  finding.message = "schema: " + message;
  finding.line = error->line;
  finding.column = 1;
  if (error->node != nullptr) finding.field = pathOf(static_cast<const xmlNode*>(error->node));
  report.errors.push_back(std::move(finding));
}

void validate(const xmlDocPtr document, const std::filesystem::path& xsd, FileReport& report) {
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.c_str());
  xmlSchemaPtr schema = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  if (schema == nullptr) {
    Finding finding;
    finding.message = fmt::format("the schema {} cannot be read", xsd.string());
    report.warnings.push_back(std::move(finding));
    return;
  }
  xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
  xmlSchemaSetValidStructuredErrors(context, schemaError, &report);
  xmlSchemaValidateDoc(context, document);
  xmlSchemaFreeValidCtxt(context);
  xmlSchemaFree(schema);
}

}  // namespace

bool looksLikeXml(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  bytes.remove_prefix(first);
  return bytes.starts_with("<?xml") || bytes.starts_with("<Document");
}

FileReport checkPainFile(std::string_view name, std::string_view bytes,
                         const std::string& schemaFolder) {
  FileReport report;
  report.file = std::string(name);
  report.kind = "pain001";
  const Document document(
      xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), report.file.c_str(), nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!document) {
    Finding finding;
    const xmlError* last = xmlGetLastError();
    finding.message = fmt::format("not well-formed XML: {}",
                                  last != nullptr && last->message != nullptr ? last->message : "");
    while (!finding.message.empty() && finding.message.back() == '\n') finding.message.pop_back();
    if (last != nullptr) {
      finding.line = last->line;
      finding.column = last->int2 > 0 ? last->int2 : 1;
    }
    report.errors.push_back(std::move(finding));
    return report;
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  const std::string_view space =
      root != nullptr && root->ns != nullptr ? reinterpret_cast<const char*>(root->ns->href) : "";
  const Checker check{report};
  if (root == nullptr || nameOf(root) != "Document" ||
      (space != kNamespace09 && space != kNamespace03)) {
    check.error(root != nullptr ? root : xmlDocGetRootElement(document.get()),
                "not a pain.001.001.09 or pain.001.001.03 document");
    return report;
  }
  if (!schemaFolder.empty()) {
    validate(document.get(),
             std::filesystem::path(schemaFolder) /
                 (space == kNamespace09 ? "pain.001.001.09.xsd" : "pain.001.001.03.xsd"),
             report);
  }
  const xmlNode* initiation = child(root, "CstmrCdtTrfInitn");
  if (initiation == nullptr) return report;
  if (const xmlNode* header = child(initiation, "GrpHdr"); header != nullptr) {
    checkCounts(check, header, initiation, "the group header");
  }
  std::map<std::string, const xmlNode*> references;
  const std::vector<const xmlNode*> batches = children(initiation, "PmtInf");
  std::int64_t payments = 0;
  for (const xmlNode* batch : batches) {
    const xmlNode* id = child(batch, "PmtInfId");
    checkCounts(check, batch, batch,
                "the payment information " + printable(id != nullptr ? textOf(id) : ""));
    const xmlNode* type = child(batch, "PmtTpInf");
    const xmlNode* level = type != nullptr ? child(type, "SvcLvl") : nullptr;
    const xmlNode* code = level != nullptr ? child(level, "Cd") : nullptr;
    const bool sepa = code != nullptr && textOf(code) == "SEPA";
    if (sepa) {
      const xmlNode* charges = child(batch, "ChrgBr");
      if (charges != nullptr && textOf(charges) != "SLEV") {
        check.error(charges, "a SEPA batch's charges are shared: ChrgBr must be SLEV");
      }
    }
    checkPayments(check, batch, sepa, references);
    if (const xmlNode* date = child(batch, "ReqdExctnDt"); date != nullptr) {
      const xmlNode* inner = child(date, "Dt");
      checkDate(check, inner != nullptr ? inner : date);
    }
    payments += static_cast<std::int64_t>(descendants(batch, "CdtTrfTxInf").size());
  }
  report.summary = {
      {"schema", std::string(space.substr(space.rfind(':') + 1)), std::nullopt, "schema"},
      {"payment informations", fmt::format("{}", batches.size()),
       static_cast<std::int64_t>(batches.size()), "paymentInformations"},
      {"payments", fmt::format("{}", payments), payments, "payments"}};
  return report;
}

}  // namespace remitconv::check
