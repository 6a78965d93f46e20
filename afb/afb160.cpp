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

template <std::int32_t recordType, std::int32_t field>
void put(Record record, std::string_view value) {
  placeField160<recordType, field>(record, value, static_cast<std::int32_t>(value.size()));
}

Record freshRecord(BuiltRecords& records) {
  const Record record(records.bytes.data(), kAfb160RecordLength);
  std::fill(record.begin(), record.end(), ' ');
  records.count = 1;
  return record;
}

// Element 2 of the FII (the account number) is used in three pieces: its characters 1 to 5
// (bank code), 6 to 10 (branch code) and 11 to 21 (account), the pieces of a French RIB.
struct AccountPieces {
  std::string_view bank;
  std::string_view branch;
  std::string_view account;
};

constexpr std::size_t kIbanLength = 27;  // a French or Monegasque IBAN
constexpr std::size_t kRibOffset = 4;    // country code and check digits come first
constexpr std::size_t kRibLength = 23;

bool isUpperLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Cuts the account into its pieces. An IBAN (two letters, two digits) carries the RIB
// after its first four characters when it is French or Monegasque, which `compact` then
// holds without spaces; any other IBAN has no RIB, and the result is false.
bool accountPieces(const FiiImage& fii, std::array<char, 35>& compact, AccountPieces& pieces) {
  std::string_view number = fii.element<2>();
  const std::string_view value = number.substr(0, number.find_last_not_of(' ') + 1);
  if (value.size() >= 4 && isUpperLetter(value[0]) && isUpperLetter(value[1]) &&
      isDigit(value[2]) && isDigit(value[3])) {
    std::size_t length = 0;
    for (const char c : value) {
      if (c != ' ') compact[length++] = c;
    }
    const std::string_view iban(compact.data(), length);
    const std::string_view country = iban.substr(0, 2);
    if (iban.size() != kIbanLength || (country != "FR" && country != "MC")) return false;
    number = iban.substr(kRibOffset, kRibLength);
  }
  pieces = {number.substr(0, 5), number.substr(5, 5), number.substr(10, 11)};
  return true;
}

// The amount of an MOA image as 16 digits in the minor unit of its currency; its value
// goes to `value`. False with the reason when it cannot be written so.
bool minorUnitAmount(const MoaImage& moa, bool blankIsZero, std::array<char, kAmountWidth>& digits,
                     ExactAmount& value, Refusal& why) {
  const AmountDigits amount = formatAmount(digits, moa.element<2>());
  why = Refusal::kAmountNotPlain;
  if (!amount.plain && !(blankIsZero && amount.blank)) return false;
  why = Refusal::kAmountTooLarge;
  if (amount.overflow) return false;
  why = Refusal::kNotInMinorUnits;
  const std::int32_t exponent = currencyExponent(moa.element<3>());
  if (!toMinorUnits(digits, amount.decimals, exponent)) return false;
  value = exactAmount({digits.data(), digits.size()}, exponent);
  return true;
}

}  // namespace

bool buildHeader160(const SegmentImages& images, BuilderState& /*state*/, BuiltRecords& records) {
  const FiiImage& fii = images.fiiImage;
  std::array<char, 35> compact{};
  AccountPieces pieces;
  if (!accountPieces(fii, compact, pieces)) return refuse(records, Refusal::kForeignIban);
  const Record record = freshRecord(records);
  std::array<char, 5> date{};
  formatShortDate(date, images.dtmImage.element<2>());
  put<kHeader, 1>(record, "03");
  put<kHeader, 2>(record, "02");
  put<kHeader, 7>(record, {date.data(), date.size()});
  put<kHeader, 8>(record, fii.element<3>());
  put<kHeader, 9>(record, images.bgmImage.element<5>());
  put<kHeader, 12>(record, fii.element<5>().substr(0, 1));
  put<kHeader, 14>(record, pieces.branch);
  put<kHeader, 15>(record, pieces.account);
  put<kHeader, 18>(record, pieces.bank);
  return true;
}

bool buildTransaction160(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  std::array<char, kAmountWidth> amount{};
  ExactAmount value;
  Refusal why = Refusal::kNone;
  if (!minorUnitAmount(images.seqMoaImage, false, amount, value, why)) {
    return refuse(records, why);
  }
  const FiiImage& fii = images.fiiImage;
  std::array<char, 35> compact{};
  AccountPieces pieces;
  if (!accountPieces(fii, compact, pieces)) return refuse(records, Refusal::kForeignIban);
  const Record record = freshRecord(records);
  const std::string_view reference = images.rffImage.element<2>();
  put<kPayment, 1>(record, "06");
  put<kPayment, 2>(record, "02");
  put<kPayment, 5>(record, reference);
  put<kPayment, 6>(record, fii.element<3>());
  put<kPayment, 9>(record, pieces.branch);
  put<kPayment, 10>(record, pieces.account);
  put<kPayment, 11>(record, {amount.data(), amount.size()});
  put<kPayment, 12>(record, reference);
  put<kPayment, 13>(record, pieces.bank);
  state.paymentSum = addAmounts(state.paymentSum, value);
  return true;
}

bool buildTotal160(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  std::array<char, kAmountWidth> total{};
  ExactAmount value;
  Refusal why = Refusal::kNone;
  if (!minorUnitAmount(images.linMoaImage, true, total, value, why)) return refuse(records, why);
  if (!(value == state.paymentSum)) return refuse(records, Refusal::kTotalMismatch);
  const Record record = freshRecord(records);
  put<kTotal, 1>(record, "08");
  put<kTotal, 2>(record, "02");
  put<kTotal, 6>(record, {total.data(), total.size()});
  return true;
}

}  // namespace remitconv
