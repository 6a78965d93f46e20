// What remitconv-check finds in one file: its kind, a summary, the converter's results,
// errors and warnings with their places, and the listings asked for. The checks fill it;
// the output prints it as text or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace remitconv::check {

// Another occurrence of a warning that repeats: where it stands.
struct Occurrence {
  std::optional<std::int64_t> offset;
  std::optional<std::int64_t> payment;
  std::optional<std::int64_t> record;
};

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
  std::vector<Occurrence> more;         // a repeated warning's other occurrences
};

// The converter's outcome for one format.
struct FormatResult {
  std::string key;   // "afb320" or "afb160"
  std::string name;  // "AFB 320" or "AFB 160"
  std::int32_t result = 0;
  std::int64_t records = 0;
};

// One entry of the summary: a text, or a count.
// One line of the summary: its text for people, and under its JSON key (camelCase) a
// number, a string, or null for an amount the converter could not read.
struct SummaryItem {
  std::string key;
  std::string text;
  std::optional<std::int64_t> number;
  std::string jsonKey;
  bool unknown = false;
};

// One payment of an interchange, for the treasurer's list.
struct PaymentLine {
  std::int64_t number = 0;
  std::int64_t line = 0;
  std::string executionDate;
  std::string orderingAccount;
  std::string beneficiary;
  std::string beneficiaryAccount;
  std::string bic;
  std::string amount;
  std::string currency;
  std::string reference;
  // What a pain.001 file takes of the group beyond them: the references by their
  // qualifiers, the creditor reference, the payment details, the documents settled, who
  // bears the charges (CRED, SHAR, DEBT) and the ultimate parties.
  std::string endToEndId;
  std::string instructionId;
  std::string creditorReference;
  std::string remittance;
  std::string documents;
  std::string chargeBearer;
  std::string ultimateDebtor;
  std::string ultimateCreditor;
  // Where its batch and its group stand in the input (-1: not met), for reading them again.
  std::int64_t batchAt = -1;
  std::int64_t groupAt = -1;
  std::int64_t groupEnd = -1;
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
  std::string kind;                  // "edifact", "afb320", "afb160" or "unreadable"
  std::string unreadable;            // why the file cannot be read
  std::vector<SummaryItem> summary;  // in the order shown
  std::vector<FormatResult> results;
  std::vector<Finding> errors;
  std::vector<Finding> warnings;
  std::string_view input;          // the file's bytes, for the listings written as they go
  bool listSegments = false;       // with --segments, an interchange
  std::vector<DumpedRecord> dump;  // with --dump
  bool listPayments = false;       // with --payments, an interchange
  std::vector<PaymentLine> payments;
  std::optional<std::string> declaredTotal;  // for the payment list; none when unreadable
  std::optional<std::string> paymentSum;
  // The checker could not do its work on the file (a schema it cannot load, memory): exit 2.
  bool notChecked = false;
};

// The exit status of a converter result, as the shell sees it.
inline int exitStatusOf(std::int32_t result) {
  return result < 0 ? 256 + result : result;
}

}  // namespace remitconv::check
