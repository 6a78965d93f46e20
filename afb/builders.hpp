// What the record builders of both formats share: the records one call hands over, why a
// call refused, and the few values the builders keep from one call to the next. Builders
// read the segment images and this state only; they know nothing of files or of the walk.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "afb/placements.hpp"
#include "afb/record_forms.hpp"
#include "afb/record_layouts.hpp"
#include "edifact/segment_images.hpp"
#include "rules/bank_characters.hpp"
#include "rules/number_forms.hpp"
#include "rules/refusal.hpp"

namespace remitconv {

// The most records a builder call hands over: AFB 320 records 04 and 05.
inline constexpr std::int32_t kMaxRecordsPerCall = 2;

// The largest AFB 320 record number: six digits.
inline constexpr std::int32_t kLastRecordNumber = 999999;

inline constexpr std::size_t kMaxBuiltBytes =
    static_cast<std::size_t>(kMaxRecordsPerCall) * kAfb320RecordLength;

// The records one builder call gives, in the order they are written: into bytes, which are
// the call's own or, where the caller offers them, room at the end of its output buffer, so
// that the records need not be copied there.
struct BuiltRecords {
  BuiltRecords() = default;
  explicit BuiltRecords(std::span<char, kMaxBuiltBytes> room) : bytes(room) {}
  BuiltRecords(const BuiltRecords&) = delete;  // bytes may point into the object itself
  BuiltRecords& operator=(const BuiltRecords&) = delete;
  ~BuiltRecords() = default;

  std::array<char, kMaxBuiltBytes> own;
  std::span<char, kMaxBuiltBytes> bytes{own};
  std::int32_t count = 0;
  Refusal refusal = Refusal::kNone;
  // The element refused, where the refusal alone does not tell which (refusedElement
  // gives it otherwise).
  ElementRead fault{};
};

// What the builders keep between calls.
struct BuilderState {
  std::int32_t recordNumber = 1;  // AFB 320: the number of the last record handed over
  // AFB 320: the six digits of the record number digitsOf, counted on in place from one
  // payment to the next (worked out anew when recordNumber was set to another).
  SixDigits digits{};
  std::int32_t digitsOf = -1;
  Afb320Record headerRecord{};                 // AFB 320: record 03, from which record 08 is made
  ExactAmount paymentSum{};                    // the values of the payment amounts written so far
  TextCharset charset = TextCharset::kLatin1;  // the interchange's, as its UNB declares it
};

// A builder fills records from the images; false means it refused, with the reason in
// records.refusal and no record handed over.
using RecordBuilder = bool (*)(const SegmentImages& images, BuilderState& state,
                               BuiltRecords& records);

// Marks a call as refused: no record is handed over.
inline bool refuse(BuiltRecords& records, Refusal why, ElementRead fault = {}) {
  records.count = 0;
  records.refusal = why;
  records.fault = fault;
  return false;
}

}  // namespace remitconv
