// The placement tables: every placement fits its field and reads an element that exists,
// and the walk keeps exactly the elements the tables and the checks read.
#include "afb/placements.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "afb/place_fields.hpp"
#include "afb/record_layouts.hpp"
#include "convert/formats.hpp"
#include "edifact/segment_parse.hpp"

namespace remitconv {
namespace {

TEST(Placements, EachFitsItsFieldAndReadsAnElementThatExists) {
  for (const OutputFormat& format : outputFormats()) {
    if (format.fixed == nullptr) continue;
    for (const RecordPlacements& record : format.fixed->placements) {
      const RecordLayout layout = format.fixed->layout(record.recordType);
      ASSERT_FALSE(layout.empty());
      for (const Placement& p : record.placements) {
        const std::string where = std::to_string(record.recordType) + "." + std::to_string(p.field);
        ASSERT_GE(p.field, 1) << where;
        ASSERT_LE(p.field, layout[0].position) << where;
        EXPECT_GT(p.takes, 0) << where;
        EXPECT_LE(p.takes, layout[static_cast<std::size_t>(p.field)].length) << where;
        if (p.image == ImageName::kNone) {
          EXPECT_EQ(p.element, 0) << where;
          if (p.how == How::kLiteral) {
            EXPECT_EQ(static_cast<std::size_t>(p.takes), p.literal.size()) << where;
          }
          continue;
        }
        const std::string_view element = elementText(SegmentImages{}, p.image, p.element);
        ASSERT_FALSE(element.empty()) << where;
        if (p.how == How::kCopy || p.how == How::kText || p.how == How::kCode) {
          EXPECT_LE(static_cast<std::size_t>(p.takes), element.size()) << where;
        }
      }
    }
  }
}

TEST(Placements, TheWalkKeepsWhatTheTablesAndTheChecksRead) {
  // NAD: the party's qualifier, the unstructured name's first line, the party name and the
  // country.
  EXPECT_EQ(kEveryFormatKept.of(ImageName::kNad), 1u | (1u << 4) | (1u << 9) | (1u << 23));
  EXPECT_EQ(kEveryFormatKept.of(ImageName::kSeq), 0u);
  EXPECT_EQ(kEveryFormatKept.of(ImageName::kLin), 0u);
  EXPECT_EQ(kEveryFormatKept.of(ImageName::kRff), 0b10u);
  EXPECT_EQ(kEveryFormatKept.of(ImageName::kUnh), 0b1010u);  // type and release, checked
  EXPECT_EQ(kEveryFormatKept.of(ImageName::kPaymentMoa), 0b110u);
  // FII: party, account, holder, currency, institution, code list, agency, branch, name,
  // place, country.
  EXPECT_EQ(kEveryFormatKept.of(ImageName::kFii), 0b11100111110111u);
  // The batch's own FII and NAD: party, account, holder, currency, BIC and country; names.
  EXPECT_EQ(kEveryFormatKept.of(ImageName::kBatchFii), 0b10000000110111u);
  EXPECT_EQ(kEveryFormatKept.of(ImageName::kBatchNad), 1u | (1u << 4) | (1u << 9));
  // AFB 160 reads of an FII its party, account and holder, of a NAD its party and names, and of the
  // batch's FII its currency too: no bank, BIC or country.
  EXPECT_EQ(kAfb160Kept.of(ImageName::kFii), 0b111u);
  EXPECT_EQ(kAfb160Kept.of(ImageName::kNad), 1u | (1u << 4) | (1u << 9));
  EXPECT_EQ(kAfb160Kept.of(ImageName::kBatchFii), 0b10111u);
  EXPECT_EQ(kAfb160Kept.of(ImageName::kPaymentMoa), kEveryFormatKept.of(ImageName::kPaymentMoa));
}

// Whether every condition gives the same answer on images that hold every element and on
// images that hold only the elements the walk keeps: a condition reading an element the
// walk does not keep would see it blank.
TEST(Placements, ConditionsReadOnlyTheElementsTheWalkKeeps) {
  const char* const fiis[] = {
      "FII+BF+123:HOLDER:X:EUR+CRLYFRPP:25:5:00031:::LCL:LYON+FR'",
      "FII+BF+123:HOLDER+CRLYFRPP:25:17::::LCL:LYON+FR'",
      "FII+BF+123+CRLYFRPP:25:9:00031:::LCL:LYON'",
      "FII+BF+123+::::::LCL:LYON+'",
  };
  const char* const nads[] = {"NAD+BE+++NAME+STREET+CITY++75001+FR'", "NAD+BE+++NAME'"};
  const char* const dtms[] = {"DTM+203:20040712:102'", "DTM+137:20040712:102'"};
  constexpr When kConditions[] = {
      When::kAlways,          When::kBankByBic,       When::kBankByBranch,
      When::kBankByPlace,     When::kCountryOfBank,   When::kCountryOfAddress,
      When::kNadCountryGiven, When::kNadCountryBlank, When::kExecutionDateGiven,
      When::kNoExecutionDate};
  for (const char* fii : fiis) {
    for (const char* nad : nads) {
      for (const char* dtm : dtms) {
        SegmentImages full;
        SegmentImages kept;
        ASSERT_FALSE(parseSegment(fii, 0, full.fiiImage).failed) << fii;
        ASSERT_FALSE(parseSegment(nad, 0, full.nadImage).failed) << nad;
        ASSERT_FALSE(parseSegment(dtm, 0, full.batchDtmImage).failed) << dtm;
        parseSegment<FiiImage, kEveryFormatKept.of(ImageName::kFii)>(fii, 0, kept.fiiImage);
        parseSegment<NadImage, kEveryFormatKept.of(ImageName::kNad)>(nad, 0, kept.nadImage);
        parseSegment<DtmImage, kEveryFormatKept.of(ImageName::kBatchDtm)>(dtm, 0,
                                                                          kept.batchDtmImage);
        for (const When when : kConditions) {
          EXPECT_EQ(whenHolds(when, full), whenHolds(when, kept))
              << fii << " " << nad << " " << dtm << " condition " << static_cast<int>(when);
          // The placements read every condition at once: the same answers.
          EXPECT_EQ(((conditionsHolding(kept) >> static_cast<unsigned>(when)) & 1U) != 0,
                    whenHolds(when, kept))
              << fii << " " << nad << " " << dtm << " condition " << static_cast<int>(when);
        }
      }
    }
  }
}

TEST(Placements, Record05NamesTheBankOneWay) {
  // By BIC, by name and branch, or by place: exactly one way applies to any FII.
  for (const char* fii :
       {"FII+BF+A+X:25:5", "FII+BF+A+:::B12", "FII+BF+A+::::::N:P", "FII+BF+A+X:25:17:B12"}) {
    SegmentImages images;
    images.fiiImage = {};
    std::string text = std::string(fii) + "'";
    parseSegment<FiiImage>(text, 0, images.fiiImage);
    int ways = 0;
    for (const When when : {When::kBankByBic, When::kBankByPlace}) ways += whenHolds(when, images);
    ways += whenHolds(When::kBankByBranch, images);
    EXPECT_EQ(ways, 1) << fii;
  }
}

// The builders refuse a payment record that holds a control byte by looking only at the
// fields filled with the interchange's text: that must be the answer a look at the whole
// record gives, whichever element holds one and whatever a later placement writes over it
// (record 05's branch number over the bank's name).
template <const auto& table>
void compareControlChecks(const SegmentImages& images, const WorkedOut& worked) {
  std::string record(static_cast<std::size_t>(table.layout[0].length), ' ');
  placeFields<table>(record.data(), images, worked);
  ASSERT_EQ(placedTextHoldsControlByte<table>(record.data()),
            scan::holdsUnprintableByte(record.data(), record.size()))
      << table.recordType << ": " << record;
}

template <typename Image>
void spoil(Image& image, std::mt19937& random) {
  static constexpr char kControls[] = {'\n', '\t', '\x01', '\x1f', '\x7f'};
  image.text[random() % image.text.size()] = kControls[random() % std::size(kControls)];
}

TEST(Placements, TheControlByteCheckOfPlacedTextAgreesWithTheWholeRecord) {
  const char* const fiis[] = {"FII+BF+30004000031234567890143:HOLDER+CRLYFRPPXXX:25:5+FR'",
                              "FII+BF+30004000031234567890143:HOLDER+:::12345:::BANK NAME:CITY'",
                              "FII+BF+30004000031234567890143:HOLDER+::::::BANK NAME:CITY+DE'"};
  std::mt19937 random(20261219);
  for (int round = 0; round < 20000; ++round) {
    SegmentImages images;
    parseSegment(fiis[round % 3], 0, images.fiiImage);
    parseSegment("NAD+BE+++NAME+STREET+CITY++75001+FR'", 0, images.nadImage);
    parseSegment("RFF+CR:INV-1'", 0, images.rffImage);
    parseSegment("MOA+9:12.50:EUR'", 0, images.seqMoaImage);
    switch (random() % 5) {
      case 0:
        spoil(images.fiiImage, random);
        break;
      case 1:
        spoil(images.nadImage, random);
        break;
      case 2:
        spoil(images.rffImage, random);
        break;
      case 3:
        spoil(images.seqMoaImage, random);
        break;
      default:
        break;
    }
    std::string account = "30004000031234567890143";
    std::string name = "HOLDER";
    if (random() % 4 == 0) account[random() % account.size()] = '\t';
    if (random() % 4 == 0) name[random() % name.size()] = '\n';
    const WorkedOut worked{.amount = "00000000001250",
                           .decimals = "2",
                           .ribBank = std::string_view(account).substr(0, 5),
                           .ribBranch = std::string_view(account).substr(5, 5),
                           .ribAccount = std::string_view(account).substr(10, 11),
                           .number = "000002",
                           .name = name,
                           .account = account};
    compareControlChecks<placements::kAfb320Payment>(images, worked);
    compareControlChecks<placements::kAfb320Bank>(images, worked);
    compareControlChecks<placements::kAfb160Payment>(images, worked);
  }
}

}  // namespace
}  // namespace remitconv
