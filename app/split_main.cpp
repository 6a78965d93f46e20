// remitconv-split [--force] IN DIR: one interchange per batch of IN, written into DIR.
#include <cstdio>
#include <cstdlib>

#include "check/split.hpp"

int main(int argc, char** argv) {
  std::exit(remitconv::check::runSplit(argc, argv, stdout, stderr));
}
