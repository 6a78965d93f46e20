// What the formats of fixed records (AFB 320, AFB 160) add to their registry rows: their
// record layouts, field names and placements, the records of a file in their order, and
// what a bank requires of the written fields, as the AFB check reads a file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "afb/placements.hpp"
#include "afb/record_layouts.hpp"
#include "rules/output_format.hpp"

namespace remitconv {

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

struct FixedRecords {
  std::string_view operationCode;  // field 2 of every record: "PI" or "02"
  RecordLayout (*layout)(std::int32_t recordType);
  std::string_view (*fieldName)(std::int32_t recordType, std::int32_t field);
  std::span<const RecordPlacements> placements;
  RecordOrder order;                   // the records of a file, for the AFB check
  std::span<const FieldCheck> checks;  // what a bank requires of the written fields

  // The placements of a record type, or none.
  constexpr std::span<const Placement> placementsOf(std::int32_t recordType) const {
    for (const RecordPlacements& record : placements) {
      if (record.recordType == recordType) return record.placements;
    }
    return {};
  }
};

}  // namespace remitconv
