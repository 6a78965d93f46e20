// Why a walk ended, in the user's terms: the error that the stop of one format's walk
// stands for, with its place in the interchange and what would fix it.
#pragma once

#include <string_view>

#include "check/report.hpp"
#include "convert/formats.hpp"
#include "convert/walk.hpp"

namespace remitconv::check {

// The error that the end of a walk over input stands for; for a walk that did not convert
// the message in full.
Finding describeStop(std::string_view input, const WalkState& state, const OutputFormat& format);

// The same for a problem that the walk noted and went past, with the state as it stood then.
Finding describeProblem(std::string_view input, const WalkState& state, const WalkStop& problem,
                        const OutputFormat& format);

}  // namespace remitconv::check
