// The segment reader: the only code that understands EDIFACT syntax. It works in place on
// the input read whole into memory, finds segments by tag between a start and an end,
// steps from one segment to the next, and cuts a segment into its image as the segment's
// layout says.
//
// Positions are byte offsets into the input; kNoSegment stands for "nothing found". No
// operation reads a byte outside the input: an element that runs into the end of the input
// is a syntax error.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "edifact/segment_images.hpp"

namespace remitconv {

using Position = std::int64_t;
inline constexpr Position kNoSegment = -1;

// The three bytes of a tag as one number, for comparing tags in one step; the caller makes
// sure that three bytes stand there.
constexpr std::uint32_t packedTag(const char* bytes) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8U |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 16U;
}

// The tags that end a payment's SEQ group: the next payment's SEQ, the next batch's LIN, the
// next message's UNH, or the message's trailer.
inline constexpr std::array<std::string_view, 4> kPaymentGroupEnd = {"SEQ", "LIN", "UNH", "UNT"};

// The length of a tag, and the packed tag of the service string advice (UNA).
inline constexpr std::int32_t kTagLength = 3;
inline constexpr std::uint32_t kPackedServiceStringAdvice = packedTag("UNA");

// Line breaks stand between segments where an interchange is written one segment a line.
constexpr bool isLineBreak(char byte) {
  // One compare turns away every byte above "\r", as the letters of a tag are.
  return static_cast<unsigned char>(byte) <= '\r' && (byte == '\r' || byte == '\n');
}

// Whether the three bytes at position are the tag (of three bytes), compared in place: none
// is when fewer than three bytes of input stand there.
inline bool hasTag(std::string_view input, Position position, std::string_view tag) {
  const auto at = static_cast<std::size_t>(position);
  return position >= 0 && at <= input.size() &&
         input.size() - at >= static_cast<std::size_t>(kTagLength) && input[at] == tag[0] &&
         input[at + 1] == tag[1] && input[at + 2] == tag[2];
}

// The position after the segment, or the nine-byte "UNA" header, that begins at position,
// looking at no byte at or after end; kNoSegment when no terminator lies before end or a
// NUL byte comes first. A release character hides the byte after it, whatever it is.
Position skipSegment(std::string_view input, Position position, Position end);

// The position after the CR and LF bytes that stand at position, at most up to end: line
// breaks where a tag would start belong to no segment.
Position skipLineBreaks(std::string_view input, Position position, Position end);

// The first segment whose tag is one of tags, at start or at one of the segment starts that
// follow it, with all three bytes of its tag before end; kNoSegment when there is none, or
// when a segment on the way has no terminator before end or a NUL before its terminator.
Position findFirstSegment(std::string_view input, std::span<const std::string_view> tags,
                          Position start, Position end);

// findFirstSegment for one tag.
Position findSegment(std::string_view input, std::string_view tag, Position start, Position end);

// The segment starts a search looked at, kept so that later searches from one of them need
// not step over the same segments again: entry i began its step at from[i] (before line
// breaks), starts at at[i] and has the tag tag[i], packed (or a value no tag has, when
// fewer than three bytes of it lay before the end). ends tells that the search could go no
// further than the last entry; a search that went on past a full chain leaves it false.
struct SegmentChain {
  static constexpr std::int32_t kCapacity = 64;
  std::array<Position, kCapacity> from{};
  std::array<Position, kCapacity> at{};
  std::array<std::uint32_t, kCapacity> tag{};
  std::int32_t count = 0;
  std::int32_t hint = 0;  // the entry the last search along the chain started from
  Position end = 0;       // the end of the recording search
  bool ends = false;
};

// findFirstSegment, recording in chain the segment starts it looks at.
Position findFirstSegment(std::string_view input, std::span<const std::string_view> tags,
                          Position start, Position end, SegmentChain& chain);

// The entry of chain whose step began at start or that starts there, -1 when none does:
// the entries from the last search's on first, then those before it.
std::int32_t chainEntryOf(const SegmentChain& chain, Position start);

// findFirstSegment(input, tags, start, end), with the same result: answered from chain when
// start is one of its positions and end is no later than that of the search that recorded
// it; by the plain search otherwise, or from the chain's last entry on when the chain is
// full.
//
// Inline: the walk's searches inside a payment group are a few steps along the chain each,
// and their tags are constants.
template <std::size_t N>
[[gnu::always_inline]] inline Position findFirstAlongChain(
    std::string_view input, const std::array<std::string_view, N>& tags, Position start,
    Position end, SegmentChain& chain) {
  // The entry the search starts from: start is where a step of the chain began or a
  // segment start of it. Searches along a chain go forwards from where the last one began
  // or found its segment, so those entries are tried first.
  // After the parse of the segment last found, the search starts where the next entry's
  // step began: that entry first (the one found cannot start there, it lies before); then
  // the one the last search began from, for a search from the same place.
  const std::int32_t hint = chain.hint;
  std::int32_t entry = hint + 1;
  if (entry >= chain.count || chain.from[static_cast<std::size_t>(entry)] != start) {
    entry = hint < chain.count && chain.from[static_cast<std::size_t>(hint)] == start
                ? hint
                : chainEntryOf(chain, start);
  }
  // The plain search from `from`, for a search the chain cannot answer; one tag goes by
  // value, so that no array of tags is laid out in memory for a search that needs none.
  const auto plainSearch = [&input, &tags, end](Position from) {
    if constexpr (N == 1) {
      return findSegment(input, tags[0], from, end);
    } else {
      return findFirstSegment(input, tags, from, end);
    }
  };
  if (entry < 0 || end > chain.end) return plainSearch(start);
  chain.hint = entry;
  std::array<std::uint32_t, N> wanted{};
  for (std::size_t k = 0; k < N; ++k) wanted[k] = packedTag(tags[k].data());
  const Position last = std::min(end, static_cast<Position>(input.size()));
  for (std::int32_t i = entry; i < chain.count; ++i) {
    const auto e = static_cast<std::size_t>(i);
    const Position position = chain.at[e];
    bool found = false;
    for (const std::uint32_t tag : wanted) found = found || chain.tag[e] == tag;
    if (found && position + kTagLength <= last) {
      chain.hint = i;
      return position;
    }
    if (position >= end) return kNoSegment;
  }
  if (chain.ends) return kNoSegment;
  // Past the recorded segments: the search goes on from the last of them.
  return plainSearch(chain.at[static_cast<std::size_t>(chain.count - 1)]);
}

// findSegment(input, tag, start, end) along chain, as findFirstAlongChain.
[[gnu::always_inline]] inline Position findSegment(std::string_view input, std::string_view tag,
                                                   Position start, Position end,
                                                   SegmentChain& chain) {
  return findFirstAlongChain(input, std::array<std::string_view, 1>{tag}, start, end, chain);
}

// What a parse gives: the position one byte beyond where its last element reader stopped
// (for a well-formed segment, the byte after its terminator), and whether it met a syntax
// error (the reader then stopped on the byte at fault, next - 1).
struct Parsed {
  Position next;
  bool failed;
};

}  // namespace remitconv
