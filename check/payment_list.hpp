// The payments of an interchange as the treasurer who signs the transfer reads them: one
// line per SEQ group with its execution date, accounts, beneficiary, bank, amount, currency
// and reference, taken from the segments of its own group (a segment it lacks leaves its
// columns empty).
#pragma once

#include <string>
#include <string_view>

#include "check/report.hpp"
#include "check/segment_places.hpp"
#include "convert/walk.hpp"

namespace remitconv::check {

// The payment whose group the walk has just read, as far as it got.
// Its execution date is its own DTM's, else the batch's DTM+203 as the walk read it; its
// beneficiary is the group's first FII+BF, and the bank's BIC is shown when the converter
// names the bank by it.
PaymentLine paymentLine(const CheckedInput& input, const WalkState& state);

}  // namespace remitconv::check
