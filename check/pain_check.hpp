// A pain.001 file given to remitconv-check: validated against its schema (unless told not
// to), then checked as a bank checks it: the counts and control sums of the group and of
// each batch, IBAN check digits, BIC shapes, currencies and their decimals, identifiers given
// twice, the dates, addresses without town or country, and, for SEPA batches, the EPC's
// rules (character set, service level, charges, amounts, names, identifiers, agents,
// accounts and addresses). It is parsed without network, DTD or entity substitution, and a
// file with a DOCTYPE is refused. Each error names its XML line and path.
#pragma once

#include <string>
#include <string_view>

#include "check/report.hpp"

namespace remitconv::check {

// Whether the bytes are an XML document: "<?xml" or "<Document", after a UTF-8 byte order
// mark and blanks.
bool looksLikeXml(std::string_view bytes);

// With an empty schemaFolder the schema is not used (--no-schema); a schema that cannot be
// loaded is an error and marks the report notChecked.
FileReport checkPainFile(std::string_view name, std::string_view bytes,
                         const std::string& schemaFolder);

}  // namespace remitconv::check
