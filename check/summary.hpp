// What the report lists about an interchange: its summary (message, order, date, account,
// currency, payments, totals) and, with --segments, its segments one a line.
#pragma once

#include <cstdint>
#include <string_view>

#include "check/format_run.hpp"
#include "check/report.hpp"

namespace remitconv::check {

void summarize(std::string_view input, std::int64_t seqSegments, const FormatRun& run,
               FileReport& report);

void listSegments(std::string_view input, FileReport& report);

}  // namespace remitconv::check
