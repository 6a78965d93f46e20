#include "check/stop_explanation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "check/bank_text.hpp"
#include "check/segment_places.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/builder_checks.hpp"

namespace remitconv::check {

namespace {

std::string amountOf(const MoaImage& moa) {
  return printable(trimmed(moa.element<2>()));
}

std::int32_t decimalsOf(const MoaImage& moa) {
  MoaAmountDigits digits{};
  return formatAmount(digits, moa.element<2>()).decimals;
}

std::string currencyOf(const MoaImage& moa) {
  const std::string_view code = trimmed(moa.element<3>());
  return code.empty() ? "a blank currency" : printable(code);
}

// Which element of a segment holds the byte at `fault`, as the layout of the segment's tag
// numbers them.
std::string elementAt(std::string_view input, Position segment, Position fault) {
  const ElementPlace place = elementPlaceAt(input, segment, fault);
  const std::string tag = tagAt(input, segment);
  const SegmentLayout layout = layoutOfTag(tag);
  if (layout.empty()) return fmt::format("the {} segment", printable(tag));
  const std::int32_t element = layoutElementOf(layout, place);
  if (element != 0) return elementLabel(tag, element);
  return fmt::format("{} {}.{}, beyond the elements the segment has", tag, place.dataElement,
                     place.component);
}

std::string syntaxMessage(std::string_view input, const WalkStop& stop) {
  const std::string tag = tagAt(input, stop.segment);
  if (stop.position >= static_cast<Position>(input.size())) {
    return fmt::format("the input ends inside the {} segment (no terminator \"'\")", tag);
  }
  const char byte = input[static_cast<std::size_t>(stop.position)];
  if (byte == '\0') {
    return fmt::format(
        "a NUL byte in the {} segment: the converter cannot tell where the "
        "payment's group ends, and stops; remove the byte",
        printable(tag));
  }
  const std::string element = elementAt(input, stop.segment, stop.position);
  std::string reason;
  if (byte == kReleaseCharacter) {
    const bool last = stop.position + 1 >= static_cast<Position>(input.size());
    reason =
        last ? "the input ends after a release character \"?\""
             : fmt::format("\"?\" releases \"{}\", which this element does not release",
                           printable(input.substr(static_cast<std::size_t>(stop.position) + 1, 1)));
  } else if (byte == kComponentSeparator) {
    reason =
        "a component separator \":\" where the element must end with \"+\" or the segment's \"'\"";
  } else if (byte == kElementSeparator) {
    reason = "an element separator \"+\" in the last element of the segment";
  } else {
    reason = fmt::format("unexpected \"{}\"", printable(std::string_view(&byte, 1)));
  }
  return fmt::format("syntax error in {}: {}", element, reason);
}

std::string segmentName(std::string_view input, Position position) {
  if (position >= static_cast<Position>(input.size())) return "the end of the input";
  const std::string tag = tagAt(input, position);
  return tag.empty() ? "the end of the input" : tag;
}

// Which builder call refused: the header's, a payment's or the total's.
enum class BuilderCall : std::uint8_t { kHeader, kPayment, kTotal };

BuilderCall refusingCall(const WalkStop& stop) {
  if (stop.phase == WalkPhase::kWriteTotal) return BuilderCall::kTotal;
  if (stop.phase == WalkPhase::kWriteHeader) return BuilderCall::kHeader;
  return BuilderCall::kPayment;
}

std::string quoted(std::string_view text) {
  return fmt::format("\"{}\"", printable(text));
}

// What to do about a value longer than its element.
std::string overlongAdvice(std::string_view what, const ElementValue& value, std::int32_t width,
                           std::string_view format) {
  std::string advice;
  if (what == "amount") {
    const std::size_t zeros = value.text.find_first_not_of('0');
    advice = zeros != std::string::npos && zeros > 0 && value.text.size() - zeros <= 18
                 ? "remove the leading zeros"
                 : "write it with at most 18 characters";
  } else if (what == "currency") {
    advice = "write its ISO 4217 code";
  } else {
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
Position controlByteAt(std::string_view input, Position from, Position end) {
  Position control = kNoSegment;
  Position high = kNoSegment;
  forEachSegment(
      input,
      [&](Segment segment) {
        if (segment.start >= end) return false;
        for (Position p = segment.start; p < segment.end - 1; ++p) {
          const auto byte = static_cast<unsigned char>(input[static_cast<std::size_t>(p)]);
          if (byte < 0x20 || byte == 0x7f) {
            control = p;
            return false;
          }
          if (byte > 0x7f && high == kNoSegment) high = p;
        }
        return true;
      },
      from);
  return control != kNoSegment ? control : high != kNoSegment ? high : from;
}

// The segment the walk parsed an image from, as its report notes it.
Position segmentOfImage(const WalkReport& r, ImageName image) {
  switch (image) {
    case ImageName::kNone:
      break;
    case ImageName::kUnh:
      return r.unhPos;
    case ImageName::kBgm:
      return r.bgmPos;
    case ImageName::kDtm:
      return r.dtmPos;
    case ImageName::kLin:
      return r.linPos;
    case ImageName::kBatchMoa:
      return r.batchMoaPos;
    case ImageName::kNad:
      return r.paymentNadPos;
    case ImageName::kFii:
      return r.paymentFiiPos;
    case ImageName::kSeq:
      return r.seqPos;
    case ImageName::kPaymentMoa:
      return r.paymentMoaPos;
    case ImageName::kRff:
      return r.paymentRffPos;
    case ImageName::kBatchDtm:
      return r.batchDtmPos;
    case ImageName::kPaymentDtm:
      return r.paymentDtmPos;
    case ImageName::kBatchNad:
      return r.batchNadPos;
    case ImageName::kBatchFii:
      return r.batchFiiPos;
  }
  return kNoSegment;
}

// The value of the element the walk names at fault, as the input holds it.
ElementValue faultValue(std::string_view input, const WalkState& s, const WalkStop& stop) {
  const Position segment = segmentOfImage(s.report, stop.fault.image);
  if (segment == kNoSegment) return ElementValue{};
  return elementValue(input, segment, layoutOfTag(tagOf(stop.fault.image)), stop.fault.element);
}

// A finding on the value at fault, else on its segment, else on the batch's LIN.
Finding findingAtFault(std::string_view input, const WalkState& s, const WalkStop& stop,
                       std::string message) {
  const ElementValue value = faultValue(input, s, stop);
  const Position segment = segmentOfImage(s.report, stop.fault.image);
  const Position at = value.start != kNoSegment ? value.start
                      : segment != kNoSegment   ? segment
                                                : s.report.linPos;
  return findingAt(input, at != kNoSegment ? at : 0, std::move(message));
}

// The error for a refusal of the rules that keep a file the bank takes and executes as
// the sender meant: names, countries, BICs, dates, the order's function, accounts.
Finding describeRuleRefusal(std::string_view input, const WalkState& s, const WalkStop& stop,
                            BuilderCall call) {
  const bool payment = call == BuilderCall::kPayment;
  const std::int32_t number = s.report.payments;
  const WalkReport& r = s.report;
  const FiiImage& fii = payment ? s.images.fiiImage : s.images.batchFiiImage;
  const std::string whose = payment ? fmt::format("payment {}:", number) : "the batch:";
  const auto at = [&](std::string message) {
    return findingAtFault(input, s, stop, std::move(message));
  };
  const auto shown = [](std::string_view text) {
    const std::string_view value = trimmed(text);
    return value.empty() ? std::string("(blank)") : fmt::format("\"{}\"", printable(value));
  };
  const std::string account = shown(fii.element<2>());
  switch (stop.refusal) {
    case Refusal::kNotIsoCurrency:
      return at(
          fmt::format("the batch total, {}: {} is no ISO 4217 currency code; AFB 320 "
                      "names the file's one currency by its code (EUR, USD, JPY, ...)",
                      elementLabel("MOA", 3), shown(s.images.linMoaImage.element<3>())));
    case Refusal::kAccountTooLong:
      return at(fmt::format("{} the account {} is written with {} characters; AFB 320 holds 34",
                            whose, account, withoutSpaces(trimmed(fii.element<2>())).length));
    case Refusal::kFrenchIbanLength:
      return at(fmt::format("{} the IBAN {} has {} characters; a French or Monegasque IBAN has 27",
                            whose, account, withoutSpaces(trimmed(fii.element<2>())).length));
    case Refusal::kIbanLowerCase:
      return at(fmt::format("{} the IBAN {} holds lower-case letters: write it in capitals", whose,
                            account));
    case Refusal::kNameBlank:
      return at(
          fmt::format("{} the {} has no name: give it in {} or in the {}NAD (4.1 party "
                      "name or 3.1 name and address)",
                      whose, payment ? "beneficiary" : "ordering party", elementLabel("FII", 3),
                      payment ? "payment's " : "batch's "));
    case Refusal::kCountryBlank:
      return at(
          fmt::format("{} the beneficiary's country is blank in both {} and {}: AFB 320 "
                      "record 04 needs it",
                      whose, elementLabel("NAD", 24), elementLabel("FII", 14)));
    case Refusal::kCountryMalformed: {
      const bool bank = !isCountryAcceptable(fii.element<14>());
      const std::string_view value = bank ? fii.element<14>() : s.images.nadImage.element<24>();
      return at(fmt::format(
          "{} the country {} in {} is not two capital letters (ISO 3166, "
          "FR, DE, AT, ...)",
          whose, shown(value), bank ? elementLabel("FII", 14) : elementLabel("NAD", 24)));
    }
    case Refusal::kAccountCurrencyNotIso:
      return at(
          fmt::format("the ordering account's currency {} ({}) is no ISO 4217 code: give "
                      "the code of the account's currency (EUR, USD, ...), or none",
                      shown(fii.element<5>()), elementLabel("FII", 5)));
    case Refusal::kIbanNotRegistered: {
      const CompactText compact = withoutSpaces(trimmed(fii.element<2>()));
      const std::string_view iban = compact.text();
      const std::size_t length = registeredIbanLength(iban);
      if (length == 0) {
        return at(
            fmt::format("{} the IBAN {} names {}, which issues no IBAN ({}): check the "
                        "account",
                        whose, account, shown(iban.substr(0, 2)), kIbanRegistryRelease));
      }
      return at(fmt::format(
          "{} the IBAN {} has {} characters; an IBAN of {} has {} ({}): check "
          "the account",
          whose, account, iban.size(), iban.substr(0, 2), length, kIbanRegistryRelease));
    }
    case Refusal::kBicCut:
      return at(
          fmt::format("{} the BIC in {} is longer than the 11 characters of a BIC ({}...): "
                      "the bank would route the payment to another bank; give the BIC alone",
                      whose, elementLabel("FII", 6), shown(fii.element<6>())));
    case Refusal::kNotBankCharacter: {
      const bool known =
          s.builders.charset == TextCharset::kLatin1 || s.builders.charset == TextCharset::kUtf8;
      return at(fmt::format(
          "{} the text {} holds {}; the bank's records carry ASCII, to which accented Latin "
          "letters are written (É as E, ß as ss)",
          whose, shown(elementText(s.images, stop.fault.image, stop.fault.element)),
          known ? "a character with no such writing, or bytes that are no text of the "
                  "interchange's character set (UNB 1.1)"
                : "bytes above 0x7F, which the interchange's character set (UNB 1.1) does not "
                  "have: declare UNOC or UNOW, or write the text in ASCII"));
    }
    case Refusal::kBicMalformed:
      return at(
          fmt::format("{} the BIC {} is not one: 8 or 11 characters, six letters A-Z, then "
                      "letters or digits",
                      whose, shown(fii.element<6>())));
    case Refusal::kNotOriginal:
      return at(
          fmt::format("the message function {} (BGM 3) is not 9, an original order: a "
                      "cancellation (1), a duplicate (7) or a copy (31) must not be paid",
                      shown(s.images.bgmImage.element<6>())));
    case Refusal::kAmountZero:
      return at(fmt::format("{} the amount {} is zero: a bank refuses a payment of 0", whose,
                            shown(s.images.seqMoaImage.element<2>())));
    case Refusal::kPaymentDateDiffers:
      return at(
          fmt::format("{} it asks for execution on {} but the batch on {}: the bank "
                      "executes every payment on the header's date; split the batch by date",
                      whose, shown(s.images.paymentDtmImage.element<2>().substr(0, 8)),
                      shown(executionDate(s.images).substr(0, 8))));
    case Refusal::kDateFormat:
    case Refusal::kExecutionDateFormat: {
      const bool message = stop.refusal == Refusal::kDateFormat;
      const DtmImage& dtm = message ? s.images.dtmImage : s.images.batchDtmImage;
      return at(
          fmt::format("the {}, {}: the format {} does not begin with CCYYMMDD; write "
                      "the date with format 102 (or 203, 204 with the time)",
                      message ? "message date" : "batch's execution date", elementLabel("DTM", 3),
                      shown(dtm.element<3>())));
    }
    case Refusal::kExecutionNotDate: {
      const std::string_view date = trimmed(s.images.batchDtmImage.element<2>());
      return at(fmt::format("the batch's execution date, {}: {} is not a date ({})",
                            elementLabel("DTM", 2), shown(date),
                            dateReason(date, checkCalendarDate(date))));
    }
    case Refusal::kControlByte: {
      const Position from = payment ? r.seqPos : call == BuilderCall::kHeader ? r.unhPos : r.linPos;
      const Position end = payment ? s.groupEnd : static_cast<Position>(input.size());
      return findingAt(input, controlByteAt(input, from, end),
                       fmt::format("{} a value holds a control byte (below 0x20, or 0x7F), or "
                                   "a byte above 0x7F outside the names and references, that "
                                   "would reach the record: a bank's reader splits or refuses "
                                   "the record there",
                                   whose));
    }
    case Refusal::kAccountNotEuro:
      return at(
          fmt::format("the ordering account is held in {} ({}): AFB 160 is a file in "
                      "euros; use mode 0 (AFB 320)",
                      shown(fii.element<5>()), elementLabel("FII", 5)));
    case Refusal::kNotSepa:
      return at(
          fmt::format("{} it is no SEPA credit transfer: in EUR, with at most 2 decimals, "
                      "to an IBAN of a SEPA country, from one",
                      whose));
    default:
      return findingAt(input, 0, "a record could not be built");
  }
}

// What the messages of a refusal share: the call that refused, whose values, and a finding
// placed on the element the walk names at fault.
struct Refused {
  std::string_view input;
  const WalkState& s;
  const WalkStop& stop;
  const OutputFormat& format;
  BuilderCall call;
  bool payment;
  std::int32_t number;  // the payment's

  Finding at(std::string message) const {
    return findingAtFault(input, s, stop, std::move(message));
  }
  const MoaImage& moa() const { return payment ? s.images.seqMoaImage : s.images.linMoaImage; }
  const FiiImage& fii() const {
    return call == BuilderCall::kHeader ? s.images.batchFiiImage : s.images.fiiImage;
  }
  std::string whose() const {
    return payment ? fmt::format("payment {}:", number)
                   : std::string(call == BuilderCall::kTotal ? "the batch total:" : "the batch:");
  }
  std::string accountOwner() const {
    return payment ? fmt::format("payment {}, {}:", number, elementLabel("FII", 2))
                   : fmt::format("the ordering account, {}:", elementLabel("FII", 2));
  }
};

// The error of a refused amount or currency.
std::optional<Finding> describeAmountRefusal(const Refused& r) {
  const std::string_view input = r.input;
  const WalkState& s = r.s;
  const WalkStop& stop = r.stop;
  const OutputFormat& format = r.format;
  const bool payment = r.payment;
  const std::int32_t number = r.number;
  const MoaImage& moa = r.moa();
  const std::string amount = amountOf(moa);
  const std::string whose = r.whose();
  const std::string accountOwner = r.accountOwner();
  const auto at = [&](std::string message) { return r.at(std::move(message)); };
  Finding f;
  switch (r.stop.refusal) {
    case Refusal::kAmountNotPlain:
      f =
          at(fmt::format("{} the amount \"{}\" is not a plain number (digits "
                         "with at most one \".\" or \",\")",
                         whose, amount));
      break;
    case Refusal::kTooManyDecimals:
      f = at(fmt::format("{} the amount {} has {} decimals; AFB 320 record 04 states at most 9",
                         whose, amount, decimalsOf(moa)));
      break;
    case Refusal::kAmountTooLarge:
      f = at(fmt::format("{} the amount {} does not fit the {} digits of {}", whose, amount,
                         !payment ? format.totalAmountWidth : format.paymentAmountWidth,
                         !payment ? "the total record" : "the payment record"));
      break;
    case Refusal::kNotInMinorUnits:
      f = at(fmt::format(
          "{} the amount {} has {} decimals, finer than the minor unit "
          "of {} ({} decimals), in which AFB 160 writes amounts",
          whose, amount, decimalsOf(moa), currencyOf(moa), currencyExponent(moa.element<3>())));
      break;
    case Refusal::kTotalMismatch: {
      MoaAmountDigits digits{};
      const AmountDigits parsed = formatAmount(digits, s.images.linMoaImage.element<2>());
      const ExactAmount declared = exactAmount({digits.data(), digits.size()}, parsed.decimals);
      const std::string shown = amount.empty() ? std::string("none (zero)") : amount;
      f =
          at(fmt::format("the batch total {} differs from the sum of the {} payments, "
                         "{} (difference {})",
                         shown, s.report.payments, amountText(s.builders.paymentSum),
                         differenceText(declared, s.builders.paymentSum)));
      break;
    }
    case Refusal::kValueCut: {
      const ElementValue value = faultValue(input, s, stop);
      const std::int32_t element = stop.fault.element;
      const bool moaAmount = element == 2;
      if (tagOf(stop.fault.image) == "MOA") {
        f = at(fmt::format(
            "{}, {}: {}",
            payment ? fmt::format("payment {}", number) : std::string("the batch total"),
            elementLabel("MOA", element),
            overlongAdvice(moaAmount ? "amount" : "currency", value, moaAmount ? 18 : 3,
                           moaAmount ? "n..18" : "an..3")));
      } else {
        f = at(fmt::format("{} {}", accountOwner, overlongAdvice("account", value, 35, "an..35")));
      }
      break;
    }
    case Refusal::kCurrencyMismatch: {
      const CurrencyCode batch = currencyCode(s.images.linMoaImage.element<3>());
      f = at(fmt::format(
          "payment {} is in {} but the batch is in {}: AFB 320 carries one "
          "currency per file",
          number, printable(currencyCode(moa.element<3>()).text()), printable(batch.text())));
      break;
    }
    case Refusal::kNotEuro: {
      const std::string currency = printable(currencyCode(moa.element<3>()).text());
      f = at(
          fmt::format("{} is in {}: AFB 160 has no currency field and banks read its amounts "
                      "as euros; use mode 0 (AFB 320) for {}",
                      payment ? fmt::format("payment {}", number) : std::string("the batch total"),
                      currency, currency));
      break;
    }
    default:
      return std::nullopt;
  }
  return f;
}

// The error of a refused account.
std::optional<Finding> describeAccountRefusal(const Refused& r) {
  const OutputFormat& format = r.format;
  const bool payment = r.payment;
  const std::string_view accountText = trimmed(r.fii().element<2>());
  const std::string accountOwner = r.accountOwner();
  const auto at = [&](std::string message) { return r.at(std::move(message)); };
  Finding f;
  switch (r.stop.refusal) {
    case Refusal::kForeignIban:
      f = at(
          fmt::format("{} the account {} is an IBAN of {}; AFB 160 carries only French "
                      "and Monegasque RIBs (FR or MC, 27 characters); use mode 0",
                      accountOwner, printable(accountText), printable(accountText.substr(0, 2))));
      break;
    case Refusal::kIbanCheckFails: {
      const CompactText compact = withoutSpaces(accountText);
      const std::string_view iban = compact.text();
      if (!isIbanShaped(iban)) {
        f =
            at(fmt::format("{} the IBAN {} is not an IBAN: without its spaces it must be 15 to 34 "
                           "capitals and digits (it has {} characters)",
                           accountOwner, printable(accountText), iban.size()));
      } else {
        // Recomputed check digits would only hide a mistyped account: none are offered.
        f = at(fmt::format(
            "{} the IBAN {} fails its check digits: a character is wrong or two "
            "are swapped; check the account with the {}",
            accountOwner, printable(accountText), payment ? "beneficiary" : "account holder"));
      }
      break;
    }
    case Refusal::kNotRib: {
      const CompactText compact = withoutSpaces(accountText);
      std::string detail;
      if (accountText.empty()) {
        detail = "the account is empty: AFB 160 needs a French RIB (bank, branch, account and key)";
      } else if (compact.length != accountText.size() &&
                 checkRib(compact.text()) == RibProblem::kNone) {
        detail = fmt::format("the account {} is not a RIB as written: write it without spaces",
                             printable(accountText));
      } else if (format.takesForeignAccounts) {
        detail = fmt::format(
            "the account {} is neither an IBAN nor a RIB: an account in France or Monaco "
            "must be one (bank 5 digits, branch 5, account 11, key 2)",
            printable(accountText));
      } else {
        detail = fmt::format(
            "the account {} is not a RIB: AFB 160 carries French bank accounts "
            "only; use mode 0",
            printable(accountText));
      }
      f = at(fmt::format("{} {}", accountOwner, detail));
      break;
    }
    case Refusal::kRibKeyWrong: {
      const CompactText compact = withoutSpaces(accountText);
      const bool iban = looksLikeIban(accountText);
      const std::string_view rib = iban ? compact.text().substr(4, kRibLength) : accountText;
      const std::array<char, 2> key = ribKey(rib);
      f = at(fmt::format("{} the RIB key {} is wrong for {} {} {} (expected {}{}){}", accountOwner,
                         rib.substr(21, 2), rib.substr(0, 5), rib.substr(5, 5), rib.substr(10, 11),
                         key[0], key[1], iban ? ", inside an IBAN whose own check holds" : ""));
      break;
    }
    case Refusal::kAccountBlank:
      f = at(fmt::format("{} the FII has no account number: AFB 320 needs {}", accountOwner,
                         payment ? "the beneficiary's account" : "the ordering account"));
      break;
    default:
      return std::nullopt;
  }
  return f;
}

// The error a builder's refusal stands for, placed on the value at fault.
Finding describeRefusal(std::string_view input, const WalkState& s, const WalkStop& stop,
                        const OutputFormat& format) {
  const BuilderCall call = refusingCall(stop);
  const bool payment = call == BuilderCall::kPayment;
  const std::int32_t number = s.report.payments;
  const Refused refused{input, s, stop, format, call, payment, number};
  const auto at = [&](std::string message) { return refused.at(std::move(message)); };
  std::optional<Finding> found = describeAmountRefusal(refused);
  if (!found) found = describeAccountRefusal(refused);
  Finding f;
  if (found) {
    f = std::move(*found);
  } else {
    switch (stop.refusal) {
      case Refusal::kRecordNumbersExhausted:
        f = findingAt(input, s.report.seqPos,
                      fmt::format("record numbers would pass 999999 at payment {}: AFB 320 "
                                  "numbers have six digits; split the batch",
                                  number));
        break;
      case Refusal::kNotDate: {
        const std::string_view date = trimmed(s.images.dtmImage.element<2>());
        const DateProblem problem = checkCalendarDate(s.images.dtmImage.element<2>());
        const std::string format = s.report.dtmPos == kNoSegment
                                       ? std::string()
                                       : elementValue(input, s.report.dtmPos, dtmLayout, 3).text;
        std::string advice;
        if (problem == DateProblem::kNotDigits) {
          advice = format == "102" || format.empty()
                       ? ": write the date as CCYYMMDD (format 102)"
                       : fmt::format(
                             ": format {} is not CCYYMMDD; write the date as CCYYMMDD with "
                             "format 102",
                             printable(format));
        }
        f = at(fmt::format("the message date, {}: {} is not a date ({}){}", elementLabel("DTM", 2),
                           printable(date.empty() ? std::string_view("(empty)") : date),
                           dateReason(date, problem), advice));
        break;
      }
      case Refusal::kNone:
        f = findingAt(input, 0, "a record could not be built");
        break;
      default:
        f = describeRuleRefusal(input, s, stop, call);
        break;
    }
  }
  if (payment) f.payment = number;
  return f;
}

}  // namespace

Finding describeProblem(std::string_view input, const WalkState& s, const WalkStop& stop,
                        const OutputFormat& format) {
  const auto size = static_cast<Position>(input.size());
  const std::int32_t payment = s.report.payments;
  auto seqPlace = [&] {
    const LineAndColumn place = lineAndColumn(input, s.report.seqPos);
    return fmt::format("line {}, column {}", place.line, place.column);
  };
  switch (stop.cause) {
    case StopCause::kFinished:
      break;
    case StopCause::kInputFile:
    case StopCause::kOutputFile:
    case StopCause::kOutputIsInterchange:
      return findingAt(input, 0, "the file cannot be read");
    case StopCause::kInputTooLarge:
      return findingAt(input, 0, "the input is 2 GiB or larger: the converter cannot hold it");
    case StopCause::kNotPaymul96A: {
      const auto unh = [&](std::int32_t element) {
        const ElementValue value = elementValue(input, stop.segment, unhLayout, element);
        return printable(
            trimmed(std::string_view(value.text)
                        .substr(0, static_cast<std::size_t>(elementWidth(unhLayout, element)))));
      };
      return findingAt(input, elementValue(input, stop.segment, unhLayout, 2).start,
                       fmt::format("the message is a {} of release {} (version {}), not a "
                                   "PAYMUL of release 96A",
                                   unh(2), unh(4), unh(3)));
    }
    case StopCause::kSyntaxError:
      return findingAt(input, stop.position, syntaxMessage(input, stop));
    case StopCause::kServiceCharacters: {
      static constexpr std::array<std::string_view, 7> kNames = {
          "", "component separator", "element separator", "", "release character",
          "", "segment terminator"};
      const auto character = static_cast<std::size_t>(stop.position - stop.segment - 2);
      return findingAt(
          input, stop.position,
          fmt::format("the UNA declares \"{}\" as its {}; the converter reads only the standard "
                      "service characters (: + ? '): rewrite the file with them",
                      printable(input.substr(static_cast<std::size_t>(stop.position), 1)),
                      character < kNames.size() ? kNames[character] : "service character"));
    }
    case StopCause::kSecondBatch: {
      const bool message = tagAt(input, stop.position) == "UNH";
      Finding f = findingAt(
          input, stop.position,
          fmt::format("a second {} begins before payment {}: one batch of one message per run; "
                      "remitconv-split writes one interchange per batch",
                      message ? "message (UNH)" : "batch (LIN)", payment + 1));
      f.payment = payment + 1;
      return f;
    }
    case StopCause::kEndOfInput: {
      if (size == 0) return findingAt(input, 0, "the file is empty");
      Finding f = findingAt(
          input, size,
          payment > 0
              ? fmt::format("the input ends after payment {}, before the batch ends (UNT): the "
                            "total record is never written",
                            payment)
              : std::string("the input ends before the message's batch and payments"));
      return f;
    }
    case StopCause::kNotFound: {
      const std::string sought(stop.sought);
      switch (stop.phase) {
        case WalkPhase::kFindMessage:
          return findingAt(input, 0,
                           "no UNH segment: the interchange holds no message that the "
                           "converter can find (segments must follow each other, "
                           "with at most line breaks between them)");
        case WalkPhase::kReadOrder:
          return findingAt(input, stop.searchFrom, "no BGM segment after the UNH");
        case WalkPhase::kReadMessageDate:
          return findingAt(input, stop.searchFrom,
                           "no DTM segment (the message date) after the BGM");
        case WalkPhase::kReadBatch: {
          // The message date is the first DTM after BGM: without one of its own, that is a
          // DTM of the batch, and the search for LIN starts after the LIN.
          const Position lin = s.report.dtmPos == kNoSegment
                                   ? kNoSegment
                                   : findSegment(input, "LIN", s.report.unhPos, s.report.dtmPos);
          if (lin != kNoSegment) {
            return findingAt(
                input, s.report.dtmPos,
                fmt::format("the message has no DTM between BGM and LIN: the DTM taken as the "
                            "message date is the batch's, at line {}, after the LIN at line {}, "
                            "so the search for LIN starts after the LIN and finds none; add the "
                            "message date (DTM+137) after BGM",
                            lineAndColumn(input, s.report.dtmPos).line,
                            lineAndColumn(input, lin).line));
          }
          return findingAt(input, stop.searchFrom, "no LIN segment: the message has no batch");
        }
        case WalkPhase::kReadBatchAccount:
          return findingAt(input, stop.searchFrom,
                           "the batch (its LIN here) has no ordering FII before its first SEQ");
        default: {
          Finding f = findingAt(
              input, stop.searchEnd,
              fmt::format("payment {} (its SEQ at {}) has no {} before {}, which ends its group",
                          payment, seqPlace(), sought, segmentName(input, stop.searchEnd)));
          f.payment = payment;
          return f;
        }
      }
    }
    case StopCause::kRefused:
      return describeRefusal(input, s, stop, format);
  }
  return {};
}

}  // namespace remitconv::check
