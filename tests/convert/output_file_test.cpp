// A file replaced whole (remitconv-pain001's, the splitter's parts) when a file call fails
// at each step: the target keeps what it held, and no temporary file is left beside it.
#include "convert/output_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "convert/pain_conversion.hpp"
#include "support/interchange.hpp"

namespace remitconv {
namespace {

using testing::paymul;
using testing::readFile;
using testing::ScratchFolder;

// The step that fails, with the error it gives.
enum class Failing { kNone, kCreate, kWrite, kSync, kClose, kRename };
// Read by each failing call below; it outlives a test, so a test that sets it must put kNone back.
Failing failing = Failing::kNone;

int failingOpenAt(int folder, const char* path, int flags, mode_t mode) {
  // The comma sets errno first and then returns -1, which is how a system call reports a failure.
  if (failing == Failing::kCreate) return errno = EACCES, -1;
  return systemOpenAt(folder, path, flags, mode);
}
// Fails before any byte is taken, when the temporary already exists and is still empty.
ssize_t failingWrite(int handle, const void* bytes, std::size_t length) {
  if (failing == Failing::kWrite) return errno = ENOSPC, -1;
  return ::write(handle, bytes, length);
}
int failingSync(int handle) {
  if (failing == Failing::kSync) return errno = EIO, -1;
  return ::fsync(handle);
}
// Closes for real before reporting the failure, so that no handle leaks. The handle is not looked
// at: while kClose is set, every close made through these calls fails.
int failingClose(int handle) {
  const int closed = ::close(handle);
  if (failing == Failing::kClose) return errno = EDQUOT, -1;
  return closed;
}
int failingRename(int folder, const char* from, int toFolder, const char* to) {
  if (failing == Failing::kRename) return errno = EXDEV, -1;
  return ::renameat(folder, from, toFolder, to);
}

// Starts from the system's calls, so that those not replaced here, such as the ones that read the
// input, go on working.
FileCalls failingCalls() {
  FileCalls calls = systemFileCalls();
  calls.openAt = failingOpenAt;
  calls.write = failingWrite;
  calls.sync = failingSync;
  calls.close = failingClose;
  calls.renameAt = failingRename;
  return calls;
}

// Only the temporary files: what a folder holds beside the names given.
std::size_t filesIn(const std::filesystem::path& folder) {
  std::size_t count = 0;
  // Counts every entry, the named files too, so the tests compare it with the number of files they
  // expect: one more means a temporary was left.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Fails one step at a time over the same target. As each failure must leave "earlier file" in
// place, the next step starts from the same state.
TEST(OutputFile, AFailingStepOfAPain001FileLeavesTheTargetAsItWas) {
  const ScratchFolder folder;
  const std::string in = folder.write("in.edi", paymul(2)).string();
  const std::string out = folder.write("out.xml", "earlier file").string();
  const FileCalls calls = failingCalls();
  for (const Failing step :
       {Failing::kCreate, Failing::kWrite, Failing::kSync, Failing::kClose, Failing::kRename}) {
    failing = step;
    EXPECT_EQ(pain::convertToPain001(out.c_str(), in.c_str(), {}, nullptr, calls),
              kResultFileOrSyntax)
        << static_cast<int>(step);
    EXPECT_EQ(readFile(out), "earlier file") << static_cast<int>(step);
    // in.edi and out.xml; a temporary left behind would make three.
    EXPECT_EQ(filesIn(folder.path("")), 2U) << static_cast<int>(step);
  }
  // The same calls with nothing failing: the conversion now succeeds, so the refusals above came
  // from the failing step. The count stays at two because the new file takes the place of out.xml.
  failing = Failing::kNone;
  EXPECT_EQ(pain::convertToPain001(out.c_str(), in.c_str(), {}, nullptr, calls), kResultSuccess);
  EXPECT_TRUE(readFile(out)->starts_with("<?xml"));
  EXPECT_EQ(filesIn(folder.path("")), 2U);
}

TEST(OutputFile, AnOnlyNewNameIsNeverReplaced) {
  const ScratchFolder folder;
  folder.write("part.edi", "kept");
  const FileCalls& calls = systemFileCalls();
  Replacement replacement;
  // Succeeds although part.edi exists: the taken name is only reported at the commit, after the
  // bytes are written.
  ASSERT_EQ(createReplacement(calls, AT_FDCWD, folder.path("part.edi").string(), replacement), 0);
  ASSERT_TRUE(writeAll(calls, replacement.handle, "new", 3));
  // The commit returns the error number, 0 meaning success. When it fails it also removes the
  // temporary: nothing is abandoned here, yet one file remains.
  EXPECT_EQ(commitReplacement(calls, replacement, Naming::kOnlyNew), EEXIST);
  EXPECT_EQ(readFile(folder.path("part.edi")), "kept");
  EXPECT_EQ(filesIn(folder.path("")), 1U);

  // The same Replacement serves again after a failed commit, this time for a free name.
  ASSERT_EQ(createReplacement(calls, AT_FDCWD, folder.path("new.edi").string(), replacement), 0);
  ASSERT_TRUE(writeAll(calls, replacement.handle, "new", 3));
  EXPECT_EQ(commitReplacement(calls, replacement, Naming::kOnlyNew), 0);
  EXPECT_EQ(readFile(folder.path("new.edi")), "new");
  EXPECT_EQ(filesIn(folder.path("")), 2U);
}

// What an interrupting signal does first: the temporary being written goes, and nothing
// once the file is named or given up.
TEST(OutputFile, ASignalRemovesTheTemporaryBeingWrittenAndNothingElse) {
  const ScratchFolder folder;
  const FileCalls& calls = systemFileCalls();
  Replacement replacement;
  ASSERT_EQ(createReplacement(calls, AT_FDCWD, folder.path("out.xml").string(), replacement), 0);
  ASSERT_TRUE(writeAll(calls, replacement.handle, "half", 4));
  // The one entry is the temporary, which stands in the target's own folder; out.xml does not
  // exist yet.
  EXPECT_EQ(filesIn(folder.path("")), 1U);
  // Called directly, without raising a signal. It takes no argument: which temporary is pending is
  // remembered outside `replacement`.
  removePendingTemporary();
  EXPECT_EQ(filesIn(folder.path("")), 0U);
  // Giving up must cope with a temporary that is already gone; the object is then used for a
  // second file.
  abandonReplacement(calls, replacement);

  ASSERT_EQ(createReplacement(calls, AT_FDCWD, folder.path("out.xml").string(), replacement), 0);
  ASSERT_TRUE(writeAll(calls, replacement.handle, "whole", 5));
  ASSERT_EQ(commitReplacement(calls, replacement, Naming::kReplace), 0);
  // Once committed, nothing is pending, so this call must leave out.xml alone.
  removePendingTemporary();
  EXPECT_EQ(readFile(folder.path("out.xml")), "whole");
}

TEST(OutputFile, InPlaceRefusesTheInputAndAnInterchangeUntouched) {
  const ScratchFolder folder;
  // Not an interchange, so the first refusal below can only come from the output being the input
  // itself.
  const auto in = folder.write("in.txt", "not an order");
  const auto order = folder.write("order.edi", paymul(1));
  const Outcome<InputBytes> input = readInputFile(systemFileCalls(), in.c_str());
  ASSERT_TRUE(input.succeeded());
  const auto link = folder.path("link.afb");
  // A second name for the same file: comparing paths would not notice it, and truncating link.afb
  // would empty the input.
  std::filesystem::create_hard_link(in, link);
  const OutputOpening same = openInPlace(systemFileCalls(), link.c_str(), input.value);
  EXPECT_FALSE(same.opened());
  EXPECT_EQ(same.cause, StopCause::kOutputFile);
  EXPECT_EQ(same.systemError, EEXIST);
  EXPECT_EQ(readFile(in), "not an order");
  // order.edi is not the input; it is refused for what it holds, with a cause of its own, and must
  // keep its bytes.
  const OutputOpening interchange = openInPlace(systemFileCalls(), order.c_str(), input.value);
  EXPECT_EQ(interchange.cause, StopCause::kOutputIsInterchange);
  EXPECT_EQ(readFile(order), paymul(1));
  const auto other = folder.write("other.afb", "earlier records");
  // Neither the input nor an interchange, so it is opened; the caller then owns the handle and
  // closes it.
  const OutputOpening opened = openInPlace(systemFileCalls(), other.c_str(), input.value);
  ASSERT_TRUE(opened.opened());
  ::close(opened.handle);
  EXPECT_EQ(readFile(other), "");  // truncated, to be written in place
}

}  // namespace
}  // namespace remitconv
