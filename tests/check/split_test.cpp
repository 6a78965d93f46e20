// Splitting an interchange of several batches or messages gives one interchange per batch,
// each of which converts alone into the records the batch gives when it stands alone.
#include "check/split.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/formats.hpp"
#include "support/interchange.hpp"

namespace remitconv::check {
namespace {

using testing::paymul;
using testing::replaced;

// The segments of paymul(n) from its LIN to its UNT (exclusive), the batch with another
// LIN number and payments numbered from `first`.
std::string batchOf(int payments, int lin) {
  const std::string whole = paymul(payments);
  // The cut needs this exact LIN in what paymul returns; everything before it belongs to the head
  // that headOf gives.
  const std::size_t from = whole.find("LIN+1'");
  std::string batch = whole.substr(from, whole.find("UNT+") - from);
  // The 6 is the length of the LIN segment with its terminator, so only the number changes:
  // batchOf(3, 2) starts with LIN+2 and holds three payments.
  batch.replace(0, 6, "LIN+" + std::to_string(lin) + "'");
  return batch;
}

// Gives all that comes before the first batch, so that a test can put batches of its own behind
// it. Text without that LIN comes back whole, because substr takes npos as "to the end".
std::string headOf(const std::string& interchange) {
  return interchange.substr(0, interchange.find("LIN+1'"));
}

// Converts the text through files in a folder of its own and returns the records written. Tests
// compare two such results instead of fixed records.
std::string converted(const std::string& input, bool afb320) {
  testing::ScratchFolder folder;
  const auto in = folder.write("in.edi", input);
  const auto out = folder.path("out.afb");
  // convertToFormat takes the output path before the input path.
  const ConversionResult result = afb320 ? convertToFormat(kAfb320Format, out.c_str(), in.c_str())
                                         : convertToFormat(kAfb160Format, out.c_str(), in.c_str());
  // Needed because two conversions that both fail could leave equal output, and the comparison in
  // the caller would then pass.
  EXPECT_EQ(result, 0) << input;
  return testing::readFile(out).value_or("");
}

TEST(Split, TwoBatchesGiveTwoInterchangesThatConvertAsTheBatchesAlone) {
  const std::string two = paymul(2);
  const std::string head = headOf(two);
  const std::string first = batchOf(2, 1);
  const std::string second = batchOf(3, 2);
  // One head followed by both batches in a single message. The CNT belongs to neither batch, so
  // the split leaves it out and counts it.
  const std::string both = head + first + second + "CNT+2:5'UNT+40+1'UNZ+1+ICREF1'";
  const SplitResult split = splitInterchange(both);
  ASSERT_TRUE(split.problem.empty());
  ASSERT_EQ(split.parts.size(), 2u);
  EXPECT_EQ(split.parts[0].payments, 2);
  EXPECT_EQ(split.parts[1].payments, 3);
  // The total is compared as text, so its decimals have to match as well.
  EXPECT_EQ(split.parts[1].total, testing::paymulTotal(3));
  EXPECT_EQ(split.leftOut, 1);  // the CNT
  // Each part: the head, its batch, a UNT that counts UNH to UNT, and the UNZ.
  const auto segments = [](const std::string& text) {
    // Takes each apostrophe for the end of a segment, which holds only while the data itself
    // contains none.
    return std::count(text.begin(), text.end(), '\'');
  };
  // The part's UNT is counted afresh, not copied from the input. Two of the terminators in the
  // head stand before the UNH and are taken off, and the UNT adds itself: with 30 terminators in
  // head and batch it says 29.
  EXPECT_EQ(partText(both, split, split.parts[1]),
            head + second + "UNT+" + std::to_string(segments(head + second) - 2 + 1) +
                "+1'UNZ+1+ICREF1'");
  for (const bool afb320 : {true, false}) {
    // The interchange built by hand has a fixed count of 20 in its UNT. That does no harm here, as
    // the records are compared and not the interchange texts.
    EXPECT_EQ(converted(partText(both, split, split.parts[0]), afb320),
              converted(head + first + "UNT+20+1'UNZ+1+ICREF1'", afb320));
    EXPECT_EQ(converted(partText(both, split, split.parts[1]), afb320),
              converted(head + second + "UNT+20+1'UNZ+1+ICREF1'", afb320));
  }
}

TEST(Split, TwoMessagesGiveOneInterchangePerBatchWithTheirOwnHeader) {
  const std::string one = paymul(1);
  // Keeps the interchange header and the first message with its UNT, and drops the UNZ so that a
  // second message can follow.
  const std::string first = one.substr(0, one.find("UNZ+"));
  std::string second = paymul(2);
  second = second.substr(second.find("UNH+"));
  // Replaces the six characters of the first UNH fields, which gives the second message the
  // reference 2.
  second.replace(0, 6, "UNH+2+");
  second = second.substr(0, second.find("UNZ+"));
  const std::string both = first + second + "UNZ+2+ICREF1'";
  const SplitResult split = splitInterchange(both);
  ASSERT_EQ(split.parts.size(), 2u);
  EXPECT_EQ(split.parts[0].message, 1);
  EXPECT_EQ(split.parts[1].message, 2);
  EXPECT_NE(partText(both, split, split.parts[1]).find("UNH+2+PAYMUL"), std::string::npos);
  // The part closes with the reference of its own UNH, 2, and its UNZ counts one message although
  // the UNZ of the input counts two.
  EXPECT_NE(partText(both, split, split.parts[1]).find("+2'UNZ+1+ICREF1'"), std::string::npos);
  for (const bool afb320 : {true, false}) {
    EXPECT_EQ(converted(partText(both, split, split.parts[0]), afb320), converted(one, afb320));
    EXPECT_EQ(converted(partText(both, split, split.parts[1]), afb320),
              converted(paymul(2), afb320));
  }
}

TEST(Split, AnInterchangeWithoutABatchCannotBeSplit) {
  // Having no LIN, or no text at all, is told through the problem field.
  EXPECT_FALSE(splitInterchange("UNB+X'UNZ+1+X'").problem.empty());
  EXPECT_FALSE(splitInterchange("").problem.empty());
}

// Runs the program with these arguments; its exit status, standard output and error.
struct SplitRun {
  int status;
  std::string out;
  std::string err;
};

// Reads the stream from its start and closes it, so it can be called once per stream.
std::string contentOf(std::FILE* file) {
  std::rewind(file);
  std::string text;
  // The character is held in an int because EOF lies outside the byte values; in a char, a byte
  // 0xFF could be taken for the end.
  for (int c = 0; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

// Calls runSplit inside the test process. That lets a test set the umask or a resource limit
// around the call and have it apply to the program's own work.
SplitRun runWith(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"remitconv-split"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = runSplit(static_cast<int>(argv.size()), argv.data(), out, err);
  // The two streams are read only after runSplit has returned; contentOf also closes them, which
  // deletes the temporary files.
  return {status, contentOf(out), contentOf(err)};
}

// Two batches of one payment behind a single head, so both parts come out with the same order
// number.
std::string twoBatches() {
  return headOf(paymul(1)) + batchOf(1, 1) + batchOf(1, 2) + "UNT+20+1'UNZ+1+ICREF1'";
}

// Lists every entry of the folder, so a temporary file left behind would show up too. The names
// are sorted because directory_iterator gives no fixed order. A folder that does not exist makes
// it throw.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Split, TheProgramWritesThePartsAndNeverReplacesOne) {
  testing::ScratchFolder folder;
  const auto in = folder.write("orders.edi", twoBatches());
  const std::string dir = folder.path("parts").string();  // created, as it is missing
  // Under this umask a file created with the usual 0666 would end as 0644, so the 0600 checked
  // below must come from the program and not from a strict umask of the user. The old value is put
  // back after the run.
  const mode_t previous = ::umask(022);
  const SplitRun first = runWith({in.string(), dir});
  ::umask(previous);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"orders.1.edi", "orders.2.edi"}));
  struct stat info {};
  // Stops the test if the part is missing, since info would then hold no mode to check.
  ASSERT_EQ(::stat((folder.path("parts") / "orders.1.edi").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // for its owner only
  // Both parts keep the order number, and the program says so.
  EXPECT_NE(first.err.find("keep the order number \"PAYORDER0001\""), std::string::npos)
      << first.err;
  const SplitRun again = runWith({in.string(), dir});
  // An existing part gives 1, while the usage error and the failures to read or write tested below
  // give 2.
  EXPECT_EQ(again.status, 1);  // they exist
  EXPECT_NE(again.err.find("exists; give --force"), std::string::npos) << again.err;
  EXPECT_EQ(runWith({"--force", in.string(), dir}).status, 0);
}

// Help and version on standard output, a usage error on standard error, as the checker's.
TEST(Split, HelpVersionAndUsageErrorsAreTheOtherProgramsOnes) {
  const SplitRun help = runWith({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: remitconv-split "), std::string::npos) << help.out;
  for (const char* flag : {"--version", "-V"}) {
    const SplitRun version = runWith({flag});
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, so nothing but this one line may be printed.
    EXPECT_EQ(version.out, std::string("remitconv-split ") + REMITCONV_VERSION + "\n");
  }
  const SplitRun usage = runWith({"--bogus"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "");
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // message begins with the program's name.
  EXPECT_EQ(usage.err.rfind("remitconv-split: ", 0), 0u) << usage.err;
}

// Many runs at once into one new folder: the folder another run made, a part another run
// removed, are no failure; a part another run made is "exists" with exit status 1, however
// late it is met.
TEST(Split, RunsAtOnceIntoOneFolderAgreeOnWhatIsDone) {
  testing::ScratchFolder folder;
  const auto in = folder.write("orders.edi", twoBatches());
  for (const bool force : {false, true}) {
    // Each round gets a new folder name; with the first round's folder, the forced runs would not
    // compete to create it.
    const std::string dir = folder.path(force ? "forced" : "parts").string();
    std::vector<pid_t> children;
    for (int i = 0; i < 40; ++i) {
      // The child has to leave through exec or _exit. If it returned into the test, it would carry
      // on with the rest of the run as a second copy.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Quiet: only the exit status is looked at.
        std::freopen("/dev/null", "w", stdout);  // NOLINT(*-unused-return-value)
        std::freopen("/dev/null", "w", stderr);  // NOLINT(*-unused-return-value)
        // Runs the built program itself, so the 40 runs are separate processes. Should exec fail,
        // the child ends with 127, which the check on the exit status refuses.
        if (force) {
          ::execl(REMITCONV_SPLIT_EXECUTABLE, "remitconv-split", "--force", in.c_str(), dir.c_str(),
                  static_cast<char*>(nullptr));
        } else {
          ::execl(REMITCONV_SPLIT_EXECUTABLE, "remitconv-split", in.c_str(), dir.c_str(),
                  static_cast<char*>(nullptr));
        }
        ::_exit(127);
      }
      children.push_back(child);
    }
    int succeeded = 0;
    for (const pid_t child : children) {
      int status = 0;
      // Waits for each child by its pid, so all of them have ended before the folder is looked at.
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      const int code = WEXITSTATUS(status);
      // Without --force a run may lose to another and return 1; with --force each run has to
      // succeed.
      EXPECT_TRUE(code == 0 || (code == 1 && !force)) << "exit status " << code;
      succeeded += code == 0 ? 1 : 0;
    }
    // Without this, a round in which all the runs gave way to one another would go unnoticed.
    EXPECT_GE(succeeded, 1);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"orders.1.edi", "orders.2.edi"}));
  }
}

TEST(Split, ForceRemovesTheEarlierPartsOfTheStemAndFollowsNoLink) {
  testing::ScratchFolder folder;
  const auto parts = folder.path("parts");
  std::filesystem::create_directory(parts);
  // Yesterday's three parts, files of another stem or no part's name, and a link planted
  // where part 1 goes.
  for (const char* name : {"orders.1.edi", "orders.2.edi", "orders.3.edi", "other.1.edi",
                           "orders..edi", "orders.x.edi"}) {
    folder.write(std::string("parts/") + name, "yesterday");
  }
  const auto outside = folder.write("outside.txt", "not a part");
  // The ordinary file has to go first, as create_symlink fails when the name is taken.
  std::filesystem::remove(parts / "orders.1.edi");
  std::filesystem::create_symlink(outside, parts / "orders.1.edi");
  // One batch gives one part, so the old parts 2 and 3 have no successor and must disappear.
  const auto in = folder.write("orders.edi", paymul(1));
  const SplitRun run = runWith({"--force", in.string(), parts.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  // The three are the link at part 1 and the old parts 2 and 3. Part 1 is then written anew as an
  // ordinary file.
  EXPECT_NE(run.out.find("removed 3 earlier parts of orders"), std::string::npos) << run.out;
  // Two of the names left begin with the stem but have no number between the dots, so they do not
  // count as parts; the third has another stem.
  EXPECT_EQ(namesIn(parts), (std::vector<std::string>{"orders..edi", "orders.1.edi", "orders.x.edi",
                                                      "other.1.edi"}));
  // Writing or deleting through the link would have changed this file.
  EXPECT_EQ(testing::readFile(outside), "not a part");
  EXPECT_FALSE(std::filesystem::is_symlink(parts / "orders.1.edi"));
  // Without --force a planted link is an existing part: nothing is written through it.
  std::filesystem::remove(parts / "orders.1.edi");
  std::filesystem::create_symlink(outside, parts / "orders.1.edi");
  EXPECT_EQ(runWith({in.string(), parts.string()}).status, 1);
  EXPECT_EQ(testing::readFile(outside), "not a part");
}

TEST(Split, EveryFailureIsOneLineWithItsCauseAndLeavesNoPart) {
  testing::ScratchFolder folder;
  const auto in = folder.write("orders.edi", twoBatches());
  const auto file = folder.write("file", "x");
  // A command line, the exit status it must give, and a piece of the message that names the cause.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string reason;
  };
  // The cases are a folder given as input, a missing input, a target whose parent folder does not
  // exist, and a target that is an ordinary file. The third shows that only the last folder of the
  // path is created.
  const std::vector<Case> cases = {
      {{folder.path("").string(), folder.path("p").string()}, 2, "Is a directory"},
      {{folder.path("missing.edi").string(), folder.path("p").string()},
       2,
       "No such file or directory"},
      {{in.string(), (folder.path("no") / "such").string()}, 2, "cannot create the folder"},
      {{in.string(), file.string()}, 2, "Not a directory"},
  };
  for (const Case& c : cases) {
    const SplitRun run = runWith(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.reason;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // A write that fails half-way (a file-size limit here, a full disk alike): the part
  // being written and those before it are gone, and the reason is said.
  const std::string big = headOf(paymul(1)) + batchOf(1, 1) + batchOf(40, 2) + "UNT+2+1'";
  // Written before the limit is lowered, since the file is larger than the limit allows.
  const auto large = folder.write("large.edi", big);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit limited = previous;
  // Lowers only the soft limit. The hard limit stays, so the process can raise the soft one again
  // afterwards without privileges.
  limited.rlim_cur = 4000;  // more than part 1, less than part 2
  // By default this signal ends the process, and the test with it. Ignored, it lets the write fail
  // with an error the program can report, so it has to be set before the limit.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const SplitRun full = runWith({large.string(), folder.path("full").string()});
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(full.status, 2);
  EXPECT_NE(full.err.find("cannot write"), std::string::npos) << full.err;
  EXPECT_NE(full.err.find("File too large"), std::string::npos) << full.err;
  // Part 1 fitted the limit and was written whole, yet it is removed too. The folder itself stays,
  // as namesIn would throw without it.
  EXPECT_TRUE(namesIn(folder.path("full")).empty());
}

TEST(Split, AnInputTheConverterCannotReadIsNotSplit) {
  const std::string good = twoBatches();
  struct Case {
    std::string input;
    std::string message;
  };
  // Cutting 16 characters takes the 13 of the UNZ and the last three of the UNT. The NUL bytes are
  // built by count because a literal would end at them. In the last case the question mark stands
  // before an X, which the parser refuses.
  const std::vector<Case> cases = {
      {good.substr(0, good.size() - 16), "the input ends inside the UNT segment"},
      {good.substr(0, good.find("LIN+2")) + std::string(1, '\0') + good.substr(good.find("LIN+2")),
       "a NUL byte"},
      {good + std::string(3, '\0'), "a NUL byte"},
      {replaced(good, "RFF+CR:INVOICE1", "RFF+CR:INV?X1"), "syntax error in RFF 1.2"},
  };
  for (const Case& c : cases) {
    const SplitResult split = splitInterchange(c.input);
    // A problem leaves no parts at all, not even the batches before it.
    EXPECT_TRUE(split.parts.empty()) << c.message;
    EXPECT_NE(split.problem.find(c.message), std::string::npos) << split.problem;
  }
  testing::ScratchFolder folder;
  // Uses the syntax error, so that case has to stay last in the list.
  const auto in = folder.write("orders.edi", cases.back().input);
  const SplitRun run = runWith({in.string(), folder.path("parts").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("orders.edi:1:"), std::string::npos) << run.err;
  // The input is checked before anything is created, so a refused one does not even leave the
  // folder.
  EXPECT_FALSE(std::filesystem::exists(folder.path("parts")));
}

TEST(Split, BatchesWithoutTotalAndMessagesWithoutTrailerSplitOneMessageAPart) {
  const std::string one = paymul(1);
  const std::string head = headOf(one);
  const std::string noMoa =
      replaced(batchOf(1, 1), "MOA+9:" + testing::paymulTotal(1) + ":EUR'", "");
  // The first message has no UNT: the second UNH begins the next message all the same.
  std::string second = one.substr(one.find("UNH+"));
  second.replace(0, 6, "UNH+2+");
  // Neither a UNT nor a UNZ stands between the two messages. The second still has both, as it was
  // taken from its UNH to the end.
  const std::string input = head + noMoa + second;
  const SplitResult split = splitInterchange(input);
  ASSERT_TRUE(split.problem.empty()) << split.problem;
  ASSERT_EQ(split.parts.size(), 2u);
  // A batch without its MOA gives an empty text, not a zero amount.
  EXPECT_EQ(split.parts[0].total, "");
  EXPECT_EQ(split.parts[1].total, testing::paymulTotal(1));
  for (const SplitPart& part : split.parts) {
    const std::string text = partText(input, split, part);
    std::size_t unh = 0;
    // Counts the UNH segments of the part. Two would mean that the first part ran on into the next
    // message, none that the part lost its header.
    for (std::size_t at = text.find("UNH+"); at != std::string::npos;
         at = text.find("UNH+", at + 1)) {
      ++unh;
    }
    EXPECT_EQ(unh, 1u) << text;
  }
}

}  // namespace
}  // namespace remitconv::check
