/*
 * Turns the first stop noted in a walk's report into one sentence and prints it after the
 * program's name. The stop's cause picks the wording, and for refusals and failed searches its
 * phase then picks which part of the message is named. The helpers append to one shared line, so
 * the order of their calls is the order of the words, and a parenthesis opened by one call is
 * closed by a later one. Places come from byte offsets into the walk's input, so that input must
 * still be in memory here. A finished walk prints nothing.
 */
#include "convert/stop_reason.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string_view>

#include "edifact/input_places.hpp"
#include "edifact/interchange_start.hpp"
#include "rules/bank_accounts.hpp"
#include "rules/builder_checks.hpp"
#include "rules/refusal_table.hpp"

namespace remitconv {

namespace {

// One line of text built in place: the converter allocates nothing after its input buffer.
struct Line {
  // Text that does not fit is cut, not refused: used stays at or below 1023, which leaves room for
  // the terminating NUL.
  static constexpr std::size_t kCapacity = 1024;
  char text[kCapacity] = {};
  std::size_t used = 0;

  // The format is argument 2 because the implicit this counts as argument 1.
  [[gnu::format(printf, 2, 3)]] void add(const char* format, ...) {
    if (used >= kCapacity - 1) return;
    va_list arguments;
    va_start(arguments, format);
    const int wrote = std::vsnprintf(text + used, kCapacity - used, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the text would have had, so the sum is clamped. With used at
    // 1000 and 50 characters to add, 23 are stored and used becomes 1023, after which every
    // further add returns at once.
    if (wrote > 0) used = std::min(kCapacity - 1, used + static_cast<std::size_t>(wrote));
  }

  // A value from the interchange, in quotes, its control bytes shown as \xNN.
  void value(std::string_view bytes) {
    add("\"");
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      // A NUL byte passed through "%c" would end the printed line early, so it must be escaped
      // too. Escaping the quote and the backslash keeps the closing quote unambiguous: a"b is
      // shown as "a\x22b". Bytes from 0x80 up pass through unchanged.
      if (byte < 0x20 || byte == 0x7f || c == '"' || c == '\\') {
        add("\\x%02X", byte);
      } else {
        add("%c", c);
      }
    }
    add("\"");
  }
};

// "line L, column C" of a byte of the input.
void addPlace(Line& line, std::string_view input, Position position) {
  // No place (a segment not met) counts as the end of the input, on line 0.
  const LineAndColumn place =
      lineAndColumn(input, position < 0 ? static_cast<Position>(input.size()) : position);
  line.add("line %lld, column %lld", position < 0 ? 0LL : static_cast<long long>(place.line),
           static_cast<long long>(place.column));
}

std::string_view tagAt(std::string_view input, Position position) {
  // Checked before substr, because a negative position cast to an unsigned type would lie far past
  // the end and make substr throw.
  if (position < 0 || static_cast<std::size_t>(position) + 3 > input.size()) return "a";
  return input.substr(static_cast<std::size_t>(position), 3);
}

// What was refused, in the terms of the interchange: the refusal's words, with the value
// at fault where they name one (a date differing from the batch's names both dates).
void addRefusal(Line& line, const WalkState& s, bool payment) {
  const WalkStop& stop = s.report.stop;
  const RefusalRow& row = refusalRow(stop.refusal);
  const std::string_view said =
      payment && !row.saidOfPayment.empty() ? row.saidOfPayment : row.said;
  // A writer that notes the value's own range in the input takes precedence; otherwise the value
  // is looked up in the parsed images by the element the builder refused.
  const std::string_view fault =
      stop.valueStart != kNoSegment
          ? s.input.substr(static_cast<std::size_t>(stop.valueStart),
                           static_cast<std::size_t>(stop.valueEnd - stop.valueStart))
          : elementText(s.images, stop.fault.image, stop.fault.element);
  // Candidates for the "{}" marks, in order: the first mark takes the value at fault, the second
  // the batch's execution date. Words with fewer marks leave the rest unused.
  const std::string_view values[] = {
      stop.refusal == Refusal::kPaymentDateDiffers ? fault.substr(0, 8) : trimmed(fault),
      executionDate(s.images).substr(0, 8)};
  // For words shaped like "x {} y {}", the first mark is found at 2 and from moves to 4; the
  // second is found at 7 and from moves to 9, the end. Whatever follows the last mark filled is
  // added after the loop, so words without a mark are printed whole.
  std::size_t from = 0;
  for (const std::string_view value : values) {
    const std::size_t at = said.find("{}", from);
    if (at == std::string_view::npos) break;
    line.add("%.*s", static_cast<int>(at - from), said.data() + from);
    line.value(value);
    from = at + 2;
  }
  line.add("%.*s", static_cast<int>(said.size() - from), said.data() + from);
}

void addNotFound(Line& line, const WalkState& s) {
  const WalkStop& stop = s.report.stop;
  // A string_view need not end in a NUL, hence the explicit length wherever the tag is printed.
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

// The UNA's character that is not the standard one, by its place in the UNA.
void addServiceCharacters(Line& line, const WalkState& s) {
  const WalkStop& stop = s.report.stop;
  // Undoes the sum made in hasStandardServiceCharacters (UNA start + 2 + character). With the UNA
  // at byte 0 and the fault at byte 4, this gives 2, the element separator.
  const Position character = stop.position - stop.segment - 2;
  // Indexed by that number. Places 3 and 5 are blank because the walk compares only characters 1,
  // 2, 4 and 6.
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
}

// The call that refused, where its segments stand, and what it refused.
void addRefused(Line& line, const WalkState& s) {
  const WalkStop& stop = s.report.stop;
  const bool payment = stop.phase == WalkPhase::kWritePayment;
  if (payment) {
    line.add("payment %d (", s.report.payments);
    addPlace(line, s.input, s.report.seqPos);
  } else if (stop.phase == WalkPhase::kWriteTotal) {
    // The batch's MOA may not have been parsed, in which case its LIN gives the place.
    line.add("the batch total (");
    addPlace(line, s.input,
             s.report.batchMoaPos != kNoSegment ? s.report.batchMoaPos : s.report.linPos);
  } else {
    line.add("the batch (");
    addPlace(line, s.input, s.report.linPos);
  }
  // Closes the parenthesis that each of the three branches above leaves open.
  line.add("): ");
  addRefusal(line, s, payment);
}

}  // namespace

void writeStopReason(std::FILE* out, const WalkState& s, const char* inputPath,
                     const char* outputPath, const char* program) {
  const WalkStop& stop = s.report.stop;
  // Null when no system error was noted, so that the messages below say "failed" instead of
  // printing the text for error 0.
  const char* error = stop.systemError != 0 ? std::strerror(stop.systemError) : nullptr;
  Line line;
  // There is no default case: a cause added to StopCause needs its own case here, or the line is
  // printed with an empty reason.
  switch (stop.cause) {
    case StopCause::kFinished:
      return;
    case StopCause::kInputFile:
    case StopCause::kInputTooLarge:
      line.add("cannot read \"%s\": %s", inputPath, inputFailureText(stop.systemError));
      break;
    case StopCause::kOutputFile:
      // Must be tested before the general creation failure, which would otherwise report EEXIST in
      // the system's words.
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
    // Two offsets are used: segment gives the tag to name, position the byte at fault. For a NUL
    // byte inside a payment's group, the place is that byte's, not the start of its segment.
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
    case StopCause::kServiceCharacters:
      addServiceCharacters(line, s);
      break;
    case StopCause::kSecondBatch:
      addPlace(line, s.input, stop.position);
      // payments counts the SEQ groups already begun, so after three of them the batch found too
      // early stands before payment 4.
      line.add(
          ": a second batch or message begins before payment %d: one batch per run; "
          "remitconv-split makes one interchange of each",
          s.report.payments + 1);
      break;
    case StopCause::kRefused:
      addRefused(line, s);
      break;
    case StopCause::kWideEncoding: {
      // The stop does not carry which encoding was found, so it is determined again from the
      // input.
      const std::string_view reason = wideEncodingReason(wideEncodingOf(s.input));
      line.add("%.*s", static_cast<int>(reason.size()), reason.data());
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
  // The line is passed as an argument, not as the format, so a percent sign in a file name or a
  // value is printed as it stands.
  std::fprintf(out, "%s: %s\n", program, line.text);
}

}  // namespace remitconv
