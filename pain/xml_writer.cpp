#include "pain/xml_writer.hpp"

#include <cerrno>

namespace remitconv::pain {
namespace {

// What a byte of a text becomes when it cannot stand as it is; empty when it can.
constexpr std::string_view escapeOf(unsigned char byte) {
  switch (byte) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\r':
      return "&#13;";
    default:
      return {};
  }
}

constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (std::size_t byte = 0; byte < escaped.size(); ++byte) {
    escaped[byte] = !escapeOf(static_cast<unsigned char>(byte)).empty();
  }
  return escaped;
}();

// A line end followed by the deepest indentation: a line's start is one copy from it.
constexpr std::size_t kIndentWidth = 2;
constexpr std::array<char, 1 + kIndentWidth* XmlWriter::kDeepest> kLineStart = [] {
  std::array<char, 1 + kIndentWidth * XmlWriter::kDeepest> line{};
  line[0] = '\n';
  for (std::size_t i = 1; i < line.size(); ++i) line[i] = ' ';
  return line;
}();

}  // namespace

XmlWriter::XmlWriter(Sink sink, void* context) : sink_(sink), context_(context) {
  if (sink_ != nullptr) buffer_ = std::make_unique<char[]>(kBufferSize);
}

void XmlWriter::declaration() {
  if (dry()) return;
  put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

void XmlWriter::indent(std::size_t depth) {
  put(kLineStart.data() + 1, kIndentWidth * depth);
}

void XmlWriter::newLine(std::size_t depth) {
  put(kLineStart.data(), 1 + kIndentWidth * depth);
}

void XmlWriter::beginChild() {
  if (startOpen_) {
    put(">");
    newLine(depth_);
  } else {
    indent(depth_);
  }
}

void XmlWriter::element(std::string_view name, std::string_view value) {
  if (dry()) return;
  beginChild();
  startOpen_ = false;
  put("<");
  put(name);
  put(">");
  putEscaped(value);
  put("</");
  put(name);
  put(">\n");
  indentEnd_ = true;
}

void XmlWriter::start(std::string_view name) {
  if (dry()) return;
  if (depth_ == kDeepest) {
    failed_ = true;  // deeper than pain.001 ever goes: a fault of the program, never written
    return;
  }
  beginChild();
  put("<");
  put(name);
  open_[depth_++] = name;
  startOpen_ = true;
}

void XmlWriter::attribute(std::string_view name, std::string_view value) {
  if (dry() || !startOpen_) return;
  put(" ");
  put(name);
  put("=\"");
  putEscaped(value);
  put("\"");
}

void XmlWriter::text(std::string_view value) {
  if (dry()) return;
  if (startOpen_) {
    put(">");
    startOpen_ = false;
  }
  putEscaped(value);
  indentEnd_ = false;
}

void XmlWriter::end() {
  if (dry() || depth_ == 0) return;
  const std::string_view name = open_[--depth_];
  if (startOpen_) {
    put("/>\n");
    startOpen_ = false;
  } else {
    if (indentEnd_) indent(depth_);
    put("</");
    put(name);
    put(">\n");
  }
  indentEnd_ = true;
}

void XmlWriter::putEscaped(std::string_view value) {
  std::size_t from = 0;
  for (std::size_t at = 0; at < value.size(); ++at) {
    const auto byte = static_cast<unsigned char>(value[at]);
    if (!kEscaped[byte]) continue;
    put(value.data() + from, at - from);
    put(escapeOf(byte));
    from = at + 1;
  }
  put(value.data() + from, value.size() - from);
}

void XmlWriter::makeRoom(std::size_t length) {
  flush();
  if (length > kBufferSize) {
    failed_ = true;  // no single piece is ever this long: a fault of the program
    error_ = errno = EOVERFLOW;
  }
}

void XmlWriter::flush() {
  if (used_ == 0 || failed_) {
    used_ = 0;
    return;
  }
  if (!sink_(context_, buffer_.get(), used_)) {
    failed_ = true;
    error_ = errno != 0 ? errno : EIO;
  }
  used_ = 0;
}

bool XmlWriter::finish() {
  if (dry()) return true;
  while (depth_ > 0) end();
  flush();
  return !failed_;
}

}  // namespace remitconv::pain
