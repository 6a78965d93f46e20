#include "check/interchange_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <map>
#include <memory>

#include "check/bank_text.hpp"
#include "check/field_names.hpp"
#include "convert/drivers.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace remitconv::check {

namespace {

// ---------------------------------------------------------------------------------------
// Places in the interchange.

struct Segment {
  Position start;
  Position end;  // after its terminator, or the end of the input for an unterminated one
};

// Calls visit(segment) for each segment from `from` (the start by default), stepping as the
// converter's searches step: over line breaks before a tag, then over one segment (or the UNA
// header).
template <typename Visit>
void forEachSegment(std::string_view input, Visit visit, Position from = 0) {
  const auto size = static_cast<Position>(input.size());
  Position position = from;
  for (;;) {
    position = skipLineBreaks(input, position, size);
    if (position >= size) return;
    std::int32_t flag = 0;
    const Position next =
        skipSegment(input, position, static_cast<std::int32_t>(size - position), flag);
    if (flag != 0) {  // no terminator (or a NUL first): the rest is one last segment
      visit(Segment{position, size});
      return;
    }
    if (!visit(Segment{position, next})) return;
    position = next;
  }
}

struct Place {
  std::int64_t line = 1;
  std::int64_t column = 1;
  std::int64_t segment = 0;  // 0: before the first segment
  Segment around{0, 0};
};

Place locate(std::string_view input, Position offset) {
  Place place;
  const auto at = static_cast<std::size_t>(
      std::clamp<Position>(offset, 0, static_cast<Position>(input.size())));
  place.line = 1 + std::count(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  const std::size_t lineStart = at == 0 ? 0 : input.rfind('\n', at - 1);
  place.column = static_cast<std::int64_t>(
                     at - (lineStart == std::string_view::npos || at == 0 ? 0 : lineStart + 1)) +
                 1;
  std::int64_t number = 0;
  forEachSegment(input, [&](Segment segment) {
    if (segment.start > offset) return false;
    ++number;
    place.segment = number;
    place.around = segment;
    return segment.end <= offset;
  });
  return place;
}

// A finding at a byte of the interchange, with the segment's text and a caret under it.
Finding findingAt(std::string_view input, Position offset, std::string message) {
  Finding finding;
  finding.message = std::move(message);
  const Place place = locate(input, offset);
  finding.line = place.line;
  finding.column = place.column;
  finding.offset = offset;
  if (place.segment > 0) {
    finding.segment = place.segment;
    constexpr Position kLongest = 160;
    Position from = place.around.start;
    Position to = place.around.end;
    if (offset - from > kLongest - 20) from = offset - (kLongest - 20);
    to = std::min(to, from + kLongest);
    const auto text =
        input.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    finding.excerpt = printable(text);
    const auto before = std::min<Position>(offset - from, to - from);
    finding.caret = static_cast<std::int64_t>(
        printable(text.substr(0, static_cast<std::size_t>(std::max<Position>(before, 0)))).size());
  }
  return finding;
}

std::string tagAt(std::string_view input, Position position) {
  if (position < 0 || position + 3 > static_cast<Position>(input.size())) return "";
  return printable(input.substr(static_cast<std::size_t>(position), 3));
}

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

}  // namespace

// The error that the stop of one run stands for, with its place.
Finding describeStop(std::string_view input, const ConversionState& s, bool afb320) {
  const WalkStop& stop = s.stop;
  const auto size = static_cast<Position>(input.size());
  const std::int32_t payment = s.payments;
  auto seqPlace = [&] {
    const Place place = locate(input, s.seqPos);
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
    case StopCause::kRefused: {
      const bool total = stop.step == 41;
      const bool header = stop.step == 16;
      const MoaImage& moa = total ? s.images.linMoaImage : s.images.seqMoaImage;
      const Position moaAt = total ? s.batchMoaPos : s.paymentMoaPos;
      const std::string whose =
          total ? std::string("the batch total") : fmt::format("payment {}:", payment);
      const std::string amount = amountOf(moa);
      Finding f;
      switch (stop.refusal) {
        case Refusal::kAmountNotPlain:
          f = findingAt(input, moaAt,
                        fmt::format("{} the amount \"{}\" is not a plain number (digits "
                                    "with at most one \".\" or \",\")",
                                    whose, amount));
          break;
        case Refusal::kTooManyDecimals:
          f = findingAt(input, moaAt,
                        fmt::format("{} the amount {} has {} decimals; AFB 320 record "
                                    "04 states at most 9",
                                    whose, amount, decimalsOf(moa)));
          break;
        case Refusal::kAmountTooLarge:
          f = findingAt(input, moaAt,
                        fmt::format("{} the amount {} does not fit the {} digits of {}", whose,
                                    amount, total ? (afb320 ? 18 : 16) : (afb320 ? 14 : 16),
                                    total ? "the total record" : "the payment record"));
          break;
        case Refusal::kNotInMinorUnits:
          f = findingAt(input, moaAt,
                        fmt::format("{} the amount {} has {} decimals, finer than the minor unit "
                                    "of {} ({} decimals), in which AFB 160 writes amounts",
                                    whose, amount, decimalsOf(moa), currencyOf(moa),
                                    currencyExponent(moa.element<3>())));
          break;
        case Refusal::kForeignIban: {
          const std::string account = printable(trimmed(s.images.fiiImage.element<2>()));
          const Position fiiAt = header ? s.batchFiiPos : s.paymentFiiPos;
          f = findingAt(
              input, fiiAt + 4,
              fmt::format("{} the account {} is an IBAN of {}; AFB 160 carries only French "
                          "and Monegasque RIBs (FR or MC, 27 characters)",
                          header ? std::string("the ordering account:") : whose, account,
                          account.substr(0, 2)));
          break;
        }
        case Refusal::kTotalMismatch: {
          ExactAmount declared;
          std::array<char, 18> digits{};
          const AmountDigits parsed = formatAmount(digits, s.images.linMoaImage.element<2>());
          declared = exactAmount({digits.data(), digits.size()}, parsed.decimals);
          const std::string shown = amount.empty() ? std::string("none (zero)") : amount;
          f = findingAt(input, moaAt != kNoSegment ? moaAt : s.linPos,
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
                                    payment));
          break;
        case Refusal::kNone:
          f = findingAt(input, 0, "a record could not be built");
          break;
      }
      if (!total && !header) f.payment = payment;
      return f;
    }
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
      if (element <= found->count && valueLength > elementWidth(layout, element)) {
        const std::int32_t width = elementWidth(layout, element);
        const std::int32_t k = element;
        const std::int64_t have = valueLength;
        warnings.add(fmt::format("long {} {}", tag, k), [&] {
          return findingAt(input, valueStart + width,
                           fmt::format("{} element {} holds {} characters; only {} are read and "
                                       "the rest falls into the next element",
                                       tag, k, have, width));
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
