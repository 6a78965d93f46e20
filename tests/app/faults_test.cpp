// Failing files and disks, through the real executable: every one must show as a failure
// in the result line and the exit status, and none may damage the input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/interchange.hpp"
#include "support/process.hpp"

namespace remitconv {
namespace {

using testing::paymul;
using testing::readFile;
using testing::runConverter;
using testing::ScratchFolder;

// An exit status keeps only the low eight bits, so a negative result arrives as 256 plus itself.
constexpr int kStatusFileOrSyntax = 255;  // -1
constexpr int kStatusNoMemory = 254;      // -2

// Each test runs once per mode, with a fresh folder and input file.
class Faults : public ::testing::TestWithParam<const char*> {
 protected:
  // Runs the converter in this test's mode and checks the result line against the status.
  int convert(const std::filesystem::path& input, const std::filesystem::path& output) {
    const auto run = runConverter({GetParam(), input.string(), output.string()});
    // Undoes the eight-bit wrap: 255 becomes -1, 252 becomes -4, and 0 stays 0.
    const int result = run.exitStatus > 127 ? run.exitStatus - 256 : run.exitStatus;
    const std::string line = "Conversion result: (" + std::to_string(result) + ")";
    // Nothing may follow the result, not even a line end.
    EXPECT_TRUE(run.standardOutput.ends_with("\n\n" + line)) << run.standardOutput;
    return run.exitStatus;
  }

  ScratchFolder folder;
  // Must stay declared after folder, which its initializer uses.
  std::filesystem::path input = folder.write("in.edi", paymul(2));
};

TEST_P(Faults, OutputThatCannotBeWritten) {
  // A full disk, as a device node of the test's own, met while the records are written
  // (more than the output buffer holds) and at the end: the reason is the disk's.
  const auto full = folder.path("full");
  const auto large = folder.write("large.edi", paymul(5000));
  for (const auto& given : {input, large}) {
    if (::mknod(full.c_str(), S_IFCHR | 0600, ::makedev(1, 7)) != 0) break;
    const auto run = runConverter({GetParam(), given.string(), full.string()});
    std::filesystem::remove(full);
    EXPECT_EQ(run.exitStatus, kStatusFileOrSyntax);
    EXPECT_NE(
        run.standardError.find("cannot write \"" + full.string() + "\": No space left on device"),
        std::string::npos)
        << run.standardError;
  }
  EXPECT_EQ(convert(input, folder.path("no/such/folder/out.afb")), kStatusFileOrSyntax);
  EXPECT_EQ(convert(input, input / "out.afb"), kStatusFileOrSyntax);  // through a regular file
  EXPECT_EQ(convert(input, folder.path("")), kStatusFileOrSyntax);    // a folder
}

TEST_P(Faults, TheOutputPathNeverNamesTheInput) {
  const std::string original = *readFile(input);
  std::filesystem::create_symlink(input, folder.path("symbolic.edi"));
  std::filesystem::create_hard_link(input, folder.path("hard.edi"));
  // The same file under four paths. Comparing path texts would catch only the first, and a hard
  // link cannot be resolved to the other name; only the file's identity tells.
  for (const auto& output :
       {input, folder.path("symbolic.edi"), folder.path("hard.edi"), folder.path(".") / "in.edi"}) {
    EXPECT_EQ(convert(input, output), kStatusFileOrSyntax) << output;
    EXPECT_EQ(readFile(input), original) << output;
  }
}

TEST_P(Faults, InputThatCannotBeRead) {
  const auto output = folder.path("out.afb");
  EXPECT_EQ(convert(folder.path("missing.edi"), output), kStatusFileOrSyntax);
  // An input that fails must not leave an empty output behind.
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_EQ(convert(folder.path(""), output), kStatusFileOrSyntax);  // a folder
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_P(Faults, AnInputOfTwoGibibytesIsRefusedUnread) {
  const auto huge = folder.path("huge.edi");
  std::ofstream(huge).put('U');
  // 2^31 bytes is one more than a signed 32-bit integer can hold.
  std::filesystem::resize_file(huge, std::uintmax_t{1} << 31);  // sparse: takes no disk
  const auto output = folder.path("out.afb");
  EXPECT_EQ(convert(huge, output), kStatusNoMemory);
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_P(Faults, AnInputOneByteShortOfTwoGibibytesIsRead) {
  const auto largest = folder.path("largest.edi");
  std::ofstream(largest).put('U');
  std::filesystem::resize_file(largest, (std::uintmax_t{1} << 31) - 1);  // sparse
  const auto output = folder.path("out.afb");
  EXPECT_EQ(convert(largest, output), 252);  // read whole: no message in it
}

TEST_P(Faults, TheOutputIsCreatedForItsOwnerOnly) {
  // A fresh file for each mask, since the mask counts only at creation. 022 and 077 take nothing
  // from 0600; 0200 leaves 0400, and the conversion must still succeed.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0200}}) {
    const auto output = folder.path("out-" + std::to_string(mask) + ".afb");
    // The mask belongs to the whole process and passes to the converter it starts. It is put back
    // before the assertion below, which could leave the test early.
    const mode_t previous = ::umask(mask);
    EXPECT_EQ(convert(input, output), 0);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(output.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600 & ~mask) << "umask " << mask;
  }
}

TEST_P(Faults, AFileSizeLimitIsAFailureNotASignal) {
  const auto output = folder.path("out.afb");
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Only the soft limit is lowered, so the test may raise it again afterwards. The converter
  // inherits it; by default, writing past it kills a process with SIGXFSZ, which would give no
  // result line.
  rlimit limited = previous;
  limited.rlim_cur = 500;  // less than the three records of the shortest output
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int status = convert(input, output);
  ::setrlimit(RLIMIT_FSIZE, &previous);
  EXPECT_EQ(status, kStatusFileOrSyntax);
  EXPECT_EQ(std::filesystem::file_size(output), 500u);  // what the limit let through
}

TEST_P(Faults, AFifoOutputWaitsForItsReader) {
  const auto fifo = folder.path("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int status = -1;
  // convert returns only when the converter ends, so it needs its own thread while this one reads.
  // status may be read only after the join.
  std::thread run([&] { status = convert(input, fifo); });
  // The reader comes late: the converter must wait for it, not write into the void.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Without O_NONBLOCK this open would hang if the converter never opened its end.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string received;
  for (;;) {
    pollfd ready{reader, POLLIN, 0};
    // Waits at most ten seconds for data or for the writer to close; a read of 0 bytes then marks
    // the end.
    if (::poll(&ready, 1, 10000) <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(reader);
  run.join();
  EXPECT_EQ(status, 0);
  const std::size_t recordLength = std::string(GetParam()) == "0" ? 320 : 160;
  const std::size_t records = std::string(GetParam()) == "0" ? 6 : 4;
  EXPECT_EQ(received.size(), records * recordLength);
}

TEST_P(Faults, AFifoWhoseReaderLeavesIsAFailingWrite) {
  const auto fifo = folder.path("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // More records than a pipe holds, so that the writer meets the reader's leaving.
  const auto large = folder.write("large.edi", paymul(600));
  int status = 0;
  std::thread run([&] { status = convert(large, fifo); });
  // A blocking open returns once the converter has opened its end, so the close that follows
  // happens while it has the fifo open for writing. The broken pipe must then end as a result, not
  // as a death by SIGPIPE.
  const int reader = ::open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  ::close(reader);
  run.join();
  EXPECT_EQ(status, kStatusFileOrSyntax);
}

TEST_P(Faults, AConsoleThatIsGoneLeavesTheResultAlone) {
  const auto output = folder.path("out.afb");
  // Calls runConverter directly because convert would also demand the result line; here only the
  // exit status counts.
  EXPECT_EQ(testing::runConverter({GetParam(), input.string(), output.string()}, true).exitStatus,
            0);
  EXPECT_EQ(
      testing::runConverter({GetParam(), folder.path("missing").string(), output.string()}, true)
          .exitStatus,
      kStatusFileOrSyntax);
}

// The names replace the default index in test names. info.param is a C string, so it is made a
// std::string to compare characters, not pointers.
INSTANTIATE_TEST_SUITE_P(BothFormats, Faults, ::testing::Values("0", "1"), [](const auto& info) {
  return std::string(info.param) == "0" ? "Afb320" : "Afb160";
});

}  // namespace
}  // namespace remitconv
