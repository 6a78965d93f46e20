#include "afb/afb320.hpp"

#include <algorithm>

#include "afb/bank_accounts.hpp"
#include "afb/conversions.hpp"

namespace remitconv {

namespace {

constexpr std::int32_t kHeader = 3;
constexpr std::int32_t kPaymentFirst = 4;
constexpr std::int32_t kPaymentSecond = 5;
constexpr std::int32_t kTotal = 8;

constexpr std::int32_t kTransactionAmountWidth = 14;
constexpr std::int32_t kTotalAmountWidth = 18;
constexpr std::int32_t kMostDecimals = 9;  // record 04 states the decimals in one digit

using Record = std::span<char, kAfb320RecordLength>;

// Places a value with the length it offers (the builders' fields always exist), or with
// at most length characters of it.
template <std::int32_t recordType, std::int32_t field>
void put(Record record, std::string_view value) {
  placeField320<recordType, field>(record, value, static_cast<std::int32_t>(value.size()));
}

template <std::int32_t recordType, std::int32_t field>
void put(Record record, std::string_view value, std::int32_t length) {
  placeField320<recordType, field>(record, value, length);
}

Record recordAt(BuiltRecords& records, std::int32_t index) {
  return Record(records.bytes.data() + static_cast<std::ptrdiff_t>(index) * kAfb320RecordLength,
                kAfb320RecordLength);
}

Record freshRecord(BuiltRecords& records, std::int32_t index) {
  const Record record = recordAt(records, index);
  std::fill(record.begin(), record.end(), ' ');
  return record;
}

// Fields 1 to 3 of every record: its code, "PI" and the running number.
template <std::int32_t recordType>
void putRecordStart(Record record, std::string_view code, std::int32_t number) {
  put<recordType, 1>(record, code);
  put<recordType, 2>(record, "PI");
  if (number >= 0 && number <= kLastRecordNumber) {  // always, as the builders refuse first
    const SixDigits digits = sixDigitNumber(number);
    put<recordType, 3>(record, {digits.data(), digits.size()});
  } else {
    put<recordType, 3>(record, formatSequenceNumber(number).text(), 6);
  }
}

// Record 05 fields 5 and 6: the beneficiary's bank, by BIC when the FII says so
// (code list 25, agency 5), otherwise by its name and place or branch.
void putBeneficiaryBank(Record record, const FiiImage& fii) {
  if (fii.element<7>() == "25 " && fii.element<8>() == "5  ") {
    put<kPaymentSecond, 6>(record, fii.element<6>());
    return;
  }
  put<kPaymentSecond, 5>(record, fii.element<12>(), 35);
  if (fii.element<9>().front() != ' ') {
    put<kPaymentSecond, 5>(record, fii.element<9>());
  } else {
    put<kPaymentSecond, 5>(record, fii.element<13>());
  }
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
  const std::string_view date = images.dtmImage.element<2>();
  const FiiImage& fii = images.fiiImage;
  if (images.linMoaImage.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  if (checkCalendarDate(date) != DateProblem::kNone) return refuse(records, Refusal::kNotDate);
  if (const Refusal why = accountRefusal(fii); why != Refusal::kNone) return refuse(records, why);
  const Record record = freshRecord(records, 0);
  put<kHeader, 1>(record, "03");
  put<kHeader, 2>(record, "PI");
  put<kHeader, 3>(record, "000001");
  put<kHeader, 4>(record, date, 8);
  put<kHeader, 5>(record, fii.element<3>());
  put<kHeader, 8>(record, images.bgmImage.element<5>(), 16);
  put<kHeader, 9>(record, fii.element<6>());
  put<kHeader, 10>(record, "0");
  put<kHeader, 11>(record, fii.element<2>(), 34);
  put<kHeader, 12>(record, fii.element<5>());
  put<kHeader, 18>(record, "1");
  put<kHeader, 19>(record, "1");
  put<kHeader, 20>(record, date, 8);
  put<kHeader, 21>(record, images.linMoaImage.element<3>());
  std::copy(record.begin(), record.end(), state.headerRecord.begin());
  records.count = 1;
  return true;
}

bool buildTransaction320(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  const MoaImage& moa = images.seqMoaImage;
  const FiiImage& fii = images.fiiImage;
  const NadImage& nad = images.nadImage;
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
  if (const Refusal why = accountRefusal(fii); why != Refusal::kNone) return refuse(records, why);
  if (state.recordNumber > kLastRecordNumber - 2) {
    return refuse(records, Refusal::kRecordNumbersExhausted);
  }
  if (reference.blank()) state.firstCurrency = currency;

  const Record first = freshRecord(records, 0);
  putRecordStart<kPaymentFirst>(first, "04", ++state.recordNumber);
  put<kPaymentFirst, 4>(first, "0");
  put<kPaymentFirst, 5>(first, fii.element<2>(), 34);
  put<kPaymentFirst, 6>(first, fii.element<3>());
  put<kPaymentFirst, 9>(first, nad.element<24>(), 2);
  put<kPaymentFirst, 10>(first, images.rffImage.element<2>(), 16);
  put<kPaymentFirst, 11>(first, "T");
  put<kPaymentFirst, 13>(first, {amount.data(), amount.size()});
  put<kPaymentFirst, 14>(first, formatDecimalsCount(digits.decimals).text(), 1);

  const Record second = freshRecord(records, 1);
  putRecordStart<kPaymentSecond>(second, "05", ++state.recordNumber);
  putBeneficiaryBank(second, fii);
  const std::string_view country =
      fii.element<14>().front() != ' ' ? fii.element<14>() : nad.element<24>();
  put<kPaymentSecond, 7>(second, country, 2);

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
  const Record record = recordAt(records, 0);
  std::copy(state.headerRecord.begin(), state.headerRecord.end(), record.begin());
  putRecordStart<kTotal>(record, "08", ++state.recordNumber);
  blankField320(record, kTotal, 5, 140);
  blankField320(record, kTotal, 8, 11);
  blankField320(record, kTotal, 14, 49);
  put<kTotal, 13>(record, {total.data(), total.size()});
  records.count = 1;
  return true;
}

}  // namespace remitconv
