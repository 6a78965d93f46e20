// What every program of the package sets up before it runs: a write that fails is an error
// the program reports, never a signal that ends it half-way.
#pragma once

#include <csignal>

namespace remitconv {

// A file-size limit and a reader that leaves (an output FIFO or pipe, a console nobody reads
// any more) make the write fail, with what was written before it kept, instead of killing
// the process: SIGXFSZ and SIGPIPE are ignored.
inline void failWritesInsteadOfSignals() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace remitconv
