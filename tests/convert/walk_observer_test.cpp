// What the walk tells its observer: the segments it parsed, the records of each builder
// call, a payment's problem with the element at fault, and the stop, in the order they
// happen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/formats.hpp"
#include "convert/walk_steps.hpp"
#include "support/interchange.hpp"

namespace remitconv {
namespace {

using testing::paymul;

// Notes every event as a short line: "read FII 310", "payment 2", "refused 2 FII 2", ...
class Recorder final {
 public:
  explicit Recorder(std::string_view input, bool goOn = true) : input_(input), goOn_(goOn) {}

  static char* room() { return nullptr; }
  bool headerBuilt(const WalkState& /*state*/, const BuiltRecords& records) {
    events.push_back("header " + std::to_string(records.count));
    return true;
  }
  bool paymentBuilt(const WalkState& state, const BuiltRecords& /*records*/) {
    events.push_back("payment " + std::to_string(state.report.payments));
    return true;
  }
  bool totalBuilt(const WalkState& /*state*/, const BuiltRecords& /*records*/) {
    events.push_back("total");
    return true;
  }
  bool paymentRefused(WalkState& state, const WalkStop& problem) {
    events.push_back("refused " + std::to_string(state.report.payments) + " " +
                     std::string(tagOf(problem.fault.image)) + " " +
                     std::to_string(problem.fault.element));
    return goOn_;
  }
  void stopped(const WalkState& /*state*/, const WalkStop& stop) {
    events.push_back("stopped " + std::to_string(static_cast<int>(stop.cause)));
  }
  void segmentRead(SegmentSpan span) {
    const std::string_view text = input_.substr(static_cast<std::size_t>(span.start),
                                                static_cast<std::size_t>(span.end - span.start));
    EXPECT_EQ(text.substr(0, 3), tagOf(span.image));
    EXPECT_EQ(text.back(), '\'');
    spans.push_back(span);
  }

  std::vector<std::string> events;
  std::vector<SegmentSpan> spans;

 private:
  std::string_view input_;
  bool goOn_;
};

std::vector<std::string> builtEvents(const std::vector<std::string>& events) {
  std::vector<std::string> built;
  for (const std::string& event : events) {
    if (event.rfind("read", 0) != 0) built.push_back(event);
  }
  return built;
}

// Keeps the bytes of every record built.
class RecordBytes final {
 public:
  static char* room() { return nullptr; }
  bool headerBuilt(const WalkState& /*state*/, const BuiltRecords& records) {
    return keep(records);
  }
  bool paymentBuilt(const WalkState& /*state*/, const BuiltRecords& records) {
    return keep(records);
  }
  bool totalBuilt(const WalkState& /*state*/, const BuiltRecords& records) { return keep(records); }
  static bool paymentRefused(WalkState& /*state*/, const WalkStop& /*problem*/) { return false; }
  static void stopped(const WalkState& /*state*/, const WalkStop& /*stop*/) {}
  static void segmentRead(SegmentSpan /*span*/) {}

  std::string bytes;

 private:
  bool keep(const BuiltRecords& records) {
    bytes.append(records.bytes.data(), static_cast<std::size_t>(records.count) *
                                           static_cast<std::size_t>(kAfb160RecordLength));
    return true;
  }
};

// AFB 160 keeps fewer elements of an FII and a NAD than the other formats read: its records
// and results are those of a walk that keeps them all.
TEST(WalkObserver, AFewerElementsKeptGiveTheSameAfb160Records) {
  RecordFormat everything = kAfb160Format.records;
  ASSERT_EQ(everything.kept, &kAfb160Kept);
  everything.kept = &kWhatAnyFormatReads;
  std::string refused = paymul(3);
  refused.replace(refused.find("FII+BF+"), 7, "FII+BF+X");  // no RIB: refused
  for (const std::string& input : {paymul(1), paymul(4), refused}) {
    WalkState fewer;
    WalkState all;
    RecordBytes fewerRecords;
    RecordBytes allRecords;
    EXPECT_EQ(examine(input, kAfb160Format.records, fewer, fewerRecords),
              examine(input, everything, all, allRecords));
    EXPECT_EQ(fewerRecords.bytes, allRecords.bytes);
    EXPECT_EQ(fewer.report.stop.refusal, all.report.stop.refusal);
    EXPECT_FALSE(fewerRecords.bytes.empty());
  }
}

TEST(WalkObserver, HearsEverySegmentParsedAndEveryBuilderCallInOrder) {
  const std::string input = paymul(2);
  for (const OutputFormat& format : outputFormats()) {
    WalkState state;
    Recorder recorder(input);
    EXPECT_EQ(examine(input, format.records, state, recorder), kResultSuccess) << format.name;
    // pain.001 builds no fixed records: its calls hand over none.
    const int header = format.records.recordLength > 0 ? 1 : 0;
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"header " + std::to_string(header), "payment 1",
                                        "payment 2", "total", "stopped 0"}))
        << format.name;
    // UNH BGM DTM, LIN, the batch's MOA, DTM+203, NAD and FII+OR, then per payment SEQ MOA
    // DTM RFF FII NAD: the spans follow the input and never overlap.
    std::vector<std::string> tags;
    for (const SegmentSpan& span : recorder.spans) tags.emplace_back(tagOf(span.image));
    EXPECT_EQ(tags, (std::vector<std::string>{"UNH", "BGM", "DTM", "LIN", "MOA", "DTM", "NAD",
                                              "FII", "SEQ", "MOA", "DTM", "RFF", "FII", "NAD",
                                              "SEQ", "MOA", "DTM", "RFF", "FII", "NAD"}))
        << format.name;
    EXPECT_EQ(recorder.spans[4].image, ImageName::kBatchMoa);
    EXPECT_EQ(recorder.spans[9].image, ImageName::kPaymentMoa);
  }
}

TEST(WalkObserver, APaymentsProblemNamesTheElementAtFaultAndTheObserverDecidesWhetherToGoOn) {
  struct Case {
    std::string_view name;
    std::string_view from;
    std::string_view to;
    std::string_view refused;  // the event of the refused payment
  };
  const Case cases[] = {
      {"amount", "MOA+9:200.50:EUR", "MOA+9:2OO.50:EUR", "refused 2 MOA 2"},
      {"currency", "MOA+9:200.50:EUR", "MOA+9:200.50:USD", "refused 2 MOA 3"},
      {"account", "FII+BF+FR", "FII+BF+XX", "refused 2 FII 2"},
      {"missing segment", "RFF+CR:INVOICE2", "XXX+CR:INVOICE2", "refused 2  0"},
  };
  for (const Case& c : cases) {
    std::string input = paymul(3);
    const std::size_t payment2 = input.find("SEQ++2");
    const std::size_t at = input.find(c.from, payment2);
    ASSERT_NE(at, std::string::npos) << c.name;
    input.replace(at, c.from.size(), c.to);
    for (const bool goOn : {true, false}) {
      WalkState state;
      Recorder recorder(input, goOn);
      examine(input, kAfb320Format.records, state, recorder);
      const std::vector<std::string> events = builtEvents(recorder.events);
      ASSERT_GE(events.size(), 3u) << c.name;
      EXPECT_EQ(events[2], c.refused) << c.name;
      // Going on, the third payment is built after the refused one (and the total, short of
      // payment 2, is refused), the walk's stop staying the first problem's; stopping,
      // nothing more is built.
      const std::size_t expected = goOn ? 5 : 4;
      EXPECT_EQ(events.size(), expected) << c.name << " goOn " << goOn;
      if (goOn) {
        EXPECT_EQ(events[3], "payment 3") << c.name;
      }
      EXPECT_NE(state.report.stop.cause, StopCause::kFinished) << c.name;
      EXPECT_EQ(state.report.records, 3) << c.name;  // the header and payment 1's two records
    }
  }
}

// A file of several batches has a header and a total per batch group, of every message; a
// file of one refuses the second batch, as AFB does.
TEST(WalkObserver, AFormatOfSeveralBatchesWalksEveryBatchGroupOfEveryMessage) {
  std::string input = paymul(2);
  const std::string batch1 = "MOA+9:" + testing::paymulTotal(2) + ":EUR";
  input.replace(input.find(batch1), batch1.size(), "MOA+9:100.50:EUR");
  const std::size_t batchFii = input.find("FII+OR");
  const std::string orderingFii = input.substr(batchFii, input.find('\'', batchFii) + 1 - batchFii);
  input.insert(input.find("SEQ++2"), "LIN+2'DTM+203:20040712:102'MOA+9:200.50:EUR'" + orderingFii);
  // A second message: paymul(1)'s, from its UNH to its UNT.
  const std::string other = paymul(1);
  const std::size_t unh = other.find("UNH+");
  const std::string message = other.substr(unh, other.find("UNZ+") - unh);
  input.insert(input.find("UNZ+"), message);

  RecordFormat several = kAfb160Format.records;
  several.severalBatches = true;
  WalkState state;
  Recorder recorder(input);
  EXPECT_EQ(examine(input, several, state, recorder), kResultSuccess);
  EXPECT_EQ(builtEvents(recorder.events),
            (std::vector<std::string>{"header 1", "payment 1", "total", "header 1", "payment 2",
                                      "total", "header 1", "payment 3", "total", "stopped 0"}));

  WalkState one;
  Recorder single(input);
  EXPECT_EQ(examine(input, kAfb160Format.records, one, single), kResultIncomplete);
  EXPECT_EQ(one.report.stop.cause, StopCause::kSecondBatch);
}

}  // namespace
}  // namespace remitconv
