// The system calls through which a conversion reads its input and writes and closes its
// output. The program uses the system's own; tests hand in calls that fail, are
// interrupted or move fewer bytes, and show what the user then gets.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace remitconv {

struct FileCalls {
  ssize_t (*read)(int handle, void* bytes, std::size_t length);
  ssize_t (*write)(int handle, const void* bytes, std::size_t length);
  int (*close)(int handle);
};

// read(2), write(2) and close(2).
const FileCalls& systemFileCalls();

}  // namespace remitconv
