#include "afb/afb320.hpp"

#include <algorithm>

#include "afb/bank_accounts.hpp"
#include "afb/number_forms.hpp"
#include "afb/place_fields.hpp"

namespace remitconv {

namespace {

constexpr std::int32_t kTransactionAmountWidth = 14;
constexpr std::int32_t kTotalAmountWidth = 18;
constexpr std::int32_t kMostDecimals = 9;  // record 04 states the decimals in one digit

char* recordAt(BuiltRecords& records, std::int32_t index) {
  return records.bytes.data() + static_cast<std::ptrdiff_t>(index) * kAfb320RecordLength;
}

char* freshRecord(BuiltRecords& records, std::int32_t index) {
  char* const record = recordAt(records, index);
  std::fill_n(record, kAfb320RecordLength, ' ');
  return record;
}

// Why an account of an FII cannot be written, or kNone: AFB 320 takes any account, whole,
// but not none, and not an IBAN whose check digits fail.
Refusal accountRefusal(const FiiImage& fii) {
  if (fii.wasCut<2>()) return Refusal::kValueCut;
  const std::string_view value = accountValue(fii.element<2>());
  if (value.empty()) return Refusal::kAccountBlank;
  if (!ibanAcceptable(value)) return Refusal::kIbanCheckFails;
  return Refusal::kNone;
}

}  // namespace

bool buildHeader320(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  if (images.linMoaImage.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  if (checkCalendarDate(images.dtmImage.element<2>()) != DateProblem::kNone) {
    return refuse(records, Refusal::kNotDate);
  }
  if (const Refusal why = accountRefusal(images.fiiImage); why != Refusal::kNone) {
    return refuse(records, why);
  }
  char* const record = freshRecord(records, 0);
  placeFields<true, 3, placements::kAfb320Header>(record, images, {});
  std::copy_n(record, kAfb320RecordLength, state.headerRecord.begin());
  records.count = 1;
  return true;
}

bool buildTransaction320(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  const MoaImage& moa = images.seqMoaImage;
  if (moa.wasCut<2>() || moa.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  std::array<char, kTransactionAmountWidth> amount{};
  const AmountDigits digits = formatAmount(amount, moa.element<2>());
  if (!digits.plain) return refuse(records, Refusal::kAmountNotPlain);
  if (digits.decimals > kMostDecimals) return refuse(records, Refusal::kTooManyDecimals);
  if (digits.overflow) return refuse(records, Refusal::kAmountTooLarge);
  // One currency per file: the batch's, or else the first one a payment names.
  const CurrencyCode currency = currencyCode(moa.element<3>());
  const CurrencyCode batch = currencyCode(images.linMoaImage.element<3>());
  const CurrencyCode& reference = batch.blank() ? state.firstCurrency : batch;
  if (!currency.blank() && !reference.blank() && currency.text() != reference.text()) {
    return refuse(records, Refusal::kCurrencyMismatch);
  }
  if (const Refusal why = accountRefusal(images.fiiImage); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (state.recordNumber > kLastRecordNumber - 2) {
    return refuse(records, Refusal::kRecordNumbersExhausted);
  }
  if (reference.blank()) state.firstCurrency = currency;

  const char decimals = static_cast<char>('0' + digits.decimals);
  const SixDigits first = sixDigitNumber(++state.recordNumber);
  const WorkedOut payment{.amount = {amount.data(), amount.size()},
                          .decimals = {&decimals, 1},
                          .number = {first.data(), first.size()}};
  placeFields<true, 4, placements::kAfb320Payment>(freshRecord(records, 0), images, payment);
  const SixDigits second = sixDigitNumber(++state.recordNumber);
  placeFields<true, 5, placements::kAfb320Bank>(freshRecord(records, 1), images,
                                                {.number = {second.data(), second.size()}});

  state.paymentSum =
      addAmounts(state.paymentSum, exactAmount({amount.data(), amount.size()}, digits.decimals));
  records.count = 2;
  return true;
}

bool buildTotal320(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  if (images.linMoaImage.wasCut<2>() || images.linMoaImage.wasCut<3>()) {
    return refuse(records, Refusal::kValueCut);
  }
  std::array<char, kTotalAmountWidth> total{};
  const AmountDigits digits = formatAmount(total, images.linMoaImage.element<2>());
  if (!digits.plain && !digits.blank) return refuse(records, Refusal::kAmountNotPlain);
  if (digits.overflow) return refuse(records, Refusal::kAmountTooLarge);
  if (!(exactAmount({total.data(), total.size()}, digits.decimals) == state.paymentSum)) {
    return refuse(records, Refusal::kTotalMismatch);
  }
  if (state.recordNumber >= kLastRecordNumber) {
    return refuse(records, Refusal::kRecordNumbersExhausted);
  }
  char* const record = recordAt(records, 0);
  std::copy(state.headerRecord.begin(), state.headerRecord.end(), record);
  const SixDigits number = sixDigitNumber(++state.recordNumber);
  placeFields<true, 8, placements::kAfb320Total>(
      record, images,
      {.amount = {total.data(), total.size()}, .number = {number.data(), number.size()}});
  records.count = 1;
  return true;
}

}  // namespace remitconv
