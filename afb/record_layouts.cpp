#include "afb/record_layouts.hpp"

#include <algorithm>

namespace remitconv {

namespace {

using namespace layouts;

// Fields follow each other without gap or overlap from position 1 to the record's end, and
// entry k is field k.
constexpr bool isContiguous(RecordLayout layout) {
  const FieldSpec& header = layout[0];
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

std::int32_t putField(std::span<char> record, RecordLayout layout, std::int32_t fieldNumber,
                      std::string_view source, std::int32_t length) {
  if (layout.empty() || fieldNumber < 1 || fieldNumber > layout[0].position) return kFieldRefused;
  copyIntoField(record, layout[static_cast<std::size_t>(fieldNumber)], source, length);
  return 0;
}

}  // namespace

std::int32_t putField320(std::span<char, kAfb320RecordLength> record, std::int32_t recordType,
                         std::int32_t fieldNumber, std::string_view source, std::int32_t length) {
  return putField(record, afb320Layout(recordType), fieldNumber, source, length);
}

std::int32_t putField160(std::span<char, kAfb160RecordLength> record, std::int32_t recordType,
                         std::int32_t fieldNumber, std::string_view source, std::int32_t length) {
  return putField(record, afb160Layout(recordType), fieldNumber, source, length);
}

std::int32_t blankField320(std::span<char, kAfb320RecordLength> record, std::int32_t recordType,
                           std::int32_t fieldNumber, std::int32_t length) {
  std::array<char, kAfb320RecordLength> spaces{};
  spaces.fill(' ');
  return putField320(record, recordType, fieldNumber, {spaces.data(), spaces.size()}, length);
}

}  // namespace remitconv
