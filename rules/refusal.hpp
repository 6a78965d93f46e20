// Why a builder of any format handed over nothing, and which of a format's three builder
// calls it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace remitconv {

// Why a builder handed over no record. Every refusal ends the conversion unfinished.
enum class Refusal : std::uint8_t {
  kNone,
  kAmountNotPlain,          // a sign, a letter, a second separator, or no digit
  kTooManyDecimals,         // AFB 320: more than 9 decimals for record 04's one digit
  kAmountTooLarge,          // more digits than the amount field holds
  kNotInMinorUnits,         // AFB 160: finer than the currency's minor unit
  kForeignIban,             // AFB 160: an IBAN that carries no French RIB
  kTotalMismatch,           // the declared total differs from the sum of the payments
  kRecordNumbersExhausted,  // AFB 320: a record number above 999999
  kValueCut,                // an amount, currency or account longer than its element
  kCurrencyMismatch,        // AFB 320: a payment in another currency than the batch's
  kNotEuro,                 // AFB 160: a payment or total in another currency than EUR
  kIbanCheckFails,          // an IBAN of the wrong form or whose check digits fail
  kNotRib,                  // an account that must be a French RIB and is not
  kRibKeyWrong,             // a RIB whose key fails
  kAccountBlank,            // AFB 320: an FII without an account number
  kNotDate,                 // the message date is no CCYYMMDD date of the calendar
  kNotIsoCurrency,          // AFB 320: the batch's currency is no ISO 4217 code
  kAccountTooLong,          // AFB 320: an account written with more than 34 characters
  kFrenchIbanLength,        // an FR or MC IBAN of another length than 27
  kNameBlank,               // no name of the ordering party or of the beneficiary
  kCountryBlank,            // AFB 320: no country of the beneficiary
  kBicMalformed,            // AFB 320: a BIC that is not 8 or 11 characters of its shape
  kNotOriginal,             // the message is no original order (BGM 3 neither blank nor 9)
  kAmountZero,              // a payment of 0
  kPaymentDateDiffers,      // a payment's DTM+203 names another date than the header's
  kDateFormat,              // the message date's format code is not one of CCYYMMDD...
  kExecutionDateFormat,     // the same for the batch's execution date
  kExecutionNotDate,        // the batch's execution date is no date of the calendar
  kIbanLowerCase,           // an IBAN written with a lower-case letter
  kControlByte,             // a record would hold a byte below 0x20 or 0x7F
  kCountryMalformed,        // AFB 320: a country that is not two letters A-Z
  kAccountNotEuro,          // AFB 160: the ordering account is held in another currency
  kNotSepa,                 // pain.001 for SEPA: no SEPA credit transfer (EUR, a SEPA IBAN)
  kIbanNotRegistered,       // an IBAN of a country the IBAN registry lacks, or of another length
  kBicCut,                  // a BIC the parse cut, longer than its 11 characters
  kNotBankCharacter,        // a text with a character the bank's character set cannot take
  kAccountCurrencyNotIso,   // AFB 320: the ordering account's currency is no ISO 4217 code
  kNotXmlCharacter,         // pain.001: a text with a character XML 1.0 cannot carry
  kIso8859Control,          // pain.001: a byte 0x80-0x9F in text of an ISO 8859 set
  kSumTooLarge,             // pain.001: a control sum of more than 18 digits
  kCurrencyNotBatchs,       // pain.001: a payment in another currency than its batch's total
  kSepaAmountTooLarge,      // pain.001 for SEPA: an amount above 999,999,999.99
  kSepaReference,           // pain.001 for SEPA: a reference with "/" at an end, or "//"
  kNotTime,                 // pain.001: the message date's time is no time of day
  kSepaNameBlank,           // pain.001 for SEPA: a name blank in SEPA's characters
  kDocumentAmount,          // pain.001: a settled document's amount (MOA after DOC) unreadable
  kDocumentCurrency,        // pain.001: a settled document's currency is no ISO 4217 code
  kPaymentInfoIdRepeated,   // pain.001: a PmtInf's identifier is an earlier PmtInf's
};

// How many refusals there are, kNone among them: the last one's value and one.
inline constexpr std::size_t kRefusalCount =
    static_cast<std::size_t>(Refusal::kPaymentInfoIdRepeated) + 1;

// The three builder calls of a format: the header's, a payment's and the total's.
enum class BuilderCall : std::uint8_t { kHeader, kPayment, kTotal };

}  // namespace remitconv
