// Google Benchmark cases for the pieces the conversion spends its time in: stepping over
// segments, parsing the two widest segments, and building each kind of record.
#include <benchmark/benchmark.h>

#include <string>

#include "afb/afb160.hpp"
#include "afb/afb320.hpp"
#include "edifact/segment_parse.hpp"
#include "rules/number_forms.hpp"

namespace remitconv {
namespace {

// Its address, not its text, is a template argument of parse below, which needs an object with
// static storage; a string literal could not be passed there.
constexpr const char* const kFii =
    "FII+BF+30002005500000157845Z02:ATELIERS DU RHONE SARL+CRLYFRPPXXX:25:5+FR'";
constexpr const char* const kNad =
    "NAD+BE+++ATELIERS DU RHONE SARL+8 QUAI SAINT-VINCENT+LYON++69001+FR'";

// Each payment adds seven segments, SEQ, MOA, DTM, RFF, PAI, FII and NAD, so payments(10000) gives
// 70000; only the SEQ number differs between them.
std::string payments(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "SEQ++" + std::to_string(i) +
            "'MOA+9:4250.00:EUR'DTM+203:20261221:102'RFF+CR:INV-2026-0412'PAI+::2'";
    text += kFii;
    text += kNad;
  }
  return text;
}

// One search for a tag that is not there: it steps over every segment of the input.
void stepOverSegments(benchmark::State& state) {
  const std::string input = payments(10000);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(findSegment(input, "XYZ", 0, static_cast<Position>(input.size())));
  }
  // The whole input counts for each pass because the search finds no match and so cannot stop
  // early.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(stepOverSegments);

template <typename Image, const char* const* Segment>
void parse(benchmark::State& state) {
  const std::string input = *Segment;
  Image image;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(parseSegment(input, 0, image));
    // The result alone does not keep the writes to image; this makes the compiler treat them as
    // seen, so they are not dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(parse<FiiImage, &kFii>)->Name("parseFii");
BENCHMARK(parse<NadImage, &kNad>)->Name("parseNad");

// Each find takes the first place where the three letters stand, in a tag or in data: with
// payments(1), MOA is at offset 7, after SEQ++0'. Text added to the sample must not hold a later
// tag's letters.
SegmentImages filledImages() {
  SegmentImages images;
  const std::string input = payments(1);
  parseSegment(input, static_cast<Position>(input.find("MOA")), images.seqMoaImage);
  parseSegment(input, static_cast<Position>(input.find("RFF")), images.rffImage);
  parseSegment(input, static_cast<Position>(input.find("FII")), images.fiiImage);
  parseSegment(input, static_cast<Position>(input.find("NAD")), images.nadImage);
  parseSegment(input, static_cast<Position>(input.find("DTM")), images.dtmImage);
  images.linMoaImage = images.seqMoaImage;
  return images;
}

// Build is a compile-time constant of whatever function type is given, so one template serves all
// six builders.
template <auto Build>
void build(benchmark::State& state) {
  const SegmentImages images = filledImages();
  BuilderState builders;
  BuiltRecords records;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    // Both are set again inside the timed loop, so every pass starts from the same number and sum
    // whatever a builder did to them; 425000 with 2 decimals is the 4250.00 of the sample's MOA.
    builders.fixed.recordNumber = 1;
    builders.paymentSum = exactAmount("425000", 2);  // the batch total equals one payment
    benchmark::DoNotOptimize(Build(images, builders, records));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(build<buildHeader320>)->Name("buildHeader320");
BENCHMARK(build<buildTransaction320>)->Name("buildTransaction320");
// Each case has its own state and records, so no header or transaction case has to run first.
BENCHMARK(build<buildTotal320>)->Name("buildTotal320");
BENCHMARK(build<buildHeader160>)->Name("buildHeader160");
BENCHMARK(build<buildTransaction160>)->Name("buildTransaction160");
BENCHMARK(build<buildTotal160>)->Name("buildTotal160");

void amount(benchmark::State& state) {
  // Ten characters of amount, then blanks up to 18.
  const std::string entry = "1234567.89        ";
  std::array<char, 14> digits{};
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(formatAmount(digits, entry));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(amount)->Name("formatAmount");

}  // namespace
}  // namespace remitconv

// Defines main, so it stands outside the namespaces.
BENCHMARK_MAIN();
