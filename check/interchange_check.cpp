#include "check/interchange_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "check/bank_text.hpp"
#include "check/check_observer.hpp"
#include "check/interchange_warnings.hpp"
#include "check/payment_list.hpp"
#include "check/segment_places.hpp"
#include "check/stop_explanation.hpp"
#include "check/summary.hpp"
#include "convert/formats.hpp"
#include "convert/pain_conversion.hpp"
#include "convert/walk_steps.hpp"
#include "edifact/interchange_start.hpp"
#include "pain/pain_text.hpp"

namespace remitconv::check {

namespace {

// The formats whose program reads the interchange beyond the builders' images before it
// writes: its own walk decides the result where the builders' walk finds nothing.
struct ProgramWalk {
  std::string_view key;
  ConversionResult (*walk)(std::string_view input, WalkState& state);
};
constexpr ProgramWalk kProgramWalks[] = {{pain::kPain001Format.key, pain::walkAsWritten}};

// The program's own walk of a format, when it has one and the builders' walk gave 0.
void walkAsTheProgram(const CheckedInput& input, FormatRun& run) {
  for (const ProgramWalk& program : kProgramWalks) {
    if (program.key != run.format->key || run.result != kResultSuccess) continue;
    auto state = std::make_unique<WalkState>();
    const ConversionResult result = program.walk(input, *state);
    if (result == kResultSuccess) return;
    run.result = result;
    run.programState = std::move(state);
  }
}

// Every payment's problem, then what ended the walk, into the report's errors; one error
// per cause: the formats that stop alike share it. A total that cannot be checked (a
// payment's amount unread) is no error: those findings are returned, for the warnings.
std::vector<Finding> gatherErrors(const CheckedInput& input, std::vector<FormatRun>& runs,
                                  FileReport& report) {
  std::vector<Finding> totalUnchecked;
  // Each error once, by its message and place: the index of the first like it.
  std::unordered_map<std::string, std::size_t> seen;
  for (FormatRun& run : runs) {
    if (run.result == 0) continue;
    std::vector<Finding> findings = std::move(run.problems);
    const WalkState& s = *run.state;
    const WalkStop& last = findings.empty() ? s.report.stop : s.current;
    if (run.programState != nullptr) {
      Finding finding =
          describeProblem(input, *run.programState, run.programState->report.stop, *run.format);
      finding.formats = run.format->key;
      findings.push_back(std::move(finding));
    } else if (run.noPayment) {
      Finding finding = findingAt(input, 0,
                                  fmt::format("the interchange holds no payment: a {} file needs "
                                              "at least one",
                                              run.format->name));
      finding.formats = run.format->key;
      findings.push_back(std::move(finding));
    } else if (last.cause != StopCause::kFinished) {
      Finding finding = describeProblem(input, s, last, *run.format);
      finding.formats = run.format->key;
      if (last.cause == StopCause::kRefused && last.refusal == Refusal::kTotalMismatch &&
          run.sumUnknown) {
        // With a payment's amount unread, the total cannot be told wrong: a warning.
        finding.message = fmt::format(
            "{}: {}; the sum leaves out the payments whose amount or currency was refused, "
            "so the total cannot be checked",
            run.format->name, finding.message);
        totalUnchecked.push_back(std::move(finding));
      } else {
        findings.push_back(std::move(finding));
      }
    }
    for (Finding& finding : findings) {
      const std::string key =
          fmt::format("{}\n{}", finding.offset ? std::to_string(*finding.offset) : std::string("-"),
                      finding.message);
      const auto [entry, added] = seen.try_emplace(key, report.errors.size());
      if (added) {
        report.errors.push_back(std::move(finding));
        continue;
      }
      Finding& same = report.errors[entry->second];
      if (same.formats.find(run.format->key) == std::string::npos) {
        same.formats += " ";
        same.formats += run.format->key;
      }
    }
  }
  for (Finding& error : report.errors) {
    const OutputFormat* alone = formatOfKey(error.formats);  // one format's error
    if (runs.size() > 1 && alone != nullptr) {
      error.message = fmt::format("{}: {}", alone->name, error.message);
    }
  }

  return totalUnchecked;
}

// The payment's details as a pain.001 file takes them, shown as the other columns are.
void addPaymentDetails(const CheckedInput& input, PaymentLine& payment) {
  if (payment.groupAt < 0) return;
  const pain::PaymentDetails details = pain::paymentDetails(input, payment.batchAt, payment.groupAt,
                                                            payment.groupEnd, payment.currency);
  const std::pair<std::string*, const std::string*> shown[] = {
      {&payment.endToEndId, &details.endToEndId},
      {&payment.instructionId, &details.instructionId},
      {&payment.creditorReference, &details.creditorReference},
      {&payment.remittance, &details.remittance},
      {&payment.documents, &details.documents},
      {&payment.chargeBearer, &details.chargeBearer},
      {&payment.ultimateDebtor, &details.ultimateDebtor},
      {&payment.ultimateCreditor, &details.ultimateCreditor}};
  for (const auto& [column, value] : shown) *column = printable(*value);
}

}  // namespace

FileReport checkInterchange(std::string_view name, std::string_view bytes,
                            const CheckOptions& options) {
  // One place count for the whole examination: its findings are asked in the input's order.
  const CheckedInput input(bytes);
  FileReport report;
  report.file = std::string(name);
  report.kind = "edifact";
  Warnings repeated;

  std::vector<FormatRun> runs;
  for (const OutputFormat& format : outputFormats()) {
    if (options.format == nullptr ? format.checkedByDefault : options.format == &format)
      runs.emplace_back().format = &format;
  }
  runs.front().listPayments = options.payments;
  for (FormatRun& run : runs) {
    run.warnings = &repeated;
    run.input = input;
    CheckObserver observer(run);
    // The checker keeps every element any format reads: its explanations and payment list
    // read more than one format's builders do (a BIC an AFB 160 file does not hold), and
    // keeping more changes no result.
    RecordFormat records = run.format->records;
    records.kept = &kWhatAnyFormatReads;
    run.state->builders.sepaWriting = pain::writeSepaText;
    run.result = examine(input, records, *run.state, observer);
    walkAsTheProgram(input, run);
    // A format that needs a payment refuses an interchange without one once walked.
    if (run.result == kResultSuccess && run.format->needsAPayment && run.paymentsBuilt == 0) {
      run.result = kResultIncomplete;
      run.noPayment = true;
    }
    report.results.push_back({std::string(run.format->key), std::string(run.format->name),
                              run.result, run.state->report.records});
  }

  const std::int64_t seqSegments = warnAboutLongElements(input, repeated);
  summarize(input, seqSegments, runs, report);

  std::vector<Finding> totalUnchecked = gatherErrors(input, runs, report);

  warnAboutStart(input, report.warnings);
  warnAboutEnvelope(input, report.warnings);
  for (Finding& warning : totalUnchecked) report.warnings.push_back(std::move(warning));
  repeated.moveInto(report.warnings);
  const FormatRun* finished = nullptr;
  for (const FormatRun& run : runs) {
    if (run.result == 0) finished = &run;
  }
  if (finished != nullptr) warnAboutTrailer(input, finished->state->report.cursor, report.warnings);
  report.input = input;
  report.listSegments = options.segments;
  report.listPayments = options.payments;
  report.payments = std::move(runs.front().payments);
  for (PaymentLine& payment : report.payments) addPaymentDetails(input, payment);
  // A file of 16- or 32-bit characters is read by no program: its error says all, and the
  // warnings about its bytes would only repeat it.
  if (wideEncodingOf(input) != WideEncoding::kNone) report.warnings.clear();
  return report;
}

}  // namespace remitconv::check
