// Each program's manual page and its bash completion list the options its --help lists,
// and only those: the three are written apart, and a new option must reach all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "support/interchange.hpp"
#include "support/process.hpp"

namespace remitconv {
namespace {

// The long options named in a text ("--schema-dir"); a manual page writes "\-\-schema\-dir".
std::set<std::string> longOptions(std::string text) {
  for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
    text.erase(at, 1);
  }
  std::set<std::string> options;
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < text.size() &&
           (std::islower(static_cast<unsigned char>(text[end])) != 0 || text[end] == '-')) {
      ++end;
    }
    if (end > at + 2) options.insert(text.substr(at, end - at));
    at = end - 2;
  }
  return options;
}

// The options a page's OPTIONS section names as its items (the lines after ".TP").
std::set<std::string> pageOptions(const std::string& page) {
  const std::size_t from = page.find("\n.SH OPTIONS\n");
  const std::size_t to = page.find("\n.SH ", from + 1);
  std::string items;
  for (std::size_t at = page.find("\n.TP\n", from); at != std::string::npos && at < to;
       at = page.find("\n.TP\n", at + 1)) {
    const std::size_t line = at + 5;
    items += page.substr(line, page.find('\n', line) - line) + "\n";
  }
  return longOptions(items);
}

// The options the bash completion offers for a program: its function's `options` list.
std::set<std::string> completedOptions(const std::string& script, std::string program) {
  std::replace(program.begin(), program.end(), '-', '_');
  const std::size_t function = script.find("\n_" + program + "() {");
  if (function == std::string::npos) return {};
  const std::size_t list = script.find("local options=\"", function);
  const std::size_t end = script.find('"', list + 15);
  return longOptions(script.substr(list, end - list));
}

TEST(ManualPages, ListTheOptionsOfEachProgramsHelp) {
  const struct {
    const char* program;
    const char* path;
  } programs[] = {{"remitconv-check", REMITCONV_CHECK_EXECUTABLE},
                  {"remitconv-split", REMITCONV_SPLIT_EXECUTABLE},
                  {"remitconv-pain001", REMITCONV_PAIN001_EXECUTABLE}};
  for (const auto& [program, path] : programs) {
    const testing::ProcessResult help = testing::runProgram(path, {"--help"});
    ASSERT_EQ(help.exitStatus, 0) << program;
    const std::optional<std::string> page = testing::readFile(
        std::filesystem::path(REMITCONV_SOURCE_DIR) / "doc" / (std::string(program) + ".1.in"));
    ASSERT_TRUE(page.has_value()) << program;
    EXPECT_EQ(longOptions(help.standardOutput), pageOptions(*page)) << program;
    // The bash completion offers the same.
    const std::optional<std::string> completion = testing::readFile(
        std::filesystem::path(REMITCONV_SOURCE_DIR) / "doc" / "bash-completion" / "remitconv.in");
    ASSERT_TRUE(completion.has_value());
    EXPECT_EQ(longOptions(help.standardOutput), completedOptions(*completion, program)) << program;
  }
}

}  // namespace
}  // namespace remitconv
