// Warnings about the interchange itself, which do not change what the converter does: how
// the file begins (a byte order mark, a UNA that declares other service characters), bytes
// where a tag should stand, values longer than their element, and segments after the last
// payment that the converter never reads.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "check/report.hpp"
#include "check/segment_places.hpp"
#include "check/warnings.hpp"
#include "edifact/segment_reader.hpp"

namespace remitconv::check {

void warnAboutStart(const CheckedInput& input, std::vector<Finding>& warnings);

// Returns the number of SEQ segments, counted on the way.
std::int64_t warnAboutLongElements(const CheckedInput& input, Warnings& warnings);

// The envelope's counts and references, which the converter does not read and a bank's
// gateway may: each UNT's segment count (UNH to UNT) and reference (its UNH's), the UNZ's
// count of messages and reference (the UNB's).
void warnAboutEnvelope(const CheckedInput& input, std::vector<Finding>& warnings);

// The segments from `from` (where a finished walk stopped) on.
void warnAboutTrailer(const CheckedInput& input, Position from, std::vector<Finding>& warnings);

}  // namespace remitconv::check
