// The account numbers a bank can use: IBANs whose check digits hold (ISO 13616) and French
// RIBs (bank, branch, account and key) whose key holds. The builders refuse an account that
// fails; the checker says what the right check digits or key would be.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "afb/number_forms.hpp"

namespace remitconv {

// The longest IBAN and the lengths of a RIB, with and without its key; its account number
// follows the bank's five digits and the branch's five.
inline constexpr std::size_t kLongestIban = 34;
inline constexpr std::size_t kShortestIban = 15;
inline constexpr std::size_t kRibLength = 23;
inline constexpr std::size_t kRibLengthWithoutKey = 21;
inline constexpr std::size_t kRibAccountOffset = 10;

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
