// remitconv mode inputfile outputfile: converts one PAYMUL D96A interchange into an AFB 320
// (mode 0) or AFB 160 (any other mode) remittance file.
#include <cstdio>
#include <cstdlib>

#include "app/command_line.hpp"
#include "app/process.hpp"

int main(int argc, char** argv) {
  // A write past a file-size limit, or to an output FIFO or pipe whose reader has gone, fails
  // (-1, with the records written so far); a console nobody reads any more leaves the
  // result as it is.
  remitconv::failWritesInsteadOfSignals();
  std::exit(remitconv::runCommandLine(argc, argv, stdout, stderr));
}
