#include "check/payment_list.hpp"

#include <array>

#include "afb/number_forms.hpp"
#include "afb/placements.hpp"
#include "check/bank_text.hpp"
#include "check/segment_places.hpp"

namespace remitconv::check {

namespace {

// The value of an element of the segment at position, as the checker shows it.
std::string valueAt(std::string_view input, Position segment, SegmentLayout layout,
                    std::int32_t element) {
  if (segment == kNoSegment) return {};
  return printable(trimmed(elementValue(input, segment, layout, element).text));
}

}  // namespace

BatchDate batchExecutionDate(std::string_view input, const WalkReport& report) {
  if (report.linPos == kNoSegment) return {};
  const auto size = static_cast<Position>(input.size());
  Position end = findSegment(input, "SEQ", report.linPos, size);
  if (end == kNoSegment) end = size;
  for (Position at = findSegment(input, "DTM", report.linPos, end); at != kNoSegment;) {
    if (elementValue(input, at, dtmLayout, 1).text == "203") {
      return {elementValue(input, at, dtmLayout, 2).text.substr(0, 8), at};
    }
    const Position next = skipSegment(input, at, end);
    at = next == kNoSegment ? kNoSegment : findSegment(input, "DTM", next, end);
  }
  return {};
}

PaymentLine paymentLine(std::string_view input, const WalkState& s, const BatchDate& batch) {
  const WalkReport& r = s.report;
  // Each segment from the payment's own SEQ group, whether the walk read it or not.
  const Position groupEnd = s.groupEnd != kNoSegment && s.groupEnd > r.seqPos
                                ? s.groupEnd
                                : static_cast<Position>(input.size());
  const auto own = [&](std::string_view tag) {
    return findSegment(input, tag, r.seqPos, groupEnd);
  };
  PaymentLine line;
  line.number = r.payments;
  line.line = lineAndColumn(input, r.seqPos).line;
  const Position dtm = own("DTM");
  line.executionDate =
      dtm != kNoSegment ? valueAt(input, dtm, dtmLayout, 2) : printable(batch.date);
  line.orderingAccount = valueAt(input, r.batchFiiPos, fiiLayout, 2);
  const Position fii = own("FII");
  line.beneficiary = valueAt(input, fii, fiiLayout, 3);
  line.beneficiaryAccount = valueAt(input, fii, fiiLayout, 2);
  if (fii != kNoSegment && valueAt(input, fii, fiiLayout, 7) == "25" &&
      valueAt(input, fii, fiiLayout, 8) == "5") {
    line.bic = valueAt(input, fii, fiiLayout, 6);
  }
  const Position moa = own("MOA");
  if (moa != kNoSegment) {
    const std::string amount = elementValue(input, moa, moaLayout, 2).text;
    std::string field = amount;
    field.resize(18, ' ');
    std::array<char, 18> digits{};
    const AmountDigits parsed = amount.size() <= 18 ? formatAmount(digits, field) : AmountDigits{};
    line.amount = parsed.plain && !parsed.overflow
                      ? amountText(exactAmount({digits.data(), digits.size()}, parsed.decimals))
                      : printable(trimmed(amount));
    line.currency = valueAt(input, moa, moaLayout, 3);
  }
  line.reference = valueAt(input, own("RFF"), rffLayout, 2);
  return line;
}

}  // namespace remitconv::check
