/*
 * Turns the segment images into AFB 320 records: a header, a pair of records for each payment and
 * a total. A builder makes its checks first and moves the record number, the payment sum and the
 * kept header only once nothing can refuse any more, so a refused call leaves those three as they
 * were. The header has to be built first, because the total is written over its kept copy. The
 * total comes last, because the batch amount is compared with the sum of the payments handed over.
 */
#include "afb/afb320.hpp"

#include <algorithm>

#include "afb/place_fields.hpp"
#include "afb/record_forms.hpp"
#include "edifact/byte_copy.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/builder_checks.hpp"
#include "rules/number_forms.hpp"

namespace remitconv {

namespace {

constexpr std::int32_t kTransactionAmountWidth = kAfb320AmountWidth;
constexpr std::int32_t kTotalAmountWidth = kAfb320TotalWidth;
constexpr std::int32_t kMostDecimals = kAfb320MostDecimals;
constexpr std::int32_t kTotalMostDecimals = kTotalAmountWidth;  // record 08 states none
constexpr std::size_t kLongestAccount = 34;  // records 03 field 11 and 04 field 5

// Records lie back to back in one buffer, so index 1 starts right after the first record. The
// buffer has room for kMaxRecordsPerCall records; an index beyond that would point past it.
char* recordAt(BuiltRecords& records, std::int32_t index) {
  return records.bytes.data() + static_cast<std::ptrdiff_t>(index) * kAfb320RecordLength;
}

// Fields are placed over spaces, so a byte that no placement writes reads as a space and not as
// what the buffer held before.
char* freshRecord(BuiltRecords& records, std::int32_t index) {
  char* const record = recordAt(records, index);
  fillSpaces<kAfb320RecordLength>(record);
  return record;
}

// A blank country matches neither code and is not domestic here; a caller that wants it to count
// as French must test for it, as the header does.
bool isDomestic(std::string_view country) {
  const std::string_view code = trimmed(country);
  return code == "FR" || code == "MC";
}

// Why an account of an FII cannot be written, or kNone: AFB 320 takes any account but none,
// an IBAN that fails its checks, or a French one (domestic) that is no RIB; IBANs and RIBs
// without spaces, and no longer than its field.
Refusal accountRefusal(const FiiImage& fii, bool domestic, CompactText& compact,
                       std::string_view& written) {
  const AccountReading account = readAccount(fii, compact);
  if (account.blank) return Refusal::kAccountBlank;
  if (account.refusal != Refusal::kNone) return account.refusal;
  // A plain account number passes for a country abroad, but in France or Monaco it must read as a
  // RIB.
  if (!account.iban && account.rib.empty() && domestic) return ribRefusal(account.ribProblem);
  if (account.written.size() > kLongestAccount) return Refusal::kAccountTooLong;
  // Set only on success. The view may point into compact, so the caller has to keep compact alive
  // until the fields are placed.
  written = account.written;
  return Refusal::kNone;
}

// The beneficiary's country, placed in record 04 (the NAD's, else the FII's) and record 05
// (the FII's, else the NAD's): each one given must be two letters, and one must be.
Refusal countryRefusal(const SegmentImages& images) {
  const std::string_view address = images.nadImage.element<24>();
  const std::string_view bank = images.fiiImage.element<14>();
  // A malformed country is refused even when the other one is good, since each record prefers a
  // different source.
  if (!isCountryAcceptable(address) || !isCountryAcceptable(bank)) {
    return Refusal::kCountryMalformed;
  }
  return isBlank(address) && isBlank(bank) ? Refusal::kCountryBlank : Refusal::kNone;
}

// The country of record 04: the NAD's, else the FII's.
std::string_view beneficiaryCountry(const SegmentImages& images) {
  const std::string_view address = images.nadImage.element<24>();
  return isBlank(address) ? images.fiiImage.element<14>() : address;
}

}  // namespace

bool buildHeader320(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  // The refusal alone does not tell which value was cut, so the element is named with it.
  if (images.linMoaImage.wasCut<3>()) {
    return refuse(records, Refusal::kValueCut, {ImageName::kBatchMoa, 3});
  }
  if (const Refusal why = orderRefusal(images.bgmImage); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (const Refusal why = headerDateRefusal(images); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (!isIsoCurrency(images.linMoaImage.element<3>())) {
    return refuse(records, Refusal::kNotIsoCurrency);
  }
  const FiiImage& fii = images.batchFiiImage;
  // Record 03 states the account's currency as given: a code of ISO 4217, or none.
  if (fii.wasCut<5>()) return refuse(records, Refusal::kValueCut, {ImageName::kBatchFii, 5});
  if (!isBlank(fii.element<5>()) && !isIsoCurrency(fii.element<5>())) {
    return refuse(records, Refusal::kAccountCurrencyNotIso);
  }
  const std::string_view name = partyName(fii, images.batchNadImage);
  if (isBlank(name)) return refuse(records, Refusal::kNameBlank);
  CompactText compact;
  std::string_view account;
  // With no country given, an account that is not an IBAN must be a RIB.
  const bool domestic = isBlank(fii.element<14>()) || isDomestic(fii.element<14>());
  if (const Refusal why = accountRefusal(fii, domestic, compact, account); why != Refusal::kNone) {
    return refuse(records, why);
  }
  // Record 03 field 9 takes the BIC whatever the code list says: never a part of one.
  if (fii.wasCut<6>()) return refuse(records, Refusal::kBicCut);
  if (!isBlank(fii.element<6>()) && !isBicShaped(fii.element<6>())) {
    return refuse(records, Refusal::kBicMalformed);
  }
  WorkedOut worked{.name = name, .account = account, .charset = state.charset};
  if (refusedForText<placements::kAfb320Header>(images, worked, records)) return false;
  char* const record = freshRecord(records, 0);
  placeFields<placements::kAfb320Header>(record, images, worked);
  if (holdsUnprintableByte({record, kAfb320RecordLength})) {
    return refuse(records, Refusal::kControlByte);
  }
  // Kept only after the byte check, so a refused header never becomes the base of the total.
  std::copy_n(record, kAfb320RecordLength, state.fixed.header.begin());
  records.count = 1;
  return true;
}

[[gnu::flatten]] bool buildTransaction320(const SegmentImages& images, BuilderState& state,
                                          BuiltRecords& records) {
  const MoaImage& moa = images.seqMoaImage;
  if (moa.wasCut<2>() || moa.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  // One currency per file, the batch's: a payment names it or none. Most payments write it
  // as the batch does, slot for slot.
  const std::string_view named = moa.element<3>();
  const std::string_view batch = images.linMoaImage.element<3>();
  // The plain comparison spares most payments the parsing. In a EUR batch a payment with a blank
  // currency goes on, and one in USD is refused.
  if (named != batch) {
    const CurrencyCode currency = currencyCode(named);
    if (!currency.blank() && !sameCurrency(currency, currencyCode(batch))) {
      return refuse(records, Refusal::kCurrencyMismatch);
    }
  }
  std::array<char, kTransactionAmountWidth> amount{};
  ExactAmount value;
  // The batch's minor unit, for the digits and for the decimals record 04 states.
  const std::int32_t exponent = currencyExponent(batch);
  if (const Refusal why = minorUnitAmount(moa, exponent, false, kMostDecimals, amount, value);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  std::string_view name;
  if (const Refusal why = paymentRefusal(images, value, name); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (const Refusal why = countryRefusal(images); why != Refusal::kNone) {
    return refuse(records, why);
  }
  CompactText compact;
  std::string_view account;
  // The address decides before the bank: a beneficiary in DE with a bank in FR may have an account
  // that is no RIB. The country check above has already ruled out that both are blank.
  if (const Refusal why =
          accountRefusal(images.fiiImage, isDomestic(beneficiaryCountry(images)), compact, account);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (whenHolds(When::kBankByBic, images)) {
    if (images.fiiImage.wasCut<6>()) return refuse(records, Refusal::kBicCut);
    if (!isBicShaped(images.fiiImage.element<6>())) return refuse(records, Refusal::kBicMalformed);
  }
  // Both records need a number. From 999997 the pair gets 999998 and 999999; from 999998 the call
  // is refused, as only one number is left.
  if (state.fixed.recordNumber > kLastRecordNumber - 2) {
    return refuse(records, Refusal::kRecordNumbersExhausted);
  }

  // One character holds the decimals, so the exponent has to be 0 to 9: an exponent of 2 gives
  // '2'.
  const char decimals = static_cast<char>('0' + exponent);
  // The digits are worked out anew only when they belong to another record number; otherwise the
  // last payment left them ready to count on.
  if (state.fixed.digitsOf != state.fixed.recordNumber) {
    state.fixed.digits = sixDigitNumber(state.fixed.recordNumber);
    state.fixed.digitsOf = state.fixed.recordNumber;
  }
  // After record 000005 the pair becomes 000006 and 000007. The state still holds the old number,
  // so a refusal below uses up none.
  const SixDigits first = nextSixDigits(state.fixed.digits);
  const SixDigits second = nextSixDigits(first);
  WorkedOut payment{.amount = {amount.data(), amount.size()},
                    .decimals = {&decimals, 1},
                    .number = {first.data(), first.size()},
                    .name = name,
                    .account = account,
                    .charset = state.charset};
  // The conditions of both records' placements, read once.
  const std::uint32_t holding = conditionsHolding(images);
  WorkedOut bank{.number = {second.data(), second.size()}, .charset = state.charset};
  // Both texts are checked before either record is placed; refusedForText has already marked the
  // refusal in records.
  if (refusedForText<placements::kAfb320Payment>(images, payment, records, holding) ||
      refusedForText<placements::kAfb320Bank>(images, bank, records, holding)) {
    return false;
  }
  placeFields<placements::kAfb320Payment>(freshRecord(records, 0), images, payment, holding);
  placeFields<placements::kAfb320Bank>(freshRecord(records, 1), images, bank, holding);
  // One look over both records.
  scan::ControlLook look;
  lookAtPlacedText<placements::kAfb320Payment>(recordAt(records, 0), look);
  lookAtPlacedText<placements::kAfb320Bank>(recordAt(records, 1), look);
  if (look.holds()) return refuse(records, Refusal::kControlByte);

  // Past the last refusal: number, digits and sum move together, and digitsOf must match
  // recordNumber for the next payment to reuse the digits.
  state.fixed.recordNumber += 2;
  state.fixed.digits = second;
  state.fixed.digitsOf = state.fixed.recordNumber;
  state.paymentSum = addAmounts(state.paymentSum, value);
  records.count = 2;
  return true;
}

bool buildTotal320(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  const MoaImage& moa = images.linMoaImage;
  if (moa.wasCut<2>() || moa.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  std::array<char, kTotalAmountWidth> total{};
  ExactAmount value;
  // The true lets a blank batch total stand for zero, which a payment's amount may not do.
  if (const Refusal why =
          minorUnitAmount(moa, moa.element<3>(), true, kTotalMostDecimals, total, value);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  // A refused payment never joined the sum, so a batch total that counts it fails here.
  if (!(value == state.paymentSum)) return refuse(records, Refusal::kTotalMismatch);
  if (state.fixed.recordNumber >= kLastRecordNumber) {
    return refuse(records, Refusal::kRecordNumbersExhausted);
  }
  // No filling with spaces is needed, as the header copy covers the whole record. What the total's
  // placements do not overwrite stays as the header had it.
  char* const record = recordAt(records, 0);
  std::copy_n(state.fixed.header.begin(), kAfb320RecordLength, record);
  // Counted up first, so the total gets the number after the last record: 000008 after 000007.
  const SixDigits number = sixDigitNumber(++state.fixed.recordNumber);
  placeFields<placements::kAfb320Total>(
      record, images,
      {.amount = {total.data(), total.size()}, .number = {number.data(), number.size()}});
  records.count = 1;
  return true;
}

}  // namespace remitconv
