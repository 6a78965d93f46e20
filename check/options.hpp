// What the command line asks remitconv-check to do for every file.
#pragma once

#include "convert/formats.hpp"

namespace remitconv::check {

struct CheckOptions {
  // Only this format (--mode: 0 AFB 320, another number AFB 160, pain001); none: the
  // formats checked by default (AFB 320 and AFB 160).
  const OutputFormat* format = nullptr;
  bool dump = false;      // AFB files: every record field by field
  bool segments = false;  // interchanges: one segment a line
  bool payments = false;  // interchanges: the payment list
};

}  // namespace remitconv::check
