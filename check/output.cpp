#include "check/output.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace remitconv::check {

namespace {

void printFinding(std::FILE* out, const FileReport& report, const Finding& finding,
                  std::string_view severity) {
  if (finding.line) {
    fmt::print(out, "{}:{}:{}: {}: {}\n", report.file, *finding.line, *finding.column, severity,
               finding.message);
  } else {
    fmt::print(out, "{}: {}: {}\n", report.file, severity, finding.message);
  }
  if (!finding.excerpt.empty()) {
    fmt::print(out, "    {}\n", finding.excerpt);
    if (finding.caret) fmt::print(out, "    {:>{}}\n", "^", *finding.caret + 1);
  }
  std::string where;
  auto add = [&where](const std::string& part) { where += (where.empty() ? "" : ", ") + part; };
  if (finding.segment) add(fmt::format("segment {}", *finding.segment));
  if (finding.offset) add(fmt::format("byte offset {}", *finding.offset));
  if (finding.payment) add(fmt::format("payment {}", *finding.payment));
  if (finding.record) add(fmt::format("record {}", *finding.record));
  if (!finding.field.empty()) add(fmt::format("field {}", finding.field));
  if (!where.empty()) fmt::print(out, "    ({})\n", where);
}

nlohmann::json findingJson(const Finding& finding) {
  nlohmann::json object = {{"message", finding.message}};
  auto optional = [&object](const char* key, const std::optional<std::int64_t>& value) {
    if (value) object[key] = *value;
  };
  optional("line", finding.line);
  optional("column", finding.column);
  optional("offset", finding.offset);
  optional("segment", finding.segment);
  optional("payment", finding.payment);
  optional("record", finding.record);
  if (!finding.field.empty()) object["field"] = finding.field;
  if (!finding.formats.empty()) object["formats"] = finding.formats;
  if (!finding.excerpt.empty()) object["excerpt"] = finding.excerpt;
  optional("caret", finding.caret);
  return object;
}

}  // namespace

void printText(std::FILE* out, const std::vector<FileReport>& reports) {
  for (const FileReport& report : reports) {
    const std::string_view kind = report.kind == "edifact"  ? "EDIFACT interchange"
                                  : report.kind == "afb320" ? "AFB 320 file"
                                                            : "AFB 160 file";
    fmt::print(out, "{}: {}\n", report.file, kind);
    for (const auto& [key, value] : report.summary) fmt::print(out, "  {}: {}\n", key, value);
    for (const FormatResult& result : report.results) {
      fmt::print(out, "  {}: result {} (exit status {}), {} record{}\n", result.name, result.result,
                 exitStatusOf(result.result), result.records, result.records == 1 ? "" : "s");
    }
    for (const Finding& error : report.errors) printFinding(out, report, error, "error");
    for (const Finding& warning : report.warnings) printFinding(out, report, warning, "warning");
    for (const SegmentEntry& segment : report.segments) {
      fmt::print(out, "  {:>6}  offset {:>8}  line {:>6}  {}\n", segment.number, segment.offset,
                 segment.line, segment.text);
    }
    for (const DumpedRecord& record : report.dump) {
      fmt::print(out, "  record {} ({})\n", record.number, record.code);
      for (const DumpedField& field : record.fields) {
        fmt::print(out, "    {:>3}-{:<3} {:>3}  {:>2} {:<24} \"{}\"\n", field.position,
                   field.position + field.length - 1, field.length, field.number, field.name,
                   field.value);
      }
    }
    fmt::print(out, "  {} error{}, {} warning{}\n", report.errors.size(),
               report.errors.size() == 1 ? "" : "s", report.warnings.size(),
               report.warnings.size() == 1 ? "" : "s");
  }
}

std::string toJson(const std::vector<FileReport>& reports) {
  nlohmann::json documents = nlohmann::json::array();
  for (const FileReport& report : reports) {
    nlohmann::json object = {{"file", report.file}, {"kind", report.kind}};
    nlohmann::json summary = nlohmann::json::object();
    for (const auto& [key, value] : report.summary) summary[key] = value;
    object["summary"] = summary;
    if (report.kind == "edifact") {
      nlohmann::json results = nlohmann::json::object();
      nlohmann::json records = nlohmann::json::object();
      for (const FormatResult& result : report.results) {
        results[result.key] = result.result;
        records[result.key] = result.records;
      }
      object["results"] = results;
      object["records"] = records;
    }
    object["errors"] = nlohmann::json::array();
    for (const Finding& error : report.errors) object["errors"].push_back(findingJson(error));
    object["warnings"] = nlohmann::json::array();
    for (const Finding& warning : report.warnings)
      object["warnings"].push_back(findingJson(warning));
    if (!report.segments.empty()) {
      nlohmann::json segments = nlohmann::json::array();
      for (const SegmentEntry& s : report.segments) {
        segments.push_back(
            {{"number", s.number}, {"offset", s.offset}, {"line", s.line}, {"text", s.text}});
      }
      object["segments"] = segments;
    }
    if (!report.dump.empty()) {
      nlohmann::json dump = nlohmann::json::array();
      for (const DumpedRecord& record : report.dump) {
        nlohmann::json fields = nlohmann::json::array();
        for (const DumpedField& f : record.fields) {
          fields.push_back({{"field", f.number},
                            {"position", f.position},
                            {"length", f.length},
                            {"name", f.name},
                            {"value", f.value}});
        }
        dump.push_back({{"record", record.number}, {"code", record.code}, {"fields", fields}});
      }
      object["dump"] = dump;
    }
    documents.push_back(object);
  }
  return documents.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace remitconv::check
