// A small JSON writer that writes as it goes, so that a long listing never waits in memory:
// objects, arrays, keys, strings, numbers and booleans, two spaces of indent a level.
// Strings come as the checker shows them (printable()): valid UTF-8 is written as it is,
// and each "\xNN" of a byte that is not UTF-8 becomes the escape \u00NN, the byte's Latin-1
// reading; the writer counts those bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace remitconv::check {

class JsonWriter {
 public:
  explicit JsonWriter(std::FILE* out) : out_(out) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  void key(std::string_view name);
  void string(std::string_view shown);
  void number(std::int64_t value);
  void boolean(bool value);
  void null();

  // Bytes that were not UTF-8 among the strings written since the last call.
  std::int64_t takeNotUtf8();

 private:
  void value();  // the comma and the line before a value
  void write(std::string_view text);
  void writeString(std::string_view shown);

  std::FILE* out_;
  std::vector<bool> first_;  // per open object or array: no member written yet
  bool afterKey_ = false;
  std::int64_t notUtf8_ = 0;
};

}  // namespace remitconv::check
