// What the walk and every format's builders share: the records one builder call hands
// over, why a call refused, the few values the builders keep from one call to the next,
// and the row a format gives the walk (its three builders, its record length, the elements
// it reads). Builders read the segment images and this state only; they know nothing of
// files or of the walk.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "edifact/image_names.hpp"
#include "edifact/segment_images.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/bank_characters.hpp"
#include "rules/number_forms.hpp"
#include "rules/refusal.hpp"

namespace remitconv {

// The most bytes one builder call fills: two records of 320 bytes (AFB 320's 04 and 05).
// The walk offers this much room at the end of its output buffer for every call.
inline constexpr std::int32_t kMaxRecordsPerCall = 2;
inline constexpr std::size_t kMaxRecordBytes = 320;
inline constexpr std::size_t kMaxBuiltBytes =
    static_cast<std::size_t>(kMaxRecordsPerCall) * kMaxRecordBytes;

// What a payment's builder worked out besides its records, handed over with them so that
// an observer (pain.001's writer) does not work it out again: the amount's value in the
// currency's minor unit and its decimals, and its currency as the MOA gives it. Filled by
// the builders of formats that write no fixed records.
struct WorkedOutPayment {
  ExactAmount amount;
  std::int32_t decimals;
  std::string_view currency;  // in the images, as they stand for the call
  bool sepa = false;          // pain.001's: a SEPA credit transfer, as far as the payment goes
  // pain.001's: the creditor's account as written (an IBAN, or another account as it stands),
  // its first accountLength bytes; set only with them.
  std::array<char, kLongestIban> account;
  std::size_t accountLength = 0;
  bool iban = false;
  std::string_view accountText() const { return {account.data(), accountLength}; }
};

// The records one builder call gives, in the order they are written: into bytes, which are
// the call's own or, where the caller offers them, room at the end of its output buffer, so
// that the records need not be copied there.
struct BuiltRecords {
  BuiltRecords() = default;
  explicit BuiltRecords(std::span<char, kMaxBuiltBytes> room) : bytes(room) {}
  BuiltRecords(const BuiltRecords&) = delete;  // bytes may point into the object itself
  BuiltRecords& operator=(const BuiltRecords&) = delete;
  ~BuiltRecords() = default;

  std::array<char, kMaxBuiltBytes> own;
  std::span<char, kMaxBuiltBytes> bytes{own};
  std::int32_t count = 0;
  Refusal refusal = Refusal::kNone;
  // The element refused, where the refusal alone does not tell which (refusedElement
  // gives it otherwise).
  ElementRead fault{};
  // Filled by the payment builders of formats that write no fixed records; left unset by
  // the others, so that the builders of fixed records pay nothing for it.
  WorkedOutPayment payment;
};

// What a format of numbered fixed records keeps between calls: the number of the last
// record handed over, its digits as last written (counted on in place from one payment to
// the next, worked out anew when the number was set to another), and the header's record,
// from which the total is made.
struct FixedRecordState {
  std::int32_t recordNumber = 1;
  std::array<char, 6> digits{};
  std::int32_t digitsOf = -1;
  std::array<char, kMaxRecordBytes> header{};
};

// What a format of several batches (pain.001) keeps from one batch to the next: the sum of
// the interchange's payments and the most decimals any of them states, the most decimals of
// the batch's payments, and the batch's currency as its total or its first payment gives it.
struct BatchesState {
  ExactAmount sum{};
  std::int32_t decimals = 0;
  std::int32_t batchDecimals = 0;
  std::array<char, 3> batchCurrency{};  // NUL bytes until known
  bool sepaAccount = false;             // pain.001's: the batch's account is a SEPA IBAN
  bool sepaBatchTexts = false;  // pain.001's: the batch's name and order number passed SEPA's look
};

// Writes text that is not ASCII in the SEPA character set, cut to out's size, and gives its
// length: given by the programs that write SEPA text (its transliteration needs a library
// the AFB converter does without), with the interchange's syntax identifier (UNB 1.1).
using SepaWriting = std::size_t (*)(std::string_view bytes, std::string_view syntax,
                                    std::span<char> out);

// What the builders keep between calls.
struct BuilderState {
  FixedRecordState fixed;                      // the numbered fixed-record formats' own
  BatchesState batches;                        // the formats of several batches' own
  SepaWriting sepaWriting = nullptr;           // none: non-ASCII text is taken as it stands
  std::string_view syntax;                     // UNB 1.1 of the interchange, in the input
  ExactAmount paymentSum{};                    // the values of the payment amounts written so far
  TextCharset charset = TextCharset::kLatin1;  // the interchange's, as its UNB declares it
};

// A builder fills records from the images; false means it refused, with the reason in
// records.refusal and no record handed over.
using RecordBuilder = bool (*)(const SegmentImages& images, BuilderState& state,
                               BuiltRecords& records);

// Marks a call as refused: no record is handed over.
inline bool refuse(BuiltRecords& records, Refusal why, ElementRead fault = {}) {
  records.count = 0;
  records.refusal = why;
  records.fault = fault;
  return false;
}

// What the walk builds records with: the three builders of a format, its record length
// (0 for a format whose records vary in length), whether one file holds several batches,
// and the elements its builders read. A file of one batch (AFB) refuses a LIN or UNH before
// a payment's SEQ; a file of several has a header and a total per batch group, of every
// message of the interchange. kWhatAnyFormatReads: the walk keeps what any format reads.
struct RecordFormat {
  RecordBuilder buildHeader;
  RecordBuilder buildTransaction;
  RecordBuilder buildTotal;
  std::int32_t recordLength;
  bool severalBatches = false;
  const KeptElements* kept = &kWhatAnyFormatReads;
};

}  // namespace remitconv
