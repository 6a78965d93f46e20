// What the user gets when the system's file calls misbehave: opens and sizes that fail,
// interrupted or short reads, short or failing writes and a failing close, handed in
// through the conversion's file calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "convert/formats.hpp"
#include "support/interchange.hpp"

namespace remitconv {
namespace {

using testing::paymul;
using testing::readFile;
using testing::ScratchFolder;

// How the calls of one test misbehave; the calls below read it.
struct Misbehaviour {
  int failingOpen = 0;  // when not 0: the open with this number (from 1) fails
  int opens = 0;
  bool sizeFails = false;
  int interruptedReads = 0;     // reads that fail with EINTR before any succeeds
  bool readStopsEarly = false;  // the input seems to end after its first half
  bool readEnded = false;
  std::size_t writeLimit = 0;  // when not 0, no write takes more bytes than this
  bool writeFails = false;
  bool outputCloseFails = false;
  int outputHandle = -1;
};
Misbehaviour faults;

int faultyOpen(const char* path, int flags, mode_t mode) {
  if (++faults.opens == faults.failingOpen) {
    errno = EACCES;
    return -1;
  }
  return systemFileCalls().open(path, flags, mode);
}

off_t faultySize(int handle) {
  if (faults.sizeFails) {
    errno = ESPIPE;
    return -1;
  }
  return systemFileCalls().size(handle);
}

ssize_t faultyRead(int handle, void* bytes, std::size_t length) {
  if (faults.interruptedReads > 0) {
    --faults.interruptedReads;
    errno = EINTR;
    return -1;
  }
  if (faults.readStopsEarly) {  // half the bytes, then the end of the file
    faults.readStopsEarly = false;
    faults.readEnded = true;
    return ::read(handle, bytes, length / 2);
  }
  if (faults.readEnded) return 0;
  return ::read(handle, bytes, length);
}

ssize_t faultyWrite(int handle, const void* bytes, std::size_t length) {
  faults.outputHandle = handle;
  if (faults.writeFails) {
    errno = ENOSPC;
    return -1;
  }
  return ::write(handle, bytes,
                 faults.writeLimit != 0 ? std::min(length, faults.writeLimit) : length);
}

int faultyClose(int handle) {
  const int closed = ::close(handle);
  if (handle == faults.outputHandle && faults.outputCloseFails) {
    errno = EIO;
    return -1;
  }
  return closed;
}

constexpr FileCalls kFaultyCalls{faultyOpen, faultySize, faultyRead, faultyWrite, faultyClose};

class FileCallFaults : public ::testing::Test {
 protected:
  FileCallFaults() { faults = {}; }

  ConversionResult convertWithFaults() {
    return convert(output.c_str(), input.c_str(), afb320Format(), kFaultyCalls);
  }

  ScratchFolder folder;
  std::string text = paymul(3);
  std::filesystem::path input = folder.write("in.edi", text);
  std::filesystem::path output = folder.path("out.afb");
};

TEST_F(FileCallFaults, InterruptedReadsAndShortWritesAreResumed) {
  ASSERT_EQ(convertToAfb320(output.c_str(), input.c_str()), kResultSuccess);
  const auto expected = readFile(output);
  faults.interruptedReads = 3;
  faults.writeLimit = 7;
  EXPECT_EQ(convertWithFaults(), kResultSuccess);
  EXPECT_EQ(readFile(output), expected);
}

TEST_F(FileCallFaults, AnInputOrOutputThatCannotBeOpenedOrMeasured) {
  faults.failingOpen = 1;  // the input
  EXPECT_EQ(convertWithFaults(), kResultFileOrSyntax);
  EXPECT_EQ(readFile(output), std::nullopt);
  faults = {};
  faults.failingOpen = 2;  // the output
  EXPECT_EQ(convertWithFaults(), kResultFileOrSyntax);
  EXPECT_EQ(readFile(output), std::nullopt);
  faults = {};
  faults.sizeFails = true;
  EXPECT_EQ(convertWithFaults(), kResultNoMemory);
  EXPECT_EQ(readFile(output), std::nullopt);
}

TEST_F(FileCallFaults, AnInputThatArrivesShortIsNotConverted) {
  faults.readStopsEarly = true;
  EXPECT_EQ(convertWithFaults(), kResultFileOrSyntax);
  EXPECT_EQ(readFile(output), std::nullopt);  // the walk ended before the output was created
}

TEST_F(FileCallFaults, AFailingWriteOrCloseOfTheOutputIsAFailure) {
  faults.writeFails = true;
  EXPECT_EQ(convertWithFaults(), kResultFileOrSyntax);
  faults = {};
  faults.outputCloseFails = true;
  EXPECT_EQ(convertWithFaults(), kResultFileOrSyntax);
}

}  // namespace
}  // namespace remitconv
