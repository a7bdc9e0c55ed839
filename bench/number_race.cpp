// The number texts against the standard library on the same numbers, in one run, with the
// same results checked bit for bit: reading (MyFunc::StrToFloatSafe against
// std::from_chars) and the exact digits of writing (the exact generator against
// std::to_chars, both laid out by the same code). No dependency beyond the library, so it
// builds for every target, the Windows ones included.
//
//   number_race [--count N] [--rounds R]
//
// Prints nanoseconds per number (the fastest of R rounds each, the two alternating so that
// a busy moment of the machine hits both) and the ratio; exits 1 when any result differs.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "util/MyFunc.h"
#include "util/MyFunc_text_detail.h"

namespace {

std::uint64_t g_state = 0x9E3779B97F4A7C15ull;
std::uint64_t Next() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 7;
  g_state ^= g_state << 17;
  return g_state;
}

// Numbers as exchange files hold them: coordinates of up to 15 significant digits as the
// library writes them, typed values with a few decimals, integers, small factors.
std::vector<double> Values(std::size_t n) {
  std::vector<double> v;
  v.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t r = Next();
    const double u = static_cast<double>(r >> 11) / 9007199254740992.0;  // [0, 1)
    switch (r % 4) {
      case 0:  // a computed coordinate, all 15 digits
      case 1:
        v.push_back((u - 0.5) * 2e5);
        break;
      case 2:  // a typed value: up to three decimals
        v.push_back(static_cast<double>(static_cast<std::int64_t>(r % 20000001) - 10000000) /
                    1000.0);
        break;
      default:  // a radius, a scale, an angle: small
        v.push_back(u * 360.0);
        break;
    }
  }
  return v;
}

double NowNs() {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
}

template <class F>
double Time(F&& f) {
  const double t0 = NowNs();
  f();
  return NowNs() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 200000;
  int rounds = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--count")) count = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
  }
  const std::vector<double> values = Values(count);
  std::vector<std::u16string> wide;
  std::vector<std::string> narrow;
  for (double v : values) {
    wide.push_back(MyFunc::FloatToText(v));
    narrow.emplace_back(wide.back().begin(), wide.back().end());
  }

  // Reading: both results kept, compared bit for bit after the rounds.
  std::vector<double> ours(count), theirs(count);
  double bestOurs = 1e300, bestTheirs = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const double a = Time([&] {
      for (std::size_t i = 0; i < count; ++i) ours[i] = MyFunc::StrToFloatSafe(wide[i]);
    });
    const double b = Time([&] {
      for (std::size_t i = 0; i < count; ++i) {
        const std::string& t = narrow[i];
        std::from_chars(t.data(), t.data() + t.size(), theirs[i]);
      }
    });
    if (a < bestOurs) bestOurs = a;
    if (b < bestTheirs) bestTheirs = b;
  }
  std::size_t readDiffer = 0;
  for (std::size_t i = 0; i < count; ++i)
    readDiffer += std::memcmp(&ours[i], &theirs[i], sizeof(double)) != 0;

  // The 18 exact digits.
  using MyFunc::TextDetail::DigitSource;
  std::vector<std::uint64_t> fast(count), slow(count);
  std::vector<int> fastE(count), slowE(count);
  double bestFast = 1e300, bestSlow = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const double a = Time([&] {
      for (std::size_t i = 0; i < count; ++i)
        MyFunc::TextDetail::Digits18(values[i] < 0 ? -values[i] : values[i], fast[i], fastE[i],
                                     DigitSource::Fastest);
    });
    const double b = Time([&] {
      for (std::size_t i = 0; i < count; ++i)
        MyFunc::TextDetail::Digits18(values[i] < 0 ? -values[i] : values[i], slow[i], slowE[i],
                                     DigitSource::Portable);
    });
    if (a < bestFast) bestFast = a;
    if (b < bestSlow) bestSlow = b;
  }
  std::size_t digitsDiffer = 0;
  for (std::size_t i = 0; i < count; ++i)
    digitsDiffer += fast[i] != slow[i] || fastE[i] != slowE[i];

  // The whole text, as the writer makes it; the first round also touches the pages.
  std::string sink;
  sink.reserve(count * 24);
  double text = 1e300;
  for (int r = 0; r < rounds; ++r) {
    sink.clear();
    const double t = Time([&] {
      for (double v : values) MyFunc::AppendFloatText(sink, v);
    });
    if (t < text) text = t;
  }

  const double n = static_cast<double>(count);
  std::printf("build: %s, %zu numbers, fastest of %d rounds\n",
              sizeof(void*) == 8 ? "64-bit" : "32-bit", count, rounds);
  std::printf("read   StrToFloatSafe %6.1f ns  std::from_chars %6.1f ns  ratio %.2f  differ %zu\n",
              bestOurs / n, bestTheirs / n, bestOurs / bestTheirs, readDiffer);
  std::printf("digits exact          %6.1f ns  std::to_chars   %6.1f ns  ratio %.2f  differ %zu\n",
              bestFast / n, bestSlow / n, bestFast / bestSlow, digitsDiffer);
  std::printf("text   AppendFloatText %5.1f ns\n", text / n);
  return readDiffer == 0 && digitsDiffer == 0 ? 0 : 1;
}
