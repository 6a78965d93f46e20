// The disk access of a conversion, behind a small interface of five calls: open, size,
// read, write and close. The program uses the system's own; tests hand in calls that fail,
// are interrupted or move fewer bytes, and show what the user then gets. Records leave
// through one output buffer, flushed when the next records would not fit and when the walk
// ends.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>

namespace remitconv {

struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  off_t (*size)(int handle);  // the file's length in bytes, the position back at its start
  ssize_t (*read)(int handle, void* bytes, std::size_t length);
  ssize_t (*write)(int handle, const void* bytes, std::size_t length);
  int (*close)(int handle);
};

// open(2), the length by lseek(2), read(2), write(2) and close(2).
const FileCalls& systemFileCalls();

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
