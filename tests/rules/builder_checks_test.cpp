#include "rules/builder_checks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace remitconv {
namespace {

TEST(HoldsControlByte, EveryByteValueAtEveryPlaceOfTheWordsAndTheTail) {
  // Seventeen bytes: two words and a tail; the filler is printable or from 0x80 up, which
  // are no control bytes and must not make the word test see one.
  for (const char filler : {'A', ' ', '~', static_cast<char>(0x80), static_cast<char>(0xff)}) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t at = 0; at < 17; ++at) {
        std::string bytes(17, filler);
        bytes[at] = static_cast<char>(value);
        EXPECT_EQ(holdsControlByte(bytes), value < 0x20 || value == 0x7f)
            << "byte " << value << " at " << at << " among " << int(filler);
      }
    }
  }
  EXPECT_FALSE(holdsControlByte(std::string_view()));
}

TEST(BuilderChecks, BicsAndCountriesAsBanksTakeThem) {
  for (const char* bic : {"BNPAFRPP", "BNPAFRPPXXX", "BNPAFR2A", "CRLYFRPP123", "BNPAFRPP   "}) {
    EXPECT_TRUE(isBicShaped(bic)) << bic;
  }
  for (const char* bic : {"BNPAFRP", "BNPAFRPPXX", "BNP1FRPP", "bnpafrpp", "BNPAFRPP-XX", ""}) {
    EXPECT_FALSE(isBicShaped(bic)) << bic;
  }
  for (const char* country : {"FR", "DE", "FR ", "   ", ""}) {
    EXPECT_TRUE(isCountryAcceptable(country)) << country;
  }
  for (const char* country : {"FRA", "AUT", "F1", "fr", "F"}) {
    EXPECT_FALSE(isCountryAcceptable(country)) << country;
  }
}

}  // namespace
}  // namespace remitconv
