// Prints the reports of remitconv-check: human text in the form compilers use, or one JSON
// document for pipelines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "check/report.hpp"

namespace remitconv::check {

void printText(std::FILE* out, const std::vector<FileReport>& reports);

// An array with one object per file.
std::string toJson(const std::vector<FileReport>& reports);

}  // namespace remitconv::check
