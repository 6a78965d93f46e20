#include "convert/file_access.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "edifact/interchange_start.hpp"

namespace remitconv {

namespace {

// The system's open takes variable arguments, so its address does not fit the table's
// three-parameter pointer; this wrapper does.
int openFile(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

off_t fileSize(int handle) {
  // Negative for a pipe or FIFO, which cannot seek. The second seek matters for files: without it
  // the first read would start at the end.
  const off_t size = ::lseek(handle, 0, SEEK_END);
  ::lseek(handle, 0, SEEK_SET);
  return size;
}

// Asks for the input buffer to be backed by huge pages where the system offers them: a
// large input is then read with far fewer page faults. A hint only; nothing depends on it.
void adviseHugePages(char* buffer, std::size_t length) {
  // madvise wants a page-aligned address, so the advice starts at the next page boundary. With
  // 4096-byte pages and a buffer 100 bytes into one, skip is 3996.
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(buffer) % pageSize;
  const std::size_t skip = misalignment == 0 ? 0 : pageSize - misalignment;
  if (length > skip) ::madvise(buffer + skip, length - skip, MADV_HUGEPAGE);
}

// Reads a stream to its end into a buffer that doubles as it fills, up to kLargestInput.
ConversionResult readStream(const FileCalls& files, int handle, InputBytes& input) {
  std::size_t capacity = 0;
  for (;;) {
    if (input.size == capacity) {
      // Capacity runs 64 KiB, 128 KiB and so on up to 2^31. Only a stream that fills that last
      // buffer is refused, so 2^31 - 1 bytes still pass.
      if (capacity > kLargestInput) {
        errno = EFBIG;
        return kResultNoMemory;
      }
      const std::size_t larger = capacity == 0 ? std::size_t{1} << 16 : capacity * 2;
      std::unique_ptr<char[]> grown(new (std::nothrow) char[larger]);
      if (!grown) {
        errno = ENOMEM;
        return kResultNoMemory;
      }
      std::copy_n(input.buffer.get(), input.size, grown.get());
      input.buffer = std::move(grown);
      capacity = larger;
    }
    // The buffer was grown if full, so the length asked for is never 0 and a result of 0 can only
    // mean the end of the stream.
    const ssize_t got = files.read(handle, input.buffer.get() + input.size, capacity - input.size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return kResultFileOrSyntax;
    if (got == 0) return kResultSuccess;
    input.size += static_cast<std::size_t>(got);
  }
}

Outcome<InputBytes> failed(ConversionResult result, int systemError) {
  Outcome<InputBytes> outcome;
  outcome.result = result;
  outcome.systemError = systemError;
  return outcome;
}

}  // namespace

Outcome<InputBytes> readInputFile(const FileCalls& files, const char* path, Streams streams) {
  // Opened without blocking, so that a FIFO without a writer never holds the program in
  // its open; a regular file reads the same either way.
  const int handle = files.open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (handle < 0) return failed(kResultFileOrSyntax, errno);
  const auto closing = [&](ConversionResult result, int systemError) {
    files.close(handle);
    return failed(result, systemError);
  };
  struct stat info {};
  if (::fstat(handle, &info) != 0) return closing(kResultFileOrSyntax, errno);
  if (S_ISDIR(info.st_mode)) return closing(kResultFileOrSyntax, EISDIR);
  // A FIFO, a socket or a character device (/dev/zero, a terminal) has no size to learn,
  // whatever a seek on it answers: refused before any read.
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode)) {
    return closing(kResultNoMemory, ESPIPE);
  }
  const off_t size = files.size(handle);
  Outcome<InputBytes> outcome;
  InputBytes& input = outcome.value;
  input.device = info.st_dev;
  input.inode = info.st_ino;
  if (size < 0 && streams == Streams::kReadToEnd) {
    input.sizeKnown = false;
    const ConversionResult read = readStream(files, handle, input);
    if (read != kResultSuccess) return closing(read, errno);
    files.close(handle);
    return outcome;
  }
  if (size < 0) return closing(kResultNoMemory, ESPIPE);
  if (static_cast<std::uint64_t>(size) > kLargestInput) return closing(kResultNoMemory, EFBIG);
  input.size = static_cast<std::size_t>(size);
  input.buffer.reset(new (std::nothrow) char[input.size]);
  if (!input.buffer) return closing(kResultNoMemory, ENOMEM);
  if (input.size > 0) {
    adviseHugePages(input.buffer.get(), input.size);
    errno = 0;
    const std::size_t got = readAll(files, handle, input.buffer.get(), input.size);
    if (got != input.size) return closing(kResultFileOrSyntax, errno);
  }
  files.close(handle);
  return outcome;
}

const char* inputFailureText(int systemError) {
  switch (systemError) {
    case 0:
      return "it ended before its size";
    case ESPIPE:
      return "its size cannot be learnt (a pipe, a FIFO or a device): write the interchange to "
             "a file";
    case EFBIG:
      return "it is 2 GiB or larger: the converter cannot hold it";
    default:
      return std::strerror(systemError);
  }
}

// Whether the path names an existing regular file that can be read and whose first bytes,
// after a UTF-8 byte order mark and any spaces and line breaks, open an interchange (UNA or
// UNB): such a file is an order, never an output to replace. A file that cannot be looked
// at is left to the output's own open.
bool namesAnInterchange(const char* path) {
  const int handle = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle < 0) return false;
  struct stat info {};
  std::array<char, 512> start{};
  ssize_t got = 0;
  if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode)) {
    do {
      got = ::read(handle, start.data(), start.size());
    } while (got < 0 && errno == EINTR);
  }
  ::close(handle);
  return opensInterchange({start.data(), got > 0 ? static_cast<std::size_t>(got) : 0});
}

int systemOpenAt(int folder, const char* path, int flags, mode_t mode) {
  return ::openat(folder, path, flags, mode);
}

int systemLinkAt(int folder, const char* from, const char* to) {
  return ::linkat(folder, from, folder, to, 0);
}

const FileCalls& systemFileCalls() {
  static constexpr FileCalls kSystem{openFile, fileSize, ::read, ::write, ::close};
  return kSystem;
}

std::size_t readAll(const FileCalls& files, int handle, char* bytes, std::size_t length) {
  std::size_t total = 0;
  while (total < length) {
    const ssize_t got = files.read(handle, bytes + total, length - total);
    if (got < 0 && errno == EINTR) continue;
    // The end of the file and an error both stop the loop; the caller tells them apart by errno.
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

bool writeAll(const FileCalls& files, int handle, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = files.write(handle, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;  // a write that takes nothing says no reason of its own
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool flushOutput(const FileCalls& files, int handle, OutputBuffer& output) {
  const bool written = writeAll(files, handle, output.bytes.data(), output.used);
  // Emptied even after a failed write, so a later flush does not send the same bytes again.
  output.used = 0;
  return written;
}

bool appendOutput(const FileCalls& files, int handle, OutputBuffer& output, const char* records,
                  std::size_t length) {
  // Records that exactly fill the buffer still fit; with 1048000 of 1048576 bytes used, 600 more
  // force a flush. One call's length must not exceed the whole buffer, as the copy makes no
  // further check.
  if (output.used + length > output.bytes.size() && !flushOutput(files, handle, output)) {
    return false;
  }
  std::copy_n(records, length, output.bytes.begin() + static_cast<std::ptrdiff_t>(output.used));
  output.used += length;
  return true;
}

}  // namespace remitconv
