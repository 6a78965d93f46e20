// The rules a pain.001 payment must meet before it is written, and the builders the walk
// calls for it: the money, account, date, name and order rules of the AFB formats, without
// their field widths, record numbers or one currency per file. The builders write no bytes
// (the writer of convert/pain_conversion.cpp does, from the images and the input); they refuse as
// the AFB builders do, so that the walk reports a refusal alike.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "rules/bank_accounts.hpp"
#include "rules/builder_checks.hpp"
#include "rules/output_format.hpp"
#include "rules/record_builders.hpp"

namespace remitconv::pain {

// Whether an IBAN's country takes part in SEPA credit transfers (the EEA, and Andorra,
// Albania, Gibraltar, Moldova, Monaco, Montenegro, North Macedonia, San Marino, Switzerland,
// the United Kingdom and the Vatican).
bool isSepaCountry(std::string_view country);

// An account as pain.001 writes it: an IBAN as given; a French RIB whose key holds as its
// IBAN (FR, or MC when the FII's country is MC; the key worked out for a RIB given without
// one); any other value as given (Othr/Id).
struct PainAccount {
  Refusal refusal = Refusal::kNone;
  bool iban = false;
  std::array<char, kLongestIban> bytes{};
  std::size_t length = 0;
  std::string_view text() const { return {bytes.data(), length}; }
};

// The account of an FII by the converter's account rules (IBAN check digits and registry,
// RIB keys, capitals): a value shaped as a RIB (in either case) must be one in capitals whose
// key holds, and so must every account that is not an IBAN where the account is domestic
// (the party's country FR or MC).
PainAccount painAccount(const FiiImage& fii, bool domestic);

// The currency of the payment: its MOA's, else its batch total's.
std::string_view paymentCurrency(const SegmentImages& images);

// The most a SEPA credit transfer may carry: 999,999,999.99 EUR.
bool isWithinSepaCeiling(const ExactAmount& amount);

// Whether a payment's amount may be a SEPA credit transfer's: in euros, with at most 2
// decimals, of at most 999,999,999.99 (its accounts must also be IBANs of SEPA countries).
// currency is the payment's (paymentCurrency) and value its amount as minorUnitAmount took
// it in that currency.
bool isSepaAmount(const MoaImage& moa, std::string_view currency, const ExactAmount& value);
bool isSepaAccount(const FiiImage& fii);
bool isSepaAccount(const PainAccount& account);

// Whether a value is an ISO 11649 creditor reference: "RF", two check digits and 1 to 21
// letters or digits, whose check holds (the first four characters moved to the end, letters
// as two digits each, A = 10 ... Z = 35, the number modulo 97 is 1); spaces are not counted.
bool isCreditorReference(std::string_view value);

// The clearing systems a bank's branch code (FII 3434) is written for as a clearing system
// member: by the agency that issues the code (FII 3055), or by the bank's country (FII 3207)
// and the code's length. The one table of them; any other branch code with a code list or
// agency names it as a proprietary system.
struct ClearingSystem {
  std::string_view agency;   // 3055 of EDIFACT, empty when none says it
  std::string_view country;  // the bank's
  std::size_t length;        // of the code
  std::string_view code;     // ISO 20022's ExternalClearingSystemIdentification1Code
};
inline constexpr ClearingSystem kClearingSystems[] = {
    {"131", "DE", 8, "DEBLZ"},  // German Bankers' Association: the Bankleitzahl
    {"133", "GB", 6, "GBDSC"},  // UK sort codes
    {"", "US", 9, "USABA"},     // ABA routing numbers
};

// The ISO code of a branch code's clearing system, or empty.
std::string_view clearingSystemOf(std::string_view agency, std::string_view country,
                                  std::string_view branch);

// The kinds of document a payment settles (DOC 1001 of UN/EDIFACT's list) that pain.001
// names by a code of its own (DocumentType5Code and DocumentType6Code).
struct DocumentType {
  std::string_view edifact;
  std::string_view code;
};
inline constexpr DocumentType kDocumentTypes[] = {
    {"380", "CINV"},  // commercial invoice
    {"381", "CREN"},  // credit note
    {"383", "DEBN"},  // debit note
};

// pain.001's code of a document kind, or empty for a kind it has none for.
constexpr std::string_view documentTypeOf(std::string_view edifact) {
  for (const DocumentType& type : kDocumentTypes) {
    if (type.edifact == edifact) return type.code;
  }
  return {};
}

// Whether a value is an ISO 17442 legal entity identifier: 18 letters or digits and two check
// digits, the whole (letters as two digits each) modulo 97 being 1.
bool isLei(std::string_view value);

// Whether a reference breaks the EPC's rule for identifiers: it begins or ends with "/" or
// holds "//".
bool breaksSepaSlashRule(std::string_view reference);

// The builders of pain.001.001.09 without --sepa, as the checker explains a conversion.
bool buildPainHeader(const SegmentImages& images, BuilderState& state, BuiltRecords& records);
bool buildPainPayment(const SegmentImages& images, BuilderState& state, BuiltRecords& records);
bool buildPainTotal(const SegmentImages& images, BuilderState& state, BuiltRecords& records);

// The builders of pain.001: with sepa, every payment must be a SEPA credit transfer; with
// iso9362Bics (pain.001.001.03), a BIC must also keep ISO 9362's location code (its seventh
// character not 0 or 1, its eighth not O), as that schema's pattern wants.
const RecordFormat& painRecords(bool sepa, bool iso9362Bics);
// The builders of a walk that checks nothing: they work out each payment's amount, decimals,
// currency and SEPA-ness as painRecords' do where those take the payment. For a walk that
// only writes what a checking walk took, and for one that only counts.
const RecordFormat& painReplayRecords();

// Whether a BIC may be written: of a BIC's shape, and under iso9362Bics with ISO 9362's
// location code as well.
bool isWritableBic(std::string_view bic, bool iso9362Bics);

// Why a value cannot be written in XML as the decoder reads it: a character XML 1.0 does not
// allow (a control character other than none, U+FFFE or U+FFFF; tab, line feed and carriage
// return too, which would change the value), or, in text read in an ISO 8859 set, a byte
// from 0x80 to 0x9F, which is a control character there: such a file is most likely
// Windows-1252 labelled as ISO 8859.
enum class TextFault : std::uint8_t { kNone, kNotXmlCharacter, kIso8859Control };
TextFault textFault(std::string_view bytes);

// Every element whose text the builders check: the walk must keep each of them.
inline constexpr ElementRead kTextsChecked[] = {
    {ImageName::kFii, 3},      {ImageName::kNad, 10},      {ImageName::kNad, 5},
    {ImageName::kBatchFii, 3}, {ImageName::kBatchNad, 10}, {ImageName::kBatchNad, 5},
    {ImageName::kFii, 2},      {ImageName::kBatchFii, 2},  {ImageName::kFii, 9},
    {ImageName::kFii, 12},     {ImageName::kFii, 13},      {ImageName::kBgm, 5},
    {ImageName::kRff, 2}};

// The most decimals an amount may state: the finest minor unit of ISO 4217 has 4.
inline constexpr std::int32_t kPainMostDecimals = 9;

// The registry row of pain.001 (remitconv-pain001), with the builders of pain.001.001.09
// without --sepa, as the checker explains a conversion. It writes no fixed records: its
// records vary in length and its writer reads the images beyond its builders, so the walk
// keeps every element any format reads.
inline constexpr OutputFormat kPain001Format = {
    .key = "pain001",
    .name = "pain.001",
    .keySuffix = "Pain001",
    .records = {.buildHeader = buildPainHeader,
                .buildTransaction = buildPainPayment,
                .buildTotal = buildPainTotal,
                .recordLength = 0,
                .severalBatches = true},
    .mode = ModeChoice::kNone,
    .paymentAmountWidth = static_cast<std::int32_t>(kMoaAmountWidth),
    .totalAmountWidth = static_cast<std::int32_t>(kMoaAmountWidth),
    .mostDecimals = kPainMostDecimals,
    .takesForeignAccounts = true,
    .checkedByDefault = false,
    .fixed = nullptr,
    .needsAPayment = true};

// Whether the time of a message date is one: HHMM of format 203, HHMMSS of 204 (none for
// 102 or a blank format).
bool hasValidTime(const DtmImage& dtm);

// The value of an amount refused or not: the decimal text of an exact amount with exactly
// `decimals` decimals ("100.50", "1000", "1.500").
std::string amountWithDecimals(const ExactAmount& amount, std::int32_t decimals);

}  // namespace remitconv::pain
