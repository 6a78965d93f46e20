#pragma once

// The reference the program's own XML writer is held to: what libxml2's indenting writer
// (xmlTextWriter, two spaces a level) writes for the same document.
#include <string>
#include <string_view>

namespace remitconv::testing {

// The document the text parses to, written again by libxml2's writer; empty when the text is
// no well-formed XML.
std::string libxml2Rewritten(std::string_view xml);

}  // namespace remitconv::testing
