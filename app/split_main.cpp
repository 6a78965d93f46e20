// remitconv-split [--force] IN DIR: one interchange per batch of IN, written into DIR.
#include <cstdio>
#include <cstdlib>

#include "app/process.hpp"
#include "check/split.hpp"
#include "convert/output_file.hpp"

int main(int argc, char** argv) {
  // A reader that leaves, a full disk or a file-size limit is a failed write, said in one
  // line with exit status 2, never a signal that ends the run half-way.
  remitconv::failWritesInsteadOfSignals();
  remitconv::removeTemporaryOnSignals();
  std::exit(remitconv::check::runSplit(argc, argv, stdout, stderr));
}
