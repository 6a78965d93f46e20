// A name for every field of the AFB 320 and AFB 160 record layouts, for the dump and for
// the places of findings.
#pragma once

#include <cstdint>
#include <string_view>

namespace remitconv {

// The name of field `field` of record type `recordType` in each format; empty for a field
// the layout does not have.
std::string_view afb320FieldName(std::int32_t recordType, std::int32_t field);
std::string_view afb160FieldName(std::int32_t recordType, std::int32_t field);

}  // namespace remitconv
