// Validates an AFB 320 or AFB 160 file as a bank would read it: whole records, record codes
// in order, running numbers, digits where numbers stand, valid dates, a total equal to the
// payments and characters banks accept; and dumps it field by field.
#pragma once

#include <string_view>

#include "check/options.hpp"
#include "check/report.hpp"

namespace remitconv::check {

// True when the bytes begin like an AFB file of either format: a record code 03 to 08 (a
// file whose header is missing or damaged is still an AFB file to check) and "PI" or "02".
bool looksLikeAfb(std::string_view bytes, bool& afb320);

FileReport checkAfbFile(std::string_view name, std::string_view bytes, bool afb320,
                        const CheckOptions& options);

}  // namespace remitconv::check
