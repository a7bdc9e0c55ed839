#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_testaccess.h"

namespace JwwGaibu {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Pt {
  double x, y;
};

// The map as a plain matrix, worked out here without the library: x' = a x + b y + e.
struct Mat {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Pt operator()(Pt p) const { return {a * p.x + b * p.y + e, c * p.x + d * p.y + f}; }
  Mat then(const Mat& n) const {
    return {n.a * a + n.b * c, n.a * b + n.b * d, n.c * a + n.d * c, n.c * b + n.d * d,
            n.a * e + n.b * f + n.e, n.c * e + n.d * f + n.f};
  }
  double scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
};

Mat RotM(double cx, double cy, double deg) {
  const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  return {c, -s, s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
}
Mat MirM(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1, l = dx * dx + dy * dy;
  const double a = (dx * dx - dy * dy) / l, b = 2 * dx * dy / l;
  return {a, b, b, -a, x1 - a * x1 - b * y1, y1 - b * x1 + a * y1};
}
Mat ScaleM(double cx, double cy, double k) {
  return {k, 0, 0, k, cx - k * cx, cy - k * cy};
}

struct MapCase {
  const char* name;
  TAffine m;
  Mat want;
};

std::vector<MapCase> Maps() {
  return {
      {"move", TAffine::Move(3, -4), {1, 0, 0, 1, 3, -4}},
      {"quarter turn", TAffine::Rotate(1, 2, 90), RotM(1, 2, 90)},
      {"turn 30", TAffine::Rotate(-5, 7, 30), RotM(-5, 7, 30)},
      {"scale 2.5", TAffine::Scale(1, 1, 2.5), ScaleM(1, 1, 2.5)},
      {"scale -0.5", TAffine::Scale(2, 0, -0.5), ScaleM(2, 0, -0.5)},
      {"mirror in x = 3", TAffine::Mirror(3, 0, 3, 10), MirM(3, 0, 3, 10)},
      {"mirror oblique", TAffine::Mirror(1, 1, 4, 3), MirM(1, 1, 4, 3)},
      {"turn, mirror, move",
       TAffine::Rotate(0, 0, 25).Then(TAffine::Mirror(0, 2, 5, -1)).Then(TAffine::Move(1, 1)),
       RotM(0, 0, 25).then(MirM(0, 2, 5, -1)).then(Mat{1, 0, 0, 1, 1, 1})},
      {"mirror twice", TAffine::Mirror(0, 0, 1, 0).Then(TAffine::Mirror(0, 0, 1, 1)),
       MirM(0, 0, 1, 0).then(MirM(0, 0, 1, 1))},
  };
}

// The point at parameter t (degrees) of a tilted ellipse, in plain doubles.
Pt OnEllipse(double cx, double cy, double r, double he, double ka, double t) {
  const double c = std::cos(ka * kPi / 180), s = std::sin(ka * kPi / 180);
  const double u = r * std::cos(t * kPi / 180), w = r * he * std::sin(t * kPi / 180);
  return {cx + u * c - w * s, cy + u * s + w * c};
}

// Points that fix where an entity lies: ends, corners, the ends and middle of an arc, a
// circle's centre and one point on it... As a set: a mirror reverses an arc's ends.
std::vector<Pt> Shape(const TJGdata& g, int p) {
  const int n = g.EntNo[p].no;
  auto arc = [](std::vector<Pt>& v, double cx, double cy, double r, double he, double ka,
                double from, double sweep) {
    for (double k : {0.0, 0.5, 1.0}) v.push_back(OnEllipse(cx, cy, r, he, ka, from + k * sweep));
  };
  std::vector<Pt> v;
  switch (g.EntNo[p].yn) {
    case kEntLine: {
      const auto& e = g.EntLine[n];
      return {{e.x1, e.y1}, {e.x2, e.y2}};
    }
    case kEntCircle:
      return {{g.EntCirc[n].cx, g.EntCirc[n].cy}};
    case kEntArc: {
      const auto& e = g.EntArc[n];
      arc(v, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.ea - e.sa);
      return v;
    }
    case kEntText:
      return {{g.EntText[n].x1, g.EntText[n].y1}};
    case kEntPnt:
      return {{g.EntPnt[n].px, g.EntPnt[n].py}};
    case kEntMark:
      return {{g.EntMark[n].px, g.EntMark[n].py}};
    case kEntDim: {
      const auto& e = g.EntDim[n];
      return {{e.lin.x1, e.lin.y1}, {e.lin.x2, e.lin.y2}, {e.txt.x1, e.txt.y1}};
    }
    case kEntSld2:
      return {{g.EntSld2[n].x1, g.EntSld2[n].y1}, {g.EntSld2[n].x2, g.EntSld2[n].y2}};
    case kEntSld3: {
      const auto& e = g.EntSld3[n];
      return {{e.x1, e.y1}, {e.x2, e.y2}, {e.x3, e.y3}};
    }
    case kEntSld4: {
      const auto& e = g.EntSld4[n];
      return {{e.x1, e.y1}, {e.x2, e.y2}, {e.x3, e.y3}, {e.x4, e.y4}};
    }
    case kEntSldC:
    case kEntSldE: {
      const auto& e = (g.EntNo[p].yn == kEntSldC ? g.EntSldC : g.EntSldE)[n];
      arc(v, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da);
      v.push_back({e.cx, e.cy});
      return v;
    }
    case kEntSldO:
    case kEntSldG: {
      const auto& e = (g.EntNo[p].yn == kEntSldO ? g.EntSldO : g.EntSldG)[n];
      arc(v, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da);
      arc(v, e.cx, e.cy, e.ri, e.he, e.ka, e.sa, e.da);
      return v;
    }
    default:
      return {};
  }
}

// Every kind the library can send back, one of each, shapes that show a wrong turn of an
// angle (tilted, flattened, partial sweeps), and a block insertion read from a line.
void OneOfEach(TJGdata& g) {
  g.A_Line(1, 2, 5, 3);
  g.A_Circle(2, -1, 3);
  g.A_Arc(4, 4, 2, 20, 130, 0.5, 35);
  g.A_Text(0, 1, 1, 0.8, 0.6, u"abc");
  g.A_Ten(-2, 5);
  g.A_Mark(3, 3, 1.5, 40, 2);
  g.A_Dim(0, 0, 10, 2, 4, 3, 0.98, 0.2, u"10");
  g.A_Solid2(0, 0, 1, 4);
  g.A_Solid3(0, 0, 4, 1, 2, 5);
  g.A_Solid4(0, 0, 4, 0, 5, 3, 1, 4);
  g.A_SolidC(1, 1, 3, 0.6, 15, 10, 200, 0);
  g.A_SolidD(-1, 2, 2, 1, 0, 45, 90, 0);
  g.A_SolidO(2, 2, 4, 0.7, 60, 30, 100, 2);
  g.A_SolidG(0, -3, 3, 1, -20, -40, 120, 1);
  TJGdataTestAccess(g).ParseTempLine(u"BL 7 8 block");
}

bool Near(Pt a, Pt b) {
  return std::fabs(a.x - b.x) <= 1e-9 * (1 + std::fabs(b.x)) &&
         std::fabs(a.y - b.y) <= 1e-9 * (1 + std::fabs(b.y));
}

// Same points, in any order.
bool SameSet(std::vector<Pt> a, const std::vector<Pt>& b) {
  if (a.size() != b.size()) return false;
  for (const Pt& q : b) {
    auto it = std::find_if(a.begin(), a.end(), [&](const Pt& p) { return Near(p, q); });
    if (it == a.end()) return false;
    a.erase(it);
  }
  return true;
}

double Dir(double dx, double dy) {
  return std::atan2(dy, dx) * 180 / kPi;
}

// Angles equal up to whole turns.
bool SameAngle(double a, double b) {
  const double d = std::remainder(a - b, 360.0);
  return std::fabs(d) <= 1e-9;
}

// A case's name as a test name: letters and digits, the rest '_'.
std::string TestName(const char* name) {
  std::string s = name;
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

class Transform : public ::testing::TestWithParam<MapCase> {};

TEST_P(Transform, EveryKindLandsWhereTheMatrixPutsIt) {
  const MapCase& mc = GetParam();
  TJGdata before, after;
  OneOfEach(before);
  OneOfEach(after);
  ASSERT_EQ(before.EntN, 15);
  after.A_Transform(mc.m);
  const Mat& m = mc.want;
  const double k = m.scale();
  const bool mirrors = m.a * m.d - m.b * m.c < 0;
  for (int p = 0; p < before.EntN; ++p) {
    SCOPED_TRACE("kind " + std::to_string(before.EntNo[p].yn));
    std::vector<Pt> want;
    for (Pt q : Shape(before, p)) want.push_back(m(q));
    EXPECT_TRUE(SameSet(Shape(after, p), want));
  }
  // What points alone do not show.
  EXPECT_NEAR(after.EntCirc[0].cr, k * 3, 1e-12);
  EXPECT_NEAR(after.EntSldO[0].ri, k * 2, 1e-12);
  EXPECT_EQ(after.EntArc[0].he, 0.5);
  // A text's vector turns (and mirrors) but keeps its length; its size stays: it is paper size.
  const auto &t0 = before.EntText[0], &t1 = after.EntText[0];
  const Pt o = m({0, 0}), v = m({t0.x2, t0.y2});
  EXPECT_TRUE(SameAngle(Dir(t1.x2, t1.y2), Dir(v.x - o.x, v.y - o.y)));
  EXPECT_NEAR(std::hypot(t1.x2, t1.y2), 1.0, 1e-12);
  EXPECT_EQ(t1.mh, t0.mh);
  EXPECT_EQ(t1.st, u"abc");
  // A mark's angle turns with it; its size factor stays.
  const double turn = Dir(m.a, m.c);  // where the x axis goes
  const double markWant = mirrors ? turn - 40 : turn + 40;
  EXPECT_TRUE(SameAngle(after.EntMark[0].ang, markWant)) << after.EntMark[0].ang;
  EXPECT_EQ(after.EntMark[0].bai, 1.5);
  // Attributes and the block insertion stay as they were.
  EXPECT_EQ(after.EntLine[0].att.Col, before.EntLine[0].att.Col);
  EXPECT_EQ(after.EntBlk[0].px, 7);
  EXPECT_EQ(after.EntBlk[0].py, 8);
}

INSTANTIATE_TEST_SUITE_P(Maps, Transform, ::testing::ValuesIn(Maps()),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(Transform, QuarterTurnsAreExact) {
  TJGdata g;
  g.A_Line(10, 0, 3, 7);
  g.A_Transform(TAffine::Rotate(0, 0, 90));
  EXPECT_EQ(g.EntLine[0].x1, 0.0);
  EXPECT_EQ(g.EntLine[0].y1, 10.0);
  EXPECT_EQ(g.EntLine[0].x2, -7.0);
  EXPECT_EQ(g.EntLine[0].y2, 3.0);
  g.A_Transform(TAffine::Rotate(0, 0, -270));
  EXPECT_EQ(g.EntLine[0].x1, -10.0);
  EXPECT_EQ(g.EntLine[0].y1, 0.0);
}

TEST(Transform, DegenerateMapsChangeNothing) {
  for (const TAffine& m : {TAffine::Mirror(2, 2, 2, 2), TAffine::Scale(1, 1, 0), TAffine()}) {
    TJGdata g;
    g.A_Arc(4, 4, 2, 20, 130, 0.5, 35);
    g.A_Transform(m);
    EXPECT_EQ(g.EntArc[0].cx, 4);
    EXPECT_EQ(g.EntArc[0].cr, 2);
    EXPECT_EQ(g.EntArc[0].sa, 20);
    EXPECT_EQ(g.EntArc[0].ka, 35);
  }
}

// The transformed model sends what the re-emission sends for the same entities drawn there
// in the first place.
TEST(Transform, MovedSelectionIsSentWhereItWasMoved) {
  TJGdata moved, drawn;
  moved.A_Circle(1, 2, 3);
  moved.A_Arc(0, 0, 2, 0, 90, 1, 0);
  moved.A_Transform(TAffine::Move(10, 20));
  drawn.A_Circle(11, 22, 3);
  drawn.A_Arc(10, 20, 2, 0, 90, 1, 0);
  for (TJGdata* g : {&moved, &drawn}) {
    g->S_Init();
    g->S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  }
  ASSERT_EQ(moved.t_MemN, drawn.t_MemN);
  for (int i = 0; i < moved.t_MemN; ++i) EXPECT_EQ(moved.t_Mem[i], drawn.t_Mem[i]);
}

// ---- Extents ----------------------------------------------------------------------------

struct ExtCase {
  const char* name;
  std::function<void(TJGdata&)> add;
  bool has;
  double x1, y1, x2, y2;
};

class Extents : public ::testing::TestWithParam<ExtCase> {};

TEST_P(Extents, OfOneEntity) {
  const ExtCase& c = GetParam();
  TJGdata g;
  c.add(g);
  ASSERT_EQ(g.EntN, 1);
  double x1 = -99, y1 = -99, x2 = -99, y2 = -99;
  ASSERT_EQ(g.GetEntExtents(0, x1, y1, x2, y2), c.has);
  if (!c.has) return;
  EXPECT_NEAR(x1, c.x1, 1e-12);
  EXPECT_NEAR(y1, c.y1, 1e-12);
  EXPECT_NEAR(x2, c.x2, 1e-12);
  EXPECT_NEAR(y2, c.y2, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, Extents,
    ::testing::Values(
        ExtCase{"line", [](TJGdata& g) { g.A_Line(5, 1, -2, 3); }, true, -2, 1, 5, 3},
        ExtCase{"circle", [](TJGdata& g) { g.A_Circle(1, 2, 3); }, true, -2, -1, 4, 5},
        // A quarter from 0 to 90 degrees: its ends, not the centre.
        ExtCase{"quarter arc", [](TJGdata& g) { g.A_Arc(0, 0, 1, 0, 90, 1, 0); }, true, 0, 0, 1,
                1},
        // From 45 to 135 degrees the arc rises through its top.
        ExtCase{"arc over its top", [](TJGdata& g) { g.A_Arc(0, 0, 2, 45, 135, 1, 0); }, true,
                -std::sqrt(2.0), std::sqrt(2.0), std::sqrt(2.0), 2},
        // Equal angles are the whole ellipse; tilted a quarter turn it stands upright.
        ExtCase{"upright ellipse", [](TJGdata& g) { g.A_Arc(0, 0, 2, 0, 0, 0.5, 90); }, true, -1,
                -2, 1, 2},
        ExtCase{"text: its base point", [](TJGdata& g) { g.A_Text(0, 3, 4, 1, 0, u"x"); }, true, 3,
                4, 3, 4},
        ExtCase{"point", [](TJGdata& g) { g.A_Ten(-1, 7); }, true, -1, 7, -1, 7},
        ExtCase{"mark: its place", [](TJGdata& g) { g.A_Mark(2, 2, 3, 0, 1); }, true, 2, 2, 2, 2},
        ExtCase{"dimension", [](TJGdata& g) { g.A_Dim(0, 0, 10, 0, 4, 3, 1, 0, u"10"); }, true,
                0, 0, 10, 3},
        ExtCase{"solid of 2", [](TJGdata& g) { g.A_Solid2(1, 1, 0, 4); }, true, 0, 1, 1, 4},
        ExtCase{"solid of 3", [](TJGdata& g) { g.A_Solid3(0, 0, 4, 1, 2, 5); }, true, 0, 0, 4, 5},
        ExtCase{"solid of 4", [](TJGdata& g) { g.A_Solid4(0, 0, 4, 0, 5, 3, -1, 4); }, true, -1,
                0, 5, 4},
        // A sector: the centre is part of it.
        ExtCase{"sector", [](TJGdata& g) { g.A_SolidC(0, 0, 2, 1, 0, 0, 90, 0); }, true, 0, 0, 2,
                2},
        ExtCase{"whole solid ellipse (code 100)",
                [](TJGdata& g) { g.A_SolidC(0, 0, 2, 0.5, 0, 0, 90, 100); }, true, -2, -1, 2, 1},
        ExtCase{"sector swept backwards",
                [](TJGdata& g) { g.A_SolidD(0, 0, 2, 1, 0, 0, -90, 0); }, true, 0, -2, 2, 0},
        // A band between radius 1 and 2, from 0 to 90 degrees: the inner arc's ends bound it.
        ExtCase{"band", [](TJGdata& g) { g.A_SolidO(0, 0, 2, 1, 0, 0, 90, 1); }, true, 0, 0, 2, 2},
        ExtCase{"whole ring", [](TJGdata& g) { g.A_SolidG(1, 1, 2, 1, 0, 0, 360, 1); }, true, -1,
                -1, 3, 3},
        ExtCase{"block insertion: none",
                [](TJGdata& g) { TJGdataTestAccess(g).ParseTempLine(u"BL 7 8 b"); }, false, 0, 0,
                0, 0}),
    [](const auto& info) { return TestName(info.param.name); });

TEST(Extents, OfTheSelection) {
  TJGdata g;
  double x1, y1, x2, y2;
  EXPECT_FALSE(g.GetExtents(x1, y1, x2, y2));
  EXPECT_FALSE(g.GetEntExtents(0, x1, y1, x2, y2));
  TJGdataTestAccess(g).ParseTempLine(u"BL 100 100 b");
  EXPECT_FALSE(g.GetExtents(x1, y1, x2, y2));  // nothing with a known extent
  g.A_Line(0, 0, 1, 1);
  g.A_Circle(5, -5, 1);
  ASSERT_TRUE(g.GetExtents(x1, y1, x2, y2));
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, -6);
  EXPECT_EQ(x2, 6);
  EXPECT_EQ(y2, 1);
  EXPECT_FALSE(g.GetEntExtents(3, x1, y1, x2, y2));
  EXPECT_FALSE(g.GetEntExtents(-1, x1, y1, x2, y2));
}

TEST(Extents, FollowTheTransform) {
  TJGdata g;
  OneOfEach(g);
  double a1, b1, a2, b2;
  ASSERT_TRUE(g.GetExtents(a1, b1, a2, b2));
  g.A_Transform(TAffine::Move(100, -50).Then(TAffine::Scale(0, 0, 2)));
  double x1, y1, x2, y2;
  ASSERT_TRUE(g.GetExtents(x1, y1, x2, y2));
  EXPECT_NEAR(x1, 2 * (a1 + 100), 1e-9);
  EXPECT_NEAR(y1, 2 * (b1 - 50), 1e-9);
  EXPECT_NEAR(x2, 2 * (a2 + 100), 1e-9);
  EXPECT_NEAR(y2, 2 * (b2 - 50), 1e-9);
}

// ---- The answer's control lines ---------------------------------------------------------

TEST(AnswerLines, EraseErrorAndPaperUnits) {
  TJGdata g;
  g.S_Init();
  g.S_Zusun();  // the host passed drawing coordinates: nothing to say
  g.S_EraseSelection();
  g.S_Error(u"no circles\r\nselected");
  ASSERT_EQ(g.t_MemN, 2);
  EXPECT_EQ(g.t_Mem[0], u"hd");
  EXPECT_EQ(g.t_Mem[1], u"he no circles  selected");
  TJGdataTestAccess(g).ParseTempLine(u"bz");
  ASSERT_TRUE(g.Zusun);
  g.S_Zusun();
  ASSERT_EQ(g.t_MemN, 3);
  EXPECT_EQ(g.t_Mem[2], u"bz");
}

}  // namespace
}  // namespace JwwGaibu
