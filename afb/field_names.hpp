// A name for every field of the AFB 320 and AFB 160 record layouts, for the dump and for
// the places of findings.
#pragma once

#include <cstdint>
#include <string_view>

namespace remitconv {

// The name of field `field` of record type `recordType` in AFB 320 (afb320) or AFB 160;
// empty for a field the layout does not have.
std::string_view fieldName(bool afb320, std::int32_t recordType, std::int32_t field);

}  // namespace remitconv
