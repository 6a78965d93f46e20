// What the converter owns around the walk: the input file, read whole into one buffer and
// closed; the output file, created or truncated before the message is inspected; and the
// output buffer that the records are built into and flushed from.
#include "convert/conversion.hpp"

#include <array>
#include <cerrno>
#include <memory>
#include <new>
#include <string_view>

#include "convert/output_file.hpp"
#include "convert/stop_reason.hpp"
#include "convert/walk_steps.hpp"

namespace remitconv {

namespace {

// An open file descriptor, or kNoHandle.
constexpr int kNoHandle = -1;

struct Conversion {
  const FileCalls* files = nullptr;
  int outputHandle = kNoHandle;
  InputBytes input;
  OutputBuffer output;
  WalkState walk;
};

// A file call failed: the result, and for the checker the cause with the system's error.
ConversionResult failFile(Conversion& c, WalkPhase phase, StopCause cause,
                          ConversionResult result) {
  return stopForFile(c.walk, phase, cause, result, errno);
}

// Reads the input whole, as every program reads it.
bool readInput(Conversion& c, const char* inputPath) {
  Outcome<InputBytes> input = readInputFile(*c.files, inputPath);
  if (!input.succeeded()) {
    errno = input.systemError;
    failFile(c, WalkPhase::kReadInput,
             input.result == kResultNoMemory ? StopCause::kInputTooLarge : StopCause::kInputFile,
             input.result);
    return false;
  }
  c.input = std::move(input.value);
  c.walk.input = c.input.bytes();
  return true;
}

// Creates or truncates the output, to be written in place.
bool openOutput(Conversion& c, const char* outputPath) {
  const OutputOpening opening = openInPlace(*c.files, outputPath, c.input);
  if (!opening.opened()) {
    errno = opening.systemError;
    failFile(c, WalkPhase::kOpenOutput, opening.cause, kResultFileOrSyntax);
    return false;
  }
  c.outputHandle = opening.handle;
  return true;
}

// The converter's observer of the walk: records are built straight into the output buffer
// when it has room for any call's, and written; a payment's problem ends the walk.
class RecordWriter final {
 public:
  RecordWriter(Conversion& c, const RecordFormat& format) : c_(c), format_(format) {}

  char* room() {
    OutputBuffer& output = c_.output;
    return output.bytes.size() - output.used >= kMaxBuiltBytes ? output.bytes.data() + output.used
                                                               : nullptr;
  }
  bool headerBuilt(const WalkState& /*state*/, const BuiltRecords& records) {
    return write(records);
  }
  bool paymentBuilt(const WalkState& /*state*/, const BuiltRecords& records) {
    return write(records);
  }
  bool totalBuilt(const WalkState& /*state*/, const BuiltRecords& records) {
    return write(records);
  }
  static bool paymentRefused(WalkState& /*state*/, const WalkStop& /*problem*/) { return false; }
  static void stopped(const WalkState& /*state*/, const WalkStop& /*stop*/) {}
  static void segmentRead(SegmentSpan /*span*/) {}

 private:
  bool write(const BuiltRecords& records) {
    const std::size_t length =
        static_cast<std::size_t>(records.count) * static_cast<std::size_t>(format_.recordLength);
    if (records.bytes.data() == c_.output.bytes.data() + c_.output.used) {
      c_.output.used += length;
      return true;
    }
    return appendOutput(*c_.files, c_.outputHandle, c_.output, records.bytes.data(), length);
  }

  Conversion& c_;
  const RecordFormat& format_;
};

ConversionResult run(Conversion& c, const char* outputPath, const char* inputPath,
                     const RecordFormat& format) {
  if (!readInput(c, inputPath)) return c.walk.error;
  // An empty input, or one of 16- or 32-bit characters, ends the walk at once: no output is
  // made.
  if (!isWalkable(c.walk.input, c.walk)) return c.walk.error;
  if (!openOutput(c, outputPath)) return c.walk.error;
  RecordWriter writer(c, format);
  ConversionResult result = walkMessage(c.walk, format, writer);
  // Whatever ended the walk, every record built before the end reaches the file; a failing
  // write or close decides the result, whatever came before.
  if (c.output.used > 0 && !flushOutput(*c.files, c.outputHandle, c.output)) {
    result = failFile(c, WalkPhase::kWriteOutput, StopCause::kOutputFile, kResultFileOrSyntax);
  }
  const int closed = c.files->close(c.outputHandle);
  c.outputHandle = kNoHandle;
  if (closed != 0 && (result == kResultSuccess || result == kResultIncomplete)) {
    result = failFile(c, WalkPhase::kWriteOutput, StopCause::kOutputFile, kResultFileOrSyntax);
  }
  return result;
}

}  // namespace

ConversionResult convert(const char* outputPath, const char* inputPath, const RecordFormat& format,
                         const FileCalls& files, std::FILE* reasons) {
  // Default-initialized, so that the 1 MiB of the output buffer is not zeroed first; with
  // the input buffer, the only allocations of a conversion.
  const std::unique_ptr<Conversion> c(new Conversion);
  c->files = &files;
  const ConversionResult result = run(*c, outputPath, inputPath, format);
  if (c->outputHandle != kNoHandle) c->files->close(c->outputHandle);
  if (result != kResultSuccess && reasons != nullptr) {
    writeStopReason(reasons, c->walk, inputPath, outputPath);
  }
  return result;
}

}  // namespace remitconv
