// Whole conversions of the rules that keep a converted file to what the sender meant: the
// standard service characters, registered IBANs, whole BICs, the NAD of the right party, and
// names and references written in the bank's characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afb/record_layouts.hpp"
#include "convert/formats.hpp"
#include "support/interchange.hpp"

namespace remitconv {
namespace {

using testing::paymul;
using testing::readFile;
using testing::replaced;
using testing::ScratchFolder;

constexpr std::string_view kUna = "UNA:+.? '";
constexpr std::string_view kUnb = "UNB+UNOC:3+";
constexpr std::string_view kPayeeHolder = ":BENEFICIARY 1+";  // FII 2.2 of paymul's payment
constexpr std::string_view kPayerHolder = ":ACME SA+";        // and of its batch

struct Outcome {
  ConversionResult result;
  std::string output;
};

class Rules : public ::testing::TestWithParam<bool> {
 protected:
  bool afb320() const { return GetParam(); }

  Outcome run(std::string_view input) const {
    const auto in = folder.write("in.edi", input);
    const auto out = folder.path("out.afb");
    const ConversionResult result = afb320()
                                        ? convertToFormat(kAfb320Format, out.c_str(), in.c_str())
                                        : convertToFormat(kAfb160Format, out.c_str(), in.c_str());
    return {result, readFile(out).value_or("(no file)")};
  }

  // A field of record `index` (from 0) of an output, whose record type is `type`.
  std::string fieldOf(const std::string& output, int index, int type, int field) const {
    const RecordLayout layout = afb320() ? afb320Layout(type) : afb160Layout(type);
    const std::size_t length = afb320() ? 320 : 160;
    const Field& spec = layout[static_cast<std::size_t>(field)];
    if (output.size() < (static_cast<std::size_t>(index) + 1) * length) return "(no record)";
    return output.substr(
        static_cast<std::size_t>(index) * length + static_cast<std::size_t>(spec.position - 1),
        static_cast<std::size_t>(spec.length));
  }

  // The beneficiary's name as the first payment's record writes it, and the ordering
  // party's as the header does, without their padding.
  std::string payeeName(const std::string& output) const {
    return trimmedText(afb320() ? fieldOf(output, 1, 4, 6) : fieldOf(output, 1, 6, 6));
  }
  std::string payerName(const std::string& output) const {
    return trimmedText(afb320() ? fieldOf(output, 0, 3, 5) : fieldOf(output, 0, 3, 8));
  }
  static std::string trimmedText(std::string text) {
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  ScratchFolder folder;
};

TEST_P(Rules, OnlyTheStandardServiceCharactersAreRead) {
  const std::string one = paymul(1);
  const Outcome standard = run(one);
  ASSERT_EQ(standard.result, kResultSuccess);
  struct Case {
    std::string input;
    ConversionResult result;
  };
  const std::string elsewhere = replaced(replaced(one, kUna, ""), "ICREF1'", "ICREF1'UNA:+.\\ '");
  const std::vector<Case> cases = {
      {replaced(one, kUna, "UNA:+,? '"), kResultSuccess},  // the decimal mark is not looked at
      {replaced(one, kUna, "UNA:+.?*'"), kResultSuccess},  // nor the reserved character
      {replaced(one, kUna, "UNA;+.? '"), kResultFileOrSyntax},
      {replaced(one, kUna, "UNA:|.? '"), kResultFileOrSyntax},
      {replaced(one, kUna, "UNA:+.\\ '"), kResultFileOrSyntax},
      {replaced(one, kUna, "UNA:+.? !"), kResultFileOrSyntax},
      {"\r\n" + replaced(one, kUna, "UNA:+.\\ '"), kResultFileOrSyntax},
      {elsewhere, kResultSuccess},  // a UNA that is not the first segment is stepped over
  };
  for (const Case& c : cases) {
    const Outcome got = run(c.input);
    EXPECT_EQ(got.result, c.result) << c.input.substr(0, 12);
    if (c.result == kResultFileOrSyntax) {
      EXPECT_EQ(got.output, "") << c.input.substr(0, 12);
    }
  }
}

TEST_P(Rules, AnIbanMustBeOfTheRegistryWithItsCountrysLength) {
  const std::string payee = "FII+BF+" + testing::frenchIban(1);
  struct Case {
    std::string account;
    ConversionResult afb320;
  };
  const std::vector<Case> cases = {
      {"DE89370400440532013000", kResultSuccess},
      {"DE543704004405320130001", kResultIncomplete},  // 23 characters: its check holds
      {"XX961234567890123", kResultIncomplete},        // no such country: its check holds
      {"GB29NWBK60161331926819", kResultSuccess},
  };
  for (const Case& c : cases) {
    // AFB 160 carries French RIBs only: none of these is written there.
    const Outcome got = run(replaced(paymul(1), payee, "FII+BF+" + c.account));
    EXPECT_EQ(got.result, afb320() ? c.afb320 : kResultIncomplete) << c.account;
  }
  // The ordering account too, in AFB 320 (AFB 160 refuses any IBAN but a French one).
  const std::string payer = "FII+OR+30004012345678901234518";
  EXPECT_EQ(run(replaced(paymul(1), payer, "FII+OR+DE543704004405320130001")).result,
            kResultIncomplete);
}

TEST_P(Rules, ABicIsNeverCutWhereARecordTakesIt) {
  struct Case {
    std::string part;
    std::string by;
    ConversionResult afb320;
  };
  const std::vector<Case> cases = {
      {"CRLYFRPPXXX:25:5", "CRLYFRPPXXXY:25:5", kResultIncomplete},
      {"CRLYFRPPXXX:25:5", "CRLYFRPPXXXY:25:17", kResultIncomplete},
      // Record 05 names the bank otherwise: the BIC is not written.
      {"CRLYFRPPXXX:25:5", "CRLYFRPPXXXY:99:9", kResultSuccess},
      // Record 03 field 9 takes the batch's BIC whatever its code list.
      {"BNPAFRPPXXX:25:5", "BNPAFRPPXXXY:25:5", kResultIncomplete},
      {"BNPAFRPPXXX:25:5", "BNPAFRPPXXXY:99:9", kResultIncomplete},
      {"BNPAFRPPXXX:25:5", "BNPAFRPP:25:5", kResultSuccess},
  };
  for (const Case& c : cases) {
    // AFB 160 writes no BIC.
    EXPECT_EQ(run(replaced(paymul(1), c.part, c.by)).result, afb320() ? c.afb320 : kResultSuccess)
        << c.by;
  }
}

TEST_P(Rules, TheNadsAreTheBeneficiarysAndTheOrderingPartys) {
  const std::string one = paymul(1);
  const std::string payeeNad = "NAD+BE+++BENEFICIARY 1+";
  const std::string payerNad = "NAD+OY+++ACME SA";
  const std::string ultimate = "NAD+UD+++ENDKUNDE AG+BAHNHOFSTRASSE 1+ZUERICH++8001+CH'";
  // Without the FII's holder, the names come from the NADs.
  const std::string nameless = replaced(replaced(one, kPayeeHolder, ":+"), kPayerHolder, ":+");
  const Outcome plain = run(nameless);
  ASSERT_EQ(plain.result, kResultSuccess);
  ASSERT_EQ(payeeName(plain.output), "BENEFICIARY 1");
  ASSERT_EQ(payerName(plain.output), "ACME SA");

  // An ultimate party named first, a message sender before the ordering party, a qualifier
  // that only begins like the right one: each is read and passed over.
  for (const std::string& before : {ultimate, std::string("NAD+BEX+++WRONG PARTY'")}) {
    const Outcome got = run(replaced(nameless, payeeNad, before + payeeNad));
    ASSERT_EQ(got.result, kResultSuccess) << before;
    EXPECT_EQ(got.output, plain.output) << before;
  }
  const Outcome sender = run(replaced(nameless, payerNad, "NAD+MS+++SENDER GMBH'" + payerNad));
  EXPECT_EQ(sender.output, plain.output);

  // Without a NAD of the party, the first NAD, as before.
  const Outcome first =
      run(replaced(replaced(nameless, payeeNad, ultimate + payeeNad), "NAD+BE+++", "NAD+ZZZ+++"));
  ASSERT_EQ(first.result, kResultSuccess);
  EXPECT_EQ(payeeName(first.output), "ENDKUNDE AG");
  if (afb320()) {
    EXPECT_EQ(fieldOf(first.output, 1, 4, 9), "CH");
  }

  // A NAD passed over with a syntax error ends the walk.
  const std::string broken = "NAD+UD+1+2+3+4+5+6+7+8+9+10'";
  EXPECT_EQ(run(replaced(one, payeeNad, broken + payeeNad)).result, kResultFileOrSyntax);
  EXPECT_EQ(run(replaced(one, payerNad, broken + payerNad)).result, kResultFileOrSyntax);
}

TEST_P(Rules, NamesAreWrittenInTheBanksCharacters) {
  const std::string one = paymul(1);
  struct Case {
    std::string syntax;  // the UNB's identifier, or "" for an interchange without UNB
    std::string name;
    std::string written;  // "" where the conversion refuses
  };
  const std::vector<Case> cases = {
      {"UNOC", "\xC9T\xC9 M\xDCLLER", "ETE MULLER"},  // ISO 8859-1
      {"UNOC", "\xC3\x89T\xC3\x89", "ETE"},           // well-formed UTF-8 reads as such
      {"UNOW",
       "\xC3\x89T\xC3\x89 STRA\xC3\x9F"
       "E",
       "ETE STRAssE"},
      {"UNOY",
       "PRIX \xE2\x82\xAC \xE2\x80\x9C"
       "A\xE2\x80\x9D",
       "PRIX EUR \"A\""},
      {"", "\xC9T\xC9", "ETE"},   // no UNB: ISO 8859-1
      {"UNOA", "\xC9T\xC9", ""},  // ASCII only
      {"UNOB", "\xC3\x89T\xC3\x89", ""},
      {"UNOX", "\xC9T\xC9", ""},    // a character set not known
      {"UNOW", "\xC9T\xC9", ""},    // not UTF-8
      {"UNOW", "\xD0\x98VAN", ""},  // no bank writing for Cyrillic
      {"UNOC",
       "O\x92"
       "BRIEN",
       ""},                          // U+0092, from Windows-1252
      {"UNOC", "\xC0\x81", ""},      // overlong: Latin-1, then U+0081
      {"UNOW", "\xED\xA0\x80", ""},  // a surrogate
  };
  for (const Case& c : cases) {
    std::string input = replaced(one, kPayeeHolder, ":" + c.name + "+");
    input = c.syntax.empty()
                ? replaced(input, "UNB+UNOC:3+SENDER:ZZ+BANK:ZZ+061016:1200+ICREF1'", "")
                : replaced(input, kUnb, "UNB+" + c.syntax + ":3+");
    const Outcome got = run(input);
    if (c.written.empty()) {
      EXPECT_EQ(got.result, kResultIncomplete) << c.syntax << " " << c.written;
      continue;
    }
    ASSERT_EQ(got.result, kResultSuccess) << c.syntax << " " << c.written;
    EXPECT_EQ(payeeName(got.output), c.written) << c.syntax;
  }
  // The ordering party's name and a reference as well.
  const Outcome payer = run(replaced(one, kPayerHolder, ":SOCI\xC9T\xC9+"));
  ASSERT_EQ(payer.result, kResultSuccess);
  EXPECT_EQ(payerName(payer.output), "SOCIETE");
  const Outcome reference = run(replaced(one, "RFF+CR:INVOICE1", "RFF+CR:N\xB0 1"));
  ASSERT_EQ(reference.result, kResultSuccess);
  EXPECT_EQ(reference.output.find('\xB0'), std::string::npos);
  EXPECT_NE(reference.output.find("No 1"), std::string::npos);
}

TEST_P(Rules, ACharacterThePartsCutIsDroppedOrReadAsLatin1) {
  if (!afb320()) GTEST_SKIP() << "AFB 160 writes 24 of the name's 35 characters";
  // 34 letters and an É of two bytes: the 35-byte slot ends inside the É.
  const std::string name = std::string(34, 'A') + "\xC3\x89";
  const std::string one = replaced(paymul(1), kPayeeHolder, ":" + name + "+");
  const Outcome utf8 = run(replaced(one, kUnb, "UNB+UNOW:3+"));
  ASSERT_EQ(utf8.result, kResultSuccess);
  EXPECT_EQ(fieldOf(utf8.output, 1, 4, 6), std::string(34, 'A') + " ");
  // Under ISO 8859-1 the lone 0xC3 is no sign of UTF-8: an Ã.
  const Outcome latin1 = run(one);
  ASSERT_EQ(latin1.result, kResultSuccess);
  EXPECT_EQ(fieldOf(latin1.output, 1, 4, 6), std::string(35, 'A'));
}

TEST_P(Rules, NoRecordHoldsAByteAbove0x7F) {
  if (!afb320()) GTEST_SKIP() << "AFB 160 writes RIBs only, whose bytes are checked";
  // A foreign account is written as it stands: a byte above 0x7F in it refuses.
  const Outcome got = run(replaced(replaced(paymul(1), "FII+BF+" + testing::frenchIban(1),
                                            "FII+BF+KD\xC9"
                                            "0123456789"),
                                   "69006+FR'", "10115+DE'"));
  EXPECT_EQ(got.result, kResultIncomplete);
  EXPECT_EQ(got.output.find('\xC9'), std::string::npos);
}

TEST_P(Rules, AQualifierIsComparedWhole) {
  // An FII whose qualifier only begins like the party's is another party's: passed over.
  const std::string one = paymul(1);
  const std::string payee = "FII+BF+" + testing::frenchIban(1);
  const Outcome plain = run(one);
  const Outcome beneficiary =
      run(replaced(one, payee, "FII+BFX+FR7630004000031234567890143:OTHER+FR'" + payee));
  EXPECT_EQ(beneficiary.output, plain.output);
  const std::string payer = "FII+OR+30004012345678901234518";
  const Outcome ordering =
      run(replaced(one, payer, "FII+ORX+30004000031234567890143:X+FR'" + payer));
  EXPECT_EQ(ordering.output, plain.output);
}

TEST_P(Rules, APaymentWithoutCurrencyTakesTheBatchsMinorUnit) {
  if (!afb320()) GTEST_SKIP() << "AFB 160 carries euros only";
  // The batch's MOA stands before its FII, the payment's before its DTM.
  std::string input = replaced(paymul(1), "MOA+9:100.50:EUR'FII", "MOA+9:1500:JPY'FII");
  input = replaced(input, "MOA+9:100.50:EUR'DTM", "MOA+9:1500'DTM");
  const Outcome got = run(input);
  ASSERT_EQ(got.result, kResultSuccess);
  EXPECT_EQ(fieldOf(got.output, 1, 4, 13), "00000000001500");
  EXPECT_EQ(fieldOf(got.output, 1, 4, 14), "0");
}

INSTANTIATE_TEST_SUITE_P(BothFormats, Rules, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Afb320" : "Afb160";
                         });

}  // namespace
}  // namespace remitconv
