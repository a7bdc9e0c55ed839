// The exchange format's rules, each kept once: every keyword, the numbers carried in a
// keyword's own token, tolerances, the corners a solid keeps as read and as sent, marks,
// the measured length of a dimension, the sizes of character kinds and the layout of a
// line of numbers. The reader, the writer, re-emission and editing all ask here; tools
// that read the file as bytes may take the keywords too. Internal to the library: not
// installed.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"

namespace JwwGaibu::Format {

// ---- Keywords --------------------------------------------------------------------------

// A keyword of the exchange file. Keywords are ASCII, so each is kept in both code units:
// UTF-16 for the library, bytes for a tool that reads the file as bytes.
class Keyword {
 public:
  template <std::size_t N>
  consteval Keyword(const char (&s)[N]) : n_(N - 1) {
    static_assert(N - 1 <= kMaxLength, "keyword too long");
    for (std::size_t i = 0; i + 1 < N; ++i) {
      if (static_cast<unsigned char>(s[i]) >= 0x80) throw "keywords are ASCII";
      bytes_[i] = s[i];
      text_[i] = static_cast<char16_t>(s[i]);
    }
  }
  constexpr std::u16string_view text() const { return {text_, n_}; }
  constexpr std::string_view bytes() const { return {bytes_, n_}; }
  constexpr operator std::u16string_view() const { return text(); }
  friend constexpr bool operator==(const Keyword& k, std::u16string_view t) {
    return k.text() == t;
  }
  friend constexpr bool operator==(const Keyword& k, std::string_view t) { return k.bytes() == t; }
  // Whether a token begins with the keyword (the lines that carry a number or a name in
  // the keyword's own token: "lg3", "lc10", "hp5ln", "cn$name").
  constexpr bool StartOf(std::u16string_view t) const { return t.substr(0, n_) == text(); }
  constexpr bool StartOf(std::string_view t) const { return t.substr(0, n_) == bytes(); }

 private:
  static constexpr std::size_t kMaxLength = 7;
  char bytes_[kMaxLength + 1]{};
  char16_t text_[kMaxLength + 1]{};
  std::size_t n_;
};

// Header lines, from the host.
inline constexpr Keyword kDrawingFile{"file="};  // the drawing's name follows in the token
inline constexpr Keyword kPaperUnits{"bz"};      // coordinates in paper units (also sent back)
inline constexpr Keyword kAxisAngle{"hk"};
inline constexpr Keyword kGroupScales{"hs"};
inline constexpr Keyword kDrawingSize{"hzs"};
// Widths, heights, spacings and colours of character kinds 1..10: "hc" and one letter.
inline constexpr Keyword kKindWidths{"hcw"};
inline constexpr Keyword kKindHeights{"hch"};
inline constexpr Keyword kKindSpacings{"hcd"};
inline constexpr Keyword kKindColours{"hcc"};
inline constexpr Keyword kArea{"hn"};  // also sent back by S_Area
inline constexpr Keyword kColourTable{"hrgb"};
// An indicated point: "hp", its number, then one of kPointSuffixes (or none); and the
// indicated point an entity was picked with: "hhp", its number, then ln, ci or ch.
inline constexpr Keyword kIndPoint{"hp"};
inline constexpr Keyword kPickedPoint{"hhp"};
inline constexpr std::array<Keyword, 4> kPointSuffixes{{"-", "ln", "ci", "ch"}};

// Lines of the answer only.
inline constexpr Keyword kNoAnswer{"hq"};  // the whole answer of a run that sends nothing
inline constexpr Keyword kComment{"h#"};   // the text after it is shown to the user
// Control lines of an answer, carried out by the host rather than drawn.
inline constexpr Keyword kEraseSelection{"hd"};  // erase what the host passed
inline constexpr Keyword kError{"he"};   // an error text; the rest of the answer is not done
inline constexpr Keyword kRepeat{"hr"};  // run the same transform again
inline constexpr Keyword kChain{"h/"};   // go on to the transform named after it

// Attribute lines. A layer group or layer is one hexadecimal digit after its keyword; the
// others take a decimal number.
inline constexpr Keyword kLayerGroup{"lg"};
inline constexpr Keyword kLayer{"ly"};
inline constexpr Keyword kLayerGroupName{"lgn"};
inline constexpr Keyword kLayerName{"lyn"};
inline constexpr Keyword kColour{"lc"};
inline constexpr Keyword kLineType{"lt"};
inline constexpr Keyword kWidth{"lw"};
inline constexpr Keyword kTextKind{"cn"};  // "cn0" is followed by the free size and colour
inline constexpr Keyword kSpacingKind{"cc"};
inline constexpr Keyword kPointColour{"pn"};
// The font: "cn$" and its name in one token. It is sent as cn"$name: the quote keeps a
// name with blanks in one token, and the reader drops it.
inline constexpr Keyword kFont{"cn$"};
// Attribute marks "z1".."z5" of the next entity.
inline constexpr Keyword kAttrMark{"z"};
// Line colour 10 is the solid's own RGB colour; "lc10" is followed by that colour.
inline constexpr int kSolidColourNo = 10;

// Entity lines, and the lines that open and close a polyline and open a dimension (whose
// line and text follow).
inline constexpr Keyword kPolyline{"pl"};
inline constexpr Keyword kPolylineEnd{"#"};
inline constexpr Keyword kDimension{"msg"};
inline constexpr Keyword kCircle{"ci"};  // a circle with three numbers, an arc with seven
inline constexpr Keyword kPoint{"pt"};   // a point with two numbers, a mark with five
inline constexpr Keyword kBlock{"BL"};
inline constexpr Keyword kSolid{"sl"};  // two, three or four corners
inline constexpr Keyword kSolidC{"sc"};
inline constexpr Keyword kSolidD{"se"};
inline constexpr Keyword kSolidO{"so"};
inline constexpr Keyword kSolidG{"sg"};
// A line segment has no keyword: four numbers.

// Keyword of each text variant, by variant number.
inline constexpr std::array<Keyword, 10> kTextKeywords{
    {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"}};
// The variant of a dimension's text ("cs").
inline constexpr int kDimTextVariant = 2;

// Every keyword that begins an entity's own line.
inline constexpr std::array<Keyword, 18> kEntityKeywords{
    {kCircle, kTextKeywords[0], kTextKeywords[1], kTextKeywords[2], kTextKeywords[3],
     kTextKeywords[4], kTextKeywords[5], kTextKeywords[6], kTextKeywords[7], kTextKeywords[8],
     kTextKeywords[9], kPoint, kBlock, kSolid, kSolidC, kSolidD, kSolidO, kSolidG}};

// Keyword of text variant no; anything outside 1..9 writes as variant 0.
constexpr std::u16string_view TextKeyword(int no) {
  return (no >= 1 && no <= 9) ? kTextKeywords[no].text() : kTextKeywords[0].text();
}

// Variant of a text keyword, or -1 when the token is none.
inline int TextVariant(std::u16string_view token) {
  if (token.size() != 2 || token[0] != u'c') return -1;
  for (int i = 0; i < 10; ++i)
    if (token == kTextKeywords[i]) return i;
  return -1;
}

// ---- Numbers in a keyword's token ---------------------------------------------------

// The layer group or layer of an "lg" or "ly" line: the one hexadecimal digit after the
// keyword; anything else is 0.
constexpr int LayerDigit(std::u16string_view token) {
  static_assert(kLayerGroup.text().size() == kLayer.text().size());
  constexpr std::size_t at = kLayerGroup.text().size();
  if (token.size() <= at) return 0;
  const char16_t c = token[at];
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

// A layer group or layer as sent: upper-case hexadecimal without prefix or leading zeros;
// a negative value as the eight digits of its 32-bit two's complement.
inline void AppendLayerNumber(std::u16string& out, int v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  char16_t buf[8];
  int n = 0;
  do {
    const unsigned d = u & 0xFu;
    buf[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'A' + (d - 10));
    u >>= 4;
  } while (u != 0);
  while (n > 0) out.push_back(buf[--n]);
}

// The font line as sent: cn"$ and the name (see kFont).
inline std::u16string FontLine(std::u16string_view name) {
  const std::u16string_view kw = kFont;
  std::u16string line;
  line.reserve(kw.size() + 1 + name.size());
  line.append(kw.substr(0, 2)).append(u"\"").append(kw.substr(2)).append(name);
  return line;
}

// The spacing kind of "cc": 0..8; anything else is 0.
constexpr int SpacingKind(int n) {
  return (n < 0 || n > 8) ? 0 : n;
}

// The attribute bits an entity keeps of 1, 2, 4, 8 and 16: "z5" (16) overrides "z4" (8).
constexpr int AttrBits(int att) {
  int a = att & (1 | 2 | 4 | 16);
  if ((att & 8) != 0 && (att & 16) == 0) a |= 8;
  return a;
}

// The attribute mark of bit k (0..4): "z1".."z5". Whether a token is one: its bit, or -1.
inline std::u16string AttrMark(int k) {
  std::u16string s(kAttrMark.text());
  s.push_back(static_cast<char16_t>(u'1' + k));
  return s;
}
constexpr int AttrMarkBit(std::u16string_view token) {
  if (token.size() != 2 || token[0] != kAttrMark.text()[0]) return -1;
  if (token[1] < u'1' || token[1] > u'5') return -1;
  return token[1] - u'1';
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

// The corners a solid keeps: none (n = 0), or c[0..n-1] of its corners, numbered from 0.
struct SolidCorners {
  int n;
  int c[4];
};

// What a four-corner solid sent or added becomes: nothing, the three-corner solid of
// corners c[0], c[1], c[2], or itself. The first coinciding pair of corners decides, tested
// in the order 1-2, 1-3, 1-4, 2-3, 2-4, 3-4; a three-corner result still has to pass the
// three-corner tests.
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

// A solid as read: corners within 1e-12 of each other are one point (a rule of its own,
// apart from the 1e-10 of what is sent or added), and such a solid is read as one of
// fewer corners: 2, 3 or 4 of them.
inline bool SamePointAsRead(double px, double py, double qx, double qy) {
  return MyFunc::BelowTol12(std::fabs(px - qx)) && MyFunc::BelowTol12(std::fabs(py - qy));
}

// Three corners, two of them the same point: a two-corner solid (P1 = P3 is not tested).
inline SolidCorners ReadSolid3(const double (&x)[4], const double (&y)[4]) {
  auto same = [&](int a, int b) { return SamePointAsRead(x[a], y[a], x[b], y[b]); };
  if (same(0, 1)) return {2, {0, 2, 0, 0}};
  if (same(1, 2)) return {2, {0, 1, 0, 0}};
  return {3, {0, 1, 2, 0}};
}

// Four corners, some of them the same point: fewer corners.
inline SolidCorners ReadSolid4(const double (&x)[4], const double (&y)[4]) {
  auto same = [&](int a, int b) { return SamePointAsRead(x[a], y[a], x[b], y[b]); };
  const bool s12 = same(0, 1), s13 = same(0, 2), s23 = same(1, 2), s24 = same(1, 3);
  const bool s34 = same(2, 3), s14 = same(0, 3);
  if (s12 && s13) return {2, {0, 3, 0, 0}};
  if (s23 && s24) return {2, {0, 1, 0, 0}};
  if (s12 && s34) return {2, {0, 2, 0, 0}};
  if (s14 || s24 || s34) return {3, {0, 1, 2, 0}};
  if (s13 || s23) return {3, {0, 1, 3, 0}};
  if (s12) return {3, {0, 2, 3, 0}};
  return {4, {0, 1, 2, 3}};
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

// Appends bytes of ASCII to a string of any code unit.
inline void AppendAscii(std::string& out, const char* text, std::size_t n) {
  out.append(text, n);
}
inline void AppendAscii(std::u16string& out, const char* text, std::size_t n) {
  const std::size_t start = out.size();
  out.resize(start + n);
  for (std::size_t k = 0; k < n; ++k) out[start + k] = static_cast<char16_t>(text[k]);
}

// A keyword, then the numbers in the writer's format, each after one blank (no blank
// before the first when the keyword is empty). Out is a string of any code unit; the
// keyword is given as a range of units. The numbers are laid out in a buffer and appended
// together: one copy a line rather than one a number (a call into the C runtime each, and
// under Wine a slow one).
template <class Out, class It>
void AppendNumbersLine(Out& out, It kwFirst, It kwLast, const double* v, int n) {
  const std::size_t start = out.size();
  out.append(kwFirst, kwLast);
  bool blank = out.size() != start;
  char text[8 * MyFunc::kFloatCharsRoom];
  std::size_t used = 0;
  for (int k = 0; k < n; ++k) {
    if (used + 1 + MyFunc::kFloatCharsRoom > sizeof text) {
      AppendAscii(out, text, used);
      used = 0;
    }
    if (blank) text[used++] = ' ';
    blank = true;
    used += MyFunc::FloatChars(v[k], text + used);
  }
  AppendAscii(out, text, used);
}

template <class Out>
void AppendNumbersLine(Out& out, std::u16string_view keyword, const double* v, int n) {
  AppendNumbersLine(out, keyword.begin(), keyword.end(), v, n);
}

}  // namespace JwwGaibu::Format
