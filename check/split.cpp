#include "check/split.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "check/bank_text.hpp"
#include "check/segment_places.hpp"

namespace remitconv::check {

namespace {

struct Piece {
  Position start;
  Position end;  // after its terminator
  std::string tag;
};

// The first data element of a segment (its tag and "+" skipped), up to "+", ":" or "'".
std::string firstElement(std::string_view input, const Piece& piece, std::int32_t dataElement) {
  std::string value;
  std::int32_t at = 1;
  for (Position p = piece.start + 4; p < piece.end; ++p) {
    const char c = input[static_cast<std::size_t>(p)];
    if (c == kReleaseCharacter && p + 1 < piece.end) {
      if (at == dataElement) value += input.substr(static_cast<std::size_t>(p), 2);
      ++p;
      continue;
    }
    if (c == kSegmentTerminator) break;
    if (c == kElementSeparator) {
      if (at == dataElement) break;
      ++at;
      continue;
    }
    if (c == kComponentSeparator && at == dataElement) break;
    if (at == dataElement) value += c;
  }
  return value;
}

}  // namespace

SplitResult splitInterchange(std::string_view input) {
  SplitResult result;
  std::vector<Piece> pieces;
  forEachSegment(input, [&](Segment segment) {
    pieces.push_back({segment.start, segment.end, tagAt(input, segment.start)});
    return true;
  });
  // Segments end with the line end the input uses after its first one, if any.
  std::string lineEnd;
  if (!pieces.empty()) {
    const auto after = static_cast<std::size_t>(pieces.front().end);
    if (input.substr(after, 2) == "\r\n") {
      lineEnd = "\r\n";
    } else if (input.substr(after, 1) == "\n") {
      lineEnd = "\n";
    }
  }
  const auto text = [&](const Piece& piece) {
    return std::string(input.substr(static_cast<std::size_t>(piece.start),
                                    static_cast<std::size_t>(piece.end - piece.start))) +
           lineEnd;
  };
  std::string prefix;  // UNA and UNB
  std::string interchangeReference;
  bool hasUnb = false;
  const auto leaveOut = [&](const Piece& piece) {
    if (result.leftOut++ == 0) result.leftOutLine = lineAndColumn(input, piece.start).line;
  };
  std::int64_t message = 0;
  std::int64_t batch = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (piece.tag == "UNA" || piece.tag == "UNB") {
      if (piece.tag == "UNB") {
        hasUnb = true;
        interchangeReference = firstElement(input, piece, 5);
      }
      prefix += text(piece);
      continue;
    }
    if (piece.tag == "UNZ") continue;
    if (piece.tag != "UNH") {
      leaveOut(piece);
      continue;
    }
    // One message: its header segments up to the first LIN, then its batches.
    ++message;
    const std::string reference = firstElement(input, piece, 1);
    std::string header = text(piece);
    std::int64_t headerCount = 1;
    std::size_t j = i + 1;
    for (; j < pieces.size() && pieces[j].tag != "LIN" && pieces[j].tag != "UNT" &&
           pieces[j].tag != "UNH";
         ++j) {
      header += text(pieces[j]);
      ++headerCount;
    }
    while (j < pieces.size() && pieces[j].tag == "LIN") {
      SplitPart part;
      part.message = message;
      part.batch = ++batch;
      part.linLine = lineAndColumn(input, pieces[j].start).line;
      std::string body;
      std::int64_t count = headerCount;
      bool beforeSeq = true;
      std::size_t k = j;
      // A batch ends at the next LIN, at UNT, or at the control segments before UNT.
      const auto endsBatch = [](const std::string& tag) {
        return tag == "LIN" || tag == "UNT" || tag == "UNH" || tag == "CNT" || tag == "UNS";
      };
      for (; k < pieces.size() && (k == j || !endsBatch(pieces[k].tag)); ++k) {
        const Piece& segment = pieces[k];
        if (segment.tag == "SEQ") {
          ++part.payments;
          beforeSeq = false;
        }
        if (beforeSeq && segment.tag == "MOA" && part.total.empty()) {
          part.total = printable(elementValue(input, segment.start, moaLayout, 2).text);
          part.currency = printable(elementValue(input, segment.start, moaLayout, 3).text);
        }
        body += text(segment);
        ++count;
      }
      part.text = prefix;
      part.text += header;
      part.text += body;
      part.text += fmt::format("UNT+{}+{}'{}", count + 1, reference, lineEnd);
      if (hasUnb) part.text += fmt::format("UNZ+1+{}'{}", interchangeReference, lineEnd);
      result.parts.push_back(std::move(part));
      j = k;
    }
    // What stands between the last batch and UNT is left out.
    for (; j < pieces.size() && pieces[j].tag != "UNT" && pieces[j].tag != "UNH"; ++j) {
      leaveOut(pieces[j]);
    }
    i = j < pieces.size() && pieces[j].tag == "UNT" ? j : j - 1;
  }
  if (result.parts.empty()) result.problem = "no batch (LIN) inside a message (UNH) to split";
  return result;
}

namespace {

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

int runSplit(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App app{
      "Splits an EDIFACT interchange into one interchange per batch (LIN group), so "
      "that remitconv can convert each one.",
      "remitconv-split"};
  std::string inputPath;
  std::string folder;
  bool force = false;
  app.add_option("IN", inputPath, "the interchange")->required();
  app.add_option("DIR", folder, "the folder the parts are written to")->required();
  app.add_flag("--force", force, "replace parts that exist already");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    fmt::print(out, "{}", app.help());
    return 0;
  } catch (const CLI::ParseError& e) {
    fmt::print(err, "remitconv-split: {}\nRun with --help for more information.\n", e.what());
    return 2;
  }
  const std::optional<std::string> input = readFile(inputPath);
  if (!input) {
    fmt::print(err, "remitconv-split: {}: {}\n", inputPath, std::strerror(errno));
    return 2;
  }
  const SplitResult split = splitInterchange(*input);
  if (!split.problem.empty()) {
    fmt::print(err, "remitconv-split: {}: {}\n", inputPath, split.problem);
    return 1;
  }
  const std::filesystem::path base = std::filesystem::path(inputPath).stem();
  std::vector<std::filesystem::path> paths;
  for (std::size_t i = 0; i < split.parts.size(); ++i) {
    paths.push_back(std::filesystem::path(folder) / fmt::format("{}.{}.edi", base.string(), i + 1));
    std::error_code ignored;
    if (!force && std::filesystem::exists(paths.back(), ignored)) {
      fmt::print(err, "remitconv-split: {} exists; give --force to replace it\n",
                 paths.back().string());
      return 1;
    }
  }
  for (std::size_t i = 0; i < split.parts.size(); ++i) {
    const SplitPart& part = split.parts[i];
    std::ofstream file(paths[i], std::ios::binary | std::ios::trunc);
    file.write(part.text.data(), static_cast<std::streamsize>(part.text.size()));
    file.close();
    if (!file) {
      fmt::print(err, "remitconv-split: {}: cannot write it\n", paths[i].string());
      return 2;
    }
    fmt::print(
        out, "{}: message {}, batch {} (its LIN at line {}), {} payment{}, declared total {}\n",
        paths[i].string(), part.message, part.batch, part.linLine, part.payments,
        part.payments == 1 ? "" : "s",
        part.total.empty()
            ? std::string("none")
            : fmt::format("{}{}{}", part.total, part.currency.empty() ? "" : " ", part.currency));
  }
  if (split.leftOut > 0) {
    fmt::print(out,
               "{} segment{} left out (from line {}): after a message's last batch, or "
               "outside any message\n",
               split.leftOut, split.leftOut == 1 ? "" : "s", split.leftOutLine);
  }
  return std::fflush(out) == 0 ? 0 : 2;
}

}  // namespace remitconv::check
