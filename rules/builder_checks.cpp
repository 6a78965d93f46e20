/*
 * Decides whether the values in a message's segment images can be written to a bank file, and
 * reads them into the form to write. Checks run in a fixed order and the first that fails gives
 * the refusal. Names, dates and accounts come back as views, so the storage behind them must
 * outlive their use. A refusal is later turned back into the element at fault, which works only
 * while that lookup follows the same order as the checks.
 */
#include "rules/builder_checks.hpp"

#include <algorithm>

#include "edifact/byte_scan.hpp"
#include "rules/refusal_table.hpp"

namespace remitconv {

namespace {

constexpr std::size_t kDateLength = 8;

// Unlike std::isdigit, the range test does not depend on the locale and takes a negative char.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

bool isLetter(char c) {
  return isCapital(c) || (c >= 'a' && c <= 'z');
}

// The date format codes whose text begins with CCYYMMDD: 102 (CCYYMMDD), 203
// (CCYYMMDDHHMM) and 204 (CCYYMMDDHHMMSS); blank reads as 102.
bool isDateFormatAccepted(std::string_view format) {
  return isBlank(format) || format == "102" || format == "203" || format == "204";
}

}  // namespace

bool isBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view executionDate(const SegmentImages& images) {
  return hasExecutionDate(images.batchDtmImage) ? images.batchDtmImage.element<2>()
                                                : images.dtmImage.element<2>();
}

// The message date is checked even when the batch's own date is the one written, and each format
// code before its date.
Refusal headerDateRefusal(const SegmentImages& images) {
  if (!isDateFormatAccepted(images.dtmImage.element<3>())) return Refusal::kDateFormat;
  if (checkCalendarDate(images.dtmImage.element<2>()) != DateProblem::kNone) {
    return Refusal::kNotDate;
  }
  if (!hasExecutionDate(images.batchDtmImage)) return Refusal::kNone;
  if (!isDateFormatAccepted(images.batchDtmImage.element<3>())) {
    return Refusal::kExecutionDateFormat;
  }
  if (checkCalendarDate(images.batchDtmImage.element<2>()) != DateProblem::kNone) {
    return Refusal::kExecutionNotDate;
  }
  return Refusal::kNone;
}

Refusal orderRefusal(const BgmImage& bgm) {
  const std::string_view function = bgm.element<6>();
  // The element is compared at its padded width of three, hence the two spaces after the 9.
  return isBlank(function) || function == "9  " ? Refusal::kNone : Refusal::kNotOriginal;
}

Refusal paymentDateRefusal(const SegmentImages& images) {
  const DtmImage& own = images.paymentDtmImage;
  if (!hasExecutionDate(own)) return Refusal::kNone;
  // Only the day counts: a time after the first eight characters, as format 203 has, makes no
  // difference.
  return own.element<2>().substr(0, kDateLength) == executionDate(images).substr(0, kDateLength)
             ? Refusal::kNone
             : Refusal::kPaymentDateDiffers;
}

// name is set only once amount and date have passed; on an earlier refusal it keeps what the
// caller had in it.
Refusal paymentRefusal(const SegmentImages& images, const ExactAmount& value,
                       std::string_view& name) {
  if (value == ExactAmount{}) return Refusal::kAmountZero;
  if (const Refusal why = paymentDateRefusal(images); why != Refusal::kNone) return why;
  name = partyName(images.fiiImage, images.nadImage);
  return isBlank(name) ? Refusal::kNameBlank : Refusal::kNone;
}

Refusal paymentRefusalOwnDate(const SegmentImages& images, const ExactAmount& value,
                              std::string_view& name, ElementRead& fault) {
  if (value == ExactAmount{}) return Refusal::kAmountZero;
  const DtmImage& own = images.paymentDtmImage;
  if (hasExecutionDate(own)) {
    if (!isDateFormatAccepted(own.element<3>())) {
      // headerDateRefusal gives this same refusal for the batch's DTM, so the refusal alone cannot
      // tell which DTM is at fault. fault is set for the two date refusals only and is otherwise
      // left as it was.
      fault = {ImageName::kPaymentDtm, 3};
      return Refusal::kExecutionDateFormat;
    }
    if (checkCalendarDate(own.element<2>()) != DateProblem::kNone) {
      fault = {ImageName::kPaymentDtm, 2};
      return Refusal::kExecutionNotDate;
    }
  }
  name = partyName(images.fiiImage, images.nadImage);
  return isBlank(name) ? Refusal::kNameBlank : Refusal::kNone;
}

// The last choice is returned even when blank, which is how the payment checks find that there is
// no name.
std::string_view partyName(const FiiImage& fii, const NadImage& nad) {
  if (!isBlank(fii.element<3>())) return fii.element<3>();
  if (!isBlank(nad.element<10>())) return nad.element<10>();
  return nad.element<5>();
}

// Must try the elements in the same order as partyName, or an error would point at an element the
// name did not come from.
ElementRead partyNameSource(const FiiImage& fii, const NadImage& nad) {
  if (!isBlank(fii.element<3>())) return {ImageName::kFii, 3};
  if (!isBlank(nad.element<10>())) return {ImageName::kNad, 10};
  return {ImageName::kNad, 5};
}

ElementRead nameSource(ImageName nameImage, const SegmentImages& images) {
  if (nameImage != ImageName::kBatchFii) return partyNameSource(images.fiiImage, images.nadImage);
  ElementRead source = partyNameSource(images.batchFiiImage, images.batchNadImage);
  // partyNameSource answers in terms of the payment's images; the element number stays and only
  // the image is changed to the batch's.
  source.image = source.image == ImageName::kFii ? ImageName::kBatchFii : ImageName::kBatchNad;
  return source;
}

// For a value not written as an IBAN, refusal stays kNone whatever the RIB check says: the caller
// judges by ribProblem, with ribRefusal where a RIB is required. The views of the spaceless text
// need compact to outlive the reading.
AccountReading readAccount(const FiiImage& fii, CompactText& compact) {
  AccountReading reading;
  // A cut value is refused before any other test, since its check digits or key would be worked
  // out on a part of the account.
  if (fii.wasCut<2>()) {
    reading.refusal = Refusal::kValueCut;
    return reading;
  }
  const std::string_view value = trimmed(fii.element<2>());
  reading.blank = value.empty();
  compactInto(compact, value);
  const std::string_view spaceless = compact.text();
  // The first four characters are tested before inner spaces are dropped, so "FR 76" is not taken
  // for an IBAN. Small letters are let in here so that "fr76" gets the refusal for lower case
  // below.
  const bool ibanLike = value.size() >= 4 && isLetter(value[0]) && isLetter(value[1]) &&
                        isDigit(value[2]) && isDigit(value[3]);
  if (!ibanLike) {
    reading.ribProblem = checkRib(spaceless);
    if (reading.ribProblem == RibProblem::kNone) {
      reading.rib = spaceless;
      reading.written = spaceless;
    } else {
      // An account that is no RIB keeps its inner spaces; only the outer ones are trimmed.
      reading.written = value;
    }
    return reading;
  }
  reading.iban = true;
  reading.written = spaceless;
  // An IBAN whose check holds has no small letter; one that fails is refused for its small
  // letters first.
  if (!ibanCheckHolds(spaceless)) {
    const bool small =
        std::any_of(value.begin(), value.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    reading.refusal = small ? Refusal::kIbanLowerCase : Refusal::kIbanCheckFails;
  } else if (const std::string_view country = spaceless.substr(0, 2);
             country == "FR" || country == "MC") {
    // The length is tested before the RIB is taken out: 27 less the 4 leading characters leaves
    // exactly the 23 of a RIB with its key.
    if (spaceless.size() != kFrenchIbanLength) {
      reading.refusal = Refusal::kFrenchIbanLength;
    } else {
      // rib is set even when its key turns out wrong, so refusal has to be looked at before rib is
      // used.
      reading.rib = spaceless.substr(kRibOffset, kRibLength);
      reading.ribProblem = checkRib(reading.rib);
      reading.refusal = ribRefusal(reading.ribProblem);
    }
  } else if (!ibanRegistered(spaceless)) {
    reading.refusal = Refusal::kIbanNotRegistered;
  }
  return reading;
}

Refusal ribRefusal(RibProblem problem) {
  switch (problem) {
    case RibProblem::kNone:
      return Refusal::kNone;
    case RibProblem::kNotRib:
      return Refusal::kNotRib;
    case RibProblem::kWrongKey:
      return Refusal::kRibKeyWrong;
  }
  // Reached only by a value outside the enumerators. With no default above, a compiler can warn
  // when a new problem has no case.
  return Refusal::kNotRib;
}

bool isBicShaped(std::string_view element) {
  const std::string_view bic = trimmed(element);
  // This test also makes begin() + 6 below a valid position.
  if (bic.size() != 8 && bic.size() != 11) return false;
  return std::all_of(bic.begin(), bic.begin() + 6, isCapital) &&
         std::all_of(bic.begin() + 6, bic.end(), [](char c) { return isCapital(c) || isDigit(c); });
}

bool isCountryAcceptable(std::string_view element) {
  const std::string_view country = trimmed(element);
  return country.empty() || (country.size() == 2 && isCapital(country[0]) && isCapital(country[1]));
}

bool holdsControlByte(std::span<const char> bytes) {
  return scan::holdsControlByte(bytes.data(), bytes.size());
}

bool holdsUnprintableByte(std::span<const char> bytes) {
  return scan::holdsUnprintableByte(bytes.data(), bytes.size());
}

Refusal minorUnitAmount(const MoaImage& moa, std::string_view currency, bool blankIsZero,
                        std::int32_t mostDecimals, std::span<char> digits, ExactAmount& value) {
  return minorUnitAmount(moa, currencyExponent(currency), blankIsZero, mostDecimals, digits, value);
}

// The flatten attribute asks the compiler to inline the calls made in here where it can; it does
// not change the result. value is set only on success, while digits may already have been written
// when a refusal is returned.
[[gnu::flatten]] Refusal minorUnitAmount(const MoaImage& moa, std::int32_t exponent,
                                         bool blankIsZero, std::int32_t mostDecimals,
                                         std::span<char> digits, ExactAmount& value) {
  const AmountDigits amount = formatAmount(digits, moa.element<2>());
  // A blank amount is not plain either, so it passes only when blankIsZero is set.
  if (!amount.plain && !(blankIsZero && amount.blank)) return Refusal::kAmountNotPlain;
  if (amount.decimals > mostDecimals) return Refusal::kTooManyDecimals;
  if (amount.overflow) return Refusal::kAmountTooLarge;
  if (!toMinorUnits(digits, amount.decimals, exponent)) {
    // Fewer decimals than the minor unit shift digits left, out of the field.
    return amount.decimals < exponent ? Refusal::kAmountTooLarge : Refusal::kNotInMinorUnits;
  }
  value = exactAmount({digits.data(), digits.size()}, exponent);
  return Refusal::kNone;
}

// The refusal's table row says what kind of element is at fault, and the call says whose: an
// amount refusal points at the payment's MOA for kPayment and at the batch's for the other calls.
ElementRead refusedElement(Refusal refusal, BuilderCall call, const SegmentImages& images) {
  using enum ImageName;
  const bool payment = call == BuilderCall::kPayment;
  const ImageName moa = payment ? kPaymentMoa : kBatchMoa;
  const ImageName fii = call == BuilderCall::kHeader ? kBatchFii : kFii;
  const MoaImage& amount = payment ? images.seqMoaImage : images.linMoaImage;
  const RefusalRow& row = refusalRow(refusal);
  switch (row.at) {
    case FaultAt::kNoElement:
      return {kNone, 0};
    case FaultAt::kCallAmount:
      return {moa, 2};
    case FaultAt::kCallCurrency:
      return {moa, 3};
    case FaultAt::kCallAccount:
      return {fii, 2};
    case FaultAt::kCallName:
      return {fii, 3};
    case FaultAt::kCallBic:
      return {fii, 6};
    case FaultAt::kFixed:
      // The row itself names the element here, the same for every call.
      return row.element;
    case FaultAt::kCutValue:
      // A payment's and the total's builders look at the amount, then the currency, then
      // the account; the header's at the account (AFB 320 names the batch's currency
      // itself).
      if (call == BuilderCall::kHeader) return {fii, 2};
      if (amount.wasCut<2>()) return {moa, 2};
      if (amount.wasCut<3>()) return {moa, 3};
      return {fii, 2};
    case FaultAt::kSepaValue:
      // Not in euros, else not to an IBAN of a SEPA country.
      if (payment && trimmed(amount.element<3>()) != "EUR") return {moa, 3};
      return {fii, 2};
    case FaultAt::kBadCountry:
      // Found by elimination: if the FII's country is acceptable, the NAD's must be the bad one.
      // When both are bad, the FII's is named.
      return isCountryAcceptable(images.fiiImage.element<14>()) ? ElementRead{kNad, 24}
                                                                : ElementRead{kFii, 14};
  }
  return {kNone, 0};
}

}  // namespace remitconv
