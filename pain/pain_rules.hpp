// The rules a pain.001 payment must meet before it is written, and the builders the walk
// calls for it: the money, account, date, name and order rules of the AFB formats, without
// their field widths, record numbers or one currency per file. The builders write no bytes
// (the writer of convert/pain_conversion.cpp does, from the images and the input); they refuse as
// the AFB builders do, so that the walk reports a refusal alike.
#pragma once

#include <string>
#include <string_view>

#include "rules/builder_checks.hpp"
#include "rules/output_format.hpp"
#include "rules/record_builders.hpp"

namespace remitconv::pain {

// Whether an IBAN's country takes part in SEPA credit transfers (the EEA, and Andorra,
// Albania, Gibraltar, Moldova, Monaco, Montenegro, North Macedonia, San Marino, Switzerland,
// the United Kingdom and the Vatican).
bool isSepaCountry(std::string_view country);

// Whether a payment of the images is a SEPA credit transfer: in euros, with at most 2
// decimals, to an IBAN of a SEPA country; the batch's account an IBAN of one as well.
bool isSepaPayment(const SegmentImages& images);
bool isSepaAccount(const FiiImage& fii);

// The builders of pain.001.001.09 without --sepa, as the checker explains a conversion.
bool buildPainHeader(const SegmentImages& images, BuilderState& state, BuiltRecords& records);
bool buildPainPayment(const SegmentImages& images, BuilderState& state, BuiltRecords& records);
bool buildPainTotal(const SegmentImages& images, BuilderState& state, BuiltRecords& records);

// The builders of pain.001: with sepa, every payment must be a SEPA credit transfer; with
// iso9362Bics (pain.001.001.03), a BIC must also keep ISO 9362's location code (its seventh
// character not 0 or 1, its eighth not O), as that schema's pattern wants.
const RecordFormat& painRecords(bool sepa, bool iso9362Bics);

// The most decimals an amount may state: the finest minor unit of ISO 4217 has 4.
inline constexpr std::int32_t kPainMostDecimals = 9;

// The registry row of pain.001 (remitconv-pain001), with the builders of pain.001.001.09
// without --sepa, as the checker explains a conversion. It writes no fixed records: its
// records vary in length and its writer reads the images beyond its builders, so the walk
// keeps every element any format reads.
inline constexpr OutputFormat kPain001Format = {
    .key = "pain001",
    .name = "pain.001",
    .keySuffix = "Pain001",
    .records = {.buildHeader = buildPainHeader,
                .buildTransaction = buildPainPayment,
                .buildTotal = buildPainTotal,
                .recordLength = 0,
                .severalBatches = true},
    .mode = ModeChoice::kNone,
    .paymentAmountWidth = static_cast<std::int32_t>(kMoaAmountWidth),
    .totalAmountWidth = static_cast<std::int32_t>(kMoaAmountWidth),
    .mostDecimals = kPainMostDecimals,
    .takesForeignAccounts = true,
    .checkedByDefault = false,
    .fixed = nullptr};

// Whether the time of a message date is one: HHMM of format 203, HHMMSS of 204 (none for
// 102 or a blank format).
bool hasValidTime(const DtmImage& dtm);

// The value of an amount refused or not: the decimal text of an exact amount with exactly
// `decimals` decimals ("100.50", "1000", "1.500").
std::string amountWithDecimals(const ExactAmount& amount, std::int32_t decimals);

}  // namespace remitconv::pain
