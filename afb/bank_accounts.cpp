#include "afb/bank_accounts.hpp"

#include <algorithm>

namespace remitconv {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isDigit);
}

// The remainder modulo 97 of the IBAN's number: its first four characters moved to the
// end, each letter read as two digits (A = 10 ... Z = 35). checkDigits stand in for
// characters 3 and 4.
std::uint32_t ibanRemainder(std::string_view iban, std::string_view checkDigits) {
  std::uint32_t remainder = 0;
  const auto add = [&remainder](char c) {
    if (isDigit(c)) {
      remainder = (remainder * 10 + static_cast<std::uint32_t>(c - '0')) % 97;
    } else {
      remainder = (remainder * 100 + static_cast<std::uint32_t>(c - 'A' + 10)) % 97;
    }
  };
  for (const char c : iban.substr(4)) add(c);
  add(iban[0]);
  add(iban[1]);
  add(checkDigits[0]);
  add(checkDigits[1]);
  return remainder;
}

// The digit a RIB gives a character of its account: digits stand for themselves, letters
// by the RIB's table (A and J 1, B, K and S 2, ..., I, R and Z 9).
std::uint32_t ribDigit(char c) {
  if (isDigit(c)) return static_cast<std::uint32_t>(c - '0');
  if (c <= 'I') return static_cast<std::uint32_t>(c - 'A' + 1);
  if (c <= 'R') return static_cast<std::uint32_t>(c - 'J' + 1);
  return static_cast<std::uint32_t>(c - 'S' + 2);
}

// The remainder modulo 97 of the RIB's digits, as many as the text has.
std::uint32_t ribRemainder(std::string_view rib) {
  std::uint32_t remainder = 0;
  for (const char c : rib) remainder = (remainder * 10 + ribDigit(c)) % 97;
  return remainder;
}

std::array<char, 2> twoDigits(std::uint32_t value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

std::string_view accountValue(std::string_view element) {
  const std::size_t last = element.find_last_not_of(' ');
  return last == std::string_view::npos ? element.substr(0, 0) : element.substr(0, last + 1);
}

bool looksLikeIban(std::string_view value) {
  return value.size() >= 4 && isCapital(value[0]) && isCapital(value[1]) && isDigit(value[2]) &&
         isDigit(value[3]);
}

CompactText withoutSpaces(std::string_view value) {
  CompactText compact;
  for (const char c : value) {
    if (c != ' ' && compact.length < compact.bytes.size()) compact.bytes[compact.length++] = c;
  }
  return compact;
}

bool isIbanShaped(std::string_view iban) {
  return iban.size() >= kShortestIban && iban.size() <= kLongestIban && looksLikeIban(iban) &&
         std::all_of(iban.begin(), iban.end(), [](char c) { return isDigit(c) || isCapital(c); });
}

bool ibanCheckHolds(std::string_view iban) {
  return isIbanShaped(iban) && ibanRemainder(iban, iban.substr(2, 2)) == 1;
}

std::array<char, 2> expectedIbanCheckDigits(std::string_view iban) {
  return twoDigits(98 - ibanRemainder(iban, "00"));
}

RibProblem checkRib(std::string_view rib) {
  if (rib.size() != kRibLength && rib.size() != kRibLengthWithoutKey) return RibProblem::kNotRib;
  if (!allDigits(rib.substr(0, 10))) return RibProblem::kNotRib;
  const std::string_view account = rib.substr(10, 11);
  if (!std::all_of(account.begin(), account.end(),
                   [](char c) { return isDigit(c) || isCapital(c); })) {
    return RibProblem::kNotRib;
  }
  if (rib.size() == kRibLengthWithoutKey) return RibProblem::kNone;
  if (!allDigits(rib.substr(21, 2))) return RibProblem::kNotRib;
  return ribRemainder(rib) == 0 ? RibProblem::kNone : RibProblem::kWrongKey;
}

std::array<char, 2> ribKey(std::string_view rib) {
  // The key k makes the first 21 digits followed by k divisible by 97.
  const std::uint32_t remainder = ribRemainder(rib.substr(0, kRibLengthWithoutKey)) * 100 % 97;
  return twoDigits(97 - remainder);
}

bool ibanAcceptable(std::string_view value) {
  return !looksLikeIban(value) || ibanCheckHolds(withoutSpaces(value).text());
}

}  // namespace remitconv
