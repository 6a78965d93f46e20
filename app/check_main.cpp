// remitconv-check [--mode N] [--dump] [--segments] [--json] [--strict] FILE...: says why and
// where a conversion stops, and whether an AFB file will pass a bank's checks.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "check/run.hpp"

int main(int argc, char** argv) {
  // A reader of the report that leaves makes the write fail (exit status 2), not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // A report past the file size limit fails its write ("File too large"), as the converter's
  // output does.
  std::signal(SIGXFSZ, SIG_IGN);
  std::exit(remitconv::check::runChecker(argc, argv, stdout, stderr));
}
