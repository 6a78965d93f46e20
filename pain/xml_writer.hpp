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
#include <cstring>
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
  // Room for `length` more bytes at at_, the buffer handed on first when it lacks it; false
  // when there is none (a write failed, or no piece is ever so long).
  bool room(std::size_t length) {
    if (length <= static_cast<std::size_t>(end_ - at_)) return true;
    makeRoom(length);
    return length <= static_cast<std::size_t>(end_ - at_);
  }
  // Bytes copied to at_, which has room for them. Most are short: from 4 to 16 bytes, two
  // moves of the first and the last 4 or 8 (which overlap), within the bytes given.
  void copy(const char* bytes, std::size_t length) {
    if (length >= 8 && length <= 16) {
      std::memcpy(at_, bytes, 8);
      std::memcpy(at_ + length - 8, bytes + length - 8, 8);
    } else if (length >= 4 && length < 8) {
      std::memcpy(at_, bytes, 4);
      std::memcpy(at_ + length - 4, bytes + length - 4, 4);
    } else if (length < 4) {
      for (std::size_t i = 0; i < length; ++i) at_[i] = bytes[i];
    } else {
      std::memcpy(at_, bytes, length);
    }
    at_ += length;
  }
  void copy(std::string_view bytes) { copy(bytes.data(), bytes.size()); }
  void put(std::string_view bytes) {
    if (room(bytes.size())) copy(bytes);
  }
  // The text escaped, to at_, which has room for six bytes a byte.
  void copyEscaped(std::string_view value);
  // Ends the start tag still open, or begins the line, to at_, which has room for the
  // longest line start: where a child element starts.
  void beginChild();
  void makeRoom(std::size_t length);
  void flush();

  static constexpr std::size_t kBufferSize = std::size_t{1} << 18;
  // What a line start and the marks of one element take at most, beside its name and text.
  static constexpr std::size_t kMostMarks = 2 + 2 * kDeepest + 8;
  static constexpr std::size_t kMostEscape = 6;  // "&quot;" for one byte

  Sink sink_;
  void* context_;
  std::unique_ptr<char[]> buffer_;
  char* at_ = nullptr;   // where the next byte goes
  char* end_ = nullptr;  // the buffer's end
  std::array<std::string_view, kDeepest> open_{};
  std::size_t depth_ = 0;
  bool startOpen_ = false;  // the last start tag still takes attributes: ">" not yet written
  bool indentEnd_ = true;   // an end tag goes on a line of its own (the element held elements)
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace remitconv::pain
