/*
 * Turns the point where a walk stopped into a finding a person can act on. describeRefusal works
 * out which builder call refused, bundles the input, walk state and format into a Refused, and
 * picks the describer by the refusal's number. Many describers run the rule functions again on the
 * same values, to tell apart cases that share one refusal and to quote the exact figure. The walk
 * state is read as it stood at the stop, so the message must be made before the walk moves on.
 */
#include "check/refusal_messages.hpp"

#include <fmt/format.h>

#include <array>

#include "afb/fixed_records.hpp"
#include "check/bank_text.hpp"
#include "check/segment_places.hpp"
#include "convert/formats.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/builder_checks.hpp"

namespace remitconv::check {

namespace {

// A blank amount gives an empty string, which totalMismatch tests for in order to word a missing
// total.
std::string amountOf(const MoaImage& moa) {
  return printable(trimmed(moa.element<2>()));
}

// Parses the amount again for its count of decimals alone and drops the digits: 12.345 gives 3.
std::int32_t decimalsOf(const MoaImage& moa) {
  MoaAmountDigits digits{};
  return formatAmount(digits, moa.element<2>()).decimals;
}

// The words for a blank code are chosen to fit inside a sentence, after "the minor unit of".
std::string currencyOf(const MoaImage& moa) {
  const std::string_view code = trimmed(moa.element<3>());
  return code.empty() ? "a blank currency" : printable(code);
}

// Does not trim, unlike shown: blanks at either end count towards the length being complained of
// and have to stay visible.
std::string quoted(std::string_view text) {
  return fmt::format("\"{}\"", printable(text));
}

// What to do about a value longer than its element.
std::string overlongAdvice(std::string_view what, const ElementValue& value, std::int32_t width,
                           std::string_view format) {
  // The branches compare the wording itself, so a caller must pass exactly "amount" or "currency";
  // any other word is treated as an account.
  std::string advice;
  if (what == "amount") {
    // The index of the first character other than 0 is also the number of leading zeros. With 3
    // zeros in 20 characters, 17 remain and dropping the zeros is enough; a value made of zeros
    // alone has no such index and gets the general advice.
    const std::size_t zeros = value.text.find_first_not_of('0');
    advice = zeros != std::string::npos && zeros > 0 && value.text.size() - zeros <= 18
                 ? "remove the leading zeros"
                 : "write it with at most 18 characters";
  } else if (what == "currency") {
    advice = "write its ISO 4217 code";
  } else {
    // Advises removing spaces only if there are some and the rest then fits. A 34-character IBAN
    // in groups of four has 8 spaces, 42 characters in all, and fits the 35 once they are gone.
    const CompactText compact = withoutSpaces(value.text);
    advice =
        value.text.size() - compact.length > 0 && compact.length <= static_cast<std::size_t>(width)
            ? "write it without spaces"
            : "no bank account is that long";
  }
  return fmt::format("the {} {} has {}; EDIFACT allows {} ({}): {}", what, quoted(value.text),
                     fmt::format("{} characters", value.text.size()), width, format, advice);
}

// Why the message date is not a date.
std::string dateReason(std::string_view date, DateProblem problem) {
  // The month and day cases cut at fixed places, so they need a text that really starts with
  // CCYYMMDD; substr throws if its start lies past the end. 20250230 reads as day 30 of month 02
  // in 2025. The other cases quote nothing, since such a text may be too short to cut.
  switch (problem) {
    case DateProblem::kMonth:
      return fmt::format("month {}", date.substr(4, 2));
    case DateProblem::kDay:
      return fmt::format("day {} of month {} in {}", date.substr(6, 2), date.substr(4, 2),
                         date.substr(0, 4));
    case DateProblem::kNotDigits:
    case DateProblem::kNone:
      break;
  }
  return "the converter reads its first 8 characters as CCYYMMDD";
}

// The first byte below 0x20, or 0x7F, inside a segment from `from` to `end` (line breaks
// between segments are none of the records' business), else the first above 0x7F there
// (which only names and references may hold), or `from`.
Position controlByteAt(const CheckedInput& input, Position from, Position end) {
  // Both candidates are kept apart because a control byte wins over a high byte even when it comes
  // later.
  Position control = kNoSegment;
  Position high = kNoSegment;
  forEachSegment(
      input,
      [&](Segment segment) {
        // Returning false ends the scan, so a payment's search does not run into the group after
        // it.
        if (segment.start >= end) return false;
        for (Position p = segment.start; p < segment.end - 1; ++p) {
          // Where char is signed, a byte above 0x7F would be negative and pass for one below 0x20
          // without this cast.
          const auto byte = static_cast<unsigned char>(input[static_cast<std::size_t>(p)]);
          if (byte < 0x20 || byte == 0x7f) {
            control = p;
            return false;
          }
          // Notes only the first high byte and goes on, as a control byte may still follow.
          if (byte > 0x7f && high == kNoSegment) high = p;
        }
        return true;
      },
      from);
  return control != kNoSegment ? control : high != kNoSegment ? high : from;
}

// The value of the element the walk names at fault, as the input holds it.
ElementValue faultValue(const CheckedInput& input, const WalkState& s, const WalkStop& stop) {
  // A range given by the walk takes precedence, because it can point at a value that has no image.
  // Otherwise the value is looked up again in the input through the image's segment, which yields
  // its full text even where the image holds a cut one.
  if (stop.valueStart != kNoSegment) {
    ElementValue value;
    value.start = stop.valueStart;
    value.text = resolvedText(input, stop.valueStart, stop.valueEnd);
    return value;
  }
  const Position segment = segmentOfImage(s.report, stop.fault.image);
  // The image was never filled from a segment, so there is no text or place to give;
  // findingAtFault then moves on to its next choice.
  if (segment == kNoSegment) return ElementValue{};
  return elementValue(input, segment, layoutOfTag(tagOf(stop.fault.image)), stop.fault.element);
}

// A finding on the value at fault, else on its segment, else on the batch's LIN.
Finding findingAtFault(const CheckedInput& input, const WalkState& s, const WalkStop& stop,
                       std::string message) {
  const ElementValue value = faultValue(input, s, stop);
  const Position segment = segmentOfImage(s.report, stop.fault.image);
  const Position at = value.start != kNoSegment ? value.start
                      : segment != kNoSegment   ? segment
                                                : s.report.linPos;
  // With neither value, segment nor LIN to point at, the finding goes to the start of the input.
  return findingAt(input, at != kNoSegment ? at : 0, std::move(message));
}

// Each phase other than the total and the header counts as a payment, and describeRefusal then
// puts a payment number on the finding.
BuilderCall refusingCall(const WalkStop& stop) {
  if (stop.phase == WalkPhase::kWriteTotal) return BuilderCall::kTotal;
  if (stop.phase == WalkPhase::kWriteHeader) return BuilderCall::kHeader;
  return BuilderCall::kPayment;
}

// What the messages of a refusal share: the call that refused, whose values, the format
// that refused, and a finding placed on the element the walk names at fault.
struct Refused {
  // These are references to the caller's objects. A Refused is made and used up within one
  // describeRefusal call and must not be kept beyond it.
  const CheckedInput& input;
  const WalkState& s;
  const WalkStop& stop;
  const OutputFormat& format;
  BuilderCall call;
  // Equivalent to call being kPayment; describeRefusal sets the two together, and the methods
  // below test whichever reads better.
  bool payment;
  std::int32_t number;  // the payment's

  // The usual way to place a message. Describers whose refusal has no single element to point at
  // call findingAt with a position of their own.
  Finding at(std::string message) const {
    return findingAtFault(input, s, stop, std::move(message));
  }
  // The header and the total both get the batch's MOA, so a describer that serves payments and
  // batches alike needs no branch of its own.
  const MoaImage& moa() const { return payment ? s.images.seqMoaImage : s.images.linMoaImage; }
  // Only the header call yields the ordering account. A total call would get the beneficiary's
  // image, so describers of accounts count on a header or payment call.
  const FiiImage& fii() const {
    return call == BuilderCall::kHeader ? s.images.batchFiiImage : s.images.fiiImage;
  }
  // "payment N:", "the batch:" or "the batch total:".
  std::string whose() const {
    // Tells the total from the header, which party does not: there both are "the batch:".
    return payment ? fmt::format("payment {}:", number)
                   : std::string(call == BuilderCall::kTotal ? "the batch total:" : "the batch:");
  }
  // "payment N:" or "the batch:", for the refusals the header and the payments make.
  std::string party() const {
    return payment ? fmt::format("payment {}:", number) : std::string("the batch:");
  }
  // Includes the element's label, so messages that start with it need not name the FII element
  // again.
  std::string accountOwner() const {
    return payment ? fmt::format("payment {}, {}:", number, elementLabel("FII", 2))
                   : fmt::format("the ordering account, {}:", elementLabel("FII", 2));
  }
  // "payment N" or "the batch total", for an amount or a currency.
  std::string amountOwner() const {
    return payment ? fmt::format("payment {}", number) : std::string("the batch total");
  }
};

// A value as the messages show it: in quotes, or "(blank)".
std::string shown(std::string_view text) {
  // Trims before the test, so a field of nothing but blanks reads "(blank)" and not as a pair of
  // quotes around spaces.
  const std::string_view value = trimmed(text);
  return value.empty() ? std::string("(blank)") : fmt::format("\"{}\"", printable(value));
}

// The name of the format that mode 0 chooses, which takes every currency and account.
std::string_view modeZeroName() {
  // Looked up from the mode, so the advice to use mode 0 keeps naming the right format if the
  // formats' table changes.
  return formatForMode(0).name;
}

// Amounts and currencies.

Finding amountNotPlain(const Refused& r) {
  // The amount did not parse, so only its text can be shown; the messages on size and decimals
  // below deal with amounts that have a numeric reading.
  return r.at(fmt::format(
      "{} the amount \"{}\" is not a plain number (digits with at most one \".\" or \",\")",
      r.whose(), amountOf(r.moa())));
}

Finding tooManyDecimals(const Refused& r) {
  // A format of fixed records states the decimals in a field of the payment's record.
  const std::int32_t record =
      r.format.fixed != nullptr ? r.format.fixed->order.decimals.recordType : 0;
  // Record type 0 covers both a format without fixed records and one that has no field for
  // decimals. Other types print with two digits, 4 as 04.
  const std::string states = record != 0
                                 ? fmt::format("{} record {:02} states", r.format.name, record)
                                 : fmt::format("{} takes", r.format.name);
  return r.at(fmt::format("{} the amount {} has {} decimals; {} at most {}", r.whose(),
                          amountOf(r.moa()), decimalsOf(r.moa()), states, r.format.mostDecimals));
}

Finding amountTooLarge(const Refused& r) {
  // A format has separate widths for a payment and for the total, so the width and the record
  // named must be chosen by the same test.
  return r.at(fmt::format("{} the amount {} does not fit the {} digits of {}", r.whose(),
                          amountOf(r.moa()),
                          r.payment ? r.format.paymentAmountWidth : r.format.totalAmountWidth,
                          r.payment ? "the payment record" : "the total record"));
}

// Both AFB formats refuse such an amount alike, with one message the report gives once for
// both; AFB 160 writes every amount in its currency's minor unit.
Finding notInMinorUnits(const Refused& r) {
  // The limit comes from the currency, not from the format: 12.345 EUR has 3 decimals against 2,
  // and 100.5 JPY has 1 against 0.
  const MoaImage& moa = r.moa();
  return r.at(fmt::format(
      "{} the amount {} has {} decimals, finer than the minor unit of {} ({} decimals), in "
      "which AFB 160 writes amounts",
      r.whose(), amountOf(moa), decimalsOf(moa), currencyOf(moa),
      currencyExponent(moa.element<3>())));
}

Finding totalMismatch(const Refused& r) {
  const WalkState& s = r.s;
  // The declared total is parsed again into an exact decimal amount, the same form as the
  // builders' running sum, so the difference carries no binary rounding.
  MoaAmountDigits digits{};
  const AmountDigits parsed = formatAmount(digits, s.images.linMoaImage.element<2>());
  const ExactAmount declared = exactAmount({digits.data(), digits.size()}, parsed.decimals);
  // moa() is the batch's MOA here only because the total call refuses; for a payment call it would
  // be another amount than the one parsed above.
  const std::string amount = amountOf(r.moa());
  // A batch that declares no total is worded "none (zero)", which keeps the sentence whole and
  // tells why there is a difference.
  return r.at(fmt::format(
      "the batch total {} differs from the sum of the {} payments, {} (difference {})",
      amount.empty() ? std::string("none (zero)") : amount, s.report.payments,
      amountText(s.builders.paymentSum), differenceText(declared, s.builders.paymentSum)));
}

Finding valueCut(const Refused& r) {
  // Read from the input, since the image holds only what fitted and the message must give the full
  // length.
  const ElementValue value = faultValue(r.input, r.s, r.stop);
  const std::int32_t element = r.stop.fault.element;
  // A cut value outside a MOA is taken to be an account, with the 35 characters an FII allows it.
  if (tagOf(r.stop.fault.image) != "MOA") {
    return r.at(
        fmt::format("{} {}", r.accountOwner(), overlongAdvice("account", value, 35, "an..35")));
  }
  // The MOA element decides wording, width and format together: element 2 is the amount, and the
  // other case is the currency.
  const bool amount = element == 2;
  return r.at(fmt::format("{}, {}: {}", r.amountOwner(), elementLabel("MOA", element),
                          overlongAdvice(amount ? "amount" : "currency", value, amount ? 18 : 3,
                                         amount ? "n..18" : "an..3")));
}

// Names a payment without testing r.payment, so it suits only a refusal made by a payment call;
// moa() is then that payment's own.
Finding currencyMismatch(const Refused& r) {
  const CurrencyCode batch = currencyCode(r.s.images.linMoaImage.element<3>());
  return r.at(
      fmt::format("payment {} is in {} but the batch is in {}: {} carries one currency "
                  "per file",
                  r.number, printable(currencyCode(r.moa().element<3>()).text()),
                  printable(batch.text()), r.format.name));
}

// The currency appears twice in the sentence, as the fault and as the reason to change mode, so it
// is worked out once.
Finding notEuro(const Refused& r) {
  const std::string currency = printable(currencyCode(r.moa().element<3>()).text());
  return r.at(
      fmt::format("{} is in {}: {} has no currency field and banks read its amounts as "
                  "euros; use mode 0 ({}) for {}",
                  r.amountOwner(), currency, r.format.name, modeZeroName(), currency));
}

Finding notIsoCurrency(const Refused& r) {
  if (r.payment) {
    // A payment without a currency of its own takes its batch's, which the walk then names.
    const bool batchs = r.stop.fault.image == ImageName::kBatchMoa;
    // One flag switches both the label and the quoted code, so the message cannot name one element
    // and show the value of another.
    return r.at(
        fmt::format("{}, {}: {} is no ISO 4217 currency code (EUR, USD, JPY, ...)", r.amountOwner(),
                    batchs ? "the batch total's " + elementLabel("MOA", 3) : elementLabel("MOA", 3),
                    shown(batchs ? r.s.images.linMoaImage.element<3>() : r.moa().element<3>())));
  }
  // For the batch the reason differs: the format writes one currency for the whole file, and the
  // total's code supplies it.
  return r.at(fmt::format(
      "the batch total, {}: {} is no ISO 4217 currency code; {} names the file's one currency "
      "by its code (EUR, USD, JPY, ...)",
      elementLabel("MOA", 3), shown(r.s.images.linMoaImage.element<3>()), r.format.name));
}

Finding amountZero(const Refused& r) {
  return r.at(fmt::format("{} the amount {} is zero: a bank refuses a payment of 0", r.party(),
                          shown(r.s.images.seqMoaImage.element<2>())));
}

// Accounts.

Finding foreignIban(const Refused& r) {
  // An IBAN starts with its country code, so the first two characters after trimming name the
  // country even if the account is written in groups.
  const std::string_view account = trimmed(r.fii().element<2>());
  return r.at(fmt::format(
      "{} the account {} is an IBAN of {}; {} carries only French and Monegasque RIBs (FR or "
      "MC, 27 characters); use mode 0",
      r.accountOwner(), printable(account), printable(account.substr(0, 2)), r.format.name));
}

Finding ibanCheckFails(const Refused& r) {
  const std::string_view account = trimmed(r.fii().element<2>());
  const CompactText compact = withoutSpaces(account);
  const std::string_view iban = compact.text();
  // The refusal covers two mistakes, so the shape is tested again first. Only a text of the right
  // length and characters is told that its check digits fail; for others that would send the
  // reader after the wrong error. The length given leaves out spaces, as the rule it is set
  // against does.
  if (!isIbanShaped(iban)) {
    return r.at(fmt::format(
        "{} the IBAN {} is not an IBAN: without its spaces it must be 15 to 34 capitals and "
        "digits (it has {} characters)",
        r.accountOwner(), printable(account), iban.size()));
  }
  // Recomputed check digits would only hide a mistyped account: none are offered.
  return r.at(fmt::format(
      "{} the IBAN {} fails its check digits: a character is wrong or two are swapped; check "
      "the account with the {}",
      r.accountOwner(), printable(account), r.payment ? "beneficiary" : "account holder"));
}

Finding notRib(const Refused& r) {
  const std::string_view account = trimmed(r.fii().element<2>());
  const CompactText compact = withoutSpaces(account);
  std::string detail;
  // Tested first because the other messages quote the account, and there would be nothing to
  // quote.
  if (account.empty()) {
    detail =
        fmt::format("the account is empty: {} needs a French RIB (bank, branch, account and key)",
                    r.format.name);
  } else if (compact.length != account.size() && checkRib(compact.text()) == RibProblem::kNone) {
    // The account passes once its spaces are gone, so they are the only fault. A RIB written in
    // its four parts (5, 5, 11 and 2 characters) has 3 spaces, 26 characters for 23.
    detail = fmt::format("the account {} is not a RIB as written: write it without spaces",
                         printable(account));
  } else if (r.format.takesForeignAccounts) {
    // This format also takes accounts from abroad, so the message limits the demand for a RIB to
    // France and Monaco, and does not send the user to mode 0.
    detail = fmt::format(
        "the account {} is neither an IBAN nor a RIB: an account in France or Monaco must be "
        "one (bank 5 digits, branch 5, account 11, key 2)",
        printable(account));
  } else {
    // Here the format has no place for a foreign account at all, so another mode is the only way
    // out for one.
    detail =
        fmt::format("the account {} is not a RIB: {} carries French bank accounts only; use mode 0",
                    printable(account), r.format.name);
  }
  return r.at(fmt::format("{} {}", r.accountOwner(), detail));
}

Finding ribKeyWrong(const Refused& r) {
  const std::string_view account = trimmed(r.fii().element<2>());
  // Must stay a named local: for an IBAN, rib below is a view into it and is still read while the
  // message is formatted.
  const CompactText compact = withoutSpaces(account);
  const bool iban = looksLikeIban(account);
  // In a French IBAN the RIB follows the country code and two check digits, hence the 4. Otherwise
  // the account is used as written, and the cuts below need its 23 characters without spaces: bank
  // at 0, branch at 5, account at 10 and key at 21.
  const std::string_view rib = iban ? compact.text().substr(4, kRibLength) : account;
  const std::array<char, 2> key = ribKey(rib);
  // The check digits of an IBAN are computed over the RIB as given, wrong key included, so they
  // can hold while the key fails; the last part of the message says so, lest the reader trust the
  // IBAN for it.
  return r.at(fmt::format("{} the RIB key {} is wrong for {} {} {} (expected {}{}){}",
                          r.accountOwner(), rib.substr(21, 2), rib.substr(0, 5), rib.substr(5, 5),
                          rib.substr(10, 11), key[0], key[1],
                          iban ? ", inside an IBAN whose own check holds" : ""));
}

Finding accountBlank(const Refused& r) {
  return r.at(fmt::format("{} the FII has no account number: {} needs {}", r.accountOwner(),
                          r.format.name,
                          r.payment ? "the beneficiary's account" : "the ordering account"));
}

Finding accountTooLong(const Refused& r) {
  const FiiImage& fii = r.fii();
  // The account is shown with its inner spaces but counted without them, so the number can be
  // lower than the length the reader sees.
  return r.at(fmt::format("{} the account {} is written with {} characters; {} holds 34", r.party(),
                          shown(fii.element<2>()), withoutSpaces(trimmed(fii.element<2>())).length,
                          r.format.name));
}

Finding frenchIbanLength(const Refused& r) {
  // The 27 are the country code and check digits (4) and the RIB (23); spaces are again left out
  // of the count.
  const FiiImage& fii = r.fii();
  return r.at(fmt::format("{} the IBAN {} has {} characters; a French or Monegasque IBAN has 27",
                          r.party(), shown(fii.element<2>()),
                          withoutSpaces(trimmed(fii.element<2>())).length));
}

Finding ibanLowerCase(const Refused& r) {
  return r.at(fmt::format("{} the IBAN {} holds lower-case letters: write it in capitals",
                          r.party(), shown(r.fii().element<2>())));
}

Finding ibanNotRegistered(const Refused& r) {
  const FiiImage& fii = r.fii();
  // Kept in a local because iban is a view into it.
  const CompactText compact = withoutSpaces(trimmed(fii.element<2>()));
  const std::string_view iban = compact.text();
  // Zero means that the registry has no such country, which calls for another message than a wrong
  // length. For a known country the two lengths are set side by side: a German IBAN of 21
  // characters is reported against 22.
  const std::size_t length = registeredIbanLength(iban);
  if (length == 0) {
    return r.at(fmt::format("{} the IBAN {} names {}, which issues no IBAN ({}): check the account",
                            r.party(), shown(fii.element<2>()), shown(iban.substr(0, 2)),
                            kIbanRegistryRelease));
  }
  return r.at(fmt::format(
      "{} the IBAN {} has {} characters; an IBAN of {} has {} ({}): check the account", r.party(),
      shown(fii.element<2>()), iban.size(), iban.substr(0, 2), length, kIbanRegistryRelease));
}

Finding accountNotEuro(const Refused& r) {
  // Worded for the ordering account alone, so it relies on the header call, for which fii() is the
  // batch's FII.
  return r.at(fmt::format(
      "the ordering account is held in {} ({}): {} is a file in euros; use mode 0 ({})",
      shown(r.fii().element<5>()), elementLabel("FII", 5), r.format.name, modeZeroName()));
}

Finding accountCurrencyNotIso(const Refused& r) {
  return r.at(fmt::format(
      "the ordering account's currency {} ({}) is no ISO 4217 code: give the code of the "
      "account's currency (EUR, USD, ...), or none",
      shown(r.fii().element<5>()), elementLabel("FII", 5)));
}

Finding notSepa(const Refused& r) {
  // One refusal stands for several conditions, so the message lists them all; the place of the
  // finding is what points to the element concerned.
  return r.at(fmt::format(
      "{} it is no SEPA credit transfer: in EUR, with at most 2 decimals, to an IBAN of a SEPA "
      "country, from one",
      r.party()));
}

// pain.001's own: characters, control sums, currencies and SEPA's rules.

// The value the builder named at fault and its element's label.
std::string faultShown(const Refused& r) {
  // A value located in the input is quoted from there, as it may have no image; otherwise the
  // image's text serves. faultLabel chooses by a similar test, so that text and label go together.
  if (r.stop.valueStart != kNoSegment) return shown(faultValue(r.input, r.s, r.stop).text);
  return shown(elementText(r.s.images, r.stop.fault.image, r.stop.fault.element));
}
std::string faultLabel(const Refused& r) {
  // Needs both the value and its segment: the tag is read from the segment's first three
  // characters, and the element is worked out from where the value lies in it.
  if (r.stop.valueStart != kNoSegment && r.stop.segment != kNoSegment) {
    const std::string_view tag = r.input.substr(static_cast<std::size_t>(r.stop.segment), 3);
    const ElementPlace place = elementPlaceAt(r.input, r.stop.segment, r.stop.valueStart);
    const SegmentLayout layout = layoutOfTag(tag);  // none for a segment the walk never reads
    // Element 0 means that the layout does not know the place, or that there is no layout.
    const std::int32_t element = layout.empty() ? 0 : layoutElementOf(layout, place);
    // Without a known element the place itself becomes the label: data element 4, component 1 is
    // written as the tag followed by "4.1".
    return element != 0 ? elementLabel(tag, element)
                        : fmt::format("{} {}.{}", tag, place.dataElement, place.component);
  }
  // Also reached when the value's range is known but not its segment; the label then follows the
  // image named at fault.
  return elementLabel(tagOf(r.stop.fault.image), r.stop.fault.element);
}

Finding notXmlCharacter(const Refused& r) {
  return r.at(fmt::format(
      "{} the text {} ({}) holds a character XML cannot carry: a control character (a tab or "
      "line break among them), U+FFFE or U+FFFF; remove it",
      r.party(), faultShown(r), faultLabel(r)));
}

Finding iso8859Control(const Refused& r) {
  return r.at(fmt::format(
      "{} the text {} ({}) holds a byte from 0x80 to 0x9F, a control character in the ISO 8859 "
      "set the interchange declares (UNB 1.1): the file is most likely Windows-1252 (0x80 is "
      "its \"€\", 0x92 its \"’\"); write the text in that set, or in UTF-8 under UNOW",
      r.party(), faultShown(r), faultLabel(r)));
}

Finding sumTooLarge(const Refused& r) {
  return r.at(fmt::format(
      "the batch total {}: the payments written so far add up to more than the 18 digits of a "
      "{} control sum (CtrlSum); split the interchange",
      amountOf(r.moa()), r.format.name));
}

Finding currencyNotBatchs(const Refused& r) {
  // A blank code here means that the batch took its currency from its first payment, so the
  // message says this instead of quoting a blank.
  const std::string_view batch = trimmed(r.s.images.linMoaImage.element<3>());
  return r.at(fmt::format(
      "payment {}, {}: its currency {} is not the batch's {}: a batch's total adds up payments "
      "of one currency; put the payments of each currency in a batch of their own",
      r.number, elementLabel("MOA", 3), shown(r.moa().element<3>()),
      batch.empty() ? std::string("(its first payment's)") : shown(batch)));
}

Finding sepaAmountTooLarge(const Refused& r) {
  return r.at(fmt::format(
      "{} the amount {} is above 999,999,999.99 EUR, the most a SEPA credit transfer carries: "
      "pay it without --sepa",
      r.party(), amountOf(r.moa())));
}

Finding sepaReference(const Refused& r) {
  // The reference is quoted as the input has it, before it is put into SEPA's characters, so the
  // offending slash need not be the first or last character the reader sees.
  return r.at(fmt::format(
      "{} the reference {} ({}) begins or ends with \"/\" or holds \"//\" once written in "
      "SEPA's characters (each character outside them a space): SEPA takes no such "
      "identifier, and the sender's reference is not changed for it",
      r.party(), faultShown(r), faultLabel(r)));
}

Finding sepaNameBlank(const Refused& r) {
  return r.at(fmt::format(
      "{} the name {} ({}) has no letter or digit once written in the SEPA character set: "
      "give the name in letters",
      r.party(), faultShown(r), faultLabel(r)));
}

Finding documentAmount(const Refused& r) {
  // Uses faultShown and not amountOf, because moa() would give the payment's own amount and not
  // the document's.
  return r.at(fmt::format(
      "{} the amount {} ({}) of a document it settles (the MOA after its DOC) is no plain "
      "amount of at most 18 digits in its currency's minor unit: write it as the payment's "
      "amount is written, 1234.56",
      r.party(), faultShown(r), faultLabel(r)));
}

Finding documentCurrency(const Refused& r) {
  // As for the document's amount, the currency comes from the place at fault; the payment's own
  // MOA may be in order.
  return r.at(fmt::format(
      "{} the currency {} ({}) of a document it settles (the MOA after its DOC) is no ISO 4217 "
      "code: give the document's currency (EUR, USD, ...), or none for the payment's",
      r.party(), faultShown(r), faultLabel(r)));
}

Finding paymentInfoIdRepeated(const Refused& r) {
  // Quotes the element the identifier was made from, as that is what the sender can change.
  return r.at(fmt::format(
      "{} the payment information identifier (PmtInfId) made from {} ({}) is an earlier "
      "batch's too: a bank takes each one once, so give each batch an order number (RFF+AEK) "
      "of its own",
      r.party(), faultShown(r), faultLabel(r)));
}

Finding notTime(const Refused& r) {
  const DtmImage& dtm = r.s.images.dtmImage;
  // Format 204 carries seconds, CCYYMMDDHHMMSS, so it wants six digits after the date; any other
  // format is described with the four of 203.
  return r.at(fmt::format(
      "the message date, {}: {} holds no time of day: format {} wants {} after the date, hours "
      "00-23 and minutes 00-59",
      elementLabel("DTM", 2), shown(dtm.element<2>()), shown(dtm.element<3>()),
      trimmed(dtm.element<3>()) == "204" ? "HHMMSS" : "HHMM"));
}

// Parties, banks and countries.

Finding nameBlank(const Refused& r) {
  // Both the party and the NAD to look in change with the call: the beneficiary's in the payment,
  // the ordering party's in the batch.
  return r.at(fmt::format(
      "{} the {} has no name: give it in {} or in the {}NAD (4.1 party name or 3.1 name and "
      "address)",
      r.party(), r.payment ? "beneficiary" : "ordering party", elementLabel("FII", 3),
      r.payment ? "payment's " : "batch's "));
}

Finding countryBlank(const Refused& r) {
  return r.at(
      fmt::format("{} the beneficiary's country is blank in both {} and {}: {} record 04 needs it",
                  r.party(), elementLabel("NAD", 24), elementLabel("FII", 14), r.format.name));
}

Finding countryMalformed(const Refused& r) {
  const FiiImage& fii = r.fii();
  // Tests the FII's country again to learn which of the two to quote. If it passes, the NAD's is
  // taken as the faulty one without a test, so this describer depends on the refusal being right
  // that one of them is. The label follows the same flag.
  const bool bank = !isCountryAcceptable(fii.element<14>());
  const std::string_view value = bank ? fii.element<14>() : r.s.images.nadImage.element<24>();
  return r.at(fmt::format(
      "{} the country {} in {} is not two capital letters (ISO 3166, FR, DE, AT, ...)", r.party(),
      shown(value), bank ? elementLabel("FII", 14) : elementLabel("NAD", 24)));
}

Finding bicMalformed(const Refused& r) {
  // The malformed BIC need not be the one in the FII image, so a value located by the walk goes
  // first.
  return r.at(fmt::format(
      "{} the BIC {} is not one: 8 or 11 characters, six letters A-Z, then letters or digits",
      r.party(), r.stop.valueStart != kNoSegment ? faultShown(r) : shown(r.fii().element<6>())));
}

Finding bicCut(const Refused& r) {
  // The image holds only the start of the value, and the dots after it show that the input goes
  // on.
  return r.at(fmt::format(
      "{} the BIC in {} is longer than the 11 characters of a BIC ({}...): the bank would "
      "route the payment to another bank; give the BIC alone",
      r.party(), elementLabel("FII", 6), shown(r.fii().element<6>())));
}

Finding notBankCharacter(const Refused& r) {
  const WalkState& s = r.s;
  // Splits two causes. In Latin-1 or UTF-8 a byte above 0x7F can stand for a letter, so the
  // trouble is a character that has no ASCII writing or bytes that do not decode. In other sets
  // such a byte means nothing, and the remedy is to declare a set that has it.
  const bool known =
      s.builders.charset == TextCharset::kLatin1 || s.builders.charset == TextCharset::kUtf8;
  return r.at(fmt::format(
      "{} the text {} holds {}; the bank's records carry ASCII, to which accented Latin letters "
      "are written (É as E, ß as ss)",
      r.party(), shown(elementText(s.images, r.stop.fault.image, r.stop.fault.element)),
      known ? "a character with no such writing, or bytes that are no text of the interchange's "
              "character set (UNB 1.1)"
            : "bytes above 0x7F, which the interchange's character set (UNB 1.1) does not have: "
              "declare UNOC or UNOW, or write the text in ASCII"));
}

Finding controlByte(const Refused& r) {
  const WalkReport& report = r.s.report;
  // The fault named by the walk is not used here; the byte is searched for instead. The search
  // starts where the values of the refusing call begin: at the payment's SEQ, at UNH for the
  // header, at LIN for the total.
  const Position from = r.payment                        ? report.seqPos
                        : r.call == BuilderCall::kHeader ? report.unhPos
                                                         : report.linPos;
  // A payment's search ends with its group, so that a byte in a later payment is not blamed on
  // this one.
  const Position end = r.payment ? r.s.groupEnd : static_cast<Position>(r.input.size());
  return findingAt(r.input, controlByteAt(r.input, from, end),
                   fmt::format("{} a value holds a control byte (below 0x20, or 0x7F), or a byte "
                               "above 0x7F outside the names and references, that would reach "
                               "the record: a bank's reader splits or refuses the record there",
                               r.party()));
}

// The order, its dates and the records.

Finding notOriginal(const Refused& r) {
  // The function is the third data element of BGM but the sixth in the image, which counts each
  // component of the composites before it; hence 3 in the text and 6 in the code.
  return r.at(fmt::format(
      "the message function {} (BGM 3) is not 9, an original order: a cancellation (1), a "
      "duplicate (7) or a copy (31) must not be paid",
      shown(r.s.images.bgmImage.element<6>())));
}

Finding notDate(const Refused& r) {
  const WalkState& s = r.s;
  const std::string_view date = trimmed(s.images.dtmImage.element<2>());
  const DateProblem problem = checkCalendarDate(s.images.dtmImage.element<2>());
  // Taken from the input, so the message shows the format code as written; without a DTM there is
  // none, and the empty string is handled below like format 102.
  const std::string format = s.report.dtmPos == kNoSegment
                                 ? std::string()
                                 : elementValue(r.input, s.report.dtmPos, dtmLayout, 3).text;
  std::string advice;
  // Advice on the format is given only if the text is not made of digits as expected. With a wrong
  // month or day the layout is already right, and dateReason tells which part is wrong.
  if (problem == DateProblem::kNotDigits) {
    advice = format == "102" || format.empty()
                 ? ": write the date as CCYYMMDD (format 102)"
                 : fmt::format(
                       ": format {} is not CCYYMMDD; write the date as CCYYMMDD with "
                       "format 102",
                       printable(format));
  }
  return r.at(fmt::format("the message date, {}: {} is not a date ({}){}", elementLabel("DTM", 2),
                          printable(date.empty() ? std::string_view("(empty)") : date),
                          dateReason(date, problem), advice));
}

Finding dateFormat(const Refused& r) {
  // Serves two refusals, the message date's and the batch's execution date's. Any refusal other
  // than kDateFormat is read as the latter, so a third use would need a test of its own.
  const bool message = r.stop.refusal == Refusal::kDateFormat;
  const DtmImage& dtm = message ? r.s.images.dtmImage : r.s.images.batchDtmImage;
  return r.at(fmt::format(
      "the {}, {}: the format {} does not begin with CCYYMMDD; write the date with format 102 "
      "(or 203, 204 with the time)",
      message ? "message date" : "batch's execution date", elementLabel("DTM", 3),
      shown(dtm.element<3>())));
}

Finding executionNotDate(const Refused& r) {
  // Trimmed once and used for both the check and the reason, so the positions dateReason cuts at
  // are those that were checked: 20251301 gives month 13.
  const std::string_view date = trimmed(r.s.images.batchDtmImage.element<2>());
  return r.at(fmt::format("the batch's execution date, {}: {} is not a date ({})",
                          elementLabel("DTM", 2), shown(date),
                          dateReason(date, checkCalendarDate(date))));
}

Finding paymentDateDiffers(const Refused& r) {
  // Both dates are cut to their first 8 characters, so a time of day in either one is not shown as
  // if it were part of the difference.
  return r.at(fmt::format(
      "{} it asks for execution on {} but the batch on {}: the bank executes every payment on "
      "the header's date; split the batch by date",
      r.party(), shown(r.s.images.paymentDtmImage.element<2>().substr(0, 8)),
      shown(executionDate(r.s.images).substr(0, 8))));
}

Finding recordNumbersExhausted(const Refused& r) {
  // No element is at fault here, so the finding goes to the SEQ of the payment at which the
  // numbers ran out, the natural place to split.
  return findingAt(r.input, r.s.report.seqPos,
                   fmt::format("record numbers would pass 999999 at payment {}: {} numbers have "
                               "six digits; split the batch",
                               r.number, r.format.name));
}

Finding noRecord(const Refused& r) {
  // Fills the row of kNone, so that the table has an entry for value 0 and can be indexed without
  // an offset.
  return findingAt(r.input, 0, "a record could not be built");
}

// The message of each refusal, by its value.
using Describer = Finding (*)(const Refused&);
// The refusal is stored only for the compile-time check below; the lookup goes by position and
// never reads it.
struct DescriberRow {
  Refusal refusal;
  Describer describe;
};
// The rows stand in the order of the Refusal values, not by subject. A new refusal needs its row
// at the same position as its value; two refusals may share a describer, as the two date formats
// do.
constexpr DescriberRow kDescriberRows[] = {
    {Refusal::kNone, noRecord},
    {Refusal::kAmountNotPlain, amountNotPlain},
    {Refusal::kTooManyDecimals, tooManyDecimals},
    {Refusal::kAmountTooLarge, amountTooLarge},
    {Refusal::kNotInMinorUnits, notInMinorUnits},
    {Refusal::kForeignIban, foreignIban},
    {Refusal::kTotalMismatch, totalMismatch},
    {Refusal::kRecordNumbersExhausted, recordNumbersExhausted},
    {Refusal::kValueCut, valueCut},
    {Refusal::kCurrencyMismatch, currencyMismatch},
    {Refusal::kNotEuro, notEuro},
    {Refusal::kIbanCheckFails, ibanCheckFails},
    {Refusal::kNotRib, notRib},
    {Refusal::kRibKeyWrong, ribKeyWrong},
    {Refusal::kAccountBlank, accountBlank},
    {Refusal::kNotDate, notDate},
    {Refusal::kNotIsoCurrency, notIsoCurrency},
    {Refusal::kAccountTooLong, accountTooLong},
    {Refusal::kFrenchIbanLength, frenchIbanLength},
    {Refusal::kNameBlank, nameBlank},
    {Refusal::kCountryBlank, countryBlank},
    {Refusal::kBicMalformed, bicMalformed},
    {Refusal::kNotOriginal, notOriginal},
    {Refusal::kAmountZero, amountZero},
    {Refusal::kPaymentDateDiffers, paymentDateDiffers},
    {Refusal::kDateFormat, dateFormat},
    {Refusal::kExecutionDateFormat, dateFormat},
    {Refusal::kExecutionNotDate, executionNotDate},
    {Refusal::kIbanLowerCase, ibanLowerCase},
    {Refusal::kControlByte, controlByte},
    {Refusal::kCountryMalformed, countryMalformed},
    {Refusal::kAccountNotEuro, accountNotEuro},
    {Refusal::kNotSepa, notSepa},
    {Refusal::kIbanNotRegistered, ibanNotRegistered},
    {Refusal::kBicCut, bicCut},
    {Refusal::kNotBankCharacter, notBankCharacter},
    {Refusal::kAccountCurrencyNotIso, accountCurrencyNotIso},
    {Refusal::kNotXmlCharacter, notXmlCharacter},
    {Refusal::kIso8859Control, iso8859Control},
    {Refusal::kSumTooLarge, sumTooLarge},
    {Refusal::kCurrencyNotBatchs, currencyNotBatchs},
    {Refusal::kSepaAmountTooLarge, sepaAmountTooLarge},
    {Refusal::kSepaReference, sepaReference},
    {Refusal::kNotTime, notTime},
    {Refusal::kSepaNameBlank, sepaNameBlank},
    {Refusal::kDocumentAmount, documentAmount},
    {Refusal::kDocumentCurrency, documentCurrency},
    {Refusal::kPaymentInfoIdRepeated, paymentInfoIdRepeated},
};

// Checks that row r holds the refusal of value r. If the first two rows were swapped, row 0 would
// hold value 1 and the result would be false. The loop alone would pass a table that merely lacks
// its last rows, so the size is compared as well.
constexpr bool everyRefusalDescribedInOrder() {
  for (std::size_t r = 0; r < std::size(kDescriberRows); ++r) {
    if (static_cast<std::size_t>(kDescriberRows[r].refusal) != r) return false;
  }
  return std::size(kDescriberRows) == kRefusalCount;
}
// Makes a missing or misplaced row a build error; at run time it would give another refusal's
// message or a read past the table.
static_assert(everyRefusalDescribedInOrder());

}  // namespace

// Expects a stop whose refusal is one of the enumerators, since the table is indexed without a
// test of the range.
Finding describeRefusal(const CheckedInput& input, const WalkState& s, const WalkStop& stop,
                        const OutputFormat& format) {
  const BuilderCall call = refusingCall(stop);
  const bool payment = call == BuilderCall::kPayment;
  // The count of payments so far includes the one being refused, so it is also that payment's
  // number.
  const std::int32_t number = s.report.payments;
  const Refused refused{input, s, stop, format, call, payment, number};
  Finding f = kDescriberRows[static_cast<std::size_t>(stop.refusal)].describe(refused);
  // Set for payment calls alone, so a finding on the header or the total is not tied to whichever
  // payment was counted last.
  if (payment) f.payment = number;
  return f;
}

}  // namespace remitconv::check
