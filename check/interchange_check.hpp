// Explains what the converter does with an interchange: it runs the converter's own walk,
// reader and builders over the bytes for each format, writing no file, and turns where and
// why the walk ended into a message with its place, plus warnings that do not change the
// result.
#pragma once

#include <string_view>

#include "check/options.hpp"
#include "check/report.hpp"

namespace remitconv::check {

FileReport checkInterchange(std::string_view name, std::string_view bytes,
                            const CheckOptions& options);

}  // namespace remitconv::check
