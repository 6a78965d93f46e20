#include "pain/xml_writer.hpp"

#include <cerrno>

#include "edifact/byte_scan.hpp"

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

// The bytes escaped are the ones the vector look finds.
static_assert([] {
  for (std::size_t byte = 0; byte < 256; ++byte) {
    if (escapeOf(static_cast<unsigned char>(byte)).empty() ==
        scan::isXmlEscapedByte(static_cast<char>(byte))) {
      return false;
    }
  }
  return true;
}());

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
  if (sink_ == nullptr) return;
  buffer_ = std::make_unique<char[]>(kBufferSize);
  at_ = buffer_.get();
  end_ = at_ + kBufferSize;
}

void XmlWriter::declaration() {
  if (dry()) return;
  put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

void XmlWriter::beginChild() {
  if (startOpen_) {
    *at_++ = '>';
    copy(kLineStart.data(), 1 + kIndentWidth * depth_);
  } else {
    copy(kLineStart.data() + 1, kIndentWidth * depth_);
  }
}

void XmlWriter::element(std::string_view name, std::string_view value) {
  if (dry() || !room(kMostMarks + 2 * name.size() + kMostEscape * value.size())) return;
  beginChild();
  startOpen_ = false;
  *at_++ = '<';
  copy(name);
  *at_++ = '>';
  copyEscaped(value);
  *at_++ = '<';
  *at_++ = '/';
  copy(name);
  *at_++ = '>';
  *at_++ = '\n';
  indentEnd_ = true;
}

void XmlWriter::start(std::string_view name) {
  if (dry()) return;
  if (depth_ == kDeepest) {
    failed_ = true;  // deeper than pain.001 ever goes: a fault of the program, never written
    return;
  }
  if (!room(kMostMarks + name.size())) return;
  beginChild();
  *at_++ = '<';
  copy(name);
  open_[depth_++] = name;
  startOpen_ = true;
}

void XmlWriter::attribute(std::string_view name, std::string_view value) {
  if (dry() || !startOpen_ || !room(4 + name.size() + kMostEscape * value.size())) return;
  *at_++ = ' ';
  copy(name);
  *at_++ = '=';
  *at_++ = '"';
  copyEscaped(value);
  *at_++ = '"';
}

void XmlWriter::text(std::string_view value) {
  if (dry() || !room(1 + kMostEscape * value.size())) return;
  if (startOpen_) {
    *at_++ = '>';
    startOpen_ = false;
  }
  copyEscaped(value);
  indentEnd_ = false;
}

void XmlWriter::end() {
  if (dry() || depth_ == 0) return;
  const std::string_view name = open_[--depth_];
  if (!room(kMostMarks + name.size())) return;
  if (startOpen_) {
    copy("/>\n");
    startOpen_ = false;
  } else {
    if (indentEnd_) copy(kLineStart.data() + 1, kIndentWidth * depth_);
    *at_++ = '<';
    *at_++ = '/';
    copy(name);
    *at_++ = '>';
    *at_++ = '\n';
  }
  indentEnd_ = true;
}

void XmlWriter::copyEscaped(std::string_view value) {
  // Most texts hold nothing to escape: copied as they are.
  if (!scan::holdsXmlEscapedByte(value.data(), value.size())) {
    copy(value);
    return;
  }
  char* out = at_;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (!scan::isXmlEscapedByte(c)) {
      *out++ = c;
      continue;
    }
    const std::string_view escape = escapeOf(byte);
    for (const char e : escape) *out++ = e;
  }
  at_ = out;
}

void XmlWriter::makeRoom(std::size_t length) {
  flush();
  if (length > kBufferSize) {
    failed_ = true;  // no single piece is ever this long: a fault of the program
    error_ = errno = EOVERFLOW;
  }
  if (failed_) at_ = end_;  // nothing more is kept
}

void XmlWriter::flush() {
  const auto used = static_cast<std::size_t>(at_ - buffer_.get());
  at_ = buffer_.get();
  if (used == 0 || failed_) return;
  if (!sink_(context_, buffer_.get(), used)) {
    failed_ = true;
    error_ = errno != 0 ? errno : EIO;
  }
}

bool XmlWriter::finish() {
  if (dry()) return true;
  while (depth_ > 0) end();
  if (!failed_) flush();
  return !failed_;
}

}  // namespace remitconv::pain
