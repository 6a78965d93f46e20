// The one table of refusals: for each, the element at fault and the converter's words.
// refusedElement and the converter's stop reason look a refusal up here, so that a new
// refusal is one row.
#pragma once

#include <cstddef>
#include <string_view>

#include "edifact/image_names.hpp"
#include "rules/refusal.hpp"

namespace remitconv {

// Where the element at fault stands: in the segments of the builder call that refused
// (the MOA of the payment or of the batch, the FII of the payment or of the batch), or in
// one segment whatever the call, or where the images decide (refusedElement tells).
enum class FaultAt : std::uint8_t {
  kNoElement,     // no one element: record numbers, a control byte, a text the builder names
  kCallAmount,    // MOA 2 of the call
  kCallCurrency,  // MOA 3 of the call
  kCallAccount,   // FII 2 of the call's party
  kCallName,      // FII 3 of the call's party
  kCallBic,       // FII 6 of the call's party
  kFixed,         // RefusalRow::element
  kCutValue,      // the amount, the currency or the account, whichever the parse cut
  kSepaValue,     // the currency when it is not EUR, else the account
  kBadCountry,    // the bank's country (FII 14) when it is the bad one, else the NAD's
};

struct RefusalRow {
  Refusal refusal;
  FaultAt at;
  ElementRead element;  // kFixed: the element at fault
  // The converter's words after "payment N (line L, column C): " or "the batch (...): ";
  // "{}" stands where the value at fault is written, in quotes. saidOfPayment, when given,
  // replaces said for a payment's call.
  std::string_view said;
  std::string_view saidOfPayment = {};
};

namespace refusal_rows {
using enum Refusal;
using enum FaultAt;
inline constexpr RefusalRow kRows[] = {
    {kNone, kNoElement, {}, "a record could not be built"},
    {kAmountNotPlain,
     kCallAmount,
     {},
     "the amount {} is not a plain number (digits with at most one \".\" or \",\")"},
    {kTooManyDecimals, kCallAmount, {}, "the amount {} has more than 9 decimals"},
    {kAmountTooLarge, kCallAmount, {}, "the amount {} does not fit its field"},
    {kNotInMinorUnits, kCallAmount, {}, "the amount {} is finer than its currency's minor unit"},
    {kForeignIban,
     kCallAccount,
     {},
     "the IBAN {} is not French or Monegasque: AFB 160 carries French RIBs only; use mode 0"},
    {kTotalMismatch, kCallAmount, {}, "the batch total {} differs from the sum of the payments"},
    {kRecordNumbersExhausted, kNoElement, {}, "record numbers would pass 999999: split the batch"},
    {kValueCut, kCutValue, {}, "an amount, currency or account is longer than its element"},
    {kCurrencyMismatch,
     kCallCurrency,
     {},
     "the currency {} is not the batch's: AFB 320 carries one currency per file"},
    {kNotEuro,
     kCallCurrency,
     {},
     "the currency {} is not EUR: AFB 160 carries euros only; use mode 0"},
    {kIbanCheckFails, kCallAccount, {}, "the IBAN {} fails its check digits: check the account"},
    {kNotRib, kCallAccount, {}, "the account {} is not a French RIB"},
    {kRibKeyWrong, kCallAccount, {}, "the RIB key of {} is wrong"},
    {kAccountBlank, kCallAccount, {}, "the FII has no account number"},
    {kNotDate,
     kFixed,
     {ImageName::kDtm, 2},
     "the message date {} is not a CCYYMMDD date of the calendar"},
    {kNotIsoCurrency,
     kCallCurrency,
     {},
     "the batch's currency {} is no ISO 4217 code",
     "the currency {} is no ISO 4217 code"},
    {kAccountTooLong,
     kCallAccount,
     {},
     "the account {} is longer than the 34 characters of its field"},
    {kFrenchIbanLength,
     kCallAccount,
     {},
     "the IBAN {} is French or Monegasque but not 27 characters long"},
    {kNameBlank, kCallName, {}, "the ordering party has no name", "the beneficiary has no name"},
    {kCountryBlank, kFixed, {ImageName::kNad, 24}, "the beneficiary has no country (NAD or FII)"},
    {kBicMalformed, kCallBic, {}, "the BIC {} is not 8 or 11 characters of a BIC's shape"},
    {kNotOriginal,
     kFixed,
     {ImageName::kBgm, 6},
     "the message function {} (BGM) is not 9: only an original order is paid"},
    {kAmountZero, kCallAmount, {}, "the amount {} is zero"},
    {kPaymentDateDiffers,
     kFixed,
     {ImageName::kPaymentDtm, 2},
     "it asks for execution on {}, not on the batch's date {}"},
    {kDateFormat,
     kFixed,
     {ImageName::kDtm, 3},
     "the message date's format {} does not begin with CCYYMMDD"},
    {kExecutionDateFormat,
     kFixed,
     {ImageName::kBatchDtm, 3},
     "the execution date's format {} does not begin with CCYYMMDD"},
    {kExecutionNotDate,
     kFixed,
     {ImageName::kBatchDtm, 2},
     "the execution date {} is not a CCYYMMDD date of the calendar"},
    {kIbanLowerCase, kCallAccount, {}, "the IBAN {} holds lower-case letters"},
    {kControlByte,
     kNoElement,
     {},
     "a value holds a control byte that would split the record, or a byte above 0x7F outside "
     "the names and references"},
    {kCountryMalformed, kBadCountry, {}, "a country is not two capital letters"},
    {kAccountNotEuro,
     kFixed,
     {ImageName::kBatchFii, 5},
     "the ordering account's currency {} is not EUR"},
    {kNotSepa,
     kSepaValue,
     {},
     "it is no SEPA credit transfer (in EUR, with at most 2 decimals, to an IBAN of a SEPA "
     "country, from one)"},
    {kIbanNotRegistered,
     kCallAccount,
     {},
     "the IBAN {} names no country of the IBAN registry, or not its length: check the account"},
    {kBicCut, kCallBic, {}, "the BIC {}... is longer than the 11 characters of a BIC"},
    {kNotBankCharacter,
     kNoElement,
     {},
     "a name or reference holds a character that AFB's ASCII cannot write, or bytes that are no "
     "text of the interchange's character set (UNB)"},
    {kAccountCurrencyNotIso,
     kFixed,
     {ImageName::kBatchFii, 5},
     "the ordering account's currency {} is no ISO 4217 code"},
    {kNotXmlCharacter,
     kNoElement,
     {},
     "the text {} holds a character XML cannot carry (a control character, U+FFFE or U+FFFF)"},
    {kIso8859Control,
     kNoElement,
     {},
     "the text {} holds a byte from 0x80 to 0x9F, a control character in the ISO 8859 set the "
     "UNB declares: the file is most likely Windows-1252; declare UNOW and write UTF-8, or "
     "write ISO 8859 text"},
    {kSumTooLarge,
     kCallAmount,
     {},
     "the payments add up to more than the 18 digits of a pain.001 control sum (batch total "
     "{}): split the interchange"},
    {kCurrencyNotBatchs,
     kCallCurrency,
     {},
     "the currency {} is not the one of the batch's total: a batch's total adds up payments of "
     "one currency"},
    {kSepaAmountTooLarge,
     kCallAmount,
     {},
     "the amount {} is above the 999,999,999.99 EUR of a SEPA credit transfer"},
    {kSepaReference,
     kNoElement,
     {},
     "the reference {} begins or ends with \"/\" or holds \"//\" once written in SEPA's "
     "characters, which SEPA does not take"},
    {kNotTime,
     kFixed,
     {ImageName::kDtm, 2},
     "the message date {} holds no time of day (HHMM for format 203, HHMMSS for 204)"},
    {kSepaNameBlank,
     kNoElement,
     {},
     "the name {} has no letter or digit once written in SEPA's characters"},
    {kDocumentAmount,
     kNoElement,
     {},
     "the amount {} of a document the payment settles (the MOA after its DOC) is no plain "
     "amount of at most 18 digits in its currency's minor unit"},
    {kDocumentCurrency,
     kNoElement,
     {},
     "the currency {} of a document the payment settles (the MOA after its DOC) is no ISO "
     "4217 code"},
    {kPaymentInfoIdRepeated,
     kNoElement,
     {},
     "the batch's payment information identifier (PmtInfId) from {} is an earlier batch's "
     "too: a bank takes each one once"},
};
}  // namespace refusal_rows

// Row r of the table is the row of Refusal{r}: every refusal has its row, in order.
constexpr bool everyRefusalInOrder() {
  for (std::size_t r = 0; r < std::size(refusal_rows::kRows); ++r) {
    if (static_cast<std::size_t>(refusal_rows::kRows[r].refusal) != r) return false;
  }
  return std::size(refusal_rows::kRows) == kRefusalCount;
}
static_assert(everyRefusalInOrder());

constexpr const RefusalRow& refusalRow(Refusal refusal) {
  return refusal_rows::kRows[static_cast<std::size_t>(refusal)];
}

}  // namespace remitconv
