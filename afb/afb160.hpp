// The AFB 160 records: header 03, one record 06 for each payment, total 08. Every record
// carries "02" in field 2 and no running number; amounts are in the minor unit of their
// currency.
#pragma once

#include "afb/placements.hpp"
#include "afb/record_forms.hpp"
#include "afb/record_layouts.hpp"
#include "rules/record_builders.hpp"

namespace remitconv {

// The digits of every amount, in its currency's minor unit: AFB 160 states no decimals.
inline constexpr std::int32_t kAfb160AmountWidth = 16;

// Record 03; none when the ordering account is an IBAN that carries no French RIB.
bool buildHeader160(const SegmentImages& images, BuilderState& state, BuiltRecords& records);

// Record 06 of the current payment. None, when its amount is not a plain number, has more
// than 16 digits or is finer than its currency's minor unit, or when the beneficiary's
// account is an IBAN that carries no French RIB; otherwise the amount joins the state's
// payment sum.
bool buildTransaction160(const SegmentImages& images, BuilderState& state, BuiltRecords& records);

// Record 08. None, when the batch total is not a plain number (spaces stand for zero),
// does not fit, or does not equal the sum of the payments written.
bool buildTotal160(const SegmentImages& images, BuilderState& state, BuiltRecords& records);

}  // namespace remitconv
