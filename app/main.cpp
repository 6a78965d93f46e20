// remitconv mode inputfile outputfile: converts one PAYMUL D96A interchange into an AFB 320
// (mode 0) or AFB 160 (any other mode) remittance file.
#include <cstdio>
#include <cstdlib>

#include "app/command_line.hpp"

int main(int argc, char** argv) {
  std::exit(remitconv::runCommandLine(argc, argv, stdout));
}
