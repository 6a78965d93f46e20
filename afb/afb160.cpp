#include "afb/afb160.hpp"

#include <algorithm>

#include "afb/conversions.hpp"

namespace remitconv {

namespace {

constexpr std::int32_t kHeader = 3;
constexpr std::int32_t kPayment = 6;
constexpr std::int32_t kTotal = 8;

constexpr std::int32_t kAmountWidth = 16;

using Record = std::span<char, kAfb160RecordLength>;

void put(Record record, std::int32_t recordType, std::int32_t field, std::string_view value) {
  putField160(record, recordType, field, value, static_cast<std::int32_t>(value.size()));
}

Record freshRecord(BuiltRecords& records) {
  const Record record(records.bytes.data(), kAfb160RecordLength);
  std::fill(record.begin(), record.end(), ' ');
  records.count = 1;
  return record;
}

// Element 2 of the FII (the account number) is used in three pieces: its characters 1 to 5
// (bank code), 6 to 10 (branch code) and 11 to 21 (account).
struct AccountPieces {
  std::string_view bank;
  std::string_view branch;
  std::string_view account;
};

AccountPieces accountPieces(const FiiImage& fii) {
  const std::string_view number = fii.element<2>();
  return {number.substr(0, 5), number.substr(5, 5), number.substr(10, 11)};
}

}  // namespace

bool buildHeader160(ConversionState& state, BuiltRecords& records) {
  const Record record = freshRecord(records);
  std::array<char, 5> date{};
  formatShortDate(date, state.dtmImage.element<2>());
  const FiiImage& fii = state.fiiImage;
  const AccountPieces pieces = accountPieces(fii);
  put(record, kHeader, 1, "03");
  put(record, kHeader, 2, "02");
  put(record, kHeader, 7, {date.data(), date.size()});
  put(record, kHeader, 8, fii.element<3>());
  put(record, kHeader, 9, state.bgmImage.element<5>());
  put(record, kHeader, 12, fii.element<5>().substr(0, 1));
  put(record, kHeader, 14, pieces.branch);
  put(record, kHeader, 15, pieces.account);
  put(record, kHeader, 18, pieces.bank);
  return true;
}

bool buildTransaction160(ConversionState& state, BuiltRecords& records) {
  std::array<char, kAmountWidth> amount{};
  if (formatAmount(amount, state.seqMoaImage.element<2>()).overflow) {
    records.count = 0;
    return false;
  }
  const Record record = freshRecord(records);
  const FiiImage& fii = state.fiiImage;
  const AccountPieces pieces = accountPieces(fii);
  const std::string_view reference = state.rffImage.element<2>();
  put(record, kPayment, 1, "06");
  put(record, kPayment, 2, "02");
  put(record, kPayment, 5, reference);
  put(record, kPayment, 6, fii.element<3>());
  put(record, kPayment, 9, pieces.branch);
  put(record, kPayment, 10, pieces.account);
  put(record, kPayment, 11, {amount.data(), amount.size()});
  put(record, kPayment, 12, reference);
  put(record, kPayment, 13, pieces.bank);
  return true;
}

bool buildTotal160(ConversionState& state, BuiltRecords& records) {
  std::array<char, kAmountWidth> total{};
  if (formatAmount(total, state.linMoaImage.element<2>()).overflow) {
    records.count = 0;
    return false;
  }
  const Record record = freshRecord(records);
  put(record, kTotal, 1, "08");
  put(record, kTotal, 2, "02");
  put(record, kTotal, 6, {total.data(), total.size()});
  return true;
}

}  // namespace remitconv
