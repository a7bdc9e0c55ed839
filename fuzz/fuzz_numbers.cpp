// Fuzz target: the number texts of MyFunc. Each function is checked against a small
// reference written here from the rules of the exchange file's number format, and the
// writer/reader pair against its round trip: a finite double written, read back and
// written again gives the same text.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_common.h"
#include "util/MyFunc.h"

namespace {

bool Digit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

int HexDigit(char16_t c) {
  if (Digit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Whole text an integer: blanks, sign, "$"/"x"/"X"/"0x"/"0X" for hexadecimal, digits to
// the end. Hex keeps the 32-bit pattern of at most eight significant digits; decimal must
// fit the signed range.
int RefStrToInt(const std::u16string& s) {
  size_t i = s.find_first_not_of(u' ');
  if (i == std::u16string::npos) return 0;
  bool neg = false;
  if (s[i] == u'+' || s[i] == u'-') neg = s[i++] == u'-';
  const std::u16string rest = s.substr(i);
  if (rest.empty()) return 0;
  size_t skip = 0;
  if (rest[0] == u'$' || rest[0] == u'x' || rest[0] == u'X')
    skip = 1;
  else if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X'))
    skip = 2;
  const std::u16string digits = rest.substr(skip);
  if (digits.empty()) return 0;
  int64_t v = 0;
  for (char16_t c : digits) {
    const int d = skip ? HexDigit(c) : (Digit(c) ? c - u'0' : -1);
    if (d < 0) return 0;
    if (skip ? v > 0x0FFFFFFF : v > 214748364) return 0;
    v = v * (skip ? 16 : 10) + d;
  }
  if (skip) {
    const uint32_t bits = static_cast<uint32_t>(v);
    return static_cast<int32_t>(neg ? 0u - bits : bits);
  }
  if (v > (neg ? 2147483648LL : 2147483647LL)) return 0;
  return static_cast<int>(neg ? -v : v);
}

// Checks the decimal syntax by hand and lets the C library round the number (correctly,
// once). An overflow reads as 0 rather than as an infinity. Sets valid to whether the text
// is a number at all.
double RefStrToFloat(const std::u16string& s, bool& valid) {
  valid = false;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == u' ') ++i;
  std::string ascii;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ascii.push_back(static_cast<char>(s[i++]));
  if (i == n) return 0.0;
  auto digits = [&](std::string& to) {
    size_t count = 0;
    for (; i < n && Digit(s[i]); ++i, ++count) to.push_back(static_cast<char>(s[i]));
    return count;
  };
  size_t mant = digits(ascii);
  if (i < n && s[i] == u'.') {
    ascii.push_back('.');
    ++i;
    mant += digits(ascii);
  }
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    std::string e = "e";
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) e.push_back(static_cast<char>(s[i++]));
    if (digits(e) == 0) return 0.0;
    ascii += e;
  }
  if (i != n) return 0.0;
  valid = true;
  if (mant == 0) return 0.0;  // "." or "-e5": no digits, zero
  errno = 0;
  const double v = strtod(ascii.c_str(), nullptr);
  if (std::isinf(v)) return 0.0;
  return v;
}

// The general format with 15 significant digits: 18 digits first, then rounded half up
// at the 16th, trailing zeros dropped; fixed-point for exponents -3..15, else scientific.
std::string RefFloatToText(double v) {
  if (std::isnan(v)) return std::signbit(v) ? "-NAN" : "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0) return "0";
  char buf[64];
  snprintf(buf, sizeof buf, "%.17e", std::fabs(v));  // d.ddddddddddddddddde±x
  std::string digits;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  int e10 = atoi(strchr(buf, 'e') + 1) + 1;  // |v| = 0.d1d2... x 10^e10
  std::string d15 = digits.substr(0, 15);
  if (digits[15] >= '5') {
    int k = 14;
    while (k >= 0 && d15[k] == '9') d15[k--] = '0';
    if (k < 0) {
      d15.insert(d15.begin(), '1');
      d15.pop_back();
      ++e10;
    } else {
      ++d15[k];
    }
  }
  while (d15.size() > 1 && d15.back() == '0') d15.pop_back();
  std::string out = v < 0 ? "-" : "";
  const int k = static_cast<int>(d15.size());
  if (e10 >= -3 && e10 <= 15) {
    if (e10 <= 0) {
      out += "0." + std::string(-e10, '0') + d15;
    } else if (k <= e10) {
      out += d15 + std::string(e10 - k, '0');
    } else {
      out += d15.substr(0, e10) + "." + d15.substr(e10);
    }
  } else {
    out += d15.substr(0, 1);
    if (k > 1) out += "." + d15.substr(1);
    out += "E" + std::to_string(e10 - 1);
  }
  return out;
}

std::string Ascii(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    FUZZ_CHECK(c < 0x80);
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// The largest value whose 15-digit text still reads back as a finite double.
constexpr double kLargestRoundTrip = 1.79769313486231e308;

void CheckFloat(double d) {
  const std::u16string text = MyFunc::FloatToText(d);
  FUZZ_CHECK(Ascii(text) == RefFloatToText(d));
  std::u16string appended = u"x ";
  MyFunc::AppendFloatText(appended, d);
  FUZZ_CHECK(appended == u"x " + text);
  if (std::isfinite(d) && std::fabs(d) <= kLargestRoundTrip) {
    const double back = MyFunc::StrToFloatSafe(text);
    FUZZ_CHECK(MyFunc::FloatToText(back) == text);
    // 15 digits keep the value to within half a unit of the 15th digit.
    FUZZ_CHECK(std::fabs(back - d) <= std::fabs(d) * 1e-14 || std::fabs(d) < 1e-300);
  }
}

void CheckText(const std::u16string& s) {
  FUZZ_CHECK(MyFunc::StrToIntSafe(s) == RefStrToInt(s));
  bool valid = false;
  const double ref = RefStrToFloat(s, valid);
  const double got = MyFunc::StrToFloatSafe(s);
  FUZZ_CHECK(std::isfinite(got));
  FUZZ_CHECK(got == ref);
  CheckFloat(got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t mode = in.Byte();

  const int i = in.Pod<int32_t>();
  const std::u16string it = MyFunc::IntToText(i);
  FUZZ_CHECK(Ascii(it) == std::to_string(i));
  FUZZ_CHECK(MyFunc::StrToIntSafe(it) == i);

  CheckFloat(in.Pod<double>());

  // The rest as text: byte by byte (ASCII is easy to reach), or as UTF-16 code units.
  const std::string_view rest = in.Rest();
  std::u16string s;
  if (mode & 1) {
    for (size_t k = 0; k + 1 < rest.size(); k += 2)
      s.push_back(static_cast<char16_t>(static_cast<uint8_t>(rest[k]) |
                                        static_cast<uint8_t>(rest[k + 1]) << 8));
  } else {
    for (char c : rest) s.push_back(static_cast<uint8_t>(c));
  }
  CheckText(s);
  return 0;
}
