#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "util/MyFunc.h"
#include "util/MyFunc_geom_detail.h"
#include "util/testing_x87.h"

namespace {

using namespace MyFunc;
using GeomDetail::ChordCrossCount;

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTol = 1e-9;

double Up(double d) {
  return std::nextafter(d, kInf);
}
double Down(double d) {
  return std::nextafter(d, -kInf);
}

// ---- Tolerances -------------------------------------------------------------------

TEST(Tolerances, BoundaryDoubles) {
  // 1e-10: the double nearest it counts as above the bound.
  EXPECT_FALSE(BelowTol10(1e-10));
  EXPECT_TRUE(BelowTol10(Down(1e-10)));
  EXPECT_FALSE(BelowTol10(Up(1e-10)));
  // 1e-12 and 1e-14: the double nearest each counts as below it.
  EXPECT_TRUE(BelowTol12(1e-12));
  EXPECT_TRUE(BelowTol12(Down(1e-12)));
  EXPECT_FALSE(BelowTol12(Up(1e-12)));
  EXPECT_TRUE(BelowTol14(1e-14));
  EXPECT_TRUE(BelowTol14(Down(1e-14)));
  EXPECT_FALSE(BelowTol14(Up(1e-14)));
}

TEST(Tolerances, MatchExtendedConstantsWhereAvailable) {
  if constexpr (std::numeric_limits<long double>::digits < 64) {
    GTEST_SKIP() << "long double is no wider than double here";
  } else {
    for (double d : {1e-10, Down(1e-10), Up(1e-10)}) EXPECT_EQ(BelowTol10(d), d < 1e-10L) << d;
    for (double d : {1e-12, Down(1e-12), Up(1e-12)}) EXPECT_EQ(BelowTol12(d), d < 1e-12L) << d;
    for (double d : {1e-14, Down(1e-14), Up(1e-14)}) EXPECT_EQ(BelowTol14(d), d < 1e-14L) << d;
    for (double d : {-1.5e-10, Down(-1.5e-10), Up(-1.5e-10), 5e-11, Down(5e-11), Up(5e-11)}) {
      const int expected = d <= -1.5e-10L ? 0 : (d < 0.5e-10L ? 1 : 2);
      EXPECT_EQ(ChordCrossCount(d), expected) << d;
    }
  }
}

TEST(IsSameValue, WithinOneTenBillionth) {
  EXPECT_TRUE(IsSameValue(1, 1 + 5e-11));
  EXPECT_FALSE(IsSameValue(1, 1 + 2e-10));
  EXPECT_TRUE(IsSameValue(-3, -3));
  EXPECT_FALSE(IsSameValue(0, 1e-10));
  EXPECT_FALSE(IsSameValue(1e-10, 0));
  EXPECT_TRUE(IsSameValue(0, Down(1e-10)));
  EXPECT_TRUE(IsSameValue(Down(1e-10), 0));
  EXPECT_FALSE(IsSameValue(0, std::numeric_limits<double>::quiet_NaN()));
}

// ---- Extended arithmetic ----------------------------------------------------------

using LD = long double;

// 2*pi as the x87 holds it: pi rounded to 64 bits, doubled.
constexpr LD kTwoPi80 = 0xC.90FDAA22168C235p-1L;

TEST(ExtendedArithmetic, CloseToTheTrueValues) {
  // Within a few units of the 64-bit mantissa's last place of the values computed with
  // more digits (cos 1, sin 1, atan2, sqrt 2), and exact where the value is.
  EXPECT_NEAR(ExtCos(1.0L), 0.54030230586813971740093660744297660L, 4e-19L);
  EXPECT_NEAR(ExtSin(1.0L), 0.84147098480789650665250232163029900L, 4e-19L);
  EXPECT_NEAR(ExtSin(-1.0L), -0.84147098480789650665250232163029900L, 4e-19L);
  EXPECT_NEAR(ExtArcTan2(1.0L, 1.0L), 0.78539816339744830961566084581987572L, 2e-19L);
  EXPECT_NEAR(ExtArcTan2(-1.0L, -1.0L), -2.35619449019234492884698253745962716L, 4e-19L);
  EXPECT_NEAR(ExtArcTan2(1.0L, 0.0L), 1.57079632679489661923132169163975144L, 2e-19L);
  EXPECT_NEAR(ExtSqrt(2.0L), 1.41421356237309504880168872420969808L, 2e-19L);
  EXPECT_EQ(ExtSqrt(6.25L), 2.5L);
  EXPECT_EQ(ExtSin(0.0L), 0.0L);
  EXPECT_EQ(ExtCos(0.0L), 1.0L);
  EXPECT_EQ(ExtArcTan2(0.0L, 1.0L), 0.0L);
}

TEST(ExtendedArithmetic, LargeAnglesReduceAgainstTheX87TwoPi) {
  // From 2^63 on, fsin and fcos refuse the angle; it is first cut to its exact remainder
  // against the x87's 2*pi (remainderl is exact, as fprem1 is).
  for (const LD x : {0x1p63L, -0x1p63L, 0x1p64L, 0x1.23456789abcdefp80L, 1e300L, -1e4000L,
                     0x1.fffffffffffffffep16383L}) {
    const LD r = std::remainder(x, kTwoPi80);
    EXPECT_LE(std::fabs(r), kTwoPi80 / 2) << static_cast<double>(x);
    EXPECT_EQ(ExtSin(x), ExtSin(r)) << static_cast<double>(x);
    EXPECT_EQ(ExtCos(x), ExtCos(r)) << static_cast<double>(x);
  }
  // Just below 2^63 the instructions take the angle as it is.
  const LD below = std::nextafter(0x1p63L, 0.0L);
  EXPECT_LE(std::fabs(ExtSin(below)), 1.0L);
  EXPECT_LE(std::fabs(ExtCos(below)), 1.0L);
}

// The cuts take a turn's sine and cosine, and the turn back by mirroring it; both must be
// what fsin and fcos give on their own, bit for bit, on every processor.
TEST(ExtendedArithmetic, TurnsAreTheSineAndCosineBitForBit) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> small(-8, 8), wide(-1e6, 1e6);
  for (int i = 0; i < 200000; ++i) {
    const double a = i % 2 ? small(rng) : wide(rng);
    const TTurn t = TurnOf(a), back = TurnOf(-a);
    ASSERT_EQ(t.c, ExtCos(a)) << a;
    ASSERT_EQ(t.s, ExtSin(a)) << a;
    ASSERT_EQ(back.c, t.c) << a;
    ASSERT_EQ(back.s, -t.s) << a;
  }
  for (const double a : {0.0, -0.0, 1e19, -1e300}) {
    EXPECT_EQ(TurnOf(a).c, ExtCos(a)) << a;
    EXPECT_EQ(TurnOf(a).s, ExtSin(a)) << a;
    EXPECT_EQ(std::signbit(TurnOf(a).s), std::signbit(ExtSin(a))) << a;
  }
}

TEST(ExtendedArithmetic, NonFiniteArguments) {
  const LD inf = std::numeric_limits<LD>::infinity();
  const LD nan = std::numeric_limits<LD>::quiet_NaN();
  EXPECT_TRUE(std::isnan(ExtSqrt(-1.0L)));
  EXPECT_EQ(ExtSqrt(inf), inf);
  EXPECT_NEAR(ExtArcTan2(inf, inf), 0.78539816339744830961566084581987572L, 2e-19L);
  EXPECT_TRUE(std::isnan(ExtSin(nan)));
  // qemu-i386's fsin and fcos take an infinity as an angle out of range, not as NaN.
  T572_SKIP_WHERE_X87_IS_EMULATED();
  EXPECT_TRUE(std::isnan(ExtSin(inf)));
  EXPECT_TRUE(std::isnan(ExtCos(-inf)));
}

// ---- Distances and angles ---------------------------------------------------------

TEST(PointDistance, EuclideanAndFiniteForLargeCoordinates) {
  EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3, 4), 5);
  EXPECT_DOUBLE_EQ(PointDistance(3, 4, 0, 0), 5);
  EXPECT_DOUBLE_EQ(PointDistance(-1, -1, -1, -1), 0);
  EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3e200, 4e200), 5e200);
}

TEST(AngleOf, TableOfVectors) {
  const double twoPiLess = 6.28318530717958;
  const struct {
    double dx, dy, angle;
  } cases[] = {
      {0, 0, 0},
      {1e-15, -1e-15, 0},
      {1, 1, kPi / 4},
      {-1, 0, kPi},
      {0, 1, kPi / 2},
      {1, -1e-11, 0},
      {1, -1e-9, twoPiLess - 1e-9},
      {-1, -1, twoPiLess - 3 * kPi / 4},
      {1e-14, 1e-14, 0},     // both on the bound: no direction
      {-1e-14, 0, 0},        // on the bound
      {-Up(1e-14), 0, kPi},  // just beyond it: a direction
      {1, 1e-10, 1e-10},     // angle on the double nearest 1e-10: kept
      {1, Down(1e-10), 0},   // just below it: snapped to 0
      {1, -1e-10, twoPiLess - 1e-10},
      {1, -Down(1e-10), 0},
  };
  for (const auto& c : cases) {
    const double a = AngleOf(c.dx, c.dy);
    if (c.angle == 0)
      EXPECT_EQ(a, 0.0) << c.dx << " " << c.dy;
    else
      EXPECT_NEAR(a, c.angle, 1e-15) << c.dx << " " << c.dy;
  }
}

TEST(AngleOf, NegativeAnglesUseTheShortenedTurn) {
  // 3*pi/2 less 6.48e-15: the constant added is not 2*pi itself.
  const double a = AngleOf(0, -1);
  EXPECT_NEAR(a, 4.712388980384683381, 2e-15);
  EXPECT_LT(a, 3 * kPi / 2);
  // Results stay below the constant for vectors just under the +x axis.
  EXPECT_LT(AngleOf(1, -2e-10), 6.28318530717958);
}

TEST(Rotate, QuarterTurnAboutCentre) {
  const struct {
    double px, py, cx, cy, a, x, y;
  } cases[] = {
      {2, 0, 1, 0, kPi / 2, 1, 1},   {1, 1, 0, 0, kPi, -1, -1}, {3, 4, 3, 4, 1.234, 3, 4},
      {5, 0, 0, 0, -kPi / 2, 0, -5}, {1, 0, 0, 0, 0, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(RotateX(c.px, c.py, c.cx, c.cy, c.a), c.x, 1e-12);
    EXPECT_NEAR(RotateY(c.px, c.py, c.cx, c.cy, c.a), c.y, 1e-12);
  }
}

TEST(RoundToPlaces, ThreeModes) {
  const struct {
    double x;
    int places, mode;
    double out;
  } cases[] = {
      {1.375, 2, 0, 1.37},
      {1.375, 2, 1, 1.38},
      {1.375, 2, 2, 1.38},
      {1.3125, 2, 0, 1.31},
      {1.3125, 2, 1, 1.32},
      {1.3125, 2, 2, 1.31},
      {-1.375, 2, 2, -1.38},
      {-1.375, 2, 0, -1.37},
      {2.7, 0, 0, 2},
      {2.7, 15, 2, 3},
      {2.7, -3, 1, 3},
      {2.25, 1, 7, 2.3},
      {0.123456789012345, 14, 0, 0.12345678901234},
      {1e300, 14, 2, 1e300},
      {-1e300, 3, 1, -1e300},
      {4503599627370497.0, 5, 1, 4503599627370497.0},
  };
  for (const auto& c : cases) {
    const double r = RoundToPlaces(c.x, c.places, c.mode);
    EXPECT_NEAR(r, c.out, std::fabs(c.out) * 1e-15) << c.x << " " << c.places << " " << c.mode;
  }
}

// ---- Line and circle --------------------------------------------------------------

TEST(ChordCrossCount, AsymmetricTouchingBand) {
  const struct {
    long double d;
    int count;
  } cases[] = {
      {-1.5e-10, 1},
      {Down(-1.5e-10), 0},
      {-2e-10, 0},
      {-1e-10, 1},
      {0, 1},
      {Down(5e-11), 1},
      {5e-11, 2},
      {1e-10, 2},
      {25, 2},
      {-25, 0},
      {std::numeric_limits<long double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ChordCrossCount(c.d), c.count) << double(c.d);
}

struct CrossCase {
  double x1, y1, x2, y2, cx, cy, r;
  int count;
  double ix1, iy1, ix2, iy2;
};

constexpr double kUntouched = 12345.678;

TEST(LineCircleCross, CountsAndOrder) {
  const CrossCase cases[] = {
      {0, 0, 10, 0, 5, 0, 2, 2, 7, 0, 3, 0},
      {10, 0, 0, 0, 5, 0, 2, 2, 3, 0, 7, 0},
      {0, 2, 10, 2, 5, 0, 2, 1, 5, 2, 5, 2},
      {0, 3, 10, 3, 5, 0, 2, 0, kUntouched, kUntouched, kUntouched, kUntouched},
      {5, -10, 5, 10, 5, 0, 2, 2, 5, 2, 5, -2},
      {5, 10, 5, -10, 5, 0, 2, 2, 5, -2, 5, 2},
      {0, 0, 1, 1, 0, 0, std::sqrt(2.0), 2, 1, 1, -1, -1},
      // The line is unbounded: both crossings lie beyond the given points.
      {0, 0, 1, 0, 10, 0, 1, 2, 11, 0, 9, 0},
      // D = r*r - h*h near the band: 1e-10 cuts, -1e-10 touches, -2e-10 misses,
      // 0.4e-10 still only touches.
      {0, 0, 10, 0, 5, 0, 1e-5, 2, 5 + 1e-5, 0, 5 - 1e-5, 0},
      {0, 1e-5, 10, 1e-5, 5, 0, 0, 1, 5, 1e-5, 5, 1e-5},
      {0, 1.4142e-5, 10, 1.4142e-5, 5, 0, 0, 0, kUntouched, kUntouched, kUntouched, kUntouched},
      {0, 0, 10, 0, 5, 0, std::sqrt(0.4) * 1e-5, 1, 5, 0, 5, 0},
      {0, 1.2e-5, 10, 1.2e-5, 5, 0, 0, 1, 5, 1.2e-5, 5, 1.2e-5},
  };
  for (const auto& c : cases) {
    double ix1 = kUntouched, iy1 = kUntouched, ix2 = kUntouched, iy2 = kUntouched;
    const int n = LineCircleCross(c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r, ix1, iy1, ix2, iy2);
    SCOPED_TRACE(testing::Message() << "line (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << ","
                                    << c.y2 << ") r " << c.r);
    EXPECT_EQ(n, c.count);
    if (n == 0) {
      EXPECT_EQ(ix1, kUntouched);
      EXPECT_EQ(iy1, kUntouched);
      EXPECT_EQ(ix2, kUntouched);
      EXPECT_EQ(iy2, kUntouched);
    } else {
      EXPECT_NEAR(ix1, c.ix1, kTol);
      EXPECT_NEAR(iy1, c.iy1, kTol);
      EXPECT_NEAR(ix2, c.ix2, kTol);
      EXPECT_NEAR(iy2, c.iy2, kTol);
    }
  }
}

TEST(LineCircleCross, RandomLinesMeetTheCircleInDirectionOrder) {
  std::mt19937 rng(572);
  std::uniform_real_distribution<double> coord(-100, 100), radius(0.5, 50);
  int twos = 0;
  for (int i = 0; i < 2000; ++i) {
    const double x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    const double cx = coord(rng), cy = coord(rng), r = radius(rng);
    double ix1, iy1, ix2, iy2;
    if (LineCircleCross(x1, y1, x2, y2, cx, cy, r, ix1, iy1, ix2, iy2) != 2) continue;
    ++twos;
    const double len = std::hypot(x2 - x1, y2 - y1);
    EXPECT_NEAR(std::hypot(ix1 - cx, iy1 - cy), r, 1e-9);
    EXPECT_NEAR(std::hypot(ix2 - cx, iy2 - cy), r, 1e-9);
    // On the line: zero cross product with its direction.
    EXPECT_NEAR(((ix1 - x1) * (y2 - y1) - (iy1 - y1) * (x2 - x1)) / len, 0, 1e-9);
    EXPECT_NEAR(((ix2 - x1) * (y2 - y1) - (iy2 - y1) * (x2 - x1)) / len, 0, 1e-9);
    // The first lies ahead of the second.
    EXPECT_GT((ix1 - ix2) * (x2 - x1) + (iy1 - iy2) * (y2 - y1), 0);
  }
  EXPECT_GT(twos, 200);  // the sample did exercise crossings
}

TEST(LineCircleCross, HugeCoordinatesNeverGiveInfinity) {
  double ix1 = 0, iy1 = 0, ix2 = 0, iy2 = 0;
  LineCircleCross(-1.7e308, 0, 1.7e308, 1e308, 0, 0, 1.7e308, ix1, iy1, ix2, iy2);
  EXPECT_TRUE(std::isfinite(ix1) && std::isfinite(iy1) && std::isfinite(ix2) && std::isfinite(iy2));
}

struct EllipseCase {
  double x1, y1, x2, y2, cx, cy, r, he, ka;
  int count;
  double ix1, iy1, ix2, iy2;
};

TEST(LineEllipseCross, CountsOrderAndUncutLines) {
  const double c1 = 5 * std::cos(1.0), s1 = 5 * std::sin(1.0);
  const EllipseCase cases[] = {
      {0, 0, 20, 0, 20, 0, 10, 0.5, kPi / 2, 2, 25, 0, 15, 0},
      {20, 0, 0, 0, 20, 0, 10, 0.5, kPi / 2, 2, 15, 0, 25, 0},
      {0, 30, 20, 30, 20, 0, 10, 0.5, kPi / 2, 0, 0, 30, 20, 30},
      {0, 0, 20, 0, 20, 0, 10, 0.5, 0, 2, 30, 0, 10, 0},
      // Vertical line through a tilted ellipse: x = 20 meets the r*he axis.
      {20, -50, 20, 50, 20, 0, 10, 0.5, 0, 2, 20, 5, 20, -5},
      // A circle given as an ellipse of flatness 1 and tilt 1: tilt plays no part.
      {0, 0, 10, 0, 5, 0, 2, 1, 1, 2, 7, 0, 3, 0},
      // A line of no length at the centre: cut along the tilt, 1 radian.
      {3, 4, 3, 4, 3, 4, 5, 1, 1, 2, 3 + c1, 4 + s1, 3 - c1, 4 - s1},
      // A point shape never cuts; the outputs are exactly the line's points.
      {1, 2, 3, 4, 2, 3, 0, 1, 1, 0, 1, 2, 3, 4},
      {1, 2, 3, 4, 2, 3, Down(1e-10), 1, 1, 0, 1, 2, 3, 4},
      // A negative flatness mirrors the ellipse onto itself.
      {0, 0, 20, 0, 20, 0, 10, -0.5, kPi / 2, 2, 25, 0, 15, 0},
  };
  for (const auto& c : cases) {
    double ix1 = kUntouched, iy1 = kUntouched, ix2 = kUntouched, iy2 = kUntouched;
    const int n =
        LineEllipseCross(c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r, c.he, c.ka, ix1, iy1, ix2, iy2);
    SCOPED_TRACE(testing::Message() << "line (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << ","
                                    << c.y2 << ") r " << c.r << " he " << c.he << " ka " << c.ka);
    EXPECT_EQ(n, c.count);
    if (n == 0) {  // exact, not merely close
      EXPECT_EQ(ix1, c.ix1);
      EXPECT_EQ(iy1, c.iy1);
      EXPECT_EQ(ix2, c.ix2);
      EXPECT_EQ(iy2, c.iy2);
    } else {
      EXPECT_NEAR(ix1, c.ix1, kTol);
      EXPECT_NEAR(iy1, c.iy1, kTol);
      EXPECT_NEAR(ix2, c.ix2, kTol);
      EXPECT_NEAR(iy2, c.iy2, kTol);
    }
  }
}

TEST(LineEllipseCross, RandomLinesMeetTheEllipseInDirectionOrder) {
  std::mt19937 rng(2718);
  std::uniform_real_distribution<double> coord(-100, 100), radius(0.5, 50), flat(0.05, 3),
      tilt(-7, 7);
  int twos = 0;
  for (int i = 0; i < 2000; ++i) {
    const double x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    const double cx = coord(rng), cy = coord(rng), r = radius(rng), he = flat(rng), ka = tilt(rng);
    double ix1, iy1, ix2, iy2;
    if (LineEllipseCross(x1, y1, x2, y2, cx, cy, r, he, ka, ix1, iy1, ix2, iy2) != 2) continue;
    ++twos;
    for (auto [x, y] : {std::pair{ix1, iy1}, std::pair{ix2, iy2}}) {
      // In the ellipse's own axes: (u/r)^2 + (w/(r*he))^2 = 1.
      const double u = (x - cx) * std::cos(ka) + (y - cy) * std::sin(ka);
      const double w = -(x - cx) * std::sin(ka) + (y - cy) * std::cos(ka);
      EXPECT_NEAR(std::hypot(u / r, w / (r * he)), 1, 1e-9);
    }
    EXPECT_GT((ix1 - ix2) * (x2 - x1) + (iy1 - iy2) * (y2 - y1), 0);
  }
  EXPECT_GT(twos, 200);
}

// A run's cache of turns and angles gives the answers of the forms without it, bit for bit:
// lines that share directions and shapes that share tilts (0 and -0 among them), more of
// each than the cache holds, in an order that brings old ones back.
TEST(LineEllipseCross, CacheGivesTheSameBits) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> coord(-100, 100), radius(0.5, 50), flat(0.05, 3);
  const double tilts[] = {1.0, 0.0, -0.0, 0.3, -0.3, kPi, 2.5, -7, 1.0, 12.0, 0.7, 3.3};
  const double dirs[][2] = {{1, 0}, {0, 1}, {3, 4}, {-3, -4}, {1e-9, 1}, {-5, 0.5}};
  TTurnCache cache;
  int counts[3] = {};
  for (int i = 0; i < 3000; ++i) {
    const double x1 = coord(rng), y1 = coord(rng);
    const auto& d = dirs[rng() % std::size(dirs)];
    const double len = i % 3 ? 10.0 : coord(rng);
    const double x2 = x1 + d[0] * len, y2 = y1 + d[1] * len;
    const double cx = coord(rng) / 4, cy = coord(rng) / 4, r = radius(rng);
    const double he = i % 4 ? flat(rng) : (i % 8 ? 1.0 : 0.0);
    const double ka = tilts[rng() % std::size(tilts)];
    double a[4] = {}, b[4] = {};
    const int na = LineEllipseCross(x1, y1, x2, y2, cx, cy, r, he, ka, a[0], a[1], a[2], a[3]);
    const int nb =
        LineEllipseCross(x1, y1, x2, y2, cx, cy, r, he, ka, b[0], b[1], b[2], b[3], cache);
    ASSERT_EQ(na, nb) << i;
    ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << i;
    ++counts[na];
    const int ma = LineCircleCross(x1, y1, x2, y2, cx, cy, r, a[0], a[1], a[2], a[3]);
    const int mb = LineCircleCross(x1, y1, x2, y2, cx, cy, r, b[0], b[1], b[2], b[3], cache);
    ASSERT_EQ(ma, mb) << i;
    ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << i;
  }
  // The table reached every outcome.
  EXPECT_GT(counts[0], 100);
  EXPECT_GT(counts[1], 10);
  EXPECT_GT(counts[2], 100);
}

bool SameBits(const TTurn& a, const TTurn& b) {
  return std::memcmp(&a.c, &b.c, 10) == 0 && std::memcmp(&a.s, &b.s, 10) == 0;
}

// Keys the cache must keep apart or must not keep at all; each call gives TurnOf's bits, and
// Computed() counts the turns the cache had to compute.
TEST(TTurnCache, KeysAreBitsAndNaNIsNeverKept) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* what;
    double keys[3];
    unsigned long computed;  // turns computed for the three calls
  } rows[] = {
      {"0 then -0 then 0", {0.0, -0.0, 0.0}, 2},     {"-0 then 0 then -0", {-0.0, 0.0, -0.0}, 2},
      {"one angle three times", {1.0, 1.0, 1.0}, 1}, {"NaN each time", {nan, nan, nan}, 3},
      {"NaN between", {2.0, nan, 2.0}, 2},           {"-NaN then NaN", {-nan, nan, -nan}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TTurnCache turns, tilts;
    for (const double a : row.keys) {
      const TTurn want = TurnOf(a);
      EXPECT_TRUE(SameBits(turns.Turn(a), want)) << a;
      const TTurnCache::TTilt& t = tilts.Tilt(a);
      EXPECT_TRUE(SameBits(t.by, want)) << a;
      EXPECT_TRUE(SameBits(t.back, TurnOf(-a))) << a;
      EXPECT_EQ(std::signbit(t.back.s), std::signbit(ExtSin(-a))) << a;
    }
    EXPECT_EQ(turns.Computed(), row.computed);
    EXPECT_EQ(tilts.Computed(), 2 * row.computed);  // both ways
  }
  // A NaN direction is not kept either: its angle is computed again, as NaN.
  TTurnCache cache;
  EXPECT_TRUE(std::isnan(cache.Angle(nan, 1)));
  EXPECT_TRUE(std::isnan(cache.Angle(nan, 1)));
  EXPECT_EQ(cache.Angle(-0.0, 1.0), AngleOf(-0.0, 1.0));
}

// The join's run: every cut of a circle turns by the same tilt, each line by its own angle.
// The tilt is computed once for the whole run, however many line angles come between; a
// tilt that changes is computed anew, and the cuts stay those of the forms without a cache.
TEST(TTurnCache, EachTiltOnceAcrossARun) {
  struct Row {
    const char* what;
    std::vector<double> tilts;  // taken in turn by the cuts
    unsigned long tiltTurns;    // turns computed for the tilts
  } rows[] = {
      {"circles, tilt 1", {1.0}, 2},
      {"two tilts alternating", {1.0, 0.5}, 4},
      {"0 and -0 alternating", {0.0, -0.0}, 4},
      {"four tilts", {0.1, 0.2, 0.3, 0.4}, 8},
  };
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(-100, 100);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TTurnCache cache;
    const int cuts = 400;
    for (int i = 0; i < cuts; ++i) {
      // A new direction every cut: more line angles than the cache keeps.
      const double x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
      const double ka = row.tilts[i % row.tilts.size()];
      double a[4] = {}, b[4] = {};
      const int na = LineEllipseCross(x1, y1, x2, y2, 1, 2, 150, 1.0, ka, a[0], a[1], a[2], a[3]);
      const int nb =
          LineEllipseCross(x1, y1, x2, y2, 1, 2, 150, 1.0, ka, b[0], b[1], b[2], b[3], cache);
      ASSERT_EQ(na, 2) << i;  // every line crosses: each cut needs its line's turn
      ASSERT_EQ(nb, na) << i;
      ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << i;
    }
    // One turn a cut for its line, unless two lines met the same angle.
    EXPECT_LE(cache.Computed(), cuts + row.tiltTurns);
    EXPECT_GE(cache.Computed(), cuts - 2 + row.tiltTurns);
  }
}

// Flatness 0: the ellipse has collapsed onto the segment of half-length r along ka.
TEST(LineEllipseCross, ZeroFlatnessIsTheSegmentAlongTheTilt) {
  const EllipseCase cases[] = {
      // Crossing the segment: one point.
      {2, -10, 2, 10, 0, 0, 5, 0, 0, 1, 2, 0, 2, 0},
      {0, 0, 40, 0, 20, 0, 10, 0, kPi / 2, 1, 20, 0, 20, 0},
      {0, -5, 40, 5, 20, 0, 10, 0, kPi / 2, 1, 20, 0, 20, 0},
      // Reaching just the end of the segment.
      {5, -10, 5, 10, 0, 0, 5, 0, 0, 1, 5, 0, 5, 0},
      // Missing it beyond its end, or running beside it.
      {6, -10, 6, 10, 0, 0, 5, 0, 0, 0, 6, -10, 6, 10},
      {-10, 1, 10, 1, 0, 0, 5, 0, 0, 0, -10, 1, 10, 1},
      // Running along it: its two ends, the one ahead first.
      {-10, 0, 10, 0, 0, 0, 5, 0, 0, 2, 5, 0, -5, 0},
      {10, 0, -10, 0, 0, 0, 5, 0, 0, 2, -5, 0, 5, 0},
      {20, -30, 20, 30, 20, 0, 10, 0, kPi / 2, 2, 20, 10, 20, -10},
      // A line of no length at the centre: the ends, the one along the tilt first.
      {0, 0, 0, 0, 0, 0, 5, 0, 1, 2, 5 * std::cos(1.0), 5 * std::sin(1.0), -5 * std::cos(1.0),
       -5 * std::sin(1.0)},
      // Flatness so small that dividing by it overflows: treated the same way.
      {2, -10, 2, 10, 0, 0, 5, 1e-320, 0, 1, 2, 0, 2, 0},
      {2, -10, 2, 10, 0, 0, 5, -0.0, 0, 1, 2, 0, 2, 0},
  };
  for (const auto& c : cases) {
    double ix1 = kUntouched, iy1 = kUntouched, ix2 = kUntouched, iy2 = kUntouched;
    const int n =
        LineEllipseCross(c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r, c.he, c.ka, ix1, iy1, ix2, iy2);
    SCOPED_TRACE(testing::Message() << "line (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << ","
                                    << c.y2 << ") he " << c.he << " ka " << c.ka);
    EXPECT_EQ(n, c.count);
    EXPECT_NEAR(ix1, c.ix1, kTol);
    EXPECT_NEAR(iy1, c.iy1, kTol);
    EXPECT_NEAR(ix2, c.ix2, kTol);
    EXPECT_NEAR(iy2, c.iy2, kTol);
  }
}

TEST(LineEllipseCross, ZeroFlatnessIsTheLimitOfFlatEllipses) {
  // Ever flatter ellipses are cut ever closer to where the segment is cut, (20, 0).
  for (double he : {1e-3, 1e-5}) {
    double ix1, iy1, ix2, iy2;
    ASSERT_EQ(LineEllipseCross(0, -5, 40, 5, 20, 0, 10, he, kPi / 2, ix1, iy1, ix2, iy2), 2);
    for (double d : {ix1 - 20, iy1, ix2 - 20, iy2}) EXPECT_LT(std::fabs(d), 20 * he) << he;
  }
  double ix1, iy1, ix2, iy2;
  ASSERT_EQ(LineEllipseCross(0, -5, 40, 5, 20, 0, 10, 0, kPi / 2, ix1, iy1, ix2, iy2), 1);
  EXPECT_NEAR(ix1, 20, kTol);
  EXPECT_NEAR(iy1, 0, kTol);
}

TEST(LineEllipseCross, NoNaNOrInfinityFromFiniteInputs) {
  const double flats[] = {0, -0.0, 1e-320, 1e-300, 1e-12, 1, 1e300};
  const double tilts[] = {0, 1, kPi / 2, -3};
  const double lines[][4] = {
      {0, 0, 0, 0}, {-10, 0, 10, 0}, {2, -10, 2, 10}, {1e300, 1e300, -1e300, -1e300}, {0, 1, 1, 1}};
  for (double he : flats)
    for (double ka : tilts)
      for (const auto& l : lines) {
        double ix1, iy1, ix2, iy2;
        const int n =
            LineEllipseCross(l[0], l[1], l[2], l[3], 0.5, 0.25, 5, he, ka, ix1, iy1, ix2, iy2);
        EXPECT_TRUE(n >= 0 && n <= 2);
        EXPECT_TRUE(std::isfinite(ix1) && std::isfinite(iy1) && std::isfinite(ix2) &&
                    std::isfinite(iy2))
            << "he " << he << " ka " << ka << " line " << l[0] << "," << l[1];
      }
}

}  // namespace
