// The AFB 320 records: header 03, records 04 and 05 for each payment, total 08. Every
// record carries "PI" and a six-digit running number, the header being 000001.
#pragma once

#include "afb/placements.hpp"
#include "afb/record_forms.hpp"
#include "afb/record_layouts.hpp"
#include "rules/record_builders.hpp"

namespace remitconv {

// The digits of a payment's amount (record 04) and of the total's (record 08), and the
// decimals a payment's amount may have: record 04 states them in one digit.
inline constexpr std::int32_t kAfb320AmountWidth = 14;
inline constexpr std::int32_t kAfb320TotalWidth = 18;
inline constexpr std::int32_t kAfb320MostDecimals = 9;

// The largest record number: six digits.
inline constexpr std::int32_t kLastRecordNumber = 999999;
static_assert(static_cast<std::size_t>(kAfb320RecordLength) * kMaxRecordsPerCall <= kMaxBuiltBytes);

// Record 03; a copy stays in the state's fixed-record header for the total.
bool buildHeader320(const SegmentImages& images, BuilderState& state, BuiltRecords& records);

// Records 04 and 05 of the current payment. None, when its amount is not a plain number,
// has more than 9 decimals or more than 14 digits, or when record 05 would be numbered
// above 999999; otherwise the amount joins the state's payment sum.
bool buildTransaction320(const SegmentImages& images, BuilderState& state, BuiltRecords& records);

// Record 08, made from the kept header record. None, when the batch total is not a plain
// number (spaces stand for zero), does not equal the sum of the payments written, or when
// the record would be numbered above 999999.
bool buildTotal320(const SegmentImages& images, BuilderState& state, BuiltRecords& records);

}  // namespace remitconv
