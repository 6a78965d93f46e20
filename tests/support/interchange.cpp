/*
 * Builds PAYMUL interchanges as text, parses single segments into raw image bytes, and keeps test
 * files in a temporary folder. paymul puts the message together: the batch total comes from
 * paymulTotal, the beneficiary accounts from frenchIban, the segment count from paymulUnt. These
 * repeat what the loop in paymul writes, so a segment or amount changed there must be changed in
 * them too. A part to replace that is absent, or an unknown layout, throws instead of giving a
 * result.
 */
#include "support/interchange.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace remitconv::testing {

std::string interchange(std::initializer_list<std::string_view> segments) {
  std::string text;
  for (const std::string_view segment : segments) {
    text += segment;
    text += '\'';
  }
  return text;
}

std::string paymulTotal(int payments) {
  // Payment n is n00.50: the sum is 100 * (1 + ... + payments) + 0.50 * payments.
  const long long cents = 10000LL * payments * (payments + 1) / 2 + 50LL * payments;
  // The remainder is 0 or 50. Two payments make 30100 cents, so the lone "0" needs the padding to
  // read 301.00.
  const std::string hundredths = std::to_string(cents % 100);
  return std::to_string(cents / 100) + "." + (hundredths.size() < 2 ? "0" : "") + hundredths;
}

std::string replaced(std::string text, std::string_view part, std::string_view by) {
  const std::size_t at = text.find(part);
  if (at == std::string::npos) throw std::invalid_argument("no such text in the test input");
  text.replace(at, part.size(), by);
  return text;
}

std::string frenchIban(int n) {
  const std::string number = std::to_string(n);
  std::string rib = "3000400003123456";
  rib.append(5 - number.size(), '0').append(number);
  std::uint32_t remainder = 0;
  // Reduced digit by digit, as the 21 digits do not fit a 64-bit integer.
  for (const char c : rib) remainder = (remainder * 10 + static_cast<std::uint32_t>(c - '0')) % 97;
  // The key lies in 1 to 97 and makes all 23 digits a multiple of 97. For n = 1 the remainder is
  // 76, 7600 % 97 is 34 and the key 63.
  const std::uint32_t key = 97 - remainder * 100 % 97;
  rib += static_cast<char>('0' + key / 10);
  rib += static_cast<char>('0' + key % 10);
  // The check digits: the RIB, "FR" as 15 27 and "00", modulo 97, taken from 98.
  remainder = 0;
  for (const char c : rib + "152700") {
    remainder = (remainder * 10 + static_cast<std::uint32_t>(c - '0')) % 97;
  }
  // The RIB with its key is a multiple of 97, so what remains is 152700 % 97 = 22, and the check
  // digits are 76 whatever the account.
  const std::uint32_t check = 98 - remainder;
  return "FR" + std::string(1, static_cast<char>('0' + check / 10)) +
         static_cast<char>('0' + check % 10) + rib;
}

std::string paymul(int payments) {
  std::string text = interchange({
      "UNA:+.? ",  // with its terminator, the nine-byte service string advice
      "UNB+UNOC:3+SENDER:ZZ+BANK:ZZ+061016:1200+ICREF1",
      "UNH+1+PAYMUL:D:96A:UN",
      "BGM+452+PAYORDER0001+9",
      "DTM+137:20040709:102",
      "LIN+1",
      "DTM+203:20040712:102",
      "MOA+9:" + paymulTotal(payments) + ":EUR",
      "FII+OR+30004012345678901234518:ACME SA+BNPAFRPPXXX:25:5::::BNP PARIBAS:PARIS+FR",
      "NAD+OY+++ACME SA:12 RUE DE LA PAIX+PARIS++75002+FR",
  });
  for (int i = 1; i <= payments; ++i) {
    const std::string n = std::to_string(i);
    std::string fii = "FII+BF+" + frenchIban(i);
    fii.append(":BENEFICIARY ").append(n);
    fii += "+CRLYFRPPXXX:25:5::::LCL:LYON+FR";
    // Some views point into temporary strings, which live until this statement ends; interchange
    // has copied them by then.
    text += interchange({
        "SEQ++" + n,
        "MOA+9:" + n + "00.50:EUR",
        "DTM+203:20040712:102",
        "RFF+CR:INVOICE" + n,
        "PAI+::2",
        fii,
        "NAD+BE+++BENEFICIARY " + n + "+1 AVENUE FOCH+LYON++69006+FR",
    });
  }
  text += paymulUnt(payments) + "UNZ+1+ICREF1'";
  return text;
}

std::string paymulUnt(int payments) {
  // UNH to UNT: eight segments before the payments, seven each, and the UNT.
  return "UNT+" + std::to_string(9 + 7 * payments) + "+1'";
}

namespace {

template <typename Image>
Parsed parseBytes(std::string_view text, std::span<char> bytes) {
  Image image;
  // Neither copy checks bounds, so bytes must be exactly as long as image.text. The way back also
  // runs after a failed parse.
  std::copy(bytes.begin(), bytes.end(), image.text.begin());
  const Parsed result = parseSegment<Image>(text, 0, image);
  std::copy(image.text.begin(), image.text.end(), bytes.begin());
  return result;
}

}  // namespace

Parsed parseByLayout(SegmentLayout layout, std::string_view text, std::span<char> image) {
  // Tables are told apart by address, not content: a copy of a layout matches none and throws.
  const ElementSlot* const table = layout.data();
  if (table == unhLayout) return parseBytes<UnhImage>(text, image);
  if (table == bgmLayout) return parseBytes<BgmImage>(text, image);
  if (table == dtmLayout) return parseBytes<DtmImage>(text, image);
  if (table == linLayout) return parseBytes<LinImage>(text, image);
  if (table == moaLayout) return parseBytes<MoaImage>(text, image);
  if (table == seqLayout) return parseBytes<SeqImage>(text, image);
  if (table == nadLayout) return parseBytes<NadImage>(text, image);
  if (table == fiiLayout) return parseBytes<FiiImage>(text, image);
  if (table == rffLayout) return parseBytes<RffImage>(text, image);
  throw std::invalid_argument("no parse operation has this layout");
}

std::string_view field(std::string_view record, int position, int length) {
  // The view is cut short where the record ends, and a position beyond that end throws. It must
  // not outlive the record's characters.
  return record.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(length));
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "remitconv-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the six X's, hence the writable string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make scratch folder");
  root_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path ScratchFolder::write(std::string_view name, std::string_view content) const {
  std::filesystem::path file = path(name);
  std::ofstream out(file, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return file;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // An empty file still gives an empty string, not nullopt.
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace remitconv::testing
