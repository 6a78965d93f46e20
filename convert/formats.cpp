#include "convert/formats.hpp"

#include <array>
#include <limits>

#include "afb/afb160.hpp"
#include "afb/afb320.hpp"
#include "afb/field_names.hpp"
#include "pain/pain_rules.hpp"

namespace remitconv {

namespace {

using enum FieldRule;

constexpr std::string_view kAfb320Payment[] = {"04", "05"};
constexpr std::string_view kAfb160Payment[] = {"06"};

constexpr FieldCheck kAfb320Checks[] = {
    {3, 4, kDate, ""},
    {3, 20, kDate, ""},
    {3, 11, kNotBlank, "the ordering account"},
    {3, 11, kAccount, ""},
    {3, 12, kAccountCurrency, ""},
    {3, 5, kNotBlank, "the ordering party's name"},
    {3, 21, kIsoCurrency, ""},
    {3, 9, kBic, ""},
    {4, 5, kNotBlank, "the beneficiary's account"},
    {4, 5, kAccount, ""},
    {4, 6, kNotBlank, "the beneficiary's name"},
    {4, 9, kNotBlank, "the beneficiary's country"},
    {4, 9, kCountry, ""},
    {5, 7, kNotBlank, "the bank's country"},
    {5, 7, kCountry, ""},
    {5, 6, kBic, ""},
};

constexpr FieldCheck kAfb160Checks[] = {
    {3, 7, kDate, ""},
    {3, 8, kNotBlank, "the ordering party's name"},
    {3, 18, kCodeDigits, "bank code"},
    {3, 14, kCodeDigits, "branch code"},
    {3, 15, kRibAccount, ""},
    {6, 13, kCodeDigits, "bank code"},
    {6, 9, kCodeDigits, "branch code"},
    {6, 10, kRibAccount, ""},
    {6, 6, kNotBlank, "the beneficiary's name"},
};

// pain.001 has no fixed records: no layout, no field names.
RecordLayout noLayout(std::int32_t /*recordType*/) {
  return {};
}
std::string_view noFieldName(std::int32_t /*recordType*/, std::int32_t /*field*/) {
  return {};
}

constexpr std::array<OutputFormat, 3> kFormats = {{
    {.key = "afb320",
     .name = "AFB 320",
     .keySuffix = "Afb320",
     .records = {buildHeader320, buildTransaction320, buildTotal320, kAfb320RecordLength},
     .recordsPerPayment = 2,
     .paymentAmountWidth = 14,
     .totalAmountWidth = 18,
     .operationCode = "PI",
     .headerReadsBatchCurrency = true,
     .takesForeignAccounts = true,
     .layout = afb320Layout,
     .fieldName = afb320FieldName,
     .placements = afb320Placements(),
     .order = {.header = "03",
               .payment = kAfb320Payment,
               .total = "08",
               .numbered = true,
               .amount = {4, 13},
               .decimals = {4, 14},
               .totalAmount = {8, 13},
               .currency = {3, 21}},
     .checks = kAfb320Checks,
     .checkedByDefault = true},
    {.key = "afb160",
     .name = "AFB 160",
     .keySuffix = "Afb160",
     .records = {buildHeader160, buildTransaction160, buildTotal160, kAfb160RecordLength, false,
                 KeptElements::kAfb160},
     .recordsPerPayment = 1,
     .paymentAmountWidth = 16,
     .totalAmountWidth = 16,
     .operationCode = "02",
     .headerReadsBatchCurrency = false,
     .takesForeignAccounts = false,
     .layout = afb160Layout,
     .fieldName = afb160FieldName,
     .placements = afb160Placements(),
     .order = {.header = "03",
               .payment = kAfb160Payment,
               .total = "08",
               .numbered = false,
               .amount = {6, 11},
               .decimals = {},
               .totalAmount = {8, 6},
               .currency = {}},
     .checks = kAfb160Checks,
     .checkedByDefault = true},
    {.key = "pain001",
     .name = "pain.001",
     .keySuffix = "Pain001",
     .records = {pain::buildPainHeader, pain::buildPainPayment, pain::buildPainTotal, 0, true},
     .recordsPerPayment = 0,
     .paymentAmountWidth = 18,
     .totalAmountWidth = 18,
     .operationCode = "",
     .headerReadsBatchCurrency = false,
     .takesForeignAccounts = true,
     .layout = noLayout,
     .fieldName = noFieldName,
     .placements = {},
     .order = {},
     .checks = {},
     .checkedByDefault = false},
}};

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ConversionMode readConversionMode(const char* text) {
  constexpr ConversionMode kLargest = std::numeric_limits<ConversionMode>::max();
  while (isWhiteSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  ConversionMode value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const ConversionMode digit = *text - '0';
    value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
  }
  return negative ? -value : value;
}

std::span<const OutputFormat> outputFormats() {
  return kFormats;
}

const OutputFormat& formatForMode(ConversionMode mode) {
  return mode == 0 ? kFormats[0] : kFormats[1];
}

const OutputFormat* formatOfKey(std::string_view key) {
  for (const OutputFormat& format : kFormats) {
    if (format.key == key) return &format;
  }
  return nullptr;
}

const OutputFormat& afb320() {
  return kFormats[0];
}

const OutputFormat& afb160() {
  return kFormats[1];
}

const RecordFormat& afb320Format() {
  return kFormats[0].records;
}

const RecordFormat& afb160Format() {
  return kFormats[1].records;
}

ConversionResult convertToFormat(const OutputFormat& format, const char* outputPath,
                                 const char* inputPath, std::FILE* reasons) {
  return convert(outputPath, inputPath, format.records, systemFileCalls(), reasons);
}

ConversionResult convertToAfb320(const char* outputPath, const char* inputPath,
                                 std::FILE* reasons) {
  return convertToFormat(afb320(), outputPath, inputPath, reasons);
}

ConversionResult convertToAfb160(const char* outputPath, const char* inputPath,
                                 std::FILE* reasons) {
  return convertToFormat(afb160(), outputPath, inputPath, reasons);
}

}  // namespace remitconv
