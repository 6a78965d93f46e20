// remitconv-pain001 [--schema 09|03] [--sepa] [--instant] [--batch-booking true|false]
// [--priority high|normal] [--category-purpose CODE] INPUT OUTPUT: converts one PAYMUL D96A
// interchange into an ISO 20022 pain.001 credit transfer initiation.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/process.hpp"
#include "convert/output_file.hpp"
#include "convert/pain_conversion.hpp"
#include "pain/schema_folder.hpp"

namespace {

// A category purpose on the list the schemas' folder holds; the error says why not.
std::string categoryPurposeError(const std::string& code) {
  // CLI11 runs this validator on a value given to --category-purpose, so without that option the
  // list is not read here.
  const std::string folder = remitconv::pain::schemaFolderFor("");
  const auto codes = remitconv::pain::categoryPurposes(folder);
  if (!codes) {
    return "the list of category purposes (" +
           std::string(remitconv::pain::kCategoryPurposeSchema) + ") cannot be read in " + folder +
           ": set REMITCONV_SCHEMA_DIR to the folder of the schemas";
  }
  // To CLI11 an empty string means the value is accepted; any other text is the error it reports.
  if (std::find(codes->begin(), codes->end(), code) != codes->end()) return {};
  std::string list;
  for (const std::string& known : *codes) list += (list.empty() ? "" : ", ") + known;
  return code + " is not a category purpose of ISO 20022: " + list;
}

constexpr const char* kBanner = "Ridozu ZEVOVO D96A -> ISO 20022 pain.001 Erudod Ivuzozevi\n\n";

int run(int argc, char** argv) {
  CLI::App app{"Converts a PAYMUL D96A interchange into an ISO 20022 pain.001 file.",
               "remitconv-pain001"};
  std::string schema = "09";
  bool sepa = false;
  bool instant = false;
  // These three stay empty when their option is not given, and the tests after parsing rely on
  // that to tell an absent option from a chosen value.
  std::string booking;
  std::string priority;
  std::string purpose;
  std::string input;
  std::string output;
  app.add_option("--schema", schema, "09 (pain.001.001.09, the default) or 03 (pain.001.001.03)")
      ->check(CLI::IsMember({"09", "03"}));
  app.add_flag("--sepa", sepa, "every payment a SEPA credit transfer, the file marked so");
  app.add_flag("--instant", instant, "SEPA batches as instant credit transfers (SCT Inst)");
  app.add_option("--batch-booking", booking,
                 "true: one booking per batch; false: one per payment (BtchBookg)")
      ->check(CLI::IsMember({"true", "false"}));
  app.add_option("--priority", priority, "high or normal: the batches' priority (InstrPrty)")
      ->check(CLI::IsMember({"high", "normal"}));
  app.add_option("--category-purpose", purpose,
                 "the batches' category purpose (CtgyPurp), a code of ISO 20022's list: SALA "
                 "salaries, SUPP suppliers, TREA treasury, ...")
      ->check(CLI::Validator(categoryPurposeError, "CODE"));
  app.add_option("INPUT", input, "the PAYMUL interchange")->required();
  app.add_option("OUTPUT", output, "the pain.001 file to write")->required();
  app.set_version_flag("-V,--version", std::string("remitconv-pain001 ") + REMITCONV_VERSION);
  // Help and version requests also arrive as exceptions derived from CLI::ParseError, so their
  // handlers must stand before the general one, or both would end as usage errors.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    // Standard output may be buffered, so a failed write can first show at the flush; checking it
    // keeps a lost help text from ending with status 0.
    return std::fflush(stdout) == 0 ? 0 : remitconv::kExitUsage;
  } catch (const CLI::CallForVersion&) {
    std::printf("remitconv-pain001 %s\n", REMITCONV_VERSION);
    return std::fflush(stdout) == 0 ? 0 : remitconv::kExitUsage;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "remitconv-pain001: %s\nRun with --help for more information.\n",
                 e.what());
    return remitconv::kExitUsage;
  }
  // Printed only once parsing has succeeded, so help, version and usage errors come without the
  // banner.
  std::fputs(kBanner, stdout);
  remitconv::pain::Options options;
  // IsMember has already refused anything but the two listed values, so comparing with one of them
  // settles the other; the same holds for booking and priority below.
  options.schema = schema == "03" ? remitconv::pain::Schema::k03 : remitconv::pain::Schema::k09;
  options.sepa = sepa;
  options.instant = instant;
  // Without the option, the field keeps the default that Options gives it.
  if (!booking.empty()) {
    options.booking = booking == "true" ? remitconv::pain::Booking::kBatch
                                        : remitconv::pain::Booking::kEachPayment;
  }
  if (!priority.empty()) {
    options.priority =
        priority == "high" ? remitconv::pain::Priority::kHigh : remitconv::pain::Priority::kNormal;
  }
  options.categoryPurpose = purpose;
  // The conversion may write its reasons to stderr, so the banner is pushed out first to keep the
  // order when both streams go to the same place.
  std::fflush(stdout);
  const remitconv::ConversionResult result =
      remitconv::pain::convertToPain001(output.c_str(), input.c_str(), options, stderr);
  // The result line ends with a line end, so that a reason on standard error starts a line.
  std::fprintf(stdout, "Conversion result: (%d)\n", result);
  // The result becomes the exit status, of which POSIX passes on the low eight bits: -1 would be
  // seen as 255.
  return result;
}

}  // namespace

// Signal handling is set up before run, so it is in place at the first write. The catch takes what
// run does not handle itself, such as a failed allocation or a CLI11 error while the options are
// being declared, and turns it into one line and a status instead of std::terminate.
int main(int argc, char** argv) {
  remitconv::failWritesInsteadOfSignals();
  remitconv::removeTemporaryOnSignals();
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "remitconv-pain001: %s\n", e.what());
    return remitconv::kExitUsage;
  }
}
