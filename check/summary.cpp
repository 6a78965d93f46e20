#include "check/summary.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <climits>

#include "check/bank_text.hpp"
#include "check/segment_places.hpp"

namespace remitconv::check {

void forEachListedSegment(std::string_view input,
                          const std::function<void(const ListedSegment&)>& visit) {
  std::int64_t number = 0;
  std::int64_t line = 1;
  Position counted = 0;
  forEachSegment(input, [&](Segment segment) {
    line += std::count(input.begin() + counted, input.begin() + segment.start, '\n');
    counted = segment.start;
    visit({++number, segment.start, line,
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

// An exact amount in the minor unit of a currency, when it is a whole number of them.
std::optional<std::int64_t> inMinorUnits(const ExactAmount& amount, std::string_view currency) {
  const std::int32_t exponent = currencyExponent(currency);
  std::uint64_t scale = 1;
  for (std::int32_t i = 0; i < exponent; ++i) scale *= 10;
  std::uint64_t unit = 1;
  for (std::int32_t i = exponent; i < kExactFractionDigits; ++i) unit *= 10;
  if (amount.tooLarge || amount.fraction % unit != 0 ||
      amount.units > static_cast<std::uint64_t>(INT64_MAX) / scale - 1) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(amount.units * scale + amount.fraction / unit);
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
  const std::string_view declared = trimmed(s.images.linMoaImage.element<2>());
  std::array<char, 18> digits{};
  const AmountDigits parsed = formatAmount(digits, s.images.linMoaImage.element<2>());
  const std::string_view currency = s.images.linMoaImage.element<3>();
  const auto count = [](std::string key, std::int64_t value) {
    return SummaryItem{std::move(key), fmt::format("{}", value), value};
  };
  report.summary = {
      {"message",
       s.report.unhPos == kNoSegment ? std::string("none")
                                     : fmt::format("{} {}:{}:{}", unh(1), unh(2), unh(3), unh(4)),
       std::nullopt},
      {"order", text(at.bgmImage.element<5>()), std::nullopt},
      {"date", text(at.dtmImage.element<2>()), std::nullopt},
      {"ordering account", text(at.fiiImage.element<2>()), std::nullopt},
      {"currency", text(at.linMoaImage.element<3>()), std::nullopt},
      count("payments", seqSegments),
      count("payments converted", paymentsWritten(run)),
      {"declared total", declared.empty() ? std::string("none") : text(declared), std::nullopt},
      {"sum of the payments", amountText(s.builders.paymentSum), std::nullopt},
  };
  // For programs, the two amounts in the minor unit of the batch's currency.
  if (parsed.plain && !parsed.overflow) {
    const auto minor =
        inMinorUnits(exactAmount({digits.data(), digits.size()}, parsed.decimals), currency);
    if (minor) report.summary.push_back({"declared total in minor units", "", *minor});
  }
  if (const auto minor = inMinorUnits(s.builders.paymentSum, currency)) {
    report.summary.push_back({"sum in minor units", "", *minor});
  }
  report.declaredTotal = declared.empty() ? std::string("0") : text(declared);
  report.paymentSum = amountText(s.builders.paymentSum);
}

}  // namespace remitconv::check
