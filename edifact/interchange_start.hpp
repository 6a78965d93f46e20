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

// A file of 16- or 32-bit characters (a spreadsheet's export), which no program reads: by a
// byte order mark, or by "UN" written so at its start.
enum class WideEncoding : unsigned char { kNone, kUtf16, kUtf32 };

constexpr WideEncoding wideEncodingOf(std::string_view bytes) {
  using namespace std::string_view_literals;
  for (const std::string_view start :
       {"\xFF\xFE\0\0"sv, "\0\0\xFE\xFF"sv, "U\0\0\0N\0\0\0"sv, "\0\0\0U\0\0\0N"sv}) {
    if (bytes.starts_with(start)) return WideEncoding::kUtf32;
  }
  for (const std::string_view start : {"\xFF\xFE"sv, "\xFE\xFF"sv, "U\0N\0"sv, "\0U\0N"sv}) {
    if (bytes.starts_with(start)) return WideEncoding::kUtf16;
  }
  return WideEncoding::kNone;
}

// Why such a file is refused, the same words from every program.
constexpr std::string_view wideEncodingReason(WideEncoding encoding) {
  return encoding == WideEncoding::kUtf32
             ? "the file is UTF-32: EDIFACT interchanges are 8-bit; convert it (iconv -f UTF-32 "
               "-t ISO-8859-1)"
             : "the file is UTF-16: EDIFACT interchanges are 8-bit; convert it (iconv -f UTF-16 "
               "-t ISO-8859-1)";
}

// Whether the bytes open an interchange: its first segment a UNA or a UNB.
constexpr bool opensInterchange(std::string_view bytes) {
  const std::string_view first = firstSegmentOn(bytes);
  return first.starts_with("UNA") || first.starts_with("UNB");
}

}  // namespace remitconv
