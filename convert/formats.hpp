// The output formats, one row each: what the converter, the checker and the splitter know
// of a format (its key and name, its records and their builders, its placements and field
// names, the widths of its amounts) comes from its row, so that no code outside this table
// asks which format it is. The mode of the command line chooses a row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "afb/placements.hpp"
#include "afb/record_layouts.hpp"
#include "convert/conversion.hpp"

namespace remitconv {

// The integer the first argument of remitconv reads as: 0 selects AFB 320, any other AFB 160.
using ConversionMode = std::int32_t;

// Reads the mode as a decimal number: leading white space, one optional sign, digits up to
// the first other character. No digits read as 0. The value saturates instead of
// overflowing, so it is 0 exactly when every digit read is 0.
ConversionMode readConversionMode(const char* text);

// What a field of a written record must hold for a bank to take it, as the AFB check reads
// a file: a rule per field, checked in the order of the format's list.
enum class FieldRule : std::uint8_t {
  kDate,             // CCYYMMDD, or DDMMY
  kNotBlank,         // something
  kCodeDigits,       // a bank or branch code: digits
  kRibAccount,       // a RIB's account number: digits or capitals
  kCountry,          // two capital letters, or blank (kNotBlank says when it must be given)
  kBic,              // blank, or the shape of a BIC
  kIsoCurrency,      // an ISO 4217 code
  kAccountCurrency,  // blank, or an ISO 4217 code
  kAccount,          // an IBAN that passes its check digits, the registry and, French or
                     // Monegasque, its RIB key; any other a RIB with its key where the
                     // record's country (record 04 field 9) is FR or MC
};

struct FieldCheck {
  std::int32_t recordType;
  std::int32_t field;
  FieldRule rule;
  std::string_view what;  // what the field holds, for kNotBlank and kCodeDigits
};

// A field of a record: its record type and field number; {0, 0} for none.
struct FieldPlace {
  std::int32_t recordType = 0;
  std::int32_t field = 0;
};

// The records of a file in their order and the fields that carry its money.
struct RecordOrder {
  std::string_view header;                    // "03"
  std::span<const std::string_view> payment;  // the codes of one payment, in order
  std::string_view total;                     // "08"
  bool numbered;                              // field 3 counts the records from 000001
  FieldPlace amount;                          // a payment's amount
  FieldPlace decimals;                        // its number of decimals; none: minor units
  FieldPlace totalAmount;                     // the total's amount
  FieldPlace currency;                        // the file's currency; none: euros
};

struct OutputFormat {
  std::string_view key;        // "afb320": in JSON, in options, in the findings' formats
  std::string_view name;       // "AFB 320": for people
  std::string_view keySuffix;  // "Afb320": ends the JSON keys that exist once per format
  RecordFormat records;        // the builders and the record length the walk uses
  std::int32_t recordsPerPayment;
  std::int32_t paymentAmountWidth;  // digits of a payment's amount field
  std::int32_t totalAmountWidth;    // digits of the total's amount field
  std::string_view operationCode;   // field 2 of every record: "PI" or "02"
  bool headerReadsBatchCurrency;    // the header writes the batch MOA's currency
  bool takesForeignAccounts;        // accounts outside France are written as they are
  RecordLayout (*layout)(std::int32_t recordType);
  std::string_view (*fieldName)(std::int32_t recordType, std::int32_t field);
  std::span<const RecordPlacements> placements;
  RecordOrder order;                   // the records of a file, for the AFB check
  std::span<const FieldCheck> checks;  // what a bank requires of the written fields
  bool checkedByDefault;               // remitconv-check explains it without --mode

  // The placements of a record type, or none.
  std::span<const Placement> placementsOf(std::int32_t recordType) const {
    for (const RecordPlacements& record : placements) {
      if (record.recordType == recordType) return record.placements;
    }
    return {};
  }
};

// AFB 320 first: the format of mode 0; then AFB 160; then ISO 20022 pain.001
// (remitconv-pain001), which writes no fixed records (its record length is 0).
std::span<const OutputFormat> outputFormats();

const OutputFormat& formatForMode(ConversionMode mode);

// The format of a key ("afb320"), or nullptr.
const OutputFormat* formatOfKey(std::string_view key);

const OutputFormat& afb320();
const OutputFormat& afb160();

// The builders and record length of each format.
const RecordFormat& afb320Format();
const RecordFormat& afb160Format();

// The reason of a result other than 0 goes to `reasons`, one line, when given.
ConversionResult convertToFormat(const OutputFormat& format, const char* outputPath,
                                 const char* inputPath, std::FILE* reasons = nullptr);
ConversionResult convertToAfb320(const char* outputPath, const char* inputPath,
                                 std::FILE* reasons = nullptr);
ConversionResult convertToAfb160(const char* outputPath, const char* inputPath,
                                 std::FILE* reasons = nullptr);

}  // namespace remitconv
