#include "afb/conversions.hpp"

#include <algorithm>
#include <cstdio>

namespace remitconv {

namespace {

NumberText formatNumber(const char* format, std::int32_t number) {
  NumberText result{};
  const int written = std::snprintf(result.digits.data(), result.digits.size(), format, number);
  result.length = std::clamp(written, 0, static_cast<int>(result.digits.size()) - 1);
  return result;
}

}  // namespace

AmountDigits formatAmount(std::span<char> destination, std::string_view amount) {
  const auto width = static_cast<std::int32_t>(destination.size());
  std::fill(destination.begin(), destination.end(), '0');
  std::int32_t copied = 0;
  std::int32_t separatorMark = width - 1;
  bool overflow = false;
  for (auto it = amount.rbegin(); it != amount.rend(); ++it) {
    const char c = *it;
    if (c == ' ') continue;
    if (c == ',' || c == '.') {
      separatorMark = copied;
      continue;
    }
    if (copied < width) {
      destination[static_cast<std::size_t>(width - 1 - copied)] = c;
    } else if (c != '0') {
      overflow = true;
    }
    ++copied;
  }
  return {separatorMark == width - 1 ? 0 : separatorMark, overflow};
}

void formatShortDate(std::span<char, 5> destination, std::string_view date) {
  constexpr std::array<std::size_t, 5> kSourceIndex{6, 7, 4, 5, 3};  // DD MM Y
  for (std::size_t i = 0; i < kSourceIndex.size(); ++i) {
    destination[i] = kSourceIndex[i] < date.size() ? date[kSourceIndex[i]] : ' ';
  }
}

NumberText formatSequenceNumber(std::int32_t number) {
  return formatNumber("%6.6d", number);
}

NumberText formatDecimalsCount(std::int32_t count) {
  return formatNumber("%1.1d", count);
}

}  // namespace remitconv
