// Buffering drawing commands and writing them as the exchange file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "gaibu/JwwGaibu.h"

namespace {

namespace fs = std::filesystem;

// Coordinates as a drawing holds them: a few hundred millimetres, three decimals.
std::vector<double> Coordinates(std::size_t n) {
  // The fixed seed repeats the same coordinates from run to run, which keeps timings comparable.
  std::mt19937_64 rng(572);
  std::uniform_int_distribution<int> milli(-500000, 500000);
  std::vector<double> v(n);
  // Whole thousandths divided by 1000: -123456 becomes -123.456, and the range is -500 to 500.
  for (double& d : v) d = milli(rng) / 1000.0;
  return v;
}

void SendLines(JwwGaibu::TJGdata& g, const std::vector<double>& c, std::int64_t n) {
  const std::size_t m = c.size();
  for (std::int64_t i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i * 4) % m;
    g.S_Line(c[k], c[(k + 1) % m], c[(k + 2) % m], c[(k + 3) % m]);
  }
}

fs::path TempTarget() {
  // Only makes a name; the random number keeps runs apart, and the caller removes the file.
  return fs::temp_directory_path() /
         ("t572_bench_writer_" + std::to_string(std::random_device{}()) + ".txt");
}

const std::vector<double>& Coords() {
  static const std::vector<double> c = Coordinates(1 << 16);
  return c;
}

// Appending n line commands to the buffer.
void BM_BufferLines(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    // A new object per pass, so the growth of its buffer from empty and its destruction are both
    // timed.
    JwwGaibu::TJGdata g;
    SendLines(g, Coords(), n);
    benchmark::DoNotOptimize(g.t_MemN);
  }
  state.SetItemsProcessed(state.iterations() * n);
  // Gives the linear fit requested by Complexity its N; the range yields 10000, 100000 and
  // 1000000.
  state.SetComplexityN(n);
}
BENCHMARK(BM_BufferLines)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Writing a buffer of n line commands with SaveTempFile.
void BM_SaveLines(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  // Filled once, outside the timing; each pass then saves this same object without refilling it.
  JwwGaibu::TJGdata g;
  SendLines(g, Coords(), n);
  const fs::path target = TempTarget();
  for (auto _ : state) {
    if (!g.SaveTempFile(target.u16string())) state.SkipWithError("SaveTempFile failed");
  }
  std::error_code ec;
  // Must come before the remove below. The size is that of the file the last pass left, and each
  // pass counts as that many bytes.
  const auto bytes = static_cast<std::int64_t>(fs::file_size(target, ec));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
  fs::remove(target, ec);
}
BENCHMARK(BM_SaveLines)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The whole answer of a run: one million lines buffered, then one file written.
void BM_MillionLinesToFile(benchmark::State& state) {
  constexpr std::int64_t n = 1000000;
  const fs::path target = TempTarget();
  for (auto _ : state) {
    // Buffering and writing are timed together here, where BM_BufferLines and BM_SaveLines time
    // them apart.
    JwwGaibu::TJGdata g;
    g.S_Init();
    SendLines(g, Coords(), n);
    if (!g.SaveTempFile(target.u16string())) state.SkipWithError("SaveTempFile failed");
  }
  std::error_code ec;
  const auto bytes = static_cast<std::int64_t>(fs::file_size(target, ec));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  fs::remove(target, ec);
}
BENCHMARK(BM_MillionLinesToFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
