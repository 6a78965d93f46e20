#include "convert/stop_reason.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string_view>

#include "rules/bank_accounts.hpp"
#include "rules/builder_checks.hpp"

namespace remitconv {

namespace {

// One line of text built in place: the converter allocates nothing after its input buffer.
struct Line {
  static constexpr std::size_t kCapacity = 1024;
  char text[kCapacity] = {};
  std::size_t used = 0;

  [[gnu::format(printf, 2, 3)]] void add(const char* format, ...) {
    if (used >= kCapacity - 1) return;
    va_list arguments;
    va_start(arguments, format);
    const int wrote = std::vsnprintf(text + used, kCapacity - used, format, arguments);
    va_end(arguments);
    if (wrote > 0) used = std::min(kCapacity - 1, used + static_cast<std::size_t>(wrote));
  }

  // A value from the interchange, in quotes, its control bytes shown as \xNN.
  void value(std::string_view bytes) {
    add("\"");
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f || c == '"' || c == '\\') {
        add("\\x%02X", byte);
      } else {
        add("%c", c);
      }
    }
    add("\"");
  }
};

// The line of a byte of the input, counted from 1.
long long lineOf(std::string_view input, Position position) {
  if (position < 0) return 0;
  const std::size_t end = std::min(static_cast<std::size_t>(position), input.size());
  long long line = 1;
  for (std::size_t i = 0; i < end; ++i) line += input[i] == '\n' ? 1 : 0;
  return line;
}

long long columnOf(std::string_view input, Position position) {
  const std::size_t end = std::min(static_cast<std::size_t>(position), input.size());
  const std::size_t lineStart = input.rfind('\n', end == 0 ? 0 : end - 1);
  return static_cast<long long>(lineStart == std::string_view::npos || end == 0 ? end + 1
                                                                                : end - lineStart);
}

// "line L, column C" of a byte of the input.
void addPlace(Line& line, std::string_view input, Position position) {
  line.add("line %lld, column %lld", lineOf(input, position), columnOf(input, position));
}

std::string_view tagAt(std::string_view input, Position position) {
  if (position < 0 || static_cast<std::size_t>(position) + 3 > input.size()) return "a";
  return input.substr(static_cast<std::size_t>(position), 3);
}

// What was refused, in the terms of the interchange.
void addRefusal(Line& line, const WalkState& s, bool payment) {
  const SegmentImages& images = s.images;
  const MoaImage& moa = payment ? images.seqMoaImage : images.linMoaImage;
  const FiiImage& fii = payment ? images.fiiImage : images.batchFiiImage;
  const std::string_view account = trimmed(fii.element<2>());
  const std::string_view amount = trimmed(moa.element<2>());
  switch (s.report.stop.refusal) {
    case Refusal::kAmountNotPlain:
      line.add("the amount ");
      line.value(amount);
      line.add(" is not a plain number (digits with at most one \".\" or \",\")");
      return;
    case Refusal::kTooManyDecimals:
      line.add("the amount ");
      line.value(amount);
      line.add(" has more than 9 decimals");
      return;
    case Refusal::kAmountTooLarge:
      line.add("the amount ");
      line.value(amount);
      line.add(" does not fit its field");
      return;
    case Refusal::kNotInMinorUnits:
      line.add("the amount ");
      line.value(amount);
      line.add(" is finer than its currency's minor unit");
      return;
    case Refusal::kForeignIban:
      line.add("the IBAN ");
      line.value(account);
      line.add(" is not French or Monegasque: AFB 160 carries French RIBs only; use mode 0");
      return;
    case Refusal::kTotalMismatch:
      line.add("the batch total ");
      line.value(amount);
      line.add(" differs from the sum of the payments");
      return;
    case Refusal::kRecordNumbersExhausted:
      line.add("record numbers would pass 999999: split the batch");
      return;
    case Refusal::kValueCut:
      line.add("an amount, currency or account is longer than its element");
      return;
    case Refusal::kCurrencyMismatch:
      line.add("the currency ");
      line.value(trimmed(moa.element<3>()));
      line.add(" is not the batch's: AFB 320 carries one currency per file");
      return;
    case Refusal::kNotEuro:
      line.add("the currency ");
      line.value(trimmed(moa.element<3>()));
      line.add(" is not EUR: AFB 160 carries euros only; use mode 0");
      return;
    case Refusal::kIbanCheckFails:
      line.add("the IBAN ");
      line.value(account);
      line.add(" fails its check digits: check the account");
      return;
    case Refusal::kNotRib:
      line.add("the account ");
      line.value(account);
      line.add(" is not a French RIB");
      return;
    case Refusal::kRibKeyWrong:
      line.add("the RIB key of ");
      line.value(account);
      line.add(" is wrong");
      return;
    case Refusal::kAccountBlank:
      line.add("the FII has no account number");
      return;
    case Refusal::kNotDate:
      line.add("the message date ");
      line.value(trimmed(images.dtmImage.element<2>()));
      line.add(" is not a CCYYMMDD date of the calendar");
      return;
    case Refusal::kNotIsoCurrency:
      line.add("the batch's currency ");
      line.value(trimmed(images.linMoaImage.element<3>()));
      line.add(" is no ISO 4217 code");
      return;
    case Refusal::kAccountTooLong:
      line.add("the account ");
      line.value(account);
      line.add(" is longer than the 34 characters of its field");
      return;
    case Refusal::kFrenchIbanLength:
      line.add("the IBAN ");
      line.value(account);
      line.add(" is French or Monegasque but not 27 characters long");
      return;
    case Refusal::kNameBlank:
      line.add(payment ? "the beneficiary has no name" : "the ordering party has no name");
      return;
    case Refusal::kCountryBlank:
      line.add("the beneficiary has no country (NAD or FII)");
      return;
    case Refusal::kBicMalformed:
      line.add("the BIC ");
      line.value(trimmed(fii.element<6>()));
      line.add(" is not 8 or 11 characters of a BIC's shape");
      return;
    case Refusal::kNotOriginal:
      line.add("the message function ");
      line.value(trimmed(images.bgmImage.element<6>()));
      line.add(" (BGM) is not 9: only an original order is paid");
      return;
    case Refusal::kAmountZero:
      line.add("the amount ");
      line.value(amount);
      line.add(" is zero");
      return;
    case Refusal::kPaymentDateDiffers:
      line.add("it asks for execution on ");
      line.value(images.paymentDtmImage.element<2>().substr(0, 8));
      line.add(", not on the batch's date ");
      line.value(executionDate(images).substr(0, 8));
      return;
    case Refusal::kDateFormat:
      line.add("the message date's format ");
      line.value(trimmed(images.dtmImage.element<3>()));
      line.add(" does not begin with CCYYMMDD");
      return;
    case Refusal::kExecutionDateFormat:
      line.add("the execution date's format ");
      line.value(trimmed(images.batchDtmImage.element<3>()));
      line.add(" does not begin with CCYYMMDD");
      return;
    case Refusal::kExecutionNotDate:
      line.add("the execution date ");
      line.value(trimmed(images.batchDtmImage.element<2>()));
      line.add(" is not a CCYYMMDD date of the calendar");
      return;
    case Refusal::kIbanLowerCase:
      line.add("the IBAN ");
      line.value(account);
      line.add(" holds lower-case letters");
      return;
    case Refusal::kControlByte:
      line.add(
          "a value holds a control byte that would split the record, or a byte above 0x7F "
          "outside the names and references");
      return;
    case Refusal::kCountryMalformed:
      line.add("a country is not two capital letters");
      return;
    case Refusal::kAccountNotEuro:
      line.add("the ordering account's currency ");
      line.value(trimmed(fii.element<5>()));
      line.add(" is not EUR");
      return;
    case Refusal::kNotSepa:
      line.add(
          "it is no SEPA credit transfer (in EUR, with at most 2 decimals, to an IBAN of a "
          "SEPA country, from one)");
      return;
    case Refusal::kAccountCurrencyNotIso:
      line.add("the ordering account's currency ");
      line.value(trimmed(fii.element<5>()));
      line.add(" is no ISO 4217 code");
      return;
    case Refusal::kIbanNotRegistered:
      line.add("the IBAN ");
      line.value(account);
      line.add(" names no country of the IBAN registry, or not its length: check the account");
      return;
    case Refusal::kBicCut:
      line.add("the BIC ");
      line.value(trimmed(fii.element<6>()));
      line.add("... is longer than the 11 characters of a BIC");
      return;
    case Refusal::kNotBankCharacter:
      line.add(
          "a name or reference holds a character that AFB's ASCII cannot write, or bytes that "
          "are no text of the interchange's character set (UNB)");
      return;
    case Refusal::kNone:
      break;
  }
  line.add("a record could not be built");
}

void addNotFound(Line& line, const WalkState& s) {
  const WalkStop& stop = s.report.stop;
  const std::string_view tag = stop.sought;
  switch (stop.phase) {
    case WalkPhase::kFindMessage:
      line.add("no UNH segment: the input holds no message");
      return;
    case WalkPhase::kReadBatch:
      line.add("no LIN segment: the message has no batch");
      return;
    case WalkPhase::kReadBatchAccount:
      line.add("the batch (");
      addPlace(line, s.input, s.report.linPos);
      line.add(") has no FII+OR (ordering account) before its first SEQ");
      return;
    case WalkPhase::kReadPayment:
      line.add("payment %d (", s.report.payments);
      addPlace(line, s.input, s.report.seqPos);
      line.add("): no %.*s in its group", static_cast<int>(tag.size()), tag.data());
      return;
    default:
      addPlace(line, s.input, stop.searchFrom);
      line.add(": no %.*s segment where the message needs one", static_cast<int>(tag.size()),
               tag.data());
      return;
  }
}

}  // namespace

void writeStopReason(std::FILE* out, const WalkState& s, const char* inputPath,
                     const char* outputPath, const char* program) {
  const WalkStop& stop = s.report.stop;
  const char* error = stop.systemError != 0 ? std::strerror(stop.systemError) : nullptr;
  Line line;
  switch (stop.cause) {
    case StopCause::kFinished:
      return;
    case StopCause::kInputFile:
    case StopCause::kInputTooLarge:
      line.add("cannot read \"%s\": %s", inputPath, inputFailureText(stop.systemError));
      break;
    case StopCause::kOutputFile:
      if (stop.phase == WalkPhase::kOpenOutput && stop.systemError == EEXIST) {
        line.add("\"%s\" is the input file: it is never overwritten", outputPath);
      } else if (stop.phase == WalkPhase::kOpenOutput) {
        line.add("cannot create \"%s\": %s", outputPath, error != nullptr ? error : "failed");
      } else {
        line.add("cannot write \"%s\": %s", outputPath, error != nullptr ? error : "failed");
      }
      break;
    case StopCause::kOutputIsInterchange:
      line.add("\"%s\" is an interchange: it is never overwritten (are the file names swapped?)",
               outputPath);
      break;
    case StopCause::kNotFound:
      addNotFound(line, s);
      break;
    case StopCause::kSyntaxError: {
      const std::string_view tag = tagAt(s.input, stop.segment);
      addPlace(line, s.input, stop.position);
      line.add(": syntax error in the %.*s segment", static_cast<int>(tag.size()), tag.data());
      break;
    }
    case StopCause::kNotPaymul96A:
      addPlace(line, s.input, stop.segment);
      line.add(": the message is not a PAYMUL of release 96A");
      break;
    case StopCause::kServiceCharacters: {
      const Position character = stop.position - stop.segment - 2;
      static constexpr const char* kNames[] = {
          "", "component separator", "element separator", "", "release character",
          "", "segment terminator"};
      addPlace(line, s.input, stop.position);
      line.add(": the UNA declares ");
      line.value(s.input.substr(static_cast<std::size_t>(stop.position), 1));
      line.add(
          " as its %s; only the standard service characters (: + ? ') are read: rewrite the "
          "file with them",
          character >= 1 && character <= 6 ? kNames[character] : "service character");
      break;
    }
    case StopCause::kSecondBatch:
      addPlace(line, s.input, stop.position);
      line.add(
          ": a second batch or message begins before payment %d: one batch per run; "
          "remitconv-split makes one interchange of each",
          s.report.payments + 1);
      break;
    case StopCause::kRefused: {
      const bool payment = stop.phase == WalkPhase::kWritePayment;
      if (payment) {
        line.add("payment %d (", s.report.payments);
        addPlace(line, s.input, s.report.seqPos);
      } else if (stop.phase == WalkPhase::kWriteTotal) {
        line.add("the batch total (");
        addPlace(line, s.input,
                 s.report.batchMoaPos != kNoSegment ? s.report.batchMoaPos : s.report.linPos);
      } else {
        line.add("the batch (");
        addPlace(line, s.input, s.report.linPos);
      }
      line.add("): ");
      addRefusal(line, s, payment);
      break;
    }
    case StopCause::kEndOfInput:
      if (s.input.empty()) {
        line.add("\"%s\" is empty", inputPath);
      } else {
        line.add("\"%s\" ends before the batch's total record could be written", inputPath);
      }
      break;
  }
  std::fprintf(out, "%s: %s\n", program, line.text);
}

}  // namespace remitconv
