/*
 * Renders one finished report as text lines, CSV rows or a JSON object. The text and CSV forms
 * print straight to the given stream, while the JSON form goes through the caller's writer, where
 * a member's key has to be written just before its value. One column table feeds both the CSV
 * payment list and the JSON one, so the two give the same texts in the same order. Segments are
 * not held in the report: the text and JSON forms walk the report's input again as they print, so
 * that input must still be usable then.
 */
#include "check/output.hpp"

#include <fmt/format.h>

#include "check/summary.hpp"
#include "convert/formats.hpp"

namespace remitconv::check {

namespace {

// Without a line the column is dropped too, and the finding belongs to the file as a whole.
// Further occurrences (finding.more) are not printed in this form; the JSON form lists them.
void printFinding(std::FILE* out, const FileReport& report, const Finding& finding,
                  std::string_view severity) {
  if (finding.line) {
    fmt::print(out, "{}:{}:{}: {}: {}\n", report.file, *finding.line, finding.column.value_or(1),
               severity, finding.message);
  } else {
    fmt::print(out, "{}: {}: {}\n", report.file, severity, finding.message);
  }
  if (!finding.excerpt.empty()) {
    fmt::print(out, "    {}\n", finding.excerpt);
    // caret counts from zero, and the width caret + 1 right-aligns the mark: a caret of 4 gives
    // four blanks and then ^, below the excerpt's fifth column, since both lines share the same
    // indent.
    if (finding.caret) fmt::print(out, "    {:>{}}\n", "^", *finding.caret + 1);
  }
  std::string where;
  // Joins the known places with commas, for example "(segment 12, payment 3)". When none is known,
  // where stays empty and no line is printed.
  auto add = [&where](const std::string& part) { where += (where.empty() ? "" : ", ") + part; };
  if (finding.segment) add(fmt::format("segment {}", *finding.segment));
  if (finding.offset) add(fmt::format("byte offset {}", *finding.offset));
  if (finding.payment) add(fmt::format("payment {}", *finding.payment));
  if (finding.record) add(fmt::format("record {}", *finding.record));
  if (!finding.field.empty()) add(fmt::format("field {}", finding.field));
  if (!where.empty()) fmt::print(out, "    ({})\n", where);
}

// An absent value leaves its key out altogether, unlike an unknown summary item or total, which is
// written as null.
void writeOptional(JsonWriter& json, const char* key, const std::optional<std::int64_t>& value) {
  if (!value) return;
  json.key(key);
  json.number(*value);
}

void writeFinding(JsonWriter& json, const Finding& finding) {
  json.beginObject();
  json.key("message");
  json.string(finding.message);
  writeOptional(json, "line", finding.line);
  writeOptional(json, "column", finding.column);
  writeOptional(json, "offset", finding.offset);
  writeOptional(json, "segment", finding.segment);
  writeOptional(json, "payment", finding.payment);
  writeOptional(json, "record", finding.record);
  if (!finding.field.empty()) {
    json.key("field");
    json.string(finding.field);
  }
  if (!finding.formats.empty()) {
    json.key("formats");
    json.beginArray();
    // The names stand in one text, separated by single spaces. With "a b" the first pass writes a
    // and keeps b; the second finds no space, so substr takes the whole rest and the emptied view
    // ends the loop. Two spaces in a row would put an empty string in the array.
    std::string_view formats = finding.formats;
    while (!formats.empty()) {
      const std::size_t space = formats.find(' ');
      json.string(formats.substr(0, space));
      formats = space == std::string_view::npos ? std::string_view() : formats.substr(space + 1);
    }
    json.endArray();
  }
  if (!finding.excerpt.empty()) {
    json.key("excerpt");
    json.string(finding.excerpt);
  }
  writeOptional(json, "caret", finding.caret);
  if (!finding.more.empty()) {
    json.key("count");
    // The finding described above counts as well: with two entries in more, count is 3 while
    // occurrences lists 2.
    json.number(static_cast<std::int64_t>(finding.more.size()) + 1);
    json.key("occurrences");  // the others, after the one described
    json.beginArray();
    for (const Occurrence& o : finding.more) {
      json.beginObject();
      writeOptional(json, "offset", o.offset);
      writeOptional(json, "payment", o.payment);
      writeOptional(json, "record", o.record);
      json.endObject();
    }
    json.endArray();
  }
  json.endObject();
}

// A CSV field: quoted when it holds a comma, a quote or a line end, quotes doubled. A cell
// that a spreadsheet would run as a formula (it begins with =, +, -, @, a tab or a CR) gets
// a leading ' so that it shows as the text it is.
std::string csv(std::string_view value) {
  std::string text(value);
  // The apostrophe goes in before the test for quoting, so =A,B ends up as "'=A,B" with the
  // apostrophe inside the quotes. The empty test has to come first because front() needs a
  // character.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    text.insert(0, 1, '\'');
  }
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The payment list's text columns after its number and line: their CSV heading, their
// JSON key, and the value.
struct PaymentColumn {
  const char* heading;
  const char* key;
  std::string PaymentLine::*value;
};
// The order here is the order of the CSV columns and of the JSON keys. The member pointers let one
// loop read a different field of the payment at each step.
constexpr PaymentColumn kPaymentColumns[] = {
    {"execution date", "executionDate", &PaymentLine::executionDate},
    {"ordering account", "orderingAccount", &PaymentLine::orderingAccount},
    {"beneficiary name", "beneficiaryName", &PaymentLine::beneficiary},
    {"beneficiary account", "beneficiaryAccount", &PaymentLine::beneficiaryAccount},
    {"bic", "bic", &PaymentLine::bic},
    {"amount", "amount", &PaymentLine::amount},
    {"currency", "currency", &PaymentLine::currency},
    {"reference", "reference", &PaymentLine::reference},
    {"end-to-end id", "endToEndId", &PaymentLine::endToEndId},
    {"instruction id", "instructionId", &PaymentLine::instructionId},
    {"creditor reference", "creditorReference", &PaymentLine::creditorReference},
    {"remittance", "remittance", &PaymentLine::remittance},
    {"documents", "documents", &PaymentLine::documents},
    {"charges", "chargeBearer", &PaymentLine::chargeBearer},
    {"ultimate debtor", "ultimateDebtor", &PaymentLine::ultimateDebtor},
    {"ultimate creditor", "ultimateCreditor", &PaymentLine::ultimateCreditor},
};
// The amount's and the currency's places among them.
constexpr std::size_t kAmountColumn = 5;
// The totals rows are placed by counting commas, so a column added before the amount would shift
// them under the wrong heading. This stops the build until kAmountColumn is changed to match.
static_assert(std::string_view(kPaymentColumns[kAmountColumn].key) == "amount" &&
              std::string_view(kPaymentColumns[kAmountColumn + 1].key) == "currency");

}  // namespace

void printText(std::FILE* out, const FileReport& report) {
  // A kind that is no output format's key is shown as an interchange.
  const OutputFormat* format = formatOfKey(report.kind);
  const std::string kind =
      format != nullptr ? fmt::format("{} file", format->name) : std::string("EDIFACT interchange");
  fmt::print(out, "{}: {}\n", report.file, kind);
  for (const SummaryItem& item : report.summary) {
    // Items without text are passed over here, whereas the JSON summary writes a value for them
    // too.
    if (!item.text.empty()) fmt::print(out, "  {}: {}\n", item.key, item.text);
  }
  for (const FormatResult& result : report.results) {
    fmt::print(out, "  {}: result {} (exit status {}), {} record{}\n", result.name, result.result,
               exitStatusOf(result.result), result.records, result.records == 1 ? "" : "s");
  }
  for (const Finding& error : report.errors) printFinding(out, report, error, "error");
  for (const Finding& warning : report.warnings) printFinding(out, report, warning, "warning");
  if (report.listSegments) {
    forEachListedSegment(report.input, [out](const ListedSegment& segment) {
      fmt::print(out, "  {:>6}  offset {:>8}  line {:>6}  {}\n", segment.number, segment.offset,
                 segment.line, segment.text);
    });
  }
  for (const DumpedRecord& record : report.dump) {
    fmt::print(out, "  record {} ({})\n", record.number, record.code);
    for (const DumpedField& field : record.fields) {
      // The range includes its last position: a field at 7 of length 8 is shown as 7-14.
      fmt::print(out, "    {:>3}-{:<3} {:>3}  {:>2} {:<24} \"{}\"\n", field.position,
                 field.position + field.length - 1, field.length, field.number, field.name,
                 field.value);
    }
  }
  fmt::print(out, "  {} error{}, {} warning{}\n", report.errors.size(),
             report.errors.size() == 1 ? "" : "s", report.warnings.size(),
             report.warnings.size() == 1 ? "" : "s");
}

void printPaymentsCsv(std::FILE* out, const FileReport& report) {
  std::string header = "number,line";
  for (const PaymentColumn& column : kPaymentColumns) header += "," + csv(column.heading);
  fmt::print(out, "{}\r\n", header);
  for (const PaymentLine& p : report.payments) {
    std::string row = fmt::format("{},{}", p.number, p.line);
    for (const PaymentColumn& column : kPaymentColumns) row += "," + csv(p.*column.value);
    fmt::print(out, "{}\r\n", row);
  }
  // The declared total and the sum, in the amount's and the currency's columns.
  const std::string currency =
      report.payments.empty() ? std::string() : csv(report.payments.front().currency);
  // A totals row must have as many cells as the header: number, line and 16 columns make 18. The
  // label is followed by 5 + 2 = 7 commas, which puts the value in cell 8, the amount; the
  // currency is cell 9, and 16 - 5 - 2 = 9 commas fill the row up to 18. The currency is the first
  // payment's, and empty without payments.
  const std::string before(kAmountColumn + 2, ',');  // after the label, number and line
  const std::string after(std::size(kPaymentColumns) - kAmountColumn - 2, ',');
  // The pairs hold pointers, so the optional texts are not copied; an absent one prints as
  // "unknown".
  for (const auto& [label, value] :
       {std::pair{"declared total", &report.declaredTotal}, std::pair{"sum", &report.paymentSum}}) {
    fmt::print(out, "{}{}{},{}{}\r\n", label, before, csv(value->value_or("unknown")), currency,
               after);
  }
}

namespace {

void writeSummary(JsonWriter& json, const FileReport& report) {
  json.key("summary");
  json.beginObject();
  for (const SummaryItem& item : report.summary) {
    json.key(item.jsonKey);
    // The order decides: an unknown item is null whatever else it holds, and a number wins over
    // the text so that JSON readers get a numeric value.
    if (item.unknown) {
      json.null();
    } else if (item.number) {
      json.number(*item.number);
    } else {
      json.string(item.text);
    }
  }
  json.endObject();
}

// The formats of an interchange, each one's result and records written.
void writeResults(JsonWriter& json, const FileReport& report) {
  json.key("formats");
  json.beginArray();
  for (const FormatResult& result : report.results) json.string(result.key);
  json.endArray();
  // Writes one object keyed by the same names as the "formats" array, value picking the figure for
  // each. Both calls below go through it, which keeps their keys alike.
  const auto perFormat = [&](const char* key, auto value) {
    json.key(key);
    json.beginObject();
    for (const FormatResult& result : report.results) {
      json.key(result.key);
      json.number(value(result));
    }
    json.endObject();
  };
  perFormat("results", [](const FormatResult& result) { return result.result; });
  perFormat("records", [](const FormatResult& result) { return result.records; });
}

void writeFindings(JsonWriter& json, const char* key, const std::vector<Finding>& findings) {
  json.key(key);
  json.beginArray();
  for (const Finding& finding : findings) writeFinding(json, finding);
  json.endArray();
}

void writeSegments(JsonWriter& json, const CheckedInput& input) {
  json.key("segments");
  json.beginArray();
  // Each object is opened and closed within one callback, so the array stays balanced even when no
  // segment is listed.
  forEachListedSegment(input, [&json](const ListedSegment& segment) {
    json.beginObject();
    json.key("number");
    json.number(segment.number);
    json.key("offset");
    json.number(segment.offset);
    json.key("line");
    json.number(segment.line);
    json.key("text");
    json.string(segment.text);
    json.endObject();
  });
  json.endArray();
}

void writeDump(JsonWriter& json, const std::vector<DumpedRecord>& dump) {
  json.key("dump");
  json.beginArray();
  for (const DumpedRecord& record : dump) {
    json.beginObject();
    json.key("record");
    json.number(record.number);
    json.key("code");
    json.string(record.code);
    json.key("fields");
    json.beginArray();
    for (const DumpedField& f : record.fields) {
      json.beginObject();
      json.key("field");
      json.number(f.number);
      json.key("position");
      json.number(f.position);
      json.key("length");
      json.number(f.length);
      json.key("name");
      json.string(f.name);
      json.key("value");
      json.string(f.value);
      json.endObject();
    }
    json.endArray();
    json.endObject();
  }
  json.endArray();
}

// The payment list, then the declared total and the sum of the payments (null when unknown).
void writePayments(JsonWriter& json, const FileReport& report) {
  json.key("payments");
  json.beginArray();
  for (const PaymentLine& p : report.payments) {
    json.beginObject();
    json.key("number");
    json.number(p.number);
    json.key("line");
    json.number(p.line);
    for (const PaymentColumn& column : kPaymentColumns) {
      json.key(column.key);
      json.string(p.*column.value);
    }
    json.endObject();
  }
  json.endArray();
  for (const auto& [key, value] : {std::pair{"declaredTotal", &report.declaredTotal},
                                   std::pair{"sumOfPayments", &report.paymentSum}}) {
    json.key(key);
    // value points to an optional: *value asks whether there is one and **value is its text.
    // Amounts go out as strings, so a reader that turns JSON numbers into binary floating point
    // cannot round them.
    if (*value) {
      json.string(**value);
    } else {
      json.null();
    }
  }
}

}  // namespace

void writeJson(JsonWriter& json, const FileReport& report, bool ok) {
  json.beginObject();
  json.key("file");
  json.string(report.file);
  json.key("kind");
  json.string(report.kind);
  json.key("ok");
  json.boolean(ok);
  // An unreadable file has nothing but its name, kind, ok and the error, so readers must look at
  // kind before they expect a summary.
  if (report.kind == "unreadable") {
    json.key("error");
    json.string(report.unreadable);
    json.endObject();
    return;
  }
  writeSummary(json, report);
  if (report.kind == "edifact") writeResults(json, report);
  writeFindings(json, "errors", report.errors);
  writeFindings(json, "warnings", report.warnings);
  if (report.listSegments) writeSegments(json, report.input);
  // The dump key appears only when there are records, while the segment and payment lists appear
  // whenever they were asked for, even as empty arrays.
  if (!report.dump.empty()) writeDump(json, report.dump);
  if (report.listPayments) writePayments(json, report);
  // Taken after the object's last string. An earlier call would miss the bytes of strings still to
  // be written, and they would be counted for the next file instead.
  const std::int64_t notUtf8 = json.takeNotUtf8();
  json.key("notUtf8");  // bytes that are not UTF-8, written as their Latin-1 reading
  json.number(notUtf8);
  json.endObject();
}

}  // namespace remitconv::check
