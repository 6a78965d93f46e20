/*
 * Writes two fixed-width texts: a date reordered through an index table, and a number split into
 * digit pairs looked up in a table built at compile time.
 */
#include "afb/record_forms.hpp"

namespace remitconv {

void formatShortDate(std::span<char, 5> destination, std::string_view date) {
  constexpr std::array<std::size_t, 5> kSourceIndex{6, 7, 4, 5, 3};  // DD MM Y
  for (std::size_t i = 0; i < kSourceIndex.size(); ++i) {
    // "20261218" becomes "18126"; an index past the end of a short date gives a space.
    destination[i] = kSourceIndex[i] < date.size() ? date[kSourceIndex[i]] : ' ';
  }
}

namespace {

// "00" to "99", two characters a number.
constexpr std::array<char, 200> kRecordDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t n = 0; n < 100; ++n) {
    pairs[n * 2] = static_cast<char>('0' + n / 10);
    pairs[n * 2 + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

}  // namespace

SixDigits sixDigitNumber(std::int32_t number) {
  SixDigits text{};
  std::int32_t rest = number;
  // Pairs fill from the right: 1234 gives 34, 12, 00, hence "001234". A negative number would
  // index outside the table.
  for (std::size_t pair = 3; pair-- > 0; rest /= 100) {
    const auto twoDigits = static_cast<std::size_t>(rest % 100) * 2;
    text[pair * 2] = kRecordDigitPairs[twoDigits];
    text[pair * 2 + 1] = kRecordDigitPairs[twoDigits + 1];
  }
  return text;
}

}  // namespace remitconv
