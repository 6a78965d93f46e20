#include "check/summary.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "check/bank_text.hpp"
#include "check/segment_places.hpp"

namespace remitconv::check {

void listSegments(std::string_view input, FileReport& report) {
  std::int64_t number = 0;
  std::int64_t line = 1;
  Position counted = 0;
  forEachSegment(input, [&](Segment segment) {
    line += std::count(input.begin() + counted, input.begin() + segment.start, '\n');
    counted = segment.start;
    report.segments.push_back(
        {++number, segment.start, line,
         printable(input.substr(static_cast<std::size_t>(segment.start),
                                static_cast<std::size_t>(segment.end - segment.start)))});
    return true;
  });
}

namespace {

// The payments whose records were handed over: all records but the header and the total.
std::int64_t paymentsWritten(const FormatRun& run) {
  const WalkState& s = *run.state;
  const std::int64_t others =
      std::min<std::int64_t>(s.report.records, 1) + (run.result == 0 ? 1 : 0);
  return (s.report.records - others) / (run.afb320 ? 2 : 1);
}

}  // namespace

void summarize(std::string_view input, std::int64_t seqSegments, const FormatRun& run,
               FileReport& report) {
  const WalkState& s = *run.state;
  const SegmentImages& at = run.header ? *run.header : s.images;
  auto text = [](std::string_view value) { return printable(trimmed(value)); };
  // The message header as the segment holds it: the walk keeps only its type and release.
  auto unh = [&](std::int32_t element) {
    if (s.report.unhPos == kNoSegment) return std::string();
    const ElementValue value = elementValue(input, s.report.unhPos, unhLayout, element);
    return text(std::string_view(value.text)
                    .substr(0, static_cast<std::size_t>(elementWidth(unhLayout, element))));
  };
  report.summary = {
      {"message", fmt::format("{} {}:{}:{}", unh(1), unh(2), unh(3), unh(4))},
      {"order", text(at.bgmImage.element<5>())},
      {"date", text(at.dtmImage.element<2>())},
      {"ordering account", text(at.fiiImage.element<2>())},
      {"currency", text(at.linMoaImage.element<3>())},
      {"payments", fmt::format("{}", seqSegments)},
      {"payments converted", fmt::format("{}", paymentsWritten(run))},
      {"declared total", trimmed(s.images.linMoaImage.element<2>()).empty()
                             ? std::string("none")
                             : text(s.images.linMoaImage.element<2>())},
      {"sum of the payments", amountText(s.builders.paymentSum)},
  };
}

}  // namespace remitconv::check
