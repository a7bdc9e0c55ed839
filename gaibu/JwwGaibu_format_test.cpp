// Tests of the exchange format's shared rules, as tables of cases.
#include "gaibu/JwwGaibu_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu_testaccess.h"

namespace JwwGaibu::Format {
namespace {

// Inputs worked out by hand go through the free functions of the Format namespace, and the results
// are compared with literal expectations; loops over cases stream the input so that a failure
// names it. The entity keyword test goes further and runs a TJGdata both ways, parsing lines and
// sending commands, so that the keyword table is held against the reader and the writer. Limits
// are probed with values on both sides, some one representable double apart, which pins whether a
// comparison includes its bound. The tests share only this constant, so they can run in any order.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Format, TextKeywordsReadBackAsTheirVariant) {
  const std::u16string_view want[10] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                        u"cp", u"ct", u"ck", u"cz", u"c2"};
  for (int no = 0; no <= 9; ++no) {
    EXPECT_EQ(TextKeyword(no), want[no]) << no;
    EXPECT_EQ(TextVariant(want[no]), no) << no;
  }
  // Numbers outside the table fall back to variant 0 instead of indexing past its ten entries.
  for (int no : {-1, 10, 1000}) EXPECT_EQ(TextKeyword(no), u"ch") << no;
  EXPECT_EQ(TextKeyword(kDimTextVariant), u"cs");
  // Near misses: "ci", "cn" and "cc" have the right length and first letter but belong to other
  // lines, "chx" fails on length, and "CH" shows that case counts.
  for (std::u16string_view t : {u"", u"c", u"ci", u"cn", u"cc", u"chx", u"CH", u"xh"})
    EXPECT_EQ(TextVariant(t), -1) << std::string(t.begin(), t.end());
}

// A tool that reads the file as bytes uses the same table, at compile time.
static_assert(kEntityKeywords[0].bytes() == std::string_view("ci"));
static_assert(kFont.StartOf(std::string_view("cn$MS Gothic")));
// The reverse does not hold: "lg" also starts every "lgn" token, so code that goes by prefixes
// must tell the longer keyword apart.
static_assert(!kLayerGroupName.StartOf(std::u16string_view(u"lg3")));

// The entity keywords are exactly the lines that make an entity when read, and the lines
// the entity commands send begin with one of them (or are a segment's four numbers).
TEST(Format, EntityKeywordsAreTheLinesThatMakeAnEntity) {
  // A fresh object for each keyword makes EntN count this one line alone. Eight numbers are enough
  // for the longest numeric form, a solid of four corners.
  auto entities = [](std::u16string_view keyword) {
    TJGdata g;
    TJGdataTestAccess(g).ParseTempLine(std::u16string(keyword) + u" 1 2 3 4 5 6 7 8");
    return g.EntN;
  };
  for (const Keyword& k : kEntityKeywords) {
    const std::u16string_view t = k.text();
    // The constructor fills the byte and UTF-16 arrays separately, so their agreement is checked
    // here.
    EXPECT_EQ(k.bytes(), std::string(t.begin(), t.end()));
    EXPECT_EQ(entities(k), 1) << k.bytes();
  }
  // These lines set attributes or header values, or are only one part of a polyline or dimension,
  // so a single one must leave the entity count at zero.
  for (const Keyword& k :
       {kDimension, kPolyline, kPolylineEnd, kLayerGroup, kLayer, kColour, kLineType, kWidth,
        kTextKind, kSpacingKind, kPointColour, kArea, kIndPoint, kPickedPoint, kPaperUnits})
    EXPECT_EQ(entities(k), 0) << k.bytes();

  TJGdata g;
  // The order of the calls below is the order of the expected heads; reordering or adding a
  // command means changing the list too.
  g.S_Init();
  g.S_Circle(0, 0, 1);
  g.S_Arc(0, 0, 1, 0, 90, 1, 0);
  g.S_Text(3, 0, 0, 1, 0, u"t");
  g.S_Ten(1, 1);
  g.S_Mark(1, 1, 1, 0, 2);
  g.S_Solid3(0, 0, 1, 0, 1, 1);
  g.S_SolidC(0, 0, 1, 1, 0, 0, 360, 0);
  g.S_SolidD(0, 0, 1, 1, 0, 0, 360, 0);
  g.S_SolidO(0, 0, 2, 1, 0, 0, 360, 1);
  g.S_SolidG(0, 0, 2, 1, 0, 0, 360, 1);
  g.S_Dim(0, 0, 1, 0, 0, 1, 1, 0, u"d");
  std::vector<std::u16string> heads;
  for (int i = 0; i < g.t_MemN; ++i) {
    const std::u16string line = g.t_Mem[i];
    // With no blank in the line, find gives npos and substr keeps the whole line as its head.
    heads.push_back(line.substr(0, line.find(u' ')));
  }
  // Eleven commands give thirteen heads, because the dimension sends three lines: "msg", its
  // segment, whose head is the first coordinate "0", and its text as "cs".
  const std::vector<std::u16string> want = {u"ci", u"ci", u"cr", u"pt",  u"pt", u"sl", u"sc",
                                            u"se", u"so", u"sg", u"msg", u"0",  u"cs"};
  EXPECT_EQ(heads, want);
  for (const std::u16string& h : heads)
    EXPECT_TRUE(h == kDimension || h == u"0" ||
                std::find(kEntityKeywords.begin(), kEntityKeywords.end(), h) !=
                    kEntityKeywords.end())
        << std::string(h.begin(), h.end());
}

TEST(Format, LayerNumbersAreOneHexDigitReadAndHexSent) {
  struct Case {
    int v;
    std::u16string_view sent;
  };
  // Digits are produced from the low end and then reversed: 16 yields 0, then 1, and is sent as
  // "10". A negative value goes through its unsigned 32-bit form, so -1 gives eight F digits.
  for (const Case& c : std::vector<Case>{
           {0, u"0"}, {9, u"9"}, {10, u"A"}, {15, u"F"}, {16, u"10"}, {-1, u"FFFFFFFF"}}) {
    std::u16string s(kLayerGroup);
    AppendLayerNumber(s, c.v);
    EXPECT_EQ(s.substr(2), c.sent) << c.v;
    // Only 0..15 survive a round trip, since the reader takes a single digit: "lg10" would read
    // back as 1.
    if (c.v >= 0 && c.v <= 15) {
      EXPECT_EQ(LayerDigit(s), c.v);
    }
  }
  EXPECT_EQ(LayerDigit(u"lyb"), 11);
  EXPECT_EQ(LayerDigit(u"lg"), 0);
  EXPECT_EQ(LayerDigit(u"lgG"), 0);
}

TEST(Format, AttributeMarksAndSpacingKinds) {
  EXPECT_EQ(AttrBits(31), 1 | 2 | 4 | 16);  // "z5" overrides "z4"
  EXPECT_EQ(AttrBits(8), 8);
  // Bit 32 lies outside the five marks and is dropped.
  EXPECT_EQ(AttrBits(32 | 1), 1);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(AttrMarkBit(AttrMark(k)), k);
  for (std::u16string_view t : {u"z0", u"z6", u"z", u"z11", u"Z1"}) EXPECT_EQ(AttrMarkBit(t), -1);
  for (int n = -2; n <= 10; ++n) EXPECT_EQ(SpacingKind(n), n >= 0 && n <= 8 ? n : 0) << n;
  EXPECT_EQ(FontLine(u"MS Gothic"), u"cn\"$MS Gothic");
}

TEST(Format, TolerancePredicates) {
  // The largest double under the tolerance: it must count as coinciding while the tolerance itself
  // must not, so the comparison is strict.
  const double tol = 1e-10, below = std::nextafter(tol, 0.0);
  struct Pair {
    double dx, dy;
    bool coincide;
  };
  for (const Pair& c : std::vector<Pair>{{0, 0, true},
                                         {5e-11, -5e-11, true},
                                         {below, below, true},
                                         {tol, 0, false},
                                         {0, 2e-10, false},
                                         {kInf, 0, false}}) {
    EXPECT_EQ(Coincide(0, 0, c.dx, c.dy), c.coincide) << c.dx << " " << c.dy;
  }
  struct Radius {
    double r;
    bool positive, nearZero;
  };
  // The row for -1 separates the two predicates: PositiveRadius compares the signed value, so any
  // negative radius fails, while NearZero takes the magnitude and finds 1 far from zero.
  for (const Radius& c : std::vector<Radius>{{0, false, true},
                                             {-1, false, false},
                                             {-5e-11, false, true},
                                             {5e-11, false, true},
                                             {below, false, true},
                                             {tol, true, false},
                                             {2e-10, true, false}}) {
    EXPECT_EQ(PositiveRadius(c.r), c.positive) << c.r;
    EXPECT_EQ(NearZero(c.r), c.nearZero) << c.r;
  }
  EXPECT_TRUE(NullVector(5e-11, -5e-11));
  EXPECT_FALSE(NullVector(0, 2e-10));
  EXPECT_TRUE(ProperCurve(1, -1));
  EXPECT_FALSE(ProperCurve(1, 5e-11));
  EXPECT_FALSE(ProperCurve(5e-11, 1));
  struct Ring {
    double r, ri;
    bool fits;
  };
  // An inner radius of 11 fails because 10 - 11 is negative and so below the tolerance; 0 and
  // 5e-11 fail earlier, on the inner radius itself.
  for (const Ring& c : std::vector<Ring>{{10, 5, true},
                                         {10, 10 - 2e-10, true},
                                         {10, 10 - 5e-11, false},
                                         {10, 10, false},
                                         {10, 11, false},
                                         {10, 0, false},
                                         {10, 5e-11, false}})
    EXPECT_EQ(RingFits(c.r, c.ri), c.fits) << c.r << " " << c.ri;
  EXPECT_TRUE(Blank(u" \u3000\t "));
  EXPECT_TRUE(Blank(u""));
  EXPECT_FALSE(Blank(u" a "));
}

TEST(Format, FourCornerSolidsReduceByTheFirstCoincidingPair) {
  // Corners numbered from 0; "same" lists the pairs made to coincide.
  struct Case {
    const char* same;
    int n;
    int c[3];
  };
  // In "01 23" both pairs coincide but 0-1 is tested first, giving corners 0, 2, 3. Corners 2 and
  // 3 of that result still coincide, which is why the three-corner test must follow. A coinciding
  // diagonal, "02" or "13", leaves nothing.
  const std::vector<Case> cases = {
      {"", 4, {0, 1, 2}},   {"01", 3, {0, 2, 3}},    {"02", 0, {}},
      {"03", 3, {0, 1, 2}}, {"12", 3, {0, 1, 3}},    {"13", 0, {}},
      {"23", 3, {0, 1, 2}}, {"01 23", 3, {0, 2, 3}}, {"03 12", 3, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    double x[4] = {0, 10, 20, 30}, y[4] = {0, 1, 5, 2};
    // Pairs are two digits parted by a blank: a step of 3 skips the blank, and after the last pair
    // a step of 2 lands on the terminator.
    for (const char* p = c.same; *p; p += (p[2] ? 3 : 2)) {
      const int a = p[0] - '0', b = p[1] - '0';
      // Half the 1e-10 tolerance, so the corners coincide without being equal.
      x[b] = x[a] + 5e-11;
      y[b] = y[a];
    }
    const SolidCorners r = ReduceSolid4(x, y);
    EXPECT_EQ(r.n, c.n) << c.same;
    if (r.n == 3)
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.c[k], c.c[k]) << c.same << " " << k;
      }
  }
  EXPECT_TRUE(ProperSolid3(0, 0, 1, 0, 2, 0));  // in a row, but distinct
  EXPECT_FALSE(ProperSolid3(0, 0, 1, 1, 0, 5e-11));
}

// As read, corners within 1e-12 are one point (not the 1e-10 of what is sent).
TEST(Format, SolidsAsReadJoinCornersWithinTheReadTolerance) {
  struct Case {
    const char* same;  // pairs of corners made to coincide
    int corners, n;
    int c[4];
  };
  // The same pair can give another result than in ReduceSolid4: "02" of four corners keeps 0, 1, 3
  // here instead of nothing. With three corners "02" stays a three-corner solid, as that pair is
  // not tested.
  const std::vector<Case> cases = {
      {"", 3, 3, {0, 1, 2}},   {"01", 3, 2, {0, 2}},     {"12", 3, 2, {0, 1}},
      {"02", 3, 3, {0, 1, 2}}, {"", 4, 4, {0, 1, 2, 3}}, {"01 02", 4, 2, {0, 3}},
      {"12 13", 4, 2, {0, 1}}, {"01 23", 4, 2, {0, 2}},  {"03", 4, 3, {0, 1, 2}},
      {"13", 4, 3, {0, 1, 2}}, {"23", 4, 3, {0, 1, 2}},  {"02", 4, 3, {0, 1, 3}},
      {"12", 4, 3, {0, 1, 3}}, {"01", 4, 3, {0, 2, 3}},
  };
  // The read tolerance includes its bound, unlike the 1e-10 one: a gap of exactly 1e-12 joins, and
  // the next double above it does not.
  for (const double gap : {1e-12, std::nextafter(1e-12, 1.0)}) {
    const bool joined = gap <= 1e-12;
    for (const Case& c : cases) {
      if (!joined && std::string_view(c.same).size() > 2) continue;  // pairs would coincide
      // Apart in y alone, so that a gap put into x is exact.
      double x[4] = {0, 0, 0, 0}, y[4] = {0, 1, 5, 2};
      for (const char* p = c.same; *p; p += (p[2] ? 3 : 2)) {
        const int a = p[0] - '0', b = p[1] - '0';
        x[b] = x[a] + gap;
        y[b] = y[a];
      }
      const SolidCorners r = c.corners == 3 ? ReadSolid3(x, y) : ReadSolid4(x, y);
      // When the gap is too wide, every corner must remain, in its original order.
      const int n = joined ? c.n : c.corners;
      ASSERT_EQ(r.n, n) << c.same << " " << c.corners << " " << gap;
      for (int k = 0; k < n; ++k)
        EXPECT_EQ(r.c[k], joined ? c.c[k] : k) << c.same << " " << c.corners << " " << k;
    }
  }
}

TEST(Format, CodesAndMarkDefaults) {
  for (int cod = -10; cod <= 120; ++cod) {
    EXPECT_EQ(SolidCCode(cod), cod == 0 || cod == 5 || cod == 100 || cod == -1) << cod;
    EXPECT_EQ(SolidDCode(cod), cod == 0 || cod == 100) << cod;
    EXPECT_EQ(MarkCode(cod), cod >= -7 && cod <= 11 ? cod : -3) << cod;
  }
  struct Scale {
    double in, out;
  };
  // Only the magnitude is tested, so a negative factor such as -0.5 passes through with its sign.
  for (const Scale& c : std::vector<Scale>{{0, 1}, {5e-11, 1}, {-5e-11, 1}, {2, 2}, {-0.5, -0.5}})
    EXPECT_EQ(MarkScale(c.in), c.out) << c.in;
}

TEST(Format, MeasuredLengthRoundsHalfUpToTenDecimals) {
  struct Case {
    double x2, y2, want;
  };
  // 4e-11 scales to 0.4, plus 0.5 is 0.9, which truncates to 0; 5e-11 scales to 0.5 and reaches 1,
  // that is 1e-10.
  const std::vector<Case> cases = {
      {3, 4, 5},
      {1.23456789012345, 0, 1.2345678901},
      {1.00000000005, 0, 1.0000000001},
      {5e-11, 0, 1e-10},
      {4e-11, 0, 0},
      {1e300, 0, 1e300},  // the scaled value has no room in a double
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(MeasuredLength(0, 0, c.x2, c.y2), c.want) << c.x2;
  // The distance of 2e308 exceeds the largest double, so the fallback returns the infinite
  // distance itself; a NaN takes the same path.
  EXPECT_EQ(MeasuredLength(-1e308, 0, 1e308, 0), kInf);
  EXPECT_TRUE(std::isnan(MeasuredLength(0, 0, std::nan(""), 0)));
}

TEST(Format, CharacterKindTakesTheTableOrTheFreeSize) {
  std::array<TJwwMojisyu, 11> table{};
  // Each column has its own factor or offset, so swapped fields or a wrong row would show. Kinds
  // index the table directly, which leaves entry 0 unused.
  for (int k = 1; k <= 10; ++k) table[k] = TJwwMojisyu{k * 1.0, k * 2.0, k * 0.5, k + 100};
  const KindSize free{2.5, 3, 0.25, 7};
  // Both limits are straddled: 0 and 11 must take the free size, 1 and 10 the table.
  for (int kind : {-1, 0, 1, 3, 10, 11}) {
    TJwwEntText t{};
    SetTextKind(t, table, kind, free);
    EXPECT_EQ(t.cn, kind);
    const bool standard = kind >= 1 && kind <= 10;
    EXPECT_EQ(StandardKind(kind), standard);
    EXPECT_EQ(t.mw, standard ? kind * 1.0 : 2.5) << kind;
    EXPECT_EQ(t.mh, standard ? kind * 2.0 : 3.0) << kind;
    EXPECT_EQ(t.md, standard ? kind * 0.5 : 0.25) << kind;
    EXPECT_EQ(t.att.Col, standard ? kind + 100 : 7) << kind;
  }
}

TEST(Format, NumbersLineLayout) {
  struct Case {
    std::u16string_view keyword;
    std::vector<double> v;
    std::string want;
  };
  const std::vector<Case> cases = {
      {u"ci", {1, 2.5, -3}, "ci 1 2.5 -3"},
      {u"", {0, 0.25, 100, 7}, "0 0.25 100 7"},
      {u"hq", {}, "hq"},
  };
  for (const Case& c : cases) {
    std::u16string wide = u"x";  // appends after what is there
    AppendNumbersLine(wide, c.keyword, c.v.data(), static_cast<int>(c.v.size()));
    EXPECT_EQ(wide, u"x" + std::u16string(c.want.begin(), c.want.end()));
    std::string bytes;
    const std::string kw(c.keyword.begin(), c.keyword.end());
    // The byte string uses the iterator overload directly; the UTF-16 call above reaches the same
    // code through the string_view overload, so both must give the same characters.
    AppendNumbersLine(bytes, kw.begin(), kw.end(), c.v.data(), static_cast<int>(c.v.size()));
    EXPECT_EQ(bytes, c.want);
  }
}

}  // namespace
}  // namespace JwwGaibu::Format
