#include "check/check_observer.hpp"

#include <fmt/format.h>

#include <array>

#include "afb/field_names.hpp"
#include "afb/placements.hpp"
#include "check/bank_text.hpp"
#include "check/payment_list.hpp"
#include "check/segment_places.hpp"
#include "check/stop_explanation.hpp"
#include "rules/builder_checks.hpp"

namespace remitconv::check {

namespace {

std::string characters(std::size_t count) {
  return fmt::format("{} character{}", count, count == 1 ? "" : "s");
}

// Needs at least two bytes, both digits: a record that begins with "06" gives 0 * 10 + 6 = 6.
std::int32_t recordTypeOf(std::string_view record) {
  return (record[0] - '0') * 10 + (record[1] - '0');
}

// Whether a refusal concerns the payment's amount or currency, whose value then cannot join
// the sum of the payments (an amount of 0 is known: it adds nothing).
bool aboutTheAmount(const WalkStop& problem) {
  return problem.fault.image == ImageName::kPaymentMoa && problem.refusal != Refusal::kAmountZero;
}

}  // namespace

bool CheckObserver::paymentBuilt(const WalkState& state, const BuiltRecords& records) {
  // Before the walk's first stop, the batch's sum holds the payments built alone.
  if (state.report.stop.cause == StopCause::kFinished) {
    ++run_.paymentsBuilt;
    run_.batchConverted = state.builders.paymentSum;
  }
  if (run_.listPayments) {
    run_.payments.push_back(paymentLine(run_.input, state));
  }
  return watch(state, records, BuilderCall::kPayment);
}

// A payment's problem, taken as it comes; the walk goes on. A payment refused for its
// account or missing a segment after its MOA still counts in the sum the total is checked
// against, as the bank would count it once the payment is mended.
bool CheckObserver::paymentRefused(WalkState& state, const WalkStop& problem) {
  FormatRun& run = run_;
  if (run.listPayments) {
    run.payments.push_back(paymentLine(run.input, state));
  }
  Finding finding = describeProblem(run.input, state, problem, *run.format);
  finding.formats = run.format->key;
  run.problems.push_back(std::move(finding));
  const bool amountRead = state.report.paymentMoaPos > state.report.seqPos;
  if (!amountRead || (problem.cause == StopCause::kRefused && aboutTheAmount(problem))) {
    run.sumUnknown = true;
    return true;
  }
  MoaAmountDigits digits{};
  const AmountDigits amount = formatAmount(digits, state.images.seqMoaImage.element<2>());
  if (!amount.plain || amount.overflow) {
    run.sumUnknown = true;
    return true;
  }
  state.builders.paymentSum = addAmounts(
      state.builders.paymentSum, exactAmount({digits.data(), digits.size()}, amount.decimals));
  return true;
}

bool CheckObserver::watch(const WalkState& state, const BuiltRecords& records, BuilderCall call) {
  FormatRun& run = run_;
  const OutputFormat& format = *run.format;
  if (format.fixed == nullptr) return true;  // no fixed records to look at
  const auto length = static_cast<std::size_t>(format.records.recordLength);
  for (std::int32_t i = 0; i < records.count; ++i) {
    const std::string_view record(records.bytes.data() + static_cast<std::size_t>(i) * length,
                                  length);
    const std::int32_t recordType = recordTypeOf(record);
    const std::int64_t number = state.report.records + i + 1;
    const std::int64_t payment = call == BuilderCall::kPayment ? state.report.payments : 0;
    const RecordLayout layout = format.fixed->layout(recordType);
    const Occurrence occurrence{
        std::nullopt, payment > 0 ? std::optional<std::int64_t>(payment) : std::nullopt, number};
    auto place = [&](std::int32_t field, std::string message) {
      Finding finding;
      finding.message = std::move(message);
      finding.record = number;
      if (payment > 0) finding.payment = payment;
      finding.field =
          fmt::format("{:02}.{} {}", recordType, field, format.fixed->fieldName(recordType, field));
      finding.formats = format.key;
      return finding;
    };
    for (Placement placement : format.fixed->placementsOf(recordType)) {
      if (placement.how == How::kName) {
        // The name comes from the FII, else from the NAD: watch the element it came from.
        const ElementRead source = nameSource(placement.image, state.images);
        placement.image = source.image;
        placement.element = source.element;
      } else if ((placement.how != How::kCopy && placement.how != How::kText) ||
                 !placementApplies(placement, state.images)) {
        continue;
      }
      std::string_view value =
          trimmed(elementText(state.images, placement.image, placement.element));
      // Text is written in bank characters: what is cut is what the record would take of
      // that writing.
      std::array<char, kBankTextRoom> bankText{};
      if (placement.how != How::kCopy && !isAsciiText(value)) {
        const std::int32_t length =
            toBankText(elementText(state.images, placement.image, placement.element),
                       state.builders.charset, bankText);
        if (length >= 0) value = trimmed({bankText.data(), static_cast<std::size_t>(length)});
      }
      if (static_cast<std::int32_t>(value.size()) <= placement.takes) continue;
      const std::string_view tag = tagOf(placement.image);
      run.warnings->add(
          fmt::format("cut {} {} {} {} {}", format.key, recordType, placement.field, tag,
                      placement.element),
          [&] {
            const Field& spec = layout[static_cast<std::size_t>(placement.field)];
            return place(
                placement.field,
                fmt::format("{}: {} \"{}\" is cut to the {} characters of record {:02} "
                            "field {} (positions {}-{}); {} lost",
                            format.name, elementLabel(tag, placement.element), printable(value),
                            placement.takes, recordType, placement.field, spec.position,
                            spec.position + placement.takes - 1,
                            characters(value.size() - static_cast<std::size_t>(placement.takes))));
          },
          occurrence);
    }
    if (isPlainText(record)) continue;  // the common case: no field to look at
    for (std::size_t field = 1; field < layout.size(); ++field) {
      if (layout[field].type != 'c') continue;
      const std::string_view value =
          record.substr(static_cast<std::size_t>(layout[field].position - 1),
                        static_cast<std::size_t>(layout[field].length));
      const TextFinding found = findTextProblem(value);
      if (found.problem == TextProblem::kNone) continue;
      const auto field32 = static_cast<std::int32_t>(field);
      run.warnings->add(
          fmt::format("text {} {} {} {}", format.key, recordType, field,
                      static_cast<int>(found.problem)),
          [&] {
            return place(
                field32,
                fmt::format("{}: record {:02} field {} ({}), positions {}-{}, holds {} "
                            "(\"{}\"); banks accept upper case, digits, space and / - ? "
                            ": ( ) . , ' +",
                            format.name, recordType, field,
                            format.fixed->fieldName(recordType, field32), layout[field].position,
                            layout[field].position + layout[field].length - 1,
                            describe(found.problem), printable(trimmed(value))));
          },
          occurrence);
    }
  }
  return true;
}

}  // namespace remitconv::check
