// remitconv-pain001's conversion: the PAYMUL interchange walked with the converter's own
// reader, walk and rules, then written as an ISO 20022 pain.001 credit transfer initiation
// (one group header, a PmtInf per batch of every message, a CdtTrfTxInf per payment), in
// UTF-8, under a temporary name beside the output, renamed over it only when whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "convert/file_access.hpp"
#include "convert/outcome.hpp"
#include "convert/walk.hpp"

namespace remitconv::pain {

enum class Schema : std::uint8_t { k09, k03 };  // pain.001.001.09, pain.001.001.03

// What the ordering party asks of its bank for every batch, when it asks: one booking for
// the batch or one per payment (BtchBookg), the batches' priority (InstrPrty) and category
// purpose (CtgyPurp).
enum class Booking : std::uint8_t { kUnasked, kBatch, kEachPayment };
enum class Priority : std::uint8_t { kUnasked, kNormal, kHigh };

struct Options {
  Schema schema = Schema::k09;
  bool sepa = false;     // every payment a SEPA credit transfer, and the file marked so
  bool instant = false;  // SEPA batches as instant credit transfers (LclInstrm INST)
  Booking booking = Booking::kUnasked;
  Priority priority = Priority::kUnasked;
  std::string categoryPurpose{};  // every batch's CtgyPurp/Cd, when asked: a code of the list
};

// The walk remitconv-pain001 makes before it writes (pain.001.001.09 without --sepa), with
// every rule of the builders and of the values its writer reads beyond them: the result,
// and in `state` where and why it stopped. No file is read or written.
ConversionResult walkAsWritten(std::string_view input, WalkState& state);

// What pain.001 takes from a payment's group beyond its amount, accounts and names, as the
// checker's payment list shows it: the references by their qualifiers, the creditor
// reference, the payment details, the documents settled ("CINV INV-1 60.50 EUR; ..."), who
// bears the charges (the payment's FCA, else its batch's) and the ultimate parties' names.
struct PaymentDetails {
  std::string endToEndId;
  std::string instructionId;
  std::string creditorReference;
  std::string remittance;
  std::string documents;
  std::string chargeBearer;
  std::string ultimateDebtor;
  std::string ultimateCreditor;
};

// The details of the payment whose group runs from its SEQ at `seq` to `groupEnd`, in the
// batch whose LIN stands at `lin`; `currency` is the payment's, for a document without one.
PaymentDetails paymentDetails(std::string_view input, Position lin, Position seq, Position groupEnd,
                              std::string_view currency);

// The result codes and their meanings are the converter's; the reason of any result but 0
// goes to `reasons`, one line, when given. The file is replaced whole, through `files`.
ConversionResult convertToPain001(const char* outputPath, const char* inputPath,
                                  const Options& options, std::FILE* reasons = nullptr,
                                  const FileCalls& files = systemFileCalls());

}  // namespace remitconv::pain
