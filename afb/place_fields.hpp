// Fills a record from its placement table: each placement, known when compiling, becomes a
// copy of a fixed length to a fixed position. The builders work out what the table does
// not copy from an image (amount digits, the short date, the RIB's pieces, the record
// number) and hand it in.
#pragma once

#include <cstring>
#include <utility>

#include "afb/placements.hpp"
#include "afb/record_forms.hpp"
#include "afb/record_layouts.hpp"
#include "edifact/byte_copy.hpp"
#include "edifact/byte_scan.hpp"
#include "rules/bank_characters.hpp"
#include "rules/builder_checks.hpp"
#include "rules/record_builders.hpp"

namespace remitconv {

// What a builder worked out for a record, for the placements that copy no element.
struct WorkedOut {
  std::string_view amount = {};    // kAmount: the digits, as wide as the field
  std::string_view decimals = {};  // kDecimals: one digit
  std::string_view shortDate = {};
  std::string_view ribBank = {};
  std::string_view ribBranch = {};
  std::string_view ribAccount = {};
  std::string_view number = {};                // kRecordNumber: six digits
  std::string_view name = {};                  // kName: the party's name, as its element holds it
  std::string_view account = {};               // kAccount: the account as written
  TextCharset charset = TextCharset::kLatin1;  // kText, kName: how their bytes above 0x7F read
  // kText, kName: every text slot of the table is ASCII, as the look for text the bank's
  // characters cannot write found before placing (refusedForText), so placing copies them.
  bool asciiText = false;
};

namespace place_detail {

inline constexpr std::string_view kSpaces =
    "                                                                                "
    "                                                                                ";

template <ImageName image, std::int32_t element>
[[gnu::always_inline]] inline std::string_view imageElement(const SegmentImages& images) {
  using enum ImageName;
  if constexpr (image == kUnh) {
    return images.unhImage.element<element>();
  } else if constexpr (image == kBgm) {
    return images.bgmImage.element<element>();
  } else if constexpr (image == kDtm) {
    return images.dtmImage.element<element>();
  } else if constexpr (image == kBatchMoa) {
    return images.linMoaImage.element<element>();
  } else if constexpr (image == kNad) {
    return images.nadImage.element<element>();
  } else if constexpr (image == kFii) {
    return images.fiiImage.element<element>();
  } else if constexpr (image == kPaymentMoa) {
    return images.seqMoaImage.element<element>();
  } else if constexpr (image == kBatchDtm) {
    return images.batchDtmImage.element<element>();
  } else if constexpr (image == kBatchFii) {
    return images.batchFiiImage.element<element>();
  } else {
    static_assert(image == kRff, "no placement reads this image");
    return images.rffImage.element<element>();
  }
}

// Where placement I of the table writes in its record: from `start` (counted from 0),
// `room` bytes (what it takes, no more than its field).
struct PlacedBytes {
  std::int32_t start;
  std::int32_t room;
};

template <const auto& table, std::size_t I>
constexpr PlacedBytes placedBytes() {
  constexpr Placement p = table.placements[I];
  constexpr RecordLayout layout = table.layout;
  static_assert(!layout.empty() && p.field >= 1 && p.field <= layout[0].position);
  constexpr Field field = layout[static_cast<std::size_t>(p.field)];
  return {field.position - 1, p.takes < field.length ? p.takes : field.length};
}

// A slot with a byte above 0x7F in bank characters, its first `room` bytes placed at `at`
// (out of line: almost all text is ASCII). The builder made sure it can be written.
void placeBankText(char* at, std::size_t room, std::string_view slot, TextCharset charset);

// A slot of free text: as it stands when it is ASCII, else in bank characters.
template <std::size_t room>
[[gnu::always_inline]] inline void placeText(char* at, std::string_view slot,
                                             const WorkedOut& worked) {
  if (worked.asciiText || isAsciiText(slot)) [[likely]] {
    copyBytes(at, slot.data(), room < slot.size() ? room : slot.size());
  } else {
    placeBankText(at, room, slot, worked.charset);
  }
}

// The slot text placement I of the table reads: the party's name as the builder chose it, or
// its element.
template <const auto& table, std::size_t I>
[[gnu::always_inline]] inline std::string_view textSlot(const SegmentImages& images,
                                                        const WorkedOut& worked) {
  constexpr Placement p = table.placements[I];
  if constexpr (p.how == How::kName) {
    return worked.name;
  } else {
    return imageElement<p.image, p.element>(images);
  }
}

template <const auto& table, std::size_t I>
[[gnu::always_inline]] inline void placeOne(char* record, const SegmentImages& images,
                                            const WorkedOut& worked, std::uint32_t holding) {
  constexpr Placement p = table.placements[I];
  constexpr PlacedBytes placed = placedBytes<table, I>();
  constexpr auto room = static_cast<std::size_t>(placed.room);
  char* const at = record + placed.start;
  if constexpr (p.when != When::kAlways) {
    if (((holding >> static_cast<unsigned>(p.when)) & 1U) == 0) return;
  }
  using enum How;
  if constexpr (p.how == kCopy || p.how == kCode || p.how == kDate) {
    const std::string_view value = imageElement<p.image, p.element>(images);
    std::memcpy(at, value.data(), room < value.size() ? room : value.size());
  } else if constexpr (p.how == kText || p.how == kName) {
    placeText<room>(at, textSlot<table, I>(images, worked), worked);
  } else if constexpr (p.how == kLiteral) {
    constexpr std::size_t count = room < p.literal.size() ? room : p.literal.size();
    std::memcpy(at, p.literal.data(), count);
  } else if constexpr (p.how == kBlank) {
    static_assert(room <= kSpaces.size());
    std::memcpy(at, kSpaces.data(), room);
  } else {
    const std::string_view value = p.how == kAmount       ? worked.amount
                                   : p.how == kDecimals   ? worked.decimals
                                   : p.how == kShortDate  ? worked.shortDate
                                   : p.how == kRibBank    ? worked.ribBank
                                   : p.how == kRibBranch  ? worked.ribBranch
                                   : p.how == kRibAccount ? worked.ribAccount
                                   : p.how == kAccount    ? worked.account
                                                          : worked.number;
    copyBytes(at, value.data(), room < value.size() ? room : value.size());
  }
}

// Whether a placement writes text that comes from the interchange, which may hold a control
// byte: every one but literals, blanks and the digits the builders write themselves (amount
// digits of a plain amount, its decimals, record numbers).
constexpr bool placesInterchangeText(How how) {
  using enum How;
  return how != kLiteral && how != kBlank && how != kAmount && how != kDecimals &&
         how != kRecordNumber;
}

// The stretches of sixteen bytes a control-byte look at a record covers: the bytes of all
// the fields that placements of interchange text write, gathered when compiling, covered
// from the record's start by as few stretches as they need (one at a field's first byte not
// yet covered, moved back to end with the record near its end). The other bytes of a
// stretch are spaces, literals and digits, none of them a control.
template <std::size_t N>
struct ControlWindows {
  std::array<std::int32_t, N> at{};
  std::size_t count = 0;
};

template <const auto& table>
constexpr auto controlWindows() {
  constexpr std::int32_t recordLength = table.layout[0].length;
  static_assert(recordLength >= 16);
  std::array<bool, static_cast<std::size_t>(recordLength)> written{};
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    const auto mark = [&written](How how, PlacedBytes placed) {
      if (!placesInterchangeText(how)) return;
      for (std::int32_t b = placed.start; b < placed.start + placed.room; ++b) {
        written[static_cast<std::size_t>(b)] = true;
      }
    };
    (mark(table.placements[I].how, placedBytes<table, I>()), ...);
  }
  (std::make_index_sequence<table.placements.size()>{});
  ControlWindows<static_cast<std::size_t>(recordLength / 16 + 1)> found;
  for (std::int32_t b = 0; b < recordLength;) {
    if (!written[static_cast<std::size_t>(b)]) {
      ++b;
      continue;
    }
    const std::int32_t at = b + 16 <= recordLength ? b : recordLength - 16;
    found.at[found.count++] = at;
    b = at + 16;
  }
  return found;
}

// The element of text placement I when it applies and its slot cannot be written in bank
// characters, or {kNone, 0}; `ascii` is cleared for a slot with a byte above 0x7F.
template <const auto& table, std::size_t I>
[[gnu::always_inline]] inline ElementRead unwritableOne(const SegmentImages& images,
                                                        const WorkedOut& worked,
                                                        std::uint32_t holding, bool& ascii) {
  constexpr Placement p = table.placements[I];
  if constexpr (p.how != How::kText && p.how != How::kName) {
    return {};
  } else {
    if constexpr (p.when != When::kAlways) {
      if (((holding >> static_cast<unsigned>(p.when)) & 1U) == 0) return {};
    }
    const std::string_view slot = textSlot<table, I>(images, worked);
    if (isAsciiText(slot)) [[likely]]
      return {};
    ascii = false;
    std::array<char, kBankTextRoom> text{};
    if (toBankText(slot, worked.charset, text) >= 0) return {};
    if constexpr (p.how == How::kName) return nameSource(p.image, images);
    return {p.image, p.element};
  }
}

// The conditions that hold for the images, read only for a table that has any.
template <const auto& table>
[[gnu::always_inline]] inline std::uint32_t holdingFor(const SegmentImages& images) {
  constexpr bool conditional = [] {
    for (const Placement& p : table.placements) {
      if (p.when != When::kAlways) return true;
    }
    return false;
  }();
  return conditional ? conditionsHolding(images) : 0U;
}

}  // namespace place_detail

// The element of the first text field of the table (a name, an order number, a reference, a
// bank's name or place) that cannot be written in bank characters, or {kNone, 0}: the
// builder refuses it before it places anything. `ascii` tells whether every text field that
// applies is ASCII.
template <const auto& table>
[[gnu::always_inline]] inline ElementRead unwritableText(const SegmentImages& images,
                                                         const WorkedOut& worked,
                                                         std::uint32_t holding, bool& ascii) {
  ElementRead found{};
  ascii = true;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((found = place_detail::unwritableOne<table, I>(images, worked, holding, ascii),
            found.image == ImageName::kNone) &&
           ...);
  }
  (std::make_index_sequence<table.placements.size()>{});
  return found;
}

// The look for a control byte in a record that placeFields filled from this table, and
// from spaces before it, added to look: the same answer as a look at the whole record, from
// the fields alone that the table fills with text of the interchange (the rest are spaces,
// literals and digits), sixteen bytes at a time.
template <const auto& table>
[[gnu::always_inline]] inline void lookAtPlacedText(const char* record, scan::ControlLook& look) {
  static_assert([] {
    for (const Placement& p : table.placements) {
      if (p.how == How::kLiteral &&
          scan::plain::holdsUnprintableByte(p.literal.data(), p.literal.size())) {
        return false;
      }
    }
    return true;
  }());
  static constexpr auto kWindows = place_detail::controlWindows<table>();
  [&]<std::size_t... W>(std::index_sequence<W...>) {
    (look.add(record + kWindows.at[W]), ...);
  }
  (std::make_index_sequence<kWindows.count>{});
}

// Whether such a record holds a control byte.
template <const auto& table>
[[gnu::always_inline]] inline bool placedTextHoldsControlByte(const char* record) {
  scan::ControlLook look;
  lookAtPlacedText<table>(record, look);
  return look.holds();
}

// Places every field of the table into the record, in the table's order, with the
// conditions that hold for the images (conditionsHolding), read once for all of them.
template <const auto& table>
[[gnu::always_inline]] inline void placeFields(char* record, const SegmentImages& images,
                                               const WorkedOut& worked, std::uint32_t holding) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (place_detail::placeOne<table, I>(record, images, worked, holding), ...);
  }
  (std::make_index_sequence<table.placements.size()>{});
}

// The same, the conditions read for this table alone.
template <const auto& table>
[[gnu::always_inline]] inline void placeFields(char* record, const SegmentImages& images,
                                               const WorkedOut& worked) {
  placeFields<table>(record, images, worked, place_detail::holdingFor<table>(images));
}

// Refuses the call (kNotBankCharacter, at the text's element) when a text field of the table
// cannot be written in bank characters: true when it refused. Otherwise worked.asciiText
// tells placeFields, for the same images, whether it may copy every text field as it stands.
template <const auto& table>
[[gnu::always_inline]] inline bool refusedForText(const SegmentImages& images, WorkedOut& worked,
                                                  BuiltRecords& records, std::uint32_t holding) {
  bool ascii = true;
  const ElementRead text = unwritableText<table>(images, worked, holding, ascii);
  worked.asciiText = ascii;
  if (text.image == ImageName::kNone) [[likely]]
    return false;
  refuse(records, Refusal::kNotBankCharacter, text);
  return true;
}

// The same, the conditions read for this table alone.
template <const auto& table>
[[gnu::always_inline]] inline bool refusedForText(const SegmentImages& images, WorkedOut& worked,
                                                  BuiltRecords& records) {
  return refusedForText<table>(images, worked, records, place_detail::holdingFor<table>(images));
}

}  // namespace remitconv
