// What both formats' builders check and work out alike before they place a field: the date
// the bank executes on, the order's function, the party names, the accounts, BICs,
// countries, amounts in the currency's minor unit and the bytes a bank's reader takes.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "edifact/image_names.hpp"
#include "edifact/segment_images.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/refusal.hpp"

namespace remitconv {

// Whether a DTM image holds a requested execution date (qualifier 203).
inline bool hasExecutionDate(const DtmImage& dtm) {
  return dtm.elementIs<1>("203");
}

// Whether an FII names its bank by BIC: code list 25 with agency 5 or 17.
inline bool namesBankByBic(const FiiImage& fii) {
  return fii.elementIs<7>("25 ") && (fii.elementIs<8>("5  ") || fii.elementIs<8>("17 "));
}

// The elements the builders' and the walk's checks read besides a format's placements: the
// message type and release, amounts and currencies, accounts, and the bank's identity (its
// BIC, name and place, the bank's and the beneficiary's countries), which only formats that
// name banks abroad read.
struct CheckedElement {
  ElementRead read;
  bool bankIdentity = false;
};
namespace checked {
using enum ImageName;
inline constexpr CheckedElement kElementsChecked[] = {
    {{kUnh, 2}},        {{kUnh, 4}},        {{kBgm, 6}},
    {{kDtm, 2}},        {{kDtm, 3}},        {{kBatchDtm, 1}},
    {{kBatchDtm, 2}},   {{kBatchDtm, 3}},   {{kPaymentDtm, 1}},
    {{kPaymentDtm, 2}}, {{kBatchMoa, 2}},   {{kBatchMoa, 3}},
    {{kPaymentMoa, 2}}, {{kPaymentMoa, 3}}, {{kFii, 1}},
    {{kFii, 2}},        {{kFii, 5}, true},  {{kFii, 6}, true},
    {{kFii, 7}, true},  {{kFii, 8}, true},  {{kFii, 9}, true},
    {{kFii, 14}, true}, {{kNad, 1}},        {{kNad, 5}},
    {{kNad, 10}},       {{kNad, 24}, true}, {{kBatchFii, 1}},
    {{kBatchFii, 2}},   {{kBatchFii, 5}},   {{kBatchFii, 14}, true},
    {{kBatchNad, 1}},   {{kBatchNad, 5}},   {{kBatchNad, 10}},
};
}  // namespace checked

// The elements the checks read, with or without the bank's identity.
constexpr KeptElements checkedElements(bool bankIdentity) {
  KeptElements kept;
  for (const CheckedElement& element : checked::kElementsChecked) {
    if (bankIdentity || !element.bankIdentity) kept.keep(element.read);
  }
  return kept;
}

// Whether a text is spaces only (or empty).
bool isBlank(std::string_view text);

// The date the header writes as the date of execution: the batch's DTM+203 when it has
// one, else the message date; the whole element, whose first 8 characters are the date.
std::string_view executionDate(const SegmentImages& images);

// Why the header's dates cannot be written (the message date, then the execution date),
// or kNone: each must be a calendar date in a format code that begins with CCYYMMDD.
Refusal headerDateRefusal(const SegmentImages& images);

// kNotOriginal unless the message function (BGM 3) is blank or 9 (original).
Refusal orderRefusal(const BgmImage& bgm);

// kPaymentDateDiffers when the payment's own DTM asks for execution (203) on another date
// than the header's.
Refusal paymentDateRefusal(const SegmentImages& images);

// What every payment must be in both formats, in this order: not of 0 (its value), executed
// on the header's date, to a beneficiary with a name, which goes to `name`.
Refusal paymentRefusal(const SegmentImages& images, const ExactAmount& value,
                       std::string_view& name);

// The same for a format whose file holds several execution dates (pain.001): a payment's
// own DTM+203 may ask for another date than its batch's, but must be a date, in a format
// that begins with CCYYMMDD (kExecutionDateFormat, kExecutionNotDate, at its element).
Refusal paymentRefusalOwnDate(const SegmentImages& images, const ExactAmount& value,
                              std::string_view& name, ElementRead& fault);

// The party's name: the account holder of the FII (2.2) when given, else the NAD's party
// name (4.1), else the first line of its unstructured name and address (3.1).
std::string_view partyName(const FiiImage& fii, const NadImage& nad);

// The element partyName takes the name from.
ElementRead partyNameSource(const FiiImage& fii, const NadImage& nad);

// The same for the name a kName placement writes, whose image is the batch's FII (the
// ordering party) or the payment's (the beneficiary): an element of the batch's images for
// the first.
ElementRead nameSource(ImageName nameImage, const SegmentImages& images);

// The element whose value a builder call refused, for the images it refused: the amount
// or currency of its MOA, the account, name, BIC or country of its party's FII or NAD, the
// date of its DTM, the function of the BGM; {kNone, 0} for a refusal of no one element
// (record numbers that run out, a control byte, which the checker finds in the bytes).
// Where the refusal leaves the element open, the builder names it in its records instead.
ElementRead refusedElement(Refusal refusal, BuilderCall call, const SegmentImages& images);

// An account of an FII as the formats read it.
struct AccountReading {
  Refusal refusal = Refusal::kNone;  // the account cannot be written at all
  bool iban = false;                 // it is written as an IBAN
  std::string_view written;          // the value to write: IBANs and RIBs without spaces
  std::string_view rib;              // the French RIB it is or carries (23 or 21), or empty
  RibProblem ribProblem = RibProblem::kNotRib;  // why `rib` is empty, for a non-IBAN
  bool blank = false;                           // spaces only (never for a cut value)
};

// Reads the account of an FII. An IBAN (two letters of either case and two digits) must be
// in capitals, pass its check digits and, when French or Monegasque, be 27 characters
// carrying a RIB whose key holds; any other must name a country of the IBAN registry and
// have its length. Any other value is a RIB when, without its spaces, it
// passes the RIB check. compact holds the value without spaces.
AccountReading readAccount(const FiiImage& fii, CompactText& compact);

// The refusal for an account that must be a RIB (AFB 160; AFB 320 for a French one).
Refusal ribRefusal(RibProblem problem);

// Whether a value is BIC-shaped: 8 or 11 characters, six letters A-Z, then letters A-Z or
// digits; trailing spaces of the element are not part of it.
bool isBicShaped(std::string_view element);

// Whether a country element may be written: blank, or two letters A-Z.
bool isCountryAcceptable(std::string_view element);

// Whether the bytes hold one a bank's line reader cannot take: below 0x20, or 0x7F.
bool holdsControlByte(std::span<const char> bytes);

// Whether they hold one an AFB record cannot carry: a control, or a byte from 0x80 up.
bool holdsUnprintableByte(std::span<const char> bytes);

// The amount of an MOA image as digits of the destination's width in the minor unit of
// `currency`; its value goes to `value`. Amounts with more than mostDecimals decimals,
// not plain (a blank one is zero when blankIsZero), too large, or finer than the minor
// unit give the refusal.
Refusal minorUnitAmount(const MoaImage& moa, std::string_view currency, bool blankIsZero,
                        std::int32_t mostDecimals, std::span<char> digits, ExactAmount& value);

// The same, in a minor unit of 10^-exponent the caller has already worked out.
Refusal minorUnitAmount(const MoaImage& moa, std::int32_t exponent, bool blankIsZero,
                        std::int32_t mostDecimals, std::span<char> digits, ExactAmount& value);

}  // namespace remitconv
