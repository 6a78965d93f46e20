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

#include <cstdint>
#include <string_view>

#include "edifact/segment_reader.hpp"

namespace remitconv {

// The most bytes one pass reads from the group's start.
inline constexpr Position kGroupIndexReach = Position{64} * 1024;

// findFirstSegment(input, {"SEQ", "LIN", "UNH", "UNT"}, start, input.size(), chain) in one
// pass: true with the segment found in groupEnd and chain as that search leaves it; false
// when the pass declines (chain is then left to the search that follows).
bool indexPaymentGroup(std::string_view input, Position start, SegmentChain& chain,
                       Position& groupEnd);

}  // namespace remitconv
