/*
 * Checks each file named on the command line and turns what was found into an exit status.
 * runChecker parses the options and resolves --mode, then calls run, which reads a file, picks its
 * check by content (XML first, then AFB, otherwise an interchange) and prints the report before it
 * opens the next. One bad file does not stop the others, and the status can only rise, from kClean
 * through kFound to kUsage. Output that cannot be written and lack of memory end in runChecker,
 * which reports them on err and returns kUsage.
 */
#include "check/run.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "check/afb_check.hpp"
#include "check/interchange_check.hpp"
#include "check/json_writer.hpp"
#include "check/output.hpp"
#include "check/pain_check.hpp"
#include "convert/formats.hpp"
#include "pain/schema_folder.hpp"

namespace remitconv::check {

namespace {

constexpr int kClean = kExitSuccess;
constexpr int kFound = kExitFindings;
constexpr int kUsage = kExitUsage;

// What the converter gives for an input it cannot hold (a pipe, a FIFO, 2 GiB or more, no
// memory): -2, for each format, with its reason.
FileReport notHeld(const std::string& path, int systemError, const CheckOptions& options) {
  FileReport report;
  report.file = path;
  report.kind = "edifact";
  for (const OutputFormat& format : outputFormats()) {
    // Formats are compared by address, so options.format has to point into the table that
    // outputFormats() walks. Without --mode it is null and the formats checked by default each get
    // a -2.
    if (options.format == nullptr ? format.checkedByDefault : options.format == &format) {
      report.results.push_back({std::string(format.key), std::string(format.name), -2, 0});
    }
  }
  Finding finding;
  finding.message = fmt::format("the converter refuses this input with result -2: {}",
                                inputFailureText(systemError));
  report.errors.push_back(std::move(finding));
  return report;
}

// The parsed command line: check is handed on to the checks, the rest steers run itself.
struct Options {
  CheckOptions check;
  std::string schemaFolder;  // where pain.001.001.09.xsd and .03.xsd stand (--schema-dir)
  bool noSchema = false;     // pain.001 files checked without their schema
  bool json = false;
  bool strict = false;
  std::vector<std::string> files;
};

// Each file adds to exactly one of the three counts, so they sum to the number of files. With one
// file in order, one with errors and one unreadable, each count is 1 and the status is kUsage.
int run(const Options& options, std::FILE* out, std::FILE* err) {
  std::optional<JsonWriter> json;
  if (options.json) {
    // One array spans all files, even a single one, so it is opened before the loop and closed
    // after it; an unreadable file still gets its entry.
    json.emplace(out);
    json->beginArray();
  }
  int status = kClean;
  std::int64_t clean = 0;
  std::int64_t withErrors = 0;
  std::int64_t unreadable = 0;
  for (const std::string& path : options.files) {
    const Outcome<InputBytes> file =
        readInputFile(systemFileCalls(), path.c_str(), Streams::kReadToEnd);
    // Lack of memory is let through here: it is shown as the converter's result -2 by notHeld, not
    // as an unreadable file.
    if (!file.succeeded() && file.result != kResultNoMemory) {
      const std::string why = inputFailureText(file.systemError);
      fmt::print(err, "remitconv-check: {}: {}\n", path, why);
      ++unreadable;
      status = kUsage;
      if (json) {
        FileReport report;
        report.file = path;
        report.kind = "unreadable";
        report.unreadable = why;
        writeJson(*json, report, false);
      }
      continue;
    }
    // This is a view obtained from file, and the report holds a view for its listings too, so the
    // report must be printed within the same turn of the loop, while file still lives.
    const std::string_view bytes = file.value.bytes();
    const OutputFormat* afb = file.succeeded() ? afbFormatOf(bytes) : nullptr;
    // Options that do not apply to this kind of file are said so, not silently dropped.
    const auto notFor = [&](bool given, std::string_view option, std::string_view what) {
      if (given)
        fmt::print(err, "remitconv-check: {}: {} applies to {}; not to this file\n", path, option,
                   what);
    };
    FileReport report;
    if (file.succeeded() && looksLikeXml(bytes)) {
      notFor(options.check.segments, "--segments", "interchanges");
      notFor(options.check.payments, "--payments", "interchanges");
      notFor(options.check.dump, "--dump", "AFB files");
      report = checkPainFile(
          path, bytes,
          options.noSchema ? std::string() : pain::schemaFolderFor(options.schemaFolder));
    } else if (afb) {
      notFor(options.check.segments, "--segments", "interchanges");
      notFor(options.check.payments, "--payments", "interchanges");
      report = checkAfbFile(path, bytes, *afb, options.check);
    } else {
      notFor(options.check.dump, "--dump", "AFB files");
      // An input the converter cannot hold, or a stream, which it refuses (its size
      // unknown): -2, as readInputFile gives it.
      if (!file.succeeded()) {
        // After the test above, a failed read can only mean kResultNoMemory here.
        report = notHeld(path, file.systemError, options.check);
      } else if (!file.value.sizeKnown) {
        // The read succeeded and left no error code, so ESPIPE supplies the reason. XML and AFB
        // content was recognised earlier and is checked even when it comes from a pipe.
        report = notHeld(path, ESPIPE, options.check);
      } else {
        report = checkInterchange(path, bytes, options.check);
      }
    }
    // A file with one warning and no error is ok by default; under --strict it counts in
    // withErrors and raises the status to kFound.
    const bool ok = report.errors.empty() && !(options.strict && !report.warnings.empty());
    (ok ? clean : withErrors) += 1;
    // Only kClean is raised, so a kUsage left by an earlier file is kept.
    if (!ok && status == kClean) status = kFound;
    // This comes after the findings because it outranks them, even when the report holds no error.
    if (report.notChecked) status = kUsage;
    if (json) {
      writeJson(*json, report, ok);
    } else if (options.check.payments && !afb) {
      printPaymentsCsv(out, report);
    } else {
      printText(out, report);
    }
  }
  if (json) json->endArray();
  // The totals are plain text and would spoil a JSON document, and for a single file they would
  // add nothing.
  if (!json && options.files.size() > 1) {
    fmt::print(out, "{} files: {} without errors, {} with errors, {} unreadable\n",
               options.files.size(), clean, withErrors, unreadable);
  }
  return status;
}

}  // namespace

// Keys are tried first, then numbers. "afb160" is found as a key, "-1" passes as a number, while
// "+", "12x" and an empty text give nullptr.
const OutputFormat* formatOfModeOption(std::string_view mode) {
  if (const OutputFormat* named = formatOfKey(mode)) return named;
  // A number as remitconv's command line gives it: a sign at most, then digits only.
  std::string_view digits = mode;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return nullptr;
  }
  // The whole text goes on, sign included; the std::string supplies the closing NUL that a
  // string_view does not promise.
  return &formatForMode(readConversionMode(std::string(mode).c_str()));
}

// The inner try handles the exceptions CLI11 uses to end parsing, the outer one failed writes and
// lack of memory from the whole run.
int runChecker(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App app{
      "Explains what remitconv does with an EDIFACT interchange (why and where a conversion "
      "stops) and validates AFB 320 and AFB 160 files.",
      "remitconv-check"};
  std::optional<std::string> mode;
  // CLI11 keeps references to mode and to these fields and fills them during parse, so they must
  // outlive it.
  Options options;
  app.add_option("--mode", mode,
                 "check only this format: afb320, afb160 or pain001 (what remitconv-pain001 "
                 "writes), or the format remitconv writes in this mode number: 0 for AFB 320, "
                 "any other for AFB 160");
  app.add_flag("--dump", options.check.dump, "print every record of an AFB file field by field");
  app.add_option("--schema-dir", options.schemaFolder,
                 "validate pain.001 files against pain.001.001.09.xsd and pain.001.001.03.xsd "
                 "of this folder (by default $REMITCONV_SCHEMA_DIR, else the installed "
                 "schemas)");
  app.add_flag("--no-schema", options.noSchema,
               "check pain.001 files without validating them against their schema");
  app.add_flag("--segments", options.check.segments, "list an interchange one segment a line");
  app.add_flag("--payments", options.check.payments,
               "list the payments of an interchange as CSV (with --json, under \"payments\")");
  app.add_flag("--json", options.json, "print one JSON document instead of text");
  app.add_flag("--strict", options.strict, "count warnings as errors");
  app.add_option("FILE", options.files, "interchanges or AFB files to check; - is a file name")
      ->required();
  app.set_version_flag("-V,--version", std::string("remitconv-check ") + REMITCONV_VERSION);
  try {
    try {
      // The help and version exceptions derive from ParseError, so their handlers have to stand
      // before its own, or both requests would end as usage errors.
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
      fmt::print(out, "{}", app.help());
      // Output is buffered, so a full disk may show only at the flush; its result therefore
      // decides the status.
      return std::fflush(out) == 0 ? kClean : kUsage;
    } catch (const CLI::CallForVersion&) {
      fmt::print(out, "remitconv-check {}\n", REMITCONV_VERSION);
      return std::fflush(out) == 0 ? kClean : kUsage;
    } catch (const CLI::ParseError& e) {
      fmt::print(err, "remitconv-check: {}\nRun with --help for more information.\n", e.what());
      return kUsage;
    }
    if (mode) {
      options.check.format = formatOfModeOption(*mode);
      if (options.check.format == nullptr) {
        std::string keys;
        // Each key brings its own ", ", and the message cuts the last one off: "afb320, afb160, "
        // is shown as "afb320, afb160".
        for (const OutputFormat& format : outputFormats()) keys += fmt::format("{}, ", format.key);
        fmt::print(err,
                   "remitconv-check: --mode: \"{}\" is neither a format ({}) nor a mode "
                   "number\nRun with --help for more information.\n",
                   *mode, keys.substr(0, keys.size() - 2));
        return kUsage;
      }
    }
    const int status = run(options, out, err);
    // A report that cannot be written is a failure of the checker, never a clean run.
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
      fmt::print(err, "remitconv-check: cannot write the report: {}\n", std::strerror(errno));
      return kUsage;
    }
    return status;
  } catch (const std::system_error& e) {
    // fmt::print throws system_error when a write fails. Clearing the stream's error flag keeps it
    // from lasting beyond this call.
    std::clearerr(out);
    fmt::print(err, "remitconv-check: cannot write the report: {}\n", e.code().message());
    return kUsage;
  } catch (const std::bad_alloc&) {
    // A fixed text needs no formatting, so nothing has to be built while memory is short.
    std::fputs("remitconv-check: out of memory\n", err);
    return kUsage;
  }
}

}  // namespace remitconv::check
