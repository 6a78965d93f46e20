// What remitconv-check finds in one file: its kind, a summary, the converter's results,
// errors and warnings with their places, and the listings asked for. The checks fill it;
// the output prints it as text or JSON.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace remitconv::check {

struct Finding {
  std::string message;
  std::optional<std::int64_t> line;     // counted from 1
  std::optional<std::int64_t> column;   // counted from 1, in bytes
  std::optional<std::int64_t> offset;   // byte offset from the start of the file
  std::optional<std::int64_t> segment;  // counted from 1
  std::optional<std::int64_t> payment;  // counted from 1
  std::optional<std::int64_t> record;   // counted from 1
  std::string field;                    // "04.13 amount", when one is named
  std::string formats;                  // the formats it concerns, "" for the file itself
  std::string excerpt;                  // the segment's text, shown with a caret
  std::optional<std::int64_t> caret;    // index into excerpt of the byte at fault
};

// The converter's outcome for one format.
struct FormatResult {
  std::string key;   // "afb320" or "afb160"
  std::string name;  // "AFB 320" or "AFB 160"
  std::int32_t result = 0;
  std::int64_t records = 0;
};

struct SegmentEntry {
  std::int64_t number;
  std::int64_t offset;
  std::int64_t line;
  std::string text;
};

struct DumpedField {
  std::int32_t number;
  std::int32_t position;
  std::int32_t length;
  std::string name;
  std::string value;
};

struct DumpedRecord {
  std::int64_t number;
  std::string code;
  std::vector<DumpedField> fields;
};

struct FileReport {
  std::string file;
  std::string kind;                                          // "edifact", "afb320" or "afb160"
  std::vector<std::pair<std::string, std::string>> summary;  // in the order shown
  std::vector<FormatResult> results;
  std::vector<Finding> errors;
  std::vector<Finding> warnings;
  std::vector<SegmentEntry> segments;  // with --segments
  std::vector<DumpedRecord> dump;      // with --dump
};

// The exit status of a converter result, as the shell sees it.
inline int exitStatusOf(std::int32_t result) {
  return result < 0 ? 256 + result : result;
}

}  // namespace remitconv::check
