// What the fuzz targets assert: a failed check prints what failed and aborts, which both
// libFuzzer and the replay driver report as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace remitconv {

// A file in memory that the programs' entry points open by its /proc path.
struct MemoryFile {
  int handle;
  std::string path;
};

inline MemoryFile memoryFile(const char* name) {
  const int handle = ::memfd_create(name, MFD_CLOEXEC);
  FUZZ_CHECK(handle >= 0);
  return {handle, "/proc/self/fd/" + std::to_string(handle)};
}

// Makes the file hold exactly these bytes.
inline void replaceContent(const MemoryFile& file, const void* data, std::size_t size) {
  FUZZ_CHECK(::ftruncate(file.handle, 0) == 0);
  FUZZ_CHECK(::pwrite(file.handle, data, size, 0) == static_cast<ssize_t>(size));
}

inline std::string contentOf(const MemoryFile& file) {
  struct stat info {};
  FUZZ_CHECK(::fstat(file.handle, &info) == 0);
  std::string content(static_cast<std::size_t>(info.st_size), '\0');
  FUZZ_CHECK(::pread(file.handle, content.data(), content.size(), 0) ==
             static_cast<ssize_t>(content.size()));
  return content;
}

}  // namespace remitconv
