// Where the ISO 20022 schemas stand, and the lists read from them: the programs never hold
// a copy of a schema or of its code lists, they read the files the set-up fetched.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace remitconv::pain {

// The folder of the schemas: `given` (--schema-dir) when not empty, else
// $REMITCONV_SCHEMA_DIR when set, else the first of the installed folder and the build's
// that holds pain.001.001.09.xsd (the installed one when neither does).
std::string schemaFolderFor(const std::string& given);

// The schema whose PaymentCategoryPurpose1Code lists the category purposes of a payment.
inline constexpr const char* kCategoryPurposeSchema = "pain.001.002.02.xsd";

// The codes of PaymentCategoryPurpose1Code in the folder's kCategoryPurposeSchema, in its
// order; none when the file cannot be read or holds no such list.
std::optional<std::vector<std::string>> categoryPurposes(const std::string& folder);

}  // namespace remitconv::pain
