// Fuzz target for the segment reader: arbitrary bytes, in a buffer of exactly their size,
// searched for every tag from several starts and ends; every segment found is parsed with
// its own parse operation into an image of its own, so that any read past the input or
// write past an image is caught by AddressSanitizer. A parse that keeps only the elements
// the walk reads must agree with one that keeps them all, the span parse with the stepwise
// one, and a search answered along a chain of segment starts with the plain search; the
// one-pass index of a payment group gives the search's chain, or declines, from every start.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "afb/placements.hpp"
#include "convert/formats.hpp"
#include "edifact/group_index.hpp"
#include "edifact/segment_parse.hpp"
#include "fuzz/fuzz_check.hpp"

namespace remitconv {
namespace {

struct SearchBounds {
  Position start;
  Position end;
};

// The starts and ends to search with: the whole input, parts of it, empty and reversed
// ranges, and one pair taken from the input's first bytes.
std::vector<SearchBounds> boundsFor(const std::uint8_t* data, std::size_t size) {
  const auto n = static_cast<Position>(size);
  std::vector<SearchBounds> bounds = {{0, n},  {n / 3, n}, {n / 2, n / 2 + n / 4}, {0, 0}, {n, n},
                                      {0, -1}, {n, n - 5}};
  if (size >= 4) {
    const Position start = (data[0] | (data[1] << 8)) % (n + 1);
    const Position end = start + (data[2] | (data[3] << 8)) % (n - start + 2) - 1;
    bounds.push_back({start, end});
  }
  return bounds;
}

// The parse keeping every element, and the one keeping only those the walk reads: the
// same result, and the same kept elements and cuts. The parse that tries the segment's
// spans first and the stepwise one: the same result, image and cuts, slots not kept and
// slots after an error included.
template <ImageName name, typename Image, std::uint32_t kept>
void compareWithStepwise(std::string_view input, Position segment) {
  const auto spans = std::make_unique<Image>();
  const auto stepwise = std::make_unique<Image>();
  stepwise->text.fill('#');
  const Parsed second = parseSegmentStepwise<Image, kept>(input, segment, *stepwise);
  // The parse the walk makes, and each span parse this processor runs.
  // (The wide one only for the layouts the walk reads by it.)
  std::vector<Parsed (*)(std::string_view, Position, Image&)> parses = {parseSegment<Image, kept>};
  if constexpr (kParsedWide<Image>) {
    parses.push_back(parseSegmentNarrow<Image, kept>);
#if defined(REMITCONV_HAS_WIDE_SCAN)
    if (scan::wide::available()) parses.push_back(parseSegmentWide<Image, kept>);
#endif
  }
  for (const auto parse : parses) {
    spans->text.fill('#');
    spans->cut = 0;
    const Parsed first = parse(input, segment, *spans);
    FUZZ_CHECK(first.next == second.next && first.failed == second.failed);
    FUZZ_CHECK(spans->cut == stepwise->cut && spans->text == stepwise->text);
  }
}

template <ImageName name, typename Image>
void parseAt(std::string_view input, Position segment) {
  compareWithStepwise<name, Image, kEveryElement>(input, segment);
  compareWithStepwise<name, Image, kEveryFormatKept.of(name)>(input, segment);
  compareWithStepwise<name, Image, kAfb160Kept.of(name)>(input, segment);
  const auto all = std::make_unique<Image>();
  const auto kept = std::make_unique<Image>();
  const Parsed every = parseSegment<Image>(input, segment, *all);
  constexpr std::uint32_t read = kEveryFormatKept.of(name);
  const Parsed some = parseSegment<Image, read>(input, segment, *kept);
  const auto size = static_cast<Position>(input.size());
  FUZZ_CHECK(every.next > segment + 4);
  FUZZ_CHECK(every.next <= size + (every.failed ? 2 : 1));
  FUZZ_CHECK(every.next == some.next && every.failed == some.failed);
  FUZZ_CHECK((all->cut & read) == kept->cut);
  for (std::int32_t k = 1; k <= Image::kElementCount; ++k) {
    if (((read >> (k - 1)) & 1U) == 0) continue;
    const auto offset = static_cast<std::size_t>(elementOffset(Image::kLayout, k));
    const auto width = static_cast<std::size_t>(elementWidth(Image::kLayout, k));
    FUZZ_CHECK(std::memcmp(all->text.data() + offset, kept->text.data() + offset, width) == 0);
  }
}

void parseFound(std::string_view input, std::string_view tag, Position segment) {
  if (tag == "UNH") parseAt<ImageName::kUnh, UnhImage>(input, segment);
  if (tag == "BGM") parseAt<ImageName::kBgm, BgmImage>(input, segment);
  if (tag == "DTM") parseAt<ImageName::kDtm, DtmImage>(input, segment);
  if (tag == "LIN") parseAt<ImageName::kLin, LinImage>(input, segment);
  if (tag == "MOA") parseAt<ImageName::kPaymentMoa, MoaImage>(input, segment);
  if (tag == "SEQ") parseAt<ImageName::kSeq, SeqImage>(input, segment);
  if (tag == "NAD") parseAt<ImageName::kNad, NadImage>(input, segment);
  if (tag == "FII") parseAt<ImageName::kFii, FiiImage>(input, segment);
  if (tag == "RFF") parseAt<ImageName::kRff, RffImage>(input, segment);
}

void checkSearch(std::string_view input, std::span<const std::string_view> tags,
                 SearchBounds bounds) {
  const Position found = findFirstSegment(input, tags, bounds.start, bounds.end);
  if (found == kNoSegment) return;
  FUZZ_CHECK(found >= bounds.start);
  FUZZ_CHECK(found + 3 <= bounds.end);
  FUZZ_CHECK(found + 3 <= static_cast<Position>(input.size()));
  bool matches = false;
  for (const std::string_view tag : tags) matches = matches || hasTag(input, found, tag);
  FUZZ_CHECK(matches);
  if (tags.size() == 1) parseFound(input, tags[0], found);
}

// A search answered along a chain gives what the plain search gives, from every position
// the chain passed and from a few it did not, for ends anywhere up to the recording's end.
void checkChain(std::string_view input, std::span<const std::string_view> groupEnd, Position start,
                std::span<const std::string_view> tags) {
  const auto size = static_cast<Position>(input.size());
  const auto chain = std::make_unique<SegmentChain>();
  findFirstSegment(input, groupEnd, start, size, *chain);
  std::vector<Position> starts = {start, start + 1, size};
  for (std::int32_t i = 0; i < chain->count; ++i) {
    starts.push_back(chain->from[static_cast<std::size_t>(i)]);
    starts.push_back(chain->at[static_cast<std::size_t>(i)]);
  }
  for (const Position from : starts) {
    if (from > size) continue;
    for (const Position end : {size, (from + size) / 2, from + 3}) {
      if (end > size) continue;
      for (const std::string_view tag : tags) {
        FUZZ_CHECK(findSegment(input, tag, from, end) ==
                   findSegment(input, tag, from, end, *chain));
      }
      constexpr std::array<std::string_view, 2> kBatchOrMessage = {"LIN", "UNH"};
      FUZZ_CHECK(findFirstSegment(input, kBatchOrMessage, from, end) ==
                 findFirstAlongChain(input, kBatchOrMessage, from, end, *chain));
    }
  }
}

// From every start of the first bytes: the index of the group that starts there answers as
// the search for the group's end does, chain and all, or declines.
void checkGroupIndex(std::string_view input, std::span<const std::string_view> groupEnd) {
  const auto size = static_cast<Position>(input.size());
  const auto fast = std::make_unique<SegmentChain>();
  const auto slow = std::make_unique<SegmentChain>();
  for (Position start = 0; start <= std::min<Position>(size, 512); ++start) {
    const Position expected = findFirstSegment(input, groupEnd, start, size, *slow);
    int answers = 0;
    for (const IndexPass pass : indexPasses()) {
      Position end = kNoSegment;
      if (!pass(input, start, *fast, end)) continue;
      ++answers;
      FUZZ_CHECK(end == expected);
      FUZZ_CHECK(fast->count == slow->count && fast->ends == slow->ends && fast->end == slow->end &&
                 fast->hint == slow->hint);
      for (std::int32_t i = 0; i < slow->count; ++i) {
        const auto e = static_cast<std::size_t>(i);
        FUZZ_CHECK(fast->from[e] == slow->from[e] && fast->at[e] == slow->at[e] &&
                   fast->tag[e] == slow->tag[e]);
      }
    }
    // Every version answers, or none.
    FUZZ_CHECK(answers == 0 || answers == static_cast<int>(indexPasses().size()));
  }
}

}  // namespace
}  // namespace remitconv

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace remitconv;
  if (size > (1u << 20)) return 0;
  const std::unique_ptr<char[]> bytes(new char[size]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  const std::string_view input(bytes.get(), size);

  constexpr std::array<std::string_view, 11> kTags = {"UNH", "BGM", "DTM", "LIN", "MOA", "SEQ",
                                                      "NAD", "FII", "RFF", "UNT", "UNA"};
  constexpr std::array<std::string_view, 4> kGroupEnd = {"SEQ", "LIN", "UNH", "UNT"};
  constexpr std::array<std::string_view, 3> kChainTags = {"MOA", "SEQ", "UNA"};
  checkGroupIndex(input, kGroupEnd);
  for (const SearchBounds bounds : boundsFor(data, size)) {
    for (const std::string_view& tag : kTags) checkSearch(input, {&tag, 1}, bounds);
    checkSearch(input, kGroupEnd, bounds);
    if (bounds.start >= 0 && bounds.start <= static_cast<Position>(size)) {
      checkChain(input, kGroupEnd, bounds.start, kChainTags);
    }
    const Position next = skipSegment(input, bounds.start, bounds.end);
    FUZZ_CHECK(next == kNoSegment || (next > bounds.start && next <= bounds.end));
  }
  return 0;
}
