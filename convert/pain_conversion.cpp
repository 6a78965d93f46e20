#include "convert/pain_conversion.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/file_access.hpp"
#include "convert/output_file.hpp"
#include "convert/stop_reason.hpp"
#include "convert/walk_steps.hpp"
#include "edifact/element_reader.hpp"
#include "pain/pain_rules.hpp"
#include "pain/pain_text.hpp"
#include "pain/xml_writer.hpp"
#include "rules/number_forms.hpp"

namespace remitconv::pain {

namespace {

// The schema lengths of the texts written, in characters.
constexpr std::int32_t kIdentifierLength = 35;
constexpr std::int32_t kNameLength = 140;
constexpr std::int32_t kSepaNameLength = 70;  // the EPC's rule for every name
constexpr std::int32_t kStreetLength = 70;
constexpr std::int32_t kTownLength = 35;
constexpr std::int32_t kPostCodeLength = 16;
constexpr std::int32_t kRemittanceLength = 140;

constexpr const char* kNotProvided = "NOTPROVIDED";

// The values of the segments the walk stands on, read whole from the input and decoded.
// A payment reads several elements of its FII and NAD: each segment is stepped through once,
// its elements' places kept for the next reads.
class Values {
 public:
  explicit Values(std::string_view input) : input_(input), decoder_(declaredCharset(input)) {}

  std::string decoded(std::string_view bytes) const { return decoder_.toUtf8(bytes); }

  // Element k of the segment at `segment` as UTF-8, without the spaces around it.
  std::string text(Position segment, SegmentLayout layout, std::int32_t element) const {
    return textAt(place(segment, layout, element));
  }

  // Whether element k of the segment reads as `ascii` (a qualifier, a code): as text() ==
  // ascii, without composing the text when its bytes are printable ASCII without spaces or
  // release characters, which read as they are (a shorter look than plainText's, for the
  // short codes this compares).
  bool is(Position segment, SegmentLayout layout, std::int32_t element,
          std::string_view ascii) const {
    const auto [start, end] = place(segment, layout, element);
    if (start == kNoSegment) return ascii.empty();
    const std::string_view bytes =
        input_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) {
      return c > ' ' && c < '\x7F' && c != kReleaseCharacter;
    });
    if (plain) return bytes == ascii;
    return textAt({start, end}) == ascii;
  }

  // The same text as a part of the input, where its bytes read as they stand (no release
  // character, ASCII or UTF-8); none where they do not.
  std::optional<std::string_view> plainText(std::pair<Position, Position> at) const {
    const auto [start, end] = at;
    if (start == kNoSegment || start == end) return std::string_view{};
    const std::string_view bytes =
        input_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    if (bytes.find(kReleaseCharacter) != std::string_view::npos) return std::nullopt;
    std::string_view value = trimmed(bytes);
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string_view{};
    value.remove_prefix(first);
    if (!TextDecoder::readsAsItStands(value)) return std::nullopt;
    return value;
  }

  // The text of the element at [start, end) in the input, as text() gives it.
  std::string textAt(std::pair<Position, Position> at) const {
    const auto [start, end] = at;
    if (start == kNoSegment) return {};
    const std::string_view bytes =
        input_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    if (bytes.find(kReleaseCharacter) == std::string_view::npos) {
      // A space is one byte 0x20 in every set the decoder reads, and inside no character of
      // them: the spaces around a value go before it is decoded.
      const std::string_view value = trimmed(bytes);
      const std::size_t first = value.find_first_not_of(' ');
      return first == std::string_view::npos ? std::string() : decoder_.toUtf8(value.substr(first));
    }
    const std::string value = decoder_.toUtf8(resolvedText(input_, start, end));
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return value.substr(first, value.find_last_not_of(' ') + 1 - first);
  }

  // Where element k of the segment stands in the input, [start, end); kNoSegment for none.
  std::pair<Position, Position> place(Position segment, SegmentLayout layout,
                                      std::int32_t element) const {
    if (segment == kNoSegment) return {kNoSegment, kNoSegment};
    const Places& places = placesOf(segment, layout);
    if (element > places.count) return {kNoSegment, kNoSegment};
    return places.at[static_cast<std::size_t>(element - 1)];
  }

  std::string_view input() const { return input_; }

  // Lists the segments of the payment group [seq, end) in one pass, so that the many
  // searches within the group that follow read a short list instead of the bytes.
  void listGroup(Position seq, Position end) const {
    if (listedSeq_ == seq && listedEnd_ == end) return;
    static constexpr std::array<std::string_view, 1> kNoTagSought = {"\x01\x01\x01"};
    findFirstSegment(input_, kNoTagSought, seq, end, group_);
    listedSeq_ = seq;
    listedEnd_ = end;
  }

  // The same list, taken from the walk's chain of the group instead of read again: that
  // chain holds the segments from the SEQ's end to the group's end, the SEQ's own entry put
  // before them. Read anew where the chain could differ from the list: it does not begin
  // where the search steps past the SEQ, or it stops before the group's end.
  void listGroup(Position seq, Position end, const SegmentChain& walked) const {
    if (listedSeq_ == seq && listedEnd_ == end) return;
    const auto count = static_cast<std::size_t>(walked.count);
    const bool whole = count > 0 && count < SegmentChain::kCapacity &&
                       walked.from[0] == skipSegment(input_, seq, end) && seq + kTagLength <= end &&
                       (walked.ends || walked.at[count - 1] >= end);
    if (!whole) {
      listGroup(seq, end);
      return;
    }
    group_.from[0] = seq;
    group_.at[0] = seq;
    group_.tag[0] = packedTag(input_.data() + seq);
    std::copy_n(walked.from.begin(), count, group_.from.begin() + 1);
    std::copy_n(walked.at.begin(), count, group_.at.begin() + 1);
    std::copy_n(walked.tag.begin(), count, group_.tag.begin() + 1);
    group_.count = static_cast<std::int32_t>(count) + 1;
    group_.hint = 0;
    group_.end = end;
    group_.ends = walked.ends;
    listedSeq_ = seq;
    listedEnd_ = end;
  }

  // findSegment(input, tag, from, end), the same segment, answered from the group's list
  // when the search lies within it. A search from just past a listed segment's tag, as the
  // loops over the segments of one kind go on, steps over the rest of that segment first:
  // it goes on from the next listed step, unless the bytes there could read otherwise (the
  // tag's bytes not plain letters and digits, a line break, the tag sought or "UNA" next).
  Position find(std::string_view tag, Position from, Position end) const {
    if (group_.count == 0 || end > group_.end) return findSegment(input_, tag, from, end);
    Position start = from;
    if (chainEntryOf(group_, from) < 0) {
      const std::int32_t entry = chainEntryOf(group_, from - kTagLength);
      if (entry < 0 || entry + 1 >= group_.count ||
          group_.at[static_cast<std::size_t>(entry)] != from - kTagLength ||
          !skipsAsItsSegment(tag, from, end)) {
        return findSegment(input_, tag, from, end);
      }
      start = group_.from[static_cast<std::size_t>(entry) + 1];
    }
    return findFirstAlongChain(input_, std::array<std::string_view, 1>{tag}, start, end, group_);
  }

  // The time of preparation of the interchange (UNB 0019, HHMM) as HH:MM:00, when it is a
  // time of day; empty otherwise.
  std::string interchangeTime() const {
    const auto end = static_cast<Position>(input_.size());
    const Position unb = findSegment(input_, "UNB", 0, end);
    if (unb == kNoSegment) return {};
    // The date is the element's first component; the time follows it after a ':'.
    const std::string_view date = dataElementText(input_, unb, end, 4);
    const auto after = static_cast<std::size_t>(date.data() - input_.data()) + date.size();
    if (date.empty() || after >= input_.size() || input_[after] != ':') return {};
    const std::string_view rest = input_.substr(after + 1);
    const std::string_view time = rest.substr(0, rest.find_first_of("+:'"));
    if (time.size() != 4 ||
        !std::all_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return {};
    }
    if ((time[0] - '0') * 10 + (time[1] - '0') > 23 || time[2] > '5') return {};
    return std::string(time.substr(0, 2)) + ":" + std::string(time.substr(2, 2)) + ":00";
  }

  // The control reference (UNB 0020) of the interchange a message at `unh` belongs to: the
  // last UNB before it.
  std::string interchangeReference(Position unh) const {
    Position unb = kNoSegment;
    for (Position at = findSegment(input_, "UNB", 0, unh); at != kNoSegment && at < unh;
         at = findSegment(input_, "UNB", at + 3, unh)) {
      unb = at;
    }
    if (unb == kNoSegment) return {};
    const std::string value =
        decoded(dataElementText(input_, unb, static_cast<Position>(input_.size()), 5));
    // A reference is letters and digits (an..14): one holding anything else is not used.
    if (textFault(value) != TextFault::kNone) return {};
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return value.substr(first, value.find_last_not_of(' ') + 1 - first);
  }

 private:
  // Where each element of one segment stands, [start, end) in the input.
  static constexpr std::size_t kMostElements = 24;
  struct Places {
    Position segment = kNoSegment;
    const ElementSlot* layout = nullptr;
    std::int32_t count = 0;
    std::array<std::pair<Position, Position>, kMostElements> at{};
  };

  // The places of the segment's elements, from the last segments read or stepped anew.
  const Places& placesOf(Position segment, SegmentLayout layout) const {
    for (const Places& known : recent_) {
      if (known.segment == segment && known.layout == layout.data()) return known;
    }
    Places& places = recent_[next_];
    next_ = (next_ + 1) % recent_.size();
    places.segment = segment;
    places.layout = layout.data();
    places.count = 0;
    forEachLayoutValue(
        input_, segment, static_cast<Position>(input_.size()), layout,
        [&](const LayoutValue& read) {
          if (static_cast<std::size_t>(read.element) > kMostElements) return false;
          places.at[static_cast<std::size_t>(read.element - 1)] = {read.start, read.end};
          places.count = read.element;
          return true;
        });
    return places;
  }

  // Whether a search from `from`, just past the tag of the segment before it, finds what the
  // search from that segment's end finds: it reads no segment start at `from` and steps to
  // the same terminator.
  bool skipsAsItsSegment(std::string_view tag, Position from, Position end) const {
    const auto plain = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    const auto at = static_cast<std::size_t>(from);
    if (from < kTagLength ||
        from + kTagLength > std::min(end, static_cast<Position>(input_.size())))
      return false;
    for (std::size_t i = at - kTagLength; i < at; ++i) {
      if (!plain(input_[i])) return false;
    }
    return !isLineBreak(input_[at]) && !hasTag(input_, from, tag) && !hasTag(input_, from, "UNA");
  }

  static std::string_view declaredCharset(std::string_view input) {
    const auto end = static_cast<Position>(input.size());
    const Position unb = findSegment(input, "UNB", 0, end);
    if (unb == kNoSegment) return charsetOfSyntax("");
    return charsetOfSyntax(dataElementText(input, unb, end, 1));
  }

  std::string_view input_;
  TextDecoder decoder_;
  mutable std::array<Places, 4> recent_{};
  mutable SegmentChain group_{};             // the segments of the payment group being read
  mutable Position listedSeq_ = kNoSegment;  // that group's SEQ and end
  mutable Position listedEnd_ = kNoSegment;
  mutable std::size_t next_ = 0;
};
// FTX, free text: its subject (4451 PMD: the payment details), 4453, its reference (C107:
// 4441, 1131, 3055), its five lines of text (C108: 4440), its language (3453) and 4447.
constexpr ElementSlot ftxLayout[] = {{3, '+'},   {3, '+'},   {17, ':'},  {17, ':'},  {3, '+'},
                                     {512, ':'}, {512, ':'}, {512, ':'}, {512, ':'}, {512, '+'},
                                     {3, '+'},   {3, '\''},  {0, 0}};
// FCA, charges: who bears them (4471) and the account (C878).
constexpr ElementSlot fcaLayout[] = {{3, '+'}, {3, ':'}, {3, '\''}, {0, 0}};
constexpr std::int32_t kFtxFirstLine = 6;
constexpr std::int32_t kFtxLastLine = 10;

static_assert(elementCount(nadLayout) <= 24 && elementCount(fiiLayout) <= 24 &&
              elementCount(bgmLayout) <= 24 && elementCount(rffLayout) <= 24 &&
              elementCount(ftxLayout) <= 24);

// A value read beyond the walk's images, with its segment and its place in the input, so
// that a refusal of it names it. Its text is a part of the input where the bytes read as
// they stand, as most do; else the value holds the text decoded.
class ReadValue {
 public:
  std::string_view text;
  Position segment = kNoSegment;
  std::pair<Position, Position> place{kNoSegment, kNoSegment};

  ReadValue() = default;
  ReadValue(std::string_view inInput, Position at, std::pair<Position, Position> where)
      : text(inInput), segment(at), place(where) {}
  ReadValue(std::string decoded, Position at, std::pair<Position, Position> where)
      : segment(at), place(where), held_(std::move(decoded)), holds_(true) {
    text = held_;
  }
  ReadValue(const ReadValue& other)
      : text(other.text),
        segment(other.segment),
        place(other.place),
        held_(other.held_),
        holds_(other.holds_) {
    if (holds_) text = held_;
  }
  ReadValue(ReadValue&& other) noexcept
      : text(other.text),
        segment(other.segment),
        place(other.place),
        held_(std::move(other.held_)),
        holds_(other.holds_) {
    if (holds_) text = held_;
    other.text = {};
    other.holds_ = false;
  }
  ReadValue& operator=(const ReadValue& other) {
    if (this != &other) *this = ReadValue(other);
    return *this;
  }
  ReadValue& operator=(ReadValue&& other) noexcept {
    if (this == &other) return *this;
    segment = other.segment;
    place = other.place;
    held_ = std::move(other.held_);
    holds_ = other.holds_;
    text = holds_ ? std::string_view(held_) : other.text;
    other.text = {};
    other.holds_ = false;
    return *this;
  }
  ~ReadValue() = default;

  bool empty() const { return text.empty(); }

 private:
  std::string held_;
  bool holds_ = false;
};

ReadValue readValue(const Values& values, Position segment, SegmentLayout layout,
                    std::int32_t element) {
  const std::pair<Position, Position> place = values.place(segment, layout, element);
  if (const std::optional<std::string_view> plain = values.plainText(place)) {
    return {*plain, segment, place};
  }
  return {values.textAt(place), segment, place};
}

// DOC, a document the payment settles: its kind (C002: 1001, 1131, 3055, 1000), its number
// (C503: 1004, 1373, 1366, 3453), 3153, 1220 and 1218.
constexpr ElementSlot docLayout[] = {{3, ':'},  {17, ':'}, {3, ':'}, {35, '+'}, {35, ':'}, {3, ':'},
                                     {70, ':'}, {3, '+'},  {3, '+'}, {2, '+'},  {2, '\''}, {0, 0}};
constexpr std::int32_t kDocNumber = 5;

// A document the payment settles: its kind, its number, and its amount (the first MOA after
// the DOC, before the next DOC) in the MOA's currency, else the payment's.
struct Document {
  std::string_view type;  // CINV, CREN, DEBN; empty for a kind pain.001 has no code for
  ReadValue number;
  bool hasAmount = false;
  ExactAmount amount;
  std::int32_t decimals = 0;
  std::string currency;
  Refusal fault = Refusal::kNone;  // an amount or currency that cannot be written, and which
  ReadValue faultValue;
};

// The document whose DOC stands at `at` and whose group ends at `end` (the next DOC, or the
// payment's end).
Document documentOf(const Values& values, Position at, Position end,
                    std::string_view paymentCurrency) {
  Document document;
  document.type = documentTypeOf(values.text(at, docLayout, 1));
  document.number = readValue(values, at, docLayout, kDocNumber);
  const std::string_view input = values.input();
  const Position moaAt = values.find("MOA", at + 3, end);
  if (moaAt == kNoSegment) return document;
  ReadValue amount = readValue(values, moaAt, moaLayout, 2);
  ReadValue currency = readValue(values, moaAt, moaLayout, 3);
  if (amount.empty()) return document;
  const auto fail = [&](Refusal why, ReadValue& value) {
    document.fault = why;
    document.faultValue = std::move(value);
    return document;
  };
  MoaImage moa;
  if (parseSegment(input, moaAt, moa).failed || moa.wasCut<2>()) {
    return fail(Refusal::kDocumentAmount, amount);
  }
  if (moa.wasCut<3>() || (!currency.empty() && !isIsoCurrency(currency.text))) {
    return fail(Refusal::kDocumentCurrency, currency);
  }
  document.currency = currency.empty() ? std::string(paymentCurrency) : currency.text;
  MoaAmountDigits digits{};
  if (minorUnitAmount(moa, document.currency, false, kPainMostDecimals, digits, document.amount) !=
      Refusal::kNone) {
    return fail(Refusal::kDocumentAmount, amount);
  }
  document.decimals = currencyExponent(document.currency);
  document.hasAmount = true;
  return document;
}

// A document as the text says it: its kind, number, amount and currency.
std::string documentText(const Document& document) {
  std::string text(document.type.empty() ? std::string_view("DOC") : document.type);
  if (!document.number.empty()) {
    text += ' ';
    text += document.number.text;
  }
  if (document.hasAmount) {
    text += " " + amountWithDecimals(document.amount, document.decimals) + " " + document.currency;
  }
  return text;
}

// Up to N values in order, kept in place: a party's address lines.
template <std::size_t N>
class FewValues {
 public:
  void push_back(ReadValue&& value) {
    if (count_ < N) values_[count_++] = std::move(value);
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const ReadValue& front() const { return values_[0]; }
  const ReadValue& operator[](std::size_t i) const { return values_[i]; }
  const ReadValue* begin() const { return values_.data(); }
  const ReadValue* end() const { return values_.data() + count_; }

 private:
  std::array<ReadValue, N> values_{};
  std::size_t count_ = 0;
};

// NAD's street lines (C059, four) or unstructured lines (C058, five).
using AddressLines = FewValues<5>;

// The values of a party or a bank read beyond the walk's images, in order, for the checking
// walk's look.
class ValuesRead {
 public:
  void add(const ReadValue& value) {
    if (count_ < values_.size()) values_[count_++] = &value;
  }
  const ReadValue* const* begin() const { return values_.data(); }
  const ReadValue* const* end() const { return values_.data() + count_; }

 private:
  std::array<const ReadValue*, 24> values_{};  // a party's 13 and a bank's 3 at most
  std::size_t count_ = 0;
};

// Lines joined with spaces, from the first given on.
template <typename Lines>
std::string joined(const Lines& lines, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += lines[i].text;
  }
  return text;
}

// What a payment's group says of its references and remittance, from its SEQ to its end:
// each RFF by its qualifier, the payment details (FTX+PMD) and the documents it settles.
struct PaymentTexts {
  ReadValue endToEnd;              // RFF+CR, else the first RFF; never a creditor reference
  ReadValue instruction;           // RFF+AEK, else RFF+PQ
  ReadValue creditorReference;     // the first ISO 11649 reference of an RFF or an FTX+PMD line
  std::vector<ReadValue> details;  // the other FTX+PMD lines, in order
  std::vector<Document> documents;
};

PaymentTexts paymentTexts(const Values& values, Position from, Position end,
                          std::string_view currency) {
  PaymentTexts texts;
  ReadValue first;
  ReadValue ordered;  // RFF+AEK
  ReadValue payers;   // RFF+PQ
  for (Position at = values.find("RFF", from, end); at != kNoSegment;
       at = values.find("RFF", at + 3, end)) {
    ReadValue value = readValue(values, at, rffLayout, 2);
    if (value.empty()) continue;
    if (isCreditorReference(value.text)) {
      if (texts.creditorReference.empty()) texts.creditorReference = std::move(value);
      continue;
    }
    ReadValue* slot = values.is(at, rffLayout, 1, "CR")    ? &texts.endToEnd
                      : values.is(at, rffLayout, 1, "AEK") ? &ordered
                      : values.is(at, rffLayout, 1, "PQ")  ? &payers
                                                           : nullptr;
    if (first.empty()) first = value;
    if (slot != nullptr && slot->empty()) *slot = std::move(value);
  }
  if (texts.endToEnd.empty()) texts.endToEnd = std::move(first);
  texts.instruction = ordered.empty() ? std::move(payers) : std::move(ordered);
  for (Position at = values.find("FTX", from, end); at != kNoSegment;
       at = values.find("FTX", at + 3, end)) {
    if (!values.is(at, ftxLayout, 1, "PMD")) continue;
    for (std::int32_t line = kFtxFirstLine; line <= kFtxLastLine; ++line) {
      ReadValue value = readValue(values, at, ftxLayout, line);
      if (value.empty()) continue;
      if (texts.creditorReference.empty() && isCreditorReference(value.text)) {
        texts.creditorReference = std::move(value);
      } else {
        texts.details.push_back(std::move(value));
      }
    }
  }
  for (Position at = values.find("DOC", from, end), next = kNoSegment; at != kNoSegment;
       at = next) {
    next = values.find("DOC", at + 3, end);
    Document document = documentOf(values, at, next == kNoSegment ? end : next, currency);
    if (!document.number.empty() || document.hasAmount || document.fault != Refusal::kNone) {
      texts.documents.push_back(std::move(document));
    }
  }
  return texts;
}

// A party: its name and structured postal address.
struct Party {
  std::string name;
  AddressLines streets;       // NAD 3042, up to four lines
  AddressLines unstructured;  // NAD 3124 (C058), its lines beyond a name taken there
  ReadValue postCode;
  ReadValue town;
  ReadValue region;  // NAD 3229, the country subdivision
  std::string country;
  ReadValue identifier;  // NAD 3039 (C082), and its code list 1131
  std::string codeList;
  ReadValue readName;  // an ultimate party's name, which no image holds
};

// NAD's elements of a party's address and identification.
constexpr std::int32_t kNadIdentifier = 2;
constexpr std::int32_t kNadCodeList = 3;
constexpr std::int32_t kNadAgency = 4;
constexpr std::int32_t kNadFirstLine = 5;  // C058, five lines
constexpr std::int32_t kNadLastLine = 9;
constexpr std::int32_t kNadFirstStreet = 16;  // C059, four lines
constexpr std::int32_t kNadLastStreet = 19;
constexpr std::int32_t kNadRegion = 22;

// The party of an FII and a NAD: the name where the converter takes it, the address and
// identifier of the NAD, the country of the NAD, else of the FII.
Party partyOf(const Values& values, Position fiiAt, Position nadAt, const FiiImage& fii,
              const NadImage& nad) {
  const ElementRead source = partyNameSource(fii, nad);
  std::string_view country = trimmed(nad.element<24>());
  if (country.empty()) country = trimmed(fii.element<14>());
  std::string codeList = values.text(nadAt, nadLayout, kNadCodeList);
  if (codeList.empty()) codeList = values.text(nadAt, nadLayout, kNadAgency);
  // Each part made in its place, none moved.
  Party party{.name = source.image == ImageName::kFii
                          ? values.text(fiiAt, fiiLayout, source.element)
                          : values.text(nadAt, nadLayout, source.element),
              .streets = {},
              .unstructured = {},
              .postCode = readValue(values, nadAt, nadLayout, 23),
              .town = readValue(values, nadAt, nadLayout, 21),
              .region = readValue(values, nadAt, nadLayout, kNadRegion),
              .country = std::string(country),
              .identifier = readValue(values, nadAt, nadLayout, kNadIdentifier),
              .codeList = std::move(codeList),
              .readName = {}};
  for (std::int32_t line = kNadFirstStreet; line <= kNadLastStreet; ++line) {
    if (ReadValue street = readValue(values, nadAt, nadLayout, line); !street.empty()) {
      party.streets.push_back(std::move(street));
    }
  }
  // A name taken from the first unstructured line is not an address line.
  const bool nameFirst = source.image == ImageName::kNad && source.element == kNadFirstLine;
  for (std::int32_t line = nameFirst ? kNadFirstLine + 1 : kNadFirstLine; line <= kNadLastLine;
       ++line) {
    if (ReadValue text = readValue(values, nadAt, nadLayout, line); !text.empty()) {
      party.unstructured.push_back(std::move(text));
    }
  }
  return party;
}

// The values of a party read beyond the walk's images, for the first walk's look.
void addValuesRead(const Party& party, ValuesRead& read) {
  for (const ReadValue& street : party.streets) read.add(street);
  for (const ReadValue& line : party.unstructured) read.add(line);
  read.add(party.town);
  read.add(party.postCode);
  read.add(party.region);
  read.add(party.identifier);
}

// What the first walk learns for the second: for the file, and for each PmtInf, the
// payments, their sum and its decimals; and the first value of a control byte that a text to
// write holds.
struct Totals {
  std::int64_t payments = 0;
  ExactAmount sum;
  std::int32_t decimals = 0;

  void add(const WorkedOutPayment& amount) {
    ++payments;
    sum = addAmounts(sum, amount.amount);
    decimals = std::max(decimals, amount.decimals);
  }
};

// A PmtInf: the payments of a batch that share their execution date, whether they are SEPA
// credit transfers, and who bears their charges; in the order their first payment comes.
struct PaymentGroup {
  std::string date;  // CCYYMMDD
  bool sepa = false;
  std::string_view charges;  // CRED, SHAR, DEBT, or empty: none said (SLEV when SEPA)
  Totals totals;
};

struct BatchFacts {
  std::vector<PaymentGroup> groups;
  bool sepaAccount = false;  // the ordering account is an IBAN of a SEPA country
};

struct FileFacts {
  std::vector<BatchFacts> batches;
  Totals file;
  std::vector<std::uint32_t> groupOfPayment;  // each payment's group in its batch, in order
  bool controlByte = false;
  // A value the first walk read beyond the images that cannot be written: the walk stops
  // at it, and the conversion is refused there.
  Refusal late = Refusal::kNone;
  ReadValue lateValue;
  WalkPhase latePhase = WalkPhase::kWritePayment;
};

// A bank as the FII names it: its BIC, else its name, place and branch code (3434) with the
// code's list (1131) and agency (3055), and its country.
struct Agent {
  ReadValue bic;
  ReadValue name;
  ReadValue town;
  ReadValue branch;
  std::string codeList;
  std::string agency;
  std::string country;
};

constexpr std::int32_t kFiiBranch = 9;
constexpr std::int32_t kFiiCodeList = 10;
constexpr std::int32_t kFiiAgency = 11;
constexpr std::int32_t kFiiBankName = 12;
constexpr std::int32_t kFiiBankPlace = 13;
constexpr std::int32_t kFiiBic = 6;

// Where only a BIC is written (the creditor's bank in SEPA), nothing else is read.
Agent agentOf(const Values& values, Position fiiAt, bool onlyBic = false) {
  Agent agent;
  if (fiiAt == kNoSegment) return agent;
  agent.bic = readValue(values, fiiAt, fiiLayout, kFiiBic);
  if (!agent.bic.empty() || onlyBic) return agent;
  agent.name = readValue(values, fiiAt, fiiLayout, kFiiBankName);
  agent.town = readValue(values, fiiAt, fiiLayout, kFiiBankPlace);
  agent.branch = readValue(values, fiiAt, fiiLayout, kFiiBranch);
  agent.codeList = values.text(fiiAt, fiiLayout, kFiiCodeList);
  agent.agency = values.text(fiiAt, fiiLayout, kFiiAgency);
  agent.country = values.text(fiiAt, fiiLayout, 14);
  return agent;
}

// The first segment of a tag for each party qualifier, from `from` to `end`, in one pass
// over the segments of that tag: kNoSegment for a party none names.
template <std::size_t N>
std::array<Position, N> qualifiedSegments(const Values& values, std::string_view tag,
                                          const std::array<std::string_view, N>& parties,
                                          Position from, Position end) {
  std::array<Position, N> found{};
  found.fill(kNoSegment);
  std::size_t left = N;
  const SegmentLayout layout = tag == "FII" ? SegmentLayout(fiiLayout) : SegmentLayout(nadLayout);
  for (Position at = values.find(tag, from, end); at != kNoSegment && left > 0;
       at = values.find(tag, at + 3, end)) {
    for (std::size_t i = 0; i < N; ++i) {
      if (found[i] == kNoSegment && values.is(at, layout, 1, parties[i])) {
        found[i] = at;
        --left;
      }
    }
  }
  return found;
}

// The first segment of a tag and party qualifier from `from` to `end`.
Position qualifiedSegment(const Values& values, std::string_view tag, std::string_view party,
                          Position from, Position end) {
  return qualifiedSegments(values, tag, std::array<std::string_view, 1>{party}, from, end)[0];
}

// A payment's ultimate parties' NADs: the debtor's (NAD+UD), the creditor's (NAD+UC, else
// NAD+PE).
struct UltimateParties {
  Position debtor = kNoSegment;
  Position creditor = kNoSegment;
};

UltimateParties ultimateParties(const Values& values, Position seq, Position end) {
  const auto [debtor, creditor, payee] =
      qualifiedSegments(values, "NAD", std::array<std::string_view, 3>{"UD", "UC", "PE"}, seq, end);
  return {debtor, creditor == kNoSegment ? payee : creditor};
}

void addValuesRead(const Agent& agent, ValuesRead& read) {
  read.add(agent.name);
  read.add(agent.town);
  read.add(agent.branch);
}

// A payment's ultimate debtor or creditor (NAD+UD, NAD+UC, NAD+PE): its name (3036, else
// 3124's first line) and identifier; none without its NAD, as most payments are.
std::optional<Party> ultimatePartyOf(const Values& values, Position nadAt) {
  if (nadAt == kNoSegment) return std::nullopt;
  std::optional<Party> found(std::in_place);
  Party& party = *found;
  party.readName = readValue(values, nadAt, nadLayout, 10);
  if (party.readName.empty()) party.readName = readValue(values, nadAt, nadLayout, kNadFirstLine);
  party.name = party.readName.text;
  party.identifier = readValue(values, nadAt, nadLayout, kNadIdentifier);
  party.codeList = values.text(nadAt, nadLayout, kNadCodeList);
  if (party.codeList.empty()) party.codeList = values.text(nadAt, nadLayout, kNadAgency);
  return found;
}

// An ultimate party's name; empty for none.
std::string ultimateName(const std::optional<Party>& party) {
  return party ? party->name : std::string();
}

// What a payment's writer reads of its group beyond the images: its creditor, references
// and remittance, and its ultimate parties.
struct PaymentReading {
  Party creditor;
  PaymentTexts texts;
  std::optional<Party> ultimateDebtor;
  std::optional<Party> ultimateCreditor;
  Position intermediary = kNoSegment;  // FII+I1, an intermediary bank
};

PaymentReading readPayment(const Values& values, const FiiImage& fii, const NadImage& nad,
                           Position fiiAt, Position nadAt, Position seq, Position end,
                           std::string_view currency) {
  values.listGroup(seq, end);
  const UltimateParties ultimate = ultimateParties(values, seq, end);
  // Each part made in its place, none moved.
  return {partyOf(values, fiiAt, nadAt, fii, nad), paymentTexts(values, seq, end, currency),
          ultimatePartyOf(values, ultimate.debtor), ultimatePartyOf(values, ultimate.creditor),
          qualifiedSegment(values, "FII", "I1", seq, end)};
}

// A text as written, cut to its length: in the SEPA set (written into `sepaForm`) for SEPA.
std::string_view writtenForm(std::string_view text, std::int32_t length, bool sepa,
                             std::string& sepaForm) {
  // Most texts are in the SEPA set already, and stand as they are.
  if (!sepa || scan::allSepaText(text.data(), text.size())) return firstCharacters(text, length);
  writeSepaTextInto(text, sepaForm);
  return firstCharacters(sepaForm, length);
}

// An identifier as written: without the spaces after it, and never empty.
std::string_view identifierForm(std::string_view written) {
  while (!written.empty() && written.back() == ' ') written.remove_suffix(1);
  return written.empty() ? std::string_view(kNotProvided) : written;
}

// Charges shared, or said by none: SEPA's.
bool sharedCharges(std::string_view charges) {
  return charges.empty() || charges == "SHAR";
}

// Who bears the charges, as FCA 4471 says it: 13 the beneficiary (CRED), 14 shared (SHAR),
// 15 the ordering customer (DEBT); empty when no FCA from `from` to `end` says.
std::string_view chargeBearerOf(const Values& values, Position from, Position end) {
  const Position fca = values.find("FCA", from, end);
  if (fca == kNoSegment) return {};
  const std::string_view code = dataElementText(values.input(), fca, end, 1);
  if (code == "13") return "CRED";
  if (code == "14") return "SHAR";
  if (code == "15") return "DEBT";
  return {};
}

// What a walk over the interchange does.
enum class WalkRole {
  kCheck,          // every rule, and the counts and sums; writes nothing
  kCount,          // only the PmtInf each payment joins, and the counts and sums
  kWrite,          // writes what a checking walk found whole; checks nothing again
  kCheckAndWrite,  // every rule, writing as it goes from a counting walk's plan
};

// The walk's observer. A file is written by a checking and writing walk after a counting
// one, or (into a stream, which cannot be taken back) by a writing walk after a checking one.
// facts are what this walk finds; plan is what it writes the counts, sums and PmtInf from:
// the counting or checking walk's.
class PainObserver final {
 public:
  PainObserver(std::string_view input, const Options& options, FileFacts& facts,
               const FileFacts& plan, XmlWriter& xml, WalkRole role)
      : values_(input), options_(options), facts_(facts), plan_(plan), xml_(&xml), role_(role) {}

  // The checking and writing walk: whether the PmtInf its payments joined are the plan's.
  bool followedPlan() const { return !offPlan_; }

  static char* room() { return nullptr; }
  bool headerBuilt(const WalkState& s, const BuiltRecords& /*records*/);
  bool paymentBuilt(const WalkState& s, const BuiltRecords& records);
  bool totalBuilt(const WalkState& s, const BuiltRecords& records);
  static bool paymentRefused(WalkState& /*s*/, const WalkStop& /*problem*/) { return false; }
  void stopped(const WalkState& /*s*/, const WalkStop& /*stop*/) {}
  static void segmentRead(SegmentSpan /*span*/) {}

 private:
  // A text as written: in the SEPA set for a SEPA batch, cut to its length. A control
  // character in it is noted: the conversion is then refused. The first walk writes
  // nothing, so it only looks for control characters.
  // The text shown stands until the next one is.
  std::string_view shown(std::string_view text, std::int32_t length) const {
    if (textFault(text) != TextFault::kNone) facts_.controlByte = true;
    if (xml_->dry()) return {};  // nothing is written: the look is all
    return writtenForm(text, length, sepaBatch_, shownSepa_);
  }
  // The first walk's look at a value read beyond the images: false, the walk then stopping
  // there, when it cannot be written (a character XML cannot carry; for an identifier of a
  // SEPA credit transfer, "/" at an end or "//" once in SEPA's characters).
  bool writable(const ReadValue& value, bool sepaIdentifier) const {
    if (value.empty() || facts_.late != Refusal::kNone) return facts_.late == Refusal::kNone;
    Refusal why = Refusal::kNone;
    if (textFault(value.text) != TextFault::kNone) {
      why = Refusal::kNotXmlCharacter;
    } else if (sepaIdentifier &&
               breaksSepaSlashRule(writtenForm(value.text, kIdentifierLength, true, shownSepa_))) {
      why = Refusal::kSepaReference;
    }
    if (why == Refusal::kNone) return true;
    facts_.late = why;
    facts_.lateValue = value;
    return false;
  }
  // An identifier: as the other texts, and never empty.
  std::string_view identifier(std::string_view text, std::int32_t length) const {
    return identifierForm(shown(text, length));
  }
  // The PmtInfId of the batch's PmtInf `index` of `groups`: the batch's order number as it
  // is, else the message's and the batch's number; each PmtInf of a batch of several
  // numbered after it. In SEPA's characters for a SEPA PmtInf, as identifier() writes it.
  std::string paymentInfoId(std::size_t index, std::size_t groups, bool sepa) const {
    const auto composed = [sepa](std::string_view text) {
      std::string sepaForm;
      return std::string(identifierForm(writtenForm(text, kIdentifierLength, sepa, sepaForm)));
    };
    if (!batchId_.empty() && groups == 1) return composed(batchId_.text);
    const std::string base = composed(batchId_.empty() ? orderId_ : batchId_.text);
    std::string suffix = batchId_.empty() ? "-" + std::to_string(batch_) : std::string();
    if (groups > 1) suffix += "-" + std::to_string(index + 1);
    return cutToCharacters(base, kIdentifierLength - static_cast<std::int32_t>(suffix.size())) +
           suffix;
  }
  // The checking walk's look at the batch's PmtInfIds: false, the walk then stopping at the
  // batch's total, when one is an earlier PmtInf's (a bank takes each once).
  bool distinctPaymentInfoIds(const WalkState& s);
  // The message's order number (BGM 2); without one, the interchange's control reference
  // and the message's reference (UNB 0020, UNH 0062), so that no two files share one.
  std::string orderIdentifier(const WalkReport& r) const {
    std::string order = values_.text(r.bgmPos, bgmLayout, 5);
    if (!order.empty()) return order;
    std::string message = values_.text(r.unhPos, unhLayout, 1);
    const std::string interchange = values_.interchangeReference(r.unhPos);
    if (interchange.empty()) return message;
    return message.empty() ? interchange : interchange + "-" + message;
  }
  // A payment of the batch the second walk keeps until the batch's total, when its PmtInf
  // is written: where its segments stand and what its builder worked out.
  struct PendingPayment {
    Position seq = kNoSegment;
    Position groupEnd = kNoSegment;
    Position fii = kNoSegment;
    Position nad = kNoSegment;
    ExactAmount amount;
    std::int32_t decimals = 0;
    std::array<char, 3> currency{};
    std::uint32_t group = 0;
    std::string_view currencyCode() const { return {currency.data(), currency.size()}; }
  };
  bool notePayment(const WalkState& s, const BuiltRecords& records, const PaymentReading& reading);
  // Who bears the payment's charges: its own FCA, else its batch's; empty when none says.
  std::string_view chargesOf(const WalkState& s) const {
    const std::string_view own = chargeBearerOf(values_, s.report.seqPos, s.groupEnd);
    return own.empty() ? batchCharges_ : own;
  }
  void joinGroup(const WalkState& s, const WorkedOutPayment& amount, std::string_view charges);
  bool checks() const { return role_ == WalkRole::kCheck || role_ == WalkRole::kCheckAndWrite; }
  // The payment's CdtTrfTxInf looked at as the checking walk looks at it, nothing written.
  void look(const SegmentImages& images, const PendingPayment& payment,
            const PaymentReading& reading) {
    XmlWriter* writing = xml_;
    xml_ = &dry_;
    writePayment(images, payment, reading);
    xml_ = writing;
  }
  void writeGroupStart(const WalkState& s, const PaymentGroup& group, std::size_t index,
                       std::size_t groups);
  void writePending(const WalkState& s, std::size_t index);
  void writePaymentGroup(const WalkState& s, const PaymentGroup& group, std::size_t index,
                         std::size_t groups);
  // worked: what the checking builder worked out of the payment, where it just did.
  bool writePayment(const SegmentImages& images, const PendingPayment& payment,
                    const PaymentReading& reading, const WorkedOutPayment* worked = nullptr);
  void writeGroupHeader(const WalkState& s, const Party& initiator);
  void writeParty(const char* tag, const Party& party, bool identified);
  void writeAddress(const Party& party);
  void writePartyIdentifier(const Party& party);
  void writeRemittance(const PaymentTexts& texts);
  void writeAccount(const char* tag, const FiiImage& fii, const WorkedOutPayment* worked = nullptr);
  void writeAgent(const char* tag, const Agent& agent, bool always);
  void writeUltimateParty(const char* tag, const std::optional<Party>& party);

  Values values_;
  mutable std::string shownSepa_;  // the last text shown in the SEPA set
  const Options& options_;
  FileFacts& facts_;
  const FileFacts& plan_;
  XmlWriter* xml_;
  XmlWriter dry_{nullptr, nullptr};
  WalkRole role_;
  bool firstGroupOpen_ = false;   // the batch's first PmtInf, written as its payments come
  bool firstGroupFault_ = false;  // a character XML cannot carry in its start, looked at late
  bool offPlan_ = false;
  std::size_t batch_ = 0;    // batches begun
  std::size_t payment_ = 0;  // payments built, of the file
  std::vector<PendingPayment> pending_;
  std::unique_ptr<SegmentImages> replayed_ = std::make_unique<SegmentImages>();
  bool sepaBatch_ = false;         // the PmtInf being written is SEPA's
  std::string messageId_;          // the group's: the first message's order
  std::string orderId_;            // the current message's, from which its PmtInfIds are made
  ReadValue batchId_;              // the batch's own order number (RFF+AEK), when it has one
  std::string_view batchCharges_;  // who bears the charges, as the batch's FCA says
  Position batchChargesAt_ = kNoSegment;
  Position orderOf_ = kNoSegment;         // the BGM orderId_ was read from
  std::set<std::string> paymentInfoIds_;  // the PmtInfIds of the batches before
};

std::string isoDate(std::string_view ccyymmdd) {
  return std::string(ccyymmdd.substr(0, 4)) + "-" + std::string(ccyymmdd.substr(4, 2)) + "-" +
         std::string(ccyymmdd.substr(6, 2));
}

// The message date and, where its format gives one, its time: CCYYMMDD (102), CCYYMMDDHHMM
// (203) or CCYYMMDDHHMMSS (204).
// Without a time of its own, the interchange's (UNB 0019) when it gives one.
std::string creationTime(const DtmImage& dtm, const std::string& interchangeTime) {
  const std::string_view value = trimmed(dtm.element<2>());
  const std::string_view format = trimmed(dtm.element<3>());
  std::string time = interchangeTime.empty() ? "00:00:00" : interchangeTime;
  if ((format == "203" || format == "204") && value.size() >= 12) {
    time = std::string(value.substr(8, 2)) + ":" + std::string(value.substr(10, 2)) + ":" +
           (format == "204" && value.size() >= 14 ? std::string(value.substr(12, 2)) : "00");
  }
  return isoDate(value) + "T" + time;
}

void PainObserver::writeGroupHeader(const WalkState& s, const Party& initiator) {
  XmlWriter& x = *xml_;
  const char* ns = options_.schema == Schema::k09
                       ? "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09"
                       : "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03";
  x.start("Document");
  x.attribute("xmlns", ns);
  x.start("CstmrCdtTrfInitn");
  x.start("GrpHdr");
  x.element("MsgId", identifier(messageId_, kIdentifierLength));
  x.element("CreDtTm", creationTime(s.images.dtmImage, values_.interchangeTime()));
  x.element("NbOfTxs", std::to_string(plan_.file.payments));
  x.element("CtrlSum", amountWithDecimals(plan_.file.sum, plan_.file.decimals));
  x.start("InitgPty");
  x.element("Nm", shown(initiator.name, sepaBatch_ ? kSepaNameLength : kNameLength));
  writePartyIdentifier(initiator);
  x.end();
  x.end();
}

// The payment details (FTX+PMD) as unstructured text, else the reference when nothing
// structured is given; each document settled (DOC) and a creditor reference as structured
// text. A SEPA payment carries one of the two, the creditor reference first: SEPA's
// structured text holds nothing else, so its documents join the unstructured text.
void PainObserver::writeRemittance(const PaymentTexts& texts) {
  XmlWriter& x = *xml_;
  std::string details = joined(texts.details, 0);
  const bool referenced = !texts.creditorReference.empty();
  const bool documented = !texts.documents.empty() && !sepaBatch_;
  if (sepaBatch_) {
    for (const Document& document : texts.documents) {
      if (!details.empty()) details += ' ';
      details += documentText(document);
    }
  }
  if (details.empty() && !referenced && !documented) details = texts.endToEnd.text;
  if (sepaBatch_ && referenced) details.clear();
  if (details.empty() && !referenced && !documented) return;
  x.start("RmtInf");
  if (!details.empty()) x.element("Ustrd", shown(details, kRemittanceLength));
  if (documented) {
    for (const Document& document : texts.documents) {
      x.start("Strd");
      if (!document.type.empty() || !document.number.empty()) {
        x.start("RfrdDocInf");
        if (!document.type.empty()) {
          x.start("Tp");
          x.nested("CdOrPrtry", "Cd", std::string(document.type));
          x.end();
        }
        if (!document.number.empty()) {
          x.element("Nb", shown(document.number.text, kIdentifierLength));
        }
        x.end();
      }
      if (document.hasAmount) {
        // A credit note's amount is the one it credits; any other document's, the one paid.
        x.start("RfrdDocAmt");
        x.start(document.type == "CREN" ? "CdtNoteAmt" : "RmtdAmt");
        x.attribute("Ccy", document.currency);
        x.text(amountWithDecimals(document.amount, document.decimals));
        x.end();
        x.end();
      }
      x.end();
    }
  }
  if (referenced) {
    x.start("Strd");
    x.start("CdtrRefInf");
    x.start("Tp");
    x.nested("CdOrPrtry", "Cd", "SCOR");
    x.element("Issr", "ISO");
    x.end();
    // Written without its spaces.
    x.element("Ref", std::string(withoutSpaces(texts.creditorReference.text).text()));
    x.end();
    x.end();
  }
  x.end();
}

void PainObserver::writeParty(const char* tag, const Party& party, bool identified) {
  XmlWriter& x = *xml_;
  x.start(tag);
  x.element("Nm", shown(party.name, sepaBatch_ ? kSepaNameLength : kNameLength));
  writeAddress(party);
  if (identified) writePartyIdentifier(party);
  x.end();
}

// A party's postal address. In a SEPA batch of .03, the EPC's subset: its country and two
// lines (the street or unstructured lines, then post code and town). Otherwise structured:
// the first street line as StrtNm, the others as at most two AdrLine (the last joining the
// rest), or the unstructured lines so (a hybrid address), post code, town, region and
// country. A SEPA address names at least its town and country (the EPC's rule for
// structured and hybrid addresses), any other more than its country; else it is left out.
void PainObserver::writeAddress(const Party& party) {
  XmlWriter& x = *xml_;
  const AddressLines& lines =
      party.streets.size() > 1 || party.unstructured.empty() ? party.streets : party.unstructured;
  const std::size_t first = &lines == &party.streets ? 1 : 0;  // StrtNm takes a street's first
  std::vector<std::string> addressLines;
  if (lines.size() > first) addressLines.emplace_back(lines[first].text);
  if (lines.size() > first + 1) addressLines.push_back(joined(lines, first + 1));
  if (&lines == &party.streets && !party.unstructured.empty() && addressLines.size() < 2) {
    addressLines.push_back(joined(party.unstructured, 0));
  }
  if (options_.schema == Schema::k03 && sepaBatch_) {
    std::string street = joined(party.streets, 0);
    if (street.empty()) street = joined(party.unstructured, 0);
    std::string place(party.postCode.text);
    if (!party.postCode.empty() && !party.town.empty()) place += ' ';
    place += party.town.text;
    if (street.empty() && place.empty() && party.country.empty()) return;
    x.start("PstlAdr");
    if (!party.country.empty()) x.element("Ctry", party.country);
    if (!street.empty()) x.element("AdrLine", shown(street, kStreetLength));
    if (!place.empty()) x.element("AdrLine", shown(place, kStreetLength));
    x.end();
    return;
  }
  const bool placed = !party.town.empty() && !party.country.empty();
  const bool more = !party.streets.empty() || !party.unstructured.empty() ||
                    !party.postCode.empty() || !party.town.empty() || !party.region.empty();
  if (sepaBatch_ ? !placed : !more) return;
  x.start("PstlAdr");
  if (!party.streets.empty()) x.element("StrtNm", shown(party.streets.front().text, kStreetLength));
  if (!party.postCode.empty()) x.element("PstCd", shown(party.postCode.text, kPostCodeLength));
  if (!party.town.empty()) x.element("TwnNm", shown(party.town.text, kTownLength));
  if (!party.region.empty()) x.element("CtrySubDvsn", shown(party.region.text, kTownLength));
  if (!party.country.empty()) x.element("Ctry", party.country);
  for (const std::string& line : addressLines) x.element("AdrLine", shown(line, kStreetLength));
  x.end();
}

// A party's identifier (NAD 3039) as an organisation's: an LEI as such (in .03, which has no
// LEI, as another identifier named LEI), any other with its code list as the scheme's name.
void PainObserver::writePartyIdentifier(const Party& party) {
  if (party.identifier.empty()) return;
  XmlWriter& x = *xml_;
  const std::string id(identifier(party.identifier.text, kIdentifierLength));
  const bool lei = isLei(party.identifier.text);
  x.start("Id");
  x.start("OrgId");
  if (lei && options_.schema == Schema::k09) {
    x.element("LEI", party.identifier.text);
  } else {
    x.start("Othr");
    x.element("Id", id);
    const std::string scheme = lei ? std::string("LEI") : party.codeList;
    if (!scheme.empty()) x.nested("SchmeNm", "Prtry", shown(scheme, kIdentifierLength));
    x.end();
  }
  x.end();
  x.end();
}

void PainObserver::writeAccount(const char* tag, const FiiImage& fii,
                                const WorkedOutPayment* worked) {
  XmlWriter& x = *xml_;
  if (x.dry()) return;  // an account's text is the builders', which they checked
  // The builder's account where it just worked it out; else worked out again.
  PainAccount account;
  if (worked == nullptr) account = painAccount(fii, false);
  const bool iban = worked != nullptr ? worked->iban : account.iban;
  const std::string_view text = worked != nullptr ? worked->accountText() : account.text();
  x.start(tag);
  x.start("Id");
  if (iban) {
    x.element("IBAN", text);
  } else {
    // An account is written as it is, never cut or transliterated: the rules refuse one
    // longer than the schema's 34 characters.
    x.nested("Othr", "Id", values_.decoded(text));
  }
  x.end();
  // A SEPA credit transfer names no account currency: the scheme's is the euro.
  const std::string_view currency = trimmed(fii.element<5>());
  if (!sepaBatch_ && !currency.empty() && isIsoCurrency(currency)) {
    x.element("Ccy", std::string(currency));
  }
  x.end();
}

void PainObserver::writeAgent(const char* tag, const Agent& agent, bool always) {
  XmlWriter& x = *xml_;
  const bool named = !agent.name.empty() || !agent.town.empty() || !agent.branch.empty();
  if (agent.bic.empty() && !named && !always) return;
  // A SEPA batch names the creditor's bank by its BIC or not at all.
  if (sepaBatch_ && agent.bic.empty() && !always) return;
  x.start(tag);
  x.start("FinInstnId");
  if (!agent.bic.empty()) {
    x.element(options_.schema == Schema::k09 ? "BICFI" : "BIC", agent.bic.text);
  } else if (!named || sepaBatch_) {
    x.nested("Othr", "Id", kNotProvided);
  } else {
    // A branch code of a known system, or of a code list or agency, names a clearing
    // system member; one of no system stays the bank's other identifier.
    const std::string_view system =
        clearingSystemOf(agent.agency, agent.country, agent.branch.text);
    const std::string proprietary = !agent.agency.empty() ? agent.agency : agent.codeList;
    const bool member = !agent.branch.empty() && (!system.empty() || !proprietary.empty());
    if (member) {
      x.start("ClrSysMmbId");
      x.start("ClrSysId");
      if (!system.empty()) {
        x.element("Cd", std::string(system));
      } else {
        x.element("Prtry", shown(proprietary, kIdentifierLength));
      }
      x.end();
      x.element("MmbId", identifier(agent.branch.text, kIdentifierLength));
      x.end();
    }
    if (!agent.name.empty()) x.element("Nm", shown(agent.name.text, kNameLength));
    if (!agent.town.empty()) {
      x.start("PstlAdr");
      x.element("TwnNm", shown(agent.town.text, kTownLength));
      x.end();
    }
    if (!agent.branch.empty() && !member) {
      x.nested("Othr", "Id", identifier(agent.branch.text, kIdentifierLength));
    }
  }
  x.end();
  x.end();
}

// An ultimate party: its name and identifier, when the payment names one.
void PainObserver::writeUltimateParty(const char* tag, const std::optional<Party>& party) {
  if (!party || (party->name.empty() && party->identifier.empty())) return;
  XmlWriter& x = *xml_;
  x.start(tag);
  if (!party->name.empty()) {
    x.element("Nm", shown(party->name, sepaBatch_ ? kSepaNameLength : kNameLength));
  }
  writePartyIdentifier(*party);
  x.end();
}

bool PainObserver::headerBuilt(const WalkState& s, const BuiltRecords& /*records*/) {
  const WalkReport& r = s.report;
  const SegmentImages& images = s.images;
  const Party debtor =
      partyOf(values_, r.batchFiiPos, r.batchNadPos, images.batchFiiImage, images.batchNadImage);
  if (role_ != WalkRole::kWrite) {
    facts_.batches.emplace_back();
    facts_.batches.back().sepaAccount = isSepaAccount(images.batchFiiImage);
  }
  if (checks()) {
    ValuesRead read;
    addValuesRead(debtor, read);
    const Agent bank = agentOf(values_, r.batchFiiPos);
    addValuesRead(bank, read);
    for (const ReadValue* value : read) {
      if (!writable(*value, false)) {
        facts_.latePhase = WalkPhase::kWriteHeader;
        return false;
      }
    }
  }
  // The batch's RFF+AEK, among the segments before its first payment.
  batchId_ = {};
  const Position firstPayment =
      findSegment(values_.input(), "SEQ", r.linPos, static_cast<Position>(values_.input().size()));
  batchCharges_ = chargeBearerOf(values_, r.linPos, firstPayment);
  batchChargesAt_ = findSegment(values_.input(), "FCA", r.linPos, firstPayment);
  for (Position at = findSegment(values_.input(), "RFF", r.linPos, firstPayment);
       at != kNoSegment && batchId_.empty();
       at = findSegment(values_.input(), "RFF", at + 3, firstPayment)) {
    if (values_.is(at, rffLayout, 1, "AEK")) batchId_ = readValue(values_, at, rffLayout, 2);
  }
  if (orderOf_ != r.bgmPos) {       // a batch of another message
    orderId_ = orderIdentifier(r);  // written as each PmtInf's text is, SEPA's or not
    orderOf_ = r.bgmPos;
  }
  if (batch_ == 0) {
    messageId_ = orderId_;
    // A file that holds SEPA credit transfers writes its header in SEPA's characters and
    // lengths.
    sepaBatch_ = std::any_of(plan_.batches.begin(), plan_.batches.end(), [](const BatchFacts& b) {
      return std::any_of(b.groups.begin(), b.groups.end(),
                         [](const PaymentGroup& g) { return g.sepa; });
    });
    if (role_ != WalkRole::kCount) writeGroupHeader(s, debtor);
  }
  ++batch_;
  // The plan holds every batch this walk meets, as it always does.
  offPlan_ = offPlan_ || (role_ == WalkRole::kCheckAndWrite && batch_ > plan_.batches.size());
  pending_.clear();
  firstGroupOpen_ = false;
  firstGroupFault_ = false;
  // A checking and writing walk stops for a rule alone: a failed write is told after it.
  return role_ == WalkRole::kCheckAndWrite || !xml_->failed();
}

// A PmtInf: its identifier (the batch's order number, else the message's, numbered when
// there are several), counts and sums, type, date, and the ordering party, its account and
// bank, and who bears the charges; then its payments.
void PainObserver::writeGroupStart(const WalkState& s, const PaymentGroup& group, std::size_t index,
                                   std::size_t groups) {
  const WalkReport& r = s.report;
  const SegmentImages& images = s.images;
  const Party debtor =
      partyOf(values_, r.batchFiiPos, r.batchNadPos, images.batchFiiImage, images.batchNadImage);
  sepaBatch_ = group.sepa;
  const Totals& batch = group.totals;
  XmlWriter& x = *xml_;
  x.start("PmtInf");
  // Its identifier, from the batch's order number else the message's; the text it comes
  // from looked at as every text written is.
  if (textFault(batchId_.empty() ? orderId_ : batchId_.text) != TextFault::kNone) {
    facts_.controlByte = true;
  }
  if (!x.dry()) x.element("PmtInfId", paymentInfoId(index, groups, sepaBatch_));
  x.element("PmtMtd", "TRF");
  if (options_.booking != Booking::kUnasked) {
    x.element("BtchBookg", options_.booking == Booking::kBatch ? "true" : "false");
  }
  x.element("NbOfTxs", std::to_string(batch.payments));
  x.element("CtrlSum", amountWithDecimals(batch.sum, batch.decimals));
  if (sepaBatch_ || options_.priority != Priority::kUnasked || !options_.categoryPurpose.empty()) {
    x.start("PmtTpInf");
    if (options_.priority != Priority::kUnasked) {
      x.element("InstrPrty", options_.priority == Priority::kHigh ? "HIGH" : "NORM");
    }
    if (sepaBatch_) {
      x.nested("SvcLvl", "Cd", "SEPA");
      // An instant credit transfer is SEPA's; other batches go as they are.
      if (options_.instant) x.nested("LclInstrm", "Cd", "INST");
    }
    if (!options_.categoryPurpose.empty()) x.nested("CtgyPurp", "Cd", options_.categoryPurpose);
    x.end();
  }
  const std::string date = isoDate(group.date);
  if (options_.schema == Schema::k09) {
    x.nested("ReqdExctnDt", "Dt", date);
  } else {
    x.element("ReqdExctnDt", date);
  }
  writeParty("Dbtr", debtor, true);
  writeAccount("DbtrAcct", images.batchFiiImage);
  writeAgent("DbtrAgt", agentOf(values_, r.batchFiiPos), true);
  if (sepaBatch_) {
    x.element("ChrgBr", "SLEV");
  } else if (!group.charges.empty()) {
    x.element("ChrgBr", std::string(group.charges));
  }
}

// The payments of the batch's PmtInf `index` kept for its total: their images read again
// from where they stand, the batch's as they are.
void PainObserver::writePending(const WalkState& s, std::size_t index) {
  const SegmentImages& images = s.images;
  SegmentImages& replayed = *replayed_;
  replayed = images;
  for (const PendingPayment& payment : pending_) {
    if (payment.group != index) continue;
    replayed.fiiImage.clear();
    replayed.nadImage.clear();
    if (payment.fii != kNoSegment) parseSegment(values_.input(), payment.fii, replayed.fiiImage);
    if (payment.nad != kNoSegment) parseSegment(values_.input(), payment.nad, replayed.nadImage);
    writePayment(replayed, payment,
                 readPayment(values_, replayed.fiiImage, replayed.nadImage, payment.fii,
                             payment.nad, payment.seq, payment.groupEnd, payment.currencyCode()));
  }
}

void PainObserver::writePaymentGroup(const WalkState& s, const PaymentGroup& group,
                                     std::size_t index, std::size_t groups) {
  writeGroupStart(s, group, index, groups);
  writePending(s, index);
  xml_->end();  // PmtInf
}

bool PainObserver::distinctPaymentInfoIds(const WalkState& s) {
  const BatchFacts& batch = facts_.batches[batch_ - 1];
  for (std::size_t g = 0; g < batch.groups.size(); ++g) {
    if (paymentInfoIds_.insert(paymentInfoId(g, batch.groups.size(), batch.groups[g].sepa))
            .second) {
      continue;
    }
    facts_.late = Refusal::kPaymentInfoIdRepeated;
    facts_.lateValue =
        batchId_.empty() ? readValue(values_, s.report.bgmPos, bgmLayout, 5) : batchId_;
    facts_.latePhase = WalkPhase::kWriteTotal;
    return false;
  }
  return true;
}

bool PainObserver::totalBuilt(const WalkState& s, const BuiltRecords& /*records*/) {
  if (role_ == WalkRole::kCount) return true;
  if (checks() && facts_.late == Refusal::kNone && !distinctPaymentInfoIds(s)) return false;
  std::size_t g = 0;
  if (firstGroupOpen_) {
    // The batch's first PmtInf, written as its payments came: its start is looked at here,
    // where the checking walk looks at it.
    facts_.controlByte = facts_.controlByte || firstGroupFault_;
    xml_->end();
    g = 1;
  }
  // The checking walk composes the PmtInf headers too, for the texts' look. Off the plan,
  // the file is written again later: this walk then only looks, as the checking walk does.
  XmlWriter* writing = xml_;
  const bool looking = role_ == WalkRole::kCheck || offPlan_;
  if (offPlan_) xml_ = &dry_;
  const BatchFacts& batch = (looking ? facts_ : plan_).batches[batch_ - 1];
  for (; g < batch.groups.size(); ++g) {
    writePaymentGroup(s, batch.groups[g], g, batch.groups.size());
  }
  xml_ = writing;
  pending_.clear();
  if (role_ == WalkRole::kWrite) return !xml_->failed();
  return facts_.late == Refusal::kNone;
}

bool PainObserver::paymentBuilt(const WalkState& s, const BuiltRecords& records) {
  const WalkReport& r = s.report;
  PendingPayment payment;
  payment.seq = r.seqPos;
  payment.groupEnd = s.groupEnd;
  payment.fii = r.paymentFiiPos;
  payment.nad = r.paymentNadPos;
  payment.amount = records.payment.amount;
  payment.decimals = records.payment.decimals;
  std::copy_n(records.payment.currency.begin(),
              std::min<std::size_t>(3, records.payment.currency.size()), payment.currency.begin());
  // The searches within the group below run along the walk's list of its segments.
  if (role_ != WalkRole::kWrite) values_.listGroup(payment.seq, payment.groupEnd, s.groupChain);
  switch (role_) {
    case WalkRole::kCount:
      joinGroup(s, records.payment, chargesOf(s));
      return true;
    case WalkRole::kWrite:
      payment.group = plan_.groupOfPayment[payment_++];
      pending_.push_back(payment);
      return true;
    case WalkRole::kCheck:
    case WalkRole::kCheckAndWrite:
      break;
  }
  const PaymentReading reading =
      readPayment(values_, s.images.fiiImage, s.images.nadImage, payment.fii, payment.nad,
                  payment.seq, payment.groupEnd, payment.currencyCode());
  if (!notePayment(s, records, reading)) return false;
  payment.group = facts_.groupOfPayment.back();
  if (role_ == WalkRole::kCheckAndWrite) {
    const std::size_t planned = payment_++;
    offPlan_ = offPlan_ || planned >= plan_.groupOfPayment.size() ||
               plan_.groupOfPayment[planned] != payment.group;
    offPlan_ = offPlan_ || plan_.batches[batch_ - 1].groups.empty();
    if (payment.group == 0 && !offPlan_) {
      // The batch's first PmtInf is written as its payments come; the others wait for the
      // batch's total, after it.
      const BatchFacts& batch = plan_.batches[batch_ - 1];
      if (!firstGroupOpen_) {
        const bool fault = facts_.controlByte;
        writeGroupStart(s, batch.groups[0], 0, batch.groups.size());
        firstGroupFault_ = facts_.controlByte && !fault;
        facts_.controlByte = fault;
        firstGroupOpen_ = true;
      }
      sepaBatch_ = batch.groups[0].sepa;
      writePayment(s.images, payment, reading, &records.payment);
      return facts_.late == Refusal::kNone;
    }
    pending_.push_back(payment);
  }
  // The checking walk composes the payment's texts, for their look; a payment kept for later
  // is looked at now all the same.
  sepaBatch_ = facts_.batches.back().groups[payment.group].sepa;
  look(s.images, payment, reading);
  return facts_.late == Refusal::kNone;
}

// The checking walk's look at a payment: what its writer reads beyond the images; then the
// PmtInf it joins.
bool PainObserver::notePayment(const WalkState& s, const BuiltRecords& records,
                               const PaymentReading& reading) {
  const WalkReport& r = s.report;
  const auto& [creditor, texts, ultimateDebtor, ultimateCreditor, intermediaryAt] = reading;
  const std::string_view paymentCharges = chargeBearerOf(values_, r.seqPos, s.groupEnd);
  const WorkedOutPayment& amount = records.payment;
  {
    const bool sepaPayment = options_.sepa || (amount.sepa && facts_.batches.back().sepaAccount);
    bool fine = writable(texts.endToEnd, sepaPayment) && writable(texts.instruction, sepaPayment) &&
                writable(batchId_, sepaPayment) && writable(texts.creditorReference, false);
    for (const ReadValue& line : texts.details) fine = fine && writable(line, false);
    for (const Document& document : texts.documents) {
      fine = fine && writable(document.number, false);
      if (fine && document.fault != Refusal::kNone) {
        facts_.late = document.fault;
        facts_.lateValue = document.faultValue;
        return false;
      }
    }
    ValuesRead read;
    addValuesRead(creditor, read);
    const Agent intermediary = agentOf(values_, intermediaryAt);
    addValuesRead(intermediary, read);
    for (const ReadValue* value : read) fine = fine && writable(*value, false);
    // The builders check the BICs of the images; the intermediary's is read beyond them.
    if (fine && !intermediary.bic.empty() &&
        !isWritableBic(intermediary.bic.text, options_.schema == Schema::k03)) {
      facts_.late = Refusal::kBicMalformed;
      facts_.lateValue = intermediary.bic;
      return false;
    }
    for (const std::optional<Party>* ultimate : {&ultimateDebtor, &ultimateCreditor}) {
      if (!*ultimate) continue;
      fine = fine && writable((*ultimate)->identifier, false) &&
             writable((*ultimate)->readName, false);
    }
    if (!fine) return false;
    // With --sepa the builders refused every payment that is no SEPA credit transfer; charges
    // borne by one side alone (FCA 13, 15) are no SEPA's, whose charges are shared.
    const std::string_view charges = paymentCharges.empty() ? batchCharges_ : paymentCharges;
    if (options_.sepa && !sharedCharges(charges)) {
      const Position fca =
          paymentCharges.empty() ? batchChargesAt_ : values_.find("FCA", r.seqPos, s.groupEnd);
      facts_.late = Refusal::kNotSepa;
      facts_.lateValue = readValue(values_, fca, fcaLayout, 1);
      return false;
    }
    joinGroup(s, amount, charges);
  }
  return true;
}

// The PmtInf of its batch a payment joins, by its execution date (its own DTM+203, else its
// batch's), whether it is a SEPA credit transfer and who bears its charges; its amount added
// to that PmtInf's and the file's.
void PainObserver::joinGroup(const WalkState& s, const WorkedOutPayment& amount,
                             std::string_view charges) {
  const SegmentImages& images = s.images;
  BatchFacts& batch = facts_.batches.back();
  const bool sepa = sharedCharges(charges) && (options_.sepa || (amount.sepa && batch.sepaAccount));
  const DtmImage& own = images.paymentDtmImage;
  const std::string date(
      (hasExecutionDate(own) ? own.element<2>() : executionDate(images)).substr(0, 8));
  const std::string_view bearer = sepa ? std::string_view{} : charges;
  std::size_t group = 0;
  while (group < batch.groups.size() &&
         !(batch.groups[group].date == date && batch.groups[group].sepa == sepa &&
           batch.groups[group].charges == bearer)) {
    ++group;
  }
  if (group == batch.groups.size()) {
    batch.groups.push_back({.date = date, .sepa = sepa, .charges = bearer, .totals = {}});
  }
  batch.groups[group].totals.add(amount);
  facts_.file.add(amount);
  facts_.groupOfPayment.push_back(static_cast<std::uint32_t>(group));
}

// A CdtTrfTxInf, from the payment's images (its FII and NAD) and the input.
bool PainObserver::writePayment(const SegmentImages& images, const PendingPayment& payment,
                                const PaymentReading& reading, const WorkedOutPayment* worked) {
  const auto& [creditor, texts, ultimateDebtor, ultimateCreditor, intermediary] = reading;
  XmlWriter& x = *xml_;
  x.start("CdtTrfTxInf");
  x.start("PmtId");
  if (!texts.instruction.empty()) {
    x.element("InstrId", identifier(texts.instruction.text, kIdentifierLength));
  }
  x.element("EndToEndId", identifier(texts.endToEnd.text, kIdentifierLength));
  x.end();
  x.start("Amt");
  x.start("InstdAmt");
  x.attribute("Ccy", std::string(payment.currency.data(), payment.currency.size()));
  x.text(amountWithDecimals(payment.amount, payment.decimals));
  x.end();
  x.end();
  writeUltimateParty("UltmtDbtr", ultimateDebtor);
  // The creditor's BIC is read as the debtor's: whenever the FII gives one. An intermediary
  // bank (FII+I1) stands before it, outside SEPA.
  if (!sepaBatch_) {
    if (intermediary != kNoSegment) writeAgent("IntrmyAgt1", agentOf(values_, intermediary), false);
  }
  writeAgent("CdtrAgt", agentOf(values_, payment.fii, sepaBatch_), false);
  writeParty("Cdtr", creditor, true);
  writeAccount("CdtrAcct", images.fiiImage, worked);
  writeUltimateParty("UltmtCdtr", ultimateCreditor);
  writeRemittance(texts);
  x.end();
  return !x.failed();
}

// Where the file's bytes go: the temporary file, or the stream, through the file calls.
struct XmlSink {
  const FileCalls* files;
  int handle;
};

bool writeToSink(void* context, const char* bytes, std::size_t length) {
  const auto* sink = static_cast<const XmlSink*>(context);
  return writeAll(*sink->files, sink->handle, bytes, length);
}

// The writing walk after a checking one, into the stream or the temporary file; false when
// a write failed.
bool writeDocument(std::string_view input, const Options& options, const FileFacts& plan,
                   XmlSink& sink) {
  XmlWriter xml(writeToSink, &sink);
  xml.declaration();
  const std::unique_ptr<WalkState> state = std::make_unique<WalkState>();
  FileFacts unused;
  PainObserver observer(input, options, unused, plan, xml, WalkRole::kWrite);
  // The checking walk checked every rule: this one only writes.
  const bool walked = examine(input, painReplayRecords(), *state, observer) == kResultSuccess;
  const bool written = xml.finish();
  if (!written) errno = xml.error();
  return written && walked;
}

// After a checking walk: the refusal of a value read beyond the builders' images, else of a
// character XML cannot carry, stands for the walk's own result.
ConversionResult settledResult(ConversionResult result, WalkState& s, const FileFacts& facts) {
  if (facts.late != Refusal::kNone) {
    // The walk stopped at the payment whose value cannot be written.
    WalkStop& stop = s.report.stop;
    stop.cause = StopCause::kRefused;
    stop.phase = facts.latePhase;
    stop.refusal = facts.late;
    stop.fault = {};
    stop.segment = facts.lateValue.segment;
    stop.valueStart = facts.lateValue.place.first;
    stop.valueEnd = facts.lateValue.place.second;
    s.error = result = kResultIncomplete;
  } else if (facts.controlByte) {
    s.report.stop = s.current;
    s.report.stop.cause = StopCause::kRefused;
    s.report.stop.refusal = Refusal::kNotXmlCharacter;
    s.error = result = kResultIncomplete;
  }
  return result;
}

// The checking walk: every rule of the builders and of the values the writer reads beyond
// them, and the counts and sums the group header states first. It writes nothing.
ConversionResult firstWalk(std::string_view input, const Options& options, WalkState& s,
                           FileFacts& facts) {
  XmlWriter checking(nullptr, nullptr);
  PainObserver counter(input, options, facts, facts, checking, WalkRole::kCheck);
  s.input = input;
  s.builders.sepaWriting = writeSepaText;
  return settledResult(
      examine(input, painRecords(options.sepa, options.schema == Schema::k03), s, counter), s,
      facts);
}

// The counting walk: the PmtInf each payment would join and the counts and sums, for the
// checking and writing walk to write first. What it finds holds when that walk converts the
// whole interchange; anything that walk refuses, this one may read otherwise.
bool countWalk(std::string_view input, const Options& options, FileFacts& plan) {
  XmlWriter none(nullptr, nullptr);
  const std::unique_ptr<WalkState> state = std::make_unique<WalkState>();
  PainObserver counter(input, options, plan, plan, none, WalkRole::kCount);
  return examine(input, painReplayRecords(), *state, counter) == kResultSuccess;
}

// Whether two walks found the same PmtInf, counts and sums.
bool sameTotals(const Totals& a, const Totals& b) {
  return a.payments == b.payments && a.decimals == b.decimals && a.sum.units == b.sum.units &&
         a.sum.fraction == b.sum.fraction;
}
bool samePlan(const FileFacts& a, const FileFacts& b) {
  if (!sameTotals(a.file, b.file) || a.batches.size() != b.batches.size() ||
      a.groupOfPayment != b.groupOfPayment) {
    return false;
  }
  for (std::size_t i = 0; i < a.batches.size(); ++i) {
    const std::vector<PaymentGroup>& x = a.batches[i].groups;
    const std::vector<PaymentGroup>& y = b.batches[i].groups;
    if (x.size() != y.size()) return false;
    for (std::size_t g = 0; g < x.size(); ++g) {
      if (x[g].date != y[g].date || x[g].sepa != y[g].sepa || x[g].charges != y[g].charges ||
          !sameTotals(x[g].totals, y[g].totals)) {
        return false;
      }
    }
  }
  return true;
}

// What the checking and writing walk ends with.
struct CheckedWriting {
  ConversionResult result = kResultSuccess;
  bool followedPlan = true;  // the payments joined the PmtInf the plan wrote
  bool written = true;       // every write succeeded
  int error = 0;             // why one did not
};

// The checking and writing walk: the checking walk's rules and result, writing the file from
// the counting walk's plan as it goes.
CheckedWriting checkAndWrite(std::string_view input, const Options& options, WalkState& s,
                             FileFacts& facts, const FileFacts& plan, XmlSink& sink) {
  XmlWriter xml(writeToSink, &sink);
  xml.declaration();
  PainObserver observer(input, options, facts, plan, xml, WalkRole::kCheckAndWrite);
  s.input = input;
  s.builders.sepaWriting = writeSepaText;
  CheckedWriting walk;
  walk.result = settledResult(
      examine(input, painRecords(options.sepa, options.schema == Schema::k03), s, observer), s,
      facts);
  walk.written = xml.finish();
  walk.error = xml.error();
  walk.followedPlan = observer.followedPlan() && samePlan(facts, plan);
  return walk;
}

}  // namespace

PaymentDetails paymentDetails(std::string_view input, Position lin, Position seq, Position groupEnd,
                              std::string_view currency) {
  const Values values(input);
  const PaymentTexts texts = paymentTexts(values, seq, groupEnd, currency);
  PaymentDetails details;
  details.endToEndId = texts.endToEnd.text;
  details.instructionId = texts.instruction.text;
  details.creditorReference = texts.creditorReference.text;
  details.remittance = joined(texts.details, 0);
  for (const Document& document : texts.documents) {
    if (!details.documents.empty()) details.documents += "; ";
    details.documents += documentText(document);
  }
  std::string_view charges = chargeBearerOf(values, seq, groupEnd);
  if (charges.empty() && lin != kNoSegment) {
    charges = chargeBearerOf(values, lin,
                             findSegment(input, "SEQ", lin, static_cast<Position>(input.size())));
  }
  details.chargeBearer = std::string(charges);
  const UltimateParties ultimate = ultimateParties(values, seq, groupEnd);
  details.ultimateDebtor = ultimateName(ultimatePartyOf(values, ultimate.debtor));
  details.ultimateCreditor = ultimateName(ultimatePartyOf(values, ultimate.creditor));
  return details;
}

ConversionResult walkAsWritten(std::string_view input, WalkState& state) {
  FileFacts facts;
  return firstWalk(input, {}, state, facts);
}

ConversionResult convertToPain001(const char* outputPath, const char* inputPath,
                                  const Options& options, std::FILE* reasons,
                                  const FileCalls& files) {
  const std::unique_ptr<WalkState> walk = std::make_unique<WalkState>();
  WalkState& s = *walk;
  const auto failed = [&](ConversionResult result) {
    if (reasons != nullptr) writeStopReason(reasons, s, inputPath, outputPath, "remitconv-pain001");
    return result;
  };
  Outcome<InputBytes> read = readInputFile(files, inputPath);
  if (!read.succeeded()) {
    return failed(stopForFile(
        s, WalkPhase::kReadInput,
        read.result == kResultNoMemory ? StopCause::kInputTooLarge : StopCause::kInputFile,
        read.result, read.systemError));
  }
  const std::string_view input = read.value.bytes();
  if (namesAnInterchange(outputPath)) {
    return failed(stopForFile(s, WalkPhase::kOpenOutput, StopCause::kOutputIsInterchange,
                              kResultFileOrSyntax, 0));
  }
  struct stat existing {};
  const bool exists = ::stat(outputPath, &existing) == 0;
  if (exists && existing.st_dev == read.value.device && existing.st_ino == read.value.inode) {
    return failed(stopForFile(s, WalkPhase::kOpenOutput, StopCause::kOutputFile,
                              kResultFileOrSyntax, EEXIST));
  }
  // A FIFO or a character device is written as it stands; nothing else but a regular file is
  // ever replaced.
  const bool stream = exists && (S_ISFIFO(existing.st_mode) || S_ISCHR(existing.st_mode));
  if (exists && !stream && !S_ISREG(existing.st_mode)) {
    return failed(stopForFile(s, WalkPhase::kOpenOutput, StopCause::kOutputFile,
                              kResultFileOrSyntax, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL));
  }

  const auto noPayment = [&] {
    if (reasons != nullptr) {
      std::fprintf(reasons,
                   "remitconv-pain001: \"%s\" holds no payment: a pain.001 file needs at least "
                   "one\n",
                   inputPath);
    }
    return kResultIncomplete;
  };
  const auto writeFailed = [&](int error) {
    return failed(stopForFile(s, WalkPhase::kWriteOutput, StopCause::kOutputFile,
                              kResultFileOrSyntax, error));
  };
  // The file written under a temporary name after a checking walk, from its facts, and
  // renamed over the output when whole.
  const auto writeReplacement = [&](const FileFacts& facts) {
    Replacement replacement;
    if (const int error = createReplacement(files, AT_FDCWD, outputPath, replacement); error != 0) {
      return failed(stopForFile(s, WalkPhase::kOpenOutput, StopCause::kOutputFile,
                                kResultFileOrSyntax, error));
    }
    XmlSink sink{&files, replacement.handle};
    errno = 0;
    if (!writeDocument(input, options, facts, sink)) {
      const int error = errno != 0 ? errno : EIO;
      abandonReplacement(files, replacement);
      return writeFailed(error);
    }
    if (const int error = commitReplacement(files, replacement, Naming::kReplace); error != 0) {
      return writeFailed(error);
    }
    return kResultSuccess;
  };

  if (!stream) {
    // A file: a counting walk, then one walk that checks every rule and writes under a
    // temporary name, the file renamed over the output when whole and thrown away at a
    // refusal. Where the temporary file cannot be made, the checking walk goes first, so that
    // a refusal is told before it; where the payments did not join the PmtInf the counting
    // walk found (they always do), the file is written again from the checking walk's facts.
    FileFacts plan;
    Replacement replacement;
    if (countWalk(input, options, plan) &&
        createReplacement(files, AT_FDCWD, outputPath, replacement) == 0) {
      XmlSink sink{&files, replacement.handle};
      FileFacts facts;
      const CheckedWriting walk = checkAndWrite(input, options, s, facts, plan, sink);
      const bool whole = walk.result == kResultSuccess && facts.file.payments > 0 && walk.written &&
                         walk.followedPlan;
      if (!whole) abandonReplacement(files, replacement);
      if (walk.result != kResultSuccess) return failed(walk.result);
      if (facts.file.payments == 0) return noPayment();
      if (!walk.written) return writeFailed(walk.error != 0 ? walk.error : EIO);
      if (!walk.followedPlan) return writeReplacement(facts);
      if (const int error = commitReplacement(files, replacement, Naming::kReplace); error != 0) {
        return writeFailed(error);
      }
      return kResultSuccess;
    }
  }

  // The checking walk: every rule, and the counts and sums the group header states first.
  FileFacts facts;
  const ConversionResult result = firstWalk(input, options, s, facts);
  if (result != kResultSuccess) return failed(result);
  if (facts.file.payments == 0) return noPayment();
  if (!stream) return writeReplacement(facts);

  // A stream is written directly, after the checking walk: what was written before a
  // failure stays there.
  const OutputOpening opened = openInPlace(files, outputPath, read.value);
  if (!opened.opened()) {
    return failed(stopForFile(s, WalkPhase::kOpenOutput, opened.cause, kResultFileOrSyntax,
                              opened.systemError));
  }
  XmlSink sink{&files, opened.handle};
  errno = 0;
  const bool written = writeDocument(input, options, facts, sink);
  const int error = errno != 0 ? errno : EIO;
  const bool closed = files.close(opened.handle) == 0;
  if (!written || !closed) return writeFailed(written ? errno : error);
  return kResultSuccess;
}

}  // namespace remitconv::pain
