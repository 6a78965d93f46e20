// Helpers that let a test read like the EDIFACT and the records it is about: interchanges
// built from segments, images parsed from one segment, record fields by position, and a
// scratch folder for conversions through real files.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "edifact/segment_parse.hpp"

namespace remitconv::testing {

// The segments, each followed by the segment terminator.
std::string interchange(std::initializer_list<std::string_view> segments);

// A well-formed PAYMUL of `payments` transactions (SEQ groups), with the segments the walk
// visits and a few it steps over. Payment n pays n00.50 EUR to frenchIban(n); the batch
// declares their sum, and the ordering account is the RIB 30004012345678901234518.
std::string paymul(int payments);

// The UNT segment of paymul(payments), its terminator included: it counts the message's
// segments.
std::string paymulUnt(int payments);

// The French IBAN of payment n of paymul (n below 100000): RIB 30004 00003 123456nnnnn and
// its key, with the IBAN's check digits; worked out here, apart from the code under test.
std::string frenchIban(int n);

// The batch total paymul(payments) declares, as its MOA text ("301.00").
std::string paymulTotal(int payments);

// The text with the first occurrence of `part` replaced by `by`; a test input without the
// part is a fault of the test, and throws.
std::string replaced(std::string text, std::string_view part, std::string_view by);

// n spaces, as blank fields read.
inline std::string spaces(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// The text of one field: `length` characters from `position` (counted from 1).
std::string_view field(std::string_view record, int position, int length);

// The parse of the tag whose layout this is, every element kept, on text with the segment
// at 0, into an image held as bytes of the layout's width.
Parsed parseByLayout(SegmentLayout layout, std::string_view text, std::span<char> image);

// The image a segment text ("FII+BF+..." without terminator) gives, with the elements the
// parse cut; the test fails on a syntax error.
template <typename Image>
Image imageOf(std::string_view segment) {
  Image image;
  const std::string text = std::string(segment) + "'";
  if (parseSegment<Image>(text, 0, image).failed) {
    throw std::invalid_argument("segment does not parse: " + text);
  }
  return image;
}

// A fresh folder, removed with everything in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::filesystem::path path(std::string_view name) const { return root_ / name; }
  std::filesystem::path write(std::string_view name, std::string_view content) const;

 private:
  std::filesystem::path root_;
};

// The whole content of a file, or nothing when it does not exist.
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace remitconv::testing
