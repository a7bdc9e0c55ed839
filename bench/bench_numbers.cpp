// Number texts on realistic drawing coordinates: nanoseconds per conversion.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "util/MyFunc.h"

namespace {

// Coordinates, radii and scales as they occur in exchange files.
const std::vector<double>& Values() {
  // Built on the first call and shared by reference afterwards. The last terms include sums that
  // are not short decimals: 0.1 + 0.2 is held as 0.30000000000000004, so the set mixes values of
  // few digits with ones that need 16 or 17.
  static const std::vector<double> v = {123.456,
                                        -0.5,
                                        1189,
                                        2.0000000001,
                                        841,
                                        -594.5,
                                        0.333333333333333,
                                        12.5,
                                        1e-5,
                                        -7071.0678118654755,
                                        250000.125,
                                        3.14159265358979,
                                        1.0 / 3.0,
                                        100,
                                        -42.0625,
                                        0.0001,
                                        420.00000000000006,
                                        -1234567.891,
                                        0.1 + 0.2,
                                        57.29577951308232};
  return v;
}

std::vector<std::u16string> Texts() {
  std::vector<std::u16string> t;
  // The parsing benchmark reads back exactly what FloatToText writes, so a change in that format
  // also changes the input of BM_StrToFloatSafe.
  for (double v : Values()) t.push_back(MyFunc::FloatToText(v));
  return t;
}

// Text for the model (UTF-16) and bytes, as the writer puts numbers into a file.
template <class Line>
void BM_FloatTo(benchmark::State& state) {
  const auto& vals = Values();
  Line line;
  // Reserved before the loop, so that texts of up to 64 characters are appended without an
  // allocation in the timed part.
  line.reserve(64);
  size_t i = 0;
  for (auto _ : state) {
    // Empties the line but keeps its capacity for the next value.
    line.clear();
    MyFunc::AppendFloatText(line, vals[i]);
    benchmark::DoNotOptimize(line.data());
    // Wraps by comparison (after index 19 comes 0), which spares the timed loop a division. The
    // reported time is thus a mean over the whole mix of values.
    if (++i == vals.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_FloatTo, std::u16string)->Name("BM_FloatToText");
BENCHMARK_TEMPLATE(BM_FloatTo, std::string)->Name("BM_FloatToBytes");

// The returning form, which also allocates its result.
void BM_FloatToTextReturning(benchmark::State& state) {
  const auto& vals = Values();
  size_t i = 0;
  for (auto _ : state) {
    // The string is also destroyed inside the iteration, so freeing it is part of the time.
    std::u16string s = MyFunc::FloatToText(vals[i]);
    benchmark::DoNotOptimize(s.data());
    if (++i == vals.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToTextReturning);

void BM_StrToFloatSafe(benchmark::State& state) {
  // Formatted before the loop, so that only parsing is timed.
  const auto texts = Texts();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MyFunc::StrToFloatSafe(texts[i]));
    if (++i == texts.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToFloatSafe);

void BM_StrToIntSafe(benchmark::State& state) {
  // Mixes one-digit, negative and $-prefixed texts with 2147483647, the largest signed 32-bit
  // value.
  const std::vector<std::u16string> texts = {u"0",  u"1",   u"15",    u"-3",   u"255",
                                             u"9",  u"100", u"65535", u"$FF",  u"2147483647",
                                             u"12", u"-1",  u"7",     u"1024", u"33"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MyFunc::StrToIntSafe(texts[i]));
    if (++i == texts.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToIntSafe);

}  // namespace

BENCHMARK_MAIN();
