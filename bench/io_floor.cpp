// The I/O that any converter of this design must do, and nothing else: the whole input into
// one fresh buffer (advised for huge pages, as the converter asks), then as many output
// bytes as a conversion writes, 1 MiB at a time, into a file created or truncated the same
// way. With --map the input is mapped instead and each of its pages touched once: the
// physical limit, for reference.
//
//   io_floor [--map] INPUT OUTPUT BYTES
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "io_floor: %s: %s\n", what, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool map = argc > 1 && std::strcmp(argv[1], "--map") == 0;
  if (argc != (map ? 5 : 4)) {
    std::fprintf(stderr, "usage: io_floor [--map] INPUT OUTPUT BYTES\n");
    return 2;
  }
  char** args = argv + (map ? 2 : 1);
  const int input = ::open(args[0], O_RDONLY | O_CLOEXEC);
  if (input < 0) return fail(args[0]);
  struct stat info {};
  if (::fstat(input, &info) != 0) return fail(args[0]);
  const auto size = static_cast<std::size_t>(info.st_size);
  volatile unsigned char sink = 0;
  if (map) {
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, input, 0);
    if (mapped == MAP_FAILED) return fail("mmap");
    const auto* bytes = static_cast<const unsigned char*>(mapped);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < size; at += page) sink = sink + bytes[at];
    ::munmap(mapped, size);
  } else {
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer) return fail("memory");
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.get());
    const std::uintptr_t skip = (page - start % page) % page;
    if (size > skip) ::madvise(buffer.get() + skip, size - skip, MADV_HUGEPAGE);
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(input, buffer.get() + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail("read");
      got += static_cast<std::size_t>(n);
    }
    sink = sink + static_cast<unsigned char>(buffer[size / 2]);
  }
  ::close(input);

  const int output = ::open(args[1], O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (output < 0 || ::ftruncate(output, 0) != 0) return fail(args[1]);
  const std::vector<char> block(std::size_t{1} << 20, ' ');
  for (std::size_t left = std::strtoull(args[2], nullptr, 10); left > 0;) {
    const std::size_t chunk = left < block.size() ? left : block.size();
    const ssize_t n = ::write(output, block.data(), chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("write");
    left -= static_cast<std::size_t>(n);
  }
  if (::close(output) != 0) return fail("close");
  return sink == 0 ? 0 : 0;
}
