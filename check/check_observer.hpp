// The checker's observer of a walk: it builds into no room of its own and writes nothing;
// it watches every record as the builders hand it over (a value that a placement cuts to
// its field, a text field that holds what banks refuse, become warnings), lists the
// payments, and takes every payment's problem as a finding, so that the walk goes on.
#pragma once

#include "check/format_run.hpp"

namespace remitconv::check {

class CheckObserver final {
 public:
  explicit CheckObserver(FormatRun& run) : run_(run) {}

  static char* room() { return nullptr; }
  bool headerBuilt(const WalkState& state, const BuiltRecords& records) {
    if (state.report.stop.cause == StopCause::kFinished) {
      run_.convertedSum = addAmounts(run_.convertedSum, run_.batchConverted);
      run_.batchConverted = ExactAmount{};
    }
    return watch(state, records, BuilderCall::kHeader);
  }
  bool paymentBuilt(const WalkState& state, const BuiltRecords& records);
  bool totalBuilt(const WalkState& state, const BuiltRecords& records) {
    return watch(state, records, BuilderCall::kTotal);
  }
  bool paymentRefused(WalkState& state, const WalkStop& problem);
  static void stopped(const WalkState& /*state*/, const WalkStop& /*stop*/) {}
  static void segmentRead(SegmentSpan /*span*/) {}

 private:
  bool watch(const WalkState& state, const BuiltRecords& records, BuilderCall call);

  FormatRun& run_;
};

}  // namespace remitconv::check
