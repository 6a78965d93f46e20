// The vector and the plain versions of each search give the same answer: on every byte
// value at every offset and length up to 64, and on runs of release characters, terminators
// and NULs in every arrangement of a few bytes.
#include "edifact/byte_scan.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>

namespace remitconv::scan {
namespace {

constexpr std::size_t kLongest = 64;

TEST(ByteScan, ThePlainVersionsFollowTheirRules) {
  EXPECT_EQ(plain::segmentEnd("AB'", 3), 3);
  EXPECT_EQ(plain::segmentEnd("A?'B'", 5), 5);  // a released terminator
  EXPECT_EQ(plain::segmentEnd("A?"
                              "?'",
                              4),
            4);                                     // a released release
  EXPECT_EQ(plain::segmentEnd("A?\0'", 4), 4);      // a released NUL
  EXPECT_EQ(plain::segmentEnd("A\0'", 3), kNoEnd);  // a NUL first
  EXPECT_EQ(plain::segmentEnd("AB'", 2), kNoEnd);   // the limit first
  EXPECT_EQ(plain::segmentEnd("A?", 2), kNoEnd);
  EXPECT_EQ(plain::plainRun("AB*\0C:D", 7), 5u);
  EXPECT_EQ(plain::plainRun("AB", 2), 2u);
  EXPECT_TRUE(plain::allBankText("AZ09 /-?:().,'+", 15));
  EXPECT_FALSE(plain::allBankText("a", 1));
  EXPECT_FALSE(plain::allBankText(";", 1));
  EXPECT_FALSE(plain::allBankText("*", 1));
  std::uint32_t hidden = 0;
  EXPECT_EQ(plain::serviceBits("A+B?:C'", 7, hidden), 0b1001010u);  // the released ":" hidden
  EXPECT_EQ(hidden, 0u);
  EXPECT_EQ(plain::serviceBits("AB?", 3, hidden), 0b100u);
  EXPECT_EQ(hidden, 1u);  // the next block's first byte is released
  EXPECT_EQ(plain::serviceBits("'B", 2, hidden), 0u);
  EXPECT_EQ(hidden, 0u);
  // The released ":" is there too; "*" and NUL are not service bytes.
  EXPECT_EQ(plain::spanBits("A+B?:C'*D\0EFGHIJ"), 0b1011010u);
  const AmountBits amount = plain::amountBits("09/:.,- 1       ");
  EXPECT_EQ(amount.digits, 0b100000011u);  // "/" and ":" stand around the digits
  EXPECT_EQ(amount.separators, 0b110000u);
  EXPECT_EQ(amount.spaces, 0xFE80u);
}

#if defined(REMITCONV_HAS_VECTOR_SCAN)

// A buffer of plain characters with one byte value at one offset.
std::string withByte(char filler, char byte, std::size_t offset) {
  std::string text(kLongest + 16, filler);
  text[offset] = byte;
  return text;
}

TEST(ByteScan, VectorAndPlainAgreeOnEveryByteAtEveryOffsetAndLength) {
#if defined(REMITCONV_HAS_WIDE_SCAN)
  const bool wideScans = wide::available();  // the wide span bits, where the processor has them
#endif
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    for (std::size_t offset = 0; offset < kLongest; ++offset) {
      for (const char filler : {'A', '?'}) {
        const std::string text = withByte(filler, byte, offset);
        for (std::size_t length = 0; length <= kLongest; ++length) {
          const auto limit = static_cast<std::ptrdiff_t>(length);
          ASSERT_EQ(plain::segmentEnd(text.data(), limit), vector::segmentEnd(text.data(), limit))
              << "byte " << value << " at " << offset << " of " << length << " after " << filler;
          if (length == 16) {
            for (std::uint32_t hidden = 0; hidden <= 1; ++hidden) {
              std::uint32_t plainHidden = hidden;
              std::uint32_t vectorHidden = hidden;
              ASSERT_EQ(plain::serviceBits(text.data(), 16, plainHidden),
                        vector::serviceBits(text.data(), 16, vectorHidden))
                  << "byte " << value << " at " << offset << " hidden " << hidden;
              ASSERT_EQ(plainHidden, vectorHidden);
            }
            ASSERT_EQ(plain::spanBits(text.data()), vector::spanBits(text.data()))
                << "byte " << value;
#if defined(REMITCONV_HAS_WIDE_SCAN)
            if (wideScans) {
              ASSERT_EQ(wide::spanBits(text.data()),
                        plain::spanBits(text.data()) | (plain::spanBits(text.data() + 16) << 16U))
                  << "byte " << value << " at " << offset;
            }
#endif
            // The look over a plain stretch and this one, in both orders.
            const std::string clean(16, 'A');
            for (const bool first : {false, true}) {
              plain::ControlLook plainLook;
              vector::ControlLook vectorLook;
              for (const char* stretch : first ? std::array{text.data(), clean.data()}
                                               : std::array{clean.data(), text.data()}) {
                plainLook.add(stretch);
                vectorLook.add(stretch);
              }
              ASSERT_EQ(plainLook.holds(), vectorLook.holds())
                  << "byte " << value << " at " << offset;
              ASSERT_EQ(plainLook.holds(), plain::holdsUnprintableByte(text.data(), 16));
            }
            const AmountBits plainAmount = plain::amountBits(text.data());
            const AmountBits vectorAmount = vector::amountBits(text.data());
            ASSERT_EQ(plainAmount.digits, vectorAmount.digits) << "byte " << value;
            ASSERT_EQ(plainAmount.separators, vectorAmount.separators) << "byte " << value;
            ASSERT_EQ(plainAmount.spaces, vectorAmount.spaces) << "byte " << value;
          }
          ASSERT_EQ(plain::plainRun(text.data(), length), vector::plainRun(text.data(), length))
              << "byte " << value << " at " << offset << " of " << length;
          ASSERT_EQ(plain::allBankText(text.data(), length),
                    vector::allBankText(text.data(), length))
              << "byte " << value << " at " << offset << " of " << length;
          ASSERT_EQ(plain::allSepaText(text.data(), length),
                    vector::allSepaText(text.data(), length))
              << "byte " << value << " at " << offset << " of " << length;
          ASSERT_EQ(plain::holdsHighByte(text.data(), length),
                    vector::holdsHighByte(text.data(), length))
              << "byte " << value << " at " << offset << " of " << length;
          ASSERT_EQ(plain::holdsUnprintableByte(text.data(), length),
                    vector::holdsUnprintableByte(text.data(), length))
              << "byte " << value << " at " << offset;
          ASSERT_EQ(plain::holdsControlByte(text.data(), length),
                    vector::holdsControlByte(text.data(), length))
              << "byte " << value << " at " << offset << " of " << length;
          ASSERT_EQ(plain::holdsSpace(text.data(), length), vector::holdsSpace(text.data(), length))
              << "byte " << value << " at " << offset << " of " << length;
          ASSERT_EQ(plain::holdsXmlEscapedByte(text.data(), length),
                    vector::holdsXmlEscapedByte(text.data(), length))
              << "byte " << value << " at " << offset << " of " << length;
          for (const char filling : {'0', '9', 'A', 'Z'}) {
            std::string alphanumeric(text.size(), filling);
            alphanumeric[offset] = byte;
            ASSERT_EQ(plain::allDigitsOrCapitals(alphanumeric.data(), length),
                      vector::allDigitsOrCapitals(alphanumeric.data(), length))
                << "byte " << value << " at " << offset << " of " << length;
          }
          for (const char pad : {' ', 'A'}) {
            // The byte among spaces, so that the length without them ends at it.
            std::string padded(text.size(), pad);
            padded[offset] = byte;
            ASSERT_EQ(plain::lengthBeforeSpaces(padded.data(), length),
                      vector::lengthBeforeSpaces(padded.data(), length))
                << "byte " << value << " at " << offset << " of " << length;
          }
        }
      }
    }
  }
}

TEST(ByteScan, VectorAndPlainAgreeOnRunsOfReleasesTerminatorsAndNuls) {
  // Every arrangement of these four bytes over eight places, at offsets that put the
  // arrangement across the sixteen-byte blocks, then random texts of them.
  constexpr std::array<char, 4> kBytes = {'?', '\'', '\0', 'a'};
  std::string text(kLongest, 'a');
  for (int pattern = 0; pattern < (1 << 16); ++pattern) {
    for (const std::size_t offset : {0U, 5U, 12U, 15U, 16U, 31U}) {
      std::fill(text.begin(), text.end(), 'a');
      for (std::size_t i = 0; i < 8; ++i) {
        text[offset + i] = kBytes[static_cast<std::size_t>((pattern >> (2 * i)) & 3)];
      }
      for (const std::ptrdiff_t limit : {std::ptrdiff_t{40}, std::ptrdiff_t{64}}) {
        ASSERT_EQ(plain::segmentEnd(text.data(), limit), vector::segmentEnd(text.data(), limit))
            << "pattern " << pattern << " at " << offset;
      }
      // The service characters of the block of sixteen that holds the arrangement, with
      // the hiding release carried in from the block before, as the parse reads them.
      std::uint32_t plainHidden = 0;
      std::uint32_t vectorHidden = 0;
      for (std::size_t block = 0; block < 4; ++block) {
        ASSERT_EQ(plain::serviceBits(text.data() + block * 16, 16, plainHidden),
                  vector::serviceBits(text.data() + block * 16, 16, vectorHidden))
            << "pattern " << pattern << " at " << offset << " block " << block;
        ASSERT_EQ(plainHidden, vectorHidden) << "pattern " << pattern << " at " << offset;
      }
    }
  }
  std::mt19937 random(20261218);
  for (int round = 0; round < 200000; ++round) {
    const std::size_t length = random() % (kLongest + 1);
    for (std::size_t i = 0; i < length; ++i) text[i] = kBytes[random() % 4];
    const auto limit = static_cast<std::ptrdiff_t>(length);
    ASSERT_EQ(plain::segmentEnd(text.data(), limit), vector::segmentEnd(text.data(), limit))
        << text.substr(0, length);
  }
}

TEST(ByteScan, ReleasesHiddenByRunsCarryIntoTheNextBlock) {
  // n releases before a terminator: it ends the segment when n is even.
  for (std::size_t n = 0; n < 40; ++n) {
    std::string text(n, '?');
    text += "'''";
    const auto limit = static_cast<std::ptrdiff_t>(text.size());
    const std::ptrdiff_t expected = static_cast<std::ptrdiff_t>(n) + (n % 2 == 0 ? 1 : 2);
    EXPECT_EQ(vector::segmentEnd(text.data(), limit), expected) << n;
  }
}

#endif

}  // namespace
}  // namespace remitconv::scan
