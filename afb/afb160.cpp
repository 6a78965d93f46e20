#include "afb/afb160.hpp"

#include <algorithm>

#include "afb/bank_accounts.hpp"
#include "afb/number_forms.hpp"
#include "afb/place_fields.hpp"

namespace remitconv {

namespace {

constexpr std::int32_t kAmountWidth = 16;

char* freshRecord(BuiltRecords& records) {
  char* const record = records.bytes.data();
  std::fill_n(record, kAfb160RecordLength, ' ');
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

// Cuts the account into its pieces, or says why it cannot be written. An IBAN (two
// letters, two digits) must pass its check and be French or Monegasque: its RIB follows
// its first four characters, and `compact` holds it without spaces. Any other value must
// be a RIB itself. The RIB's key, when it has one, must hold.
Refusal accountPieces(const FiiImage& fii, CompactText& compact, AccountPieces& pieces) {
  if (fii.wasCut<2>()) return Refusal::kValueCut;
  std::string_view rib = accountValue(fii.element<2>());
  if (looksLikeIban(rib)) {
    compact = withoutSpaces(rib);
    const std::string_view iban = compact.text();
    if (!ibanCheckHolds(iban)) return Refusal::kIbanCheckFails;
    const std::string_view country = iban.substr(0, 2);
    if (iban.size() != kIbanLength || (country != "FR" && country != "MC")) {
      return Refusal::kForeignIban;
    }
    rib = iban.substr(kRibOffset, kRibLength);
  }
  switch (checkRib(rib)) {
    case RibProblem::kNotRib:
      return Refusal::kNotRib;
    case RibProblem::kWrongKey:
      return Refusal::kRibKeyWrong;
    case RibProblem::kNone:
      break;
  }
  pieces = {rib.substr(0, 5), rib.substr(5, 5), rib.substr(10, 11)};
  return Refusal::kNone;
}

// AFB 160 has no currency field: banks read its amounts as euros.
bool inEuro(const MoaImage& moa) {
  const CurrencyCode currency = currencyCode(moa.element<3>());
  return currency.blank() || currency.text() == "EUR";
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
  if (checkCalendarDate(images.dtmImage.element<2>()) != DateProblem::kNone) {
    return refuse(records, Refusal::kNotDate);
  }
  CompactText compact;
  AccountPieces pieces;
  if (const Refusal why = accountPieces(images.fiiImage, compact, pieces); why != Refusal::kNone) {
    return refuse(records, why);
  }
  std::array<char, 5> date{};
  formatShortDate(date, images.dtmImage.element<2>());
  placeFields<false, 3, placements::kAfb160Header>(freshRecord(records), images,
                                                   {.shortDate = {date.data(), date.size()},
                                                    .ribBank = pieces.bank,
                                                    .ribBranch = pieces.branch,
                                                    .ribAccount = pieces.account});
  return true;
}

bool buildTransaction160(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  const MoaImage& moa = images.seqMoaImage;
  if (moa.wasCut<2>() || moa.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  if (!inEuro(moa)) return refuse(records, Refusal::kNotEuro);
  std::array<char, kAmountWidth> amount{};
  ExactAmount value;
  Refusal why = Refusal::kNone;
  if (!minorUnitAmount(moa, false, amount, value, why)) return refuse(records, why);
  CompactText compact;
  AccountPieces pieces;
  why = accountPieces(images.fiiImage, compact, pieces);
  if (why != Refusal::kNone) return refuse(records, why);
  placeFields<false, 6, placements::kAfb160Payment>(freshRecord(records), images,
                                                    {.amount = {amount.data(), amount.size()},
                                                     .ribBank = pieces.bank,
                                                     .ribBranch = pieces.branch,
                                                     .ribAccount = pieces.account});
  state.paymentSum = addAmounts(state.paymentSum, value);
  return true;
}

bool buildTotal160(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  const MoaImage& moa = images.linMoaImage;
  if (moa.wasCut<2>() || moa.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  if (!inEuro(moa)) return refuse(records, Refusal::kNotEuro);
  std::array<char, kAmountWidth> total{};
  ExactAmount value;
  Refusal why = Refusal::kNone;
  if (!minorUnitAmount(moa, true, total, value, why)) return refuse(records, why);
  if (!(value == state.paymentSum)) return refuse(records, Refusal::kTotalMismatch);
  placeFields<false, 8, placements::kAfb160Total>(freshRecord(records), images,
                                                  {.amount = {total.data(), total.size()}});
  return true;
}

}  // namespace remitconv
