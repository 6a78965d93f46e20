// Validates an AFB 320 or AFB 160 file as a bank would read it: whole records, record codes
// in order, running numbers, digits where numbers stand, valid dates, a total equal to the
// payments and characters banks accept; and dumps it field by field.
#pragma once

#include <string_view>

#include "check/options.hpp"
#include "check/report.hpp"
#include "convert/formats.hpp"

namespace remitconv::check {

// The format of bytes that begin like an AFB file: a record code 03 to 08 (a file whose
// header is missing or damaged is still an AFB file to check) and the format's operation
// code; nullptr for anything else, an interchange among them.
const OutputFormat* afbFormatOf(std::string_view bytes);

FileReport checkAfbFile(std::string_view name, std::string_view bytes, const OutputFormat& format,
                        const CheckOptions& options);

}  // namespace remitconv::check
