// Unit MyFunc: plane geometry on doubles with long double intermediates, and the extended
// arithmetic under it.
#include <cmath>
#include <cstring>
#include <limits>

#include "util/MyFunc.h"
#include "util/MyFunc_geom_detail.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "MyFunc computes with the x87 80-bit long double (64-bit mantissa), as the "
              "host's platform does; this compiler has no such type. On Windows build with "
              "MinGW-w64 (GCC or Clang), not MSVC or clang-cl.");
#if !(defined(__i386__) || defined(__x86_64__)) || !defined(__GNUC__)
#error "MyFunc's extended arithmetic is x87 instructions in GCC/Clang inline assembly: x86 or x64 with GCC or Clang (MinGW-w64 on Windows)"
#endif

namespace MyFunc {

namespace {

using LD = long double;

// fsin and fcos take |x| < 2^63 only. Beyond, the angle is first cut to its remainder
// against 2*pi as the x87 holds it (fldpi doubled: exact), by fprem1 repeated until the
// status word's C2 says the remainder is complete.
LD ReduceLargeAngle(LD x) {
  if (std::fabs(x) < 0x1p63L || !std::isfinite(x)) return x;
  LD twoPi;
  asm("fldpi\n\tfadd %%st(0), %%st" : "=t"(twoPi));
  unsigned short status;
  do {
    asm("fprem1\n\tfnstsw %1" : "=t"(x), "=a"(status) : "0"(x), "u"(twoPi));
  } while (status & 0x400);
  return x;
}

}  // namespace

LD ExtSin(LD x) {
  x = ReduceLargeAngle(x);
  asm("fsin" : "+t"(x));
  return x;
}

LD ExtCos(LD x) {
  x = ReduceLargeAngle(x);
  asm("fcos" : "+t"(x));
  return x;
}

LD ExtArcTan2(LD y, LD x) {
  LD r;
  asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

LD ExtSqrt(LD x) {
  asm("fsqrt" : "+t"(x));
  return x;
}

TTurn TurnOf(long double a) {
  // fsin and fcos apart, not fsincos: on some processors (Intel's among them) fsincos
  // differs from them in the last bit, and a turn must be the sine and cosine the rest of
  // the geometry takes.
  return {ExtCos(a), ExtSin(a)};
}

// Angles and directions are compared bit for bit: -0 and 0 turn alike only in value. A
// NaN is computed each time: its bits are not a value a later call can be promised.
const TTurn& TTurnCache::Turn(double a) {
  const unsigned n = nTurns_ < kTurns ? nTurns_ : kTurns;
  for (unsigned i = 0; i < n; ++i)
    if (std::memcmp(&turns_[i].a, &a, sizeof a) == 0) return turns_[i].turn;
  ++computed_;
  if (std::isnan(a)) return looseTurn_ = TurnOf(a);
  TurnEntry& e = turns_[nTurns_++ % kTurns];
  e.a = a;
  e.turn = TurnOf(a);
  return e.turn;
}

const TTurnCache::TTilt& TTurnCache::Tilt(double ka) {
  const unsigned n = nTilts_ < kTilts ? nTilts_ : kTilts;
  for (unsigned i = 0; i < n; ++i)
    if (std::memcmp(&tilts_[i].ka, &ka, sizeof ka) == 0) return tilts_[i].tilt;
  computed_ += 2;
  const TTilt t{TurnOf(ka), TurnOf(-ka)};
  if (std::isnan(ka)) return looseTilt_ = t;
  TiltEntry& e = tilts_[nTilts_++ % kTilts];
  e.ka = ka;
  e.tilt = t;
  return e.tilt;
}

double TTurnCache::Angle(double dx, double dy) {
  const unsigned n = nAngles_ < kAngles ? nAngles_ : kAngles;
  for (unsigned i = 0; i < n; ++i)
    if (std::memcmp(&angles_[i].dx, &dx, sizeof dx) == 0 &&
        std::memcmp(&angles_[i].dy, &dy, sizeof dy) == 0)
      return angles_[i].angle;
  if (std::isnan(dx) || std::isnan(dy)) return AngleOf(dx, dy);
  AngleEntry& e = angles_[nAngles_++ % kAngles];
  e.dx = dx;
  e.dy = dy;
  e.angle = AngleOf(dx, dy);
  return e.angle;
}

namespace {

// Slightly less than 2*pi: the host's own constant for turning a negative angle positive.
constexpr LD kTwoPiLess = 6.28318530717958L;

// Above this magnitude every double is an integer, so cutting decimals changes nothing.
constexpr double kIntegralFrom = 4503599627370496.0;  // 2^52

bool AllFinite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// RotateX and RotateY with the turn given.
double RotX(double px, double py, double cx, double cy, const TTurn& t) {
  return static_cast<double>(static_cast<LD>(cx) + (static_cast<LD>(px) - cx) * t.c -
                             (static_cast<LD>(py) - cy) * t.s);
}

double RotY(double px, double py, double cx, double cy, const TTurn& t) {
  return static_cast<double>(static_cast<LD>(cy) + (static_cast<LD>(px) - cx) * t.s +
                             (static_cast<LD>(py) - cy) * t.c);
}

}  // namespace

// ---- Primitives -------------------------------------------------------------------

bool IsSameValue(double a, double b) {
  return BelowTol10(std::fabs(a - b));
}

double PointDistance(double x1, double y1, double x2, double y2) {
  const LD dx = static_cast<LD>(x2) - x1;
  const LD dy = static_cast<LD>(y2) - y1;
  return static_cast<double>(ExtSqrt(dx * dx + dy * dy));
}

double AngleOf(double dx, double dy) {
  if (BelowTol14(std::fabs(dx)) && BelowTol14(std::fabs(dy))) return 0.0;
  LD t = ExtArcTan2(dy, dx);
  if (BelowTol10(std::fabs(static_cast<double>(t)))) return 0.0;
  if (t < 0) t += kTwoPiLess;
  return static_cast<double>(t);
}

double RotateX(double px, double py, double cx, double cy, double a) {
  return RotX(px, py, cx, cy, TurnOf(a));
}

double RotateY(double px, double py, double cx, double cy, double a) {
  return RotY(px, py, cx, cy, TurnOf(a));
}

double RoundToPlaces(double x, int places, int mode) {
  // An integral double (and a NaN or infinity) has no decimals to cut; this also keeps
  // |x| * f from overflowing.
  if (!(std::fabs(x) < kIntegralFrom)) return x;
  LD f = 1;
  if (places >= 1 && places <= 14)
    for (int i = 0; i < places; ++i) f *= 10;
  LD t = std::fabs(static_cast<LD>(x)) * f;
  if (mode == 1)
    t += 0.9L;
  else if (mode != 0)
    t += 0.5L;
  const LD r = std::trunc(t) / f;
  return static_cast<double>(x < 0 ? -r : r);
}

// ---- Line and circle --------------------------------------------------------------

int GeomDetail::ChordCrossCount(long double d) {
  // The host's bounds are -1.5e-10 and 0.5e-10 as long double constants; both lie just
  // below the doubles nearest them, so a d equal to one of those doubles is above its
  // bound. Written so that a NaN counts as no crossing.
  if (!(d >= -1.5e-10)) return 0;
  if (d >= 5e-11) return 2;
  return 1;
}

int LineCircleCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                    double& ix1, double& iy1, double& ix2, double& iy2, TTurnCache& cache) {
  const double theta = cache.Angle(x2 - x1, y2 - y1);
  const TTurn turn = cache.Turn(theta);
  // The turn back by theta: the x87's sine is odd and its cosine even, bit for bit (the
  // instructions reduce |x| and restore the sign).
  const double m = RotY(x1, y1, cx, cy, TTurn{turn.c, -turn.s});
  const double h = m - cy;
  const LD d = static_cast<LD>(r) * r - static_cast<LD>(h) * h;
  const int count = GeomDetail::ChordCrossCount(d);
  if (count == 0) return 0;
  const LD s = count == 2 ? ExtSqrt(d) : 0.0L;
  const LD c = turn.c;
  const LD sn = turn.s;
  const double ox1 = static_cast<double>(cx + s * c - h * sn);
  const double oy1 = static_cast<double>(cy + s * sn + h * c);
  const double ox2 = static_cast<double>(cx - s * c - h * sn);
  const double oy2 = static_cast<double>(cy - s * sn + h * c);
  // Coordinates near the end of the double range: report no crossing rather than infinity.
  if (!AllFinite(ox1, oy1, ox2, oy2)) return 0;
  ix1 = ox1;
  iy1 = oy1;
  ix2 = ox2;
  iy2 = oy2;
  return count;
}

int LineCircleCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                    double& ix1, double& iy1, double& ix2, double& iy2) {
  TTurnCache cache;
  return LineCircleCross(x1, y1, x2, y2, cx, cy, r, ix1, iy1, ix2, iy2, cache);
}

namespace {

// An ellipse of flatness 0 is the segment of half-length |r| along ka through the centre:
// the limit of ever flatter ellipses. A line crossing it meets it once; a line running
// along it meets its two ends; any other line misses it.
int LineSegmentShapeCross(double x1, double y1, double x2, double y2, double cx, double cy,
                          double r, double ka, double& ix1, double& iy1, double& ix2, double& iy2) {
  const double u1 = RotateX(x1 - cx, y1 - cy, 0, 0, -ka);
  const double v1 = RotateY(x1 - cx, y1 - cy, 0, 0, -ka);
  const double u2 = RotateX(x2 - cx, y2 - cy, 0, 0, -ka);
  const double v2 = RotateY(x2 - cx, y2 - cy, 0, 0, -ka);
  const double theta = AngleOf(u2 - u1, v2 - v1);
  const LD c = ExtCos(theta);
  const LD sn = ExtSin(theta);
  const LD h = static_cast<LD>(v1) * c - static_cast<LD>(u1) * sn;  // signed offset
  const double ar = std::fabs(r);

  double a1, a2;  // positions of the two results along the segment
  int count;
  if (BelowTol10(static_cast<double>(std::fabs(h))) &&
      BelowTol10(static_cast<double>(std::fabs(sn) * ar))) {
    count = 2;  // along the segment: its ends, the one ahead first
    a1 = c >= 0 ? ar : -ar;
    a2 = -a1;
  } else if (sn != 0) {
    const double u0 = static_cast<double>(-h / sn);
    if (!BelowTol10(std::fabs(u0) - ar)) return 0;
    count = 1;
    a1 = a2 = u0;
  } else {
    return 0;
  }
  const double ox1 = RotateX(a1, 0, 0, 0, ka) + cx;
  const double oy1 = RotateY(a1, 0, 0, 0, ka) + cy;
  const double ox2 = RotateX(a2, 0, 0, 0, ka) + cx;
  const double oy2 = RotateY(a2, 0, 0, 0, ka) + cy;
  if (!AllFinite(ox1, oy1, ox2, oy2)) return 0;
  ix1 = ox1;
  iy1 = oy1;
  ix2 = ox2;
  iy2 = oy2;
  return count;
}

}  // namespace

int LineEllipseCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                     double he, double ka, double& ix1, double& iy1, double& ix2, double& iy2,
                     TTurnCache& cache) {
  // Without a crossing the outputs are exactly the line's points.
  double ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
  int count = 0;
  if (!BelowTol10(std::fabs(r))) {
    double u1 = 0, w1 = 0, u2 = 0, w2 = 0;
    bool mapped = he != 0;
    const TTurnCache::TTilt* tilt = nullptr;
    if (mapped) {
      tilt = &cache.Tilt(ka);
      const TTurn& back = tilt->back;
      u1 = RotX(x1 - cx, y1 - cy, 0, 0, back);
      w1 = RotY(x1 - cx, y1 - cy, 0, 0, back) / he;
      u2 = RotX(x2 - cx, y2 - cy, 0, 0, back);
      w2 = RotY(x2 - cx, y2 - cy, 0, 0, back) / he;
      // A flatness so small that the division overflows is a segment all the same.
      mapped = AllFinite(u1, w1, u2, w2);
    }
    if (mapped) {
      double p1 = u1, q1 = w1, p2 = u2, q2 = w2;
      count = LineCircleCross(u1, w1, u2, w2, 0, 0, r, p1, q1, p2, q2, cache);
      if (count > 0) {
        const TTurn& by = tilt->by;
        const double bx1 = RotX(p1, q1 * he, 0, 0, by) + cx;
        const double by1 = RotY(p1, q1 * he, 0, 0, by) + cy;
        const double bx2 = RotX(p2, q2 * he, 0, 0, by) + cx;
        const double by2 = RotY(p2, q2 * he, 0, 0, by) + cy;
        if (AllFinite(bx1, by1, bx2, by2)) {
          ox1 = bx1;
          oy1 = by1;
          ox2 = bx2;
          oy2 = by2;
        } else {
          count = 0;
        }
      }
    } else {
      count = LineSegmentShapeCross(x1, y1, x2, y2, cx, cy, r, ka, ox1, oy1, ox2, oy2);
    }
  }
  ix1 = ox1;
  iy1 = oy1;
  ix2 = ox2;
  iy2 = oy2;
  return count;
}

int LineEllipseCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                     double he, double ka, double& ix1, double& iy1, double& ix2, double& iy2) {
  TTurnCache cache;
  return LineEllipseCross(x1, y1, x2, y2, cx, cy, r, he, ka, ix1, iy1, ix2, iy2, cache);
}

}  // namespace MyFunc
