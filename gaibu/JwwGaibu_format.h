// The exchange format's rules, each kept once: text keywords, tolerances, what makes a
// solid or a mark, the measured length of a dimension, the sizes of character kinds and
// the layout of a line of numbers. The reader, the writer, re-emission and editing all
// ask here. Internal to the library: not installed.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"

namespace JwwGaibu::Format {

// ---- Text keywords -------------------------------------------------------------------

// Keyword of each text variant, by variant number.
inline constexpr std::u16string_view kTextKeywords[10] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                         u"cp", u"ct", u"ck", u"cz", u"c2"};
// The variant of a dimension's text ("cs").
inline constexpr int kDimTextVariant = 2;

// Keyword of text variant no; anything outside 1..9 writes as variant 0.
constexpr std::u16string_view TextKeyword(int no) {
  return (no >= 1 && no <= 9) ? kTextKeywords[no] : kTextKeywords[0];
}

// Variant of a text keyword, or -1 when the token is none.
inline int TextVariant(std::u16string_view token) {
  if (token.size() != 2 || token[0] != u'c') return -1;
  for (int i = 0; i < 10; ++i)
    if (token == kTextKeywords[i]) return i;
  return -1;
}

// ---- Tolerances ----------------------------------------------------------------------
// Everything the commands and the adders test is measured against 1e-10.

// Both coordinates differ by less than the tolerance.
inline bool Coincide(double x1, double y1, double x2, double y2) {
  return MyFunc::BelowTol10(std::fabs(x1 - x2)) && MyFunc::BelowTol10(std::fabs(y1 - y2));
}

// A flatness, factor or vector component within the tolerance of zero.
inline bool NearZero(double v) {
  return MyFunc::BelowTol10(std::fabs(v));
}

inline bool NullVector(double x, double y) {
  return NearZero(x) && NearZero(y);
}

// A radius or size above the tolerance (so never a negative one).
inline bool PositiveRadius(double r) {
  return !MyFunc::BelowTol10(r);
}

// A circle part that can be drawn: a radius above the tolerance and a flatness away from 0.
inline bool ProperCurve(double r, double h) {
  return PositiveRadius(r) && !NearZero(h);
}

// A ring's inner radius: above the tolerance and at least the tolerance below the outer
// one. r - ri is exact wherever it is near the tolerance (the two are then within a factor
// of two of each other), so the comparison is exact.
inline bool RingFits(double r, double ri) {
  return PositiveRadius(ri) && !MyFunc::BelowTol10(r - ri);
}

// A text that holds nothing but spaces and control characters.
inline bool Blank(const std::u16string& s) {
  return MyFunc::StripSpaces(s).empty();
}

// ---- Solids ----------------------------------------------------------------------------

// What a four-corner solid becomes: nothing (n = 0), the three-corner solid of corners
// c[0], c[1], c[2] (n = 3), or itself (n = 4, c = 0 1 2 3). Corners are numbered from 0.
struct SolidCorners {
  int n;
  int c[4];
};

// The first coinciding pair of corners decides, tested in the order 1-2, 1-3, 1-4, 2-3,
// 2-4, 3-4; a three-corner result still has to pass the three-corner tests.
inline SolidCorners ReduceSolid4(const double (&x)[4], const double (&y)[4]) {
  auto same = [&](int a, int b) { return Coincide(x[a], y[a], x[b], y[b]); };
  if (same(0, 1)) return {3, {0, 2, 3, 0}};
  if (same(0, 2)) return {0, {}};
  if (same(0, 3)) return {3, {0, 1, 2, 0}};
  if (same(1, 2)) return {3, {0, 1, 3, 0}};
  if (same(1, 3)) return {0, {}};
  if (same(2, 3)) return {3, {0, 1, 2, 0}};
  return {4, {0, 1, 2, 3}};
}

// No two of the three corners coincide (three distinct corners in a row are fine).
inline bool ProperSolid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  return !Coincide(x1, y1, x2, y2) && !Coincide(x2, y2, x3, y3) && !Coincide(x3, y3, x1, y1);
}

// The codes a circular solid ("sc") and a circular solid of kind 13 ("se") accept.
inline bool SolidCCode(int cod) {
  return cod == 100 || cod == 5 || cod == 0 || cod == -1;
}
inline bool SolidDCode(int cod) {
  return cod == 100 || cod == 0;
}

// ---- Marks -----------------------------------------------------------------------------

// A code outside -7..11 is the default mark, -3.
constexpr int MarkCode(int cod) {
  return (cod < -7 || cod > 11) ? -3 : cod;
}
// A size factor near zero draws at size 1.
inline double MarkScale(double bai) {
  return NearZero(bai) ? 1.0 : bai;
}

// ---- Dimensions ------------------------------------------------------------------------

// The length of a dimension line, rounded half up to ten decimals (the text of a dimension
// sent or added without one). Where the scaled value has no room the rounding is moot and
// the plain distance stands; a line longer than the largest double measures infinite.
inline double MeasuredLength(double x1, double y1, double x2, double y2) {
  const double d = MyFunc::PointDistance(x1, y1, x2, y2);
  const long double q = std::trunc(static_cast<long double>(d) / 1e-10L + 0.5L);
  const double v = static_cast<double>(q * 1e-10L);
  return std::isfinite(v) ? v : d;
}

// ---- Character kinds -------------------------------------------------------------------

// Size and colour of a text: width, height, spacing, colour number.
struct KindSize {
  double w, h, d;
  int c;
};

// Kinds 1..10 take their entry of the table; any other kind is free size.
constexpr bool StandardKind(int kind) {
  return kind >= 1 && kind <= 10;
}

// Gives the text character kind `kind`: its size and colour from the table for a standard
// kind, `free` for any other.
inline void SetTextKind(TJwwEntText& t, const std::array<TJwwMojisyu, 11>& table, int kind,
                        const KindSize& free) {
  t.cn = kind;
  if (StandardKind(kind)) {
    const TJwwMojisyu& k = table[static_cast<std::size_t>(kind)];
    t.mw = k.W, t.mh = k.H, t.md = k.D, t.att.Col = k.C;
  } else {
    t.mw = free.w, t.mh = free.h, t.md = free.d, t.att.Col = free.c;
  }
}

// ---- Lines of numbers ------------------------------------------------------------------

// A keyword, then the numbers in the writer's format, each after one blank (no blank
// before the first when the keyword is empty). Out is a string of any code unit; the
// keyword is given as a range of units.
template <class Out, class It>
void AppendNumbersLine(Out& out, It kwFirst, It kwLast, const double* v, int n) {
  const std::size_t start = out.size();
  out.append(kwFirst, kwLast);
  for (int k = 0; k < n; ++k) {
    if (out.size() != start) out.push_back(static_cast<typename Out::value_type>(' '));
    MyFunc::AppendFloatText(out, v[k]);
  }
}

template <class Out>
void AppendNumbersLine(Out& out, std::u16string_view keyword, const double* v, int n) {
  AppendNumbersLine(out, keyword.begin(), keyword.end(), v, n);
}

}  // namespace JwwGaibu::Format
