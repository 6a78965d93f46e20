// What the command line asks remitconv-check to do for every file.
#pragma once

#include <optional>

namespace remitconv::check {

struct CheckOptions {
  std::optional<int> mode;  // only this converter mode (0: AFB 320, other: AFB 160)
  bool dump = false;        // AFB files: every record field by field
  bool segments = false;    // interchanges: one segment a line
  bool payments = false;    // interchanges: the payment list
};

}  // namespace remitconv::check
