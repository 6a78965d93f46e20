#include "convert/file_access.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace remitconv {

namespace {

int openFile(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

off_t fileSize(int handle) {
  const off_t size = ::lseek(handle, 0, SEEK_END);
  ::lseek(handle, 0, SEEK_SET);
  return size;
}

}  // namespace

const FileCalls& systemFileCalls() {
  static constexpr FileCalls kSystem{openFile, fileSize, ::read, ::write, ::close};
  return kSystem;
}

std::size_t readAll(const FileCalls& files, int handle, char* bytes, std::size_t length) {
  std::size_t total = 0;
  while (total < length) {
    const ssize_t got = files.read(handle, bytes + total, length - total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

bool writeAll(const FileCalls& files, int handle, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = files.write(handle, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool flushOutput(const FileCalls& files, int handle, OutputBuffer& output) {
  const bool written = writeAll(files, handle, output.bytes.data(), output.used);
  output.used = 0;
  return written;
}

bool appendOutput(const FileCalls& files, int handle, OutputBuffer& output, const char* records,
                  std::size_t length) {
  if (output.used + length > output.bytes.size() && !flushOutput(files, handle, output)) {
    return false;
  }
  std::copy_n(records, length, output.bytes.begin() + static_cast<std::ptrdiff_t>(output.used));
  output.used += length;
  return true;
}

}  // namespace remitconv
