// Writes PAYMUL interchanges for measuring the converter: a realistic one of N payments,
// and adversarial ones that stress what a slow converter would do badly.
//
//   generate KIND COUNT            COUNT payments
//   generate KIND --bytes SIZE     as many payments as make SIZE bytes (for inputs of the
//                                  same size as another)
//
// KIND is one of:
//   normal      every payment with MOA, DTM, RFF, PAI, FII and NAD, three forms of bank
//   iban        normal payments whose accounts are French IBANs (FR, check digits, the RIB)
//   no-dtm      payments without DTM, so each date search runs to the end of its group
//   noise       eight FTX segments, which no search looks for, before each searched one
//   full-width  every text value at the full width of its element, full of release characters
//               (but the account, a RIB, which both formats must be able to carry)
//   big-batch   a batch group of 20000 segments before the first SEQ, then normal payments
//   released    normal payments whose reference and names are full of release characters,
//               each after an FTX segment of 2000 bytes made of released characters only
//   dense       one FTX segment of "?a" pairs in the batch group, as long as the whole input
//               is to be, before a single payment: every search of the batch steps over it
//
// Values come from a fixed pseudo-random sequence, so a kind and a size always give the
// same bytes. The batch declares the sum of its payments, so every kind converts in full.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Generator {
  std::string kind;
  std::uint64_t seed = 0x2545F4914F6CDD1DULL;
  std::string out;
  bool discard = false;             // a first pass that only sums the payments
  std::uint64_t sumCents = 0;       // of the payments generated so far
  std::uint64_t declaredCents = 0;  // the batch total the header declares
  std::uint64_t denseBytes = 0;     // dense: the length of its FTX segment

  std::uint64_t next() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  }

  std::string digits(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + next() % 10);
    return text;
  }

  std::string letters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('A' + next() % 26);
    return text;
  }

  // count value characters, with a released separator every few characters.
  std::string released(int count) {
    static const char* const kReleases[] = {"?+", "?:", "?'", "??"};
    std::string text;
    for (int i = 0; i < count; ++i) {
      text +=
          i % 4 == 3 ? kReleases[next() % 4] : std::string(1, static_cast<char>('A' + next() % 26));
    }
    return text;
  }

  // A French RIB: bank and branch, an account of digits and one letter, and its key.
  std::string rib() {
    const std::string first = digits(20) + letters(1);
    std::uint64_t remainder = 0;
    for (const char c : first) {
      const int digit = c <= '9'   ? c - '0'
                        : c <= 'I' ? c - 'A' + 1
                        : c <= 'R' ? c - 'J' + 1
                                   : c - 'S' + 2;
      remainder = (remainder * 10 + static_cast<std::uint64_t>(digit)) % 97;
    }
    const std::uint64_t key = 97 - remainder * 100 % 97;
    return first + static_cast<char>('0' + key / 10) + static_cast<char>('0' + key % 10);
  }

  // The French IBAN that carries a RIB: FR, its two check digits, the RIB. The check digits
  // make the RIB followed by "FR00", letters read as 10 to 35, leave 1 modulo 97.
  static std::string iban(const std::string& rib) {
    std::uint64_t remainder = 0;
    for (const char c : rib + "FR00") {
      remainder = c <= '9' ? (remainder * 10 + static_cast<std::uint64_t>(c - '0')) % 97
                           : (remainder * 100 + static_cast<std::uint64_t>(c - 'A' + 10)) % 97;
    }
    const std::uint64_t check = 98 - remainder;
    return std::string("FR") + static_cast<char>('0' + check / 10) +
           static_cast<char>('0' + check % 10) + rib;
  }

  // count released characters and nothing else.
  std::string releasedOnly(int count) {
    static const char* const kReleases[] = {"?+", "?:", "?'", "??"};
    std::string text;
    for (int i = 0; i < count; ++i) text += kReleases[next() % 4];
    return text;
  }

  void segment(const std::string& text) {
    out += text;
    out += '\'';
  }

  void noise(int count) {
    for (int i = 0; i < count; ++i) segment("FTX+AAA+++" + letters(40) + ":" + letters(30));
  }

  void header() {
    segment("UNA:+.? ");  // with its terminator, the nine-byte service string advice
    segment("UNB+UNOC:3+ACMEINDUSTRIES:ZZ+BNPAFRPP:ZZ+261218:0930+BENCH0001");
    segment("UNH+1+PAYMUL:D:96A:UN");
    segment("BGM+452+PAYORD-BENCH-0001+9");
    segment("DTM+137:20261218:102");
    segment("LIN+1");
    segment("DTM+203:20261221:102");
    if (kind == "big-batch") noise(20000);
    if (kind == "dense") {
      std::string pairs;
      pairs.reserve(static_cast<std::size_t>(denseBytes));
      for (std::uint64_t i = 0; i + 2 <= denseBytes; i += 2) pairs += "?a";
      segment("FTX+AAA+++" + pairs);
    }
    // Always 18 characters, so that both passes give inputs of the same size.
    char total[32];
    std::snprintf(total, sizeof total, "%015llu.%02llu",
                  static_cast<unsigned long long>(declaredCents / 100),
                  static_cast<unsigned long long>(declaredCents % 100));
    segment(std::string("MOA+9:") + total + ":EUR");
    segment("FII+OR+30004008190001234567879:ACME INDUSTRIES SA::EUR+BNPAFRPPXXX:25:5+FR");
    segment("NAD+OY+++ACME INDUSTRIES SA+12 RUE DE LA PAIX+PARIS++75002+FR");
  }

  void payment(std::uint64_t number) {
    const bool wide = kind == "full-width";
    const bool releasedValues = wide || kind == "released";
    const int gap = kind == "noise" ? 8 : 0;
    segment("SEQ++" + std::to_string(number));
    noise(gap);
    // Never a payment of 0, which the converter refuses.
    const std::string units = wide ? "1" + digits(6) : std::to_string(1 + next() % 99999);
    const std::string cents = digits(2);
    sumCents +=
        std::strtoull(units.c_str(), nullptr, 10) * 100 + std::strtoull(cents.c_str(), nullptr, 10);
    segment("MOA+9:" + units + "." + cents + ":EUR");
    noise(gap);
    if (kind == "released") segment("FTX+AAA+++" + releasedOnly(1000));
    if (kind != "no-dtm") segment("DTM+203:20261221:102");
    noise(gap);
    segment("RFF+CR:" + (releasedValues ? released(35) : "INV-2026-" + std::to_string(number)));
    segment("PAI+::2");
    noise(gap);
    const std::string account = kind == "iban" ? iban(rib()) : rib();
    const std::string name =
        releasedValues ? released(35) : "BENEFICIARY " + letters(8) + " " + digits(6);
    switch (wide ? 3 : next() % 3) {
      case 0:  // by BIC
        segment("FII+BF+" + account + ":" + name + "+CRLYFRPPXXX:25:5+FR");
        break;
      case 1:  // by name and place
        segment("FII+BF+" + account + ":" + name + "+::::::BANQUE " + letters(10) + ":LYON");
        break;
      case 2:  // by branch
        segment("FII+BF+" + account + ":" + name + "+:::" + digits(5) + ":::CAISSE " + letters(8) +
                ":NANTES+FR");
        break;
      default:  // every element of the FII at its full width
        segment("FII+BF+" + account + ":" + name + ":" + released(35) + ":EUR+" + letters(11) +
                ":25:17:" + released(17) + ":AB:CD:" + released(70) + ":" + released(70) + "+FR");
        break;
    }
    noise(gap);
    segment("NAD+BE+++" + name + "+" + (wide ? released(35) : digits(2) + " RUE " + letters(12)) +
            "+LYON++" + digits(5) + "+FR");
  }

  void trailer(std::uint64_t payments) {
    segment("UNT+" + std::to_string(payments * 7 + 9) + "+1");
    segment("UNZ+1+BENCH0001");
  }

  void flush() {
    if (!discard) std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
};

bool knownKind(const std::string& kind) {
  return kind == "normal" || kind == "iban" || kind == "no-dtm" || kind == "noise" ||
         kind == "full-width" || kind == "big-batch" || kind == "released" || kind == "dense";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !knownKind(argv[1]) || (std::strcmp(argv[2], "--bytes") == 0 && argc < 4)) {
    std::fprintf(
        stderr,
        "usage: generate normal|iban|no-dtm|noise|full-width|big-batch|released|dense COUNT\n"
        "       generate KIND --bytes SIZE\n");
    return 2;
  }
  const std::string kind = argv[1];
  const bool bySize = std::strcmp(argv[2], "--bytes") == 0;
  const std::uint64_t limit = std::strtoull(bySize ? argv[3] : argv[2], nullptr, 10);
  // The same interchange twice: the first pass learns the sum that the second declares.
  std::uint64_t payments = 0;
  std::uint64_t declaredCents = 0;
  for (const bool discard : {true, false}) {
    Generator generator;
    generator.kind = kind;
    generator.discard = discard;
    generator.declaredCents = declaredCents;
    // A dense input is its one segment and one payment: the segment takes the size asked.
    if (kind == "dense") generator.denseBytes = bySize ? limit : limit * 240;
    std::uint64_t written = 0;
    payments = 0;
    generator.header();
    const std::uint64_t wanted = kind == "dense" ? 1 : limit;
    while (kind == "dense"
               ? payments < 1
               : (bySize ? written + generator.out.size() < wanted : payments < wanted)) {
      generator.payment(++payments);
      if (generator.out.size() > (1u << 20)) {
        written += generator.out.size();
        generator.flush();
      }
    }
    generator.trailer(payments);
    generator.flush();
    declaredCents = generator.sumCents;
  }
  std::fprintf(stderr, "%llu payments\n", static_cast<unsigned long long>(payments));
  return 0;
}
