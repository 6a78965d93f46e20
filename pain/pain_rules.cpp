#include "pain/pain_rules.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string>

#include "edifact/byte_scan.hpp"
#include "pain/pain_text.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/bank_characters.hpp"
#include "rules/number_forms.hpp"

namespace remitconv::pain {

namespace {

// The two letters that open an IBAN, in upper case. The size must follow the list: a slot too many
// would hold an empty view, and isSepaCountry would then accept an empty country.
constexpr std::array<std::string_view, 41> kSepaCountries = {
    "AD", "AL", "AT", "BE", "BG", "CH", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR",
    "GB", "GI", "GR", "HR", "HU", "IE", "IS", "IT", "LI", "LT", "LU", "LV", "MC", "MD",
    "ME", "MK", "MT", "NL", "NO", "PL", "PT", "RO", "SE", "SI", "SK", "SM", "VA"};

// The same countries, one entry for each pair of capital letters.
constexpr std::size_t kLetters = 26;
constexpr std::array<bool, kLetters* kLetters> kSepaCountryTable = [] {
  std::array<bool, kLetters * kLetters> table{};
  for (const std::string_view country : kSepaCountries) {
    table[static_cast<std::size_t>(country[0] - 'A') * kLetters +
          static_cast<std::size_t>(country[1] - 'A')] = true;
  }
  return table;
}();

constexpr std::int32_t kMostDecimals = kPainMostDecimals;
constexpr std::int32_t kControlSumDigits = 18;  // a DecimalNumber's totalDigits

// Tests the location code alone; partyRefusal has checked the shape first. A value under 8
// characters yields two null characters here and passes.
bool isIso9362Bic(std::string_view bic) {
  const char location = bic.size() > 7 ? bic[6] : '\0';
  const char second = bic.size() > 7 ? bic[7] : '\0';
  return location != '0' && location != '1' && second != 'O';
}

bool isXmlCharacter(char32_t c) {
  // Controls (C0, DEL and C1) are refused as well: a bank's reader takes none.
  return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xFFFE && c != 0xFFFF &&
         !(c >= 0xD800 && c <= 0xDFFF);
}

constexpr bool isDigitCharacter(char c) {
  return c >= '0' && c <= '9';
}

bool isDomesticCountry(std::string_view country) {
  const std::string_view code = trimmed(country);
  return code == "FR" || code == "MC";
}

// A party's FII: its name, account, BIC and country. A BIC is written for both agents
// whenever the FII gives one (whatever its code list says), so it is never a cut one.
// The account read is left in `account`: where the party is taken, it is the account's as
// painAccount(fii, false) reads it too, the domestic rule refusing and changing nothing else.
Refusal partyRefusal(const FiiImage& fii, std::string_view name, bool iso9362Bics, bool domestic,
                     PainAccount& account) {
  if (isBlank(name)) return Refusal::kNameBlank;
  if (!fii.wasCut<2>() && trimmed(fii.element<2>()).empty()) return Refusal::kAccountBlank;
  account = painAccount(fii, domestic);
  if (account.refusal != Refusal::kNone) return account.refusal;
  if (fii.wasCut<6>()) return Refusal::kBicCut;
  const std::string_view bic = trimmed(fii.element<6>());
  if (!bic.empty() && !isWritableBic(bic, iso9362Bics)) return Refusal::kBicMalformed;
  if (!isCountryAcceptable(fii.element<14>())) return Refusal::kCountryMalformed;
  return Refusal::kNone;
}

// The text of an element as the images hold it, without the start of a character the
// parse cut at the slot's end.
std::string_view slotText(const SegmentImages& images, ElementRead read) {
  const std::string_view slot = elementText(images, read.image, read.element);
  return elementWasCut(images, read.image, read.element) ? slot.substr(0, withoutCutCharacter(slot))
                                                         : slot;
}

// The first of the texts that pain.001 cannot carry, into fault.
Refusal textsRefusal(const SegmentImages& images, std::span<const ElementRead> texts,
                     ElementRead& fault) {
  for (const ElementRead read : texts) {
    if (read.image == ImageName::kNone) continue;
    const TextFault problem = textFault(slotText(images, read));
    if (problem == TextFault::kNone) continue;
    fault = read;
    return problem == TextFault::kIso8859Control ? Refusal::kIso8859Control
                                                 : Refusal::kNotXmlCharacter;
  }
  return Refusal::kNone;
}

// The texts of a party that pain.001 writes and the walk keeps: its name, its account
// (written as given when it is no IBAN) and, for a beneficiary's bank without a BIC, its
// branch, name and place; the order number or the reference. What it writes beyond them
// (addresses, identifiers, other references) its writer checks where the walk stands.
std::array<ElementRead, 6> partyTexts(const SegmentImages& images, bool batch) {
  using enum ImageName;
  const ImageName fii = batch ? kBatchFii : kFii;
  std::array<ElementRead, 6> texts{};
  texts[0] = nameSource(fii, images);
  texts[1] = {fii, 2};
  if (!batch && isBlank(images.fiiImage.element<6>())) {
    texts[2] = {kFii, 9};
    texts[3] = {kFii, 12};
    texts[4] = {kFii, 13};
  }
  texts[5] = batch ? ElementRead{kBgm, 5} : ElementRead{kRff, 2};
  return texts;
}

// The most SEPA characters of a slot the rules look at: an identifier's 35.
constexpr std::size_t kSepaIdentifierLength = 35;

// A slot as it is written in the SEPA set, cut to out's size: ASCII mapped here, other text
// by the state's transliteration (without one, as it stands).
std::string_view sepaForm(const SegmentImages& images, const BuilderState& state, ElementRead read,
                          std::span<char> out) {
  const std::string_view text = slotText(images, read);
  if (!isAsciiText(text)) {
    if (state.sepaWriting == nullptr) return text;
    return {out.data(), state.sepaWriting(text, state.syntax, out)};
  }
  const std::size_t length = std::min(text.size(), out.size());
  // Most texts are in the SEPA set already, and stand as they are.
  if (scan::allSepaText(text.data(), length)) return text.substr(0, length);
  std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), out.begin(),
                 sepaAsciiOf);
  return {out.data(), length};
}

// What a SEPA credit transfer asks beyond its currency, amount and accounts: names that
// stay names in the SEPA set, and references that, as written in it, the scheme takes.
// The batch's own texts (its name and its message's order number) are the same for each of
// its payments: once they passed, they are not looked at again until the next batch.
Refusal sepaRefusal(const SegmentImages& images, BuilderState& state, ElementRead& fault) {
  std::array<char, kSepaIdentifierLength> sepa{};
  const bool batchLooked = state.batches.sepaBatchTexts;
  for (const ImageName party : {ImageName::kFii, ImageName::kBatchFii}) {
    if (party == ImageName::kBatchFii && batchLooked) continue;
    const ElementRead name = nameSource(party, images);
    if (isBlank(sepaForm(images, state, name, sepa))) {
      fault = name;
      return Refusal::kSepaNameBlank;
    }
  }
  for (const ElementRead reference :
       {ElementRead{ImageName::kBgm, 5}, ElementRead{ImageName::kRff, 2}}) {
    if (reference.image == ImageName::kBgm && batchLooked) continue;
    if (breaksSepaSlashRule(sepaForm(images, state, reference, sepa))) {
      fault = reference;
      return Refusal::kSepaReference;
    }
    if (reference.image == ImageName::kBgm) state.batches.sepaBatchTexts = true;
  }
  return Refusal::kNone;
}

// The digits a control sum is written with: those of its units and its decimals.
bool fitsControlSum(const ExactAmount& sum, std::int32_t decimals) {
  if (sum.tooLarge) return false;
  std::int32_t digits = 1;
  for (std::uint64_t units = sum.units; units >= 10; units /= 10) ++digits;
  return digits + decimals <= kControlSumDigits;
}

// Whether two digits stand at `at` and form a number from 0 to `most`, inclusive: "2359" at 0 with
// 23 holds, "2400" does not. The size is tested first, so text that ends early gives false and is
// not read past its end.
bool digitsIn(std::string_view text, std::size_t at, int most) {
  if (text.size() < at + 2 || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
      text[at + 1] > '9') {
    return false;
  }
  return (text[at] - '0') * 10 + (text[at + 1] - '0') <= most;
}

template <bool sepa, bool iso9362Bics>
bool buildHeader(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  records.count = 0;
  state.batches.sepaBatchTexts = false;  // a new batch's texts are looked at anew
  if (const Refusal why = orderRefusal(images.bgmImage); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (const Refusal why = headerDateRefusal(images); why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (!hasValidTime(images.dtmImage)) return refuse(records, Refusal::kNotTime);
  const FiiImage& fii = images.batchFiiImage;
  const std::string_view name = partyName(fii, images.batchNadImage);
  const bool domestic = isDomesticCountry(fii.element<14>());
  PainAccount account;
  if (const Refusal why = partyRefusal(fii, name, iso9362Bics, domestic, account);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (!isCountryAcceptable(images.batchNadImage.element<24>())) {
    return refuse(records, Refusal::kCountryMalformed);
  }
  ElementRead fault{};
  const std::array<ElementRead, 6> texts = partyTexts(images, true);
  if (const Refusal why = textsRefusal(images, texts, fault); why != Refusal::kNone) {
    return refuse(records, why, fault);
  }
  BatchesState& batches = state.batches;
  batches.sepaAccount = isSepaAccount(account);  // once a batch, for each of its payments
  if (sepa && !batches.sepaAccount) return refuse(records, Refusal::kNotSepa);
  batches.batchDecimals = 0;
  batches.batchCurrency = {};
  const std::string_view currency = trimmed(images.linMoaImage.element<3>());
  if (currency.size() == 3)
    std::copy(currency.begin(), currency.end(), batches.batchCurrency.begin());
  return true;
}

template <bool sepa, bool iso9362Bics>
bool buildPayment(const SegmentImages& images, BuilderState& state, BuiltRecords& records) {
  records.count = 0;
  const MoaImage& moa = images.seqMoaImage;
  if (moa.wasCut<2>() || moa.wasCut<3>()) return refuse(records, Refusal::kValueCut);
  const std::string_view currency = paymentCurrency(images);
  const bool ownCurrency = !isBlank(moa.element<3>());
  if (!isIsoCurrency(currency)) {
    return refuse(records, Refusal::kNotIsoCurrency,
                  ownCurrency ? ElementRead{ImageName::kPaymentMoa, 3}
                              : ElementRead{ImageName::kBatchMoa, 3});
  }
  // A batch's total adds up payments of one currency: its own, else its first payment's.
  std::array<char, 3>& batchCurrency = state.batches.batchCurrency;
  if (batchCurrency[0] == '\0') {
    std::copy(currency.begin(), currency.end(), batchCurrency.begin());
  } else if (std::string_view(batchCurrency.data(), 3) != currency) {
    return refuse(records, Refusal::kCurrencyNotBatchs);
  }
  MoaAmountDigits digits{};
  ExactAmount value;
  if (const Refusal why = minorUnitAmount(moa, currency, false, kMostDecimals, digits, value);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  // A payment with its own execution date goes to a PmtInf of that date.
  std::string_view name;
  ElementRead dateFault{};
  if (const Refusal why = paymentRefusalOwnDate(images, value, name, dateFault);
      why != Refusal::kNone) {
    return refuse(records, why, dateFault);
  }
  const std::string_view address = images.nadImage.element<24>();
  const bool domestic =
      isDomesticCountry(isBlank(address) ? images.fiiImage.element<14>() : address);
  PainAccount account;
  if (const Refusal why = partyRefusal(images.fiiImage, name, iso9362Bics, domestic, account);
      why != Refusal::kNone) {
    return refuse(records, why);
  }
  if (!isCountryAcceptable(address)) return refuse(records, Refusal::kCountryMalformed);
  ElementRead fault{};
  const std::array<ElementRead, 6> texts = partyTexts(images, false);
  if (const Refusal why = textsRefusal(images, texts, fault); why != Refusal::kNone) {
    return refuse(records, why, fault);
  }
  const bool sepaCreditor = isSepaAccount(account);
  const bool sepaPayment = sepaCreditor && isSepaAmount(moa, currency, value);
  if (sepa && !sepaPayment) {
    // A euro payment that SEPA would take but for its amount says so.
    const bool onlyTooLarge = currency == "EUR" && !isWithinSepaCeiling(value) && sepaCreditor &&
                              currencyExponent(currency) == 2;
    return refuse(records, onlyTooLarge ? Refusal::kSepaAmountTooLarge : Refusal::kNotSepa);
  }
  if (sepaPayment && state.batches.sepaAccount) {
    if (const Refusal why = sepaRefusal(images, state, fault); why != Refusal::kNone) {
      return refuse(records, why, fault);
    }
  }
  state.paymentSum = addAmounts(state.paymentSum, value);
  const std::int32_t decimals = currencyExponent(currency);
  state.batches.batchDecimals = std::max(state.batches.batchDecimals, decimals);
  WorkedOutPayment& worked = records.payment;
  worked.amount = value;
  worked.decimals = decimals;
  worked.currency = currency;
  worked.sepa = sepaPayment;
  std::copy_n(account.bytes.begin(), account.length, worked.account.begin());
  worked.accountLength = account.length;
  worked.iban = account.iban;
  return true;
}

// The batch's declared total (its MOA; none declares zero) against the sum of its payments;
// the batch's and the interchange's control sums must fit pain.001's 18 digits.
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
  BatchesState& batches = state.batches;
  batches.sum = addAmounts(batches.sum, state.paymentSum);
  batches.decimals = std::max(batches.decimals, batches.batchDecimals);
  if (!fitsControlSum(state.paymentSum, batches.batchDecimals) ||
      !fitsControlSum(batches.sum, batches.decimals)) {
    return refuse(records, Refusal::kSumTooLarge);
  }
  return true;
}

// The builders of a walk that checks no rule: each payment's amount and SEPA-ness worked out
// as buildPayment works them out where it takes the payment.
bool replayHeader(const SegmentImages& /*images*/, BuilderState& /*state*/, BuiltRecords& records) {
  records.count = 0;
  return true;
}

bool replayPayment(const SegmentImages& images, BuilderState& /*state*/, BuiltRecords& records) {
  records.count = 0;
  const std::string_view currency = paymentCurrency(images);
  MoaAmountDigits digits{};
  ExactAmount value;
  if (minorUnitAmount(images.seqMoaImage, currency, false, kMostDecimals, digits, value) !=
      Refusal::kNone) {
    return refuse(records, Refusal::kAmountNotPlain);  // never: the earlier walk took it
  }
  WorkedOutPayment& worked = records.payment;
  worked.amount = value;
  worked.decimals = currencyExponent(currency);
  worked.currency = currency;
  worked.sepa = isSepaAccount(images.fiiImage) && isSepaAmount(images.seqMoaImage, currency, value);
  worked.accountLength = 0;  // the accounts are the checking builder's
  worked.iban = false;
  return true;
}

constexpr RecordFormat kReplayRecords{replayHeader, replayPayment, replayHeader, 0, true};

// One constant per pair of options. They have static storage, so the references painRecords
// returns stay valid for the whole run.
template <bool sepa, bool iso9362Bics>
constexpr RecordFormat kRecords{buildHeader<sepa, iso9362Bics>, buildPayment<sepa, iso9362Bics>,
                                buildTotal, 0, true};

}  // namespace

bool isSepaCountry(std::string_view country) {
  if (country.size() != 2) return false;
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (!capital(country[0]) || !capital(country[1])) return false;
  return kSepaCountryTable[static_cast<std::size_t>(country[0] - 'A') * kLetters +
                           static_cast<std::size_t>(country[1] - 'A')];
}

TextFault textFault(std::string_view bytes) {
  // Printable ASCII, the common case, needs no decoding.
  if (!scan::holdsUnprintableByte(bytes.data(), bytes.size())) return TextFault::kNone;
  if (isAsciiText(bytes) || isUtf8(bytes)) {
    for (std::size_t at = 0; at < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      if (byte < 0x80) {
        if (!isXmlCharacter(byte)) return TextFault::kNotXmlCharacter;
        ++at;
        continue;
      }
      const Utf8Sequence sequence = utf8At(bytes, at);
      if (!isXmlCharacter(sequence.codePoint)) return TextFault::kNotXmlCharacter;
      at += sequence.length;
    }
    return TextFault::kNone;
  }
  // Read one byte a character in an ISO 8859 set: 0x80 to 0x9F are its control characters.
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte <= 0x9F) return TextFault::kIso8859Control;
    if (byte < 0x80 && !isXmlCharacter(byte)) return TextFault::kNotXmlCharacter;
  }
  return TextFault::kNone;
}

PainAccount painAccount(const FiiImage& fii, bool domestic) {
  PainAccount account;
  CompactText compact;
  const AccountReading reading = readAccount(fii, compact);
  account.refusal = reading.refusal;
  if (reading.refusal != Refusal::kNone) return account;
  if (reading.written.size() > kLongestIban) {
    // pain.001 writes an account as Max34Text, the length of the longest IBAN.
    account.refusal = Refusal::kAccountTooLong;
    return account;
  }
  if (!reading.iban && reading.rib.empty()) {
    // A value of a RIB's shape but for its letters' case, or its key, is a RIB mistyped.
    CompactText upper = compact;
    for (std::size_t i = 0; i < upper.length; ++i) {
      if (upper.bytes[i] >= 'a' && upper.bytes[i] <= 'z')
        upper.bytes[i] = static_cast<char>(upper.bytes[i] - 'a' + 'A');
    }
    if (domestic || checkRib(upper.text()) != RibProblem::kNotRib) {
      account.refusal = ribRefusal(reading.ribProblem);
      return account;
    }
  }
  if (reading.iban || reading.rib.empty()) {
    account.iban = reading.iban;
    std::copy(reading.written.begin(), reading.written.end(), account.bytes.begin());
    account.length = reading.written.size();
    return account;
  }
  // The RIB's IBAN: country, check digits, then the RIB with its key.
  const std::string_view country = trimmed(fii.element<14>()) == "MC" ? "MC" : "FR";
  std::array<char, kRibLength> rib{};
  std::copy(reading.rib.begin(), reading.rib.end(), rib.begin());
  if (reading.rib.size() == kRibLengthWithoutKey) {
    const std::array<char, 2> key = ribKey(reading.rib);
    rib[kRibLengthWithoutKey] = key[0];
    rib[kRibLengthWithoutKey + 1] = key[1];
  }
  std::array<char, kFrenchIbanLength> iban{};
  std::copy(country.begin(), country.end(), iban.begin());
  iban[2] = '0';
  iban[3] = '0';
  std::copy(rib.begin(), rib.end(), iban.begin() + 4);
  const std::array<char, 2> check = expectedIbanCheckDigits({iban.data(), iban.size()});
  iban[2] = check[0];
  iban[3] = check[1];
  account.iban = true;
  std::copy(iban.begin(), iban.end(), account.bytes.begin());
  account.length = iban.size();
  return account;
}

std::string_view paymentCurrency(const SegmentImages& images) {
  const std::string_view own = trimmed(images.seqMoaImage.element<3>());
  return own.empty() ? trimmed(images.linMoaImage.element<3>()) : own;
}

bool isWithinSepaCeiling(const ExactAmount& amount) {
  return !amount.tooLarge &&
         (amount.units < 999'999'999 ||
          (amount.units == 999'999'999 && amount.fraction <= 99 * (kFractionScale / 100)));
}

bool isSepaAccount(const PainAccount& account) {
  return account.refusal == Refusal::kNone && account.iban &&
         isSepaCountry(account.text().substr(0, 2));
}

bool isSepaAccount(const FiiImage& fii) {
  return isSepaAccount(painAccount(fii, false));
}

namespace {

// The decimals of an amount that minorUnitAmount took (digits, spaces and at most one
// separator): its digits after the separator.
std::int32_t writtenDecimals(std::string_view amount) {
  std::int32_t digits = 0;
  for (std::size_t i = amount.size(); i-- > 0;) {
    const char c = amount[i];
    if (c == '.' || c == ',') return digits;
    if (c != ' ') ++digits;
  }
  return 0;
}

}  // namespace

bool isSepaAmount(const MoaImage& moa, std::string_view currency, const ExactAmount& value) {
  // In euros the value is in hundredths already: what SEPA asks beyond is at most two
  // decimals written, and the ceiling.
  return currency == "EUR" && writtenDecimals(moa.element<2>()) <= 2 && isWithinSepaCeiling(value);
}

namespace {

bool isDigitOrCapital(char c) {
  return isDigitCharacter(c) || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string_view clearingSystemOf(std::string_view agency, std::string_view country,
                                  std::string_view branch) {
  const std::string_view code = trimmed(branch);
  for (const ClearingSystem& system : kClearingSystems) {
    const bool byAgency = !system.agency.empty() && trimmed(agency) == system.agency;
    const bool byCountry = trimmed(country) == system.country && code.size() == system.length &&
                           std::all_of(code.begin(), code.end(), isDigitCharacter);
    if (byAgency || byCountry) return system.code;
  }
  return {};
}

bool isLei(std::string_view value) {
  const std::string_view lei = trimmed(value);
  if (lei.size() != 20 || !std::all_of(lei.begin(), lei.end(), isDigitOrCapital) ||
      !isDigitCharacter(lei[18]) || !isDigitCharacter(lei[19])) {
    return false;
  }
  // Its whole number modulo 97 is 1: read as an IBAN is, once its last four characters
  // stand first.
  std::array<char, 20> rotated{};
  std::copy(lei.begin() + 16, lei.end(), rotated.begin());
  std::copy(lei.begin(), lei.begin() + 16, rotated.begin() + 4);
  return rotatedRemainder97({rotated.data(), rotated.size()}) == 1;
}

bool isCreditorReference(std::string_view value) {
  const CompactText compact = withoutSpaces(trimmed(value));
  const std::string_view reference = compact.text();
  return reference.size() >= 5 && reference.size() <= 25 && reference.starts_with("RF") &&
         isDigitCharacter(reference[2]) && isDigitCharacter(reference[3]) &&
         std::all_of(reference.begin(), reference.end(), isDigitOrCapital) &&
         rotatedRemainder97(reference) == 1;
}

bool breaksSepaSlashRule(std::string_view reference) {
  const std::string_view text = trimmed(reference);
  return !text.empty() &&
         (text.front() == '/' || text.back() == '/' || text.find("//") != std::string_view::npos);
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

bool isWritableBic(std::string_view bic, bool iso9362Bics) {
  return isBicShaped(bic) && (!iso9362Bics || isIso9362Bic(bic));
}

const RecordFormat& painRecords(bool sepa, bool iso9362Bics) {
  if (sepa) return iso9362Bics ? kRecords<true, true> : kRecords<true, false>;
  return iso9362Bics ? kRecords<false, true> : kRecords<false, false>;
}

const RecordFormat& painReplayRecords() {
  return kReplayRecords;
}

// The date takes the first 8 characters, so hours stand at 8, minutes at 10 and seconds at 12. The
// exact length is required: "202612181530" passes as 203, and the same digits marked 204 fail.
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
  constexpr std::size_t kMostUnitDigits = 20;
  std::array<char, kMostUnitDigits + 1 + kExactFractionDigits> text{};
  char* at = std::to_chars(text.data(), text.data() + kMostUnitDigits, amount.units).ptr;
  if (decimals > 0) {
    // The first digits of the fraction's seventeen, the zeros before them kept.
    const std::int32_t shown = std::min(decimals, kExactFractionDigits);
    std::uint64_t digits = amount.fraction;
    for (std::int32_t i = shown; i < kExactFractionDigits; ++i) digits /= 10;
    *at++ = '.';
    for (std::int32_t i = shown; i-- > 0;) {
      at[i] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    at += shown;
  }
  return {text.data(), at};
}

}  // namespace remitconv::pain
