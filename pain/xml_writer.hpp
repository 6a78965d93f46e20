#pragma once

// The pain.001 file's XML, written into one buffer and handed on to the output in large
// pieces. The layout is that of an indenting XML writer: each element on a line of its own,
// two spaces a level, a text element on one line, an element without content as <Name/>.
// Element and attribute names are the program's own literals; texts are escaped here
// (& < > " and the carriage return), the characters XML cannot carry having been refused
// before.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace remitconv::pain {

class XmlWriter {
 public:
  // Takes a full buffer's bytes; false when they could not be written (errno says why).
  using Sink = bool (*)(void* context, const char* bytes, std::size_t length);

  // Without a sink the writer writes nothing: the first walk composes the same texts, to
  // check them, and needs no output.
  XmlWriter(Sink sink, void* context);

  bool dry() const { return sink_ == nullptr; }
  // <?xml version="1.0" encoding="UTF-8"?>
  void declaration();
  void start(std::string_view name);
  void attribute(std::string_view name, std::string_view value);
  void text(std::string_view value);
  void end();
  // <Name>text</Name> on a line of its own.
  void element(std::string_view name, std::string_view value);
  // An element holding one element: <Outer><Inner>text</Inner></Outer>.
  void nested(std::string_view outer, std::string_view inner, std::string_view value) {
    start(outer);
    element(inner, value);
    end();
  }
  // Ends every element still open and hands the rest of the buffer on; false when any
  // write failed.
  bool finish();
  bool failed() const { return failed_; }
  // Why the first failed write failed (its errno).
  int error() const { return error_; }

  static constexpr std::size_t kDeepest = 24;  // pain.001 nests 11 levels at most

 private:
  void put(const char* bytes, std::size_t length) {
    if (length > kBufferSize - used_) makeRoom(length);
    if (length > kBufferSize - used_) return;  // failed: nothing more is kept
    std::char_traits<char>::copy(buffer_.get() + used_, bytes, length);
    used_ += length;
  }
  void put(std::string_view bytes) { put(bytes.data(), bytes.size()); }
  void putEscaped(std::string_view value);
  // A line end and the indentation of the given depth.
  void newLine(std::size_t depth);
  void indent(std::size_t depth);
  void makeRoom(std::size_t length);
  // Ends the start tag still open, or begins the line: where a child element starts.
  void beginChild();
  void flush();

  static constexpr std::size_t kBufferSize = std::size_t{1} << 18;

  Sink sink_;
  void* context_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::array<std::string_view, kDeepest> open_{};
  std::size_t depth_ = 0;
  bool startOpen_ = false;  // the last start tag still takes attributes: ">" not yet written
  bool indentEnd_ = true;   // an end tag goes on a line of its own (the element held elements)
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace remitconv::pain
