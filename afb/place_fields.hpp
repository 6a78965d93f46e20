// Fills a record from its placement table: each placement, known when compiling, becomes a
// copy of a fixed length to a fixed position. The builders work out what the table does
// not copy from an image (amount digits, the short date, the RIB's pieces, the record
// number) and hand it in.
#pragma once

#include <cstring>
#include <utility>

#include "afb/placements.hpp"
#include "afb/record_layouts.hpp"

namespace remitconv {

// What a builder worked out for a record, for the placements that copy no element.
struct WorkedOut {
  std::string_view amount = {};    // kAmount: the digits, as wide as the field
  std::string_view decimals = {};  // kDecimals: one digit
  std::string_view shortDate = {};
  std::string_view ribBank = {};
  std::string_view ribBranch = {};
  std::string_view ribAccount = {};
  std::string_view number = {};   // kRecordNumber: six digits
  std::string_view name = {};     // kName: the party's name, as its element holds it
  std::string_view account = {};  // kAccount: the account as written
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

template <bool afb320, std::int32_t recordType, const auto& table, std::size_t I>
[[gnu::always_inline]] inline void placeOne(char* record, const SegmentImages& images,
                                            const WorkedOut& worked) {
  constexpr Placement p = table[I];
  constexpr RecordLayout layout = afb320 ? afb320Layout(recordType) : afb160Layout(recordType);
  static_assert(!layout.empty() && p.field >= 1 && p.field <= layout[0].position);
  constexpr Field field = layout[static_cast<std::size_t>(p.field)];
  constexpr auto room = static_cast<std::size_t>(p.takes < field.length ? p.takes : field.length);
  char* const at = record + field.position - 1;
  if constexpr (p.when != When::kAlways) {
    if (!whenHolds(p.when, images)) return;
  }
  using enum How;
  if constexpr (p.how == kCopy || p.how == kCode || p.how == kDate) {
    const std::string_view value = imageElement<p.image, p.element>(images);
    std::memcpy(at, value.data(), room < value.size() ? room : value.size());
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
                                   : p.how == kName       ? worked.name
                                   : p.how == kAccount    ? worked.account
                                                          : worked.number;
    std::memcpy(at, value.data(), room < value.size() ? room : value.size());
  }
}

}  // namespace place_detail

// Places every field of the table into the record, in the table's order.
template <bool afb320, std::int32_t recordType, const auto& table>
[[gnu::always_inline]] inline void placeFields(char* record, const SegmentImages& images,
                                               const WorkedOut& worked) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (place_detail::placeOne<afb320, recordType, table, I>(record, images, worked), ...);
  }
  (std::make_index_sequence<std::size(table)>{});
}

}  // namespace remitconv
