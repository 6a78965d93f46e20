// The segments of a payment group found in one pass: from the byte after a payment's SEQ,
// the bytes are read sixteen at a time in blocks of sixty-four, once each, into bits of the
// segment terminators that no release character hides; the segment starts come off those
// bits, each with its tag, up to the segment that ends the group (SEQ, LIN, UNH or UNT).
// The walk's searches inside the group then run along that list.
//
// The pass gives exactly what the search of findFirstSegment gives with its chain, or
// declines, and the caller searches as before: when a UNA, an unreleased NUL, more segments
// than a chain holds, or more than kGroupIndexReach bytes stand before the group's end, or
// when the group ends less than a block before the end of the input.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "edifact/byte_scan.hpp"
#include "edifact/segment_reader.hpp"

namespace remitconv {

// The most bytes one pass reads from the group's start.
inline constexpr Position kGroupIndexReach = Position{64} * 1024;

namespace group_index_detail {

inline constexpr std::array<std::uint32_t, 4> kGroupEnds = {packedTag("SEQ"), packedTag("LIN"),
                                                            packedTag("UNH"), packedTag("UNT")};

inline bool endsGroup(std::uint32_t tag) {
  return tag == kGroupEnds[0] || tag == kGroupEnds[1] || tag == kGroupEnds[2] ||
         tag == kGroupEnds[3];
}

// The unhidden terminators from the first segment's start on, one block at a time, each
// handed out once and in order.
class TerminatorBlocks {
 public:
  TerminatorBlocks(const char* data, Position first, Position reach)
      : data_(data), next_(first), reach_(reach) {}

  // The first unhidden terminator after the one handed out last (from the first segment's
  // start, for the first call), or kNoSegment when it lies beyond the reach or an unhidden
  // NUL comes first in the blocks read. Between a terminator and the next segment's start
  // stand only line breaks, so this is the terminator of that segment.
  Position nextTerminator() {
    while (terminators_ == 0) {
      if (!loadNext()) return kNoSegment;
    }
    const Position terminator = block_ + std::countr_zero(terminators_);
    terminators_ &= terminators_ - 1;
    return terminator;
  }

 private:
  bool loadNext() {
    if (next_ + scan::kBlockBytes > reach_) return false;
    const scan::BlockBits bits = scan::blockBits(data_ + next_);
    terminators_ = bits.terminators;
    if ((bits.releases | bits.nuls | carry_) != 0) {
      const std::uint64_t hidden = scan::hiddenBytes64(bits.releases, carry_);
      if ((bits.nuls & ~hidden) != 0) return false;
      terminators_ &= ~hidden;
    }
    block_ = next_;
    next_ += scan::kBlockBytes;
    return true;
  }

  const char* data_;
  Position next_;   // where the next block begins
  Position reach_;  // no block reads at or after it
  Position block_ = 0;
  std::uint64_t terminators_ = 0;  // those of the block at block_ not handed out yet
  std::uint64_t carry_ = 0;        // whether the next block's first byte is hidden
};

}  // namespace group_index_detail

// findFirstSegment(input, {"SEQ", "LIN", "UNH", "UNT"}, start, input.size(), chain) in one
// pass: true with the segment found in groupEnd and chain as that search leaves it; false
// when the pass declines (chain is then left to the search that follows).
[[gnu::always_inline]] inline bool indexPaymentGroup(std::string_view input, Position start,
                                                     SegmentChain& chain, Position& groupEnd) {
  using namespace group_index_detail;
  const auto size = static_cast<Position>(input.size());
  if (start < 0 || start > size) return false;
  chain.count = 0;
  chain.ends = false;
  chain.hint = 0;
  chain.end = size;
  Position from = start;
  Position position = skipLineBreaks(input, start, size);
  // The bytes before the first segment's start are line breaks, which hide nothing.
  TerminatorBlocks blocks(input.data(), position, std::min(size, position + kGroupIndexReach));
  // The count is kept here and stored with each return: the stores of the entries' tags
  // could otherwise reach it, and it would be read again after each one.
  std::int32_t count = 0;
  const auto declined = [&chain, &count] {
    chain.count = count;
    return false;
  };
  for (;;) {
    if (count == SegmentChain::kCapacity) return declined();
    // Four bytes read at once where the input has them, the fourth dropped.
    std::uint32_t tag = 0;
    if (position + 4 <= size) {
      std::memcpy(&tag, input.data() + position, sizeof tag);
      tag = std::endian::native == std::endian::little ? tag & 0xFFFFFFU
                                                       : packedTag(input.data() + position);
    } else {
      if (position + kTagLength > size) return declined();
      tag = packedTag(input.data() + position);
    }
    const auto entry = static_cast<std::size_t>(count++);
    chain.from[entry] = from;
    chain.at[entry] = position;
    chain.tag[entry] = tag;
    // The tags that end a group, and UNA, begin with S, L or U; most tags of a group do not.
    if (const auto first = static_cast<char>(tag & 0xFFU);
        first == 'S' || first == 'L' || first == 'U') {
      if (endsGroup(tag)) {
        chain.count = count;
        groupEnd = position;
        return true;
      }
      // A UNA is stepped over by its length, not to a terminator.
      if (tag == kPackedServiceStringAdvice) return declined();
    }
    const Position terminator = blocks.nextTerminator();
    if (terminator == kNoSegment) return declined();
    from = terminator + 1;
    position = from;
    while (position < size && isLineBreak(input[static_cast<std::size_t>(position)])) ++position;
  }
}

}  // namespace remitconv
