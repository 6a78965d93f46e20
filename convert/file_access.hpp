// The disk access of a conversion, behind a small interface of file calls: open, size,
// read, write and close, and those that replace a file whole. The program uses the system's own;
// tests hand in calls that fail, are interrupted or move fewer bytes, and show what the user then
// gets. The input is read whole into one buffer of its size, as the converter, the checker and the
// splitter all read it; records leave through one output buffer, flushed when the next records
// would not fit and when the walk ends.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "convert/outcome.hpp"

namespace remitconv {

// The calls of a replacement (convert/output_file.hpp) default to the system's own, so
// that a test replaces only those it makes fail.
int systemOpenAt(int folder, const char* path, int flags, mode_t mode);
int systemLinkAt(int folder, const char* from, const char* to);

struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  off_t (*size)(int handle);  // the file's length in bytes, the position back at its start
  ssize_t (*read)(int handle, void* bytes, std::size_t length);
  ssize_t (*write)(int handle, const void* bytes, std::size_t length);
  int (*close)(int handle);
  int (*openAt)(int folder, const char* path, int flags, mode_t mode) = systemOpenAt;
  int (*sync)(int handle) = ::fsync;
  int (*renameAt)(int folder, const char* from, int toFolder, const char* to) = ::renameat;
  int (*linkAt)(int folder, const char* from, const char* to) = systemLinkAt;
  int (*unlinkAt)(int folder, const char* path, int flags) = ::unlinkat;
};

// open(2), the length by lseek(2), read(2), write(2) and close(2); openat(2), fsync(2),
// renameat(2), linkat(2) and unlinkat(2).
const FileCalls& systemFileCalls();

// Inputs of 2^31 bytes or more do not fit the signed 32-bit sizes of the format.
inline constexpr std::size_t kLargestInput = 0x7fffffff;

// An input read whole into one buffer of its size, and the file's identity, so that an
// output never overwrites it.
struct InputBytes {
  std::unique_ptr<char[]> buffer;
  std::size_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool sizeKnown = true;  // false for a stream read to its end, which the converter refuses

  std::string_view bytes() const { return {buffer.get(), size}; }
};

// What to do with a file whose seek cannot learn its size: the converter refuses it; the
// checker and the splitter read it to its end, the checker then saying what the converter
// gives. A pipe, a FIFO, a socket or a character device is refused either way, unread.
enum class Streams : std::uint8_t { kRefuse, kReadToEnd };

// Opens the input, learns its size, reads it whole and closes it. -1 when it cannot be
// opened, is a folder, or arrives short of its size or fails while read (systemError says
// why, 0 for short); -2 when its size cannot be learnt (ESPIPE): a pipe, FIFO, socket or
// character device, or a file a seek cannot measure when streams are refused;
// it is 2 GiB or larger (EFBIG), or no memory holds it (ENOMEM).
Outcome<InputBytes> readInputFile(const FileCalls& files, const char* path,
                                  Streams streams = Streams::kRefuse);

// Whether the path names an existing regular file that can be read and whose first bytes,
// after a UTF-8 byte order mark and any spaces and line breaks, open an interchange (UNA or
// UNB): such a file is an order, never an output to replace. A file that cannot be looked
// at is left to the output's own open.
bool namesAnInterchange(const char* path);

// Why an input cannot be read, for people, from the system error of readInputFile.
const char* inputFailureText(int systemError);

// Reads up to length bytes, resuming after interruptions and short reads; returns how many
// arrived before the end of the file or an error.
std::size_t readAll(const FileCalls& files, int handle, char* bytes, std::size_t length);

// Hands every byte to the file, resuming after interruptions and short writes.
bool writeAll(const FileCalls& files, int handle, const char* bytes, std::size_t length);

// 1 MiB: large enough that writing costs few system calls.
inline constexpr std::size_t kOutputBufferSize = std::size_t{1} << 20;

struct OutputBuffer {
  std::array<char, kOutputBufferSize> bytes;
  std::size_t used = 0;
};

// Hands the buffered records to the file and empties the buffer.
bool flushOutput(const FileCalls& files, int handle, OutputBuffer& output);

// Appends whole records, flushing the buffer first when they would not fit.
bool appendOutput(const FileCalls& files, int handle, OutputBuffer& output, const char* records,
                  std::size_t length);

}  // namespace remitconv
