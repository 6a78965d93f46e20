// The segment reader: the only code that understands EDIFACT syntax. It works in place on
// the input read whole into memory, finds segments by tag inside a window, steps from one
// segment to the next, and cuts a segment into its image as the segment's layout says.
//
// Positions are byte offsets into the input; kNoSegment stands for "nothing found". No
// operation reads a byte outside the input: an element that runs into the end of the input
// is a syntax error.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "edifact/segment_images.hpp"

namespace remitconv {

using Position = std::int64_t;
inline constexpr Position kNoSegment = -1;

inline constexpr std::int32_t kSyntaxError = -1;

// 0 when the three bytes at position equal the tag, otherwise -1 or 1 after the first
// byte that differs (bytes compared unsigned; -1 when the input byte is the lower). The
// caller makes sure three bytes of input stand at position.
std::int32_t compareTag(std::string_view input, Position position, std::string_view tag);

// Steps over the segment, or the nine-byte "UNA" header, that begins at position, looking
// at no more than length bytes. Returns the position after it with flag 0, or the
// position unchanged with flag 1 when no terminator lies inside length bytes or a NUL byte
// comes first.
Position skipSegment(std::string_view input, Position position, std::int32_t length,
                     std::int32_t& flag);

// The position after the CR and LF bytes that stand at position, at most up to end: line
// breaks where a tag would start belong to no segment.
Position skipLineBreaks(std::string_view input, Position position, Position end);

// The first segment whose tag is one of tags, at start or at one of the segment starts
// that follow it inside the window bytes from start. On success window becomes the bytes
// from the found segment to the end of the window handed in; otherwise window is left
// alone and kNoSegment is returned. error is 0 whenever it returns.
Position findFirstSegment(std::string_view input, std::span<const std::string_view> tags,
                          Position start, std::int32_t& window, std::int32_t& error);

// findFirstSegment for one tag.
Position findSegment(std::string_view input, std::string_view tag, Position start,
                     std::int32_t& window, std::int32_t& error);

// The segment starts a search looked at, kept so that later searches from one of them need
// not step over the same segments again: entry i began its step at from[i] (before line
// breaks), starts at at[i] and has the tag tag[i], packed (or a value no tag has, when
// fewer than three bytes of it lay inside the window). ends tells that the search's walk
// could go no further than the last entry.
struct SegmentChain {
  static constexpr std::int32_t kCapacity = 64;
  std::array<Position, kCapacity> from{};
  std::array<Position, kCapacity> at{};
  std::array<std::uint32_t, kCapacity> tag{};
  std::int32_t count = 0;
  std::int32_t hint = 0;  // the entry the last search along the chain started from
  Position end = 0;       // the end of the recording search's window
  bool ends = false;
};

// findFirstSegment, recording in chain the segment starts it looks at.
Position findFirstSegment(std::string_view input, std::span<const std::string_view> tags,
                          Position start, std::int32_t& window, std::int32_t& error,
                          SegmentChain& chain);

// findSegment, with the same result: answered from chain when start is one of its
// positions and the window ends no later than that of the search that recorded it, by
// the plain search otherwise.
Position findSegment(std::string_view input, std::string_view tag, Position start,
                     std::int32_t& window, std::int32_t& error, SegmentChain& chain);

// The four element readers. Each reads the element that begins at position into slot
// (which the caller has filled with spaces), sets error to 0 or -1 and returns the position
// at which reading stopped. They differ in the character that ends their element:
// "+" (simple), ":" (component), "'" (final) and "*" (repeat).
Position readSimpleElement(std::string_view input, std::span<char> slot, Position position,
                           std::int32_t width, std::int32_t& error);
Position readComponentElement(std::string_view input, std::span<char> slot, Position position,
                              std::int32_t width, std::int32_t& error);
Position readFinalElement(std::string_view input, std::span<char> slot, Position position,
                          std::int32_t width, std::int32_t& error);
Position readRepeatElement(std::string_view input, std::span<char> slot, Position position,
                           std::int32_t width, std::int32_t& error);

// One parse operation per tag, each reading its segment as the tag's layout says, element by
// element with the reader its terminator selects: segment is the position of the tag as
// findSegment returned it; the tag and the "+" after it are skipped unexamined. Each slot is
// blanked right before its element is read; after a syntax error the later slots keep what
// they held. Returns the position one byte beyond where the last reader stopped (for a
// well-formed segment the byte after its terminator) and stores in consumed the bytes from
// the element start to it.
Position parseUnh(std::string_view input, UnhImage& image, std::int32_t& consumed, Position segment,
                  std::int32_t& error);
Position parseBgm(std::string_view input, BgmImage& image, std::int32_t& consumed, Position segment,
                  std::int32_t& error);
Position parseDtm(std::string_view input, DtmImage& image, std::int32_t& consumed, Position segment,
                  std::int32_t& error);
Position parseLin(std::string_view input, LinImage& image, std::int32_t& consumed, Position segment,
                  std::int32_t& error);
Position parseMoa(std::string_view input, MoaImage& image, std::int32_t& consumed, Position segment,
                  std::int32_t& error);
Position parseSeq(std::string_view input, SeqImage& image, std::int32_t& consumed, Position segment,
                  std::int32_t& error);
Position parseNad(std::string_view input, NadImage& image, std::int32_t& consumed, Position segment,
                  std::int32_t& error);
Position parseFii(std::string_view input, FiiImage& image, std::int32_t& consumed, Position segment,
                  std::int32_t& error);
Position parseRff(std::string_view input, RffImage& image, std::int32_t& consumed, Position segment,
                  std::int32_t& error);

}  // namespace remitconv
