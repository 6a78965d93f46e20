#include "check/interchange_check.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "check/interchange_warnings.hpp"
#include "check/records_watch.hpp"
#include "check/stop_explanation.hpp"
#include "check/summary.hpp"
#include "convert/formats.hpp"

namespace remitconv::check {

FileReport checkInterchange(std::string_view name, std::string_view bytes,
                            const CheckOptions& options) {
  FileReport report;
  report.file = std::string(name);
  report.kind = "edifact";
  Warnings repeated;

  std::vector<FormatRun> runs;
  auto addRun = [&runs](bool afb320) {
    FormatRun& run = runs.emplace_back();
    run.afb320 = afb320;
    run.key = afb320 ? "afb320" : "afb160";
    run.name = afb320 ? "AFB 320" : "AFB 160";
  };
  if (!options.mode || *options.mode == 0) addRun(true);
  if (!options.mode || *options.mode != 0) addRun(false);
  for (FormatRun& run : runs) {
    run.warnings = &repeated;
    run.result =
        examine(bytes, run.afb320 ? afb320Format() : afb160Format(), *run.state, watchingSink(run));
    report.results.push_back({run.key, run.name, run.result, run.state->report.records});
  }

  const std::int64_t seqSegments = warnAboutLongElements(bytes, repeated);
  summarize(bytes, seqSegments, runs.front(), report);

  // One error per cause: the formats that stop alike share it.
  for (const FormatRun& run : runs) {
    if (run.result == 0) continue;
    Finding finding = describeStop(bytes, *run.state, run.afb320);
    finding.formats = run.key;
    const auto same =
        std::find_if(report.errors.begin(), report.errors.end(), [&](const Finding& e) {
          return e.message == finding.message && e.offset == finding.offset;
        });
    if (same != report.errors.end()) {
      same->formats += " " + run.key;
    } else {
      report.errors.push_back(std::move(finding));
    }
  }
  for (Finding& error : report.errors) {
    if (runs.size() > 1 && error.formats.find(' ') == std::string::npos) {
      const bool afb320 = error.formats == "afb320";
      error.message = fmt::format("{}: {}", afb320 ? "AFB 320" : "AFB 160", error.message);
    }
  }

  warnAboutStart(bytes, report.warnings);
  repeated.moveInto(report.warnings);
  const FormatRun* finished = nullptr;
  for (const FormatRun& run : runs) {
    if (run.result == 0) finished = &run;
  }
  if (finished != nullptr) warnAboutTrailer(bytes, finished->state->report.cursor, report.warnings);
  if (options.segments) listSegments(bytes, report);
  return report;
}

}  // namespace remitconv::check
