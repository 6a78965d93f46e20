/*
 * Builds the row shown for one payment by going back to the segments of the input, so that a value
 * appears as the file writes it. The payment's SEQ position and its group's end bound the
 * searches, while the ordering account and the fallback date come from what the walk kept of the
 * batch. Nothing here changes the walk's state, but it must still be that of the payment wanted.
 */
#include "check/payment_list.hpp"

#include <array>

#include "check/bank_text.hpp"
#include "check/segment_places.hpp"
#include "rules/builder_checks.hpp"
#include "rules/number_forms.hpp"

namespace remitconv::check {

namespace {

// The value of an element of the segment at position, as the checker shows it.
std::string valueAt(const CheckedInput& input, Position segment, SegmentLayout layout,
                    std::int32_t element) {
  // Lets a caller hand over a failed search untested.
  if (segment == kNoSegment) return {};
  return printable(trimmed(elementValue(input, segment, layout, element).text));
}

}  // namespace

PaymentLine paymentLine(const CheckedInput& input, const WalkState& s) {
  const WalkReport& r = s.report;
  // Each segment from the payment's own SEQ group, whether the walk read it or not.
  const Position groupEnd = s.groupEnd != kNoSegment && s.groupEnd > r.seqPos
                                ? s.groupEnd
                                : static_cast<Position>(input.size());
  // Without the upper bound, a tag this group lacks would be found in the next payment's group.
  const auto own = [&](std::string_view tag) {
    return findSegment(input, tag, r.seqPos, groupEnd);
  };
  PaymentLine line;
  line.number = r.payments;
  line.line = lineAndColumn(input, r.seqPos).line;
  const Position dtm = own("DTM");
  line.executionDate = dtm != kNoSegment ? valueAt(input, dtm, dtmLayout, 2)
                       : r.batchDtmPos != kNoSegment
                           ? printable(trimmed(s.images.batchDtmImage.element<2>()).substr(0, 8))
                           : std::string();
  line.orderingAccount = valueAt(input, r.batchFiiPos, fiiLayout, 2);
  // The beneficiary's FII+BF: the walk's when it read this group's, else the first one.
  Position fii = r.paymentFiiPos > r.seqPos ? r.paymentFiiPos : kNoSegment;
  // Does not run when the walk's position was taken; otherwise it steps over each FII whose
  // qualifier is not BF.
  for (Position at = own("FII"); fii == kNoSegment && at != kNoSegment;) {
    if (elementValue(input, at, fiiLayout, 1).text == "BF") fii = at;
    const Position next = skipSegment(input, at, groupEnd);
    at = next == kNoSegment ? kNoSegment : findSegment(input, "FII", next, groupEnd);
  }
  line.beneficiary = valueAt(input, fii, fiiLayout, 3);
  line.beneficiaryAccount = valueAt(input, fii, fiiLayout, 2);
  // fiiImage belongs to the FII the walk read, so it says nothing about one found by the search
  // above.
  if (fii == r.paymentFiiPos && fii != kNoSegment && namesBankByBic(s.images.fiiImage)) {
    line.bic = valueAt(input, fii, fiiLayout, 6);
  }
  const Position moa = own("MOA");
  if (moa != kNoSegment) {
    const std::string amount = elementValue(input, moa, moaLayout, 2).text;
    std::string field = amount;
    // "1234.56" gets 11 blanks; resize would also cut a longer amount, hence the length test on
    // the uncut text below.
    field.resize(18, ' ');
    MoaAmountDigits digits{};
    const AmountDigits parsed = amount.size() <= 18 ? formatAmount(digits, field) : AmountDigits{};
    line.amount = parsed.plain && !parsed.overflow
                      ? amountText(exactAmount({digits.data(), digits.size()}, parsed.decimals))
                      : printable(trimmed(amount));
    line.currency = valueAt(input, moa, moaLayout, 3);
  }
  line.reference = valueAt(input, own("RFF"), rffLayout, 2);
  line.batchAt = r.linPos;
  line.groupAt = r.seqPos;
  line.groupEnd = groupEnd;
  return line;
}

}  // namespace remitconv::check
