// The checker's message for each refusal of a builder, looked up by the refusal: what was
// refused, where, and what would fix it, in the terms of the format that refused.
#pragma once

#include <string_view>

#include "check/report.hpp"
#include "check/segment_places.hpp"
#include "convert/walk.hpp"
#include "rules/output_format.hpp"

namespace remitconv::check {

// The error a builder's refusal stands for, placed on the value at fault.
Finding describeRefusal(const CheckedInput& input, const WalkState& s, const WalkStop& stop,
                        const OutputFormat& format);

}  // namespace remitconv::check
