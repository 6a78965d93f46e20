// Prints the reports of remitconv-check, one file at a time as each is checked: human text
// in the form compilers use, the payment list as CSV, or one object of the JSON array.
#pragma once

#include <cstdio>

#include "check/json_writer.hpp"
#include "check/report.hpp"

namespace remitconv::check {

void printText(std::FILE* out, const FileReport& report);

// The payments as CSV (RFC 4180) with a header line, then the declared total and the sum.
void printPaymentsCsv(std::FILE* out, const FileReport& report);

// The file's object, in the array the writer has open. ok tells whether the file passes
// (no error; with --strict, no warning either).
void writeJson(JsonWriter& json, const FileReport& report, bool ok);

}  // namespace remitconv::check
