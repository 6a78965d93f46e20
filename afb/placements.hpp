// Where every field the builders fill comes from: one table per record layout, listing for
// each placement the field, the image and element its value comes from, the characters it
// takes and how it is made (copied, converted as an amount or a date, cut from the RIB, a
// literal). The builders place their fields from these tables, the walk keeps in the
// images only the elements the tables (and the builders' checks) read, and the checker
// derives its warnings about cut values from them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "afb/record_layouts.hpp"
#include "edifact/image_names.hpp"
#include "edifact/segment_images.hpp"
#include "rules/builder_checks.hpp"

namespace remitconv {

enum class How : std::int32_t {
  kLiteral,       // the literal, `takes` characters of it
  kCopy,          // the element's first `takes` characters: its text, cut or padded
  kText,          // the same copy of free text (an order number, a reference, a bank's
                  // name), its slot written in bank characters
  kCode,          // the same copy of a code that the field abridges by design (a first letter)
  kBlank,         // `takes` spaces
  kDate,          // the element's first 8 characters, a CCYYMMDD date the builder checked
  kShortDate,     // that date as day, month and the year's last digit
  kAmount,        // the amount of the element as digits of the field's width
  kDecimals,      // the number of decimals of that amount, one digit
  kRibBank,       // the account's RIB, characters 1-5
  kRibBranch,     // characters 6-10
  kRibAccount,    // characters 11-21
  kRecordNumber,  // AFB 320: the running number, six digits
  kName,          // the party's name: the FII's holder, else the NAD's name (2.2, 4.1, 3.1),
                  // in bank characters
  kAccount,       // the account as written: an IBAN or a RIB without its spaces
};

// When a placement applies: always, or by the beneficiary's bank in the FII (record 05).
enum class When : std::int32_t {
  kAlways,
  kBankByBic,           // FII 3.2 is "25" and 3.3 is "5" or "17": the BIC in 3.1
  kBankByBranch,        // otherwise, when FII 3.4 is given: the name and the branch number
  kBankByPlace,         // otherwise: the place
  kCountryOfBank,       // FII 4 is given
  kCountryOfAddress,    // it is not: the NAD's country
  kNadCountryGiven,     // NAD 24 is given (the beneficiary's country in record 04)
  kNadCountryBlank,     // it is not: the FII's country
  kExecutionDateGiven,  // the batch has a DTM+203: the header writes its date
  kNoExecutionDate,     // it has none: the header writes the message date
};

struct Placement {
  std::int32_t field;
  How how;
  ImageName image = ImageName::kNone;
  std::int32_t element = 0;  // in the image's layout, from 1
  std::int32_t takes = 0;    // characters that reach the field
  When when = When::kAlways;
  std::string_view literal = {};
};

// The placements of one record layout, in the order the builder makes them; a later one may
// write over an earlier one (record 05 field 5). Record 08 of AFB 320 starts as a copy of
// the header record.
struct RecordPlacements {
  std::int32_t recordType;
  std::span<const Placement> placements;
};

// The placement table of one record type: the record, its layout, and its placements, known
// when compiling, so that the copies they become take their widths and offsets from it.
template <std::size_t N>
struct PlacementTable {
  std::int32_t recordType;
  RecordLayout layout;
  std::array<Placement, N> placements;
};

// Spelled out for compilers that deduce no aggregate's arguments.
template <std::size_t N>
PlacementTable(std::int32_t, RecordLayout, std::array<Placement, N>) -> PlacementTable<N>;

template <std::size_t N>
constexpr RecordPlacements recordOf(const PlacementTable<N>& table) {
  return {table.recordType, table.placements};
}

namespace placements {

using enum How;
using enum ImageName;
using enum When;

// AFB 320 record 03, the header.
inline constexpr PlacementTable kAfb320Header{3, afb320Layout(3),
                                              std::to_array<Placement>({
                                                  {1, kLiteral, kNone, 0, 2, kAlways, "03"},
                                                  {2, kLiteral, kNone, 0, 2, kAlways, "PI"},
                                                  {3, kLiteral, kNone, 0, 6, kAlways, "000001"},
                                                  {4, kDate, kDtm, 2, 8},
                                                  {5, kName, kBatchFii, 3, 35},
                                                  {8, kText, kBgm, 5, 16},
                                                  {9, kCopy, kBatchFii, 6, 11},
                                                  {10, kLiteral, kNone, 0, 1, kAlways, "0"},
                                                  {11, kAccount, kBatchFii, 2, 34},
                                                  {12, kCopy, kBatchFii, 5, 3},
                                                  {18, kLiteral, kNone, 0, 1, kAlways, "1"},
                                                  {19, kLiteral, kNone, 0, 1, kAlways, "1"},
                                                  {20, kDate, kBatchDtm, 2, 8, kExecutionDateGiven},
                                                  {20, kDate, kDtm, 2, 8, kNoExecutionDate},
                                                  {21, kCopy, kBatchMoa, 3, 3},
                                              })};

// AFB 320 record 04, the payment.
inline constexpr PlacementTable kAfb320Payment{4, afb320Layout(4),
                                               std::to_array<Placement>({
                                                   {1, kLiteral, kNone, 0, 2, kAlways, "04"},
                                                   {2, kLiteral, kNone, 0, 2, kAlways, "PI"},
                                                   {3, kRecordNumber, kNone, 0, 6},
                                                   {4, kLiteral, kNone, 0, 1, kAlways, "0"},
                                                   {5, kAccount, kFii, 2, 34},
                                                   {6, kName, kFii, 3, 35},
                                                   {9, kCopy, kNad, 24, 2, kNadCountryGiven},
                                                   {9, kCopy, kFii, 14, 2, kNadCountryBlank},
                                                   {10, kText, kRff, 2, 16},
                                                   {11, kLiteral, kNone, 0, 1, kAlways, "T"},
                                                   {13, kAmount, kPaymentMoa, 2, 14},
                                                   {14, kDecimals, kPaymentMoa, 2, 1},
                                               })};

// AFB 320 record 05, the beneficiary's bank: by its BIC; or by its name with its branch
// number over the name's first 17 characters; or by its place, which covers the whole name,
// so that the name is not placed then. Its country comes from the FII, else from the NAD.
inline constexpr PlacementTable kAfb320Bank{5, afb320Layout(5),
                                            std::to_array<Placement>({
                                                {1, kLiteral, kNone, 0, 2, kAlways, "05"},
                                                {2, kLiteral, kNone, 0, 2, kAlways, "PI"},
                                                {3, kRecordNumber, kNone, 0, 6},
                                                {6, kCopy, kFii, 6, 11, kBankByBic},
                                                {5, kText, kFii, 12, 35, kBankByBranch},
                                                {5, kText, kFii, 9, 17, kBankByBranch},
                                                {5, kText, kFii, 13, 70, kBankByPlace},
                                                {7, kCopy, kFii, 14, 2, kCountryOfBank},
                                                {7, kCopy, kNad, 24, 2, kCountryOfAddress},
                                            })};

// AFB 320 record 08, the total, over a copy of the header record.
inline constexpr PlacementTable kAfb320Total{8, afb320Layout(8),
                                             std::to_array<Placement>({
                                                 {1, kLiteral, kNone, 0, 2, kAlways, "08"},
                                                 {2, kLiteral, kNone, 0, 2, kAlways, "PI"},
                                                 {3, kRecordNumber, kNone, 0, 6},
                                                 {5, kBlank, kNone, 0, 140},
                                                 {8, kBlank, kNone, 0, 11},
                                                 {14, kBlank, kNone, 0, 49},
                                                 {13, kAmount, kBatchMoa, 2, 18},
                                             })};

// AFB 160 record 03, the header.
inline constexpr PlacementTable kAfb160Header{3, afb160Layout(3),
                                              std::to_array<Placement>({
                                                  {1, kLiteral, kNone, 0, 2, kAlways, "03"},
                                                  {2, kLiteral, kNone, 0, 2, kAlways, "02"},
                                                  {7, kShortDate, kDtm, 2, 5},
                                                  {8, kName, kBatchFii, 3, 24},
                                                  {9, kText, kBgm, 5, 7},
                                                  {12, kLiteral, kNone, 0, 1, kAlways, "E"},
                                                  {14, kRibBranch, kBatchFii, 2, 5},
                                                  {15, kRibAccount, kBatchFii, 2, 11},
                                                  {18, kRibBank, kBatchFii, 2, 5},
                                              })};

// AFB 160 record 06, the payment.
inline constexpr PlacementTable kAfb160Payment{6, afb160Layout(6),
                                               std::to_array<Placement>({
                                                   {1, kLiteral, kNone, 0, 2, kAlways, "06"},
                                                   {2, kLiteral, kNone, 0, 2, kAlways, "02"},
                                                   {5, kText, kRff, 2, 12},
                                                   {6, kName, kFii, 3, 24},
                                                   {9, kRibBranch, kFii, 2, 5},
                                                   {10, kRibAccount, kFii, 2, 11},
                                                   {11, kAmount, kPaymentMoa, 2, 16},
                                                   {12, kText, kRff, 2, 31},
                                                   {13, kRibBank, kFii, 2, 5},
                                               })};

// AFB 160 record 08, the total.
inline constexpr PlacementTable kAfb160Total{8, afb160Layout(8),
                                             std::to_array<Placement>({
                                                 {1, kLiteral, kNone, 0, 2, kAlways, "08"},
                                                 {2, kLiteral, kNone, 0, 2, kAlways, "02"},
                                                 {6, kAmount, kBatchMoa, 2, 16},
                                             })};

inline constexpr RecordPlacements kAfb320[] = {recordOf(kAfb320Header), recordOf(kAfb320Payment),
                                               recordOf(kAfb320Bank), recordOf(kAfb320Total)};
inline constexpr RecordPlacements kAfb160[] = {recordOf(kAfb160Header), recordOf(kAfb160Payment),
                                               recordOf(kAfb160Total)};

}  // namespace placements

// Every record layout a builder fills, in the order of the file.
constexpr std::span<const RecordPlacements> afb320Placements() {
  return placements::kAfb320;
}
constexpr std::span<const RecordPlacements> afb160Placements() {
  return placements::kAfb160;
}

// The elements of an image that a format's placements read, and the checks of the builders
// and the walk: AFB 320 reads the bank's identity (BICs, the bank's and the beneficiary's
// countries), AFB 160 reads RIBs only.
constexpr KeptElements keptBy(std::span<const RecordPlacements> records, bool bankIdentity) {
  KeptElements kept = checkedElements(bankIdentity);
  for (const RecordPlacements& record : records) {
    for (const Placement& placement : record.placements) {
      if (placement.image != ImageName::kNone) kept.keep({placement.image, placement.element});
    }
  }
  return kept;
}
inline constexpr KeptElements kAfb320Kept = keptBy(afb320Placements(), true);
inline constexpr KeptElements kAfb160Kept = keptBy(afb160Placements(), false);

// Whether a placement's condition holds for the images: record 05 names the beneficiary's
// bank by its BIC when the FII gives code list 25 and agency 5, otherwise by its name,
// over which stands its branch number when given, else its place; the bank's country is
// the FII's when given, else the NAD's.
inline bool whenHolds(When when, const SegmentImages& images) {
  const FiiImage& fii = images.fiiImage;
  const bool byBic = namesBankByBic(fii);
  switch (when) {
    case When::kAlways:
      return true;
    case When::kBankByBic:
      return byBic;
    case When::kBankByBranch:
      return !byBic && fii.element<9>().front() != ' ';
    case When::kBankByPlace:
      return !byBic && fii.element<9>().front() == ' ';
    case When::kCountryOfBank:
      return fii.element<14>().front() != ' ';
    case When::kCountryOfAddress:
      return fii.element<14>().front() == ' ';
    case When::kNadCountryGiven:
      return images.nadImage.element<24>().front() != ' ';
    case When::kNadCountryBlank:
      return images.nadImage.element<24>().front() == ' ';
    case When::kExecutionDateGiven:
      return hasExecutionDate(images.batchDtmImage);
    case When::kNoExecutionDate:
      return !hasExecutionDate(images.batchDtmImage);
  }
  return false;
}

// Every condition at once: bit w set when When{w} holds, as whenHolds tells it. A record
// whose placements have several conditions looks them up here, read once.
inline std::uint32_t conditionsHolding(const SegmentImages& images) {
  const FiiImage& fii = images.fiiImage;
  const bool byBic = namesBankByBic(fii);
  const bool branch = fii.element<9>().front() != ' ';
  const bool bankCountry = fii.element<14>().front() != ' ';
  const bool nadCountry = images.nadImage.element<24>().front() != ' ';
  const bool executionDate = hasExecutionDate(images.batchDtmImage);
  const auto bit = [](When when, bool holds) {
    return holds ? std::uint32_t{1} << static_cast<unsigned>(when) : 0U;
  };
  return bit(When::kAlways, true) | bit(When::kBankByBic, byBic) |
         bit(When::kBankByBranch, !byBic && branch) | bit(When::kBankByPlace, !byBic && !branch) |
         bit(When::kCountryOfBank, bankCountry) | bit(When::kCountryOfAddress, !bankCountry) |
         bit(When::kNadCountryGiven, nadCountry) | bit(When::kNadCountryBlank, !nadCountry) |
         bit(When::kExecutionDateGiven, executionDate) |
         bit(When::kNoExecutionDate, !executionDate);
}

// Whether a placement applies to a record built from these images.
bool placementApplies(const Placement& placement, const SegmentImages& images);

}  // namespace remitconv
