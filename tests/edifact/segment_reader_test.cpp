#include "edifact/segment_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "support/interchange.hpp"

namespace remitconv {
namespace {

using namespace std::string_literals;
using testing::interchange;

TEST(CompareTag, ComparesThreeBytesUnsigned) {
  EXPECT_EQ(compareTag("UNH+1", 0, "UNH"), 0);
  EXPECT_EQ(compareTag("UNB+1", 0, "UNH"), -1);
  EXPECT_EQ(compareTag("unh+1", 0, "UNH"), 1);   // case matters
  EXPECT_EQ(compareTag("\xffNH", 0, "UNH"), 1);  // bytes compare unsigned
  EXPECT_EQ(compareTag("xxSEQ", 2, "SEQ"), 0);
}

struct SkipCase {
  std::string text;
  std::int32_t length;
  Position expected;
  std::int32_t flag;
};

TEST(SkipSegment, StepsOverOneSegmentOrTheServiceStringAdvice) {
  const std::vector<SkipCase> cases = {
      {"BGM+1'DTM", 9, 6, 0},
      {"A?'B'C", 6, 5, 0},         // a released terminator does not end the segment
      {"A?\?'B'", 6, 4, 0},        // a doubled release character does
      {"A\0B'C"s, 5, 0, 1},        // NUL before the terminator
      {"ABC+DEF", 7, 0, 1},        // no terminator
      {"ABC'", 3, 0, 1},           // terminator outside the length
      {"ABC'", 0, 0, 1},           // nothing to look at
      {"ABC?", 4, 0, 1},           // a release character in the last byte
      {"UNA:+.? 'UNB", 12, 9, 0},  // nine bytes, unread
      {"UNA:+.? '", 9, 0, 1},      // not more than nine bytes left
      {"UNA'", 4, 0, 1},           // short "UNA" is still a header, and does not fit
  };
  for (const SkipCase& c : cases) {
    std::int32_t flag = -7;
    EXPECT_EQ(skipSegment(c.text, 0, c.length, flag), c.expected) << c.text;
    EXPECT_EQ(flag, c.flag) << c.text;
  }
}

TEST(SkipSegment, NeverLooksBeyondTheInput) {
  std::int32_t flag = 0;
  EXPECT_EQ(skipSegment("AB", 0, 1000, flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(skipSegment("AB'", 0, 1000, flag), 3);
  EXPECT_EQ(flag, 0);
}

TEST(FindSegment, StepsOverTheHeaderAndEachSegmentBeforeTheTag) {
  const std::string text = interchange({"UNA:+.? ", "UNB+X", "UNH+1", "BGM+2"});
  std::int32_t window = static_cast<std::int32_t>(text.size());
  std::int32_t error = 5;
  const Position unh = findSegment(text, "UNH", 0, window, error);
  EXPECT_EQ(unh, static_cast<Position>(text.find("UNH")));
  EXPECT_EQ(window, static_cast<std::int32_t>(text.size()) - unh);
  EXPECT_EQ(error, 0);
}

TEST(FindSegment, NothingFoundLeavesWindowAloneAndErrorZero) {
  struct Case {
    std::string text;
    Position start;
    std::int32_t window;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"SEQ+1'", 0, 0, "window of 0, tag at the start"},
      {"SEQ+1'", 0, -3, "negative window"},
      {"AB'SEQ+1'", 0, 5, "fewer than three bytes of the tag inside the window"},
      {"AB'\n\nSEQ+1'", 0, 5, "the window ends among the line breaks"},
      {"AB'\nSEQ+1'", 0, 6, "fewer than three bytes of the tag after the line break"},
      {"AB' SEQ+1'", 0, 10, "a space hides the next segment"},
      {"AB'\n SEQ+1'", 0, 11, "so does a space after a line break"},
      {"AB\0'SEQ+1'"s, 0, 10, "NUL before the terminator"},
      {"UNA:+.?'SEQ", 0, 9, "UNA with nine bytes of window left"},
      {"MOA+1'DTM+2'", 0, 12, "no such tag"},
  };
  for (const Case& c : cases) {
    std::int32_t window = c.window;
    std::int32_t error = 9;
    EXPECT_EQ(findSegment(c.text, "SEQ", c.start, window, error), kNoSegment) << c.why;
    EXPECT_EQ(window, c.window) << c.why;
    EXPECT_EQ(error, 0) << c.why;
  }
}

TEST(FindSegment, FindsATagWhoseSegmentRunsPastTheWindow) {
  const std::string text = "AB'SEQ+1'";
  std::int32_t window = 6;
  std::int32_t error = 0;
  EXPECT_EQ(findSegment(text, "SEQ", 0, window, error), 3);
  EXPECT_EQ(window, 3);
}

TEST(FindSegment, LineBreaksWhereATagWouldStartAreSteppedOver) {
  struct Case {
    std::string text;
    std::int32_t window;
    Position found;
    std::int32_t windowLeft;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"AB'\nSEQ+1'", 10, 4, 6, "a line feed after the terminator"},
      {"AB'\r\n\r\nSEQ+1'", 13, 7, 6, "several line ends"},
      {"\r\nSEQ+1'", 8, 2, 6, "line breaks at the start of the search"},
      {"UNA:+.? '\nSEQ+1'", 16, 10, 6, "a line feed after the UNA header"},
      {"AB'\nSEQ", 7, 4, 3, "exactly three bytes of the tag after the move"},
      {"A\nB'SEQ+1'", 10, 4, 6, "inside a segment a line feed is an ordinary byte"},
      {"A?'\nB'SEQ+1'", 12, 6, 6, "a released terminator does not end the segment"},
  };
  for (const Case& c : cases) {
    std::int32_t window = c.window;
    std::int32_t error = 9;
    EXPECT_EQ(findSegment(c.text, "SEQ", 0, window, error), c.found) << c.why;
    EXPECT_EQ(window, c.windowLeft) << c.why;
    EXPECT_EQ(error, 0) << c.why;
  }
}

TEST(FindFirstSegment, ReturnsTheFirstOfSeveralTags) {
  const std::string text = interchange({"MOA+1", "UNT+2", "SEQ+3"});
  const std::array<std::string_view, 2> tags = {"SEQ", "UNT"};
  std::int32_t window = static_cast<std::int32_t>(text.size());
  std::int32_t error = 0;
  EXPECT_EQ(findFirstSegment(text, tags, 0, window, error), 6);
}

// A search along the chain that a search for the group's end recorded answers as the plain
// search does, from every start and for every window end, on texts with line breaks, the
// UNA header, short segments, a NUL, a segment without terminator and more segments than
// the chain holds; the chain recorded over the whole text and over its first half.
TEST(SegmentChain, AnswersEverySearchAsThePlainSearchDoes) {
  std::string many;
  for (int i = 0; i < SegmentChain::kCapacity + 6; ++i) many += "FTX+1'";
  const std::vector<std::string> texts = {
      "SEQ++1'MOA+9:1'DTM+203:2'RFF+CR:3'PAI+::2'FII+BF+4'NAD+BE+++5'SEQ++2'MOA+9:6'",
      "MOA+1'\r\nDTM+2'\n\nRFF+3'\r\nUNT+4+1'",
      "UNA:+.? 'MOA+1'A'B'DTM'SEQ",
      "MOA+1'DT\0M+2'RFF+3'SEQ+4'"s,
      "MOA+1?'DTM+2'RFF+3",
      many + "MOA+1'DTM+2'SEQ+3'RFF+4'",
  };
  const std::array<std::string_view, 4> groupEnd = {"SEQ", "LIN", "UNH", "UNT"};
  const std::array<std::string_view, 5> tags = {"MOA", "DTM", "RFF", "SEQ", "NAD"};
  for (const std::string& text : texts) {
    const auto size = static_cast<Position>(text.size());
    for (const auto recorded :
         {static_cast<std::int32_t>(size - 4), static_cast<std::int32_t>((size - 4) / 2)}) {
      auto chain = std::make_unique<SegmentChain>();
      std::int32_t window = recorded;
      std::int32_t error = 0;
      findFirstSegment(text, groupEnd, 4, window, error, *chain);
      for (Position start = 0; start <= size; ++start) {
        for (Position end = start; end <= size; ++end) {
          for (const std::string_view tag : tags) {
            auto plainWindow = static_cast<std::int32_t>(end - start);
            auto chainWindow = plainWindow;
            std::int32_t plainError = 5;
            std::int32_t chainError = 5;
            const Position plain = findSegment(text, tag, start, plainWindow, plainError);
            ASSERT_EQ(findSegment(text, tag, start, chainWindow, chainError, *chain), plain)
                << text << " from " << start << " to " << end << " for " << tag;
            ASSERT_EQ(chainWindow, plainWindow);
            ASSERT_EQ(chainError, plainError);
          }
        }
      }
    }
  }
}

// A parse of one segment text with one layout.
struct Parsed {
  std::string image;
  std::int32_t error;
  Position result;
  std::int32_t consumed;
};

Parsed parse(std::string_view text, SegmentLayout layout) {
  std::string image(static_cast<std::size_t>(imageWidth(layout)), '#');
  std::int32_t consumed = -1;
  std::int32_t error = 7;
  const Position result = testing::parseByLayout(layout, text, image, consumed, 0, error);
  return {image, error, result, consumed};
}

std::string_view elementOf(const Parsed& parsed, SegmentLayout layout, std::int32_t k) {
  return std::string_view(parsed.image)
      .substr(static_cast<std::size_t>(elementOffset(layout, k)),
              static_cast<std::size_t>(elementWidth(layout, k)));
}

std::string padded(std::string_view value, std::int32_t width) {
  std::string text(value);
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

struct ParseCase {
  std::string text;
  SegmentLayout layout;
  std::vector<std::string> elements;  // the first elements, without their padding
  std::int32_t error;
  Position result;  // -2: not checked
};

TEST(ParseSegment, CutsSegmentsIntoTheirElements) {
  const std::vector<ParseCase> cases = {
      {"DTM+AB'", dtmLayout, {"AB", "", ""}, 0, 7},
      {"SEQ++1'", seqLayout, {"", "1", "", "", ""}, 0, 7},
      {"UNH+1+PAYMUL:D:96A:UN'",
       unhLayout,
       {"1", "PAYMUL", "D", "96A", "UN", "", "", "", ""},
       0,
       22},
      {"DTM+ABC:20040709:102'", dtmLayout, {"ABC", "20040709", "102"}, 0, 21},  // exact widths
      {"DTM+A??:B?:C:D'", dtmLayout, {"A?", "B:C", "D"}, 0, 15},
      {"DTM+A:B:C?'D'", dtmLayout, {"A", "B", "C'D"}, 0, 13},
      {"SEQ+?*+1'", seqLayout, {"*", "1"}, 0, 9},
      {"DTM+A:B:CDEF'", dtmLayout, {"A", "B", "CDE"}, 0, 13},   // F dropped
      {"DTM+A:B:CDEFG'", dtmLayout, {"A", "B", "CDE"}, 0, 14},  // F and G dropped
      {"DTM+ABCD:X:C'", dtmLayout, {"ABC", "X", "C"}, 0, 13},   // D dropped, X in its place
      {"DTM+A\0B:C:D'"s, dtmLayout, {"A\0B"s, "C", "D"}, 0, 12},
      // Data elements 2 and 3 empty, 4 the party name, 5 the street, 6 empty, 7 and 8.
      {"NAD+BE+++NAME:STREET+CITY++75002+FR'",
       nadLayout,
       {"BE", "", "", "",     "", "", "", "", "", "NAME",  "STREET", "",
        "",   "", "", "CITY", "", "", "", "", "", "75002", "FR",     ""},
       0,
       36},
      // Values in wide slots, past sixteen bytes: a release across the sixteenth byte, a
      // value longer than its slot, a released terminator.
      {"NAD+BE++ABCDEFGHIJKLMNOP?+QRSTUVWXYZ0123456'",
       nadLayout,
       {"BE", "", "", "", "ABCDEFGHIJKLMNOP+QRSTUVWXYZ0123456", ""},
       0,
       44},
      {"NAD+BE++ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd'",
       nadLayout,
       {"BE", "", "", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678", "", ""},
       0,
       49},
      {"NAD+BE++ABCDEFGHIJKLMNO?'PQRSTU:V'",
       nadLayout,
       {"BE", "", "", "", "ABCDEFGHIJKLMNO'PQRSTU", "V", ""},
       0,
       34},
  };
  for (const ParseCase& c : cases) {
    const Parsed parsed = parse(c.text, c.layout);
    EXPECT_EQ(parsed.error, c.error) << c.text;
    if (c.result != -2) {
      EXPECT_EQ(parsed.result, c.result) << c.text;
      EXPECT_EQ(parsed.consumed, c.result - 4) << c.text;
    }
    for (std::size_t k = 0; k < c.elements.size(); ++k) {
      const auto number = static_cast<std::int32_t>(k + 1);
      EXPECT_EQ(elementOf(parsed, c.layout, number),
                padded(c.elements[k], elementWidth(c.layout, number)))
          << c.text << " element " << number;
    }
  }
}

TEST(ParseSegment, SyntaxErrors) {
  struct Case {
    std::string text;
    SegmentLayout layout;
    Position result;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"DTM+AB+CD'", dtmLayout, 7, "the last element meets +"},
      {"DTM+A:B:C:D'", dtmLayout, 10, "the last element meets :"},
      {"SEQ+ABCDE:1'", seqLayout, 10, "a long value read on to a separator its reader refuses"},
      {"SEQ+ABCD?X+1'", seqLayout, 9, "a bad release in the dropped part of a long value"},
      {"DTM+A?*:B:C'", dtmLayout, 6, "a component element does not release *"},
      {"DTM+A?X'", dtmLayout, 6, "a release of an ordinary byte"},
      {"SEQ+1:2'", seqLayout, 6, "a component where + closes the data element"},
      {"UNH", unhLayout, 5, "the tag alone, at the end of the input"},
      {"DTM+AB", dtmLayout, 7, "no terminator before the end of the input"},
      {"DTM+AB?", dtmLayout, 7, "a release character as the last byte"},
      {"NAD+BE++ABCDEFGHIJKLMNOPQRSTUVWXYZ", nadLayout, 35, "a long value runs into the end"},
      {"DTM+A:B:CDEF", dtmLayout, 13, "a value past its slot runs into the end"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = parse(c.text, c.layout);
    EXPECT_EQ(parsed.error, kSyntaxError) << c.why;
    EXPECT_EQ(parsed.result, c.result) << c.why;
  }
}

TEST(ParseSegment, AValueLongerThanItsSlotKeepsItsFirstCharactersAndItsPlace) {
  // SEQ: element 1 ends with "+" (width 3), elements 2 to 4 with ":" (widths 6, 3, 3), 5 is
  // the last (width 3). The rest of a long value is read on and dropped, so the elements
  // after it are read from their own places; the image tells which elements were cut.
  struct Case {
    std::string text;
    std::vector<std::string> elements;
    std::uint32_t cut;
  };
  const std::vector<Case> cases = {
      {"SEQ+ABC+123456:X'", {"ABC", "123456", "X", "", ""}, 0},                         // widths
      {"SEQ+ABCD+1234567:X'", {"ABC", "123456", "X", "", ""}, 0b11},                    // width + 1
      {"SEQ+ABCDEFGHIJ+1234567890123:X:Y:Z'", {"ABC", "123456", "X", "Y", "Z"}, 0b11},  // longer
      {"SEQ+AB?+CD?:E+1'", {"AB+", "1", "", "", ""}, 0b1},        // releases in the dropped part
      {"SEQ++1:2:3:WXYZ'", {"", "1", "2", "3", "WXY"}, 0b10000},  // the last element
  };
  for (const Case& c : cases) {
    SeqImage image;
    std::int32_t consumed = 0;
    std::int32_t error = 0;
    const Position result = parseSeq(c.text, image, consumed, 0, error);
    EXPECT_EQ(error, 0) << c.text;
    EXPECT_EQ(result, static_cast<Position>(c.text.size())) << c.text;
    EXPECT_EQ(image.cut, c.cut) << c.text;
    for (std::size_t k = 0; k < c.elements.size(); ++k) {
      const auto number = static_cast<std::int32_t>(k + 1);
      EXPECT_EQ(std::string_view(image.text.data(), image.text.size())
                    .substr(static_cast<std::size_t>(elementOffset(seqLayout, number)),
                            static_cast<std::size_t>(elementWidth(seqLayout, number))),
                padded(c.elements[k], elementWidth(seqLayout, number)))
          << c.text << " element " << number;
    }
  }
  // The next parse into the image forgets the cuts of the one before.
  SeqImage image;
  std::int32_t consumed = 0;
  std::int32_t error = 0;
  parseSeq("SEQ+ABCD+1'", image, consumed, 0, error);
  EXPECT_TRUE(image.wasCut<1>());
  parseSeq("SEQ+ABC+1'", image, consumed, 0, error);
  EXPECT_FALSE(image.wasCut<1>());
}

TEST(ParseSegment, AnErrorLeavesTheLaterSlotsAsTheyWere) {
  DtmImage image;
  std::int32_t consumed = 0;
  std::int32_t error = 0;
  parseDtm("DTM+1:2:3'", image, consumed, 0, error);
  parseDtm("DTM+X?Q:Y:Z'", image, consumed, 0, error);
  EXPECT_EQ(error, kSyntaxError);
  EXPECT_EQ(image.element<1>(), "X  ");
  EXPECT_EQ(image.element<2>().substr(0, 2), "2 ");
  EXPECT_EQ(image.element<3>(), "3  ");
}

TEST(ParseSegment, RepeatElementReaderEndsOnTheRepetitionSeparator) {
  std::string slot(3, ' ');
  std::int32_t error = 0;
  EXPECT_EQ(readRepeatElement("AB*C", slot, 0, 3, error), 3);
  EXPECT_EQ(slot, "AB ");
  EXPECT_EQ(readRepeatElement("A:B", slot, 0, 3, error), 1);
  EXPECT_EQ(error, kSyntaxError);
}

TEST(ParseOperations, SkipTheTagAndUseTheirLayout) {
  const std::string text = "XXFII+BF+ACCOUNT:HOLDER'";
  FiiImage image;
  std::int32_t consumed = 0;
  std::int32_t error = 0;
  EXPECT_EQ(parseFii(text, image, consumed, 2, error), static_cast<Position>(text.size()));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(consumed, static_cast<std::int32_t>(text.size()) - 6);
  EXPECT_EQ(image.element<1>(), "BF ");
  EXPECT_EQ(image.element<3>().substr(0, 7), "HOLDER ");
}

}  // namespace
}  // namespace remitconv
