// The fixed record layouts of AFB 320 and AFB 160 and the placement of values into their
// fields by record type and field number. Builders never compute an offset themselves: they
// name a field, and the layout says where it stands and how long it is.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace remitconv {

inline constexpr std::int32_t kAfb320RecordLength = 320;
inline constexpr std::int32_t kAfb160RecordLength = 160;

using Afb320Record = std::array<char, kAfb320RecordLength>;
using Afb160Record = std::array<char, kAfb160RecordLength>;

inline constexpr std::int32_t kFieldRefused = -1;

struct FieldSpec {
  std::int32_t number;    // entry k describes field k
  std::int32_t status;    // 'm', 'o', 'c' or 'r' (documents the format; never read)
  std::int32_t type;      // 'n' or 'c' (documents the format; never read)
  std::int32_t position;  // first character, counted from 1
  std::int32_t length;
};

// Entry 0 is a header {0, 'm', 'n', field count, record length}; entries 1..count are the
// fields in order, so field k is found at index k.
using RecordLayout = std::span<const FieldSpec>;

// The layout of a record type of each format, or an empty span when the format has none.
RecordLayout afb320Layout(std::int32_t recordType);
RecordLayout afb160Layout(std::int32_t recordType);

// Copies the first min(length, field length) characters of source into the field; the rest
// of the field keeps what it held. Returns 0, or -1 (record unchanged) for a field number
// outside the layout or a record type the format has no layout for.
std::int32_t putField320(std::span<char, kAfb320RecordLength> record, std::int32_t recordType,
                         std::int32_t fieldNumber, std::string_view source, std::int32_t length);
std::int32_t putField160(std::span<char, kAfb160RecordLength> record, std::int32_t recordType,
                         std::int32_t fieldNumber, std::string_view source, std::int32_t length);

// Puts spaces into the field as putField320 would place a source of spaces.
std::int32_t blankField320(std::span<char, kAfb320RecordLength> record, std::int32_t recordType,
                           std::int32_t fieldNumber, std::int32_t length);

}  // namespace remitconv
