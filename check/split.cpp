#include "check/split.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>

#include "check/bank_text.hpp"
#include "check/segment_places.hpp"
#include "check/stop_explanation.hpp"
#include "convert/outcome.hpp"
#include "convert/output_file.hpp"
#include "edifact/interchange_start.hpp"
#include "edifact/segment_parse.hpp"

namespace remitconv::check {

namespace {

// Parses a segment of a kind the converter reads, as the converter parses it: false on a
// syntax error, with the byte at fault.
template <typename Image>
bool parsesAs(const CheckedInput& input, Position start, Position& fault) {
  Image image;
  const Parsed parsed = parseSegment<Image>(input, start, image);
  fault = parsed.next - 1;
  return !parsed.failed;
}

// A segment of a tag the converter reads is parsed into the image of the first name with
// that tag (both MOA images, say, are one type); any other needs no parse.
template <std::size_t... i>
bool parsesByTag(const CheckedInput& input, std::string_view tag, Position start, Position& fault,
                 std::index_sequence<i...> /*names after kNone*/) {
  bool parsed = true;
  const auto tryOne = [&]<ImageName name>() {
    if (tagOf(name) != tag) return false;
    parsed = parsesAs<ImageOf<name>>(input, start, fault);
    return true;
  };
  (tryOne.template operator()<static_cast<ImageName>(i + 1)>() || ...);
  return parsed;
}

bool parses(const CheckedInput& input, std::string_view tag, Position start, Position& fault) {
  return parsesByTag(input, tag, start, fault, std::make_index_sequence<kImageNameCount - 1>{});
}

bool isBlankTail(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Why a segment keeps the input from being split, or "": a NUL byte, an end inside the
// segment, or a syntax error where the converter would see one.
std::string segmentProblem(const CheckedInput& input, const Segment& segment, Position& at) {
  const std::string_view bytes =
      input.substr(static_cast<std::size_t>(segment.start),
                   static_cast<std::size_t>(segment.end - segment.start));
  if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    at = segment.start + static_cast<Position>(nul);
    return "a NUL byte: the input is damaged; ask for it again";
  }
  const std::string tag = tagAt(input, segment.start);
  const bool terminated =
      skipSegment(input, segment.start, static_cast<Position>(input.size())) != kNoSegment;
  if (!terminated) {
    if (isBlankTail(bytes)) return "";
    at = segment.end;
    return fmt::format(
        "the input ends inside the {} segment (no terminator \"'\"): it was cut "
        "off; ask for it again",
        printable(tag));
  }
  Position fault = 0;
  if (parses(input, tag, segment.start, fault)) return "";
  WalkState none;
  WalkStop stop;
  stop.cause = StopCause::kSyntaxError;
  stop.segment = segment.start;
  stop.position = fault;
  at = fault;
  // A syntax error reads alike for every format.
  return describeProblem(input, none, stop, outputFormats().front()).message;
}

// The batch's end: the segments that close a batch group.
bool endsBatch(std::string_view tag) {
  return tag == "LIN" || tag == "UNT" || tag == "UNH" || tag == "CNT" || tag == "UNS";
}

}  // namespace

SplitResult splitInterchange(const CheckedInput& input) {
  SplitResult result;
  if (const WideEncoding wide = wideEncodingOf(input); wide != WideEncoding::kNone) {
    result.problem = std::string(wideEncodingReason(wide));
    result.problemAt = 0;
    return result;
  }
  enum class Phase : std::uint8_t { kOutside, kHeader, kBatch, kAfterBatches };
  Phase phase = Phase::kOutside;
  SplitPart message;  // what the message's parts share
  std::int64_t messages = 0;
  std::int64_t batches = 0;
  std::optional<SplitPart> open;  // the batch being read
  bool first = true;
  const auto leaveOut = [&](const Segment& segment) {
    if (result.leftOut++ == 0) result.leftOutLine = lineAndColumn(input, segment.start).line;
  };
  const auto closeBatch = [&](Position end) {
    if (!open) return;
    open->batch.end = end;
    result.parts.push_back(std::move(*open));
    open.reset();
  };
  const auto startMessage = [&](const Segment& segment) {
    message = SplitPart{};
    message.message = ++messages;
    message.header.start = segment.start;
    message.segments = 1;
    message.reference = std::string(dataElementText(input, segment.start, segment.end, 1));
    phase = Phase::kHeader;
  };
  const auto startBatch = [&](const Segment& segment) {
    open = message;
    open->batchNumber = ++batches;
    open->batch.start = segment.start;
    open->segments += 1;
    open->linLine = lineAndColumn(input, segment.start).line;
    phase = Phase::kBatch;
  };
  forEachSegment(input, [&](Segment segment) {
    if (first) {
      first = false;
      const auto after = static_cast<std::size_t>(segment.end);
      result.lineEnd = input.substr(after, 2) == "\r\n" ? "\r\n"
                       : input.substr(after, 1) == "\n" ? "\n"
                                                        : "";
    }
    Position at = kNoSegment;
    if (std::string problem = segmentProblem(input, segment, at); !problem.empty()) {
      result.problem = std::move(problem);
      result.problemAt = at;
      return false;
    }
    const std::string tag = tagAt(input, segment.start);
    if (phase == Phase::kBatch && endsBatch(tag)) {
      closeBatch(segment.start);
      if (tag == "LIN") {
        startBatch(segment);
        return true;
      }
      phase = Phase::kAfterBatches;
    }
    if (tag == "UNH") {  // a message, also after one without UNT
      startMessage(segment);
      return true;
    }
    switch (phase) {
      case Phase::kOutside:
        if (tag == "UNA" || tag == "UNB") {
          result.prefix.push_back({segment.start, segment.end});
          if (tag == "UNB") {
            result.hasUnb = true;
            result.interchangeReference =
                std::string(dataElementText(input, segment.start, segment.end, 5));
          }
        } else if (tag != "UNZ") {
          leaveOut(segment);
        }
        return true;
      case Phase::kHeader:
        if (tag == "LIN") {
          message.header.end = segment.start;
          startBatch(segment);
        } else if (tag == "UNT") {
          phase = Phase::kOutside;
        } else {
          ++message.segments;
          if (tag == "BGM" && message.order.empty()) {
            message.order = printable(elementValue(input, segment.start, bgmLayout, 5).text);
          }
        }
        return true;
      case Phase::kBatch:
        ++open->segments;
        if (tag == "SEQ") ++open->payments;
        if (tag == "MOA" && open->payments == 0 && open->total.empty()) {
          open->total = printable(elementValue(input, segment.start, moaLayout, 2).text);
          open->currency = printable(elementValue(input, segment.start, moaLayout, 3).text);
        }
        return true;
      case Phase::kAfterBatches:
        if (tag == "UNT") {
          phase = Phase::kOutside;
        } else {
          leaveOut(segment);
        }
        return true;
    }
    return true;
  });
  if (!result.problem.empty()) {
    result.parts.clear();
    return result;
  }
  closeBatch(static_cast<Position>(input.size()));
  if (result.parts.empty()) result.problem = "no batch (LIN) inside a message (UNH) to split";
  return result;
}

namespace {

// The pieces of a part in the order they are written: the prefix segments, each followed
// by the input's line end, the header and the batch as they stand, a UNT and a UNZ.
template <typename Write>
void writePart(const CheckedInput& input, const SplitResult& split, const SplitPart& part,
               Write&& write) {
  const auto span = [&](Span s) {
    write(
        input.substr(static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.end - s.start)));
  };
  for (const Span& segment : split.prefix) {
    span(segment);
    write(split.lineEnd);
  }
  span(part.header);
  span(part.batch);
  write(fmt::format("UNT+{}+{}'{}", part.segments + 1, part.reference, split.lineEnd));
  if (split.hasUnb) {
    write(fmt::format("UNZ+1+{}'{}", split.interchangeReference, split.lineEnd));
  }
}

}  // namespace

std::string partText(const CheckedInput& input, const SplitResult& split, const SplitPart& part) {
  std::string text;
  writePart(input, split, part, [&](std::string_view piece) { text += piece; });
  return text;
}

namespace {

// A failure the program reports in one line, with the system's reason.
struct Failure {
  std::string message;
  int status = kExitUsage;  // a part that exists: kExitFindings, as when found before writing
};

// A file descriptor, closed when it goes.
struct Handle {
  int fd;
  explicit Handle(int opened) : fd(opened) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (fd >= 0) ::close(fd);
  }
};

std::string systemReason(int error) {
  return std::strerror(error);
}

// The whole input, read as the converter reads it (a stream to its end).
InputBytes readInput(const std::string& path) {
  Outcome<InputBytes> input = readInputFile(systemFileCalls(), path.c_str(), Streams::kReadToEnd);
  if (!input.succeeded()) {
    throw Failure{fmt::format("{}: {}", printable(path), inputFailureText(input.systemError))};
  }
  return std::move(input.value);
}

// The output folder, opened; created (for its owner) when missing and its parent exists.
int openFolder(const std::string& folder) {
  int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0 && errno == ENOENT) {
    // A folder another run made meanwhile is as good as one made here.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      throw Failure{
          fmt::format("cannot create the folder {}: {}", printable(folder), systemReason(errno))};
    }
    handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (handle < 0) throw Failure{fmt::format("{}: {}", printable(folder), systemReason(errno))};
  return handle;
}

// Whether a name is a part of this stem: STEM.N.edi, N one or more digits.
bool isPartOf(std::string_view name, std::string_view stem) {
  if (!name.starts_with(stem) || !name.ends_with(".edi")) return false;
  name.remove_prefix(stem.size());
  name.remove_suffix(4);
  // A dot and at least one more character have to remain. For the stem "pay", "pay.12.edi" leaves
  // ".12" and matches, while "pay.edi" leaves nothing and "pay.x.edi" fails on the digits.
  if (name.size() < 2 || name[0] != '.') return false;
  name.remove_prefix(1);
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Removes every part of the stem in the folder, as files (a link is removed, not what it
// points at): how many.
std::int64_t removeEarlierParts(int folder, const std::string& folderName,
                                const std::string& stem) {
  const int listing = ::dup(folder);
  DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    if (listing >= 0) ::close(listing);
    throw Failure{fmt::format("{}: {}", printable(folderName), systemReason(errno))};
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries)) {
    if (isPartOf(entry->d_name, stem)) names.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  std::int64_t removed = 0;
  for (const std::string& name : names) {
    if (::unlinkat(folder, name.c_str(), 0) == 0) {
      ++removed;
    } else if (errno != ENOENT) {  // one another run removed meanwhile is gone as asked
      throw Failure{fmt::format("cannot remove the earlier part {}/{}: {}", printable(folderName),
                                printable(name), systemReason(errno))};
    }
  }
  return removed;
}

// Writes a part whole under a temporary name beside it, then gives it its name: without
// --force only if no file has it (a link to it, planted or not, is never followed).
void writePartFile(int folder, const std::string& shown, const std::string& name, bool replace,
                   const CheckedInput& input, const SplitResult& split, const SplitPart& part) {
  const FileCalls& files = systemFileCalls();
  Replacement replacement;
  if (const int error = createReplacement(files, folder, name, replacement); error != 0) {
    throw Failure{fmt::format("cannot create {}: {}", shown, systemReason(error))};
  }
  try {
    writePart(input, split, part, [&](std::string_view piece) {
      errno = 0;
      if (!writeAll(files, replacement.handle, piece.data(), piece.size())) {
        throw Failure{fmt::format("cannot write {}: {}", printable(shown),
                                  systemReason(errno != 0 ? errno : ENOSPC))};
      }
    });
  } catch (...) {
    abandonReplacement(files, replacement);
    throw;
  }
  const int error =
      commitReplacement(files, replacement, replace ? Naming::kReplace : Naming::kOnlyNew);
  if (error == EEXIST) {  // made by another run since it was looked for
    throw Failure{fmt::format("{} exists; give --force to replace it", shown), kExitFindings};
  }
  if (error != 0) throw Failure{fmt::format("cannot write {}: {}", shown, systemReason(error))};
}

struct Options {
  std::string inputPath;
  std::string folder;
  bool force = false;
};

int split(const Options& options, std::FILE* out, std::FILE* err) {
  const InputBytes read = readInput(options.inputPath);
  const std::string_view input = read.bytes();
  const SplitResult parts = splitInterchange(input);
  if (!parts.problem.empty()) {
    if (parts.problemAt == kNoSegment) {
      fmt::print(err, "remitconv-split: {}: {}\n", printable(options.inputPath), parts.problem);
    } else {
      const LineAndColumn place = lineAndColumn(input, parts.problemAt);
      fmt::print(err, "remitconv-split: {}:{}:{}: error: {}\n", printable(options.inputPath),
                 place.line, place.column, parts.problem);
    }
    return kExitFindings;
  }
  const Handle opened(openFolder(options.folder));
  const int folder = opened.fd;
  const std::string stem = std::filesystem::path(options.inputPath).stem().string();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < parts.parts.size(); ++i) {
    names.push_back(fmt::format("{}.{}.edi", stem, i + 1));
  }
  const auto shown = [&](const std::string& name) {
    return printable((std::filesystem::path(options.folder) / name).string());
  };
  if (options.force) {
    if (const std::int64_t removed = removeEarlierParts(folder, options.folder, stem);
        removed > 0) {
      fmt::print(out, "removed {} earlier part{} of {}\n", removed, removed == 1 ? "" : "s",
                 printable(stem));
    }
  } else {
    for (const std::string& name : names) {
      struct stat info {};
      if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        fmt::print(err, "remitconv-split: {} exists; give --force to replace it\n", shown(name));
        return kExitFindings;
      }
    }
  }
  std::size_t written = 0;
  try {
    for (; written < parts.parts.size(); ++written) {
      const std::string& name = names[written];
      writePartFile(folder, shown(name), name, options.force, input, parts, parts.parts[written]);
    }
  } catch (...) {
    // A failed run leaves none of its parts: a job that converts NAME.*.edi sends nothing.
    for (std::size_t i = 0; i < written; ++i) ::unlinkat(folder, names[i].c_str(), 0);
    throw;
  }
  for (std::size_t i = 0; i < parts.parts.size(); ++i) {
    const SplitPart& part = parts.parts[i];
    fmt::print(
        out, "{}: message {}, batch {} (its LIN at line {}), {} payment{}, declared total {}\n",
        shown(names[i]), part.message, part.batchNumber, part.linLine, part.payments,
        part.payments == 1 ? "" : "s",
        part.total.empty()
            ? std::string("none")
            : fmt::format("{}{}{}", part.total, part.currency.empty() ? "" : " ", part.currency));
  }
  if (parts.leftOut > 0) {
    fmt::print(out,
               "{} segment{} left out (from line {}): after a message's last batch, or "
               "outside any message\n",
               parts.leftOut, parts.leftOut == 1 ? "" : "s", parts.leftOutLine);
  }
  // The parts of one message keep its order number: a bank may take the second as a copy.
  for (std::size_t i = 0; i < parts.parts.size();) {
    std::size_t j = i;
    while (j < parts.parts.size() && parts.parts[j].message == parts.parts[i].message) ++j;
    if (j - i > 1 && !parts.parts[i].order.empty()) {
      fmt::print(err,
                 "remitconv-split: warning: parts {} to {} keep the order number \"{}\" (BGM 2) "
                 "of message {}: tell the bank, which may take a second file with the same "
                 "number for a duplicate\n",
                 i + 1, j, parts.parts[i].order, parts.parts[i].message);
    }
    i = j;
  }
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    throw Failure{fmt::format("cannot write the list of parts: {}", systemReason(errno))};
  }
  return kExitSuccess;
}

}  // namespace

int runSplit(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App app{
      "Splits an EDIFACT interchange into one interchange per batch (LIN group), so "
      "that remitconv can convert each one.",
      "remitconv-split"};
  Options options;
  app.add_option("IN", options.inputPath, "the interchange")->required();
  app.add_option("DIR", options.folder,
                 "the folder the parts are written to (created when missing)")
      ->required();
  app.add_flag("--force", options.force,
               "remove the earlier parts NAME.N.edi first, and replace parts that exist");
  app.set_version_flag("-V,--version", std::string("remitconv-split ") + REMITCONV_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    fmt::print(out, "{}", app.help());
    return std::fflush(out) == 0 ? kExitSuccess : kExitUsage;
  } catch (const CLI::CallForVersion&) {
    fmt::print(out, "remitconv-split {}\n", REMITCONV_VERSION);
    return std::fflush(out) == 0 ? kExitSuccess : kExitUsage;
  } catch (const CLI::ParseError& e) {
    fmt::print(err, "remitconv-split: {}\nRun with --help for more information.\n", e.what());
    return kExitUsage;
  }
  try {
    return split(options, out, err);
  } catch (const Failure& failure) {
    fmt::print(err, "remitconv-split: {}\n", failure.message);
    return failure.status;
  } catch (const std::bad_alloc&) {
    fmt::print(err, "remitconv-split: {}: not enough memory\n", printable(options.inputPath));
  } catch (const std::exception& e) {
    fmt::print(err, "remitconv-split: {}\n", e.what());
  }
  return kExitUsage;
}

}  // namespace remitconv::check
