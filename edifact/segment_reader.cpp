#include "edifact/segment_reader.hpp"

#include <algorithm>

#include "edifact/byte_scan.hpp"
#include "edifact/segment_parse.hpp"

namespace remitconv {

namespace {

constexpr std::int32_t kServiceStringAdviceLength = 9;

Position inputSize(std::string_view input) {
  return static_cast<Position>(input.size());
}

constexpr std::uint32_t kNoTag = 0xffffffffU;  // no packed tag of three bytes equals it

// The position after the segment, or the nine-byte "UNA" header, that begins at position,
// looking at no more than limit bytes (which the input holds), or kNoSegment.
[[gnu::always_inline]] inline Position stepOver(const char* data, Position position,
                                                Position limit) {
  const char* const bytes = data + position;
  if (limit > kTagLength && bytes[0] == 'U' && packedTag(bytes) == kPackedServiceStringAdvice) {
    return limit > kServiceStringAdviceLength ? position + kServiceStringAdviceLength : kNoSegment;
  }
  const std::ptrdiff_t end = scan::segmentEnd(bytes, limit);
  return end == scan::kNoEnd ? kNoSegment : position + end;
}

// The search of findFirstSegment; when chain is given, each segment start it looks at is
// recorded there, as long as the chain has room.
[[gnu::always_inline]] inline Position searchSegments(std::string_view input,
                                                      std::span<const std::string_view> tags,
                                                      Position start, Position end,
                                                      SegmentChain* chain) {
  const Position size = inputSize(input);
  if (chain != nullptr) {
    chain->count = 0;
    chain->ends = false;
    chain->hint = 0;
    chain->end = end;
  }
  if (start < 0 || start > size) return kNoSegment;
  std::array<std::uint32_t, 8> wanted{};
  const std::size_t packed = std::min(tags.size(), wanted.size());
  std::array<std::uint64_t, 4> firstBytes{};  // the first bytes of the packed tags, as a set
  for (std::size_t i = 0; i < packed; ++i) {
    wanted[i] = packedTag(tags[i].data());
    const auto first = static_cast<unsigned char>(tags[i][0]);
    firstBytes[first >> 6U] |= std::uint64_t{1} << (first & 63U);
  }
  const char* const data = input.data();
  const Position last = std::min(end, size);  // no byte at or after it is examined
  Position from = start;
  for (;;) {
    // An interchange may be written one segment a line.
    Position position = from;
    while (position < last && isLineBreak(data[position])) ++position;
    std::uint32_t tag = kNoTag;
    if (position + kTagLength <= last) tag = packedTag(data + position);
    if (chain != nullptr && chain->count < SegmentChain::kCapacity) {
      const auto entry = static_cast<std::size_t>(chain->count++);
      chain->from[entry] = from;
      chain->at[entry] = position;
      chain->tag[entry] = tag;
    }
    if (tag != kNoTag) {
      // Most segments are told apart from every tag sought by their first byte.
      const auto first = static_cast<unsigned char>(tag & 0xffU);
      bool found = false;
      if (((firstBytes[first >> 6U] >> (first & 63U)) & 1U) != 0) {
        for (std::size_t i = 0; i < packed; ++i) found = found || tag == wanted[i];
      }
      for (std::size_t i = packed; i < tags.size() && !found; ++i) {
        found = hasTag(input, position, tags[i]);
      }
      if (found) return position;
    }
    const Position next = position >= end ? kNoSegment : stepOver(data, position, last - position);
    if (next == kNoSegment) {
      // The search ends here; a chain that holds every segment start up to here answers any
      // search along it.
      if (chain != nullptr && chain->count < SegmentChain::kCapacity) chain->ends = true;
      return kNoSegment;
    }
    from = next;
  }
}

}  // namespace

std::int32_t chainEntryOf(const SegmentChain& chain, Position start) {
  const auto startsAt = [&chain, start](std::int32_t i) {
    const auto e = static_cast<std::size_t>(i);
    return chain.from[e] == start || chain.at[e] == start;
  };
  for (std::int32_t i = chain.hint; i < chain.count; ++i) {
    if (startsAt(i)) return i;
  }
  for (std::int32_t i = 0; i < chain.hint && i < chain.count; ++i) {
    if (startsAt(i)) return i;
  }
  return -1;
}

Position skipSegment(std::string_view input, Position position, Position end) {
  const Position size = inputSize(input);
  if (position < 0 || position > size) return kNoSegment;
  // Never look beyond the input, whatever end the caller offers.
  const Position limit = std::min(end, size) - position;
  return limit <= 0 ? kNoSegment : stepOver(input.data(), position, limit);
}

Position skipLineBreaks(std::string_view input, Position position, Position end) {
  const Position last = std::min(end, inputSize(input));
  while (position < last && isLineBreak(input[static_cast<std::size_t>(position)])) ++position;
  return position;
}

Position findFirstSegment(std::string_view input, std::span<const std::string_view> tags,
                          Position start, Position end) {
  return searchSegments(input, tags, start, end, nullptr);
}

Position findFirstSegment(std::string_view input, std::span<const std::string_view> tags,
                          Position start, Position end, SegmentChain& chain) {
  return searchSegments(input, tags, start, end, &chain);
}

Position findSegment(std::string_view input, std::string_view tag, Position start, Position end) {
  return searchSegments(input, std::span<const std::string_view>(&tag, 1), start, end, nullptr);
}

}  // namespace remitconv
