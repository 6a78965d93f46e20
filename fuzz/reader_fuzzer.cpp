// Fuzz target for the segment reader: arbitrary bytes, in a buffer of exactly their size,
// searched for every tag from several starts and windows; every segment found is parsed
// with its own parse operation into an image of its own, so that any read past the input or
// write past an image is caught by AddressSanitizer.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "edifact/segment_reader.hpp"
#include "fuzz/fuzz_check.hpp"

namespace remitconv {
namespace {

struct SearchBounds {
  Position start;
  std::int32_t window;
};

// The starts and windows to search with: the whole input, parts of it, empty and negative
// windows, and one pair taken from the input's first bytes.
std::vector<SearchBounds> boundsFor(const std::uint8_t* data, std::size_t size) {
  const auto n = static_cast<Position>(size);
  const auto w = [](Position value) { return static_cast<std::int32_t>(value); };
  std::vector<SearchBounds> bounds = {
      {0, w(n)}, {n / 3, w(n - n / 3)}, {n / 2, w(n / 4)}, {0, 0}, {n, 0}, {0, -1}, {n, -5}};
  if (size >= 4) {
    const Position start = (data[0] | (data[1] << 8)) % (n + 1);
    const Position window = (data[2] | (data[3] << 8)) % (n - start + 2) - 1;
    bounds.push_back({start, w(window)});
  }
  return bounds;
}

template <typename Image, typename Parse>
void parseAt(std::string_view input, Position segment, Parse parse) {
  const auto image = std::make_unique<Image>();
  std::int32_t consumed = -7;
  std::int32_t error = -7;
  const Position result = parse(input, *image, consumed, segment, error);
  const auto size = static_cast<Position>(input.size());
  FUZZ_CHECK(error == 0 || error == kSyntaxError);
  FUZZ_CHECK(result > segment + 4);
  FUZZ_CHECK(consumed == result - (segment + 4));
  FUZZ_CHECK(result <= size + (error == 0 ? 1 : 2));
}

void parseFound(std::string_view input, std::string_view tag, Position segment) {
  if (tag == "UNH") parseAt<UnhImage>(input, segment, parseUnh);
  if (tag == "BGM") parseAt<BgmImage>(input, segment, parseBgm);
  if (tag == "DTM") parseAt<DtmImage>(input, segment, parseDtm);
  if (tag == "LIN") parseAt<LinImage>(input, segment, parseLin);
  if (tag == "MOA") parseAt<MoaImage>(input, segment, parseMoa);
  if (tag == "SEQ") parseAt<SeqImage>(input, segment, parseSeq);
  if (tag == "NAD") parseAt<NadImage>(input, segment, parseNad);
  if (tag == "FII") parseAt<FiiImage>(input, segment, parseFii);
  if (tag == "RFF") parseAt<RffImage>(input, segment, parseRff);
}

void checkSearch(std::string_view input, std::span<const std::string_view> tags,
                 SearchBounds bounds) {
  std::int32_t window = bounds.window;
  std::int32_t error = -7;
  const Position found = findFirstSegment(input, tags, bounds.start, window, error);
  FUZZ_CHECK(error == 0);
  if (found == kNoSegment) {
    FUZZ_CHECK(window == bounds.window);
    return;
  }
  FUZZ_CHECK(found >= bounds.start);
  FUZZ_CHECK(found + 3 <= bounds.start + bounds.window);
  FUZZ_CHECK(found + 3 <= static_cast<Position>(input.size()));
  FUZZ_CHECK(window == bounds.start + bounds.window - found);
  bool matches = false;
  for (const std::string_view tag : tags) matches = matches || compareTag(input, found, tag) == 0;
  FUZZ_CHECK(matches);
  if (tags.size() == 1) parseFound(input, tags[0], found);
}

// A search answered along a chain gives what the plain search gives, from every position
// the chain passed and from a few it did not, for windows that end anywhere up to the
// recording's end.
void checkChain(std::string_view input, std::span<const std::string_view> groupEnd, Position start,
                std::span<const std::string_view> tags) {
  const auto size = static_cast<Position>(input.size());
  auto window = static_cast<std::int32_t>(size - start);
  std::int32_t error = 0;
  const auto chain = std::make_unique<SegmentChain>();
  findFirstSegment(input, groupEnd, start, window, error, *chain);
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
        auto plainWindow = static_cast<std::int32_t>(end - from);
        auto chainWindow = plainWindow;
        std::int32_t plainError = -7;
        std::int32_t chainError = -7;
        const Position plain = findSegment(input, tag, from, plainWindow, plainError);
        const Position along = findSegment(input, tag, from, chainWindow, chainError, *chain);
        FUZZ_CHECK(plain == along);
        FUZZ_CHECK(plainWindow == chainWindow);
        FUZZ_CHECK(plainError == chainError);
      }
    }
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
  for (const SearchBounds bounds : boundsFor(data, size)) {
    for (const std::string_view& tag : kTags) checkSearch(input, {&tag, 1}, bounds);
    checkSearch(input, kGroupEnd, bounds);
    if (bounds.start >= 0 && bounds.start <= static_cast<Position>(size)) {
      checkChain(input, kGroupEnd, bounds.start, kChainTags);
    }

    std::int32_t flag = -7;
    const Position next = skipSegment(input, bounds.start, bounds.window, flag);
    FUZZ_CHECK(flag == 0 || flag == 1);
    FUZZ_CHECK(flag == 1 ? next == bounds.start
                         : next > bounds.start && next <= bounds.start + bounds.window);
  }
  return 0;
}
