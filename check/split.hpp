// Splits an interchange into one interchange per batch, so that a file with several LIN
// groups or several messages can be converted one batch at a time: each part holds the
// original UNA and UNB, its message's segments before the first LIN (UNH, BGM, DTM, ...),
// the batch's segments from its LIN to the next LIN or UNT, a UNT with the right segment
// count and the message reference, and a UNZ with count 1 and the interchange reference.
// A part is described by where its pieces stand in the input, so that writing it copies
// nothing into memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check/segment_places.hpp"
#include "edifact/segment_reader.hpp"

namespace remitconv::check {

// Bytes [start, end) of the input.
struct Span {
  Position start = 0;
  Position end = 0;
};

struct SplitPart {
  Span header;                   // UNH and its message's segments before the first LIN
  Span batch;                    // from the LIN to the batch's end
  std::int64_t segments = 0;     // from UNH to the part's UNT, that UNT included
  std::string reference;         // the message reference (UNH 1)
  std::string order;             // the order number (BGM 2), "" for none
  std::int64_t message = 0;      // counted from 1
  std::int64_t batchNumber = 0;  // counted from 1 in the interchange
  std::int64_t linLine = 0;      // the line of its LIN in the input
  std::int64_t payments = 0;     // its SEQ segments
  std::string total;             // its declared total (the batch's MOA 1.2), "" for none
  std::string currency;
};

struct SplitResult {
  std::vector<Span> prefix;          // UNA and UNB, each with the line breaks after it
  std::string interchangeReference;  // UNB 5, when there is a UNB
  bool hasUnb = false;
  std::string lineEnd;  // the line end after the input's first segment, or ""
  std::vector<SplitPart> parts;
  // Segments left out: those between a message's last batch and its UNT (CNT, for
  // instance), with the line of the first of them; and anything outside a message.
  std::int64_t leftOut = 0;
  std::int64_t leftOutLine = 0;
  std::string problem;              // why the interchange cannot be split, or ""
  Position problemAt = kNoSegment;  // the byte the problem is at, when it has one
};

// The parts of an interchange; a syntax error in a segment of a kind the converter reads, a
// NUL byte, or an input that ends inside a segment is a problem, as is having no batch.
SplitResult splitInterchange(const CheckedInput& input);

// The bytes of a part, as they are written.
std::string partText(const CheckedInput& input, const SplitResult& split, const SplitPart& part);

// The program: remitconv-split [--force] IN DIR. Writes DIR/NAME.1.edi, NAME.2.edi, ...
// (NAME: IN without its folder and its last extension) and prints one line per part;
// never replaces an existing file unless --force, which first removes every earlier part
// NAME.N.edi. Each part is written under a temporary name and renamed when whole. Exit
// status: 0 done, 1 nothing to split, an input the converter cannot read, or a part that
// exists; 2 usage, a file or folder that cannot be read or written, no memory.
int runSplit(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace remitconv::check
