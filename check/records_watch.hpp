// Watches the records of a walk as its builders hand them over: a value that a placement
// cuts to its field, and a text field that holds what banks refuse, become warnings. The
// cut warnings come from the builders' own placement tables, so that every field filled
// from an element is watched.
#pragma once

#include "check/format_run.hpp"

namespace remitconv::check {

// The sink of a checker's walk: no room to build into, and every record watched.
RecordSink watchingSink(FormatRun& run);

}  // namespace remitconv::check
