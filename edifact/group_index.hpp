// The segments of a payment group found in one pass: from the byte after a payment's SEQ,
// the bytes are read in blocks of sixty-four, once each (sixteen bytes at a time, or
// thirty-two where the processor has AVX2), into bits of the segment terminators that no
// release character hides; the segment starts come off those bits, each with its tag, up to
// the segment that ends the group (SEQ, LIN, UNH or UNT). The walk's searches inside the
// group then run along that list.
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
#include <span>
#include <string_view>

#include "edifact/byte_scan.hpp"
#include "edifact/segment_reader.hpp"

namespace remitconv {

// The most bytes one pass reads from the group's start.
inline constexpr Position kGroupIndexReach = Position{64} * 1024;

namespace group_index_detail {

inline constexpr std::array<std::uint32_t, 4> kGroupEnds = {
    packedTag(kPaymentGroupEnd[0].data()), packedTag(kPaymentGroupEnd[1].data()),
    packedTag(kPaymentGroupEnd[2].data()), packedTag(kPaymentGroupEnd[3].data())};

inline bool endsGroup(std::uint32_t tag) {
  return tag == kGroupEnds[0] || tag == kGroupEnds[1] || tag == kGroupEnds[2] ||
         tag == kGroupEnds[3];
}

// How the bits of a block are read: by the scanning module's version for every processor
// of the build's kind, or by its wider one where the processor has it.
struct NarrowBlocks {
  [[gnu::always_inline]] scan::BlockBits of(const char* bytes) { return scan::blockBits(bytes); }
};

#if defined(REMITCONV_HAS_WIDE_SCAN)
struct WideBlocks {
  scan::wide::BlockScanner scanner;
  [[gnu::target("avx2")]] scan::BlockBits of(const char* bytes) const {
    return scanner.bits(bytes);
  }
};
#endif

// What the pass does after a segment's entry: go on to the next terminator, or stop with
// the group's end found, or decline.
enum class Step : std::uint8_t { kGoOn, kEnded, kDeclined };

template <typename Blocks>
[[gnu::always_inline]] inline bool indexGroup(std::string_view input, Position start,
                                              SegmentChain& chain, Position& groupEnd) {
  const auto size = static_cast<Position>(input.size());
  if (start < 0 || start > size) return false;
  chain.count = 0;
  chain.ends = false;
  chain.hint = 0;
  chain.end = size;
  Position position = skipLineBreaks(input, start, size);
  // The count is kept here and stored with each return: the stores of the entries' tags
  // could otherwise reach it, and it would be read again after each one.
  std::int32_t count = 0;
  // The entry of the segment at position, whose bytes after the last terminator begin at
  // from.
  const auto enter = [&](Position from) {
    if (count == SegmentChain::kCapacity) return Step::kDeclined;
    // Four bytes read at once where the input has them, the fourth dropped.
    std::uint32_t tag = 0;
    if (position + 4 <= size) {
      std::memcpy(&tag, input.data() + position, sizeof tag);
      tag = std::endian::native == std::endian::little ? tag & 0xFFFFFFU
                                                       : packedTag(input.data() + position);
    } else {
      if (position + kTagLength > size) return Step::kDeclined;
      tag = packedTag(input.data() + position);
    }
    const auto entry = static_cast<std::size_t>(count++);
    chain.from[entry] = from;
    chain.at[entry] = position;
    chain.tag[entry] = tag;
    // The tags that end a group, and UNA, begin with S, L or U; most tags of a group do not.
    if (const auto first = static_cast<char>(tag & 0xFFU);
        first == 'S' || first == 'L' || first == 'U') {
      if (endsGroup(tag)) return Step::kEnded;
      // A UNA is stepped over by its length, not to a terminator.
      if (tag == kPackedServiceStringAdvice) return Step::kDeclined;
    }
    return Step::kGoOn;
  };
  const auto finish = [&](Step step) {
    chain.count = count;
    if (step != Step::kEnded) return false;
    groupEnd = position;
    return true;
  };
  if (const Step step = enter(start); step != Step::kGoOn) return finish(step);
  // The blocks from the first segment's start on (the line breaks before it hide nothing),
  // each read once; between a terminator and the next segment's start stand only line
  // breaks, so each terminator in turn ends the segment entered last.
  Blocks blocks;
  const Position reach = std::min(size, position + kGroupIndexReach);
  std::uint64_t carry = 0;  // whether the next block's first byte is hidden
  for (Position block = position;; block += scan::kBlockBytes) {
    if (block + scan::kBlockBytes > reach) return finish(Step::kDeclined);
    const scan::BlockBits bits = blocks.of(input.data() + block);
    std::uint64_t terminators = bits.terminators;
    if ((bits.releases | bits.nuls | carry) != 0) {
      const std::uint64_t hidden = scan::hiddenBytes64(bits.releases, carry);
      if ((bits.nuls & ~hidden) != 0) return finish(Step::kDeclined);
      terminators &= ~hidden;
    }
    while (terminators != 0) {
      const Position from = block + std::countr_zero(terminators) + 1;
      terminators &= terminators - 1;
      position = from;
      while (position < size && isLineBreak(input[static_cast<std::size_t>(position)])) {
        ++position;
      }
      if (const Step step = enter(from); step != Step::kGoOn) return finish(step);
    }
  }
}

}  // namespace group_index_detail

// findFirstSegment(input, {"SEQ", "LIN", "UNH", "UNT"}, start, input.size(), chain) in one
// pass: true with the segment found in groupEnd and chain as that search leaves it; false
// when the pass declines (chain is then left to the search that follows).
[[gnu::always_inline]] inline bool indexPaymentGroup(std::string_view input, Position start,
                                                     SegmentChain& chain, Position& groupEnd) {
  return group_index_detail::indexGroup<group_index_detail::NarrowBlocks>(input, start, chain,
                                                                          groupEnd);
}

#if defined(REMITCONV_HAS_WIDE_SCAN)
// The same pass by the wider version, out of line (it is compiled for AVX2): only where
// scan::wide::kChosen.
bool indexPaymentGroupWide(std::string_view input, Position start, SegmentChain& chain,
                           Position& groupEnd);
#endif

// The versions of the pass that this build and this processor run, the narrow one first:
// what the tests and the fuzz target compare with the search and with each other.
using IndexPass = bool (*)(std::string_view input, Position start, SegmentChain& chain,
                           Position& groupEnd);
std::span<const IndexPass> indexPasses();

// The same pass by the wider version where the processor has it: one test of a flag set
// when the program starts, and a call, cost less than the narrow blocks' compares.
[[gnu::always_inline]] inline bool indexPaymentGroupBest(std::string_view input, Position start,
                                                         SegmentChain& chain, Position& groupEnd) {
#if defined(REMITCONV_HAS_WIDE_SCAN)
  if (scan::wide::kChosen) return indexPaymentGroupWide(input, start, chain, groupEnd);
#endif
  return indexPaymentGroup(input, start, chain, groupEnd);
}

}  // namespace remitconv
