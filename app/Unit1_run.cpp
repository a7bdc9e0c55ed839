// Unit1: the join-line run. Each entry of the selection order is joined to the next by one
// line, or by two parallel lines, cut where they meet the outline of the shape at each end.
#include <cmath>
#include <numbers>

#include "app/Unit1.h"
#include "util/MyFunc.h"

namespace Unit1 {

namespace {

bool Finite(double a, double b) {
  return std::isfinite(a) && std::isfinite(b);
}

// The cut end: of two intersections, the one nearer the far end (a tie goes to the second).
void ChooseCut(int n, double px, double py, double qx, double qy, double farX, double farY,
               double& x, double& y) {
  if (n == 1) {
    x = px;
    y = py;
  } else if (n == 2) {
    if (MyFunc::PointDistance(px, py, farX, farY) >= MyFunc::PointDistance(qx, qy, farX, farY)) {
      x = qx;
      y = qy;
    } else {
      x = px;
      y = py;
    }
  }
}

}  // namespace

bool TForm1::EndShapeOf(int i, TEndShape& s) const {
  const JwwGaibu::TJwwEntNo& e = JG->EntNo[i];
  if (e.yn == JwwGaibu::kEntCircle && e.no >= 0 && e.no < JG->EntCircN) {
    const auto& c = JG->EntCirc[e.no];
    s = {c.cx, c.cy, c.cr, 1.0, 1.0};
  } else if (e.yn == JwwGaibu::kEntArc && e.no >= 0 && e.no < JG->EntArcN) {
    const auto& a = JG->EntArc[e.no];
    // A flatness of 0 is cut as the segment the ellipse collapses to (LineEllipseCross).
    s = {a.cx, a.cy, a.cr, a.he, a.ka / 180.0 * std::numbers::pi};
  } else if (i < static_cast<int>(JG->IPoints.size()) && i < 100) {
    // Anything else stands at the indicated point numbered by its place in the order.
    s = {JG->IPoints[i].x, JG->IPoints[i].y, 0.0, 1.0, 1.0};
  } else {
    // No indicated point carries that number: the entry has no place to join.
    return false;
  }
  if (!Finite(s.x, s.y)) return false;
  // An outline that is not finite cannot be cut against; the centre still can be joined.
  if (!std::isfinite(s.r) || !std::isfinite(s.he) || !std::isfinite(s.ka))
    s = {s.x, s.y, 0.0, 1.0, 1.0};
  return true;
}

bool CutJoinLine(double x1, double y1, double x2, double y2, double cx1, double cy1, double r1,
                 double he1, double ka1, double cx2, double cy2, double r2, double he2, double ka2,
                 MyFunc::TTurnCache& turns, double& sx, double& sy, double& ex, double& ey) {
  double px = 0, py = 0, qx = 0, qy = 0;
  sx = x1;
  sy = y1;
  ex = x2;
  ey = y2;
  int n = MyFunc::LineEllipseCross(x1, y1, x2, y2, cx1, cy1, r1, he1, ka1, px, py, qx, qy, turns);
  ChooseCut(n, px, py, qx, qy, x2, y2, sx, sy);
  n = MyFunc::LineEllipseCross(x1, y1, x2, y2, cx2, cy2, r2, he2, ka2, px, py, qx, qy, turns);
  ChooseCut(n, px, py, qx, qy, x1, y1, ex, ey);

  // Overflowing geometry must never reach the host as "INF" or "NAN": an end whose cut
  // is not finite stays uncut, and a line that is still not finite is not sent.
  if (!Finite(sx, sy)) {
    sx = x1;
    sy = y1;
  }
  if (!Finite(ex, ey)) {
    ex = x2;
    ey = y2;
  }
  return Finite(sx, sy) && Finite(ex, ey);
}

void TForm1::SendJoinLine(double x1, double y1, double x2, double y2, double cx1, double cy1,
                          double r1, double he1, double ka1, double cx2, double cy2, double r2,
                          double he2, double ka2, MyFunc::TTurnCache* turns) {
  MyFunc::TTurnCache own;
  double sx, sy, ex, ey;
  if (CutJoinLine(x1, y1, x2, y2, cx1, cy1, r1, he1, ka1, cx2, cy2, r2, he2, ka2,
                  turns ? *turns : own, sx, sy, ex, ey))
    JG->S_Line(sx, sy, ex, ey);
}

void TForm1::RunGaibuProc() {
  JwwGaibu::TJGdata& g = *JG;
  double spacing = dst;
  if (g.Zusun) {
    g.SendMem(u"bz");
  } else {
    const bool known = g.CurLGrp >= 0 && g.CurLGrp < static_cast<int>(g.LGrpScale.size());
    spacing = dst * (known ? g.LGrpScale[g.CurLGrp] : 1.0);
  }

  g.S_LGrp(g.CurLGrp);
  g.S_Lay(g.CurLay);
  g.S_Col(col, 1);
  g.S_Ltp(ltp, 1);
  g.S_Wid(wid);

  const long double pi = std::numbers::pi_v<long double>;
  // The run's joins turn by the same few angles again and again.
  MyFunc::TTurnCache turns;
  for (int i = 0; i + 1 < g.EntN; ++i) {
    TEndShape a{}, b{};
    if (!EndShapeOf(i, a) || !EndShapeOf(i + 1, b)) continue;
    if (typ != 1) {
      SendJoinLine(a.x, a.y, b.x, b.y, a.x, a.y, a.r, a.he, a.ka, b.x, b.y, b.r, b.he, b.ka,
                   &turns);
      continue;
    }
    const long double theta = MyFunc::AngleOf(b.x - a.x, b.y - a.y);
    const long double h = spacing / 2.0;
    // Left of the centre line first, then right, looking from a towards b.
    for (const long double phi : {theta + pi / 2, theta - pi / 2}) {
      const MyFunc::TTurn t = MyFunc::TurnOf(phi);
      const double ox = static_cast<double>(t.c * h);
      const double oy = static_cast<double>(t.s * h);
      SendJoinLine(a.x + ox, a.y + oy, b.x + ox, b.y + oy, a.x, a.y, a.r, a.he, a.ka, b.x, b.y, b.r,
                   b.he, b.ka, &turns);
    }
  }

  LabelM.Caption = u"ファイル生成中です";
  View.Repaint(ControlId::LabelM);
  g.SaveTempFile(ExeFolder + u"JWC_TEMP.TXT");
}

}  // namespace Unit1
