#include "edifact/group_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "edifact/byte_scan.hpp"

namespace remitconv {
namespace {

using namespace std::string_literals;

// The hidden bytes of a block, one byte at a time, as the segment scans read releases.
std::uint64_t hiddenOneByOne(const char* bytes, std::uint64_t& carry) {
  std::uint64_t hidden = carry;
  std::ptrdiff_t i = static_cast<std::ptrdiff_t>(carry);
  for (; i < scan::kBlockBytes; ++i) {
    if (bytes[i] != kReleaseCharacter) continue;
    ++i;
    if (i < scan::kBlockBytes) hidden |= std::uint64_t{1} << static_cast<unsigned>(i);
  }
  carry = i == scan::kBlockBytes + 1 ? 1U : 0U;  // byte 63 released the next block's first
  return hidden;
}

// Release runs of every length at every offset, and blocks of random service bytes, with
// and without a hidden first byte: the bit arithmetic hides what the byte loop hides, and
// the plain, vector and (where the processor has them) wide block bits agree.
TEST(GroupIndex, BlockBitsHideWhatReleasesHide) {
  std::vector<std::string> blocks;
  for (int start = 0; start < 64; ++start) {
    for (int length = 1; start + length <= 64; ++length) {
      std::string block(64, 'A');
      block.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length),
                    static_cast<std::size_t>(length), '?');
      blocks.push_back(block);
    }
  }
  std::mt19937 random(7);
  const std::string alphabet = "?\?'''\0A+:"s;
  for (int n = 0; n < 2000; ++n) {
    std::string block(64, 'A');
    for (char& c : block) c = alphabet[random() % alphabet.size()];
    blocks.push_back(block);
  }
  for (const std::string& block : blocks) {
    for (std::uint64_t carry = 0; carry <= 1; ++carry) {
      std::uint64_t fast = carry;
      std::uint64_t slow = carry;
      ASSERT_EQ(scan::hiddenBytes64(scan::plain::blockBits(block.data()).releases, fast),
                hiddenOneByOne(block.data(), slow))
          << block << " carry " << carry;
      ASSERT_EQ(fast, slow) << block << " carry " << carry;
    }
    const scan::BlockBits plain = scan::plain::blockBits(block.data());
    std::vector<scan::BlockBits> others = {scan::blockBits(block.data())};
#if defined(REMITCONV_HAS_WIDE_SCAN)
    if (scan::wide::available()) others.push_back(scan::wide::blockBits(block.data()));
#endif
    for (const scan::BlockBits& bits : others) {
      EXPECT_EQ(bits.terminators, plain.terminators);
      EXPECT_EQ(bits.releases, plain.releases);
      EXPECT_EQ(bits.nuls, plain.nuls);
    }
  }
}

// Whatever the group holds, the one pass answers as the search segment by segment does, or
// declines: on random texts of segments, line breaks, releases, NULs, UNA headers and group
// ends, from every start; and it answers the plain groups the walk meets. Each version of
// the pass that this processor runs answers alike.
TEST(GroupIndex, GivesWhatTheSearchGivesOrDeclines) {
  const std::array<std::string_view, 4> groupEnd = {"SEQ", "LIN", "UNH", "UNT"};
  const std::vector<std::string> pieces = {"MOA+9:100'",
                                           "DTM+203:20261221:102'",
                                           "RFF+CR:INV?'1'",
                                           "FII+BF+FR76:NAME'",
                                           "NAD+BE+++NAME+STREET'",
                                           "SEQ++2'",
                                           "LIN+1'",
                                           "UNT+9+1'",
                                           "UNH+1+PAYMUL:D:96A'",
                                           "\r\n",
                                           "?",
                                           "?'",
                                           "?\?'",
                                           "'",
                                           "\0"s,
                                           "UNA:+.? '",
                                           "FTX+AAA+++" + std::string(70, 'X') + "'",
                                           "SE",
                                           "Q'"};
  std::mt19937 random(11);
  int answered = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      // Mostly well-formed segments, as a group holds them.
      const std::size_t piece = random() % 4 == 0 ? random() % pieces.size() : random() % 5;
      text += pieces[piece];
    }
    if (random() % 2 == 0) text += "SEQ++3'" + std::string(70, 'Y') + "'";
    const auto size = static_cast<Position>(text.size());
    for (Position start = 0; start <= size; start += 1 + static_cast<Position>(random() % 7)) {
      auto slow = std::make_unique<SegmentChain>();
      const Position expected = findFirstSegment(text, groupEnd, start, size, *slow);
      std::vector<bool> answers;
      for (const IndexPass pass : indexPasses()) {
        auto fast = std::make_unique<SegmentChain>();
        Position end = kNoSegment;
        answers.push_back(pass(text, start, *fast, end));
        if (!answers.back()) continue;
        ++answered;
        ASSERT_EQ(end, expected) << text << " from " << start;
        ASSERT_EQ(fast->count, slow->count) << text << " from " << start;
        for (std::int32_t i = 0; i < slow->count; ++i) {
          const auto e = static_cast<std::size_t>(i);
          ASSERT_EQ(fast->from[e], slow->from[e]) << text << " from " << start << " entry " << i;
          ASSERT_EQ(fast->at[e], slow->at[e]) << text << " from " << start << " entry " << i;
          ASSERT_EQ(fast->tag[e], slow->tag[e]) << text << " from " << start << " entry " << i;
        }
        ASSERT_EQ(fast->ends, slow->ends);
        ASSERT_EQ(fast->hint, slow->hint);
        ASSERT_EQ(fast->end, slow->end);
      }
      ASSERT_EQ(std::count(answers.begin(), answers.end(), answers.front()), answers.size())
          << text << " from " << start;
    }
  }
  EXPECT_GT(answered, 10000);
}

// The pass declines where it cannot tell: a NUL, a UNA, more segments than the chain holds,
// a group that ends too near the end of the input or beyond its reach.
TEST(GroupIndex, DeclinesWhereItCannotTell) {
  const std::string tail(80, 'Z');
  std::string many;
  for (int i = 0; i < SegmentChain::kCapacity; ++i) many += "FTX+1'";
  const std::vector<std::string> texts = {
      "MOA+1'DT\0M+2'SEQ+3'"s + tail,
      "MOA+1'UNA:+.? 'SEQ+3'" + tail,
      many + "SEQ+3'" + tail,
      "MOA+1'RFF+2'SEQ+3'",
      "FTX+" + std::string(static_cast<std::size_t>(kGroupIndexReach), 'X') + "'SEQ+3'" + tail,
  };
  for (const IndexPass pass : indexPasses()) {
    for (const std::string& text : texts) {
      auto chain = std::make_unique<SegmentChain>();
      Position end = kNoSegment;
      EXPECT_FALSE(pass(text, 0, *chain, end)) << text.substr(0, 40);
    }
    auto chain = std::make_unique<SegmentChain>();
    Position end = kNoSegment;
    const std::string plain = "MOA+1'\r\nRFF+2?''SEQ+3'" + tail;
    ASSERT_TRUE(pass(plain, 0, *chain, end));
    EXPECT_EQ(end, 16);
    EXPECT_EQ(chain->count, 3);
  }
}

}  // namespace
}  // namespace remitconv
