// Moving, turning, scaling and mirroring entities, and the extents of the selection.
//
// A map is kept as k R(deg) M^m p + t (M the mirror in the x axis), not as a matrix, so
// that it can say what becomes of the angles the host stores in degrees (tilts, arc angles,
// mark angles) without going back through an arc tangent. The arithmetic is extended, with
// the x87's own sine and cosine, so that every build moves an entity to the same bytes.
#include <cmath>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"

namespace JwwGaibu {

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Cosine and sine of an angle in degrees; exact at the quarter turns, where the rounded
// radians would leave a stray 1e-20 in a coordinate that should be 0.
void CosSin(double deg, long double& c, long double& s) {
  const double q = std::fmod(deg, 360.0);
  if (q == 0) {
    c = 1, s = 0;
  } else if (q == 90 || q == -270) {
    c = 0, s = 1;
  } else if (q == 180 || q == -180) {
    c = -1, s = 0;
  } else if (q == 270 || q == -90) {
    c = 0, s = -1;
  } else {
    const long double a = static_cast<long double>(deg) * kPi / 180;
    c = MyFunc::ExtCos(a);
    s = MyFunc::ExtSin(a);
  }
}

}  // namespace

TAffine TAffine::Move(double dx, double dy) {
  TAffine m;
  m.tx_ = dx;
  m.ty_ = dy;
  return m;
}

TAffine TAffine::Rotate(double cx, double cy, double deg) {
  TAffine m;
  m.deg_ = deg;
  CosSin(deg, m.c_, m.s_);
  const long double x = cx, y = cy;
  m.tx_ = x - (m.c_ * x - m.s_ * y);
  m.ty_ = y - (m.s_ * x + m.c_ * y);
  return m;
}

TAffine TAffine::Scale(double cx, double cy, double k) {
  TAffine m;
  if (k == 0 || !std::isfinite(k)) return m;
  if (k < 0) {  // a negative factor is a half turn as well
    m.deg_ = 180;
    m.c_ = -1;
  }
  m.k_ = std::fabs(k);
  const long double x = cx, y = cy;
  m.tx_ = x - m.k_ * (m.c_ * x);
  m.ty_ = y - m.k_ * (m.c_ * y);
  return m;
}

TAffine TAffine::Mirror(double x1, double y1, double x2, double y2) {
  TAffine m;
  const long double dx = static_cast<long double>(x2) - x1, dy = static_cast<long double>(y2) - y1;
  const long double l2 = dx * dx + dy * dy;
  if (!(l2 > 0) || !std::isfinite(static_cast<double>(l2))) return m;
  // Mirroring in a line at angle phi is a turn by 2 phi after the mirror in the x axis.
  m.mirror_ = true;
  if (dy == 0) {
    m.deg_ = 0;
  } else if (dx == 0) {
    m.deg_ = 180, m.c_ = -1;
  } else {
    m.c_ = (dx * dx - dy * dy) / l2;
    m.s_ = 2 * dx * dy / l2;
    m.deg_ = static_cast<double>(2 * MyFunc::ExtArcTan2(dy, dx) * 180 / kPi);
  }
  // The line's own point stays where it is.
  const long double x = x1, y = y1;
  m.tx_ = x - (m.c_ * x + m.s_ * y);
  m.ty_ = y - (m.s_ * x - m.c_ * y);
  return m;
}

TAffine TAffine::Then(const TAffine& next) const {
  TAffine m;
  const long double sign = next.mirror_ ? -1 : 1;
  m.k_ = k_ * next.k_;
  m.c_ = next.c_ * c_ - sign * next.s_ * s_;
  m.s_ = next.s_ * c_ + sign * next.c_ * s_;
  m.deg_ = next.deg_ + (next.mirror_ ? -deg_ : deg_);
  m.mirror_ = mirror_ != next.mirror_;
  long double x = tx_, y = ty_;
  if (next.mirror_) y = -y;
  m.tx_ = next.k_ * (next.c_ * x - next.s_ * y) + next.tx_;
  m.ty_ = next.k_ * (next.s_ * x + next.c_ * y) + next.ty_;
  return m;
}

void TAffine::Apply(double& x, double& y) const {
  const long double px = x, py = mirror_ ? -static_cast<long double>(y) : y;
  x = static_cast<double>(k_ * (c_ * px - s_ * py) + tx_);
  y = static_cast<double>(k_ * (s_ * px + c_ * py) + ty_);
}

void TAffine::Turn(double& dx, double& dy) const {
  const long double px = dx, py = mirror_ ? -static_cast<long double>(dy) : dy;
  dx = static_cast<double>(c_ * px - s_ * py);
  dy = static_cast<double>(s_ * px + c_ * py);
}

double TAffine::Angle(double deg) const {
  return mirror_ ? deg_ - deg : deg + deg_;
}

double TAffine::Length(double len) const {
  return static_cast<double>(k_ * len);
}

void TAffine::Apply(TJwwEntLine& e) const {
  Apply(e.x1, e.y1);
  Apply(e.x2, e.y2);
}

void TAffine::Apply(TJwwEntCircle& e) const {
  Apply(e.cx, e.cy);
  e.cr = Length(e.cr);
}

// Arc angles count from the tilted axis; a mirror reverses them, so the arc from sa to ea
// counter-clockwise becomes the one from -ea to -sa.
void TAffine::Apply(TJwwEntArc& e) const {
  Apply(e.cx, e.cy);
  e.cr = Length(e.cr);
  e.ka = Angle(e.ka);
  if (mirror_) {
    const double sa = e.sa;
    e.sa = -e.ea;
    e.ea = -sa;
  }
}

void TAffine::Apply(TJwwEntText& e) const {
  Apply(e.x1, e.y1);
  Turn(e.x2, e.y2);
}

void TAffine::Apply(TJwwEntPnt& e) const {
  Apply(e.px, e.py);
}

void TAffine::Apply(TJwwEntMark& e) const {
  Apply(e.px, e.py);
  e.ang = Angle(e.ang);
}

void TAffine::Apply(TJwwEntDim& e) const {
  Apply(e.lin);
  Apply(e.txt);
}

void TAffine::Apply(TJwwEntSld2& e) const {
  Apply(e.x1, e.y1);
  Apply(e.x2, e.y2);
}

void TAffine::Apply(TJwwEntSld3& e) const {
  Apply(e.x1, e.y1);
  Apply(e.x2, e.y2);
  Apply(e.x3, e.y3);
}

void TAffine::Apply(TJwwEntSld4& e) const {
  Apply(e.x1, e.y1);
  Apply(e.x2, e.y2);
  Apply(e.x3, e.y3);
  Apply(e.x4, e.y4);
}

// A circular solid sweeps da from sa; mirrored, it sweeps the same from -(sa + da).
void TAffine::Apply(TJwwEntSldC& e) const {
  Apply(e.cx, e.cy);
  e.cr = Length(e.cr);
  e.ka = Angle(e.ka);
  if (mirror_) e.sa = -(e.sa + e.da);
}

void TAffine::Apply(TJwwEntSldD& e) const {
  Apply(e.cx, e.cy);
  e.cr = Length(e.cr);
  e.ri = Length(e.ri);
  e.ka = Angle(e.ka);
  if (mirror_) e.sa = -(e.sa + e.da);
}

void TJGdata::A_Transform(const TAffine& m) {
  auto each = [&m](auto& list, int n) {
    for (int i = 0; i < n && static_cast<std::size_t>(i) < list.size(); ++i) m.Apply(list[i]);
  };
  each(EntLine, EntLineN);
  each(EntCirc, EntCircN);
  each(EntArc, EntArcN);
  each(EntText, EntTextN);
  each(EntPnt, EntPntN);
  each(EntMark, EntMarkN);
  each(EntDim, EntDimN);
  each(EntSld2, EntSld2N);
  each(EntSld3, EntSld3N);
  each(EntSld4, EntSld4N);
  each(EntSldC, EntSldCN);
  each(EntSldE, EntSldEN);
  each(EntSldO, EntSldON);
  each(EntSldG, EntSldGN);
}

// ---- Extents ---------------------------------------------------------------------------

namespace {

struct Box {
  bool any = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (!any) {
      x1 = x2 = x, y1 = y2 = y, any = true;
      return;
    }
    x1 = std::fmin(x1, x), x2 = std::fmax(x2, x);
    y1 = std::fmin(y1, y), y2 = std::fmax(y2, y);
  }
  void Add(const Box& b) {
    if (b.any) Add(b.x1, b.y1), Add(b.x2, b.y2);
  }
};

// The point at parameter t (degrees from the tilted axis) of the ellipse of radius r along
// the tilt ka and r * he across it.
void EllipseAt(Box& b, double cx, double cy, double r, double he, double ka, long double t) {
  long double ck, sk;
  CosSin(ka, ck, sk);
  const long double a = t * kPi / 180;
  const long double u = r * MyFunc::ExtCos(a), w = r * he * MyFunc::ExtSin(a);
  b.Add(static_cast<double>(cx + u * ck - w * sk), static_cast<double>(cy + u * sk + w * ck));
}

// An elliptic arc from `from` sweeping `sweep` degrees counter-clockwise (full: the closed
// ellipse): its ends and the points of it where x or y turns.
void ArcBox(Box& b, double cx, double cy, double r, double he, double ka, double from,
            double sweep, bool full) {
  long double ck, sk;
  CosSin(ka, ck, sk);
  const long double tx = MyFunc::ExtArcTan2(-he * sk, ck) * 180 / kPi;
  const long double ty = MyFunc::ExtArcTan2(he * ck, sk) * 180 / kPi;
  const long double turns[4] = {tx, tx + 180, ty, ty + 180};
  if (!full) {
    EllipseAt(b, cx, cy, r, he, ka, from);
    EllipseAt(b, cx, cy, r, he, ka, static_cast<long double>(from) + sweep);
  }
  for (long double t : turns) {
    long double d = std::fmod(t - from, 360.0L);
    if (d < 0) d += 360;
    if (full || d <= sweep) EllipseAt(b, cx, cy, r, he, ka, t);
  }
}

// The host's arc runs counter-clockwise from sa to ea; equal angles are the whole ellipse.
void ArcOf(Box& b, const TJwwEntArc& a) {
  double d = std::fmod(a.ea - a.sa, 360.0);
  if (d <= 0) d += 360;
  ArcBox(b, a.cx, a.cy, a.cr, a.he, a.ka, a.sa, d, d >= 360);
}

// A circular solid sweeps da from sa: a sweep of 0 or of a whole turn or more is the
// whole ellipse, and so is solid code 100 (kinds 12 and 13); otherwise a sector.
template <class S>
void SolidOf(Box& b, const S& s, double r, bool whole) {
  double from = s.sa, sweep = s.da;
  if (sweep < 0) from += sweep, sweep = -sweep;
  const bool full = whole || !(sweep > 1e-9 && sweep < 360);
  ArcBox(b, s.cx, s.cy, r, s.he, s.ka, from, sweep, full);
}

}  // namespace

bool TJGdata::GetEntExtents(int p, double& x1, double& y1, double& x2, double& y2) const {
  if (p < 0 || p >= EntN || static_cast<std::size_t>(p) >= EntNo.size()) return false;
  const int n = EntNo[p].no;
  auto at = [n](const auto& list, int count) {
    return (n >= 0 && n < count && static_cast<std::size_t>(n) < list.size()) ? &list[n] : nullptr;
  };
  Box b;
  switch (EntNo[p].yn) {
    case kEntLine:
      if (auto e = at(EntLine, EntLineN)) b.Add(e->x1, e->y1), b.Add(e->x2, e->y2);
      break;
    case kEntCircle:
      if (auto e = at(EntCirc, EntCircN)) {
        const double r = std::fabs(e->cr);
        b.Add(e->cx - r, e->cy - r), b.Add(e->cx + r, e->cy + r);
      }
      break;
    case kEntArc:
      if (auto e = at(EntArc, EntArcN)) ArcOf(b, *e);
      break;
    case kEntText:
      if (auto e = at(EntText, EntTextN)) b.Add(e->x1, e->y1);
      break;
    case kEntPnt:
      if (auto e = at(EntPnt, EntPntN)) b.Add(e->px, e->py);
      break;
    case kEntMark:
      if (auto e = at(EntMark, EntMarkN)) b.Add(e->px, e->py);
      break;
    case kEntDim:
      if (auto e = at(EntDim, EntDimN)) {
        b.Add(e->lin.x1, e->lin.y1), b.Add(e->lin.x2, e->lin.y2);
        b.Add(e->txt.x1, e->txt.y1);
      }
      break;
    case kEntSld2:
      if (auto e = at(EntSld2, EntSld2N)) b.Add(e->x1, e->y1), b.Add(e->x2, e->y2);
      break;
    case kEntSld3:
      if (auto e = at(EntSld3, EntSld3N))
        b.Add(e->x1, e->y1), b.Add(e->x2, e->y2), b.Add(e->x3, e->y3);
      break;
    case kEntSld4:
      if (auto e = at(EntSld4, EntSld4N))
        b.Add(e->x1, e->y1), b.Add(e->x2, e->y2), b.Add(e->x3, e->y3), b.Add(e->x4, e->y4);
      break;
    case kEntSldC:
    case kEntSldE:
      if (auto e = EntNo[p].yn == kEntSldC ? at(EntSldC, EntSldCN) : at(EntSldE, EntSldEN)) {
        SolidOf(b, *e, e->cr, e->fl == 100);
        if (!b.any) break;
        double from = e->sa, sweep = e->da;
        if (sweep < 0) from += sweep, sweep = -sweep;
        if (e->fl != 100 && sweep > 1e-9 && sweep < 360) b.Add(e->cx, e->cy);  // a sector
      }
      break;
    case kEntSldO:
    case kEntSldG:
      if (auto e = EntNo[p].yn == kEntSldO ? at(EntSldO, EntSldON) : at(EntSldG, EntSldGN)) {
        // A band between two arcs: both arcs bound it.
        SolidOf(b, *e, e->cr, false);
        SolidOf(b, *e, e->ri, false);
      }
      break;
    default:  // a block insertion: its contents are not passed
      break;
  }
  if (!b.any) return false;
  x1 = b.x1, y1 = b.y1, x2 = b.x2, y2 = b.y2;
  return true;
}

bool TJGdata::GetExtents(double& x1, double& y1, double& x2, double& y2) const {
  Box all;
  for (int p = 0; p < EntN; ++p) {
    Box one;
    if (GetEntExtents(p, one.x1, one.y1, one.x2, one.y2)) {
      one.any = true;
      all.Add(one);
    }
  }
  if (!all.any) return false;
  x1 = all.x1, y1 = all.y1, x2 = all.x2, y2 = all.y2;
  return true;
}

}  // namespace JwwGaibu
