// What the user gets when the system's file calls misbehave: opens and sizes that fail,
// interrupted or short reads, short or failing writes and a failing close, handed in
// through the conversion's file calls.
#include "convert/file_access.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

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
    return convert(output.c_str(), input.c_str(), kAfb320Format.records, kFaultyCalls);
  }

  ScratchFolder folder;
  std::string text = paymul(3);
  std::filesystem::path input = folder.write("in.edi", text);
  std::filesystem::path output = folder.path("out.afb");
};

TEST_F(FileCallFaults, InterruptedReadsAndShortWritesAreResumed) {
  ASSERT_EQ(convertToFormat(kAfb320Format, output.c_str(), input.c_str()), kResultSuccess);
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

namespace remitconv {
namespace {

// The input as every program reads it: whole, or why not, with the system's reason.
TEST(ReadInputFile, ReadsAFileWholeAndSaysWhyNot) {
  const testing::ScratchFolder folder;
  const auto file = folder.write("in.edi", "UNB+UNOC:3'");
  const Outcome<InputBytes> read = readInputFile(systemFileCalls(), file.c_str());
  ASSERT_TRUE(read.succeeded());
  EXPECT_EQ(read.value.bytes(), "UNB+UNOC:3'");
  EXPECT_TRUE(read.value.sizeKnown);

  const Outcome<InputBytes> missing = readInputFile(systemFileCalls(), folder.path("none").c_str());
  EXPECT_EQ(missing.result, kResultFileOrSyntax);
  EXPECT_EQ(missing.systemError, ENOENT);
  const Outcome<InputBytes> aFolder = readInputFile(systemFileCalls(), folder.path("").c_str());
  EXPECT_EQ(aFolder.result, kResultFileOrSyntax);
  EXPECT_EQ(aFolder.systemError, EISDIR);
}

TEST(ReadInputFile, AStreamIsRefusedByTheConverterAndReadToItsEndByTheOthers) {
  // More than the first buffer of a stream holds, so that it grows.
  std::string text(200000, 'x');
  for (std::size_t at = 0; at < text.size(); at += 997) text[at] = '\n';
  // The refused stream is closed unread: its writer must not die of it.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  for (const Streams streams : {Streams::kRefuse, Streams::kReadToEnd}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
      std::size_t at = 0;
      while (at < text.size()) {
        const ssize_t put = ::write(ends[1], text.data() + at, text.size() - at);
        if (put <= 0) break;
        at += static_cast<std::size_t>(put);
      }
      ::close(ends[1]);
    });
    const std::string path = "/dev/fd/" + std::to_string(ends[0]);
    const Outcome<InputBytes> read = readInputFile(systemFileCalls(), path.c_str(), streams);
    ::close(ends[0]);
    writer.join();
    EXPECT_EQ(read.result, kResultNoMemory);
    EXPECT_EQ(read.systemError, ESPIPE);
    EXPECT_NE(std::string(inputFailureText(read.systemError)).find("pipe"), std::string::npos);
  }
  std::signal(SIGPIPE, previous);
}

// A FIFO without a writer, or a character device, is refused at once, never read: neither
// waits for a writer nor reads endless bytes.
TEST(ReadInputFile, AFifoOrADeviceIsRefusedUnread) {
  testing::ScratchFolder folder;
  const auto fifo = folder.path("orders.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto device = folder.path("zero");
  const bool madeDevice = ::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 5)) == 0;
  for (const Streams streams : {Streams::kRefuse, Streams::kReadToEnd}) {
    const Outcome<InputBytes> read = readInputFile(systemFileCalls(), fifo.c_str(), streams);
    EXPECT_EQ(read.result, kResultNoMemory);
    EXPECT_EQ(read.systemError, ESPIPE);
    if (madeDevice) {
      const Outcome<InputBytes> zero = readInputFile(systemFileCalls(), device.c_str(), streams);
      EXPECT_EQ(zero.result, kResultNoMemory);
      EXPECT_EQ(zero.systemError, ESPIPE);
    }
  }
}

}  // namespace
}  // namespace remitconv
