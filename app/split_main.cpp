// remitconv-split [--force] IN DIR: one interchange per batch of IN, written into DIR.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "check/split.hpp"

int main(int argc, char** argv) {
  // A reader that leaves, a full disk or a file-size limit is a failed write, said in one
  // line with exit status 2, never a signal that ends the run half-way.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::exit(remitconv::check::runSplit(argc, argv, stdout, stderr));
}
