// Splits an interchange into one interchange per batch, so that a file with several LIN
// groups or several messages can be converted one batch at a time: each part holds the
// original UNA and UNB, its message's segments before the first LIN (UNH, BGM, DTM, ...),
// the batch's segments from its LIN to the next LIN or UNT, a UNT with the right segment
// count and the message reference, and a UNZ with count 1 and the interchange reference.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace remitconv::check {

struct SplitPart {
  std::string text;           // the part's interchange
  std::int64_t message = 0;   // counted from 1
  std::int64_t batch = 0;     // counted from 1 in the interchange
  std::int64_t linLine = 0;   // the line of its LIN in the input
  std::int64_t payments = 0;  // its SEQ segments
  std::string total;          // its declared total (the batch's MOA 1.2), "" for none
  std::string currency;
};

struct SplitResult {
  std::vector<SplitPart> parts;
  // Segments left out: those between a message's last batch and its UNT (CNT, for
  // instance), with the line of the first of them; and anything outside a message.
  std::int64_t leftOut = 0;
  std::int64_t leftOutLine = 0;
  std::string problem;  // why the interchange cannot be split, or ""
};

SplitResult splitInterchange(std::string_view input);

// The program: remitconv-split [--force] IN DIR. Writes DIR/NAME.1.edi, NAME.2.edi, ...
// (NAME: IN without its folder and its last extension) and prints one line per part;
// never replaces an existing file unless --force. Exit status: 0 done, 1 nothing to split
// or a part that exists, 2 usage, a file that cannot be read or written.
int runSplit(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace remitconv::check
