#include "edifact/segment_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "afb/placements.hpp"
#include "convert/formats.hpp"
#include "edifact/segment_parse.hpp"
#include "support/interchange.hpp"

namespace remitconv {
namespace {

using namespace std::string_literals;
using testing::interchange;

TEST(HasTag, ComparesThreeBytes) {
  EXPECT_TRUE(hasTag("UNH+1", 0, "UNH"));
  EXPECT_FALSE(hasTag("UNB+1", 0, "UNH"));
  EXPECT_FALSE(hasTag("unh+1", 0, "UNH"));  // case matters
  EXPECT_TRUE(hasTag("xxSEQ", 2, "SEQ"));
  EXPECT_FALSE(hasTag("xxSE", 2, "SEQ"));
}

TEST(SkipSegment, StepsOverOneSegmentOrTheServiceStringAdvice) {
  struct Case {
    std::string text;
    Position end;
    Position expected;
  };
  const std::vector<Case> cases = {
      {"BGM+1'DTM", 9, 6},
      {"A?'B'C", 6, 5},              // a released terminator does not end the segment
      {"A?\?'B'", 6, 4},             // a doubled release character does
      {"A\0B'C"s, 5, kNoSegment},    // NUL before the terminator
      {"A?\0B'C"s, 6, 5},            // a released NUL is an ordinary byte
      {"ABC+DEF", 7, kNoSegment},    // no terminator
      {"ABC'", 3, kNoSegment},       // terminator at the end
      {"ABC'", 0, kNoSegment},       // nothing to look at
      {"ABC?", 4, kNoSegment},       // a release character in the last byte
      {"UNA:+.? 'UNB", 12, 9},       // nine bytes, unread
      {"UNA:+.? '", 9, kNoSegment},  // not more than nine bytes left
      {"UNA'", 4, kNoSegment},       // short "UNA" is still a header, and does not fit
      {"AB", 1000, kNoSegment},      // never beyond the input
      {"AB'", 1000, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(skipSegment(c.text, 0, c.end), c.expected) << c.text;
}

TEST(FindSegment, StepsOverTheHeaderAndEachSegmentBeforeTheTag) {
  const std::string text = interchange({"UNA:+.? ", "UNB+X", "UNH+1", "BGM+2"});
  const auto end = static_cast<Position>(text.size());
  EXPECT_EQ(findSegment(text, "UNH", 0, end), static_cast<Position>(text.find("UNH")));
}

TEST(FindSegment, FindsNothing) {
  struct Case {
    std::string text;
    Position start;
    Position end;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"SEQ+1'", 0, 0, "an empty range, tag at the start"},
      {"SEQ+1'", 3, 0, "an end before the start"},
      {"AB'SEQ+1'", 0, 5, "fewer than three bytes of the tag before the end"},
      {"AB'\n\nSEQ+1'", 0, 5, "the range ends among the line breaks"},
      {"AB'\nSEQ+1'", 0, 6, "fewer than three bytes of the tag after the line break"},
      {"AB' SEQ+1'", 0, 10, "a space hides the next segment"},
      {"AB'\n SEQ+1'", 0, 11, "so does a space after a line break"},
      {"AB\0'SEQ+1'"s, 0, 10, "NUL before the terminator"},
      {"UNA:+.?'SEQ", 0, 9, "UNA with nine bytes left"},
      {"MOA+1'DTM+2'", 0, 12, "no such tag"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findSegment(c.text, "SEQ", c.start, c.end), kNoSegment) << c.why;
  }
}

TEST(FindSegment, FindsATagWhoseSegmentRunsPastTheEnd) {
  EXPECT_EQ(findSegment("AB'SEQ+1'", "SEQ", 0, 6), 3);
}

TEST(FindSegment, LineBreaksWhereATagWouldStartAreSteppedOver) {
  struct Case {
    std::string text;
    Position found;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"AB'\nSEQ+1'", 4, "a line feed after the terminator"},
      {"AB'\r\n\r\nSEQ+1'", 7, "several line ends"},
      {"\r\nSEQ+1'", 2, "line breaks at the start of the search"},
      {"UNA:+.? '\nSEQ+1'", 10, "a line feed after the UNA header"},
      {"AB'\nSEQ", 4, "exactly three bytes of the tag after the move"},
      {"A\nB'SEQ+1'", 4, "inside a segment a line feed is an ordinary byte"},
      {"A?'\nB'SEQ+1'", 6, "a released terminator does not end the segment"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findSegment(c.text, "SEQ", 0, static_cast<Position>(c.text.size())), c.found)
        << c.why;
  }
}

TEST(FindFirstSegment, ReturnsTheFirstOfSeveralTags) {
  const std::string text = interchange({"MOA+1", "UNT+2", "SEQ+3"});
  const std::array<std::string_view, 2> tags = {"SEQ", "UNT"};
  EXPECT_EQ(findFirstSegment(text, tags, 0, static_cast<Position>(text.size())), 6);
}

// A search along the chain that a search for the group's end recorded answers as the plain
// search does, from every start and for every end, on texts with line breaks, the UNA
// header, short segments, a NUL, a segment without terminator and more segments than the
// chain holds (with and without a group end after them); the chain recorded over the whole
// text and over its first half.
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
      many + "MOA+1'DTM+2'RFF+4'NAD+5'",
  };
  const std::array<std::string_view, 4> groupEnd = {"SEQ", "LIN", "UNH", "UNT"};
  const std::array<std::string_view, 5> tags = {"MOA", "DTM", "RFF", "SEQ", "NAD"};
  const std::array<std::string_view, 2> firstOf = {"RFF", "SEQ"};
  for (const std::string& text : texts) {
    const auto size = static_cast<Position>(text.size());
    for (const Position recorded : {size, 4 + (size - 4) / 2}) {
      auto chain = std::make_unique<SegmentChain>();
      findFirstSegment(text, groupEnd, 4, recorded, *chain);
      for (Position start = 0; start <= size; ++start) {
        for (Position end = start; end <= size; ++end) {
          for (const std::string_view tag : tags) {
            ASSERT_EQ(findSegment(text, tag, start, end, *chain),
                      findSegment(text, tag, start, end))
                << text << " from " << start << " to " << end << " for " << tag;
          }
          ASSERT_EQ(findFirstAlongChain(text, firstOf, start, end, *chain),
                    findFirstSegment(text, firstOf, start, end))
              << text << " from " << start << " to " << end << " for RFF or SEQ";
        }
      }
    }
  }
}

// A parse of one segment text with one layout.
struct ParsedText {
  std::string image;
  bool failed;
  Position result;
};

ParsedText parse(std::string_view text, SegmentLayout layout) {
  std::string image(static_cast<std::size_t>(imageWidth(layout)), '#');
  const Parsed parsed = testing::parseByLayout(layout, text, image);
  return {image, parsed.failed, parsed.next};
}

std::string_view elementOf(const ParsedText& parsed, SegmentLayout layout, std::int32_t k) {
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
    const ParsedText parsed = parse(c.text, c.layout);
    EXPECT_EQ(parsed.failed, c.error != 0) << c.text;
    if (c.result != -2) {
      EXPECT_EQ(parsed.result, c.result) << c.text;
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
      {"DTM+A:B:C?*'", dtmLayout, 10, "nor does the segment's last element"},
      {"DTM+A?X'", dtmLayout, 6, "a release of an ordinary byte"},
      {"SEQ+1:2'", seqLayout, 6, "a component where + closes the data element"},
      {"UNH", unhLayout, 5, "the tag alone, at the end of the input"},
      {"DTM+AB", dtmLayout, 7, "no terminator before the end of the input"},
      {"DTM+AB?", dtmLayout, 7, "a release character as the last byte"},
      {"NAD+BE++ABCDEFGHIJKLMNOPQRSTUVWXYZ", nadLayout, 35, "a long value runs into the end"},
      {"DTM+A:B:CDEF", dtmLayout, 13, "a value past its slot runs into the end"},
  };
  for (const Case& c : cases) {
    const ParsedText parsed = parse(c.text, c.layout);
    EXPECT_TRUE(parsed.failed) << c.why;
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
    const Parsed parsed = parseSegment(c.text, 0, image);
    EXPECT_FALSE(parsed.failed) << c.text;
    EXPECT_EQ(parsed.next, static_cast<Position>(c.text.size())) << c.text;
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
  parseSegment("SEQ+ABCD+1'", 0, image);
  EXPECT_TRUE(image.wasCut<1>());
  parseSegment("SEQ+ABC+1'", 0, image);
  EXPECT_FALSE(image.wasCut<1>());
}

TEST(ParseSegment, AnErrorLeavesTheLaterSlotsAsTheyWere) {
  DtmImage image;
  parseSegment("DTM+1:2:3'", 0, image);
  EXPECT_TRUE(parseSegment("DTM+X?Q:Y:Z'", 0, image).failed);
  EXPECT_EQ(image.element<1>(), "X  ");
  EXPECT_EQ(image.element<2>().substr(0, 2), "2 ");
  EXPECT_EQ(image.element<3>(), "3  ");
}

// The walk keeps in its images only the elements that something reads; the others are read
// all the same, so a syntax error in them still counts, and their slots are left alone.
TEST(ParseSegment, ElementsNotKeptAreCheckedButNotStored) {
  constexpr std::uint32_t kOnlyTheCountry = std::uint32_t{1} << 23;
  NadImage image;
  image.text.fill('#');
  const std::string text = "NAD+BE+++NAME+STREET+CITY++75002+FR'";
  const Parsed parsed = parseSegment<NadImage, kOnlyTheCountry>(text, 0, image);
  EXPECT_FALSE(parsed.failed);
  EXPECT_EQ(parsed.next, static_cast<Position>(text.size()));
  EXPECT_EQ(image.element<24>(), "FR ");
  EXPECT_EQ(image.element<1>(), "###");
  EXPECT_EQ(image.element<10>().substr(0, 4), "####");
  const auto parseKeepingTheCountry = [&image](std::string_view nad) {
    return parseSegment<NadImage, kOnlyTheCountry>(nad, 0, image);
  };
  EXPECT_TRUE(parseKeepingTheCountry("NAD+BE:X:Y:Z+FR'").failed);
  EXPECT_TRUE(parseKeepingTheCountry("NAD+BE++A?B+FR'").failed);
  // Cuts are noted for kept elements.
  parseKeepingTheCountry("NAD+BE++" + std::string(40, 'N') + "++++++FRANCE'");
  EXPECT_EQ(image.cut, std::uint32_t{1} << 23);
}

// A long value is copied into its slot sixteen bytes at a time; no copy may reach the slot
// after it, which a parse that does not keep that element never blanks again. Released
// characters before the run put every remainder of the slot under sixteen bytes.
TEST(ParseSegment, AKeptValueNeverSpillsIntoTheNextSlot) {
  constexpr std::uint32_t kOnlyTheReference = 0b10;
  for (std::size_t before = 0; before <= 40; ++before) {
    for (const std::string released : {"?+", ""}) {
      RffImage image;
      image.text.fill('#');
      const std::string text =
          "RFF+CR:" + std::string(before, 'A') + released + std::string(40, 'B') + ":123456'";
      const Parsed parsed = parseSegment<RffImage, kOnlyTheReference>(text, 0, image);
      ASSERT_FALSE(parsed.failed) << before;
      EXPECT_EQ(image.element<3>(), "######") << before << released;
      EXPECT_EQ(image.element<2>().substr(0, 1), before > 0         ? "A"
                                                 : released.empty() ? "B"
                                                                    : "+")
          << before;
    }
  }
}

// The parse tries a segment's spans first and falls back on the stepwise parse; both must
// leave the same image, cuts and result on every input, the slots of elements not kept or
// not reached included. Random segments of every layout, of value bytes, separators,
// releases, "*" and NULs, with random bytes after them so that the span parse (which needs
// sixteen bytes ahead, or thirty-two for the wide one) reads them, each parsed keeping every
// element, the elements the walk reads for any format, and those it reads for AFB 160.
template <typename Image, std::uint32_t kept>
void expectBothParsesAgree(const std::string& text, char filler) {
  Image stepwise;
  stepwise.text.fill(filler);
  stepwise.cut = 0xdeadU;
  const Parsed second = parseSegmentStepwise<Image, kept>(text, 0, stepwise);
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
    Image spans;
    spans.text.fill(filler);
    spans.cut = 0xdeadU;
    const Parsed first = parse(text, 0, spans);
    ASSERT_EQ(first.next, second.next) << text;
    ASSERT_EQ(first.failed, second.failed) << text;
    ASSERT_EQ(spans.cut, stepwise.cut) << text;
    ASSERT_EQ(std::string_view(spans.text.data(), spans.text.size()),
              std::string_view(stepwise.text.data(), stepwise.text.size()))
        << text;
  }
}

// A segment of the image's layout: each element a random value (now and then empty, longer
// than its slot, or with release characters, mostly before a byte they release), the separators its
// layout wants, the segment cut short now and then; then, in a third of them, a byte or two
// replaced by a service character, a "*" or a NUL.
template <typename Image>
std::string randomSegment(std::string_view tag, std::mt19937& random) {
  static constexpr std::string_view kValueBytes = "ABCZ019 .-/";
  static constexpr std::string_view kOddBytes = "+:'?*";
  std::string text(tag);
  text += '+';
  const auto& layout = Image::kLayoutTable;
  const auto last = static_cast<std::size_t>(random() % Image::kElementCount);
  for (std::size_t k = 0; k <= last; ++k) {
    const auto width = static_cast<std::size_t>(layout[k].width);
    const std::size_t length = random() % 4 == 0 ? 0 : random() % (width + 3);
    for (std::size_t i = 0; i < length; ++i) {
      // Now and then a release: of a byte its reader releases, or of another.
      if (random() % 20 == 0) {
        text += '?';
        if (random() % 3 != 0) {
          text += kOddBytes[random() % kOddBytes.size()];
          continue;
        }
      }
      text += random() % 40 == 0 ? kOddBytes[random() % 4] : kValueBytes[random() % 11];
    }
    text += k == last ? '\'' : static_cast<char>(layout[k].terminator);
  }
  if (random() % 3 == 0) {
    for (std::size_t n = 1 + random() % 2; n > 0; --n) {
      const char odd = random() % 6 == 0 ? '\0' : kOddBytes[random() % kOddBytes.size()];
      text[4 + random() % (text.size() - 4)] = odd;
    }
  }
  return text;
}

template <ImageName name, typename Image>
void compareParsesOnRandomSegments(std::string_view tag, std::mt19937& random) {
  for (int round = 0; round < 3000; ++round) {
    std::string text = randomSegment<Image>(tag, random);
    text += std::string(random() % 40, 'Z');
    const char filler = round % 2 == 0 ? '#' : ' ';
    expectBothParsesAgree<Image, kEveryElement>(text, filler);
    expectBothParsesAgree<Image, kEveryFormatKept.of(name)>(text, filler);
    expectBothParsesAgree<Image, kAfb160Kept.of(name)>(text, filler);
  }
}

TEST(ParseSegment, SpansAndStepwiseParseAgree) {
  std::mt19937 random(20261219);
  compareParsesOnRandomSegments<ImageName::kUnh, UnhImage>("UNH", random);
  compareParsesOnRandomSegments<ImageName::kBgm, BgmImage>("BGM", random);
  compareParsesOnRandomSegments<ImageName::kDtm, DtmImage>("DTM", random);
  compareParsesOnRandomSegments<ImageName::kLin, LinImage>("LIN", random);
  compareParsesOnRandomSegments<ImageName::kPaymentMoa, MoaImage>("MOA", random);
  compareParsesOnRandomSegments<ImageName::kSeq, SeqImage>("SEQ", random);
  compareParsesOnRandomSegments<ImageName::kNad, NadImage>("NAD", random);
  compareParsesOnRandomSegments<ImageName::kFii, FiiImage>("FII", random);
  compareParsesOnRandomSegments<ImageName::kRff, RffImage>("RFF", random);
}

// The span parse reads the segments of a payment as they usually come, and leaves to the
// stepwise parse those with a release, an error, or fewer than sixteen bytes ahead.
TEST(ParseSegment, TheSpanParseTakesPlainSegmentsOnly) {
  const auto takes = [](std::string_view text) {
    FiiImage image;
    parse_detail::Parse<FiiImage, kEveryElement> parse{text.data(), image};
    Parsed parsed;
    return parse.runSpans<parse_detail::NarrowSpans>(4, static_cast<Position>(text.size()), parsed);
  };
  const std::string tail = "NAD+BE+++NAME+STREET+LYON++69532+FR'";
  EXPECT_TRUE(takes("FII+BF+07675727788500740373073:HOLDER+::::::BANK:LYON+FR'" + tail));
  EXPECT_TRUE(takes("FII+BF+1'" + tail));
  EXPECT_FALSE(takes("FII+BF+07675?+27788500740373073:HOLDER+::::::BANK:LYON+FR'" + tail));
  EXPECT_FALSE(takes("FII+BF+1:2:3:4:5+FR'" + tail));  // ":" where "+" must close
  EXPECT_FALSE(takes("FII+BF+1'"));                    // the end of the input near
}

// Segments with release characters are read by the span parse that takes them out of its
// blocks, unless a released byte is one not every reader releases or no reader does, or
// the input ends too near; the values come without their releases, as stepwise.
TEST(ParseSegment, TheSpanParseTakesReleasesBeforeServiceBytes) {
  const std::string tail = "NAD+BE+++NAME+STREET+LYON++69532+FR'" + std::string(40, 'Z');
  const auto takes = [](std::string_view text) {
    FiiImage image;
    parse_detail::Parse<FiiImage, kEveryElement> parse{text.data(), image};
    Parsed parsed;
    return parse.spansWithReleases<parse_detail::NarrowSpans>(4, static_cast<Position>(text.size()),
                                                              parsed);
  };
  const std::string released = "FII+BF+0767?+5727?:788??5?'0:HOL?'DER??+::::::BANK?:X:LYON+FR'";
  EXPECT_TRUE(takes(released + tail));
  EXPECT_TRUE(takes("FII+BF+?+1:2+3'" + tail));       // a release at a block's first byte
  EXPECT_FALSE(takes("FII+BF+07?A:HOLDER'" + tail));  // "A" is released by no reader
  EXPECT_FALSE(takes("FII+BF+07?*:HOLDER'" + tail));  // "*" only by some
  EXPECT_FALSE(takes("FII+BF+07?+1'"));               // the end of the input near
  FiiImage image;
  const std::string text = released + tail;
  ASSERT_FALSE(parseSegment(text, 0, image).failed);
  EXPECT_EQ(image.element<2>().substr(0, 18), "0767+5727:788?5'0 ");
  EXPECT_EQ(image.element<3>().substr(0, 10), "HOL'DER?  ");
  EXPECT_EQ(image.element<12>().substr(0, 8), "BANK:X  ");
  // Every release a block can hold, at every offset: the span parses agree with the
  // stepwise one.
  for (std::size_t at = 7; at < 60; ++at) {
    for (const std::string_view run : {"?+", "??", "?:", "?'", "???+", "?*", "?A"}) {
      std::string spoilt = text;
      spoilt.replace(at, run.size(), run);
      expectBothParsesAgree<FiiImage, kEveryElement>(spoilt, '#');
      expectBothParsesAgree<FiiImage, kEveryFormatKept.of(ImageName::kFii)>(spoilt, ' ');
    }
  }
}

// Long values full of releases are taken out of their text sixty-four bytes at a time and
// stop at a full slot: values shorter than, as long as and longer than their slots (35 and
// 70 bytes), runs of releases across every chunk boundary, and the input's end a little or
// far after the segment, all as the stepwise parse reads them.
TEST(ParseSegment, LongReleasedValuesAgreeWithTheStepwiseParse) {
  for (const std::size_t length : {26U, 34U, 35U, 36U, 56U, 63U, 64U, 65U, 69U, 70U, 71U, 140U}) {
    for (std::size_t shift = 0; shift < 12; ++shift) {
      // Released separators, "?" and letters after shift letters, so that each of the
      // pattern's twelve bytes meets each chunk boundary.
      std::string value(shift, 'X');
      for (std::size_t i = 0; i < length; ++i) {
        static constexpr std::string_view kUnits[] = {"?+", "A", "??", "B", "?:", "??\?'"};
        value += kUnits[i % std::size(kUnits)];
      }
      for (const std::size_t tail : {0U, 9U, 200U}) {
        std::string text = "FII+BF+1:";
        for (const std::string_view part : {"+::::::", ":", "+FR'"}) {
          text += value;
          text += part;
        }
        text.append(tail, 'Z');
        expectBothParsesAgree<FiiImage, kEveryElement>(text, '#');
        expectBothParsesAgree<FiiImage, kEveryFormatKept.of(ImageName::kFii)>(text, ' ');
        // Read by the span parse with releases, not left to the stepwise one, when the input
        // goes on far enough (near its end, it depends on where the blocks fall).
        if (tail < 16) continue;
        FiiImage image;
        parse_detail::Parse<FiiImage, kEveryElement> parse{text.data(), image};
        Parsed parsed;
        EXPECT_TRUE(parse.spansWithReleases<parse_detail::NarrowSpans>(
            4, static_cast<Position>(text.size()), parsed))
            << text;
      }
    }
  }
}

TEST(ParseOperations, SkipTheTagAndUseTheirLayout) {
  const std::string text = "XXFII+BF+ACCOUNT:HOLDER'";
  FiiImage image;
  const Parsed parsed = parseSegment(text, 2, image);
  EXPECT_EQ(parsed.next, static_cast<Position>(text.size()));
  EXPECT_FALSE(parsed.failed);
  EXPECT_EQ(image.element<1>(), "BF ");
  EXPECT_EQ(image.element<3>().substr(0, 7), "HOLDER ");
}

// A slot compared in place with a literal as wide as it: every byte counts, spaces too.
TEST(SegmentImage, ElementIsComparesEveryByteOfTheSlot) {
  const std::string text = "FII+BF+1+:25:5'";
  FiiImage image;
  parseSegment(text, 0, image);
  EXPECT_TRUE(image.elementIs<1>("BF "));
  EXPECT_TRUE(image.elementIs<7>("25 "));
  EXPECT_TRUE(image.elementIs<8>("5  "));
  EXPECT_FALSE(image.elementIs<1>("BF."));
  EXPECT_FALSE(image.elementIs<1>("B  "));
  EXPECT_FALSE(image.elementIs<1>("FB "));
  EXPECT_FALSE(image.elementIs<1>("bF "));
  EXPECT_FALSE(image.elementIs<7>("5  "));
}

}  // namespace
}  // namespace remitconv
