#include "rules/number_forms.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <span>

#include "edifact/byte_copy.hpp"
#include "edifact/byte_scan.hpp"
#include "edifact/segment_images.hpp"

namespace remitconv {

namespace {

// An amount's value as its first sixteen bytes' bits tell it, where it stands in them and
// only spaces come after them (read false otherwise, and for a text shorter): its length
// without the spaces after it, whether it is digits and at most one separator, and where
// that separator stands (npos without one).
struct PlainAmount {
  bool read = false;
  bool plain = false;
  std::size_t length = 0;
  std::size_t separator = std::string_view::npos;
};

PlainAmount plainAmount(std::string_view amount) {
  constexpr std::size_t kBytes = 16;
  PlainAmount found;
  if (amount.size() < kBytes) return found;
  for (std::size_t i = kBytes; i < amount.size(); ++i) {
    if (amount[i] != ' ') return found;
  }
  const scan::AmountBits bits = scan::amountBits(amount.data());
  const std::uint32_t used = ~bits.spaces & 0xFFFFU;
  found.read = true;
  found.length = used == 0 ? 0 : static_cast<std::size_t>(32 - std::countl_zero(used));
  const std::uint32_t value = (std::uint32_t{1} << found.length) - 1;
  const std::uint32_t separators = bits.separators & value;
  found.plain =
      ((bits.digits | separators) & value) == value && (separators & (separators - 1)) == 0;
  if (separators != 0) found.separator = static_cast<std::size_t>(std::countr_zero(separators));
  return found;
}

}  // namespace

AmountDigits formatAmount(std::span<char> destination, std::string_view amount) {
  const auto width = static_cast<std::int32_t>(destination.size());
  fillBytes<'0'>(destination.data(), destination.size());
  AmountDigits result{0, true, true, false};
  std::int32_t copied = 0;
  std::int32_t separators = 0;
  std::int32_t digits = 0;
  // Values stand left-aligned in their slot: the spaces after them go first.
  std::size_t length = 0;
  // Most amounts are digits with one separator or none, and fit: their digits are copied
  // as two pieces. Anything else is read character by character below.
  std::size_t separator = amount.npos;
  bool plain = false;
  if (const PlainAmount found = plainAmount(amount); found.read) {
    length = found.length;
    separator = found.separator;
    plain = found.plain;
  } else {
    length = trimmed(amount).size();
    std::size_t plainLength = 0;
    for (; plainLength < length; ++plainLength) {
      const char c = amount[plainLength];
      if (static_cast<unsigned char>(c - '0') <= 9U) continue;
      if ((c != ',' && c != '.') || separator != amount.npos) break;
      separator = plainLength;
    }
    plain = plainLength == length;
  }
  if (const std::size_t count = length - (separator != amount.npos ? 1 : 0);
      plain && count > 0 && count <= destination.size()) {
    const std::size_t whole = separator != amount.npos ? separator : length;
    // The whole part, then the fraction after the separator, right-aligned.
    const std::size_t at = destination.size() - count;
    copyInto(destination.data(), destination.size(), at, amount.data(), whole);
    if (whole < length) {
      copyInto(destination.data(), destination.size(), at + whole, amount.data() + whole + 1,
               length - whole - 1);
    }
    result.blank = false;
    result.decimals = static_cast<std::int32_t>(length - whole - (whole < length ? 1 : 0));
    return result;
  }
  for (std::size_t i = length; i-- > 0;) {
    const char c = amount[i];
    if (c == ' ') continue;
    result.blank = false;
    if (c == ',' || c == '.') {
      result.decimals = copied;  // the leftmost separator is met last and decides
      ++separators;
      continue;
    }
    if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      result.plain = false;
    }
    if (copied < width) {
      destination[static_cast<std::size_t>(width - 1 - copied)] = c;
    } else if (c != '0') {
      result.overflow = true;
    }
    ++copied;
  }
  if (separators > 1 || digits == 0) result.plain = false;
  return result;
}

namespace {

// ISO 4217 codes whose minor unit is not the hundredth.
constexpr std::array<std::string_view, 17> kNoDecimals = {"BIF", "CLP", "DJF", "GNF", "ISK", "JPY",
                                                          "KMF", "KRW", "PYG", "RWF", "UGX", "UYI",
                                                          "VND", "VUV", "XAF", "XOF", "XPF"};
constexpr std::array<std::string_view, 7> kThreeDecimals = {"BHD", "IQD", "JOD", "KWD",
                                                            "LYD", "OMR", "TND"};
constexpr std::array<std::string_view, 2> kFourDecimals = {"CLF", "UYW"};

// ISO 4217's active codes, in alphabetical order.
constexpr std::array<std::string_view, 165> kIsoCurrencies = {
    "AED", "AFN", "ALL", "AMD", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT", "BGN",
    "BHD", "BIF", "BMD", "BND", "BOB", "BOV", "BRL", "BSD", "BTN", "BWP", "BYN", "BZD", "CAD",
    "CDF", "CHE", "CHF", "CHW", "CLF", "CLP", "CNY", "COP", "COU", "CRC", "CUP", "CVE", "CZK",
    "DJF", "DKK", "DOP", "DZD", "EGP", "ERN", "ETB", "EUR", "FJD", "FKP", "GBP", "GEL", "GHS",
    "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HTG", "HUF", "IDR", "ILS", "INR", "IQD",
    "IRR", "ISK", "JMD", "JOD", "JPY", "KES", "KGS", "KHR", "KMF", "KPW", "KRW", "KWD", "KYD",
    "KZT", "LAK", "LBP", "LKR", "LRD", "LSL", "LYD", "MAD", "MDL", "MGA", "MKD", "MMK", "MNT",
    "MOP", "MRU", "MUR", "MVR", "MWK", "MXN", "MXV", "MYR", "MZN", "NAD", "NGN", "NIO", "NOK",
    "NPR", "NZD", "OMR", "PAB", "PEN", "PGK", "PHP", "PKR", "PLN", "PYG", "QAR", "RON", "RSD",
    "RUB", "RWF", "SAR", "SBD", "SCR", "SDG", "SEK", "SGD", "SHP", "SLE", "SOS", "SRD", "SSP",
    "STN", "SVC", "SYP", "SZL", "THB", "TJS", "TMT", "TND", "TOP", "TRY", "TTD", "TWD", "TZS",
    "UAH", "UGX", "USD", "USN", "UYI", "UYU", "UYW", "UZS", "VED", "VES", "VND", "VUV", "WST",
    "XAF", "XCD", "XCG", "XOF", "XPF", "YER", "ZAR", "ZMW", "ZWG"};
static_assert(std::is_sorted(kIsoCurrencies.begin(), kIsoCurrencies.end()));

// The letters that begin a listed code: most codes in use (EUR first) begin with another.
constexpr std::array<bool, 256> kListedFirstLetters = [] {
  std::array<bool, 256> letters{};
  for (const std::span<const std::string_view> codes :
       {std::span<const std::string_view>(kNoDecimals),
        std::span<const std::string_view>(kThreeDecimals),
        std::span<const std::string_view>(kFourDecimals)}) {
    for (const std::string_view code : codes) letters[static_cast<unsigned char>(code[0])] = true;
  }
  return letters;
}();

}  // namespace

std::int32_t currencyExponent(std::string_view currency) {
  // A code whose first byte begins no listed code (EUR) is in hundredths, with or without
  // the spaces and letters after it.
  if (!currency.empty() && currency[0] != ' ' &&
      !kListedFirstLetters[static_cast<unsigned char>(currency[0])]) {
    return 2;
  }
  std::array<char, 3> code{};
  std::size_t length = 0;
  for (const char c : currency) {
    if (c == ' ') continue;
    if (length == code.size()) return 2;  // longer than any currency code
    code[length++] = c;
  }
  if (length == 0 || !kListedFirstLetters[static_cast<unsigned char>(code[0])]) return 2;
  const std::string_view compact(code.data(), length);
  const auto listed = [compact](const auto& codes) {
    return std::find(codes.begin(), codes.end(), compact) != codes.end();
  };
  if (listed(kNoDecimals)) return 0;
  if (listed(kThreeDecimals)) return 3;
  if (listed(kFourDecimals)) return 4;
  return 2;
}

// Every code of three capital letters, listed or not: one bit each, made from the list.
constexpr std::size_t kLetters = 26;
constexpr std::size_t kLetterCodes = kLetters * kLetters * kLetters;
constexpr std::size_t letterCodeIndex(char a, char b, char c) {
  return ((static_cast<std::size_t>(a - 'A') * kLetters) + static_cast<std::size_t>(b - 'A')) *
             kLetters +
         static_cast<std::size_t>(c - 'A');
}
constexpr std::array<std::uint64_t, (kLetterCodes + 63) / 64> kIsoCurrencyBits = [] {
  std::array<std::uint64_t, (kLetterCodes + 63) / 64> bits{};
  for (const std::string_view code : kIsoCurrencies) {
    const std::size_t index = letterCodeIndex(code[0], code[1], code[2]);
    bits[index / 64] |= std::uint64_t{1} << (index % 64);
  }
  return bits;
}();

bool isIsoCurrency(std::string_view currency) {
  const CurrencyCode code = currencyCode(currency);
  if (code.length != 3) return false;
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (!capital(code.bytes[0]) || !capital(code.bytes[1]) || !capital(code.bytes[2])) return false;
  const std::size_t index = letterCodeIndex(code.bytes[0], code.bytes[1], code.bytes[2]);
  return ((kIsoCurrencyBits[index / 64] >> (index % 64)) & 1U) != 0;
}

bool toMinorUnits(std::span<char> digits, std::int32_t decimals, std::int32_t exponent) {
  const auto width = static_cast<std::ptrdiff_t>(digits.size());
  if (decimals < exponent) {
    const std::ptrdiff_t shift = std::min<std::ptrdiff_t>(exponent - decimals, width);
    if (std::any_of(digits.begin(), digits.begin() + shift, [](char c) { return c != '0'; })) {
      return false;
    }
    std::copy(digits.begin() + shift, digits.end(), digits.begin());
    std::fill(digits.end() - shift, digits.end(), '0');
  } else if (decimals > exponent) {
    const std::ptrdiff_t shift = std::min<std::ptrdiff_t>(decimals - exponent, width);
    if (std::any_of(digits.end() - shift, digits.end(), [](char c) { return c != '0'; })) {
      return false;
    }
    std::copy_backward(digits.begin(), digits.end() - shift, digits.end());
    std::fill(digits.begin(), digits.begin() + shift, '0');
  }
  return true;
}

namespace {

// 10^0 to 10^18, looked up rather than multiplied out for each amount.
constexpr std::array<std::uint64_t, 19> kPowersOfTen = [] {
  std::array<std::uint64_t, 19> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

}  // namespace

namespace {

// The exact value of a number over 10^decimals.
ExactAmount exactValue(std::uint64_t value, std::int32_t decimals) {
  const std::int32_t d = std::clamp(decimals, 0, kExactFractionDigits);
  const std::uint64_t divisor = kPowersOfTen[static_cast<std::size_t>(d)];
  return {value / divisor,
          (value % divisor) * kPowersOfTen[static_cast<std::size_t>(kExactFractionDigits - d)],
          false};
}

}  // namespace

ExactAmount exactAmount(std::string_view digits, std::int32_t decimals) {
  std::uint64_t value = 0;
  std::size_t at = 0;
  // Most amounts have no more than eight digits after the zeros in front of them: the
  // last eight read at once, once the zeros are known to be zeros.
  if (digits.size() > 8 && digits.size() <= 16) {
    const std::size_t front = digits.size() - 8;
    std::uint64_t word = 0;
    std::memcpy(&word, digits.data(), sizeof word);
    const std::uint64_t frontMask =
        front == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (front * 8)) - 1;
    if (std::endian::native == std::endian::little &&
        (word & frontMask) == (0x3030303030303030ULL & frontMask) &&
        eightDigits(digits.data() + front, value)) {
      return exactValue(value, decimals);
    }
  }
  // Eight digits at a time while they are digits; the same number as one at a time.
  for (std::uint64_t eight = 0; digits.size() - at >= 8 && eightDigits(digits.data() + at, eight);
       at += 8) {
    value = value * 100'000'000ULL + eight;
  }
  // The fewer than eight left, read with the eight digits before them that ends the text.
  if (const std::size_t rest = digits.size() - at; at >= 8 && rest > 0 && rest < 8) {
    if (std::uint64_t last = 0; eightDigits(digits.data() + digits.size() - 8, last)) {
      return exactValue(value * kPowersOfTen[rest] + last % kPowersOfTen[rest], decimals);
    }
  }
  for (const char c : digits.substr(at)) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return exactValue(value, decimals);
}

ExactAmount addAmounts(const ExactAmount& a, const ExactAmount& b) {
  ExactAmount sum{a.units, a.fraction + b.fraction, a.tooLarge || b.tooLarge};
  std::uint64_t carry = 0;
  if (sum.fraction >= kFractionScale) {
    sum.fraction -= kFractionScale;
    carry = 1;
  }
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  if (b.units > limit - sum.units || b.units + sum.units > limit - carry) {
    sum.tooLarge = true;
  } else {
    sum.units += b.units + carry;
  }
  return sum;
}

DateProblem checkCalendarDate(std::string_view date) {
  constexpr std::size_t kLength = 8;
  if (date.size() < kLength) return DateProblem::kNotDigits;
  std::array<std::int32_t, kLength> digits{};
  for (std::size_t i = 0; i < kLength; ++i) {
    if (date[i] < '0' || date[i] > '9') return DateProblem::kNotDigits;
    digits[i] = date[i] - '0';
  }
  const std::int32_t year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  const std::int32_t month = digits[4] * 10 + digits[5];
  const std::int32_t day = digits[6] * 10 + digits[7];
  if (month < 1 || month > 12) return DateProblem::kMonth;
  constexpr std::array<std::int32_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const std::int32_t last =
      kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
  return day >= 1 && day <= last ? DateProblem::kNone : DateProblem::kDay;
}

}  // namespace remitconv
