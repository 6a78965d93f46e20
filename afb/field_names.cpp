/*
 * Gives the readable name of a field from its record type and its number, for both AFB formats.
 * Each record type has a table of names in field order; a lookup first picks the table of the
 * format, then takes the entry at the field number less one. Both steps answer unknown input with
 * something empty, so callers get an empty name and no error. The names are views of string
 * literals, so they stay valid for the whole run and nobody has to free them.
 */
#include "afb/field_names.hpp"

#include <array>
#include <span>

namespace remitconv {

namespace {

using Names = std::span<const std::string_view>;

// AFB 320: the names follow the record layouts field by field.
constexpr std::string_view k320Header[] = {"record code",
                                           "operation code",
                                           "sequence number",
                                           "creation date",
                                           "ordering party name",
                                           "ordering party address",
                                           "ordering party id",
                                           "remittance reference",
                                           "ordering bank BIC",
                                           "account id type",
                                           "ordering account",
                                           "account currency",
                                           "issuer id",
                                           "charges account type",
                                           "charges account",
                                           "charges currency",
                                           "reserved",
                                           "remittance scope",
                                           "exchange rate type",
                                           "execution date",
                                           "transfer currency"};
// Position is the only link between a name and its field: "amount" is the 13th entry and so names
// field 13. An entry left out or added in the middle would shift the names of all fields after it,
// and nothing here would notice. The reserved fields therefore need their entries too.
constexpr std::string_view k320Payment[] = {"record code",
                                            "operation code",
                                            "sequence number",
                                            "account id type",
                                            "beneficiary account",
                                            "beneficiary name",
                                            "beneficiary address",
                                            "beneficiary national id",
                                            "beneficiary country",
                                            "payment reference",
                                            "beneficiary type",
                                            "reserved",
                                            "amount",
                                            "decimals",
                                            "reserved",
                                            "economic reason",
                                            "reporting country",
                                            "charges code",
                                            "settlement code",
                                            "information code",
                                            "charges account",
                                            "charges currency",
                                            "reserved",
                                            "execution date",
                                            "transfer currency"};
// Serves record types 5 and 6 alike, so a change to a name here shows in both.
constexpr std::string_view k320Bank[] = {
    "record code",         "operation code", "sequence number", "bank id",
    "bank name and place", "bank BIC",       "bank country",    "reserved"};
// Ten entries, so field 10 is the last with a name and field 11 gives an empty one.
constexpr std::string_view k320Information[] = {"record code",
                                                "operation code",
                                                "sequence number",
                                                "remittance information",
                                                "information type",
                                                "reference",
                                                "date",
                                                "amount",
                                                "additional information",
                                                "reserved"};
// The total amount is field 13, the same number as the payment's amount in record 04, but the
// fields around it differ, so the two tables cannot stand in for each other.
constexpr std::string_view k320Total[] = {
    "record code",     "operation code",    "sequence number",      "creation date",
    "reserved",        "ordering party id", "remittance reference", "reserved",
    "account id type", "ordering account",  "account currency",     "issuer id",
    "total amount",    "reserved"};

// AFB 160.
constexpr std::string_view k160Header[] = {"record code",
                                           "operation code",
                                           "reserved",
                                           "issuer number",
                                           "reserved",
                                           "reserved",
                                           "execution date",
                                           "ordering party name",
                                           "remittance reference",
                                           "reserved",
                                           "reserved",
                                           "currency code",
                                           "reserved",
                                           "branch code",
                                           "account number",
                                           "ordering party id",
                                           "reserved",
                                           "bank code",
                                           "reserved"};
// The parts of the account are not side by side: branch code and account number are fields 9 and
// 10, while the bank code comes after the amount and the label, as field 13.
constexpr std::string_view k160Payment[] = {
    "record code",      "operation code",     "reserved",  "issuer number", "payment reference",
    "beneficiary name", "bank domiciliation", "reserved",  "branch code",   "account number",
    "amount",           "payment label",      "bank code", "reserved"};
// The shortest table, with seven entries. "reserved" stands for fields 3, 5 and 7, so a name alone
// does not tell which field is meant; the number has to go with it.
constexpr std::string_view k160Total[] = {"record code",   "operation code", "reserved",
                                          "issuer number", "reserved",       "total amount",
                                          "reserved"};

// A record type without a table gives an empty span rather than a failure; nameIn then finds every
// field number beyond its end. A new record type needs both a table and a case here, or its fields
// stay nameless.
Names afb320NamesOf(std::int32_t recordType) {
  switch (recordType) {
    case 3:
      return k320Header;
    case 4:
      return k320Payment;
    case 5:
    case 6:
      return k320Bank;
    case 7:
      return k320Information;
    case 8:
      return k320Total;
    default:
      return {};
  }
}

// The same number can mean another record than in AFB 320: type 6 is the payment here and a bank
// record there. Types 4, 5 and 7 have no table in this format and give an empty span.
Names afb160NamesOf(std::int32_t recordType) {
  switch (recordType) {
    case 3:
      return k160Header;
    case 6:
      return k160Payment;
    case 8:
      return k160Total;
    default:
      return {};
  }
}

// Field numbers count from 1. The test for less than 1 must stay, since 0 would pass the size test
// and then read before the table. For k160Total, field 6 reads index 5, "total amount", and field
// 8 exceeds its size of 7 and gives an empty name.
std::string_view nameIn(Names names, std::int32_t field) {
  if (field < 1 || static_cast<std::size_t>(field) > names.size()) return {};
  return names[static_cast<std::size_t>(field - 1)];
}

}  // namespace

// An empty result means that the table has no such field; a filler field that does exist answers
// "reserved" instead.
std::string_view afb320FieldName(std::int32_t recordType, std::int32_t field) {
  return nameIn(afb320NamesOf(recordType), field);
}

// Field 11 of type 6 gives "amount" here, while afb320FieldName has no name for the same pair, so
// the caller must know the format before asking.
std::string_view afb160FieldName(std::int32_t recordType, std::int32_t field) {
  return nameIn(afb160NamesOf(recordType), field);
}

}  // namespace remitconv
