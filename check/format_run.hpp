// One format's run of the converter's walk over an interchange, as the checker keeps it:
// the walk's state and report, its result, and the images as the header builder saw them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/segment_places.hpp"
#include "check/warnings.hpp"
#include "convert/formats.hpp"
#include "convert/walk.hpp"

namespace remitconv::check {

struct FormatRun {
  const OutputFormat* format = nullptr;
  std::unique_ptr<WalkState> state = std::make_unique<WalkState>();
  ConversionResult result = 0;
  Warnings* warnings = nullptr;
  CheckedInput input;
  // The payments' problems the walk went past, in order, and whether one of them leaves
  // the sum of the payments unknown (an amount or currency refused), so that the total
  // cannot be checked against it.
  std::vector<Finding> problems;
  bool sumUnknown = false;
  // The walk finished without a payment, which the format refuses.
  bool noPayment = false;
  // Where the program's own walk stopped, when it reads beyond the builders and refused.
  std::unique_ptr<WalkState> programState;
  // The payments built before the walk's first stop: the payments the converter writes.
  std::int64_t paymentsBuilt = 0;
  // The sum of those payments: of the batches before the current one, and of its own (the
  // batch's sum of the payments as it stood at its last payment built before that stop).
  ExactAmount convertedSum;
  ExactAmount batchConverted;
  // With --payments, the run that lists the payments: one line per SEQ group.
  bool listPayments = false;
  std::vector<PaymentLine> payments;
};

}  // namespace remitconv::check
