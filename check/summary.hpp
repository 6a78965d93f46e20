// What the report lists about an interchange: its summary (message, order, date, account,
// currency, payments, totals) and, with --segments, its segments one a line, handed over
// one by one so that the listing is written as it is made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "check/format_run.hpp"
#include "check/report.hpp"
#include "check/segment_places.hpp"

namespace remitconv::check {

// The summary, with the payments each format converted and their sum; a declared total or
// a sum that the converter could not read (cut, not a plain number, a payment's amount
// refused) is shown as unknown, never as a number.
void summarize(const CheckedInput& input, std::int64_t seqSegments,
               const std::vector<FormatRun>& runs, FileReport& report);

// The segments one a line, numbered, with offset and line, as the searches step.
struct ListedSegment {
  std::int64_t number;
  std::int64_t offset;
  std::int64_t line;
  std::string text;
};
void forEachListedSegment(const CheckedInput& input,
                          const std::function<void(const ListedSegment&)>& visit);

}  // namespace remitconv::check
