#include "check/summary.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <climits>

#include "check/bank_text.hpp"
#include "check/segment_places.hpp"
#include "rules/builder_checks.hpp"

namespace remitconv::check {

void forEachListedSegment(const CheckedInput& input,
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

// The payments whose records were handed over.
std::int64_t paymentsWritten(const FormatRun& run) {
  return run.paymentsBuilt;
}

// An exact amount in the minor unit of a currency, when it is a whole number of them.
std::optional<std::int64_t> inMinorUnits(const ExactAmount& amount, std::string_view currency) {
  // The fraction is a count of the smallest exact step, so it is scaled down to the currency's
  // digits. With an exponent of 2, scale is 100 and 12.34 gives 12 * 100 + 34 = 1234, while 12.345
  // leaves a remainder over unit and gives nothing.
  const std::int32_t exponent = currencyExponent(currency);
  std::uint64_t scale = 1;
  for (std::int32_t i = 0; i < exponent; ++i) scale *= 10;
  std::uint64_t unit = 1;
  for (std::int32_t i = exponent; i < kExactFractionDigits; ++i) unit *= 10;
  // The 1 taken off the limit leaves room for the fraction, which adds less than one scale: units
  // * scale stays at or below INT64_MAX - scale, so the sum below cannot overflow.
  if (amount.tooLarge || amount.fraction % unit != 0 ||
      amount.units > static_cast<std::uint64_t>(INT64_MAX) / scale - 1) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(amount.units * scale + amount.fraction / unit);
}

}  // namespace

namespace {

// The items of the summary: shown as text, a count, or a value left unknown.
SummaryItem item(std::string key, std::string shown, std::string jsonKey) {
  return SummaryItem{std::move(key), std::move(shown), std::nullopt, std::move(jsonKey), false};
}
SummaryItem count(std::string key, std::int64_t value, std::string jsonKey) {
  return SummaryItem{std::move(key), fmt::format("{}", value), value, std::move(jsonKey), false};
}
SummaryItem unknown(std::string key, std::string shown, std::string jsonKey) {
  return SummaryItem{std::move(key), std::move(shown), std::nullopt, std::move(jsonKey), true};
}

// Each format's own count and sums, in the currency of the batch.
void addFormatSums(const std::vector<FormatRun>& runs, std::string_view currency,
                   FileReport& report) {
  // Each format's own count and sum: they differ when one format refuses what the other takes.
  for (const FormatRun& each : runs) {
    const std::string name = runs.size() > 1 ? fmt::format(" ({})", each.format->name) : "";
    const std::string suffix(each.format->keySuffix);
    const ExactAmount& sum = each.state->builders.paymentSum;
    report.summary.push_back(
        count("payments converted" + name, paymentsWritten(each), "paymentsConverted" + suffix));
    const ExactAmount converted = addAmounts(each.convertedSum, each.batchConverted);
    report.summary.push_back(item("sum of the payments converted" + name, amountText(converted),
                                  "sumConverted" + suffix));
    // Every payment of the message, converted or not: what its declared total must equal.
    if (each.sumUnknown) {
      report.summary.push_back(unknown("sum of the message's payments" + name,
                                       "unknown (a payment's amount or currency was refused)",
                                       "sumOfPayments" + suffix));
      report.summary.push_back(unknown("", "", "sumInMinorUnits" + suffix));
      continue;
    }
    report.summary.push_back(
        item("sum of the message's payments" + name, amountText(sum), "sumOfPayments" + suffix));
    const auto minor = inMinorUnits(sum, currency);
    report.summary.push_back(minor ? SummaryItem{"", "", *minor, "sumInMinorUnits" + suffix, false}
                                   : unknown("", "", "sumInMinorUnits" + suffix));
  }
}

}  // namespace

void summarize(const CheckedInput& input, std::int64_t seqSegments,
               const std::vector<FormatRun>& runs, FileReport& report) {
  const FormatRun& run = runs.front();
  const WalkState& s = *run.state;
  const SegmentImages& at = s.images;  // the message's and the batch's own images
  auto text = [](std::string_view value) { return printable(trimmed(value)); };
  // The message header as the segment holds it: the walk keeps only its type and release.
  auto unh = [&](std::int32_t element) {
    if (s.report.unhPos == kNoSegment) return std::string();
    const ElementValue value = elementValue(input, s.report.unhPos, unhLayout, element);
    return text(std::string_view(value.text)
                    .substr(0, static_cast<std::size_t>(elementWidth(unhLayout, element))));
  };
  const MoaImage& batchMoa = s.images.linMoaImage;
  const std::string_view declared = trimmed(batchMoa.element<2>());
  MoaAmountDigits digits{};
  const AmountDigits parsed = formatAmount(digits, batchMoa.element<2>());
  const std::string_view currency = batchMoa.element<3>();
  // A total cut to its element, or not a plain number, is no amount: shown as written.
  const bool totalReadable = !batchMoa.wasCut<2>() && !batchMoa.wasCut<3>() && !parsed.overflow &&
                             (parsed.plain || parsed.blank);
  const std::string written =
      s.report.batchMoaPos == kNoSegment
          ? std::string(declared)
          : printable(elementValue(input, s.report.batchMoaPos, moaLayout, 2).text);
  report.summary = {
      item("message",
           s.report.unhPos == kNoSegment
               ? std::string("none")
               : fmt::format("{} {}:{}:{}", unh(1), unh(2), unh(3), unh(4)),
           "message"),
      item("order", text(at.bgmImage.element<5>()), "order"),
      item("date", text(at.dtmImage.element<2>()), "date"),
      item("execution date",
           text(hasExecutionDate(at.batchDtmImage) ? at.batchDtmImage.element<2>().substr(0, 8)
                                                   : at.dtmImage.element<2>().substr(0, 8)),
           "executionDate"),
      item("ordering account", text(at.batchFiiImage.element<2>()), "orderingAccount"),
      item("currency", text(at.linMoaImage.element<3>()), "currency"),
      count("payments", seqSegments, "payments"),
  };
  if (declared.empty()) {
    report.summary.push_back(item("declared total", "none", "declaredTotal"));
  } else if (totalReadable) {
    report.summary.push_back(item("declared total", text(declared), "declaredTotal"));
  } else {
    report.summary.push_back(
        unknown("declared total",
                fmt::format("unknown (\"{}\" is not an amount the converter reads)", written),
                "declaredTotal"));
  }
  // For programs, the declared total in the minor unit of the batch's currency.
  std::optional<std::int64_t> declaredMinor;
  if (totalReadable && parsed.plain) {
    declaredMinor =
        inMinorUnits(exactAmount({digits.data(), digits.size()}, parsed.decimals), currency);
  }
  report.summary.push_back(
      declaredMinor ? SummaryItem{"declared total in minor units", "", *declaredMinor,
                                  "declaredTotalInMinorUnits", false}
                    : unknown("declared total in minor units", "", "declaredTotalInMinorUnits"));
  addFormatSums(runs, currency, report);
  if (declared.empty()) {
    report.declaredTotal = "0";
  } else if (totalReadable) {
    report.declaredTotal = text(declared);
  }
  if (!run.sumUnknown) report.paymentSum = amountText(s.builders.paymentSum);
}

}  // namespace remitconv::check
