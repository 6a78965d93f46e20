/*
 * Checks a pain.001 document held in memory and returns a report of its errors, warnings and
 * totals. The bytes are parsed into a libxml2 tree; malformed XML, a DOCTYPE or a foreign root
 * ends the check early. Otherwise the schema is applied if a folder is given, and then, whatever
 * it found, come the rules on counts, sums, check digits, dates and SEPA limits, batch by batch.
 * Because schema-invalid trees get that far, the helpers must cope with missing elements. Findings
 * go through one shared checker, which adds line and path; the node pointers kept in caches and
 * maps are borrowed from the tree and must not outlive it.
 */
#include "check/pain_check.hpp"

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "check/bank_text.hpp"
#include "edifact/byte_scan.hpp"
#include "pain/pain_rules.hpp"
#include "pain/pain_text.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/builder_checks.hpp"
#include "rules/number_forms.hpp"

namespace remitconv::check {

namespace {

constexpr std::string_view kNamespace09 = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09";
constexpr std::string_view kNamespace03 = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03";

using Document = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

// libxml2 keeps a declared prefix apart from the name, so x:PmtInf and PmtInf compare alike. The
// view points into the tree and lasts as long as the document.
std::string_view nameOf(const xmlNode* node) {
  return reinterpret_cast<const char*>(node->name);
}

// xmlNodeGetContent returns a newly allocated text that joins the text of everything below the
// node; it is copied and then released with xmlFree. Nothing is trimmed, so blanks around a value
// take part in later comparisons.
std::string textOf(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// The elements' paths by names, with each one's place among siblings of its name where it
// has some: /Document/CstmrCdtTrfInitn/PmtInf[2]/CdtTrfTxInf[3]/Amt/InstdAmt. The places of
// a node's children are counted once, when a path first passes through them, so that a
// report of many findings among many siblings takes linear time.
class Paths {
 public:
  // Climbs from the node to the root and puts each step in front. The climb ends at the document
  // node, which is not an element; for the same reason a text node would give an empty path.
  std::string of(const xmlNode* node) {
    std::string path;
    for (; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent) {
      const Place place = placeOf(node);
      const std::string step = reinterpret_cast<const char*>(node->name);
      // The place is shown only among several of one name: a lone PmtInf gives /PmtInf, the second
      // of two gives /PmtInf[2].
      path.insert(0, place.same > 1 ? fmt::format("/{}[{}]", step, place.place) : "/" + step);
    }
    return path;
  }

 private:
  struct Place {
    std::int32_t place = 1;
    std::int32_t same = 1;  // siblings of its name, itself among them
  };
  // A miss fills in all element siblings at once, so later questions about them are lookups. Two
  // passes are needed because the total for a name is known only after the first: for children A,
  // B, A the places are 1, 1, 2, and the second pass sets same to 2, 1, 2. The cache assumes that
  // the tree does not change.
  Place placeOf(const xmlNode* node) {
    if (node->parent == nullptr) return {};
    if (const auto known = places_.find(node); known != places_.end()) return known->second;
    std::unordered_map<std::string_view, std::int32_t> counts;
    for (const xmlNode* sibling = node->parent->children; sibling != nullptr;
         sibling = sibling->next) {
      if (sibling->type != XML_ELEMENT_NODE) continue;
      places_[sibling].place = ++counts[reinterpret_cast<const char*>(sibling->name)];
    }
    for (const xmlNode* sibling = node->parent->children; sibling != nullptr;
         sibling = sibling->next) {
      if (sibling->type != XML_ELEMENT_NODE) continue;
      places_[sibling].same = counts[reinterpret_cast<const char*>(sibling->name)];
    }
    return places_[node];
  }
  std::unordered_map<const xmlNode*, Place> places_;
};

// The element children of a node with this name.
std::vector<const xmlNode*> children(const xmlNode* node, std::string_view name) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && nameOf(child) == name) found.push_back(child);
  }
  return found;
}

// Gives the first such child, or null when there is none; callers have to test for null.
const xmlNode* child(const xmlNode* node, std::string_view name) {
  const std::vector<const xmlNode*> found = children(node, name);
  return found.empty() ? nullptr : found.front();
}

// Every element below a node with this name, in document order.
void descendants(const xmlNode* node, std::string_view name, std::vector<const xmlNode*>& found) {
  // The search goes on below a match as well. Its depth is the document's nesting, which libxml2
  // limits as long as XML_PARSE_HUGE is not set.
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

// Both members are references, so a const Checker can still add findings; that is why the helpers
// take it as const. Findings are kept in the order in which the checks run, not by line.
struct Checker {
  FileReport& report;
  Paths& paths;

  void error(const xmlNode* node, std::string message) const {
    report.errors.push_back(at(node, std::move(message)));
  }
  void warning(const xmlNode* node, std::string message) const {
    report.warnings.push_back(at(node, std::move(message)));
  }
  Finding at(const xmlNode* node, std::string message) const {
    Finding finding;
    finding.message = std::move(message);
    finding.line = xmlGetLineNo(node);
    // The tree keeps a node's line but not its column.
    finding.column = 1;
    finding.field = paths.of(node);
    return finding;
  }
};

// A decimal text as an exact amount, read as the builders read MOA amounts; false when it
// is no plain decimal number or does not fit 18 digits.
bool decimalAmount(const std::string& text, ExactAmount& amount, std::int32_t& decimals) {
  // When this returns false for its own tests below, amount is left as the caller had it, but
  // decimals is already set.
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
  // Each InstdAmt below scope stands for one transaction. For the group header, header is GrpHdr
  // and scope the whole initiation; for a batch, both are the same PmtInf.
  const std::vector<const xmlNode*> amounts = descendants(scope, "InstdAmt");
  ExactAmount sum;
  bool summed = true;
  for (const xmlNode* amount : amounts) {
    ExactAmount value;
    std::int32_t decimals = 0;
    // The call stands before && so that each amount is still read after one has failed. A single
    // unreadable amount makes the sum unknown, and the control sum is then not compared.
    summed = decimalAmount(textOf(amount), value, decimals) && summed;
    sum = addAmounts(sum, value);
  }
  if (const xmlNode* count = child(header, "NbOfTxs"); count != nullptr) {
    // Compared as text: "3" matches three transactions, "03" does not.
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
  return scan::allSepaText(text.data(), text.size());
}

void checkPayments(const Checker& check, const xmlNode* batch, bool sepa,
                   std::map<std::string, const xmlNode*>& references) {
  for (const xmlNode* amount : descendants(batch, "InstdAmt")) {
    // xmlGetProp also returns an allocated copy, or null without the attribute; a missing currency
    // is treated as an empty code.
    xmlChar* currency = xmlGetProp(amount, BAD_CAST "Ccy");
    const std::string code = currency != nullptr ? reinterpret_cast<const char*>(currency) : "";
    xmlFree(currency);
    ExactAmount value;
    std::int32_t decimals = 0;
    // The decimals are compared only once the currency is known to exist, since the exponent
    // depends on it. JPY has none, so 100.55 in JPY is an error, while 100.55 in EUR is within its
    // 2.
    if (!isIsoCurrency(code)) {
      check.error(amount, fmt::format("\"{}\" is no ISO 4217 currency", printable(code)));
    } else if (decimalAmount(textOf(amount), value, decimals) &&
               decimals > currencyExponent(code)) {
      check.error(amount,
                  fmt::format("the amount {} has {} decimals, finer than {}'s {}",
                              printable(textOf(amount)), decimals, code, currencyExponent(code)));
    }
    // Stands apart from the chain above, so that an amount with too many decimals in a foreign
    // currency gets both errors.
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
  // The .09 version names the element BICFI and the .03 version BIC; looking for both spares this
  // function the version.
  for (const std::string_view tag : {"BICFI", "BIC"}) {
    for (const xmlNode* bic : descendants(batch, tag)) {
      if (!isBicShaped(textOf(bic))) {
        check.error(bic, fmt::format("\"{}\" is not a BIC", printable(textOf(bic))));
      }
    }
  }
  for (const xmlNode* lei : descendants(batch, "LEI")) {
    if (!pain::isLei(textOf(lei))) {
      check.error(
          lei, fmt::format("the LEI {} fails its ISO 17442 check digits", printable(textOf(lei))));
    }
  }
  for (const xmlNode* reference : descendants(batch, "CdtrRefInf")) {
    const xmlNode* ref = child(reference, "Ref");
    // A reference that does not begin with RF may follow another scheme and is not held to ISO
    // 11649.
    if (ref != nullptr && textOf(ref).starts_with("RF") &&
        !pain::isCreditorReference(textOf(ref))) {
      check.error(ref, fmt::format("the creditor reference {} fails its ISO 11649 check digits",
                                   printable(textOf(ref))));
    }
  }
  for (const xmlNode* reference : descendants(batch, "EndToEndId")) {
    const std::string text = textOf(reference);
    // NOTPROVIDED is the customary filler for a payment without a reference, so it may occur any
    // number of times.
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
  // The character set below binds SEPA batches alone; control characters are looked for in the
  // whole document by checkCharacters.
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

std::size_t characterCount(std::string_view utf8) {
  // Counts the bytes that do not continue a UTF-8 character (10xxxxxx). An é is C3 A9: C3 masked
  // is C0 and counts, A9 masked is 80 and does not, so the result is 1. The tree's texts are UTF-8
  // whatever encoding the file had.
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
  }));
}

// The EPC's rules for a SEPA batch beyond its character set: names of at most 70
// characters, amounts of at most 999,999,999.99, identifiers without a leading or trailing
// "/" or "//", the creditor's bank by its BIC alone, no account currency, and in .03
// addresses of a country and at most two lines.
void checkSepaRules(const Checker& check, const xmlNode* batch, bool v03) {
  // The search covers any depth, so the names in the batch and in its transactions are all held to
  // the limit.
  for (const xmlNode* name : descendants(batch, "Nm")) {
    if (const std::size_t length = characterCount(textOf(name)); length > 70) {
      check.error(name, fmt::format("a SEPA name has at most 70 characters; {} has {}",
                                    printable(textOf(name)), length));
    }
  }
  for (const xmlNode* amount : descendants(batch, "InstdAmt")) {
    ExactAmount value;
    std::int32_t decimals = 0;
    // An amount that cannot be read gets no finding about the ceiling.
    if (decimalAmount(textOf(amount), value, decimals) && !pain::isWithinSepaCeiling(value)) {
      check.error(amount, fmt::format("the amount {} is above 999,999,999.99, the most a SEPA "
                                      "credit transfer carries",
                                      printable(textOf(amount))));
    }
  }
  // The message identifier stands outside the batches, so checkPainFile tests it after its loop.
  for (const std::string_view tag : {"PmtInfId", "InstrId", "EndToEndId"}) {
    for (const xmlNode* id : descendants(batch, tag)) {
      if (pain::breaksSepaSlashRule(textOf(id))) {
        check.error(id, fmt::format("the identifier {} begins or ends with \"/\" or holds "
                                    "\"//\", which SEPA does not take",
                                    printable(textOf(id))));
      }
    }
  }
  for (const xmlNode* agent : descendants(batch, "CdtrAgt")) {
    const xmlNode* institution = child(agent, "FinInstnId");
    // Without FinInstnId the loop starts at null and does nothing. Otherwise each child element
    // other than the BIC gets an error of its own.
    for (const xmlNode* part = institution != nullptr ? institution->children : nullptr;
         part != nullptr; part = part->next) {
      if (part->type == XML_ELEMENT_NODE && nameOf(part) != "BICFI" && nameOf(part) != "BIC") {
        check.error(part, fmt::format("a SEPA batch names the creditor's bank by its BIC alone, "
                                      "without {}",
                                      nameOf(part)));
      }
    }
  }
  for (const xmlNode* account : descendants(batch, "CdtrAcct")) {
    if (const xmlNode* currency = child(account, "Ccy"); currency != nullptr) {
      check.error(currency, "a SEPA credit transfer names no creditor account currency");
    }
  }
  // What follows holds for .03 alone; .09 addresses are the matter of checkAddresses.
  if (!v03) return;
  for (const xmlNode* address : descendants(batch, "PstlAdr")) {
    std::int32_t lines = 0;
    for (const xmlNode* part = address->children; part != nullptr; part = part->next) {
      if (part->type != XML_ELEMENT_NODE) continue;
      if (nameOf(part) == "AdrLine") {
        // Testing for exactly 3 reports an address once, at its first surplus line: five lines
        // give one error, not three.
        if (++lines == 3) check.error(part, "a SEPA address has at most two address lines");
      } else if (nameOf(part) != "Ctry") {
        check.error(part, fmt::format("the EPC's pain.001.001.03 takes an address as its country "
                                      "and two lines, without {}",
                                      nameOf(part)));
      }
    }
  }
}

// A .09 address without its town or its country: an error in a SEPA batch (the EPC's rule
// for structured and hybrid addresses), a warning elsewhere, as many banks refuse one.
void checkAddresses(const Checker& check, const xmlNode* batch, bool sepa) {
  for (const xmlNode* address : descendants(batch, "PstlAdr")) {
    // A bank's address (FinInstnId) may name its place alone.
    if (address->parent != nullptr && nameOf(address->parent) == "FinInstnId") continue;
    // Presence is enough here; the content of the two elements is not looked at.
    if (child(address, "TwnNm") != nullptr && child(address, "Ctry") != nullptr) continue;
    const std::string message = "an address names its town (TwnNm) and its country (Ctry)";
    if (sepa) {
      check.error(address, message);
    } else {
      check.warning(address, message);
    }
  }
}

// Every text of the document: none may hold a control character (C1 ones are XML's but no
// bank's).
void checkCharacters(const Checker& check, const xmlNode* node) {
  for (const xmlNode* part = node->children; part != nullptr; part = part->next) {
    if (part->type == XML_ELEMENT_NODE) {
      checkCharacters(check, part);
      continue;
    }
    if (part->type != XML_TEXT_NODE || part->content == nullptr) continue;
    const std::string_view text = reinterpret_cast<const char*>(part->content);
    // Blanks and line ends between elements are layout, not data, and are passed over before the
    // test.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
    if (pain::textFault(text) != pain::TextFault::kNone) {
      // Reported at the parent element, because Paths gives no path for a text node.
      check.error(part->parent, fmt::format("the text {} holds a control character",
                                            printable(std::string(text))));
    }
  }
}

void checkDate(const Checker& check, const xmlNode* date) {
  const std::string text = textOf(date);
  const std::string compact =
      text.size() == 10 ? text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2) : text;
  // The length is tested first, which keeps the indexes 4 and 7 within the text and means that
  // compact is judged only when it was cut from ten characters. "2024-02-30" has the right shape,
  // becomes 20240230 and fails as a calendar date.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      checkCalendarDate(compact) != DateProblem::kNone) {
    check.error(date, fmt::format("\"{}\" is not a date (YYYY-MM-DD)", printable(text)));
  }
}

// Installed as a handler so that libxml2 does not print its messages to standard error.
void ignoreError(void* /*context*/, xmlErrorPtr /*error*/) {}

// Collects the schema's errors as findings.
void schemaError(void* context, xmlErrorPtr error) {
  // libxml2 passes back the pointer that validate registered, which must therefore be a Checker
  // that lives through the whole validation.
  const Checker& check = *static_cast<const Checker*>(context);
  FileReport& report = check.report;
  Finding finding;
  // libxml2 ends its messages with a line end, which would break the one-line form of a finding,
  // so it is cut off below.
  std::string message = error->message != nullptr ? error->message : "schema error";
  while (!message.empty() && message.back() == '\n') message.pop_back();
  finding.message = "schema: " + message;
  finding.line = error->line;
  finding.column = 1;
  // Not every error comes with a node; without one the finding has a line but no path.
  if (error->node != nullptr)
    finding.field = check.paths.of(static_cast<const xmlNode*>(error->node));
  report.errors.push_back(std::move(finding));
}

void validate(const xmlDocPtr document, const std::filesystem::path& xsd, const Checker& check) {
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.c_str());
  // Faults in the schema itself are silenced here, because the null result below is reported as
  // one finding. The parser context can go as soon as the schema is built.
  xmlSchemaSetParserStructuredErrors(parser, ignoreError, nullptr);
  xmlSchemaPtr schema = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  if (schema == nullptr) {
    Finding finding;
    finding.message = fmt::format(
        "the schema {} cannot be read: the file is not validated (give the schemas' folder "
        "with --schema-dir or $REMITCONV_SCHEMA_DIR, or --no-schema to check without it)",
        xsd.string());
    check.report.errors.push_back(std::move(finding));
    // Tells a check that could not be carried out from a fault in the file. The caller goes on
    // with the other rules all the same.
    check.report.notChecked = true;
    return;
  }
  xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
  // The C interface takes a plain void*, hence the const_cast; schemaError turns it back into a
  // const Checker. The result of the validation call is not needed, since the errors arrive
  // through this handler.
  xmlSchemaSetValidStructuredErrors(context, schemaError, const_cast<Checker*>(&check));
  xmlSchemaValidateDoc(context, document);
  // The validation context refers to the schema and so is freed before it.
  xmlSchemaFreeValidCtxt(context);
  xmlSchemaFree(schema);
}

}  // namespace

// Looks at the beginning alone, past a UTF-8 byte order mark and blanks: a mark, a line end and
// then <Document gives true, an empty or blank text false. Whether the XML is well-formed is found
// out later by the parser.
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
  // No network, no DTD, no entity substituted; libxml2 keeps its messages to itself.
  xmlSetStructuredErrorFunc(nullptr, ignoreError);
  // xmlReadMemory takes its size as an int, so a larger input is not handed over at all: the cast
  // would overflow. The document is then null and takes the branch below.
  const Document document(
      bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
          ? nullptr
          : xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), report.file.c_str(),
                          nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!document) {
    Finding finding;
    const xmlError* last = xmlGetLastError();
    // The size is tested first because in that case the parser did not run and the last error says
    // nothing about this file.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        (last != nullptr && last->code == XML_ERR_NO_MEMORY)) {
      finding.message = "out of memory: the file cannot be held to be checked";
      report.errors.push_back(std::move(finding));
      report.notChecked = true;
      return report;
    }
    finding.message = fmt::format("not well-formed XML: {}",
                                  last != nullptr && last->message != nullptr ? last->message : "");
    while (!finding.message.empty() && finding.message.back() == '\n') finding.message.pop_back();
    if (last != nullptr) {
      finding.line = last->line;
      // For parser errors libxml2 puts the column in int2; zero means that it is not known.
      finding.column = last->int2 > 0 ? last->int2 : 1;
    }
    report.errors.push_back(std::move(finding));
    return report;
  }
  Paths paths;
  const Checker check{report, paths};
  // Tested before the schema and all content rules, so none of them runs on a document with its
  // own declarations.
  if (document->intSubset != nullptr || document->extSubset != nullptr) {
    Finding finding;
    finding.message =
        "the file has a DOCTYPE, which no pain.001 file has: it is not checked further";
    finding.line = 1;
    finding.column = 1;
    report.errors.push_back(std::move(finding));
    return report;
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  // ns is the namespace that applies to the root, whether declared as default or by a prefix; a
  // root without one gives an empty text and is refused below.
  const std::string_view space =
      root != nullptr && root->ns != nullptr ? reinterpret_cast<const char*>(root->ns->href) : "";
  if (root == nullptr || nameOf(root) != "Document" ||
      (space != kNamespace09 && space != kNamespace03)) {
    check.error(root != nullptr ? root : xmlDocGetRootElement(document.get()),
                "not a pain.001.001.09 or pain.001.001.03 document");
    return report;
  }
  const bool v03 = space == kNamespace03;
  if (!schemaFolder.empty()) {
    validate(
        document.get(),
        std::filesystem::path(schemaFolder) / (v03 ? "pain.001.001.03.xsd" : "pain.001.001.09.xsd"),
        check);
  }
  checkCharacters(check, root);
  const xmlNode* initiation = child(root, "CstmrCdtTrfInitn");
  // Without the initiation there are no batches to look at, and the report is returned without a
  // summary.
  if (initiation == nullptr) return report;
  const xmlNode* header = child(initiation, "GrpHdr");
  if (header != nullptr) checkCounts(check, header, initiation, "the group header");
  // Both maps stand outside the loop, so that an identifier repeated in a later batch is found.
  // Their nodes serve to name the line of the first use.
  std::map<std::string, const xmlNode*> references;
  std::map<std::string, const xmlNode*> batchIds;
  const std::vector<const xmlNode*> batches = children(initiation, "PmtInf");
  std::int64_t payments = 0;
  bool anySepa = false;
  for (const xmlNode* batch : batches) {
    const xmlNode* id = child(batch, "PmtInfId");
    if (id != nullptr) {
      const auto [earlier, added] = batchIds.emplace(textOf(id), id);
      if (!added) {
        check.error(id, fmt::format("the payment information identifier {} is given again "
                                    "(first at line {}): a bank takes each one once",
                                    printable(textOf(id)), xmlGetLineNo(earlier->second)));
      }
    }
    checkCounts(check, batch, batch,
                "the payment information " + printable(id != nullptr ? textOf(id) : ""));
    // A batch counts as SEPA by its own PmtTpInf/SvcLvl/Cd. If a step of that path is missing,
    // code is null and the batch is held to the general rules only.
    const xmlNode* type = child(batch, "PmtTpInf");
    const xmlNode* level = type != nullptr ? child(type, "SvcLvl") : nullptr;
    const xmlNode* code = level != nullptr ? child(level, "Cd") : nullptr;
    const bool sepa = code != nullptr && textOf(code) == "SEPA";
    anySepa = anySepa || sepa;
    if (sepa) {
      const xmlNode* charges = child(batch, "ChrgBr");
      // An absent ChrgBr at batch level raises no error here.
      if (charges != nullptr && textOf(charges) != "SLEV") {
        check.error(charges, "a SEPA batch's charges are shared: ChrgBr must be SLEV");
      }
      checkSepaRules(check, batch, v03);
    }
    if (!v03) checkAddresses(check, batch, sepa);
    checkPayments(check, batch, sepa, references);
    if (const xmlNode* date = child(batch, "ReqdExctnDt"); date != nullptr) {
      // In .09 the day stands in a Dt element inside ReqdExctnDt, in .03 directly in it.
      const xmlNode* inner = child(date, "Dt");
      checkDate(check, inner != nullptr ? inner : date);
    }
    payments += static_cast<std::int64_t>(descendants(batch, "CdtTrfTxInf").size());
  }
  if (const xmlNode* message = header != nullptr ? child(header, "MsgId") : nullptr;
      anySepa && message != nullptr && pain::breaksSepaSlashRule(textOf(message))) {
    check.error(message, fmt::format("the message identifier {} begins or ends with \"/\" or "
                                     "holds \"//\", which SEPA does not take",
                                     printable(textOf(message))));
  }
  // The schema's name is what follows the last colon of the namespace, such as pain.001.001.09.
  // The counts are given both as text and as numbers, so that the JSON summary can write them as
  // numbers.
  report.summary = {
      {"schema", std::string(space.substr(space.rfind(':') + 1)), std::nullopt, "schema"},
      {"payment information blocks (PmtInf)", fmt::format("{}", batches.size()),
       static_cast<std::int64_t>(batches.size()), "paymentInformations"},
      {"payments", fmt::format("{}", payments), payments, "payments"}};
  return report;
}

}  // namespace remitconv::check
