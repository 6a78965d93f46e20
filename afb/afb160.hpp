// The AFB 160 records: header 03, one record 06 for each payment, total 08. Every record
// carries "02" in field 2 and no running number.
#pragma once

#include "convert/conversion.hpp"

namespace remitconv {

bool buildHeader160(ConversionState& state, BuiltRecords& records);

// Record 06 of the current transaction; none when its amount does not fit.
bool buildTransaction160(ConversionState& state, BuiltRecords& records);

// Record 08; none when the batch total does not fit.
bool buildTotal160(ConversionState& state, BuiltRecords& records);

}  // namespace remitconv
