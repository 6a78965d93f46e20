#include "check/afb_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "afb/field_names.hpp"
#include "afb/record_layouts.hpp"
#include "check/bank_text.hpp"
#include "edifact/byte_scan.hpp"
#include "rules/builder_checks.hpp"
#include "rules/number_forms.hpp"

namespace remitconv::check {

namespace {

// What the helpers need to know about the file. The report is held by reference, so a const
// AfbFile can still collect findings, and the report must outlive it.
struct AfbFile {
  std::string_view bytes;
  const OutputFormat& format;
  std::size_t recordLength;
  FileReport& report;
};

RecordLayout layoutOf(const AfbFile& file, std::int32_t recordType) {
  return file.format.fixed->layout(recordType);
}

std::string fieldLabel(const AfbFile& file, std::int32_t recordType, std::int32_t field) {
  return fmt::format("{:02}.{} {}", recordType, field,
                     file.format.fixed->fieldName(recordType, field));
}

// The text of a field of a record, by the layout of its type.
std::string_view fieldText(const AfbFile& file, std::string_view record, std::int32_t recordType,
                           std::int32_t field) {
  const RecordLayout layout = layoutOf(file, recordType);
  // Layouts are indexed by field number, and positions count from 1, hence the subtraction below.
  // The record must be a whole one and the field must exist in its layout, because neither is
  // tested here.
  const Field& spec = layout[static_cast<std::size_t>(field)];
  return record.substr(static_cast<std::size_t>(spec.position - 1),
                       static_cast<std::size_t>(spec.length));
}

// Record numbers count from 1. The flag chooses the list: true files the finding as an error,
// false as a warning.
void addFinding(const AfbFile& file, bool error, std::int64_t record, std::string field,
                std::string message) {
  Finding finding;
  finding.message = std::move(message);
  finding.record = record;
  finding.offset = (record - 1) * static_cast<std::int64_t>(file.recordLength);
  finding.field = std::move(field);
  (error ? file.report.errors : file.report.warnings).push_back(std::move(finding));
}

// A finding about one field: its positions in the message.
void fieldFinding(const AfbFile& file, bool error, std::int64_t record, std::int32_t recordType,
                  std::int32_t field, std::string_view what) {
  const Field& spec = layoutOf(file, recordType)[static_cast<std::size_t>(field)];
  addFinding(file, error, record, fieldLabel(file, recordType, field),
             fmt::format("record {} field {} ({}), positions {}-{}: {}", record, field,
                         file.format.fixed->fieldName(recordType, field), spec.position,
                         spec.position + spec.length - 1, what));
}

// Empty text fails, so a pass means there is at least one digit to read. It is the guard that
// number() depends on.
bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Call it only after allDigits has passed, and only for short fields: nothing here stops other
// characters or an int overflow. It reads record codes and decimal counts, while amounts go
// through exactAmount.
int number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// CCYYMMDD, or DDMMY (the year's last digit: a year ending in it will do), by the
// converter's own calendar check; the ten years 2000+Y to 2090+Y hold a leap year whenever
// any year ending in Y is one.
bool validDate(std::string_view date) {
  if (!allDigits(date)) return false;
  // Any length other than 8 is read as DDMMY below, so such a field must have at least five
  // characters.
  if (date.size() == 8) return checkCalendarDate(date) == DateProblem::kNone;
  for (char decade = '0'; decade <= '9'; ++decade) {
    // Turns DDMMY into CCYYMMDD for one decade. "21126" is tried as 20061221, then 20161221, and
    // so on. "29024" passes at 20040229, whereas "29021" fails in all ten, since no year ending in
    // 1 is a leap year.
    const std::array<char, 8> full = {'2',     '0',     decade,  date[4],
                                      date[2], date[3], date[0], date[1]};
    if (checkCalendarDate({full.data(), full.size()}) == DateProblem::kNone) return true;
  }
  return false;
}

// An error when the field's text fails the test; `what` says what it is not.
void checkField(const AfbFile& file, std::int64_t record, std::string_view text,
                std::int32_t recordType, std::int32_t field, bool (*valid)(std::string_view),
                std::string_view what) {
  // The test gets the field at full width, padding included, so a number filled up with spaces is
  // not all digits.
  const std::string_view value = fieldText(file, text, recordType, field);
  if (!valid(value)) {
    fieldFinding(file, true, record, recordType, field,
                 fmt::format("\"{}\" is not {}", printable(value), what));
  }
}

void checkDigits(const AfbFile& file, std::int64_t record, std::string_view text,
                 std::int32_t recordType, std::int32_t field) {
  checkField(file, record, text, recordType, field, allDigits, "all digits");
}

void checkDate(const AfbFile& file, std::int64_t record, std::string_view text,
               std::int32_t recordType, std::int32_t field) {
  checkField(file, record, text, recordType, field, validDate, "a valid date");
}

// Text fields hold only what banks accept.
void checkCharacters(const AfbFile& file, std::int64_t record, std::string_view text,
                     std::int32_t recordType) {
  // Only fields of type 'c' are looked at, and a finding is a warning, because whether a character
  // is refused depends on the bank. A field gives at most one finding, for its worst problem,
  // however many characters are at fault.
  const RecordLayout layout = layoutOf(file, recordType);
  // Entry 0 of a layout is not a field, so the loop starts at 1.
  for (std::size_t field = 1; field < layout.size(); ++field) {
    if (layout[field].type != 'c') continue;
    const std::string_view value =
        fieldText(file, text, recordType, static_cast<std::int32_t>(field));
    const TextFinding found = findTextProblem(value);
    if (found.problem == TextProblem::kNone) continue;
    fieldFinding(file, false, record, recordType, static_cast<std::int32_t>(field),
                 fmt::format("{} (\"{}\")", describe(found.problem), printable(trimmed(value))));
  }
}

void dumpRecord(const AfbFile& file, std::int64_t record, std::string_view text,
                std::int32_t recordType) {
  DumpedRecord dumped{record, std::string(text.substr(0, 2)), {}};
  const RecordLayout layout = layoutOf(file, recordType);
  for (std::size_t field = 1; field < layout.size(); ++field) {
    const auto number = static_cast<std::int32_t>(field);
    dumped.fields.push_back({number, layout[field].position, layout[field].length,
                             std::string(file.format.fixed->fieldName(recordType, number)),
                             printable(fieldText(file, text, recordType, number))});
  }
  file.report.dump.push_back(std::move(dumped));
}

// Empty text counts as blank. Only spaces do otherwise: a tab or a zero byte makes the field not
// blank.
bool blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// A space fails too, so an account that does not fill its field is refused. The length is not
// tested here, as the layout fixes it.
bool digitsOrCapitals(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
  });
}

// What may follow a record of the code `previous` ("" at the start of the file): the
// header, then each payment's records in their order, then the total, and nothing after it.
bool mayFollow(const RecordOrder& order, std::string_view previous, std::string_view code) {
  // A header has to come first, whatever the first record turns out to be.
  if (previous.empty()) return code == order.header;
  const std::span<const std::string_view> payment = order.payment;
  // Inside a payment only the next record of the sequence may follow. With the sequence A, B, C,
  // only B may follow A, and C is left to the test below. Writing k + 1 < size() avoids an
  // unsigned subtraction.
  for (std::size_t k = 0; k + 1 < payment.size(); ++k) {
    if (previous == payment[k]) return code == payment[k + 1];
  }
  // A payment is complete here, or none has begun, so either a new one or the total may come. A
  // header followed directly by the total is therefore in order. The payment sequence must not be
  // empty, because front() and back() are read.
  if (previous == order.header || previous == payment.back()) {
    return code == payment.front() || code == order.total;
  }
  return false;
}

// Puts the rule of mayFollow into words for the message, in the same order of cases. A change to
// one of the two needs the same change in the other.
std::string expectedAfter(const RecordOrder& order, std::string_view previous) {
  if (previous.empty()) return fmt::format("a header record {}", order.header);
  const std::span<const std::string_view> payment = order.payment;
  for (std::size_t k = 0; k + 1 < payment.size(); ++k) {
    if (previous == payment[k]) return fmt::format("its record {}", payment[k + 1]);
  }
  if (previous == order.total) {
    return fmt::format("nothing after the total record {}", order.total);
  }
  return fmt::format("a record {} or the total record {}", payment.front(), order.total);
}

// The error of an account of AFB 320 that a bank cannot use: an IBAN that fails its check
// digits, names no country of the registry or has not its length, or carries a French RIB
// whose key fails; in France or Monaco (record 04's country), a RIB whose key fails, or no
// RIB. Elsewhere, and in record 03, which does not carry the ordering bank's country, a value
// of a RIB's shape whose key fails may be a foreign bank's account: a warning.
void checkAccount(const AfbFile& file, std::int64_t record, std::string_view text,
                  std::int32_t type, std::int32_t field) {
  const std::string_view account = trimmed(fieldText(file, text, type, field));
  if (account.empty()) return;  // its kNotBlank rule says so
  const auto error = [&](std::string what) {
    fieldFinding(file, true, record, type, field,
                 fmt::format("the account \"{}\" {}", printable(account), what));
  };
  const std::size_t registered = registeredIbanLength(account);
  if (looksLikeIban(account)) {
    if (!ibanCheckHolds(account)) {
      error("fails its IBAN check digits: check the account with its holder");
    } else if (registered == 0) {
      error(fmt::format("names {}, which issues no IBAN ({})", account.substr(0, 2),
                        kIbanRegistryRelease));
    } else if (account.size() != registered) {
      error(fmt::format("has {} characters; an IBAN of {} has {} ({})", account.size(),
                        account.substr(0, 2), registered, kIbanRegistryRelease));
    } else if (const std::string_view country = account.substr(0, 2);
               (country == "FR" || country == "MC") &&
               checkRib(account.substr(4, kRibLength)) != RibProblem::kNone) {
      const std::string_view rib = account.substr(4, kRibLength);
      error(checkRib(rib) == RibProblem::kWrongKey
                ? fmt::format("carries the RIB {} whose key should be {}", rib,
                              std::string_view(ribKey(rib).data(), 2))
                : fmt::format("carries no French RIB ({})", rib));
    }
    return;
  }
  const RibProblem problem = checkRib(account);
  const std::string_view country =
      type == 4 ? trimmed(fieldText(file, text, 4, 9)) : std::string_view();
  const bool domestic = country == "FR" || country == "MC";
  if (problem == RibProblem::kWrongKey) {
    const std::string what =
        fmt::format("is a RIB whose key should be {}", std::string_view(ribKey(account).data(), 2));
    if (domestic) {
      error(what);
    } else {
      fieldFinding(file, false, record, type, field,
                   fmt::format("the account \"{}\" {}, if it is French", printable(account), what));
    }
  } else if (problem == RibProblem::kNotRib && domestic) {
    error(fmt::format("is neither an IBAN nor a French RIB, which a beneficiary in {} needs",
                      country));
  }
}

// The error of a field that fails its rule, if it does.
void checkRule(const AfbFile& file, std::int64_t record, std::string_view text,
               const FieldCheck& check) {
  const std::int32_t type = check.recordType;
  const std::int32_t field = check.field;
  const std::string_view value = fieldText(file, text, type, field);
  switch (check.rule) {
    case FieldRule::kDate:
      checkDate(file, record, text, type, field);
      return;
    case FieldRule::kNotBlank:
      if (blank(value)) {
        fieldFinding(file, true, record, type, field, fmt::format("{} is blank", check.what));
      }
      return;
    case FieldRule::kCodeDigits:
      if (!allDigits(value)) {
        fieldFinding(file, true, record, type, field,
                     fmt::format("the {} \"{}\" is not all digits", check.what, printable(value)));
      }
      return;
    case FieldRule::kRibAccount:
      if (!digitsOrCapitals(value)) {
        fieldFinding(
            file, true, record, type, field,
            fmt::format("the account \"{}\" is not 11 digits or capitals", printable(value)));
      }
      return;
    case FieldRule::kCountry:
      if (!isCountryAcceptable(value)) {
        fieldFinding(file, true, record, type, field,
                     fmt::format("the country \"{}\" is not two capital letters (ISO 3166)",
                                 printable(value)));
      }
      return;
    case FieldRule::kBic:
      if (!blank(value) && !isBicShaped(value)) {
        fieldFinding(file, true, record, type, field,
                     fmt::format("\"{}\" is not a BIC (4 letters, 2 letters, 2 letters or "
                                 "digits, and 3 more for a branch)",
                                 printable(trimmed(value))));
      }
      return;
    case FieldRule::kAccount:
      checkAccount(file, record, text, type, field);
      return;
    case FieldRule::kAccountCurrency:
      if (!blank(value) && !isIsoCurrency(trimmed(value))) {
        fieldFinding(file, true, record, type, field,
                     fmt::format("the account's currency \"{}\" is not an ISO 4217 code: give "
                                 "the code of the account's currency, or none",
                                 printable(trimmed(value))));
      }
      return;
    case FieldRule::kIsoCurrency:
      if (!isIsoCurrency(trimmed(value))) {
        fieldFinding(
            file, true, record, type, field,
            fmt::format("\"{}\" is not an ISO 4217 currency code", printable(trimmed(value))));
      }
      return;
  }
}

// A payment's amount, checked and added to the sum: with the decimals its record states, in
// the minor unit of the file's currency, or in minor units where no field states them.
ExactAmount addPayment(const AfbFile& file, std::int64_t record, std::string_view text,
                       std::string_view currency, const ExactAmount& sum) {
  const RecordOrder& order = file.format.fixed->order;
  const FieldPlace amountAt = order.amount;
  const FieldPlace decimalsAt = order.decimals;
  checkDigits(file, record, text, amountAt.recordType, amountAt.field);
  const std::string_view amount = fieldText(file, text, amountAt.recordType, amountAt.field);
  std::string_view decimals = "0";
  if (decimalsAt.field != 0) {
    checkDigits(file, record, text, decimalsAt.recordType, decimalsAt.field);
    decimals = fieldText(file, text, decimalsAt.recordType, decimalsAt.field);
    if (allDigits(decimals) && isIsoCurrency(currency) &&
        number(decimals) != currencyExponent(currency)) {
      fieldFinding(file, true, record, decimalsAt.recordType, decimalsAt.field,
                   fmt::format("{} decimals, but {} has {}: a bank reads the amount in the "
                               "currency's minor unit",
                               decimals, currency, currencyExponent(currency)));
    }
  }
  if (!allDigits(amount) || !allDigits(decimals)) return sum;
  if (amount.find_first_not_of('0') == std::string_view::npos) {
    fieldFinding(file, false, record, amountAt.recordType, amountAt.field, "the amount is zero");
  }
  return addAmounts(sum, exactAmount(amount, number(decimals)));
}

// The total against the sum of the payments: its digits in the minor unit of the file's
// currency (ISO 4217; hundredths for a code the table does not list), or in minor units.
void checkTotal(const AfbFile& file, std::int64_t record, std::string_view text,
                std::string_view currency, std::int64_t payments, const ExactAmount& sum) {
  const RecordOrder& order = file.format.fixed->order;
  const FieldPlace at = order.totalAmount;
  checkDigits(file, record, text, at.recordType, at.field);
  const std::string_view total = fieldText(file, text, at.recordType, at.field);
  if (!allDigits(total)) return;
  const bool inCurrency = order.currency.field != 0;
  const std::int32_t exponent = inCurrency ? currencyExponent(currency) : 0;
  if (exactAmount(total, exponent) == sum) return;
  const std::string sumText = inCurrency     ? amountText(sum)
                              : sum.tooLarge ? std::string("more than 18446744073709551615")
                                             : fmt::format("{}", sum.units);
  fieldFinding(file, true, record, at.recordType, at.field,
               fmt::format("the total {} differs from the sum of the {} payments, {}",
                           trimmed(total), payments, sumText));
}

}  // namespace

const OutputFormat* afbFormatOf(std::string_view bytes) {
  // A record code (03 to 08, also when the header is the damaged or missing record) and the
  // format's second field: an interchange never begins so.
  if (bytes.size() < 4 || bytes[0] != '0' || bytes[1] < '3' || bytes[1] > '8') return nullptr;
  for (const OutputFormat& format : outputFormats()) {
    if (format.fixed != nullptr && bytes.substr(2, 2) == format.fixed->operationCode) {
      return &format;
    }
  }
  return nullptr;
}

namespace {

// Records that end with CR LF or LF, as many tools write them: the line end of every record,
// or none when the file has none after its first record.
std::size_t lineEndOf(std::string_view bytes, std::size_t length) {
  // CR LF is tested first, and the sizes are tested before the bytes are read. Only the end of the
  // first record decides: with 320-byte records, that means the bytes at offsets 320 and 321.
  if (bytes.size() > length + 1 && bytes.substr(length, 2) == "\r\n") return 2;
  if (bytes.size() > length && bytes[length] == '\n') return 1;
  return 0;
}

}  // namespace

namespace {

// Records with line ends are read record by record, their line ends set aside: the bytes of
// the records alone, in `joined` when there were line ends.
std::string_view withoutLineEnds(const AfbFile& file, std::string_view bytes, std::string& joined) {
  const std::size_t length = file.recordLength;
  const std::size_t lineEnd = lineEndOf(bytes, length);
  if (lineEnd == 0) return bytes;
  const std::size_t stride = length + lineEnd;
  addFinding(file, false, 1, "",
             fmt::format("records end with {}; some banks want them without line ends",
                         lineEnd == 2 ? "CR LF" : "LF"));
  joined.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); at += stride) {
    joined.append(bytes.substr(at, length));
    const std::string_view end = bytes.substr(std::min(bytes.size(), at + length), lineEnd);
    if (at + length < bytes.size() && end != (lineEnd == 2 ? "\r\n" : "\n")) {
      addFinding(
          file, true, static_cast<std::int64_t>(at / stride + 1), "",
          fmt::format("record {} does not end with the line end the others have", at / stride + 1));
      joined.append(bytes.substr(at + length));
      break;
    }
  }
  return joined;
}

// What every record must hold whatever its type: the format's operation code, its number
// where records are numbered, the characters banks take, and no control byte.
void checkRecordBytes(const AfbFile& file, std::int64_t record, std::string_view text,
                      std::int32_t recordType) {
  const FixedRecords& fixed = *file.format.fixed;
  const std::string_view operation = fieldText(file, text, recordType, 2);
  if (operation != fixed.operationCode) {
    fieldFinding(
        file, true, record, recordType, 2,
        fmt::format("\"{}\" instead of \"{}\"", printable(operation), fixed.operationCode));
  }
  if (fixed.order.numbered) {
    const std::string_view sequence = fieldText(file, text, recordType, 3);
    const std::string expected = fmt::format("{:06}", record);
    if (sequence != expected) {
      fieldFinding(file, true, record, recordType, 3,
                   fmt::format("number \"{}\" where {} follows on from 000001", printable(sequence),
                               expected));
    }
  }
  checkCharacters(file, record, text, recordType);
  if (holdsControlByte(text)) {
    const auto at = std::find_if(text.begin(), text.end(), scan::isControlByte);
    addFinding(file, true, record, "",
               fmt::format("record {} holds the control byte \\x{:02X} at position {}: a "
                           "bank's reader splits or refuses the record there",
                           record, static_cast<unsigned char>(*at), at - text.begin() + 1));
  } else if (holdsUnprintableByte(text)) {
    const auto at = std::find_if(text.begin(), text.end(), scan::isUnprintableByte);
    addFinding(file, true, record, "",
               fmt::format("record {} holds the byte \\x{:02X} at position {}: AFB records "
                           "carry ASCII; write accented letters without their accents",
                           record, static_cast<unsigned char>(*at), at - text.begin() + 1));
  }
}

}  // namespace

FileReport checkAfbFile(std::string_view name, std::string_view bytes, const OutputFormat& format,
                        const CheckOptions& options) {
  FileReport report;
  report.file = std::string(name);
  report.kind = std::string(format.key);
  const RecordOrder& order = format.fixed->order;
  const auto length = static_cast<std::size_t>(format.records.recordLength);
  const AfbFile file{bytes, format, length, report};
  std::string joined;
  bytes = withoutLineEnds(file, bytes, joined);
  const std::size_t records = bytes.size() / length;
  std::string currency;  // the header's, whose decimals the amounts are read with

  std::string_view previous;
  std::int64_t payments = 0;
  ExactAmount paymentSum;  // with their decimals, or in minor units when no field states them
  bool totalSeen = false;
  for (std::size_t i = 0; i < records; ++i) {
    const auto record = static_cast<std::int64_t>(i + 1);
    const std::string_view text = bytes.substr(i * length, length);
    const std::string_view code = text.substr(0, 2);
    if (!mayFollow(order, previous, code)) {
      addFinding(file, true, record, "",
                 fmt::format("record {} has code \"{}\" where {} must stand", record,
                             printable(code), expectedAfter(order, previous)));
    }
    previous = code;
    const std::int32_t recordType = allDigits(code) ? number(code) : 0;
    if (layoutOf(file, recordType).empty()) continue;  // no such record type: nothing to read
    if (options.dump) dumpRecord(file, record, text, recordType);
    checkRecordBytes(file, record, text, recordType);
    if (recordType == order.currency.recordType) {
      currency = std::string(trimmed(fieldText(file, text, recordType, order.currency.field)));
    }
    for (const FieldCheck& check : format.fixed->checks) {
      if (check.recordType == recordType) checkRule(file, record, text, check);
    }
    if (recordType == order.amount.recordType) {
      ++payments;
      paymentSum = addPayment(file, record, text, currency, paymentSum);
    } else if (code == order.total) {
      totalSeen = true;
      checkTotal(file, record, text, currency, payments, paymentSum);
    }
  }
  if (bytes.size() % length != 0) {
    addFinding(file, true, static_cast<std::int64_t>(records + 1), "",
               fmt::format("the file is {} bytes, not a whole number of {}-byte records ({} "
                           "bytes after record {})",
                           bytes.size(), length, bytes.size() % length, records));
  }
  if (!totalSeen) {
    addFinding(file, true, static_cast<std::int64_t>(records), "",
               "the file has no total record 08: it is not complete");
  }
  report.summary = {
      {"records", fmt::format("{}", records), static_cast<std::int64_t>(records), "records"},
      {"payments", fmt::format("{}", payments), payments, "payments"}};
  // AFB 160 writes a RIB without its key: the accounts' keys are not in the file.
  if (std::none_of(format.fixed->checks.begin(), format.fixed->checks.end(),
                   [](const FieldCheck& check) { return check.rule == FieldRule::kAccount; })) {
    report.summary.push_back({"RIB keys",
                              "not in the file (the format leaves them out): "
                              "not checked",
                              std::nullopt, "ribKeys", false});
  }
  return report;
}

}  // namespace remitconv::check
