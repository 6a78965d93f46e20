// A pain.001 file given to remitconv-check: validated against its schema when the schema's
// folder is known (--schema-dir), then checked as a bank checks it: the counts and control
// sums of the group and of each batch, IBAN check digits, BIC shapes, currencies and their
// decimals, the SEPA character set and service level, duplicate end-to-end references and
// the dates. Each error names its XML line and path.
#pragma once

#include <string>
#include <string_view>

#include "check/report.hpp"

namespace remitconv::check {

// Whether the bytes are an XML document: "<?xml" or "<Document", after a UTF-8 byte order
// mark and blanks.
bool looksLikeXml(std::string_view bytes);

FileReport checkPainFile(std::string_view name, std::string_view bytes,
                         const std::string& schemaFolder);

}  // namespace remitconv::check
