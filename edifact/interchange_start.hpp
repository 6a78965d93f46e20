// How a file of an interchange begins: a UTF-8 byte order mark and spaces and line breaks
// may stand before its first segment, which is a UNA or a UNB (or, in a file of messages
// alone, a UNH). The converter's refusal to overwrite an order and the checker's warnings
// about a file's start read it the same way.
#pragma once

#include <cstddef>
#include <string_view>

namespace remitconv {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The bytes from the first segment on: without a byte order mark and the spaces, CRs and
// LFs after it.
constexpr std::string_view firstSegmentOn(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  const std::size_t first = bytes.find_first_not_of(" \r\n");
  return first == std::string_view::npos ? std::string_view() : bytes.substr(first);
}

// Whether the bytes open an interchange: its first segment a UNA or a UNB.
constexpr bool opensInterchange(std::string_view bytes) {
  const std::string_view first = firstSegmentOn(bytes);
  return first.starts_with("UNA") || first.starts_with("UNB");
}

}  // namespace remitconv
