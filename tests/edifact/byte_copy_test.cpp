// The short copies and fills write exactly the bytes asked for, at every length a value of
// an image or a record can have, and nothing around them.
#include "edifact/byte_copy.hpp"

#include <gtest/gtest.h>

#include <string>

namespace remitconv {
namespace {

// Each test writes into the middle of a string of "#" and compares the whole string, so a missed
// byte and a stray one both show. Lengths come as run-time counts, as counts under a template
// bound, or as template arguments alone.
TEST(ByteCopy, CopiesAndFillsExactlyTheBytesAskedFor) {
  std::string source(80, ' ');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('A' + i % 26);
  // At 72 the write covers bytes 4 to 75, which still leaves four "#" behind it.
  for (std::size_t count = 0; count <= 72; ++count) {
    std::string copied(80, '#');
    copyBytes(copied.data() + 4, source.data(), count);
    EXPECT_EQ(copied, std::string(4, '#') + source.substr(0, count) + std::string(76 - count, '#'))
        << count;
    std::string filled(80, '#');
    fillSpaces(filled.data() + 4, count);
    EXPECT_EQ(filled, std::string(4, '#') + std::string(count, ' ') + std::string(76 - count, '#'))
        << count;
    // The buffer still holds the spaces just written, so a byte this fill misses shows as a space.
    fillBytes<'0'>(filled.data() + 4, count);
    EXPECT_EQ(filled, std::string(4, '#') + std::string(count, '0') + std::string(76 - count, '#'))
        << count;
  }
}

// Into a slot of an object: at every place and length that fits the object, the bytes
// asked for and nothing else, the object's end included.
TEST(ByteCopy, CopiesAndFillsIntoAnObjectExactlyTheBytesAskedFor) {
  constexpr std::size_t kSize = 40;
  std::string source(kSize, ' ');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('a' + i % 26);
  for (std::size_t at = 0; at <= kSize; ++at) {
    for (std::size_t count = 0; at + count <= kSize; ++count) {
      std::string object(kSize, '#');
      copyInto(object.data(), kSize, at, source.data(), count);
      EXPECT_EQ(object, std::string(at, '#') + source.substr(0, count) +
                            std::string(kSize - at - count, '#'))
          << at << " " << count;
      fillInto<' '>(object.data(), kSize, at, count);
      EXPECT_EQ(object, std::string(at, '#') + std::string(count, ' ') +
                            std::string(kSize - at - count, '#'))
          << at << " " << count;
    }
  }
}

TEST(ByteCopy, CopiesAtMostThreeBytesExactly) {
  for (std::size_t count = 0; count <= 3; ++count) {
    std::string copied = "#####";
    copyAtMost<3>(copied.data() + 1, "ABC", count);
    EXPECT_EQ(copied, "#" + std::string("ABC").substr(0, count) + std::string(4 - count, '#'));
    // The count must stay within the template bound, here 1.
    if (count <= 1) {
      std::string one = "###";
      copyAtMost<1>(one.data() + 1, "A", count);
      EXPECT_EQ(one, count == 1 ? "#A#" : "###");
    }
  }
}

TEST(ByteCopy, FillsARecordWithSpacesAndNothingAroundIt) {
  std::string record(4 + 320 + 4, '#');
  fillSpaces<320>(record.data() + 4);
  EXPECT_EQ(record, std::string(4, '#') + std::string(320, ' ') + std::string(4, '#'));
  // Bytes 164 to 323 are already spaces, so the record must come out unchanged.
  fillSpaces<160>(record.data() + 4 + 320 - 160);
  EXPECT_EQ(record, std::string(4, '#') + std::string(320, ' ') + std::string(4, '#'));
}

}  // namespace
}  // namespace remitconv
