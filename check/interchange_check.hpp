// Explains what the converter does with an interchange: it runs the converter's own walk,
// reader and builders over the bytes for each format, writing no file, and turns where and
// why the walk ended into a message with its place, plus warnings that do not change the
// result.
#pragma once

#include <string_view>

#include "check/options.hpp"
#include "check/report.hpp"

namespace remitconv {
struct ConversionState;
}  // namespace remitconv

namespace remitconv::check {

// The error that the end of a walk over input stands for, with its place; for a walk that
// did not convert the message in full.
Finding describeStop(std::string_view input, const ConversionState& state, bool afb320);

FileReport checkInterchange(std::string_view name, std::string_view bytes,
                            const CheckOptions& options);

}  // namespace remitconv::check
