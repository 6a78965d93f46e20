// remitconv-check [--mode N] [--dump] [--segments] [--json] [--strict] FILE...: says why and
// where a conversion stops, and whether an AFB file will pass a bank's checks.
#include <cstdio>
#include <cstdlib>

#include "app/process.hpp"
#include "check/run.hpp"

int main(int argc, char** argv) {
  // A reader of the report that leaves, or a report past the file size limit ("File too
  // large"), makes the write fail with exit status 2.
  remitconv::failWritesInsteadOfSignals();
  std::exit(remitconv::check::runChecker(argc, argv, stdout, stderr));
}
