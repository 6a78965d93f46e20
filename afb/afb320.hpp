// The AFB 320 records: header 03, records 04 and 05 for each payment, total 08. Every
// record carries "PI" and a six-digit running number, the header being 000001.
#pragma once

#include "convert/conversion.hpp"

namespace remitconv {

// Record 03; a copy stays in the state as headerRecord for the total.
bool buildHeader320(ConversionState& state, BuiltRecords& records);

// Records 04 and 05 of the current transaction; none when its amount does not fit.
bool buildTransaction320(ConversionState& state, BuiltRecords& records);

// Record 08, made from the kept header record.
bool buildTotal320(ConversionState& state, BuiltRecords& records);

}  // namespace remitconv
