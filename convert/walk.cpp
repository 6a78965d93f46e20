// The walk over one PAYMUL message: a fixed table of steps, each mapped to an action. The
// walk owns both files and the state of the conversion; it asks the segment reader to find
// and parse segments, calls the format's builders at three points and writes their records.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <new>

#include "convert/conversion.hpp"

namespace remitconv {

namespace {

using namespace std::string_view_literals;

constexpr std::int32_t kLastStep = 41;
constexpr std::int32_t kStepLimit = 50;
constexpr std::int32_t kTotalStep = 40;            // kFindPayment jumps here; the total follows
constexpr std::int32_t kTransactionLoopStep = 19;  // kWritePayment jumps here; step 20 follows

// The actions of the walk, in the order of the steps that first perform them.
enum class Action : std::uint8_t {
  kOpenInput,                 // 0: open the input
  kAllocateInput,             // 1: learn its size, allocate the buffer
  kReadInput,                 // 2: read it whole, close it
  kOpenOutput,                // 3: create or truncate the output
  kFindMessage,               // 4: find UNH
  kParseMessageHeader,        // 5: parse UNH
  kCheckMessageType,          // 6: PAYMUL of release 96A?
  kFindAndParseOrder,         // 7: find and parse BGM
  kFindAndParseDate,          // 8: find and parse DTM
  kFindBatch,                 // 9: find LIN
  kParseBatch,                // 10: parse LIN
  kParseBatchAmountAndParty,  // 11: the batch group's MOA and NAD
  kFindBatchAccount,          // 12: find the batch FII
  kParseBatchAccount,         // 13: parse the batch FII
  kWriteHeader,               // 14: write the header, find the first SEQ
  kFindPayment,               // 15: find the next SEQ
  kParsePaymentStart,         // 16: parse SEQ, find the end of its group
  kFindPaymentAmount,         // 17: find the payment's MOA
  kParsePaymentAmount,        // 18: parse it
  kParsePaymentDate,          // 19: a DTM of the payment, if any
  kFindPaymentReference,      // 20: find the payment's RFF
  kParsePaymentReference,     // 21: parse it
  kFindPaymentAccount,        // 22: find the payment's FII
  kParsePaymentAccount,       // 23: parse it
  kFindPaymentParty,          // 24: find the payment's NAD
  kParsePaymentParty,         // 25: parse it
  kWritePayment,              // 26: write the payment's records, loop
  kWriteTotal,                // 27: write the total
  kNone,                      // 28: no action
};

// The step table: the action of each step 0 to 41.
constexpr std::array<Action, kLastStep + 1> kStepTable = {
    Action::kOpenInput,                 // 0
    Action::kAllocateInput,             // 1
    Action::kReadInput,                 // 2
    Action::kOpenOutput,                // 3
    Action::kFindMessage,               // 4
    Action::kParseMessageHeader,        // 5
    Action::kCheckMessageType,          // 6
    Action::kFindAndParseOrder,         // 7
    Action::kFindAndParseDate,          // 8
    Action::kNone,                      // 9
    Action::kNone,                      // 10
    Action::kFindBatch,                 // 11
    Action::kParseBatch,                // 12
    Action::kParseBatchAmountAndParty,  // 13
    Action::kFindBatchAccount,          // 14
    Action::kParseBatchAccount,         // 15
    Action::kWriteHeader,               // 16
    Action::kNone,                      // 17
    Action::kNone,                      // 18
    Action::kNone,                      // 19
    Action::kFindPayment,               // 20
    Action::kParsePaymentStart,         // 21
    Action::kFindPaymentAmount,         // 22
    Action::kParsePaymentAmount,        // 23
    Action::kParsePaymentDate,          // 24
    Action::kNone,                      // 25
    Action::kFindPaymentReference,      // 26
    Action::kParsePaymentReference,     // 27
    Action::kNone,                      // 28
    Action::kNone,                      // 29
    Action::kNone,                      // 30
    Action::kNone,                      // 31
    Action::kNone,                      // 32
    Action::kFindPaymentAccount,        // 33
    Action::kParsePaymentAccount,       // 34
    Action::kFindPaymentParty,          // 35
    Action::kParsePaymentParty,         // 36
    Action::kNone,                      // 37
    Action::kNone,                      // 38
    Action::kWritePayment,              // 39
    Action::kNone,                      // 40
    Action::kWriteTotal,                // 41
};

// Inputs of 2^31 bytes or more do not fit the signed 32-bit sizes of the walk.
constexpr off_t kLargestInput = 0x7fffffff;

constexpr std::array<std::string_view, 2> kBatchOrMessageStart = {"LIN", "UNH"};
constexpr std::array<std::string_view, 3> kBatchEnd = {"LIN", "UNH", "UNT"};
constexpr std::array<std::string_view, 4> kTransactionGroupEnd = {"SEQ", "LIN", "UNH", "UNT"};

// The window from position to the end of the input: what a search from there may cover.
std::int32_t windowToEnd(const ConversionState& s, Position position) {
  return static_cast<std::int32_t>(s.inputSize - position);
}

// The window from the start of a search to the end of the current SEQ group.
std::int32_t windowToGroupEnd(const ConversionState& s, Position start) {
  return static_cast<std::int32_t>(s.groupEnd - start);
}

// Notes why the walk is ending, for the checker; the first cause noted stands.
void stopWalk(ConversionState& s, StopCause cause) {
  if (s.stop.cause != StopCause::kFinished) return;
  s.stop.cause = cause;
  s.stop.step = s.step;
}

// A file call failed: the result, and for the checker the cause with the system's error.
void failFile(ConversionState& s, ConversionResult result, StopCause cause) {
  s.stop.systemError = errno;
  s.error = result;
  stopWalk(s, cause);
}

void failOutput(ConversionState& s) {
  failFile(s, kResultFileOrSyntax, StopCause::kOutputFile);
}

// A search for tag from start in the current window; along chain when one is given (a
// chain recorded by an earlier search of this walk).
Position find(ConversionState& s, std::string_view tag, Position start,
              SegmentChain* chain = nullptr) {
  const std::int32_t window = s.window;
  const Position found = chain != nullptr
                             ? findSegment(s.input(), tag, start, s.window, s.error, *chain)
                             : findSegment(s.input(), tag, start, s.window, s.error);
  if (found == kNoSegment) {  // kept in case this search ends the walk
    s.stop.sought = tag;
    s.stop.searchFrom = start;
    s.stop.searchEnd = start + window;
  }
  return found;
}

// A parse's result, noting where a syntax error lies: the byte before the result.
Position parsed(ConversionState& s, Position segment, Position result) {
  if (s.error != 0) {
    stopWalk(s, StopCause::kSyntaxError);
    s.stop.segment = segment;
    s.stop.position = result - 1;
  }
  return result;
}

// Appends whole records to the output buffer; an interchange examined in memory writes
// nothing.
bool writeRecords(ConversionState& s, const char* records, std::size_t length) {
  if (s.inputGiven) return true;
  return appendOutput(*s.files, s.outputHandle, s.output, records, length);
}

// Calls one builder and writes what it built. A builder that refuses (an amount that does
// not fit) ends the walk with the message not converted in full.
void buildAndWrite(ConversionState& s, const RecordFormat& format, RecordBuilder builder) {
  // Built straight into the output buffer when it has room for any call's records.
  const bool inPlace = !s.inputGiven && s.output.bytes.size() - s.output.used >= kMaxBuiltBytes;
  BuiltRecords records = inPlace ? BuiltRecords(std::span<char, kMaxBuiltBytes>(
                                       s.output.bytes.data() + s.output.used, kMaxBuiltBytes))
                                 : BuiltRecords();
  const bool built = builder(s.images, s.builders, records);
  if (s.observer.see != nullptr) s.observer.see(s.observer.context, s, records);
  if (!built) {
    s.error = kResultIncomplete;
    stopWalk(s, StopCause::kRefused);
    s.stop.refusal = records.refusal;
    return;
  }
  s.records += records.count;
  const auto length =
      static_cast<std::size_t>(records.count) * static_cast<std::size_t>(format.recordLength);
  if (inPlace) {
    s.output.used += length;
  } else if (!writeRecords(s, records.bytes.data(), length)) {
    failOutput(s);
  }
}

void openInput(ConversionState& s, const char* inputPath) {
  if (s.inputGiven || inputPath == nullptr) return;
  s.inputHandle = s.files->open(inputPath, O_RDONLY | O_CLOEXEC, 0);
  if (s.inputHandle < 0) {
    s.inputHandle = kNoHandle;
    failFile(s, kResultFileOrSyntax, StopCause::kInputFile);
    return;
  }
  struct stat info {};
  if (::fstat(s.inputHandle, &info) != 0 || S_ISDIR(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) errno = EISDIR;
    failFile(s, kResultFileOrSyntax, StopCause::kInputFile);
    return;
  }
  s.inputDevice = info.st_dev;
  s.inputInode = info.st_ino;
}

// Asks for the input buffer to be backed by huge pages where the system offers them: a
// large input is then read with far fewer page faults. A hint only; nothing depends on it.
void adviseHugePages(char* buffer, std::size_t length) {
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(buffer) % pageSize;
  const std::size_t skip = misalignment == 0 ? 0 : pageSize - misalignment;
  if (length > skip) ::madvise(buffer + skip, length - skip, MADV_HUGEPAGE);
}

void allocateInput(ConversionState& s) {
  if (s.inputGiven) {
    s.inputSize = static_cast<std::int32_t>(s.inputBytes.size());
    s.inputLoaded = true;
    s.cursor = 0;
    return;
  }
  const off_t size = s.files->size(s.inputHandle);
  if (size < 0 || size > kLargestInput) {
    failFile(s, kResultNoMemory, StopCause::kInputTooLarge);
    return;
  }
  s.inputBuffer.reset(new (std::nothrow) char[static_cast<std::size_t>(size)]);
  if (!s.inputBuffer) {
    failFile(s, kResultNoMemory, StopCause::kInputTooLarge);
    return;
  }
  s.inputSize = static_cast<std::int32_t>(size);
  s.inputBytes = {s.inputBuffer.get(), static_cast<std::size_t>(size)};
  s.inputLoaded = true;
  s.cursor = 0;
  adviseHugePages(s.inputBuffer.get(), static_cast<std::size_t>(size));
}

void readInput(ConversionState& s) {
  if (s.inputGiven) return;
  const auto wanted = static_cast<std::size_t>(s.inputSize);
  const std::size_t got = readAll(*s.files, s.inputHandle, s.inputBuffer.get(), wanted);
  s.files->close(s.inputHandle);
  s.inputHandle = kNoHandle;
  if (got != wanted) failFile(s, kResultFileOrSyntax, StopCause::kInputFile);
}

// Opens the output for writing. A FIFO is opened for writing only, so that the run waits
// until a reader holds it: opened for reading and writing too, it would take the records
// at once, with nobody to read them. Anything else is created if missing.
int openOutputHandle(const FileCalls& files, const char* outputPath) {
  struct stat named {};
  if (::stat(outputPath, &named) == 0 && S_ISFIFO(named.st_mode)) {
    return files.open(outputPath, O_WRONLY | O_CLOEXEC, 0);
  }
  const int handle = files.open(outputPath, O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  struct stat opened {};
  if (handle >= 0 && ::fstat(handle, &opened) == 0 && S_ISFIFO(opened.st_mode)) {
    files.close(handle);  // became a FIFO since it was looked at
    return files.open(outputPath, O_WRONLY | O_CLOEXEC, 0);
  }
  return handle;
}

// Creates or truncates the output, read and write for the owner only. The file is opened
// before it is truncated so that an output path naming the input (directly or through a
// link) is refused with the input untouched.

void openOutput(ConversionState& s, const char* outputPath) {
  if (s.inputGiven || outputPath == nullptr) return;
  s.outputHandle = openOutputHandle(*s.files, outputPath);
  if (s.outputHandle < 0) {
    s.outputHandle = kNoHandle;
    failOutput(s);
    return;
  }
  struct stat info {};
  if (::fstat(s.outputHandle, &info) != 0) {
    failOutput(s);
    return;
  }
  if (info.st_dev == s.inputDevice && info.st_ino == s.inputInode) {
    errno = EEXIST;
    failOutput(s);
    return;
  }
  if (S_ISREG(info.st_mode) && ::ftruncate(s.outputHandle, 0) != 0) failOutput(s);
}

// The end of a batch group that has no SEQ: the first LIN, UNH or UNT after the LIN
// segment, or the end of the input.
Position batchEndWithoutPayments(ConversionState& s) {
  std::int32_t flag = 0;
  const Position afterLin = skipSegment(s.input(), s.linPos, windowToEnd(s, s.linPos), flag);
  if (flag != 0) return s.inputSize;
  std::int32_t toEnd = windowToEnd(s, afterLin);
  const Position end = findFirstSegment(s.input(), kBatchEnd, afterLin, toEnd, s.error);
  return end != kNoSegment ? end : s.inputSize;
}

// kParseBatchAmountAndParty: the batch group's MOA (the declared total) and NAD, taken only from
// between LIN and the first SEQ. A batch without payments still declares its total, taken from
// before the end of its group; its NAD is not needed.
void parseBatchAmountAndParty(ConversionState& s) {
  s.seqPos = find(s, "SEQ"sv, s.linPos);
  const Position batchEnd = s.seqPos != kNoSegment ? s.seqPos : batchEndWithoutPayments(s);
  const auto batchLength = static_cast<std::int32_t>(batchEnd - s.linPos);
  s.window = batchLength;
  const Position moa = find(s, "MOA"sv, s.linPos);
  if (moa != kNoSegment) {
    s.batchMoaPos = moa;
    parsed(s, moa, parseMoa(s.input(), s.images.linMoaImage, s.window, moa, s.error));
    if (s.error != 0) return;
  }
  if (s.seqPos == kNoSegment) return;
  s.window = batchLength;
  const Position nad = find(s, "NAD"sv, s.linPos);
  if (nad != kNoSegment) {
    parsed(s, nad, parseNad(s.input(), s.images.nadImage, s.window, nad, s.error));
  }
}

// kFindPayment: the next transaction's SEQ. One batch per run: a LIN or UNH before that SEQ
// starts a second batch or message, which cannot be filed under this batch's header.
void findNextTransaction(ConversionState& s) {
  const Position from = s.cursor;
  s.seqPos = find(s, "SEQ"sv, from, &s.groupChain);  // the chain of the group before, if any
  if (s.seqPos == kNoSegment) {
    s.step = kTotalStep;
    return;
  }
  auto beforeSeq = static_cast<std::int32_t>(s.seqPos - from);
  const Position second =
      findFirstSegment(s.input(), kBatchOrMessageStart, from, beforeSeq, s.error);
  if (second != kNoSegment) {
    s.error = kResultIncomplete;
    stopWalk(s, StopCause::kSecondBatch);
    s.stop.position = second;
  }
}

// kParsePaymentStart: the SEQ and the end of its SEQ group: the first SEQ, LIN, UNH or UNT after
// it, or the end of the input. The transaction's own segments are searched only up to there.
void parseTransactionStart(ConversionState& s) {
  ++s.payments;
  s.cursor =
      parsed(s, s.seqPos, parseSeq(s.input(), s.images.seqImage, s.window, s.seqPos, s.error));
  if (s.error != 0) return;
  std::int32_t toEnd = windowToEnd(s, s.cursor);
  const Position end =
      findFirstSegment(s.input(), kTransactionGroupEnd, s.cursor, toEnd, s.error, s.groupChain);
  s.groupEnd = end != kNoSegment ? end : s.inputSize;
}

// A search inside the current transaction's SEQ group, along the segments that the search
// for the group's end stepped over.
Position findInGroup(ConversionState& s, std::string_view tag) {
  s.window = windowToGroupEnd(s, s.cursor);
  return find(s, tag, s.cursor, &s.groupChain);
}

// Inlined into the walk loop: one call per step would cost more than most actions.
[[gnu::always_inline]] inline void performAction(ConversionState& s, const RecordFormat& format,
                                                 Action action, const char* outputPath,
                                                 const char* inputPath) {
  const std::string_view in = s.input();
  switch (action) {
    case Action::kOpenInput:
      openInput(s, inputPath);
      break;
    case Action::kAllocateInput:
      allocateInput(s);
      break;
    case Action::kReadInput:
      readInput(s);
      break;
    case Action::kOpenOutput:
      openOutput(s, outputPath);
      break;
    case Action::kFindMessage:
      s.window = s.inputSize;
      s.cursor = find(s, "UNH"sv, 0);
      break;
    case Action::kParseMessageHeader:
      s.unhPos = s.cursor;
      s.cursor = parsed(s, s.cursor, parseUnh(in, s.images.unhImage, s.window, s.cursor, s.error));
      break;
    case Action::kCheckMessageType:
      if (s.images.unhImage.element<2>() != "PAYMUL" || s.images.unhImage.element<4>() != "96A") {
        s.error = kResultNotPaymul96A;
        stopWalk(s, StopCause::kNotPaymul96A);
        s.stop.segment = s.unhPos;
      }
      break;
    case Action::kFindAndParseOrder:
      s.cursor = find(s, "BGM"sv, s.cursor);
      if (s.cursor != kNoSegment) {
        s.cursor =
            parsed(s, s.cursor, parseBgm(in, s.images.bgmImage, s.window, s.cursor, s.error));
      }
      break;
    case Action::kFindAndParseDate:
      s.cursor = find(s, "DTM"sv, s.cursor);
      if (s.cursor != kNoSegment) {
        s.dtmPos = s.cursor;
        s.cursor =
            parsed(s, s.cursor, parseDtm(in, s.images.dtmImage, s.window, s.cursor, s.error));
      }
      break;
    case Action::kFindBatch:
      s.linPos = find(s, "LIN"sv, s.cursor);
      s.cursor = s.linPos;
      break;
    case Action::kParseBatch:
      parsed(s, s.linPos, parseLin(in, s.images.linImage, s.window, s.linPos, s.error));
      break;
    case Action::kParseBatchAmountAndParty:
      parseBatchAmountAndParty(s);
      break;
    case Action::kFindBatchAccount:
      // The batch group's own FII: between LIN and the first SEQ when there is one.
      if (s.seqPos != kNoSegment) s.window = static_cast<std::int32_t>(s.seqPos - s.linPos);
      s.cursor = find(s, "FII"sv, s.cursor);
      break;
    case Action::kParseBatchAccount:
      s.batchFiiPos = s.cursor;
      s.cursor = parsed(s, s.cursor, parseFii(in, s.images.fiiImage, s.window, s.cursor, s.error));
      break;
    case Action::kWriteHeader:
      buildAndWrite(s, format, format.buildHeader);
      if (s.error == 0) findNextTransaction(s);
      break;
    case Action::kFindPayment:
      findNextTransaction(s);
      break;
    case Action::kParsePaymentStart:
      parseTransactionStart(s);
      break;
    case Action::kFindPaymentAmount:
      s.cursor = findInGroup(s, "MOA"sv);
      break;
    case Action::kParsePaymentAmount:
      s.paymentMoaPos = s.cursor;
      s.cursor =
          parsed(s, s.cursor, parseMoa(in, s.images.seqMoaImage, s.window, s.cursor, s.error));
      break;
    case Action::kParsePaymentDate: {
      // A transaction may carry its own date; the cursor does not move for it.
      const Position dtm = findInGroup(s, "DTM"sv);
      if (dtm != kNoSegment)
        parsed(s, dtm, parseDtm(in, s.images.dtmImage, s.window, dtm, s.error));
      break;
    }
    case Action::kFindPaymentReference:
      s.cursor = findInGroup(s, "RFF"sv);
      break;
    case Action::kParsePaymentReference:
      s.cursor = parsed(s, s.cursor, parseRff(in, s.images.rffImage, s.window, s.cursor, s.error));
      break;
    case Action::kFindPaymentAccount:
      s.cursor = findInGroup(s, "FII"sv);
      break;
    case Action::kParsePaymentAccount:
      s.paymentFiiPos = s.cursor;
      s.cursor = parsed(s, s.cursor, parseFii(in, s.images.fiiImage, s.window, s.cursor, s.error));
      break;
    case Action::kFindPaymentParty:
      s.cursor = findInGroup(s, "NAD"sv);
      break;
    case Action::kParsePaymentParty:
      s.cursor = parsed(s, s.cursor, parseNad(in, s.images.nadImage, s.window, s.cursor, s.error));
      break;
    case Action::kWritePayment:
      buildAndWrite(s, format, format.buildTransaction);
      s.step = kTransactionLoopStep;
      break;
    case Action::kWriteTotal:
      buildAndWrite(s, format, format.buildTotal);
      if (s.error == 0) s.totalWritten = true;
      break;
    case Action::kNone:
      break;
  }
}

}  // namespace

namespace {

// For each step, the first step from it on that performs an action (kStepLimit when none
// does): a step without an action changes nothing, so the walk goes straight past it.
constexpr std::array<std::int32_t, kStepLimit + 1> kNextActionStep = [] {
  std::array<std::int32_t, kStepLimit + 1> next{};
  std::int32_t following = kStepLimit;
  for (std::int32_t step = kStepLimit; step >= 0; --step) {
    if (step <= kLastStep && kStepTable[static_cast<std::size_t>(step)] != Action::kNone) {
      following = step;
    }
    next[static_cast<std::size_t>(step)] = following;
  }
  return next;
}();

// Whether the walk ends before its next step: an error, a segment not found, or no input
// left after the cursor.
bool walkEnds(const ConversionState& s) {
  return s.error != 0 || s.cursor == kNoSegment || s.window < 1;
}

// The walk itself, on a state prepared by convert or examine.
ConversionResult runWalk(ConversionState& s, const RecordFormat& format, const char* outputPath,
                         const char* inputPath) {
  s.step = kNextActionStep[0];
  // Whether the walk ends is asked once after each action: a step without one changes
  // nothing that decides it.
  for (bool ended = walkEnds(s); !ended;) {
    performAction(s, format, kStepTable[static_cast<std::size_t>(s.step)], outputPath, inputPath);
    if (s.inputLoaded && s.cursor != kNoSegment) s.window = windowToEnd(s, s.cursor);
    ++s.step;
    ended = s.step >= kStepLimit || walkEnds(s);
    if (!ended) {
      s.step = kNextActionStep[static_cast<std::size_t>(s.step)];
      ended = s.step >= kStepLimit;
    }
  }

  if (s.inputHandle != kNoHandle) s.files->close(s.inputHandle);
  // Whatever ended the walk, every record built before the end reaches the file.
  if (s.outputHandle != kNoHandle && s.output.used > 0 &&
      !flushOutput(*s.files, s.outputHandle, s.output)) {
    s.stop = WalkStop{};  // the failing write decides the result, whatever came before
    failOutput(s);
  }
  // A walk that ends without the total has not converted the message in full.
  if (s.error == 0 && !s.totalWritten) {
    s.error = kResultIncomplete;
    if (s.cursor == kNoSegment) {
      stopWalk(s, StopCause::kNotFound);
    } else {
      stopWalk(s, StopCause::kEndOfInput);
      s.stop.position = s.inputSize;
    }
    s.stop.step = s.step - 1;
  }
  if (s.outputHandle != kNoHandle && s.files->close(s.outputHandle) != 0 &&
      (s.error == kResultSuccess || s.error == kResultIncomplete)) {
    s.stop = WalkStop{};
    failOutput(s);
  }
  return s.error;
}

}  // namespace

ConversionResult convert(const char* outputPath, const char* inputPath, const RecordFormat& format,
                         const FileCalls& files) {
  // The state holds the output buffer: allocated before the input buffer, as the only
  // other allocation of a conversion.
  // Default-initialized, so that the 1 MiB of the output buffer is not zeroed first.
  const std::unique_ptr<ConversionState> state(new ConversionState);
  state->files = &files;
  return runWalk(*state, format, outputPath, inputPath);
}

ConversionResult examine(std::string_view input, const RecordFormat& format,
                         ConversionState& state) {
  state.inputGiven = true;
  if (input.size() > static_cast<std::size_t>(kLargestInput)) {
    state.stop.cause = StopCause::kInputTooLarge;
    state.error = kResultNoMemory;
    return state.error;
  }
  state.inputBytes = input;
  return runWalk(state, format, nullptr, nullptr);
}

}  // namespace remitconv
