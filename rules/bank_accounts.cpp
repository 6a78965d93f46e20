#include "rules/bank_accounts.hpp"

#include <algorithm>

#include "edifact/byte_scan.hpp"

namespace remitconv {

namespace {

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool isCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

// What each character does to the number: a digit shifts it by one place and adds itself,
// any other character by two places and adds its letter's value (A = 10). As tables, so
// that a run of mixed characters takes no branch for each.
struct IbanStep {
  std::array<std::uint64_t, 256> scale;
  std::array<std::uint64_t, 256> value;
};
constexpr IbanStep kIbanStep = [] {
  IbanStep step{};
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const auto at = static_cast<std::size_t>(i);
    step.scale[at] = isDigit(c) ? 10 : 100;
    step.value[at] =
        isDigit(c) ? static_cast<std::uint64_t>(c - '0') : static_cast<std::uint64_t>(c - 'A' + 10);
  }
  return step;
}();

// The remainder modulo 97 of the IBAN's number: its first four characters moved to the
// end, each letter read as two digits (A = 10 ... Z = 35). checkDigits stand in for
// characters 3 and 4. The number is gathered in a 64-bit value, reduced before each run of
// up to eight characters (at most sixteen digits, which a remainder below 97 leaves room
// for), so that a 34-character IBAN costs a few divisions. A run of eight digits is read
// at once.
std::uint64_t ibanRemainder(std::string_view iban, std::string_view checkDigits) {
  std::uint64_t number = 0;
  const auto add = [&number](char c) {
    const auto at = static_cast<unsigned char>(c);
    number = number * kIbanStep.scale[at] + kIbanStep.value[at];
  };
  const std::string_view rest = iban.substr(4);
  for (std::size_t i = 0; i < rest.size();) {
    number %= 97;
    const std::size_t run = rest.size() - i < 8 ? rest.size() - i : 8;
    if (std::uint64_t eight = 0; run == 8 && eightDigits(rest.data() + i, eight)) {
      number = number * 100'000'000ULL + eight;
    } else {
      for (std::size_t k = 0; k < run; ++k) add(rest[i + k]);
    }
    i += run;
  }
  number %= 97;
  add(iban[0]);
  add(iban[1]);
  add(checkDigits[0]);
  add(checkDigits[1]);
  return number % 97;
}

// The digit a RIB gives a character of its account: digits stand for themselves, letters
// by the RIB's table (A and J 1, B, K and S 2, ..., I, R and Z 9).
constexpr std::array<std::uint8_t, 256> kRibDigits = [] {
  std::array<std::uint8_t, 256> digits{};
  for (int c = '0'; c <= '9'; ++c)
    digits[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'A'; c <= 'Z'; ++c) {
    const int digit = c <= 'I' ? c - 'A' + 1 : c <= 'R' ? c - 'J' + 1 : c - 'S' + 2;
    digits[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(digit);
  }
  return digits;
}();

// The number that count characters of a RIB stand for, letters read by the table.
std::uint64_t ribNumber(std::string_view rib, std::size_t from, std::size_t count) {
  std::uint64_t number = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    number = number * 10 + kRibDigits[static_cast<unsigned char>(rib[i])];
  }
  return number;
}

// The remainder modulo 97 of the first 21 characters of a RIB followed by "00": bank
// (5 digits), branch (5) and account (11), weighted by 10^18, 10^13 and 10^2 modulo 97.
std::uint64_t ribRemainder(std::string_view rib) {
  return (89 * ribNumber(rib, 0, 5) + 15 * ribNumber(rib, 5, 5) +
          3 * ribNumber(rib, kRibAccountOffset, 11)) %
         97;
}

std::array<char, 2> twoDigits(std::uint64_t value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

bool looksLikeIban(std::string_view value) {
  return value.size() >= 4 && isCapital(value[0]) && isCapital(value[1]) && isDigit(value[2]) &&
         isDigit(value[3]);
}

bool isIbanShaped(std::string_view iban) {
  return iban.size() >= kShortestIban && iban.size() <= kLongestIban && looksLikeIban(iban) &&
         scan::allDigitsOrCapitals(iban.data(), iban.size());
}

bool ibanCheckHolds(std::string_view iban) {
  return isIbanShaped(iban) && ibanRemainder(iban, iban.substr(2, 2)) == 1;
}

namespace {

// A country code's place among the 26 by 26 pairs of capitals.
constexpr std::size_t countryIndex(char first, char second) {
  const auto place = [](char capital) {
    return std::size_t{static_cast<unsigned char>(capital)} - std::size_t{'A'};
  };
  return place(first) * 26 + place(second);
}

// The registry's lengths by country, 26 by 26 capitals, 0 where the registry has none.
constexpr auto kIbanLengths = [] {
  std::array<std::uint8_t, std::size_t{26} * 26> lengths{};
  for (const IbanCountry& entry : kIbanRegistry) {
    lengths[countryIndex(entry.country[0], entry.country[1])] =
        static_cast<std::uint8_t>(entry.length);
  }
  return lengths;
}();

}  // namespace

std::size_t registeredIbanLength(std::string_view country) {
  if (country.size() < 2 || !isCapital(country[0]) || !isCapital(country[1])) return 0;
  return kIbanLengths[countryIndex(country[0], country[1])];
}

bool ibanRegistered(std::string_view iban) {
  const std::size_t length = registeredIbanLength(iban);
  return length != 0 && iban.size() == length;
}

std::uint64_t rotatedRemainder97(std::string_view text) {
  return ibanRemainder(text, text.substr(2, 2));
}

std::array<char, 2> expectedIbanCheckDigits(std::string_view iban) {
  return twoDigits(98 - ibanRemainder(iban, "00"));
}

RibProblem checkRib(std::string_view rib) {
  if (rib.size() != kRibLength && rib.size() != kRibLengthWithoutKey) return RibProblem::kNotRib;
  // Bank and branch: ten digits, the first eight read at once. As one number they weigh
  // 10^13 modulo 97 (15): the bank's 10^18 (89) is 15 times 10^5.
  std::uint64_t firstEight = 0;
  if (!eightDigits(rib.data(), firstEight) || !isDigit(rib[8]) || !isDigit(rib[9])) {
    return RibProblem::kNotRib;
  }
  // The account: its first eight characters read at once when they are digits.
  std::uint64_t account = 0;
  std::size_t i = kRibAccountOffset;
  if (eightDigits(rib.data() + i, account)) i += 8;
  for (; i < kRibLengthWithoutKey; ++i) {
    if (!isDigit(rib[i]) && !isCapital(rib[i])) return RibProblem::kNotRib;
    account = account * 10 + kRibDigits[static_cast<unsigned char>(rib[i])];
  }
  if (rib.size() == kRibLengthWithoutKey) return RibProblem::kNone;
  if (!isDigit(rib[21]) || !isDigit(rib[22])) return RibProblem::kNotRib;
  const std::uint64_t bankAndBranch = firstEight * 100 +
                                      static_cast<std::uint64_t>(rib[8] - '0') * 10 +
                                      static_cast<std::uint64_t>(rib[9] - '0');
  const std::uint64_t key = ribNumber(rib, 21, 2);
  return (15 * bankAndBranch + 3 * account + key) % 97 == 0 ? RibProblem::kNone
                                                            : RibProblem::kWrongKey;
}

std::array<char, 2> ribKey(std::string_view rib) {
  // The key k makes the first 21 digits followed by k divisible by 97.
  return twoDigits(97 - ribRemainder(rib));
}

bool ibanAcceptable(std::string_view value) {
  return !looksLikeIban(value) || ibanCheckHolds(withoutSpaces(value).text());
}

}  // namespace remitconv
