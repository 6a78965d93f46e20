// The element reader that the checker's messages, the splitter and the payment list use:
// where a layout element's value stands, and which element holds a byte; it steps as the
// parse does, so that both name the same value.
#include "edifact/element_reader.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "edifact/segment_parse.hpp"

namespace remitconv {
namespace {

TEST(ElementValue, ReadsALayoutElementAsTheElementReadersDo) {
  struct Case {
    std::string segment;
    std::int32_t element;
    std::string text;
    Position start;
  };
  const std::vector<Case> cases = {
      {"MOA+9:100.50:EUR'", 2, "100.50", 6},
      {"MOA+9:100.50:EUR'", 3, "EUR", 13},
      {"FII+BF+123:A?+B?'C+BIC'", 2, "123", 7},
      {"FII+BF+123:A?+B?'C+BIC'", 3, "A+B'C", 11},  // releases resolved, positions in bytes
      {"FII+BF+123:A?+B?'C+BIC'", 6, "BIC", 19},    // "+" passes over the data element's rest
      {"FII+BF+123+BIC'", 3, "", 10},               // a component absent: empty at the "+"
      {"DTM+203'", 2, "", 7},                       // after the terminator: empty at it
      {"DTM+203:20040712", 2, "20040712", 8},       // the input ends inside the element
  };
  for (const Case& c : cases) {
    const SegmentLayout layout = layoutOfTag(c.segment.substr(0, 3));
    const ElementValue value = elementValue(c.segment, 0, layout, c.element);
    EXPECT_EQ(value.text, c.text) << c.segment << " " << c.element;
    EXPECT_EQ(value.start, c.start) << c.segment << " " << c.element;
  }
}

// Every element of the parse's image is the reader's value, cut or padded to its slot.
template <typename Image>
void expectTheParseKeepsTheReadersValues(const std::string& text) {
  const SegmentLayout layout = layoutOfTag(text.substr(0, 3));
  Image image;
  ASSERT_FALSE(parseSegment<Image>(text, 0, image).failed) << text;
  for (std::int32_t k = 1; k <= elementCount(layout); ++k) {
    std::string expected = elementValue(text, 0, layout, k).text;
    expected.resize(static_cast<std::size_t>(elementWidth(layout, k)), ' ');
    const std::string_view kept(image.text.data() + elementOffset(layout, k),
                                static_cast<std::size_t>(elementWidth(layout, k)));
    EXPECT_EQ(kept, expected) << text << " " << k;
  }
}

TEST(ElementValue, NamesTheValuesTheParseKeeps) {
  expectTheParseKeepsTheReadersValues<FiiImage>(
      "FII+BF+FR7630004000031234567890143:JEAN?+FILS+CRLYFRPPXXX:25:5::::LCL:LYON+FR'");
  expectTheParseKeepsTheReadersValues<FiiImage>("FII+OR+123++FR'");
  expectTheParseKeepsTheReadersValues<NadImage>(
      "NAD+BE+++A VERY LONG NAME THAT IS CUT TO THE THIRTY FIVE CHARACTERS:SECOND+STREET'");
  expectTheParseKeepsTheReadersValues<MoaImage>("MOA+9:1?:5:EUR'");
}

// A segment of the image's layout whose values (empty, short, or longer than their slots)
// hold a release character before a third of their characters, each releasing a service
// character or another "?".
template <typename Image>
std::string segmentFullOfReleases(std::string_view tag, std::mt19937& random) {
  static constexpr std::string_view kReleased = "'+:?";
  static constexpr std::string_view kPlain = "AZ09 .";
  std::string text(tag);
  text += '+';
  const auto& layout = Image::kLayoutTable;
  for (std::int32_t k = 0; k < Image::kElementCount; ++k) {
    const auto width = static_cast<std::uint32_t>(layout[static_cast<std::size_t>(k)].width);
    const std::uint32_t length = random() % (width + 6);
    for (std::uint32_t i = 0; i < length; ++i) {
      if (random() % 3 == 0) {
        text += '?';
        text += kReleased[random() % kReleased.size()];
      } else {
        text += kPlain[random() % kPlain.size()];
      }
    }
    text += k + 1 == Image::kElementCount
                ? '\''
                : static_cast<char>(layout[static_cast<std::size_t>(k)].terminator);
  }
  return text;
}

// Values with release characters are copied into their slots run by run between the
// releases: each slot holds the reader's value, cut or padded, and each cut one is noted.
template <typename Image>
void expectReleasedValuesKept(std::string_view tag, std::mt19937& random) {
  for (int round = 0; round < 500; ++round) {
    const std::string text = segmentFullOfReleases<Image>(tag, random);
    expectTheParseKeepsTheReadersValues<Image>(text);
    const SegmentLayout layout = layoutOfTag(tag);
    Image image;
    parseSegment<Image>(text, 0, image);
    for (std::int32_t k = 1; k <= elementCount(layout); ++k) {
      const bool cut = elementValue(text, 0, layout, k).text.size() >
                       static_cast<std::size_t>(elementWidth(layout, k));
      EXPECT_EQ((image.cut >> (k - 1)) & 1U, cut ? 1U : 0U) << text << " " << k;
    }
  }
}

TEST(ElementValue, TheParseKeepsValuesFullOfReleases) {
  std::mt19937 random(20261219);
  expectReleasedValuesKept<FiiImage>("FII", random);
  expectReleasedValuesKept<NadImage>("NAD", random);
  expectReleasedValuesKept<RffImage>("RFF", random);
  expectReleasedValuesKept<MoaImage>("MOA", random);
}

TEST(ElementPlace, CountsTheUnreleasedSeparatorsBeforeAByte) {
  const std::string text = "MOA+9:1?:2:EUR+X'";
  struct Case {
    Position byte;
    ElementPlace place;
    std::int32_t element;  // in MOA's layout, 0 beyond it
  };
  const std::vector<Case> cases = {
      {4, {1, 1}, 1}, {6, {1, 2}, 2}, {8, {1, 2}, 2}, {11, {1, 3}, 3}, {15, {2, 1}, 0}};
  for (const Case& c : cases) {
    const ElementPlace place = elementPlaceAt(text, 0, c.byte);
    EXPECT_EQ(place.dataElement, c.place.dataElement) << c.byte;
    EXPECT_EQ(place.component, c.place.component) << c.byte;
    EXPECT_EQ(layoutElementOf(moaLayout, place), c.element) << c.byte;
  }
}

TEST(DataElementText, GivesTheRawFirstComponentOfADataElement) {
  const std::string unb = "UNB+UNOC:3+SENDER:ZZ+BANK+061016:1200+REF?+1+X'";
  EXPECT_EQ(dataElementText(unb, 0, static_cast<Position>(unb.size()), 1), "UNOC");
  EXPECT_EQ(dataElementText(unb, 0, static_cast<Position>(unb.size()), 5), "REF?+1");
  EXPECT_EQ(dataElementText(unb, 0, static_cast<Position>(unb.size()), 9), "");
  EXPECT_EQ(dataElementText("UNB+A+B", 0, 7, 2), "B");  // the input ends inside it
}

}  // namespace
}  // namespace remitconv
