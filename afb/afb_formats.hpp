// The registry rows of AFB 320 and AFB 160: their builders, their fixed records, and what a
// bank requires of the fields they write.
#pragma once

#include <string_view>

#include "afb/afb160.hpp"
#include "afb/afb320.hpp"
#include "afb/field_names.hpp"
#include "afb/fixed_records.hpp"
#include "rules/output_format.hpp"

namespace remitconv {

namespace afb_rows {

using enum FieldRule;

// The codes of the records one payment gives, in the order buildTransaction320 places them: 04 at
// index 0, 05 at index 1.
inline constexpr std::string_view kAfb320Payment[] = {"04", "05"};
// A payment is a single record here, in line with the count of 1 that buildTransaction160 sets.
inline constexpr std::string_view kAfb160Payment[] = {"06"};

// Each row gives a record, a field in it, a rule and, for the not-blank rows, the words that name
// the field; {3, 11, ...} is field 11 of record 03. A field that must be present and well formed
// takes two rows, as the accounts and countries do. The BIC and the account's currency have no
// not-blank row, because the header builder accepts both when blank. A change to what the builders
// refuse has to be matched here, or the two will disagree about the same record.
inline constexpr FieldCheck kAfb320Checks[] = {
    {3, 4, kDate, ""},
    {3, 20, kDate, ""},
    {3, 11, kNotBlank, "the ordering account"},
    {3, 11, kAccount, ""},
    {3, 12, kAccountCurrency, ""},
    {3, 5, kNotBlank, "the ordering party's name"},
    {3, 21, kIsoCurrency, ""},
    {3, 9, kBic, ""},
    {4, 5, kNotBlank, "the beneficiary's account"},
    {4, 5, kAccount, ""},
    {4, 6, kNotBlank, "the beneficiary's name"},
    {4, 9, kNotBlank, "the beneficiary's country"},
    {4, 9, kCountry, ""},
    {5, 7, kNotBlank, "the bank's country"},
    {5, 7, kCountry, ""},
    {5, 6, kBic, ""},
};

// The account is checked in its three RIB pieces, and their field numbers differ between the
// records: bank, branch and account are fields 18, 14 and 15 of record 03 but 13, 9 and 10 of
// record 06. The digit rows name their piece, since one rule serves both bank and branch. There
// are no rows for a currency, a country or a BIC, and none for an IBAN, because the builders write
// only the RIB an IBAN carries.
inline constexpr FieldCheck kAfb160Checks[] = {
    {3, 7, kDate, ""},
    {3, 8, kNotBlank, "the ordering party's name"},
    {3, 18, kCodeDigits, "bank code"},
    {3, 14, kCodeDigits, "branch code"},
    {3, 15, kRibAccount, ""},
    {6, 13, kCodeDigits, "bank code"},
    {6, 9, kCodeDigits, "branch code"},
    {6, 10, kRibAccount, ""},
    {6, 6, kNotBlank, "the beneficiary's name"},
};

// Ties the layout, names, placements and checks of AFB 320 to the places where its key values
// stand, as record and field. A payment's amount needs its decimals field beside it: digits ending
// in 1250 with a 2 in field 14 of record 04 mean 12.50. Record 08 states no decimals, so its total
// can be understood only with the currency in field 21 of record 03. The records are numbered, so
// their running numbers must follow on from the header through to the total.
inline constexpr FixedRecords kAfb320Records = {.operationCode = "PI",
                                                .layout = afb320Layout,
                                                .fieldName = afb320FieldName,
                                                .placements = afb320Placements(),
                                                .order = {.header = "03",
                                                          .payment = kAfb320Payment,
                                                          .total = "08",
                                                          .numbered = true,
                                                          .amount = {4, 13},
                                                          .decimals = {4, 14},
                                                          .totalAmount = {8, 13},
                                                          .currency = {3, 21}},
                                                .checks = kAfb320Checks};

// The empty places for decimals and currency say that no AFB 160 record states them: amounts are
// whole minor units of the euro, so digits ending in 1250 mean 12.50. The records carry no running
// number, so their order shows only in their codes. The total stands in field 6 of record 08, not
// in the field 11 that holds a payment's amount in record 06.
inline constexpr FixedRecords kAfb160Records = {.operationCode = "02",
                                                .layout = afb160Layout,
                                                .fieldName = afb160FieldName,
                                                .placements = afb160Placements(),
                                                .order = {.header = "03",
                                                          .payment = kAfb160Payment,
                                                          .total = "08",
                                                          .numbered = false,
                                                          .amount = {6, 11},
                                                          .decimals = {},
                                                          .totalAmount = {8, 6},
                                                          .currency = {}},
                                                .checks = kAfb160Checks};

}  // namespace afb_rows

// AFB 320, the format of mode 0.
inline constexpr OutputFormat kAfb320Format = {.key = "afb320",
                                               .name = "AFB 320",
                                               .keySuffix = "Afb320",
                                               .records = {.buildHeader = buildHeader320,
                                                           .buildTransaction = buildTransaction320,
                                                           .buildTotal = buildTotal320,
                                                           .recordLength = kAfb320RecordLength,
                                                           .kept = &kAfb320Kept},
                                               .mode = ModeChoice::kZero,
                                               .paymentAmountWidth = kAfb320AmountWidth,
                                               .totalAmountWidth = kAfb320TotalWidth,
                                               .mostDecimals = kAfb320MostDecimals,
                                               .takesForeignAccounts = true,
                                               .checkedByDefault = true,
                                               .fixed = &afb_rows::kAfb320Records};

// AFB 160, the format of every other mode.
inline constexpr OutputFormat kAfb160Format = {.key = "afb160",
                                               .name = "AFB 160",
                                               .keySuffix = "Afb160",
                                               .records = {.buildHeader = buildHeader160,
                                                           .buildTransaction = buildTransaction160,
                                                           .buildTotal = buildTotal160,
                                                           .recordLength = kAfb160RecordLength,
                                                           .kept = &kAfb160Kept},
                                               .mode = ModeChoice::kNonZero,
                                               .paymentAmountWidth = kAfb160AmountWidth,
                                               .totalAmountWidth = kAfb160AmountWidth,
                                               .mostDecimals = kAfb160AmountWidth,
                                               .takesForeignAccounts = false,
                                               .checkedByDefault = true,
                                               .fixed = &afb_rows::kAfb160Records};

}  // namespace remitconv
