/*
 * Writes indented JSON straight to the output and remembers only one flag for each open object or
 * array. Every key and value passes through value(), which writes the separator due before it.
 * Callers must pair each begin with its end and give a key before each value in an object; nothing
 * here checks that.
 */
#include "check/json_writer.hpp"

#include <fmt/format.h>

namespace remitconv::check {

void JsonWriter::write(std::string_view text) {
  fmt::print(out_, "{}", text);
}

void JsonWriter::value() {
  // A value after its key stays on the key's line, so it takes no comma and no indent.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (first_.empty()) return;
  // The second member of an array two levels deep is preceded by a comma, a line break and four
  // spaces.
  write(first_.back() ? "\n" : ",\n");
  first_.back() = false;
  write(std::string(first_.size() * 2, ' '));
}

void JsonWriter::beginObject() {
  value();
  write("{");
  first_.push_back(true);
}

void JsonWriter::endObject() {
  // The flag is read before it is popped: an empty object closes as "{}" on one line, and
  // otherwise the brace gets the indent of the enclosing level.
  const bool empty = first_.back();
  first_.pop_back();
  if (!empty) write("\n" + std::string(first_.size() * 2, ' '));
  write("}");
  if (first_.empty()) write("\n");
}

void JsonWriter::beginArray() {
  value();
  write("[");
  first_.push_back(true);
}

void JsonWriter::endArray() {
  const bool empty = first_.back();
  first_.pop_back();
  if (!empty) write("\n" + std::string(first_.size() * 2, ' '));
  write("]");
  if (first_.empty()) write("\n");
}

void JsonWriter::key(std::string_view name) {
  value();
  writeString(name);
  write(": ");
  // Set after value() has run, so the key itself gets the comma and the line, and the value that
  // follows does not.
  afterKey_ = true;
}

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void JsonWriter::string(std::string_view shown) {
  value();
  writeString(shown);
}

void JsonWriter::writeString(std::string_view shown) {
  std::string text = "\"";
  for (std::size_t at = 0; at < shown.size(); ++at) {
    const char c = shown[at];
    // The doubled backslash must be tested before "\xNN": an input backslash followed by "x41"
    // arrives as "\\x41" and has to stay text, not become a byte.
    if (c == '\\' && at + 1 < shown.size() && shown[at + 1] == '\\') {
      text += "\\\\";  // a backslash of the input
      ++at;
    } else if (c == '\\' && at + 3 < shown.size() && shown[at + 1] == 'x' &&
               hexDigit(shown[at + 2]) >= 0 && hexDigit(shown[at + 3]) >= 0) {
      const int byte = hexDigit(shown[at + 2]) * 16 + hexDigit(shown[at + 3]);
      text += fmt::format("\\u{:04x}", byte);
      // Escapes below 0x80, such as "\x0A" for a line feed, are ASCII control bytes and do not
      // count as not UTF-8.
      if (byte >= 0x80) ++notUtf8_;
      at += 3;
    } else if (c == '"') {
      text += "\\\"";
    } else if (c == '\\') {
      text += "\\\\";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      text += fmt::format("\\u{:04x}", static_cast<int>(c));
    } else {
      text += c;
    }
  }
  text += '"';
  write(text);
}

void JsonWriter::number(std::int64_t value) {
  this->value();
  write(fmt::format("{}", value));
}

void JsonWriter::boolean(bool value) {
  this->value();
  write(value ? "true" : "false");
}

void JsonWriter::null() {
  this->value();
  write("null");
}

std::int64_t JsonWriter::takeNotUtf8() {
  const std::int64_t count = notUtf8_;
  notUtf8_ = 0;
  return count;
}

}  // namespace remitconv::check
