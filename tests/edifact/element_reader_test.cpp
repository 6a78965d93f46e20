// The element reader that the checker's messages, the splitter and the payment list use:
// where a layout element's value stands, and which element holds a byte; it steps as the
// parse does, so that both name the same value.
#include "edifact/element_reader.hpp"

#include <gtest/gtest.h>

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
