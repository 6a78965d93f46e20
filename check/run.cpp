#include "check/run.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "check/afb_check.hpp"
#include "check/interchange_check.hpp"
#include "check/output.hpp"

namespace remitconv::check {

namespace {

constexpr int kClean = 0;
constexpr int kFound = 1;
constexpr int kUsage = 2;

// The whole file, or nothing with errno set.
std::optional<std::string> readWhole(const std::string& path) {
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(handle, &info) != 0 || S_ISDIR(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) errno = EISDIR;
    const int saved = errno;
    ::close(handle);
    errno = saved;
    return std::nullopt;
  }
  std::string bytes;
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(handle, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int saved = errno;
      ::close(handle);
      errno = saved;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(handle);
  return bytes;
}

}  // namespace

int runChecker(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App app{
      "Explains what remitconv does with an EDIFACT interchange (why and where a conversion "
      "stops) and validates AFB 320 and AFB 160 files.",
      "remitconv-check"};
  std::optional<int> mode;
  bool dump = false;
  bool segments = false;
  bool json = false;
  bool strict = false;
  std::vector<std::string> files;
  app.add_option("--mode", mode,
                 "check only this converter mode: 0 for AFB 320, any other number for AFB 160");
  app.add_flag("--dump", dump, "print every record of an AFB file field by field");
  app.add_flag("--segments", segments, "list an interchange one segment a line");
  app.add_flag("--json", json, "print one JSON document instead of text");
  app.add_flag("--strict", strict, "count warnings as errors");
  app.add_option("FILE", files, "interchanges or AFB files to check")->required();
  app.set_version_flag("--version", std::string("remitconv-check ") + REMITCONV_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    fmt::print(out, "{}", app.help());
    return kClean;
  } catch (const CLI::CallForVersion&) {
    fmt::print(out, "remitconv-check {}\n", REMITCONV_VERSION);
    return kClean;
  } catch (const CLI::ParseError& e) {
    fmt::print(err, "remitconv-check: {}\nRun with --help for more information.\n", e.what());
    return kUsage;
  }

  const CheckOptions options{mode, dump, segments};
  std::vector<FileReport> reports;
  bool unreadable = false;
  for (const std::string& path : files) {
    const std::optional<std::string> bytes = readWhole(path);
    if (!bytes) {
      fmt::print(err, "remitconv-check: {}: {}\n", path, std::strerror(errno));
      unreadable = true;
      continue;
    }
    bool afb320 = false;
    reports.push_back(looksLikeAfb(*bytes, afb320) ? checkAfbFile(path, *bytes, afb320, options)
                                                   : checkInterchange(path, *bytes, options));
  }
  if (json) {
    fmt::print(out, "{}", toJson(reports));
  } else {
    printText(out, reports);
  }
  if (unreadable) return kUsage;
  for (const FileReport& report : reports) {
    if (!report.errors.empty() || (strict && !report.warnings.empty())) return kFound;
  }
  return kClean;
}

}  // namespace remitconv::check
