// A row of the format registry: what the converter, the checker and the splitter know of
// an output format (its key and name, its builders, the widths of its amounts), so that no
// code outside the rows asks which format it is. Each format folder defines its own rows;
// the registry lists them. The columns only formats of fixed records have stand in a part
// of their own, which those formats alone fill.
#pragma once

#include <cstdint>
#include <string_view>

#include "rules/record_builders.hpp"

namespace remitconv {

struct FixedRecords;  // the fixed records of a format: its layouts, placements and checks

// Which values of remitconv's first argument choose a format.
enum class ModeChoice : std::uint8_t {
  kNone,     // no mode: the format has a program of its own
  kZero,     // mode 0
  kNonZero,  // any other mode
};

struct OutputFormat {
  std::string_view key;        // "afb320": in JSON, in options, in the findings' formats
  std::string_view name;       // "AFB 320": for people
  std::string_view keySuffix;  // "Afb320": ends the JSON keys that exist once per format
  RecordFormat records;        // the builders and the record length the walk uses
  ModeChoice mode;
  std::int32_t paymentAmountWidth;  // digits of a payment's amount
  std::int32_t totalAmountWidth;    // digits of the total's amount
  std::int32_t mostDecimals;        // decimals a payment's amount may have
  bool takesForeignAccounts;        // accounts outside France are written as they are
  bool checkedByDefault;            // remitconv-check explains it without --mode
  const FixedRecords* fixed;        // nullptr: the format writes no fixed records
  bool needsAPayment = false;       // an interchange without a payment is refused (-4)
};

}  // namespace remitconv
