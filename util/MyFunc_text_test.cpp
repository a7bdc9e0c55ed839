/*
 * Tests the number texts, substring helpers, character tests, file helpers, colour packing and
 * Escape hook of MyFunc. Tables pair inputs with expected results, mostly at the edges of ranges,
 * while loops over pseudo-random values from fixed seeds compare the number conversions with
 * strtod and with ExpansionText. The FloatText fixture runs its tests once for each DigitSource by
 * calling TextDetail::FloatChars directly; the other tests use the public functions. Three tests
 * touch state outside themselves, namely the process locale, a folder in the temporary directory
 * and the installed Escape probe, and each puts it back or clears it at its end.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "util/testing_numbers.h"
#include "util/MyFunc.h"
#include "util/MyFunc_text_detail.h"

namespace {

using TestNumbers::ExpansionText;

using namespace MyFunc;

// Makes UTF-16 text printable in failure messages. Code units beyond ASCII become "?", so two
// different texts can look alike here.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// ---- StrToIntSafe -----------------------------------------------------------------

struct IntCase {
  const char16_t* text;
  int value;
};

// Leading blanks are skipped, but a tab or anything after the number makes the result 0. One sign
// may stand before the digits or before a hexadecimal prefix ($, x or 0x), not after it.
// Hexadecimal takes up to eight significant digits as a 32-bit pattern, so $FFFFFFFF is -1 and
// -$FFFFFFFF is 1. Decimal values outside the range of int give 0 instead of wrapping.
TEST(StrToIntSafe, TableOfTexts) {
  const IntCase cases[] = {
      {u"12", 12},
      {u" 12", 12},
      {u"   -12", -12},
      {u"12 ", 0},
      {u"\t12", 0},
      {u"12\t", 0},
      {u"+7", 7},
      {u"-7", -7},
      {u"007", 7},
      {u"0", 0},
      {u"", 0},
      {u"   ", 0},
      {u"-", 0},
      {u"+", 0},
      {u"+-5", 0},
      {u"--5", 0},
      {u"- 5", 0},
      {u"1.5", 0},
      {u"1,5", 0},
      {u"12a", 0},
      {u"\uff11", 0},  // full-width digit one
      {u"$1F", 31},
      {u"0x1f", 31},
      {u"0X1F", 31},
      {u"x1f", 31},
      {u"X10", 16},
      {u"-$10", -16},
      {u"+$10", 16},
      {u"$", 0},
      {u"0x", 0},
      {u"$G", 0},
      {u"$-5", 0},
      {u"$ 5", 0},
      {u"$FFFFFFFF", -1},
      {u"$80000000", std::numeric_limits<int>::min()},
      {u"$7FFFFFFF", 2147483647},
      {u"-$FFFFFFFF", 1},
      {u"$100000000", 0},
      {u"$0000000000001", 1},  // leading zeros do not count against the eight digits
      {u"2147483647", 2147483647},
      {u"2147483648", 0},
      {u"+2147483648", 0},
      {u"-2147483648", std::numeric_limits<int>::min()},
      {u"-2147483649", 0},
      {u"21474836470", 0},
      {u"00000000000000000001", 1},
      {u"99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    // A refused text and a real zero both give 0, so the text is printed to tell which row failed.
    EXPECT_EQ(StrToIntSafe(c.text), c.value) << Narrow(c.text);
  }
}

TEST(StrToIntSafe, ReadsViewWithoutTerminator) {
  const std::u16string line = u"12345";
  // The view is "23" inside "12345"; a reader that ran on past the view's end would return 2345.
  EXPECT_EQ(StrToIntSafe(std::u16string_view(line).substr(1, 2)), 23);
}

// ---- IntToText --------------------------------------------------------------------

TEST(IntToText, DecimalWithoutDecoration) {
  const struct {
    int v;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},
      {7, u"7"},
      {-15, u"-15"},
      {1000000, u"1000000"},
      {2147483647, u"2147483647"},
      {std::numeric_limits<int>::min(), u"-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToText(c.v), c.text);
    // The round trip includes the smallest int, whose magnitude 2147483648 does not itself fit in
    // an int.
    EXPECT_EQ(StrToIntSafe(IntToText(c.v)), c.v);
  }
}

// Both functions must add at the end and leave what is already there; the blanks between the
// numbers come from the caller. A zero is written as "0", without a decimal point.
TEST(AppendText, AppendsToExistingText) {
  std::u16string line = u"ci ";
  AppendIntText(line, -3);
  line.push_back(u' ');
  AppendFloatText(line, 2.5);
  line.push_back(u' ');
  AppendFloatText(line, 0.0);
  EXPECT_EQ(line, u"ci -3 2.5 0");
}

// ---- StrToFloatSafe ---------------------------------------------------------------

struct FloatCase {
  const char16_t* text;
  double value;
};

// The digits may be missing on one side of the point but not on both, and an exponent needs at
// least one digit. Blanks are accepted only in front. Hexadecimal, the words for infinity and NaN,
// and a decimal comma all give 0.
TEST(StrToFloatSafe, TableOfTexts) {
  const FloatCase cases[] = {
      {u"12.5", 12.5},
      {u" 12.5", 12.5},
      {u"  -12.5", -12.5},
      {u"+.5", 0.5},
      {u"-.5", -0.5},
      {u"5.", 5.0},
      {u"1e3", 1000.0},
      {u"1E+3", 1000.0},
      {u"1e-3", 0.001},
      {u"2.5E-10", 2.5e-10},
      {u".", 0.0},
      {u"0", 0.0},
      {u"007.25", 7.25},
      {u"123.456", 123.456},
      {u"0.1", 0.1},
      {u"1189", 1189.0},
      {u"2.0000000001", 2.0000000001},
      {u"-1.23456789012346E15", -1.23456789012346e15},
      {u"12.5 ", 0.0},
      {u"1 ", 0.0},
      {u"1,5", 0.0},
      {u"1.2.3", 0.0},
      {u"1e", 0.0},
      {u"1e+", 0.0},
      {u"1e1.5", 0.0},
      {u"", 0.0},
      {u"   ", 0.0},
      {u"-", 0.0},
      {u"+-1", 0.0},
      {u"$10", 0.0},
      {u"0x10", 0.0},
      {u"\t1", 0.0},
      {u"inf", 0.0},
      {u"NAN", 0.0},
      {u"1e400", 0.0},  // beyond a double: zero, never an infinity
      {u"-1e400", 0.0},
      {u"1e-400", 0.0},
      {u"4.9406564584124654e-324", 4.9406564584124654e-324},
      {u"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    // Compares for equality, not closeness: the result must be the very double the compiler makes
    // of the literal. Zeros of either sign pass as equal.
    EXPECT_EQ(StrToFloatSafe(c.text), c.value) << Narrow(c.text);
  }
}

TEST(StrToFloatSafe, IgnoresLocale) {
  // The separator is "." whatever the process locale says.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the string that old points to.
  const std::string saved = old ? old : "C";
  // A null result means the locale is not installed; the process locale is then unchanged and
  // these checks are skipped.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    EXPECT_EQ(StrToFloatSafe(u"1.5"), 1.5);
    EXPECT_EQ(StrToFloatSafe(u"1,5"), 0.0);
    EXPECT_EQ(FloatToText(1.5), u"1.5");
  }
  // The locale belongs to the whole process, so later tests would otherwise run with a decimal
  // comma, which strtod would follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(StrToFloatSafe, LongTextsRoundCorrectly) {
  // 0.1 written with 400 zeros after its digit: the tail must not disturb it.
  std::u16string t = u"0.1" + std::u16string(400, u'0');
  EXPECT_EQ(StrToFloatSafe(t), 0.1);
  // 400 leading zeros, then a long exponent with leading zeros.
  t = std::u16string(400, u'0') + u"15e-00000000000000000000001";
  // The zeros on both sides carry no value: what remains is 15e-1.
  EXPECT_EQ(StrToFloatSafe(t), 1.5);
  // An exponent far out of range in many digits: zero, not a wrapped exponent.
  EXPECT_EQ(StrToFloatSafe(u"1e99999999999999999999999"), 0.0);
  EXPECT_EQ(StrToFloatSafe(u"1e-99999999999999999999999"), 0.0);
  // 2^53 + 1, halfway between two doubles, followed by a nonzero digit far beyond the
  // significant ones that are kept: that digit alone decides to round up.
  std::u16string half = u"9007199254740993." + std::u16string(900, u'0') + u"1";
  // Above 2^53 neighbouring doubles are 2 apart, so the candidates are 9007199254740992 and
  // 9007199254740994.
  EXPECT_EQ(StrToFloatSafe(half), 9007199254740994.0);
  std::u16string exactHalf = u"9007199254740993." + std::u16string(900, u'0');
  EXPECT_EQ(StrToFloatSafe(exactHalf), 9007199254740992.0);  // ties to even
  // A short text that is the same halfway case.
  EXPECT_EQ(StrToFloatSafe(u"9007199254740993"), 9007199254740992.0);
}

// Texts of up to 19 digits take a short path of one exact multiplication or division;
// it must round as the general converter does, at the edges of 2^53 and 10^22 too.
TEST(StrToFloatSafe, ShortTextsRoundAsTheGeneralConverter) {
  // A fixed seed makes every run test the same texts. It must not be zero, since the shifts and
  // exclusive-ors below would then yield zero forever.
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  // Returns n random digits, leading zeros included; n = 0 gives an empty string, which lets the
  // loop below form texts such as "5." and "-.25e3".
  auto digits = [&next](int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += static_cast<char>('0' + next() % 10);
    return r;
  };
  int failures = 0;
  // The reference is the C library's strtod, correctly rounded on every build: the 32-bit
  // C++ runtime's std::from_chars gives another double for some of these texts (seen in the
  // 32-bit check: 8946122045117933e18 came out one unit too large).
  auto check = [&failures](const std::string& t) {
    // strtod follows the process locale, so this reference relies on "." being the decimal
    // separator there.
    const double want = std::strtod(t.c_str(), nullptr);
    // The texts are pure ASCII, so copying char by char gives the same text in UTF-16.
    const double got = StrToFloatSafe(std::u16string(t.begin(), t.end()));
    // Comparing the bytes also tells -0.0 from 0.0. Failures are counted only on a mismatch, and
    // just the first five are printed.
    if (std::memcmp(&got, &want, sizeof got) != 0 && ++failures <= 5)
      ADD_FAILURE() << t << ": " << got << " != " << want;
  };
  for (int i = 0; i < 30000; ++i) {
    // One to 19 digits before the point and none to 19 after it: up to 38 in all, so both sides of
    // the 19-digit limit occur.
    std::string t = digits(1 + next() % 19);
    t.append(".").append(digits(next() % 20));
    check(t);
    t.clear();
    // Negative numbers with up to 21 digits and an exponent from -29 to 29.
    t.push_back('-');
    t.append(digits(next() % 10)).append(".").append(digits(1 + next() % 12));
    t.append(next() % 2 ? "e-" : "e").append(std::to_string(next() % 30));
    check(t);
    // Integers from 2^53 - 4 to 2^53 + 4, where doubles stop holding every integer. Half of them
    // get one or two decimals, which can settle or disturb a tie.
    t = std::to_string((std::uint64_t{1} << 53) - 4 + next() % 9);
    if (next() % 2) t.append(".").append(digits(1 + next() % 2));
    check(t);
    // Exponents from 0 to 25 go past 10^22, the largest power of ten a double holds exactly.
    t = digits(1 + next() % 16);
    t.append("e").append(std::to_string(next() % 26));
    check(t);
  }
}

// ---- FloatToText ------------------------------------------------------------------

struct TextCase {
  double v;
  const char16_t* text;
};

// Every text test runs on both sources of the digits: the exact integer one every build
// takes for drawing magnitudes, and std::to_chars, which it falls back on beyond them.
using TextDetail::DigitSource;
class FloatText : public ::testing::TestWithParam<DigitSource> {
 protected:
  // Static, so that the check lambda below can call it without capturing the fixture. The string
  // is built from the returned length and needs no terminator in buf.
  static std::string Text(double v) {
    char buf[40];
    return std::string(buf, TextDetail::FloatChars(v, buf, GetParam()));
  }
};

INSTANTIATE_TEST_SUITE_P(Digits, FloatText,
                         ::testing::Values(DigitSource::Fastest, DigitSource::Portable),
                         [](const auto& info) {
                           // Becomes the last part of the test's name, so that a failure shows
                           // which source of digits produced it.
                           return info.param == DigitSource::Fastest ? "Fastest" : "Portable";
                         });

// At most 15 significant digits, without trailing zeros. Fixed-point is used from 0.0001 up to
// below 1E15, and the E form outside that, its exponent without plus sign or padding. The form is
// chosen after rounding: 999999999999999.5 carries to 1E15 and so leaves fixed-point. Negative
// zero loses its sign, while a negative NaN keeps it.
TEST_P(FloatText, GeneralFormatWith15Digits) {
  const TextCase cases[] = {
      {100, u"100"},
      {-1.5, u"-1.5"},
      {123.456, u"123.456"},
      {1.0 / 3.0, u"0.333333333333333"},
      {2.0 / 3.0, u"0.666666666666667"},
      {0.1 + 0.2, u"0.3"},
      {0.0001, u"0.0001"},
      {0.00012345, u"0.00012345"},
      {0.00001, u"1E-5"},
      {-0.00001, u"-1E-5"},
      {2.5e-10, u"2.5E-10"},
      {123456789012345.0, u"123456789012345"},
      {1e15, u"1E15"},
      {1e14, u"100000000000000"},
      {1234567890123456.0, u"1.23456789012346E15"},
      {1.5e20, u"1.5E20"},
      {999999999999999.5, u"1E15"},
      {99999999999999.95, u"100000000000000"},
      {0.0009999999999999995, u"0.001"},
      {9.9999999999999995e-5, u"0.0001"},  // carries back into fixed-point
      {0.0, u"0"},
      {-0.0, u"0"},
      {1.0, u"1"},
      {-1.0, u"-1"},
      {0.5, u"0.5"},
      {10.0, u"10"},
      {1189.0, u"1189"},
      {-0.5, u"-0.5"},
      {2.0000000001, u"2.0000000001"},
      {1e100, u"1E100"},
      {1.7976931348623157e308, u"1.79769313486232E308"},
      {4.9406564584124654e-324, u"4.94065645841247E-324"},
      {2.2250738585072014e-308, u"2.2250738585072E-308"},
      {std::numeric_limits<double>::quiet_NaN(), u"NAN"},
      {-std::numeric_limits<double>::quiet_NaN(), u"-NAN"},
      {std::numeric_limits<double>::infinity(), u"INF"},
      {-std::numeric_limits<double>::infinity(), u"-INF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.v), Narrow(c.text)) << c.v;
    // The public forms write what the fastest source gives.
    if (GetParam() == DigitSource::Fastest) {
      EXPECT_EQ(Narrow(FloatToText(c.v)), Narrow(c.text)) << c.v;
      // The "x" already in the string shows that the byte form appends instead of overwriting.
      std::string bytes = "x";
      AppendFloatText(bytes, c.v);
      EXPECT_EQ(bytes, "x" + Narrow(c.text)) << c.v;
    }
  }
}

// Rounding happens twice, first to 18 digits and then to 15, with the 16th digit alone deciding
// the second step. The values are chosen so that this differs from, or could be mistaken for, a
// single rounding.
TEST_P(FloatText, RoundsTheEighteenDigitExpansion) {
  // 0.1234567890123074995756...: 18 digits give ...307500, whose 16th digit 5 rounds up,
  // where rounding the exact value to 15 digits would give ...307.
  EXPECT_EQ(Text(0.1234567890123075), "0.123456789012308");
  // 0.10000000000000005051...: 16th digit 5, up.
  EXPECT_EQ(Text(0.1000000000000005), "0.100000000000001");
  // 0.10000000000000049127...: 16th digit 4, down, though 9 follows.
  EXPECT_EQ(Text(0.10000000000000049), "0.1");
}

// Drawing coordinates take a short path of exact integer arithmetic; every magnitude it
// covers, its edges, the carries of the 18-digit rounding and exact ties must give the
// text of the exact expansion.
TEST_P(FloatText, AgreesWithTheExactExpansionAtEveryMagnitude) {
  // Fixed and nonzero for the same reasons as in the strtod comparison: repeatable values, and a
  // generator that does not stick at zero.
  std::uint64_t x = 88172645463325252ull;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  int failures = 0;
  auto check = [&failures](double v) {
    const std::string got = Text(v), want = ExpansionText(v);
    // Only the first five mismatches are reported, so that a broken path does not flood the log.
    if (got != want && ++failures <= 5) ADD_FAILURE() << got << " != " << want;
  };
  for (int i = 0; i < 20000; ++i) {
    // 52 random fraction bits. The exponent below stays between 999 and 1088, so no zero,
    // subnormal, infinity or NaN comes up.
    const std::uint64_t mant = next() & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t exp = 1023 - 24 + next() % 90;  // about 6e-8 to 6e19
    double v;
    // Puts a double together from its IEEE 754 fields: a random sign in bit 63, the exponent from
    // bit 52 and the fraction below it.
    const std::uint64_t bits = (exp << 52) | mant | (next() & (std::uint64_t{1} << 63));
    std::memcpy(&v, &bits, sizeof v);
    check(v);
    // An odd 53-bit integer divided by 16 has 15 digits before the point and four after it, the
    // last a 5. That is 19 digits, so rounding to 18 is an exact tie: 281474976710656.0625 must go
    // to the even ...062.
    check(std::ldexp(static_cast<double>(mant | (std::uint64_t{1} << 52) | 1), -4));  // a tie
    // Values below 10^8 with three decimals, like coordinates typed by hand.
    const double typed = static_cast<double>(next() % 100000000000ull) / 1000.0;
    check(typed);
    // The next double towards zero, whose long expansion should mostly round back to the typed
    // text.
    check(std::nextafter(typed, 0.0));
    // Powers from 10^-8 to 10^21. Their neighbours on both sides test the choice of the decimal
    // exponent, since the lower one may be a row of nines that carries.
    const double p10 = std::pow(10.0, static_cast<int>(next() % 30) - 8);
    check(std::nextafter(p10, 0.0));
    check(std::nextafter(p10, 1e300));
    // Fifteen nines and a 5, scaled by 10^-12 to 10^11: rounding to 15 digits can carry through
    // every digit and raise the exponent by one.
    check(999999999999999.5 * std::pow(10.0, static_cast<int>(next() % 24) - 12));
  }
}

TEST(FloatToText, ReadsBackWithin15Digits) {
  const double values[] = {123.456,       -0.5,    1189.0, 2.0000000001, 1.0 / 7.0,
                           6.02214076e23, -8.5e-7, 841.0,  594.5,        3.14159265358979};
  for (double v : values) {
    const double back = StrToFloatSafe(FloatToText(v));
    // Fifteen digits leave a relative error of about 5e-15 at most, half the tolerance. fabs keeps
    // the tolerance positive for negative values.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
  }
}

// ---- Substrings -------------------------------------------------------------------

TEST(TextLength, CountsCodeUnits) {
  EXPECT_EQ(TextLength(u""), 0);
  EXPECT_EQ(TextLength(u"abc"), 3);
  EXPECT_EQ(TextLength(u"a\U0001F600"), 3);  // a surrogate pair is two
}

TEST(CharAt, OneCodeUnitAndEmptyOutside) {
  const std::u16string s = u"a\U0001F600";
  EXPECT_EQ(CharAt(s, 0), u"a");
  EXPECT_EQ(CharAt(s, 1), std::u16string(1, s[1]));
  EXPECT_EQ(CharAt(s, 2), std::u16string(1, s[2]));
  EXPECT_EQ(CharAt(s, 3), u"");
  EXPECT_EQ(CharAt(s, -1), u"");
}

TEST(PosZero, FirstOccurrenceOrMinusOne) {
  const struct {
    const char16_t* sub;
    const char16_t* s;
    int pos;
  } cases[] = {
      {u"file=", u"xfile=a", 1}, {u"", u"abc", -1},   {u"a", u"", -1},     {u"", u"", -1},
      {u"ab", u"abab", 0},       {u"ba", u"abab", 1}, {u"abc", u"ab", -1}, {u"c", u"abc", 2},
  };
  // Covers an empty text on either side, a sub longer than the text, and a repeated sub, of which
  // the first place counts.
  for (const auto& c : cases) EXPECT_EQ(PosZero(c.sub, c.s), c.pos) << Narrow(c.sub);
}

// The rows with 2147483647 would overflow if start and count were added as int. A start equal to
// the length is allowed and gives an empty text, as does any start beyond it.
TEST(Substr, ClampsStartAndCount) {
  const struct {
    const char16_t* s;
    int i;
    int n;
    const char16_t* out;
  } cases[] = {
      {u"abc", 0, 2, u"ab"},
      {u"abc", 1, 5, u"bc"},
      {u"abc", -1, 2, u"ab"},
      {u"abc", 3, 1, u""},
      {u"abc", 7, 1, u""},
      {u"abc", 1, -1, u""},
      {u"lg", 2, 1, u""},
      {u"abc", -5, 100, u"abc"},
      {u"", 0, 1, u""},
      {u"abc", 1, 0, u""},
      {u"abc", 2147483647, 2147483647, u""},
      {u"abc", 1, 2147483647, u"bc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Substr(c.s, c.i, c.n), c.out) << Narrow(c.s) << " " << c.i << " " << c.n;
  }
}

TEST(SubstrFrom, TailFromIndex) {
  EXPECT_EQ(SubstrFrom(u"lg3", 2), u"3");
  EXPECT_EQ(SubstrFrom(u"lg3", 0), u"lg3");
  EXPECT_EQ(SubstrFrom(u"lg3", 3), u"");
  EXPECT_EQ(SubstrFrom(u"lg3", 9), u"");
  // A negative index gives the whole text; it does not count from the end.
  EXPECT_EQ(SubstrFrom(u"lg3", -2), u"lg3");
}

TEST(StripSpaces, DropsBlanksIdeographicSpacesAndControls) {
  EXPECT_EQ(StripSpaces(u"\u3000a b\tc"), u"abc");
  EXPECT_EQ(StripSpaces(u" \u3000\t \u3000"), u"");
  // A \x escape takes in every hexadecimal digit that follows, so the characters after each one
  // here are chosen not to be such digits.
  EXPECT_EQ(StripSpaces(u"\x01x\x1fy\x7f!"), u"xy\x7f!");  // DEL is not below U+0020
  // U+3001 comes right after the ideographic space, and U+00A0 is the no-break space; both must
  // stay.
  EXPECT_EQ(StripSpaces(u"\u3001\u00a0"), u"\u3001\u00a0");
}

// ---- Character tests --------------------------------------------------------------

TEST(CharacterTests, HalfWidthRanges) {
  // Both ranges are tested at their first and last unit and at the units just outside: U+001F and
  // U+007F, U+FF60 and U+FFA0.
  const struct {
    char16_t c;
    bool half;
  } cases[] = {
      {u' ', true},    {u'~', true},    {u'A', true},    {0x007F, false}, {0x001F, false},
      {u'\t', false},  {0xFF61, true},  {0xFF9F, true},  {0xFF60, false}, {0xFFA0, false},
      {0x3042, false}, {0xFF21, false}, {0x00A0, false}, {0xD800, false},
  };
  for (const auto& c : cases) {
    // The cast makes the message show the unit's number, in hexadecimal, instead of treating it as
    // a character.
    EXPECT_EQ(IsHalfWidthUnit(c.c), c.half) << std::hex << int(c.c);
    EXPECT_EQ(IsHalfWidthChar(std::u16string(1, c.c)), c.half) << std::hex << int(c.c);
  }
  EXPECT_FALSE(IsHalfWidthChar(u""));
}

TEST(CharacterTests, SurrogateKinds) {
  // The rows sit on either side of each border: D7FF and D800, DBFF and DC00, DFFF and E000.
  const struct {
    char16_t c;
    int kind;
  } cases[] = {
      {u'a', 0},   {0xD7FF, 0}, {0xD800, 1}, {0xDBFF, 1},
      {0xDC00, 2}, {0xDFFF, 2}, {0xE000, 0}, {0xFFFF, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SurrogateKindOf(c.c), c.kind) << std::hex << int(c.c);
    EXPECT_EQ(SurrogateKind(std::u16string(1, c.c)), c.kind) << std::hex << int(c.c);
  }
  EXPECT_EQ(SurrogateKind(u""), 0);
  const std::u16string pair = u"\U0001F600";
  EXPECT_EQ(SurrogateKind(pair), 1);  // looks at the first unit only
}

// ---- Files ------------------------------------------------------------------------

TEST(FileHelpers, EmptyNameIsNeitherFoundNorDeleted) {
  EXPECT_FALSE(FileExistsSafe(u""));
  EXPECT_FALSE(DeleteFileSafe(u""));
}

TEST(FileHelpers, FindAndDeleteFilesButNotFolders) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "myfunc_file_helpers_test";
  // Does not fail when the folder is still there from an interrupted run.
  fs::create_directories(dir);
  const fs::path file = dir / "JWC_TEMP.TXT";
  {
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    // Ends the test on failure, since fclose must not be given a null pointer. An empty file is
    // enough for the checks below.
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }

  EXPECT_TRUE(FileExistsSafe(file.u16string()));
  EXPECT_FALSE(FileExistsSafe(dir.u16string()));
  // The folder still holds the file here, and the next check needs both to have survived this
  // call.
  EXPECT_FALSE(DeleteFileSafe(dir.u16string()));
  EXPECT_TRUE(DeleteFileSafe(file.u16string()));
  EXPECT_FALSE(FileExistsSafe(file.u16string()));
  EXPECT_FALSE(DeleteFileSafe(file.u16string()));  // already gone
  // The parent folder is missing too; that must also come back as false and not as an exception.
  EXPECT_FALSE(DeleteFileSafe((dir / "missing" / "x.txt").u16string()));
  fs::remove_all(dir);
}

// ---- Colours ----------------------------------------------------------------------

TEST(MakeRGB, ComposesAndSpills) {
  EXPECT_EQ(MakeRGB(0, 0, 0), 0);
  EXPECT_EQ(MakeRGB(255, 0, 0), 0x0000FF);
  EXPECT_EQ(MakeRGB(0, 255, 0), 0x00FF00);
  EXPECT_EQ(MakeRGB(0, 0, 255), 0xFF0000);
  // Red is the lowest byte and blue the third, so the hexadecimal number reads blue, green, red.
  EXPECT_EQ(MakeRGB(0x12, 0x34, 0x56), 0x563412);
  EXPECT_EQ(MakeRGB(256, 0, 0), 0x000100);  // spills into green
  EXPECT_EQ(MakeRGB(-1, 0, 0), -1);
  EXPECT_EQ(MakeRGB(0, 0, 0x8000), std::numeric_limits<int>::min());  // wraps, no overflow
}

// ---- Escape key -------------------------------------------------------------------

bool g_held = false;
// A plain function, because the probe is installed by its address; the test steers the answer
// through g_held.
bool FakeProbe() {
  return g_held;
}

TEST(EscapePressed, AsksTheInstalledProbe) {
  const EscapeProbe before = SetEscapeProbe(&FakeProbe);
  // g_held changes while the probe stays installed, so the two answers show that the probe is
  // asked again on each call.
  g_held = true;
  EXPECT_TRUE(EscapePressed());
  g_held = false;
  EXPECT_FALSE(EscapePressed());
  // Puts the former probe back and checks that the one replaced is returned. The expectations
  // above do not end the test when they fail, so this line is still reached.
  EXPECT_EQ(SetEscapeProbe(before), &FakeProbe);
}

}  // namespace
