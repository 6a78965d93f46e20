#include "afb/afb160.hpp"

#include <algorithm>

#include "afb/place_fields.hpp"
#include "afb/record_forms.hpp"
#include "edifact/byte_copy.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/builder_checks.hpp"
#include "rules/number_forms.hpp"

namespace remitconv {

namespace {

constexpr std::int32_t kAmountWidth = kAfb160AmountWidth;
constexpr std::int32_t kMostDecimals = kAmountWidth;  // AFB 160 states no decimals

char* freshRecord(BuiltRecords& records) {
  char* const record = records.bytes.data();
  fillSpaces<kAfb160RecordLength>(record);
  return record;
}

// The account of an FII (element 2) is used in three pieces: its characters 1 to 5 (bank
// code), 6 to 10 (branch code) and 11 to 21 (account), the pieces of a French RIB.
struct AccountPieces {
  std::string_view bank;
  std::string_view branch;
  std::string_view account;
};

// Cuts the account into its pieces, or says why it cannot be written: it must be a French
// RIB, or a French or Monegasque IBAN carrying one; `compact` holds it without spaces.
Refusal accountPieces(const FiiImage& fii, CompactText& compact, AccountPieces& pieces) {
  const AccountReading account = readAccount(fii, compact);
  if (account.refusal != Refusal::kNone) return account.refusal;
  if (account.iban && account.rib.empty()) return Refusal::kForeignIban;
  if (account.rib.empty()) return ribRefusal(account.ribProblem);
  const std::string_view rib = account.rib;
  pieces = {rib.substr(0, 5), rib.substr(5, 5), rib.substr(10, 11)};
  return Refusal::kNone;
}

// AFB 160 has no currency field: banks read its amounts as euros.
bool inEuro(std::string_view element) {
  if (element == "EUR") return true;  // as most elements write it
  const CurrencyCode currency = currencyCode(element);
  return currency.blank() || currency.text() == "EUR";
}

// Marks a call that built one record, unless the record holds a byte a bank cannot read.
bool handOver(BuiltRecords& records, const char* record) {
  if (holdsUnprintableByte({record, kAfb160RecordLength})) {
    return refuse(records, Refusal::kControlByte);
  }
  records.count = 1;
  return true;
}

}  // namespace

bool buildHeader160(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  if (const Refusal why = orderRefusal(images.bgmImage); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (const Refusal why = headerDateRefusal(images); why != Refusal::kNone) {
    return refuse(records, why);
  }
  // Record 03 states the euro as the file's currency: the ordering account must be held
  // in euros, or not say.
  if (!inEuro(images.batchFiiImage.element<5>())) {
    return refuse(records, Refusal::kAccountNotEuro);
  }
  const std::string_view name = partyName(images.batchFiiImage, images.batchNadImage);
  if (isBlank(name)) return refuse(records, Refusal::kNameBlank);
  CompactText compact;
  AccountPieces pieces;
  if (const Refusal why = accountPieces(images.batchFiiImage, compact, pieces);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  std::array<char, 5> date{};
  formatShortDate(date, executionDate(images));
  WorkedOut worked{.shortDate = {date.data(), date.size()},
                   .ribBank = pieces.bank,
                   .ribBranch = pieces.branch,
                   .ribAccount = pieces.account,
                   .name = name,
                   .charset = state.charset};
  if (refusedForText<placements::kAfb160Header>(images, worked, records)) return false;
  char* const record = freshRecord(records);
  placeFields<placements::kAfb160Header>(record, images, worked);
  return handOver(records, record);
}

[[gnu::flatten]] bool buildTransaction160(const SegmentImages& images, BuilderState& state,
                                          BuiltRecords& records) {
  const MoaImage& moa = images.seqMoaImage;
  if (moa.wasCut<2>() || moa.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  if (!inEuro(moa.element<3>())) return refuse(records, Refusal::kNotEuro);
  std::array<char, kAmountWidth> amount{};
  ExactAmount value;
  if (const Refusal why =
          minorUnitAmount(moa, moa.element<3>(), false, kMostDecimals, amount, value);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  std::string_view name;
  if (const Refusal why = paymentRefusal(images, value, name); why != Refusal::kNone) {
    return refuse(records, why);
  }
  CompactText compact;
  AccountPieces pieces;
  if (const Refusal why = accountPieces(images.fiiImage, compact, pieces); why != Refusal::kNone) {
    return refuse(records, why);
  }
  WorkedOut worked{.amount = {amount.data(), amount.size()},
                   .ribBank = pieces.bank,
                   .ribBranch = pieces.branch,
                   .ribAccount = pieces.account,
                   .name = name,
                   .charset = state.charset};
  if (refusedForText<placements::kAfb160Payment>(images, worked, records)) return false;
  char* const record = freshRecord(records);
  placeFields<placements::kAfb160Payment>(record, images, worked);
  if (placedTextHoldsControlByte<placements::kAfb160Payment>(record)) {
    return refuse(records, Refusal::kControlByte);
  }
  records.count = 1;
  state.paymentSum = addAmounts(state.paymentSum, value);
  return true;
}

bool buildTotal160(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  const MoaImage& moa = images.linMoaImage;
  if (moa.wasCut<2>() || moa.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  if (!inEuro(moa.element<3>())) return refuse(records, Refusal::kNotEuro);
  std::array<char, kAmountWidth> total{};
  ExactAmount value;
  if (const Refusal why = minorUnitAmount(moa, moa.element<3>(), true, kMostDecimals, total, value);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (!(value == state.paymentSum)) return refuse(records, Refusal::kTotalMismatch);
  char* const record = freshRecord(records);
  placeFields<placements::kAfb160Total>(record, images, {.amount = {total.data(), total.size()}});
  records.count = 1;
  return true;
}

}  // namespace remitconv
