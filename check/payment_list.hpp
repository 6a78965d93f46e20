// The payments of an interchange as the treasurer who signs the transfer reads them: one
// line per SEQ group with its execution date, accounts, beneficiary, bank, amount, currency
// and reference, taken from the segments of its own group (a segment it lacks leaves its
// columns empty).
#pragma once

#include <string>
#include <string_view>

#include "check/report.hpp"
#include "convert/walk.hpp"

namespace remitconv::check {

// The date the batch asks the bank to execute on: its DTM+203 between LIN and the first
// SEQ, and where it stands; none when the batch has no such DTM.
struct BatchDate {
  std::string date;  // the first 8 characters of its DTM 1.2
  Position at = kNoSegment;
};
BatchDate batchExecutionDate(std::string_view input, const WalkReport& report);

// The payment whose group the walk has just read, as far as it got.
PaymentLine paymentLine(std::string_view input, const WalkState& state, const BatchDate& batch);

}  // namespace remitconv::check
