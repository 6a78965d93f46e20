#include "afb/record_layouts.hpp"

#include <algorithm>

namespace remitconv {

namespace {

using namespace layouts;

// Fields follow each other without gap or overlap from position 1 to the record's end, and
// entry k is field k.
constexpr bool isContiguous(RecordLayout layout) {
  const Field& header = layout[0];
  if (header.number != 0 || static_cast<std::size_t>(header.position) + 1 != layout.size()) {
    return false;
  }
  std::int32_t next = 1;
  for (std::size_t k = 1; k < layout.size(); ++k) {
    if (layout[k].number != static_cast<std::int32_t>(k) || layout[k].position != next) {
      return false;
    }
    next += layout[k].length;
  }
  return next == header.length + 1;
}

static_assert(isContiguous(kAfb320Type3) && isContiguous(kAfb320Type4));
static_assert(isContiguous(kAfb320Type5) && isContiguous(kAfb320Type6));
static_assert(isContiguous(kAfb320Type7) && isContiguous(kAfb320Type8));
static_assert(isContiguous(kAfb160Type3) && isContiguous(kAfb160Type6));
static_assert(isContiguous(kAfb160Type8));

}  // namespace

}  // namespace remitconv
