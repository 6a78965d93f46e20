// remitconv-check [--mode N] [--dump] [--segments] [--json] [--strict] FILE...: says why and
// where a conversion stops, and whether an AFB file will pass a bank's checks.
#include <cstdio>
#include <cstdlib>

#include "check/run.hpp"

int main(int argc, char** argv) {
  std::exit(remitconv::check::runChecker(argc, argv, stdout, stderr));
}
