// Unit MyFunc: the number core, integer and real texts in the exchange file's format (read
// with the syntax checked by hand, written with the exact shortest digits), which every
// line of every file goes through.
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "util/MyFunc.h"
#include "util/MyFunc_text_detail.h"
#include "util/platform.h"

namespace MyFunc {

namespace {

constexpr bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Value of a hexadecimal digit, or -1.
constexpr int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Significant digits beyond this many cannot change the rounding of a double (at most
// 767 are ever needed); further digits are folded into one nonzero sticky digit.
constexpr long long kMaxSigDigits = 770;

// Exponents are saturated here: far beyond anything a double can reach either way.
constexpr long long kExpClamp = 100000;

// Converts an ASCII decimal text already checked for syntax; 0.0 when out of range, so an
// overflow never turns into an infinity.
double FromChars(const char* first, const char* last) {
  double v = 0.0;
  const auto res = std::from_chars(first, last, v, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != last) return 0.0;
  return v;
}

// Slow path for long texts: rewrites the number as significant digits and one exponent
// so that the converter sees a short, bounded text with the same rounding.
double ConvertLong(std::u16string_view s, size_t intB, size_t intE, size_t fracB, size_t fracE,
                   bool expNeg, size_t expB, size_t expE) {
  long long exp = 0;
  for (size_t i = expB; i < expE; ++i) {
    exp = exp * 10 + (s[i] - u'0');
    if (exp > kExpClamp) exp = kExpClamp;
  }
  if (expNeg) exp = -exp;

  char buf[kMaxSigDigits + 32];
  long long m = 0;        // digits written
  long long scale = exp;  // value = digits x 10^scale
  bool dropped = false;   // a nonzero digit was cut off
  auto take = [&](char16_t c, bool isFrac) {
    if (isFrac) --scale;
    if (m == 0 && c == u'0') return;  // leading zero
    if (m < kMaxSigDigits) {
      buf[m++] = static_cast<char>(c);
    } else {
      ++scale;  // digit not written: the kept ones move up one place
      if (c != u'0') dropped = true;
    }
  };
  for (size_t i = intB; i < intE; ++i) take(s[i], false);
  for (size_t i = fracB; i < fracE; ++i) take(s[i], true);
  if (m == 0) return 0.0;
  if (dropped) {
    buf[m++] = '1';
    --scale;
  }
  if (scale > kExpClamp) scale = kExpClamp;
  if (scale < -kExpClamp) scale = -kExpClamp;
  char* p = buf + m;
  *p++ = 'e';
  p = std::to_chars(p, buf + sizeof buf, scale).ptr;
  return FromChars(buf, p);
}

}  // namespace

// ---- Numbers and text -------------------------------------------------------------

int StrToIntSafe(std::u16string_view s) {
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && s[i] == u' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    neg = s[i] == u'-';
    ++i;
  }
  if (i >= n) return 0;

  bool hex = false;
  if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') {
    hex = true;
    ++i;
  } else if (s[i] == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return 0;  // no digits

  std::uint32_t v = 0;
  if (hex) {
    for (; i < n; ++i) {
      const int d = HexValue(s[i]);
      if (d < 0 || v > 0x0FFFFFFFu) return 0;
      v = (v << 4) | static_cast<std::uint32_t>(d);
    }
  } else {
    for (; i < n; ++i) {
      if (!IsDigit(s[i]) || v > 214748364u) return 0;
      v = v * 10u + static_cast<std::uint32_t>(s[i] - u'0');
    }
    if (v > (neg ? 2147483648u : 2147483647u)) return 0;
  }
  // Two's-complement wrap: "$FFFFFFFF" is -1, "-2147483648" its own negation.
  if (neg) v = 0u - v;
  return static_cast<int>(v);
}

void AppendIntText(std::u16string& out, int v) {
  char buf[16];
  const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  char16_t wide[16];
  size_t n = 0;
  for (const char* p = buf; p != end; ++p) wide[n++] = static_cast<char16_t>(*p);
  out.append(wide, n);
}

std::u16string IntToText(int v) {
  std::u16string out;
  AppendIntText(out, v);
  return out;
}

double StrToFloatSafe(std::u16string_view s) {
  // One pass: the digits are gathered into m as they are checked, so a number of up to 19
  // digits is read once. m wraps for longer ones, which then take the general converter.
  const char16_t* const first = s.data();
  const char16_t* const last = first + s.size();
  const char16_t* p = first;
  while (p != last && *p == u' ') ++p;
  bool neg = false;
  if (p != last && (*p == u'+' || *p == u'-')) {
    neg = *p == u'-';
    ++p;
  }
  if (p == last) return 0.0;

  const char16_t* const body = p;  // mantissa start, after the sign
  std::uint64_t m = 0;
  auto digits = [&m, last](const char16_t* q) {  // the run of digits from q; its end
    for (unsigned d; q != last && (d = static_cast<unsigned>(*q) - u'0') < 10; ++q) m = m * 10 + d;
    return q;
  };
  const char16_t* const intB = p;
  p = digits(p);
  const char16_t* const intE = p;
  const char16_t *fracB = p, *fracE = p;
  if (p != last && *p == u'.') {
    fracB = ++p;
    p = digits(p);
    fracE = p;
  }
  bool expNeg = false;
  const char16_t *expB = p, *expE = p;
  int exp = 0;
  if (p != last && (*p == u'e' || *p == u'E')) {
    ++p;
    if (p != last && (*p == u'+' || *p == u'-')) {
      expNeg = *p == u'-';
      ++p;
    }
    expB = p;
    for (unsigned d; p != last && (d = static_cast<unsigned>(*p) - u'0') < 10; ++p)
      if (exp < 100000) exp = exp * 10 + static_cast<int>(d);
    expE = p;
    if (expB == expE) return 0.0;  // "1e"
  }
  if (p != last) return 0.0;  // anything else, a trailing blank included

  // "." and "e5" are numbers without digits: zero.
  if (intB == intE && fracB == fracE) return neg ? -0.0 : 0.0;

  // Exact short path: up to 19 digits worth at most 2^53 and a power of ten up to 10^22
  // are both exact doubles, so one multiplication or division rounds correctly, as the
  // general converter would. Every number a host writes takes it.
  const int scale = (expNeg ? -exp : exp) - static_cast<int>(fracE - fracB);
  if ((intE - intB) + (fracE - fracB) <= 19 && m <= (std::uint64_t{1} << 53) && scale >= -22 &&
      scale <= 22) {
    static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Signed, so that i686 converts it in one instruction: m is at most 2^53.
    const double d = static_cast<double>(static_cast<std::int64_t>(m));
    const double v = scale < 0 ? d / kPow10[-scale] : d * kPow10[scale];
    return neg ? -v : v;
  }

  const size_t i0 = static_cast<size_t>(body - first);
  const size_t n = s.size();
  const auto at = [first](const char16_t* q) { return static_cast<size_t>(q - first); };
  double v;
  constexpr size_t kShort = 96;
  if (n - i0 <= kShort && expE - expB <= 6) {
    char buf[kShort];
    for (size_t k = i0; k < n; ++k) buf[k - i0] = static_cast<char>(s[k]);
    v = FromChars(buf, buf + (n - i0));
  } else {
    v = ConvertLong(s, at(intB), at(intE), at(fracB), at(fracE), expNeg, at(expB), at(expE));
  }
  return neg ? -v : v;
}

namespace {

// The 18 significant digits of a finite, positive a, correctly rounded: d18 in
// [10^17, 10^18) and a about d.ddddddddddddddddd x 10^e10. Two generators give them: an
// exact integer one for the values a drawing holds, and the library's converter for
// everything, which the tests hold the first to.

// The 128-bit product a x b as hi:lo. Where the compiler has no 128-bit integer (i686), or
// the build forces the 32-bit paths, it is four 32 x 32 -> 64-bit products, which such a
// processor multiplies in one instruction each; both forms give the same bits.
struct Wide {
  std::uint64_t hi, lo;
};
inline Wide MulWide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__) && !defined(T572_FORCE_32BIT_PATHS)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  const std::uint64_t a0 = static_cast<std::uint32_t>(a), a1 = a >> 32;
  const std::uint64_t b0 = static_cast<std::uint32_t>(b), b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t mid =
      (p00 >> 32) + static_cast<std::uint32_t>(p01) + static_cast<std::uint32_t>(p10);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32),
          (mid << 32) | static_cast<std::uint32_t>(p00)};
#endif
}

// 5^0 .. 5^27, all below 2^63.
constexpr std::array<std::uint64_t, 28> kPow5 = [] {
  std::array<std::uint64_t, 28> t{};
  t[0] = 1;
  for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 5;
  return t;
}();

constexpr std::uint64_t kE17 = 100000000000000000ull, kE18 = 1000000000000000000ull;

// Exact integer arithmetic on a = m x 2^e for the values a drawing holds (about 1e-10 <=
// a < 2^52), ties to even as std::to_chars rounds them; false for the rest. Every
// written number passes here. a x 10^p is m x 5^p x 2^(p+e): one 53 x 63-bit product
// and a shift, with no division, so i686 needs no library call for it.
bool Digits18Exact(double a, std::uint64_t& d18, int& e10) {
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int be = static_cast<int>(bits >> 52);
  if (be == 0) return false;  // subnormal: far below the fast range
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int e = be - 1075;  // a = m * 2^e
  if (e >= 0 || e < -127) return false;
  // floor(log10(2^(e+52))): floor(x log10 2) is (x * 78913) >> 18 for |x| < 1650. The
  // decimal exponent of a is this or one more; the doubles nearest the powers of ten
  // tell which but for a value within a rounding of a power, which the loop corrects.
  int k = ((e + 52) * 78913) >> 18;
  static constexpr double kPow10[] = {1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2,
                                      1e-1,  1e0,   1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                      1e9,   1e10,  1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
  if (k < -11 || k > 15) return false;
  if (a >= kPow10[k + 12]) ++k;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int p = 17 - k;  // a x 10^p should lie in [10^17, 10^18)
    if (p < 0 || p > 27) return false;
    const Wide n = MulWide(m, kPow5[p]);  // a x 10^p = n x 2^(p+e), n < 2^116
    const int t = -e - p;                 // so a x 10^p = n / 2^t
    // q = floor(a x 10^p); frac holds the bits shifted out, at the top of the word, so
    // that a half is 2^63 whatever t is.
    std::uint64_t q, frac = 0;
    if (t <= 0) {  // an integer: n is below 2^61 then
      if (n.hi != 0 || n.lo > (~std::uint64_t{0} >> -t)) return false;
      q = n.lo << -t;
    } else {
      if (t >= 64 || (n.hi >> t) != 0) return false;
      q = (n.hi << (64 - t)) | (n.lo >> t);
      frac = n.lo << (64 - t);
    }
    if (q < kE17) {  // a x 10^p < 10^17: the exponent is one less
      --k;
      continue;
    }
    if (q >= kE18) {
      ++k;
      continue;
    }
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    if (frac > kHalf || (frac == kHalf && (q & 1))) ++q;
    if (q == kE18) {  // rounded up into a 19th digit
      q = kE17;
      ++k;
    }
    d18 = q;
    e10 = k;
    return true;
  }
  return false;
}

void Digits18Portable(double a, std::uint64_t& d18, int& e10) {
  // "d.ddddddddddddddddde[+-]x"
  char sci[40];
  const char* end = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 17).ptr;
  std::uint64_t d = static_cast<std::uint64_t>(sci[0] - '0');
  for (int k = 2; k < 19; ++k) d = d * 10 + static_cast<std::uint64_t>(sci[k] - '0');
  const char* p = sci + 20;  // the exponent's sign
  const bool neg = *p++ == '-';
  int x = 0;
  for (; p != end; ++p) x = x * 10 + (*p - '0');
  d18 = d;
  e10 = neg ? -x : x;
}

// The text of v (finite, nonzero) from its 18 significant digits: 15 digits rounded on
// the 16th alone, trailing zeros dropped, fixed-point for exponents -3 to 15, else "dE±x".
// Only 32-bit divisions by constants, which compile to multiplications on every build.
size_t FloatCharsFrom18(double v, std::uint64_t d18, int e10, char* text) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // d18 as two 9-digit halves. floor(d18 / 10^9) = floor((d18 >> 9) / 5^9), and for x <
  // 2^51 floor(x / 5^9) = floor(x * M / 2^72) with M = ceil(2^72 / 5^9), since x times M's
  // excess (M * 5^9 - 2^72 < 2^21) stays below 2^72.
  constexpr std::uint64_t kRecip5p9 = 2417851639229259ull;
  auto hi = static_cast<std::uint32_t>(MulWide(d18 >> 9, kRecip5p9).hi >> 8);
  const std::uint32_t lo9 = static_cast<std::uint32_t>(d18) - hi * 1000000000u;
  // The first 15 digits: hi's 9 and lo's 6, rounded on the 16th.
  std::uint32_t lo = lo9 / 1000u;
  if (lo9 / 100u % 10u >= 5 && ++lo == 1000000u) {
    lo = 0;
    if (++hi == 1000000000u) {
      hi = 100000000u;
      ++e10;
    }
  }
  // The digits are copied in fixed blocks of 16 (text has room for 40), so dg is padded
  // for a copy starting at any digit.
  char dg[32];
  auto pair = [](char* o, std::uint32_t x) { std::memcpy(o, kPairs + 2 * x, 2); };
  dg[0] = static_cast<char>('0' + hi / 100000000u);
  const std::uint32_t h = hi % 100000000u;
  const std::uint32_t h1 = h / 10000u, h2 = h % 10000u;
  pair(dg + 1, h1 / 100u);
  pair(dg + 3, h1 % 100u);
  pair(dg + 5, h2 / 100u);
  pair(dg + 7, h2 % 100u);
  pair(dg + 9, lo / 10000u);
  pair(dg + 11, lo / 100u % 100u);
  pair(dg + 13, lo % 100u);
  std::memset(dg + 15, '0', sizeof dg - 15);
  // The digits without trailing zeros: the last byte that is no '0', found a word at a
  // time in dg[0..8) and dg[7..15) (bytes in memory order; the first digit is never 0).
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  std::uint64_t w1, w2;
  std::memcpy(&w1, dg, 8);
  std::memcpy(&w2, dg + 7, 8);
  w1 ^= kZeros;
  w2 ^= kZeros;
  auto lastNonZero = [](std::uint64_t w) {  // index of the last nonzero byte; w != 0
    if constexpr (std::endian::native == std::endian::little)
      return 7 - std::countl_zero(w) / 8;
    else
      return 7 - std::countr_zero(w) / 8;
  };
  const int nd = w2 != 0 ? 8 + lastNonZero(w2) : 1 + lastNonZero(w1);
  size_t n = 0;
  if (v < 0) text[n++] = '-';
  const int E = e10 + 1;  // |v| = 0.ddd... x 10^E
  if (E >= -3 && E <= 15) {
    if (E <= 0) {  // "0.", up to three zeros, the digits
      std::memcpy(text + n, "0.000", 5);
      n += 2 - E;
      std::memcpy(text + n, dg, 16);
      return n + nd;
    }
    std::memcpy(text + n, dg, 16);
    if (nd <= E) return n + E;  // an integer: its trailing zeros are dg's
    n += E;
    text[n++] = '.';
    std::memcpy(text + n, dg + E, 16);
    return n + (nd - E);
  }
  text[n++] = dg[0];
  if (nd > 1) {
    text[n++] = '.';
    std::memcpy(text + n, dg + 1, 16);
    n += nd - 1;
  }
  text[n++] = 'E';
  int x = E - 1;
  if (x < 0) {
    text[n++] = '-';
    x = -x;
  }
  char eb[8];
  const char* ee = std::to_chars(eb, eb + sizeof eb, x).ptr;
  for (const char* p = eb; p != ee; ++p) text[n++] = *p;
  return n;
}
}  // namespace

namespace TextDetail {

bool Digits18(double a, std::uint64_t& d18, int& e10, DigitSource source) {
  if (source == DigitSource::Fastest && Digits18Exact(a, d18, e10)) return true;
  Digits18Portable(a, d18, e10);
  return false;
}

size_t FloatChars(double v, char* text, DigitSource source) {
  size_t n = 0;
  auto putStr = [&](const char* str) {
    while (*str) text[n++] = *str++;
  };
  if (std::isnan(v)) {
    if (std::signbit(v)) text[n++] = '-';
    putStr("NAN");
    return n;
  }
  if (std::isinf(v)) {
    putStr(v < 0 ? "-INF" : "INF");
    return n;
  }
  if (v == 0.0) {  // both zeros
    text[n++] = '0';
    return n;
  }
  std::uint64_t d18;
  int e10;
  Digits18(std::fabs(v), d18, e10, source);
  return FloatCharsFrom18(v, d18, e10, text);
}

}  // namespace TextDetail

std::size_t FloatChars(double v, char* text) {
  return TextDetail::FloatChars(v, text, TextDetail::DigitSource::Fastest);
}

void AppendFloatText(std::u16string& out, double v) {
  char text[kFloatCharsRoom];
  const size_t n = FloatChars(v, text);
  const size_t start = out.size();
  out.resize(start + n);
  for (size_t k = 0; k < n; ++k) out[start + k] = static_cast<char16_t>(text[k]);
}

void AppendFloatText(std::string& out, double v) {
  char text[kFloatCharsRoom];
  out.append(text, FloatChars(v, text));
}

std::u16string FloatToText(double v) {
  std::u16string out;
  AppendFloatText(out, v);
  return out;
}

}  // namespace MyFunc
