// remitconv mode inputfile outputfile: converts one PAYMUL D96A interchange into an AFB 320
// (mode 0) or AFB 160 (any other mode) remittance file.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.hpp"

int main(int argc, char** argv) {
  // A file-size limit must not kill the run: the write that passes it fails instead, and
  // the result says so, with the records written before it kept.
  std::signal(SIGXFSZ, SIG_IGN);
  // Nor may a reader that leaves: an output FIFO or pipe whose reader has gone makes the
  // write fail (-1, with the records written so far), and a console nobody reads any more
  // leaves the result as it is.
  std::signal(SIGPIPE, SIG_IGN);
  std::exit(remitconv::runCommandLine(argc, argv, stdout, stderr));
}
