#include "afb/afb320.hpp"

#include <algorithm>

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

// Places a value with the length it offers (the builders' fields always exist).
void put(Record record, std::int32_t recordType, std::int32_t field, std::string_view value) {
  putField320(record, recordType, field, value, static_cast<std::int32_t>(value.size()));
}

void put(Record record, std::int32_t recordType, std::int32_t field, std::string_view value,
         std::int32_t length) {
  putField320(record, recordType, field, value, length);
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
void putRecordStart(Record record, std::int32_t recordType, std::string_view code,
                    std::int32_t number) {
  put(record, recordType, 1, code);
  put(record, recordType, 2, "PI");
  put(record, recordType, 3, formatSequenceNumber(number).text(), 6);
}

// Record 05 fields 5 and 6: the beneficiary's bank, by BIC when the FII says so
// (code list 25, agency 5), otherwise by its name and place or branch.
void putBeneficiaryBank(Record record, const FiiImage& fii) {
  if (fii.element<7>() == "25 " && fii.element<8>() == "5  ") {
    put(record, kPaymentSecond, 6, fii.element<6>());
    return;
  }
  put(record, kPaymentSecond, 5, fii.element<12>(), 35);
  if (fii.element<9>().front() != ' ') {
    put(record, kPaymentSecond, 5, fii.element<9>());
  } else {
    put(record, kPaymentSecond, 5, fii.element<13>());
  }
}

}  // namespace

bool buildHeader320(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  const Record record = freshRecord(records, 0);
  const std::string_view date = images.dtmImage.element<2>();
  const FiiImage& fii = images.fiiImage;
  put(record, kHeader, 1, "03");
  put(record, kHeader, 2, "PI");
  put(record, kHeader, 3, "000001");
  put(record, kHeader, 4, date, 8);
  put(record, kHeader, 5, fii.element<3>());
  put(record, kHeader, 8, images.bgmImage.element<5>(), 16);
  put(record, kHeader, 9, fii.element<6>());
  put(record, kHeader, 10, "0");
  put(record, kHeader, 11, fii.element<2>(), 34);
  put(record, kHeader, 12, fii.element<5>());
  put(record, kHeader, 18, "1");
  put(record, kHeader, 19, "1");
  put(record, kHeader, 20, date, 8);
  put(record, kHeader, 21, images.linMoaImage.element<3>());
  std::copy(record.begin(), record.end(), state.headerRecord.begin());
  records.count = 1;
  return true;
}

bool buildTransaction320(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  std::array<char, kTransactionAmountWidth> amount{};
  const AmountDigits digits = formatAmount(amount, images.seqMoaImage.element<2>());
  if (!digits.plain) return refuse(records, Refusal::kAmountNotPlain);
  if (digits.decimals > kMostDecimals) return refuse(records, Refusal::kTooManyDecimals);
  if (digits.overflow) return refuse(records, Refusal::kAmountTooLarge);
  if (state.recordNumber > kLastRecordNumber - 2) {
    return refuse(records, Refusal::kRecordNumbersExhausted);
  }
  const FiiImage& fii = images.fiiImage;
  const NadImage& nad = images.nadImage;

  const Record first = freshRecord(records, 0);
  putRecordStart(first, kPaymentFirst, "04", ++state.recordNumber);
  put(first, kPaymentFirst, 4, "0");
  put(first, kPaymentFirst, 5, fii.element<2>(), 34);
  put(first, kPaymentFirst, 6, fii.element<3>());
  put(first, kPaymentFirst, 9, nad.element<24>(), 2);
  put(first, kPaymentFirst, 10, images.rffImage.element<2>(), 16);
  put(first, kPaymentFirst, 11, "T");
  put(first, kPaymentFirst, 13, {amount.data(), amount.size()});
  put(first, kPaymentFirst, 14, formatDecimalsCount(digits.decimals).text(), 1);

  const Record second = freshRecord(records, 1);
  putRecordStart(second, kPaymentSecond, "05", ++state.recordNumber);
  putBeneficiaryBank(second, fii);
  const std::string_view country =
      fii.element<14>().front() != ' ' ? fii.element<14>() : nad.element<24>();
  put(second, kPaymentSecond, 7, country, 2);

  state.paymentSum =
      addAmounts(state.paymentSum, exactAmount({amount.data(), amount.size()}, digits.decimals));
  records.count = 2;
  return true;
}

bool buildTotal320(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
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
  putRecordStart(record, kTotal, "08", ++state.recordNumber);
  blankField320(record, kTotal, 5, 140);
  blankField320(record, kTotal, 8, 11);
  blankField320(record, kTotal, 14, 49);
  put(record, kTotal, 13, {total.data(), total.size()});
  records.count = 1;
  return true;
}

}  // namespace remitconv
