#include "check/interchange_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <map>
#include <memory>

#include "afb/bank_accounts.hpp"
#include "check/bank_text.hpp"
#include "check/field_names.hpp"
#include "check/segment_places.hpp"
#include "convert/drivers.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace remitconv::check {

namespace {

// ---------------------------------------------------------------------------------------
// Warnings that repeat (one per payment, say) are told once, with their count.

struct Aggregated {
  Finding first;
  std::int64_t count = 0;
};

struct Warnings {
  std::map<std::string, Aggregated> byKind;
  std::vector<std::string> order;

  void add(const std::string& key, const std::function<Finding()>& make) {
    auto [it, inserted] = byKind.try_emplace(key);
    if (inserted) {
      it->second.first = make();
      order.push_back(key);
    }
    ++it->second.count;
  }

  void moveInto(std::vector<Finding>& findings) {
    for (const std::string& key : order) {
      Aggregated& kind = byKind[key];
      if (kind.count > 1)
        kind.first.message += fmt::format(" ({} times; the first shown)", kind.count);
      findings.push_back(std::move(kind.first));
    }
  }
};

// ---------------------------------------------------------------------------------------
// One run of the walk, and what it saw on the way.

struct FormatRun {
  bool afb320 = true;
  std::string key;
  std::string name;
  std::unique_ptr<ConversionState> state = std::make_unique<ConversionState>();
  ConversionResult result = 0;
  // The images as the header builder saw them: the message's own date and the batch FII.
  std::unique_ptr<SegmentImages> header;
  Warnings* warnings = nullptr;
};

// Values the builders place into fields shorter than the value may be.
struct Cut {
  bool afb320;
  std::int32_t recordType;
  std::int32_t field;
  std::int32_t taken;
  std::string_view source;
  std::string_view (*value)(const SegmentImages& images);
};

constexpr std::array<Cut, 9> kCuts = {{
    {true, 3, 8, 16, "BGM element 5 (order number)",
     [](const SegmentImages& i) { return i.bgmImage.element<5>(); }},
    {true, 3, 11, 34, "FII element 2 (ordering account)",
     [](const SegmentImages& i) { return i.fiiImage.element<2>(); }},
    {true, 4, 5, 34, "FII element 2 (beneficiary account)",
     [](const SegmentImages& i) { return i.fiiImage.element<2>(); }},
    {true, 4, 10, 16, "RFF element 2 (payment reference)",
     [](const SegmentImages& i) { return i.rffImage.element<2>(); }},
    {true, 4, 9, 2, "NAD element 24 (country)",
     [](const SegmentImages& i) { return i.nadImage.element<24>(); }},
    {false, 3, 8, 24, "FII element 3 (ordering party)",
     [](const SegmentImages& i) { return i.fiiImage.element<3>(); }},
    {false, 3, 9, 7, "BGM element 5 (order number)",
     [](const SegmentImages& i) { return i.bgmImage.element<5>(); }},
    {false, 6, 6, 24, "FII element 3 (beneficiary)",
     [](const SegmentImages& i) { return i.fiiImage.element<3>(); }},
    {false, 6, 12, 31, "RFF element 2 (payment reference)",
     [](const SegmentImages& i) { return i.rffImage.element<2>(); }},
}};

std::string characters(std::size_t count) {
  return fmt::format("{} character{}", count, count == 1 ? "" : "s");
}

std::int32_t recordTypeOf(std::string_view record) {
  return (record[0] - '0') * 10 + (record[1] - '0');
}

// Called for every builder call of the walk.
void watchRecords(void* context, const ConversionState& state, const BuiltRecords& records) {
  auto& run = *static_cast<FormatRun*>(context);
  const std::size_t length = run.afb320 ? kAfb320RecordLength : kAfb160RecordLength;
  if (!run.header) run.header = std::make_unique<SegmentImages>(state.images);
  for (std::int32_t i = 0; i < records.count; ++i) {
    const std::string_view record(records.bytes.data() + static_cast<std::size_t>(i) * length,
                                  length);
    const std::int32_t recordType = recordTypeOf(record);
    const std::int64_t number = state.records + i + 1;
    const std::int64_t payment = recordType == 3 || recordType == 8 ? 0 : state.payments;
    const RecordLayout layout = run.afb320 ? afb320Layout(recordType) : afb160Layout(recordType);
    auto place = [&](std::int32_t field, std::string message) {
      Finding finding;
      finding.message = std::move(message);
      finding.record = number;
      if (payment > 0) finding.payment = payment;
      finding.field =
          fmt::format("{:02}.{} {}", recordType, field, fieldName(run.afb320, recordType, field));
      finding.formats = run.key;
      return finding;
    };
    for (const Cut& cut : kCuts) {
      if (cut.afb320 != run.afb320 || cut.recordType != recordType) continue;
      const std::string_view value = trimmed(cut.value(state.images));
      if (static_cast<std::int32_t>(value.size()) <= cut.taken) continue;
      run.warnings->add(fmt::format("cut {} {} {}", run.key, recordType, cut.field), [&] {
        const FieldSpec& spec = layout[static_cast<std::size_t>(cut.field)];
        return place(cut.field,
                     fmt::format("{}: {} \"{}\" is cut to the {} characters of record {:02} "
                                 "field {} (positions {}-{}); {} lost",
                                 run.name, cut.source, printable(value), cut.taken, recordType,
                                 cut.field, spec.position, spec.position + cut.taken - 1,
                                 characters(value.size() - static_cast<std::size_t>(cut.taken))));
      });
    }
    if (isPlainText(record)) continue;  // the common case: no field to look at
    for (std::size_t field = 1; field < layout.size(); ++field) {
      if (layout[field].type != 'c') continue;
      const std::string_view value =
          record.substr(static_cast<std::size_t>(layout[field].position - 1),
                        static_cast<std::size_t>(layout[field].length));
      const TextFinding found = findTextProblem(value);
      if (found.problem == TextProblem::kNone) continue;
      const auto number32 = static_cast<std::int32_t>(field);
      run.warnings->add(
          fmt::format("text {} {} {} {}", run.key, recordType, field,
                      static_cast<int>(found.problem)),
          [&] {
            return place(
                number32,
                fmt::format("{}: record {:02} field {} ({}), positions {}-{}, holds {} "
                            "(\"{}\"); banks accept upper case, digits, space and / - ? "
                            ": ( ) . , ' +",
                            run.name, recordType, field,
                            fieldName(run.afb320, recordType, number32), layout[field].position,
                            layout[field].position + layout[field].length - 1,
                            describe(found.problem), printable(trimmed(value))));
          });
    }
  }
}

// ---------------------------------------------------------------------------------------
// Why the walk ended, in the user's terms.

// The nine segments the converter parses, with their layouts.
struct Known {
  std::string_view tag;
  SegmentLayout layout;
  std::int32_t count;
};

const std::array<Known, 9> kKnown = {{{"UNH", unhLayout, elementCount(unhLayout)},
                                      {"BGM", bgmLayout, elementCount(bgmLayout)},
                                      {"DTM", dtmLayout, elementCount(dtmLayout)},
                                      {"LIN", linLayout, elementCount(linLayout)},
                                      {"MOA", moaLayout, elementCount(moaLayout)},
                                      {"SEQ", seqLayout, elementCount(seqLayout)},
                                      {"NAD", nadLayout, elementCount(nadLayout)},
                                      {"FII", fiiLayout, elementCount(fiiLayout)},
                                      {"RFF", rffLayout, elementCount(rffLayout)}}};

std::string amountOf(const MoaImage& moa) {
  return printable(trimmed(moa.element<2>()));
}

std::int32_t decimalsOf(const MoaImage& moa) {
  std::array<char, 18> digits{};
  return formatAmount(digits, moa.element<2>()).decimals;
}

std::string currencyOf(const MoaImage& moa) {
  const std::string_view code = trimmed(moa.element<3>());
  return code.empty() ? "a blank currency" : printable(code);
}

// Which element of a segment holds the byte at `fault`: counted by the separators before
// it, as the layout of the segment's tag numbers them.
std::string elementAt(std::string_view input, Position segment, Position fault) {
  std::int32_t dataElement = 1;
  std::int32_t component = 1;
  const Position end = std::min<Position>(fault, static_cast<Position>(input.size()));
  for (Position p = segment + 4; p < end; ++p) {
    const char c = input[static_cast<std::size_t>(p)];
    if (c == kReleaseCharacter) {
      ++p;
    } else if (c == kElementSeparator) {
      ++dataElement;
      component = 1;
    } else if (c == kComponentSeparator) {
      ++component;
    }
  }
  const std::string tag = tagAt(input, segment);
  std::string where = fmt::format("data element {}, component {}", dataElement, component);
  for (const Known& k : kKnown) {
    if (k.tag != tag) continue;
    std::int32_t d = 1;
    std::int32_t c = 1;
    for (std::int32_t e = 1; e <= elementCount(k.layout); ++e) {
      if (d == dataElement && c == component) return fmt::format("element {} ({})", e, where);
      if (k.layout[static_cast<std::size_t>(e - 1)].terminator == kComponentSeparator) {
        ++c;
      } else {
        ++d;
        c = 1;
      }
    }
    return fmt::format("{}, beyond the elements the layout has", where);
  }
  return where;
}

std::string syntaxMessage(std::string_view input, const WalkStop& stop) {
  const std::string tag = tagAt(input, stop.segment);
  if (stop.position >= static_cast<Position>(input.size())) {
    return fmt::format("the input ends inside the {} segment (no terminator \"'\")", tag);
  }
  const std::string element = elementAt(input, stop.segment, stop.position);
  const char byte = input[static_cast<std::size_t>(stop.position)];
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
  return fmt::format("syntax error in the {} segment, {}: {}", tag, element, reason);
}

std::string segmentName(std::string_view input, Position position) {
  if (position >= static_cast<Position>(input.size())) return "the end of the input";
  const std::string tag = tagAt(input, position);
  return tag.empty() ? "the end of the input" : tag;
}

// Which builder call refused: the header's, a payment's or the total's.
enum class BuilderCall : std::uint8_t { kHeader, kPayment, kTotal };

BuilderCall refusingCall(const WalkStop& stop) {
  if (stop.step == 41) return BuilderCall::kTotal;
  if (stop.step == 16) return BuilderCall::kHeader;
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

// The error a builder's refusal stands for, placed on the value at fault.
Finding describeRefusal(std::string_view input, const ConversionState& s, bool afb320) {
  const WalkStop& stop = s.stop;
  const BuilderCall call = refusingCall(stop);
  const bool payment = call == BuilderCall::kPayment;
  const std::int32_t number = s.payments;
  const MoaImage& moa = payment ? s.images.seqMoaImage : s.images.linMoaImage;
  const Position moaAt = payment ? s.paymentMoaPos : s.batchMoaPos;
  const Position fiiAt = call == BuilderCall::kHeader ? s.batchFiiPos : s.paymentFiiPos;
  const FiiImage& fii = s.images.fiiImage;
  const std::string amount = amountOf(moa);
  const std::string whose =
      payment ? fmt::format("payment {}:", number)
              : std::string(call == BuilderCall::kTotal ? "the batch total:" : "the batch:");
  // The value of an element of the MOA or FII concerned, and a finding on it.
  const auto valueOf = [&](Position segment, SegmentLayout layout, std::int32_t element) {
    return segment == kNoSegment ? ElementValue{} : elementValue(input, segment, layout, element);
  };
  const auto on = [&](Position segment, SegmentLayout layout, std::int32_t element,
                      std::string message) {
    const ElementValue value = valueOf(segment, layout, element);
    const Position at = value.start != kNoSegment ? value.start : segment;
    return findingAt(input, at != kNoSegment ? at : s.linPos, std::move(message));
  };
  const std::string_view accountText = accountValue(fii.element<2>());
  const std::string accountOwner =
      payment ? fmt::format("payment {}, {}:", number, elementLabel("FII", 2))
              : fmt::format("the ordering account, {}:", elementLabel("FII", 2));
  Finding f;
  switch (stop.refusal) {
    case Refusal::kAmountNotPlain:
      f = on(moaAt, moaLayout, 2,
             fmt::format("{} the amount \"{}\" is not a plain number (digits "
                         "with at most one \".\" or \",\")",
                         whose, amount));
      break;
    case Refusal::kTooManyDecimals:
      f = on(moaAt, moaLayout, 2,
             fmt::format("{} the amount {} has {} decimals; AFB 320 record 04 states at most 9",
                         whose, amount, decimalsOf(moa)));
      break;
    case Refusal::kAmountTooLarge:
      f = on(moaAt, moaLayout, 2,
             fmt::format("{} the amount {} does not fit the {} digits of {}", whose, amount,
                         !payment ? (afb320 ? 18 : 16) : (afb320 ? 14 : 16),
                         !payment ? "the total record" : "the payment record"));
      break;
    case Refusal::kNotInMinorUnits:
      f = on(moaAt, moaLayout, 2,
             fmt::format("{} the amount {} has {} decimals, finer than the minor unit "
                         "of {} ({} decimals), in which AFB 160 writes amounts",
                         whose, amount, decimalsOf(moa), currencyOf(moa),
                         currencyExponent(moa.element<3>())));
      break;
    case Refusal::kForeignIban:
      f = on(
          fiiAt, fiiLayout, 2,
          fmt::format("{} the account {} is an IBAN of {}; AFB 160 carries only French "
                      "and Monegasque RIBs (FR or MC, 27 characters); use mode 0",
                      accountOwner, printable(accountText), printable(accountText.substr(0, 2))));
      break;
    case Refusal::kTotalMismatch: {
      std::array<char, 18> digits{};
      const AmountDigits parsed = formatAmount(digits, s.images.linMoaImage.element<2>());
      const ExactAmount declared = exactAmount({digits.data(), digits.size()}, parsed.decimals);
      const std::string shown = amount.empty() ? std::string("none (zero)") : amount;
      f = on(moaAt, moaLayout, 2,
             fmt::format("the batch total {} differs from the sum of the {} payments, "
                         "{} (difference {})",
                         shown, s.payments, amountText(s.builders.paymentSum),
                         differenceText(declared, s.builders.paymentSum)));
      break;
    }
    case Refusal::kRecordNumbersExhausted:
      f = findingAt(input, s.seqPos,
                    fmt::format("record numbers would pass 999999 at payment {}: AFB 320 "
                                "numbers have six digits; split the batch",
                                number));
      break;
    case Refusal::kValueCut: {
      // The first cut element that this builder converts, in the order it looks at them.
      const bool moaAmount = call == BuilderCall::kHeader ? false : moa.wasCut<2>();
      const bool moaCurrency = (call != BuilderCall::kHeader || afb320) && moa.wasCut<3>();
      if (moaAmount || moaCurrency) {
        const std::int32_t element = moaAmount ? 2 : 3;
        const ElementValue value = valueOf(moaAt, moaLayout, element);
        f = on(moaAt, moaLayout, element,
               fmt::format(
                   "{}, {}: {}",
                   payment ? fmt::format("payment {}", number) : std::string("the batch total"),
                   elementLabel("MOA", element),
                   overlongAdvice(moaAmount ? "amount" : "currency", value, moaAmount ? 18 : 3,
                                  moaAmount ? "n..18" : "an..3")));
      } else {
        const ElementValue value = valueOf(fiiAt, fiiLayout, 2);
        f = on(fiiAt, fiiLayout, 2,
               fmt::format("{} {}", accountOwner, overlongAdvice("account", value, 35, "an..35")));
      }
      break;
    }
    case Refusal::kCurrencyMismatch: {
      const CurrencyCode batch = currencyCode(s.images.linMoaImage.element<3>());
      const std::string reference =
          batch.blank() ? fmt::format(
                              "the payments before it are in {} (the batch names no "
                              "currency)",
                              printable(s.builders.firstCurrency.text()))
                        : fmt::format("the batch is in {}", printable(batch.text()));
      f = on(moaAt, moaLayout, 3,
             fmt::format("payment {} is in {} but {}: AFB 320 carries one currency per file",
                         number, printable(currencyCode(moa.element<3>()).text()), reference));
      break;
    }
    case Refusal::kNotEuro: {
      const std::string currency = printable(currencyCode(moa.element<3>()).text());
      f = on(
          moaAt, moaLayout, 3,
          fmt::format("{} is in {}: AFB 160 has no currency field and banks read its amounts "
                      "as euros; use mode 0 (AFB 320) for {}",
                      payment ? fmt::format("payment {}", number) : std::string("the batch total"),
                      currency, currency));
      break;
    }
    case Refusal::kIbanCheckFails: {
      const CompactText compact = withoutSpaces(accountText);
      const std::string_view iban = compact.text();
      if (!isIbanShaped(iban)) {
        f = on(fiiAt, fiiLayout, 2,
               fmt::format("{} the IBAN {} is not an IBAN: without its spaces it must be 15 to 34 "
                           "capitals and digits (it has {} characters)",
                           accountOwner, printable(accountText), iban.size()));
      } else {
        const std::array<char, 2> expected = expectedIbanCheckDigits(iban);
        f = on(fiiAt, fiiLayout, 2,
               fmt::format("{} the IBAN {} fails its check digits (expected {}{}{})", accountOwner,
                           printable(accountText), iban.substr(0, 2), expected[0], expected[1]));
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
      } else {
        detail = fmt::format(
            "the account {} is not a RIB: AFB 160 carries French bank accounts "
            "only; use mode 0",
            printable(accountText));
      }
      f = on(fiiAt, fiiLayout, 2, fmt::format("{} {}", accountOwner, detail));
      break;
    }
    case Refusal::kRibKeyWrong: {
      const CompactText compact = withoutSpaces(accountText);
      const bool iban = looksLikeIban(accountText);
      const std::string_view rib = iban ? compact.text().substr(4, kRibLength) : accountText;
      const std::array<char, 2> key = ribKey(rib);
      f = on(fiiAt, fiiLayout, 2,
             fmt::format("{} the RIB key {} is wrong for {} {} {} (expected {}{}){}", accountOwner,
                         rib.substr(21, 2), rib.substr(0, 5), rib.substr(5, 5), rib.substr(10, 11),
                         key[0], key[1], iban ? ", inside an IBAN whose own check holds" : ""));
      break;
    }
    case Refusal::kAccountBlank:
      f = on(fiiAt, fiiLayout, 2,
             fmt::format("{} the FII has no account number: AFB 320 needs {}", accountOwner,
                         payment ? "the beneficiary's account" : "the ordering account"));
      break;
    case Refusal::kNotDate: {
      const std::string_view date = trimmed(s.images.dtmImage.element<2>());
      const DateProblem problem = checkCalendarDate(s.images.dtmImage.element<2>());
      const std::string_view format = trimmed(s.images.dtmImage.element<3>());
      std::string advice;
      if (problem == DateProblem::kNotDigits) {
        advice = format == "102" || format.empty()
                     ? ": write the date as CCYYMMDD (format 102)"
                     : fmt::format(
                           ": format {} is not CCYYMMDD; write the date as CCYYMMDD with "
                           "format 102",
                           printable(format));
      }
      f = on(s.dtmPos, dtmLayout, 2,
             fmt::format("the message date, {}: {} is not a date ({}){}", elementLabel("DTM", 2),
                         printable(date.empty() ? std::string_view("(empty)") : date),
                         dateReason(date, problem), advice));
      break;
    }
    case Refusal::kNone:
      f = findingAt(input, 0, "a record could not be built");
      break;
  }
  if (payment) f.payment = number;
  return f;
}

}  // namespace

// The error that the stop of one run stands for, with its place.
Finding describeStop(std::string_view input, const ConversionState& s, bool afb320) {
  const WalkStop& stop = s.stop;
  const auto size = static_cast<Position>(input.size());
  const std::int32_t payment = s.payments;
  auto seqPlace = [&] {
    const LineAndColumn place = lineAndColumn(input, s.seqPos);
    return fmt::format("line {}, column {}", place.line, place.column);
  };
  switch (stop.cause) {
    case StopCause::kFinished:
      break;
    case StopCause::kInputFile:
    case StopCause::kOutputFile:
      return findingAt(input, 0, "the file cannot be read");
    case StopCause::kInputTooLarge:
      return findingAt(input, 0, "the input is 2 GiB or larger: the converter cannot hold it");
    case StopCause::kNotPaymul96A: {
      const UnhImage& unh = s.images.unhImage;
      Finding f = findingAt(
          input, stop.segment + 4 + static_cast<Position>(trimmed(unh.element<1>()).size()) + 1,
          fmt::format("the message is a {} of release {} (version {}), not a "
                      "PAYMUL of release 96A",
                      printable(trimmed(unh.element<2>())), printable(trimmed(unh.element<4>())),
                      printable(trimmed(unh.element<3>()))));
      return f;
    }
    case StopCause::kSyntaxError:
      return findingAt(input, stop.position, syntaxMessage(input, stop));
    case StopCause::kSecondBatch: {
      const bool message = tagAt(input, stop.position) == "UNH";
      Finding f = findingAt(
          input, stop.position,
          fmt::format("a second {} begins before payment {}: one batch of one message per run",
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
      switch (stop.step) {
        case 4:
          return findingAt(input, 0,
                           "no UNH segment: the interchange holds no message that the "
                           "converter can find (segments must follow each other, "
                           "with at most line breaks between them)");
        case 7:
          return findingAt(input, stop.searchFrom, "no BGM segment after the UNH");
        case 8:
          return findingAt(input, stop.searchFrom,
                           "no DTM segment (the message date) after the BGM");
        case 11:
          return findingAt(input, stop.searchFrom, "no LIN segment: the message has no batch");
        case 14:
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
      return describeRefusal(input, s, afb320);
  }
  return {};
}

namespace {

// ---------------------------------------------------------------------------------------
// Warnings about the interchange itself.

void warnAboutStart(std::string_view input, std::vector<Finding>& warnings) {
  std::string_view start = input;
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  while (!start.empty() && (start.front() == '\r' || start.front() == '\n')) start.remove_prefix(1);
  if (!start.empty() && !start.starts_with("UNA") && !start.starts_with("UNB") &&
      !start.starts_with("UNH")) {
    warnings.push_back(findingAt(input, 0, "the file does not begin with UNA, UNB or UNH"));
  }
  if (input.starts_with("\xEF\xBB\xBF")) {
    warnings.push_back(findingAt(input, 0,
                                 "the file begins with a byte order mark, which the "
                                 "converter reads as part of the first segment"));
  }
  const std::size_t una = input.size() - start.size();
  if (!start.starts_with("UNA") || start.size() < 9) return;
  struct Role {
    std::size_t at;
    char standard;
    std::string_view name;
  };
  constexpr std::array<Role, 4> kRoles = {{{3, ':', "component separator"},
                                           {4, '+', "element separator"},
                                           {6, '?', "release character"},
                                           {8, '\'', "segment terminator"}}};
  for (const Role& role : kRoles) {
    if (start[role.at] == role.standard) continue;
    warnings.push_back(findingAt(
        input, static_cast<Position>(una + role.at),
        fmt::format("the UNA header declares \"{}\" as the {}; the converter reads \"{}\" whatever "
                    "the header says",
                    printable(start.substr(role.at, 1)), role.name, role.standard)));
  }
}

// Elements longer than their slot in the image: the reader keeps what fits.
// The index of the first separator, terminator or release character in bytes[from, to),
// or `to`; bytes up to `available` may be read.
Position nextServiceCharacter(const char* bytes, Position from, Position to, Position available) {
  Position at = from;
#if defined(__SSE2__)
  const __m128i element = _mm_set1_epi8(kElementSeparator);
  const __m128i component = _mm_set1_epi8(kComponentSeparator);
  const __m128i terminator = _mm_set1_epi8(kSegmentTerminator);
  const __m128i release = _mm_set1_epi8(kReleaseCharacter);
  while (at < to && available - at >= 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, element), _mm_cmpeq_epi8(c, component)),
                     _mm_or_si128(_mm_cmpeq_epi8(c, terminator), _mm_cmpeq_epi8(c, release)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return std::min(to, at + std::countr_zero(mask));
    at += 16;
  }
#endif
  for (; at < to; ++at) {
    const char c = bytes[at];
    if (c == kElementSeparator || c == kComponentSeparator || c == kSegmentTerminator ||
        c == kReleaseCharacter) {
      return at;
    }
  }
  return to;
}

// Returns the number of SEQ segments, counted on the way.
std::int64_t warnAboutLongElements(std::string_view input, Warnings& warnings) {
  std::int64_t seqSegments = 0;

  const char* const bytes = input.data();
  auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
  forEachSegment(input, [&](Segment segment) {
    const char* const start = bytes + segment.start;
    const Position length = segment.end - segment.start;
    if (length < 3 || !isUpper(start[0]) || !isUpper(start[1]) || !isUpper(start[2])) {
      warnings.add("untagged", [&] {
        return findingAt(input, segment.start,
                         "bytes stand where a segment tag should: the segment after them is read "
                         "as part of them and never found (only line breaks may stand between "
                         "segments)");
      });
      return true;
    }
    if (length < 4) return true;
    const std::string_view tag(start, 3);
    seqSegments += tag == "SEQ";
    const Known* found = nullptr;
    for (const Known& k : kKnown) {
      if (k.tag[0] == tag[0] && k.tag == tag) found = &k;
    }
    if (found == nullptr) return true;
    const SegmentLayout layout = found->layout;
    std::int32_t element = 1;  // the layout element being read
    std::int64_t valueLength = 0;
    Position valueStart = segment.start + 4;
    const auto available = static_cast<Position>(input.size());
    for (Position p = segment.start + 4; p < segment.end; ++p) {
      const Position next = nextServiceCharacter(bytes, p, segment.end, available);
      valueLength += next - p;
      p = next;
      if (p >= segment.end) break;
      const char c = bytes[p];
      if (c == kReleaseCharacter) {
        ++p;
        ++valueLength;
        continue;
      }
      // Amounts, currencies and accounts are never cut: the builders refuse them, and the
      // error says so.
      const bool refusedWhenLong =
          (tag == "MOA" && (element == 2 || element == 3)) || (tag == "FII" && element == 2);
      if (element <= found->count && valueLength > elementWidth(layout, element) &&
          !refusedWhenLong) {
        const std::int32_t width = elementWidth(layout, element);
        const std::int32_t k = element;
        const std::int64_t have = valueLength;
        warnings.add(fmt::format("long {} {}", tag, k), [&] {
          return findingAt(input, valueStart + width,
                           fmt::format("{} holds {} characters; the converter keeps the first {} "
                                       "(cut; {} dropped)",
                                       elementLabel(tag, k), have, width,
                                       characters(static_cast<std::size_t>(have - width))));
        });
      }
      if (c == kSegmentTerminator) break;
      // Move to the layout element the separator opens.
      if (c == kElementSeparator) {
        while (element <= found->count &&
               layout[static_cast<std::size_t>(element - 1)].terminator == kComponentSeparator) {
          ++element;
        }
      }
      ++element;
      valueLength = 0;
      valueStart = p + 1;
    }
    return true;
  });
  return seqSegments;
}

// Segments after the last payment that the converter never looks at.
void warnAboutTrailer(std::string_view input, Position from, std::vector<Finding>& warnings) {
  std::int64_t ignored = 0;
  Position first = kNoSegment;
  forEachSegment(
      input,
      [&](Segment segment) {
        const std::string tag = tagAt(input, segment.start);
        if (tag != "UNT" && tag != "UNZ") {
          if (first == kNoSegment) first = segment.start;
          ++ignored;
        }
        return true;
      },
      from);
  if (ignored == 0) return;
  warnings.push_back(findingAt(
      input, first,
      fmt::format(
          "{} segment{} after the last payment, beginning with {}, {} ignored by the converter",
          ignored, ignored == 1 ? "" : "s", tagAt(input, first), ignored == 1 ? "is" : "are")));
}

void listSegments(std::string_view input, FileReport& report) {
  std::int64_t number = 0;
  std::int64_t line = 1;
  Position counted = 0;
  forEachSegment(input, [&](Segment segment) {
    line += std::count(input.begin() + counted, input.begin() + segment.start, '\n');
    counted = segment.start;
    report.segments.push_back(
        {++number, segment.start, line,
         printable(input.substr(static_cast<std::size_t>(segment.start),
                                static_cast<std::size_t>(segment.end - segment.start)))});
    return true;
  });
}

// The payments whose records were handed over: all records but the header and the total.
std::int64_t paymentsWritten(const FormatRun& run) {
  const ConversionState& s = *run.state;
  const std::int64_t others = std::min<std::int64_t>(s.records, 1) + (run.result == 0 ? 1 : 0);
  return (s.records - others) / (run.afb320 ? 2 : 1);
}

void summarize(std::int64_t seqSegments, const FormatRun& run, FileReport& report) {
  const ConversionState& s = *run.state;
  const SegmentImages& at = run.header ? *run.header : s.images;
  auto text = [](std::string_view value) { return printable(trimmed(value)); };
  report.summary = {
      {"message",
       fmt::format("{} {}:{}:{}", text(at.unhImage.element<1>()), text(at.unhImage.element<2>()),
                   text(at.unhImage.element<3>()), text(at.unhImage.element<4>()))},
      {"order", text(at.bgmImage.element<5>())},
      {"date", text(at.dtmImage.element<2>())},
      {"ordering account", text(at.fiiImage.element<2>())},
      {"currency", text(at.linMoaImage.element<3>())},
      {"payments", fmt::format("{}", seqSegments)},
      {"payments converted", fmt::format("{}", paymentsWritten(run))},
      {"declared total", trimmed(s.images.linMoaImage.element<2>()).empty()
                             ? std::string("none")
                             : text(s.images.linMoaImage.element<2>())},
      {"sum of the payments", amountText(s.builders.paymentSum)},
  };
}

}  // namespace

FileReport checkInterchange(std::string_view name, std::string_view bytes,
                            const CheckOptions& options) {
  FileReport report;
  report.file = std::string(name);
  report.kind = "edifact";
  Warnings repeated;

  std::vector<FormatRun> runs;
  auto addRun = [&runs](bool afb320) {
    FormatRun& run = runs.emplace_back();
    run.afb320 = afb320;
    run.key = afb320 ? "afb320" : "afb160";
    run.name = afb320 ? "AFB 320" : "AFB 160";
  };
  if (!options.mode || *options.mode == 0) addRun(true);
  if (!options.mode || *options.mode != 0) addRun(false);
  for (FormatRun& run : runs) {
    run.warnings = &repeated;
    run.state->observer = {watchRecords, &run};
    run.result = examine(bytes, run.afb320 ? afb320Format() : afb160Format(), *run.state);
    report.results.push_back({run.key, run.name, run.result, run.state->records});
  }

  const std::int64_t seqSegments = warnAboutLongElements(bytes, repeated);
  summarize(seqSegments, runs.front(), report);

  // One error per cause: the formats that stop alike share it.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].result == 0) continue;
    Finding finding = describeStop(bytes, *runs[i].state, runs[i].afb320);
    finding.formats = runs[i].key;
    const auto same =
        std::find_if(report.errors.begin(), report.errors.end(), [&](const Finding& e) {
          return e.message == finding.message && e.offset == finding.offset;
        });
    if (same != report.errors.end()) {
      same->formats += " " + runs[i].key;
    } else {
      report.errors.push_back(std::move(finding));
    }
  }
  for (Finding& error : report.errors) {
    if (runs.size() > 1 && error.formats.find(' ') == std::string::npos) {
      const bool afb320 = error.formats == "afb320";
      error.message = fmt::format("{}: {}", afb320 ? "AFB 320" : "AFB 160", error.message);
    }
  }

  warnAboutStart(bytes, report.warnings);
  repeated.moveInto(report.warnings);
  const FormatRun* finished = nullptr;
  for (const FormatRun& run : runs) {
    if (run.result == 0) finished = &run;
  }
  if (finished != nullptr) warnAboutTrailer(bytes, finished->state->cursor, report.warnings);
  if (options.segments) listSegments(bytes, report);
  return report;
}

}  // namespace remitconv::check
