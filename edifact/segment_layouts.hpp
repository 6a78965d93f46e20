// The nine segment layouts of the PAYMUL message. A layout lists, element by element, the
// width of the element's slot in the image and the character that follows the element in a
// complete segment; that character selects the element reader.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace remitconv {

// Service characters. They are fixed: a "UNA" header is stepped over, never adopted.
inline constexpr char kSegmentTerminator = '\'';
inline constexpr char kElementSeparator = '+';
inline constexpr char kComponentSeparator = ':';
inline constexpr char kReleaseCharacter = '?';
inline constexpr char kRepetitionSeparator = '*';

struct ElementSlot {
  std::int32_t width;       // bytes of the element's slot; 0 ends the layout
  std::int32_t terminator;  // ' + : or *, the character after the element
};

// A layout ends with one entry {0, 0}.
using SegmentLayout = std::span<const ElementSlot>;

constexpr std::int32_t elementCount(SegmentLayout layout) {
  std::int32_t count = 0;
  while (layout[static_cast<std::size_t>(count)].width != 0) ++count;
  return count;
}

// Offset of element k (counted from 1) inside the image.
constexpr std::int32_t elementOffset(SegmentLayout layout, std::int32_t k) {
  std::int32_t offset = 0;
  for (std::int32_t i = 0; i + 1 < k; ++i) offset += layout[static_cast<std::size_t>(i)].width;
  return offset;
}

constexpr std::int32_t elementWidth(SegmentLayout layout, std::int32_t k) {
  return layout[static_cast<std::size_t>(k - 1)].width;
}

constexpr std::int32_t imageWidth(SegmentLayout layout) {
  std::int32_t width = 0;
  for (std::size_t i = 0; layout[i].width != 0; ++i) width += layout[i].width;
  return width;
}

// clang-format off
inline constexpr ElementSlot unhLayout[] = {
    {14, '+'}, {6, ':'}, {3, ':'}, {3, ':'}, {2, ':'}, {6, '+'}, {35, '+'}, {2, ':'}, {1, '\''},
    {0, 0}};

inline constexpr ElementSlot bgmLayout[] = {
    {3, ':'}, {3, ':'}, {3, ':'}, {35, '+'}, {35, '+'}, {3, ':'}, {35, ':'}, {3, '+'},
    {3, '+'}, {3, ':'}, {35, ':'}, {6, '+'}, {3, ':'}, {35, ':'}, {3, '+'}, {3, '\''},
    {0, 0}};

inline constexpr ElementSlot dtmLayout[] = {{3, ':'}, {35, ':'}, {3, '\''}, {0, 0}};

inline constexpr ElementSlot linLayout[] = {
    {6, '+'}, {3, '+'}, {35, ':'}, {3, ':'}, {3, ':'}, {3, '+'}, {3, ':'}, {6, '+'}, {2, '+'},
    {3, '\''}, {0, 0}};

inline constexpr ElementSlot moaLayout[] = {
    {3, ':'}, {18, ':'}, {3, ':'}, {3, ':'}, {3, '\''}, {0, 0}};

inline constexpr ElementSlot seqLayout[] = {
    {3, '+'}, {6, ':'}, {3, ':'}, {3, ':'}, {3, '\''}, {0, 0}};

inline constexpr ElementSlot nadLayout[] = {
    {3, '+'},                                                  // 1  party qualifier
    {35, ':'}, {3, ':'}, {3, '+'},                             // 2-4  party identification
    {35, ':'}, {35, ':'}, {35, ':'}, {35, ':'}, {35, '+'},     // 5-9  name and address
    {35, ':'}, {35, ':'}, {35, ':'}, {35, ':'}, {35, ':'}, {3, '+'},  // 10-15 party name
    {35, ':'}, {35, ':'}, {35, ':'}, {35, ':'}, {35, '+'},     // 16-20 street
    {35, '+'}, {9, '+'}, {9, '+'}, {3, '\''},                  // 21-24 city, region, post code, country
    {0, 0}};

inline constexpr ElementSlot fiiLayout[] = {
    {3, '+'},                                                  // 1  party qualifier
    {35, ':'}, {35, ':'}, {35, ':'}, {3, '+'},                 // 2-5  account: number, holder, ..., currency
    {11, ':'}, {3, ':'}, {3, ':'}, {17, ':'}, {3, ':'}, {3, ':'}, {70, ':'}, {70, '+'},  // 6-13 institution
    {3, '\''},                                                 // 14 country
    {0, 0}};

inline constexpr ElementSlot rffLayout[] = {
    {3, ':'}, {35, ':'}, {6, '+'}, {3, ':'}, {35, ':'}, {3, '\''}, {0, 0}};
// clang-format on

static_assert(imageWidth(unhLayout) == 72 && elementCount(unhLayout) == 9);
static_assert(imageWidth(bgmLayout) == 211 && elementCount(bgmLayout) == 16);
static_assert(imageWidth(dtmLayout) == 41 && elementCount(dtmLayout) == 3);
static_assert(imageWidth(linLayout) == 67 && elementCount(linLayout) == 10);
static_assert(imageWidth(moaLayout) == 30 && elementCount(moaLayout) == 5);
static_assert(imageWidth(seqLayout) == 18 && elementCount(seqLayout) == 5);
static_assert(imageWidth(nadLayout) == 628 && elementCount(nadLayout) == 24);
static_assert(imageWidth(fiiLayout) == 294 && elementCount(fiiLayout) == 14);
static_assert(imageWidth(rffLayout) == 85 && elementCount(rffLayout) == 6);

}  // namespace remitconv
