// The account numbers a bank can use: IBANs whose check digits hold (ISO 13616) and French
// RIBs (bank, branch, account and key) whose key holds. The builders refuse an account that
// fails; the checker says what the right check digits or key would be.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/number_forms.hpp"

namespace remitconv {

// The longest IBAN and the lengths of a RIB, with and without its key; its account number
// follows the bank's five digits and the branch's five.
inline constexpr std::size_t kLongestIban = 34;
inline constexpr std::size_t kShortestIban = 15;
inline constexpr std::size_t kRibLength = 23;
inline constexpr std::size_t kRibLengthWithoutKey = 21;
inline constexpr std::size_t kRibAccountOffset = 10;
// A French or Monegasque IBAN: country, check digits, then the RIB with its key.
inline constexpr std::size_t kFrenchIbanLength = 27;
inline constexpr std::size_t kRibOffset = 4;

// Whether a value is written as an IBAN: two letters A-Z, then two digits.
bool looksLikeIban(std::string_view value);

// An account value without its spaces, as far as it fits 35 characters (an element's slot).
using CompactText = Compact<35>;
inline CompactText withoutSpaces(std::string_view value) {
  return withoutSpaces<35>(value);
}

// Whether an IBAN without spaces is 15 to 34 characters of 0-9 and A-Z.
bool isIbanShaped(std::string_view iban);

// Whether the check digits of an IBAN without spaces hold: its first four characters moved
// to the end, letters as two digits each (A = 10 ... Z = 35), the number modulo 97 is 1.
// False for a text that is not IBAN-shaped.
bool ibanCheckHolds(std::string_view iban);

// The IBAN registry (ISO 13616, SWIFT's registry release 100): the countries that issue
// IBANs and the length of each country's IBAN, without spaces. The one table of it.
inline constexpr std::string_view kIbanRegistryRelease = "SWIFT IBAN registry, release 100";
struct IbanCountry {
  std::string_view country;
  std::size_t length;
};
// clang-format off
inline constexpr IbanCountry kIbanRegistry[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16},
    {"BG", 22}, {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22},
    {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20},
    {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22},
    {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HN", 28}, {"HR", 21},
    {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30},
    {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20},
    {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20},
    {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23},
    {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22},
    {"RU", 33}, {"SA", 24}, {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24},
    {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26},
    {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
};
// clang-format on
static_assert(std::size(kIbanRegistry) == 89);

// The length of the IBANs of a country (two capitals) in the registry, or 0 for a code the
// registry does not hold.
std::size_t registeredIbanLength(std::string_view country);

// Whether an IBAN without spaces names a country of the registry and has its length.
bool ibanRegistered(std::string_view iban);

// The remainder of ISO 7064's MOD 97-10, as IBANs and ISO 11649 creditor references use it:
// the text (0-9 and A-Z, at least four characters, which the caller checks) with its first
// four characters moved to the end, each letter read as two digits (A = 10 ... Z = 35),
// modulo 97. A text whose check digits hold gives 1.
std::uint64_t rotatedRemainder97(std::string_view text);

// The check digits that would make an IBAN-shaped text hold, as two characters.
std::array<char, 2> expectedIbanCheckDigits(std::string_view iban);

enum class RibProblem : std::uint8_t {
  kNone,
  kNotRib,    // not 21 or 23 characters, bank or branch not digits, account not 0-9 A-Z, ...
  kWrongKey,  // 23 characters whose last two digits are not the key of the first 21
};

// Checks a RIB: 21 characters (bank 5, branch 5, account 11) or 23 (and its key of two
// digits). The key holds when the 23-digit number, the account's letters replaced by
// digits (A,J = 1, B,K,S = 2, ... I,R,Z = 9), is divisible by 97.
RibProblem checkRib(std::string_view rib);

// The key of the first 21 characters of a RIB whose bank and branch are digits and whose
// account is digits or capitals: two characters.
std::array<char, 2> ribKey(std::string_view rib);

// The IBAN check both formats make on an account value: one written as an IBAN must be
// IBAN-shaped without its spaces and its check digits must hold; any other value passes.
bool ibanAcceptable(std::string_view value);

}  // namespace remitconv
