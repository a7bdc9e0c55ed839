// Reading generated exchange files: MB/s of file and entities per second.
// Measure with a Release build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/exchange_gen.h"
#include "gaibu/JwwGaibu.h"
#include "util/platform.h"

namespace {

namespace fs = std::filesystem;

// One generated file, written once per process and removed at exit.
struct BenchFile {
  fs::path path;
  std::size_t bytes = 0;
  int entities = 0;
  // Set once by the constructor; ReadInto checks it before it times anything.
  bool ok = false;

  // The size is that of the content in memory, not one asked of the disk, and ents is the count
  // that ReadInto expects the reader to find.
  BenchFile(const std::string& name, const std::string& content, int ents)
      : path(fs::temp_directory_path() / name), bytes(content.size()), entities(ents) {
    ok = ExchangeGen::WriteFile(path.string(), content);
  }
  ~BenchFile() {
    // The error_code form does not throw, so a file that is already gone cannot end the program
    // from a destructor.
    std::error_code ec;
    fs::remove(path, ec);
  }
};

constexpr int kEntities = 1'000'000;

const BenchFile& Circles() {
  // The library may call a benchmark several times while it settles the iteration count; the
  // static keeps generation to the first call. The process id keeps two running processes from
  // sharing a file.
  static const BenchFile f("t572_bench_circles_" + std::to_string(::getpid()) + ".txt",
                           ExchangeGen::CircleFile(kEntities), kEntities);
  return f;
}

const BenchFile& CirclesUtf8() {
  static const BenchFile f("t572_bench_circles_utf8_" + std::to_string(::getpid()) + ".txt",
                           ExchangeGen::CircleFile(kEntities, 1, true), kEntities);
  return f;
}

const BenchFile& Mixed() {
  static int n = 0;
  // The order of these statics matters: MixedFile sets n, and f copies n below. With f first, the
  // expected count would be 0.
  static const std::string content = ExchangeGen::MixedFile(kEntities, n);
  static const BenchFile f("t572_bench_mixed_" + std::to_string(::getpid()) + ".txt", content, n);
  return f;
}

// The whole read: existence check, decoding, lines, tokens, model.
void ReadInto(benchmark::State& state, const BenchFile& f) {
  if (!f.ok) {
    state.SkipWithError("cannot write the generated file");
    return;
  }
  const std::u16string path = f.path.u16string();
  for (auto _ : state) {
    // Held by pointer so that the model can be destroyed at a chosen point, while the timer is
    // paused; a local object would be destroyed after ResumeTiming and be timed.
    auto g = std::make_unique<JwwGaibu::TJGdata>();
    const bool read = g->OpenTempFile(path);
    benchmark::DoNotOptimize(read);
    // A read that stops early would otherwise pass for a fast one.
    if (g->EntN != f.entities) {
      state.SkipWithError("wrong number of entities read");
      break;
    }
    state.PauseTiming();  // freeing the model is not reading
    g.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * f.entities);
  state.counters["file_MB"] = static_cast<double>(f.bytes) / 1e6;
}

void BM_ReadCircles(benchmark::State& state) {
  ReadInto(state, Circles());
}
// UseRealTime bases the rates on elapsed time instead of the CPU time of the main thread.
BENCHMARK(BM_ReadCircles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadCirclesUtf8(benchmark::State& state) {
  ReadInto(state, CirclesUtf8());
}
BENCHMARK(BM_ReadCirclesUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadMixed(benchmark::State& state) {
  ReadInto(state, Mixed());
}
BENCHMARK(BM_ReadMixed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoding alone, to show what share of a read the platform layer takes.
void BM_DecodeCircles(benchmark::State& state) {
  const BenchFile& f = Circles();
  const std::u16string path = f.path.u16string();
  for (auto _ : state) {
    // Declared inside the loop, so each pass starts without capacity and its allocation and
    // freeing are timed.
    std::u16string text;
    Platform::TextEncoding enc;
    benchmark::DoNotOptimize(Platform::ReadTextFile(path, text, enc));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_DecodeCircles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
