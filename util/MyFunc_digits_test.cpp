// The fast digit generator against the portable one (std::to_chars), and the texts of
// both against C's exact expansion: hard cases, then random doubles.
#include <gtest/gtest.h>

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "util/testing_numbers.h"
#include "util/MyFunc_text_detail.h"

namespace {

using TestNumbers::ExpansionText;

using MyFunc::TextDetail::DigitSource;
using MyFunc::TextDetail::Digits18;
using MyFunc::TextDetail::FloatChars;

double FromBits(std::uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

std::string Show(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Compares one value's digits from both sources and the fast text with the expansion's;
// counts the values the exact generator took itself, since one that always gave up would
// pass the comparison vacuously.
struct Checker {
  int failures = 0;
  long long checked = 0;
  long long exact = 0;

  void operator()(double v) {
    if (!std::isfinite(v) || v == 0.0) return;
    ++checked;
    const double a = std::fabs(v);
    std::uint64_t fast = 0, slow = 0;
    int fe = 0, se = 0;
    exact += Digits18(a, fast, fe, DigitSource::Fastest);
    Digits18(a, slow, se, DigitSource::Portable);
    if ((fast != slow || fe != se) && ++failures <= 10)
      ADD_FAILURE() << Show(v) << ": fast " << fast << "e" << fe << ", portable " << slow << "e"
                    << se;
    char buf[40];
    const std::string got(buf, FloatChars(v, buf, DigitSource::Fastest));
    const std::string want = ExpansionText(v);
    if (got != want && ++failures <= 10) ADD_FAILURE() << Show(v) << ": " << got << " != " << want;
  }
};

std::uint64_t g_state = 0x2545F4914F6CDD1Dull;
std::uint64_t Next() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 7;
  g_state ^= g_state << 17;
  return g_state;
}

// Values whose 19th significant digit is a 5 followed by nothing: r / 2^y with r odd and
// r x 5^y of 19 digits, where the 18-digit rounding is an exact tie.
std::vector<double> Ties(int perExponent) {
  std::vector<double> out;
  std::uint64_t p5 = 1;
  for (int y = 0; y <= 27; ++y, p5 *= 5) {
    if (y < 10) continue;  // r would need more than 53 bits
    const std::uint64_t lo = 1000000000000000000ull / p5 + 1;
    const std::uint64_t hi = 9999999999999999999ull / p5;
    if (hi <= lo + 2) continue;  // no odd r between them
    for (int i = 0; i < perExponent; ++i) {
      std::uint64_t r = lo + Next() % (hi - lo);
      r |= 1;
      if (r > hi) r -= 2;
      out.push_back(std::ldexp(static_cast<double>(r), -y));
    }
  }
  return out;
}

// Decimal texts of n significant digits whose shortest round-trip form keeps all n.
std::vector<double> ShortestOfLength(int n, int count) {
  std::vector<double> out;
  while (static_cast<int>(out.size()) < count) {
    std::string t = std::to_string(1 + Next() % 9);
    for (int i = 1; i < n; ++i) t += static_cast<char>('0' + Next() % 10);
    t += "e" + std::to_string(static_cast<int>(Next() % 30) - 12 - n);
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    char sh[40];
    const char* end = std::to_chars(sh, sh + sizeof sh, v, std::chars_format::scientific).ptr;
    int digits = 0;
    for (const char* p = sh; p != end && *p != 'e'; ++p) digits += *p >= '0' && *p <= '9';
    if (digits == n) out.push_back(v);
  }
  return out;
}

TEST(Digits18, HardCases) {
  Checker check;
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kMin = std::numeric_limits<double>::min();
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  auto around = [&check](double v) {
    check(v);
    check(std::nextafter(v, 0.0));
    check(std::nextafter(v, kMax));
  };
  // Powers of two and ten over the whole range, and their neighbours.
  for (int e = -1074; e <= 1023; ++e) around(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) around(std::pow(10.0, e));
  for (int e = -12; e <= 22; ++e) {  // the powers of ten as the reader gives them
    const std::string t = "1e" + std::to_string(e);
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    around(v);
  }
  // The largest and smallest values, subnormals, and the edges of the fast range.
  for (double v : {kMax, kMin, kTiny, 2 * kTiny, kMin - kTiny, kMin / 3, 1e-10, 1e-11,
                   4503599627370496.0, 4503599627370495.5, 9007199254740991.0, 0.5, 1.0})
    around(v);
  for (int i = 0; i < 2000; ++i) check(FromBits(Next() & 0x000FFFFFFFFFFFFFull));  // subnormal
  // Exact ties of the 18th digit, both parities, and their neighbours.
  for (double v : Ties(200)) around(v);
  // Values whose shortest form has 15, 16 and 17 digits, and the 15-digit rounding's own
  // carries (a 16th digit of 5 after nines).
  for (int n : {15, 16, 17})
    for (double v : ShortestOfLength(n, 3000)) around(v);
  for (int e = -12; e <= 16; ++e) around(999999999999999.5 * std::pow(10.0, e - 14));
  for (double v : {0.30000000000000004, 0.1 + 0.7, 1.0 / 3.0, 2.0 / 3.0, 123.456, 0.1234567890123075,
                   0.1000000000000005, 0.10000000000000049, 9.9999999999999995e-5})
    around(v);
  EXPECT_EQ(check.failures, 0);
  EXPECT_GT(check.exact, check.checked / 4) << "the fast generator took too few of the cases";
}

// Random doubles: most in the magnitudes drawings hold, the rest anywhere. T572_DIGITS_RANDOM
// sets the count (10^6 by default).
TEST(Digits18, RandomDoubles) {
  long long count = 1000000;
  if (const char* env = std::getenv("T572_DIGITS_RANDOM")) count = std::atoll(env);
  Checker check;
  for (long long i = 0; i < count && check.failures == 0; ++i) {
    const std::uint64_t r = Next();
    std::uint64_t bits;
    if (i % 4 == 3) {
      bits = r;  // any finite or not: non-finite ones are skipped
    } else {
      const std::uint64_t exp = 1023 - 34 + (r >> 52) % 87;  // about 6e-11 to 9e15
      bits = (r & 0x800FFFFFFFFFFFFFull) | (exp << 52);
    }
    check(FromBits(bits));
  }
  EXPECT_EQ(check.failures, 0);
  EXPECT_GT(check.exact, check.checked / 2);
  std::printf("%lld random doubles compared, %lld in the fast range\n", check.checked, check.exact);
}

}  // namespace
