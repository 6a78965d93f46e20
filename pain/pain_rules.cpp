#include "pain/pain_rules.hpp"

#include <array>
#include <string>

#include "rules/bank_accounts.hpp"
#include "rules/number_forms.hpp"

namespace remitconv::pain {

namespace {

constexpr std::array<std::string_view, 41> kSepaCountries = {
    "AD", "AL", "AT", "BE", "BG", "CH", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR",
    "GB", "GI", "GR", "HR", "HU", "IE", "IS", "IT", "LI", "LT", "LU", "LV", "MC", "MD",
    "ME", "MK", "MT", "NL", "NO", "PL", "PT", "RO", "SE", "SI", "SK", "SM", "VA"};

constexpr std::int32_t kMostDecimals = kPainMostDecimals;

bool isIso9362Bic(std::string_view bic) {
  const char location = bic.size() > 7 ? bic[6] : '\0';
  const char second = bic.size() > 7 ? bic[7] : '\0';
  return location != '0' && location != '1' && second != 'O';
}

// A party's FII: its name, account, BIC and country. A BIC is written for both agents
// whenever the FII gives one (whatever its code list says), so it is never a cut one.
Refusal partyRefusal(const FiiImage& fii, std::string_view name, bool iso9362Bics) {
  if (isBlank(name)) return Refusal::kNameBlank;
  if (!fii.wasCut<2>() && trimmed(fii.element<2>()).empty()) return Refusal::kAccountBlank;
  CompactText compact;
  const AccountReading account = readAccount(fii, compact);
  if (account.refusal != Refusal::kNone) return account.refusal;
  // pain.001 writes an account as Max34Text, the length of the longest IBAN.
  if (account.written.size() > kLongestIban) return Refusal::kAccountTooLong;
  if (holdsControlByte(account.written)) return Refusal::kControlByte;
  if (fii.wasCut<6>()) return Refusal::kBicCut;
  const std::string_view bic = trimmed(fii.element<6>());
  if (!bic.empty() && (!isBicShaped(bic) || (iso9362Bics && !isIso9362Bic(bic)))) {
    return Refusal::kBicMalformed;
  }
  if (!isCountryAcceptable(fii.element<14>())) return Refusal::kCountryMalformed;
  return Refusal::kNone;
}

bool digitsIn(std::string_view text, std::size_t at, int most) {
  if (text.size() < at + 2 || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
      text[at + 1] > '9') {
    return false;
  }
  return (text[at] - '0') * 10 + (text[at + 1] - '0') <= most;
}

template <bool sepa, bool iso9362Bics>
bool buildHeader(const SegmentImages& images, BuilderState& /*state*/, BuiltRecords& records) {
  records.count = 0;
  if (const Refusal why = orderRefusal(images.bgmImage); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (const Refusal why = headerDateRefusal(images); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (!hasValidTime(images.dtmImage)) return refuse(records, Refusal::kNotDate);
  const std::string_view name = partyName(images.batchFiiImage, images.batchNadImage);
  if (const Refusal why = partyRefusal(images.batchFiiImage, name, iso9362Bics);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (!isCountryAcceptable(images.batchNadImage.element<24>())) {
    return refuse(records, Refusal::kCountryMalformed);
  }
  if (sepa && !isSepaAccount(images.batchFiiImage)) return refuse(records, Refusal::kNotSepa);
  return true;
}

template <bool sepa, bool iso9362Bics>
bool buildPayment(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  records.count = 0;
  const MoaImage& moa = images.seqMoaImage;
  if (moa.wasCut<2>() || moa.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  if (!isIsoCurrency(moa.element<3>())) return refuse(records, Refusal::kNotIsoCurrency);
  MoaAmountDigits digits{};
  ExactAmount value;
  if (const Refusal why =
          minorUnitAmount(moa, moa.element<3>(), false, kMostDecimals, digits, value);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  std::string_view name;
  if (const Refusal why = paymentRefusal(images, value, name); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (const Refusal why = partyRefusal(images.fiiImage, name, iso9362Bics); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (!isCountryAcceptable(images.nadImage.element<24>())) {
    return refuse(records, Refusal::kCountryMalformed);
  }
  if (sepa && !isSepaPayment(images)) return refuse(records, Refusal::kNotSepa);
  state.paymentSum = addAmounts(state.paymentSum, value);
  records.payment = {.amount = value,
                     .decimals = currencyExponent(moa.element<3>()),
                     .currency = trimmed(moa.element<3>())};
  return true;
}

// The batch's declared total (its MOA; none declares zero) against the sum of its payments.
bool buildTotal(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  records.count = 0;
  const MoaImage& moa = images.linMoaImage;
  if (moa.wasCut<2>() || moa.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  MoaAmountDigits digits{};
  const AmountDigits amount = formatAmount(digits, moa.element<2>());
  if (!amount.plain && !amount.blank) return refuse(records, Refusal::kAmountNotPlain);
  if (amount.overflow) return refuse(records, Refusal::kAmountTooLarge);
  const ExactAmount declared =
      amount.blank ? ExactAmount{} : exactAmount({digits.data(), digits.size()}, amount.decimals);
  if (!(declared == state.paymentSum)) return refuse(records, Refusal::kTotalMismatch);
  return true;
}

template <bool sepa, bool iso9362Bics>
constexpr RecordFormat kRecords{buildHeader<sepa, iso9362Bics>, buildPayment<sepa, iso9362Bics>,
                                buildTotal, 0, true};

}  // namespace

bool isSepaCountry(std::string_view country) {
  for (const std::string_view known : kSepaCountries) {
    if (known == country) return true;
  }
  return false;
}

bool isSepaAccount(const FiiImage& fii) {
  CompactText compact;
  const AccountReading account = readAccount(fii, compact);
  return account.refusal == Refusal::kNone && account.iban &&
         isSepaCountry(account.written.substr(0, 2));
}

bool isSepaPayment(const SegmentImages& images) {
  const MoaImage& moa = images.seqMoaImage;
  if (trimmed(moa.element<3>()) != "EUR") return false;
  MoaAmountDigits digits{};
  ExactAmount value;
  return minorUnitAmount(moa, moa.element<3>(), false, 2, digits, value) == Refusal::kNone &&
         isSepaAccount(images.fiiImage);
}

bool buildPainHeader(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  return buildHeader<false, false>(images, state, records);
}
bool buildPainPayment(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  return buildPayment<false, false>(images, state, records);
}
bool buildPainTotal(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  return buildTotal(images, state, records);
}

const RecordFormat& painRecords(bool sepa, bool iso9362Bics) {
  if (sepa) return iso9362Bics ? kRecords<true, true> : kRecords<true, false>;
  return iso9362Bics ? kRecords<false, true> : kRecords<false, false>;
}

bool hasValidTime(const DtmImage& dtm) {
  const std::string_view format = trimmed(dtm.element<3>());
  const std::string_view value = trimmed(dtm.element<2>());
  if (format == "203")
    return value.size() == 12 && digitsIn(value, 8, 23) && digitsIn(value, 10, 59);
  if (format == "204") {
    return value.size() == 14 && digitsIn(value, 8, 23) && digitsIn(value, 10, 59) &&
           digitsIn(value, 12, 59);
  }
  return true;
}

std::string amountWithDecimals(const ExactAmount& amount, std::int32_t decimals) {
  std::string text = std::to_string(amount.units);
  if (decimals <= 0) return text;
  std::string fraction = std::to_string(amount.fraction);
  fraction.insert(0, static_cast<std::size_t>(kExactFractionDigits) - fraction.size(), '0');
  text += '.';
  text += fraction.substr(0, static_cast<std::size_t>(decimals));
  return text;
}

}  // namespace remitconv::pain
