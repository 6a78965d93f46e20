// Why a walk ended, in the user's terms: the error that the stop of one format's walk
// stands for, with its place in the interchange and what would fix it.
#pragma once

#include <string_view>

#include "check/report.hpp"
#include "check/segment_places.hpp"
#include "convert/formats.hpp"
#include "convert/walk.hpp"

namespace remitconv::check {

// The error that a stop of a walk over input stands for: the walk's own end, or a problem it
// noted and went past, with the state as it stood then.
Finding describeProblem(const CheckedInput& input, const WalkState& state, const WalkStop& problem,
                        const OutputFormat& format);

}  // namespace remitconv::check
