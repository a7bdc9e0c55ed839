// exact_check: how far the coordinates of join-line answers lie from the exact ones.
//
//   exact_check CIRCLE-FILE SPACING ANSWER [ANSWER...]
//
// CIRCLE-FILE is a generated file of circles (gen_exchange --kind circles), each ANSWER the
// two-line answer a build wrote for it with lines SPACING drawing units apart. The cut
// ends are computed again by the transform's formula in quadruple precision (113-bit
// mantissa), so that what is left is the error of the arithmetic. Ends near the touching
// band, where the answer may rightly be either cut or not, are left out. Prints, per answer, the largest and the mean distance of a
// written coordinate from the exact one, and how many lines differ between the answers;
// on the lines where the first answer differs from another, both answers' distances.
#include <quadmath.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Q = __float128;

struct Circle {
  double x, y, r;
};

bool ReadLines(const char* path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

// The numbers of a line made of numbers only; empty for any other line.
std::vector<double> Numbers(const std::string& line) {
  std::vector<double> out;
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end) {
    while (p < end && *p == ' ') ++p;
    if (p == end) break;
    double v;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc()) return {};
    out.push_back(v);
    p = r.ptr;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: exact_check CIRCLE-FILE SPACING ANSWER [ANSWER...]\n");
    return 2;
  }
  std::vector<std::string> input;
  if (!ReadLines(argv[1], input)) return 1;
  std::vector<Circle> circles;
  for (const std::string& l : input)
    if (l.rfind("ci ", 0) == 0) {
      const std::vector<double> v = Numbers(l.substr(3));
      if (v.size() == 3) circles.push_back({v[0], v[1], v[2]});
    }
  const Q h = Q(std::strtod(argv[2], nullptr)) / 2;

  // The exact ends: for pair i, the left line then the right one, start then end. The
  // transform's own formula, in quadruple precision throughout: the direction angle (a
  // negative one turned positive by the host's constant just below 2*pi), the offsets
  // along it, each end cut in the circle's frame (a circle is an ellipse of tilt 1 and
  // flatness 1) at the line's angle there, then turned back.
  const Q kTwoPiLess = static_cast<long double>(6.28318530717958L);
  const Q kPi = std::numbers::pi_v<long double>;
  auto angleOf = [&](Q dx, Q dy) {
    Q t = atan2q(dy, dx);
    if (t < 0) t += kTwoPiLess;
    return t;
  };
  const Q c1 = cosq(1), s1 = sinq(1);
  std::vector<std::vector<Q>> exact;
  std::vector<bool> usable;
  for (std::size_t i = 0; i + 1 < circles.size(); ++i) {
    const Circle& a = circles[i];
    const Circle& b = circles[i + 1];
    const Q theta = angleOf(Q(b.x) - a.x, Q(b.y) - a.y);
    for (const Q phi : {theta + kPi / 2, theta - kPi / 2}) {
      const Q ox = cosq(phi) * h, oy = sinq(phi) * h;
      const Q p1x = a.x + ox, p1y = a.y + oy, p2x = b.x + ox, p2y = b.y + oy;
      // The line's direction in a circle's frame (turned by -1), the same at both ends.
      const Q dx = p2x - p1x, dy = p2y - p1y;
      const Q t2 = angleOf(dx * c1 + dy * s1, -dx * s1 + dy * c1);
      const Q c2 = cosq(t2), s2 = sinq(t2);
      bool ok = Q(a.x - b.x) * (a.x - b.x) + Q(a.y - b.y) * (a.y - b.y) >
                (Q(a.r) + b.r + 1) * (Q(a.r) + b.r + 1);
      auto cut = [&](const Circle& c, Q sign, Q& x, Q& y) {
        // p1 in the circle's frame, its offset from the centre across the line.
        const Q u = (p1x - c.x) * c1 + (p1y - c.y) * s1, w = -(p1x - c.x) * s1 + (p1y - c.y) * c1;
        const Q off = -u * s2 + w * c2;
        const Q d = Q(c.r) * c.r - off * off;
        // Near the touching band the cut is ill-conditioned; such ends are left out.
        if (!(d < -1 || d > 1)) ok = false;
        if (d <= 0) {
          x = sign > 0 ? p1x : p2x;
          y = sign > 0 ? p1y : p2y;
          return;
        }
        const Q sq = sqrtq(d) * sign;
        const Q fu = sq * c2 - off * s2, fw = sq * s2 + off * c2;
        x = c.x + fu * c1 - fw * s1;
        y = c.y + fu * s1 + fw * c1;
      };
      std::vector<Q> e(4);
      cut(a, 1, e[0], e[1]);
      cut(b, -1, e[2], e[3]);
      exact.push_back(e);
      usable.push_back(ok);
    }
  }

  std::vector<std::vector<std::string>> answerLines;
  for (int k = 3; k < argc; ++k) {
    std::vector<std::string> lines, joins;
    if (!ReadLines(argv[k], lines)) return 1;
    for (const std::string& l : lines)
      if (Numbers(l).size() == 4) joins.push_back(l);
    if (joins.size() != exact.size()) {
      std::fprintf(stderr, "%s: %zu join lines, expected %zu\n", argv[k], joins.size(),
                   exact.size());
      return 1;
    }
    Q worst = 0, sum = 0, worstRel = 0;
    std::size_t worstLine = 0;
    long long n = 0;
    for (std::size_t j = 0; j < joins.size(); ++j) {
      if (!usable[j]) continue;
      const std::vector<double> v = Numbers(joins[j]);
      for (int c = 0; c < 4; ++c) {
        const Q d = fabsq(Q(v[c]) - exact[j][c]);
        if (d > worst) {
          worst = d;
          worstLine = j;
        }
        const Q rel = exact[j][c] != 0 ? d / fabsq(exact[j][c]) : 0;
        worstRel = rel > worstRel ? rel : worstRel;
        sum += d;
        ++n;
      }
    }
    std::printf("%s: %lld coordinates, largest distance from exact %.3g (relative %.3g), mean %.3g\n",
                argv[k], n, static_cast<double>(worst), static_cast<double>(worstRel),
                n ? static_cast<double>(sum / n) : 0.0);
    if (getenv("EXACT_CHECK_VERBOSE")) {
      char e[4][48];
      for (int c = 0; c < 4; ++c) quadmath_snprintf(e[c], sizeof e[c], "%.25Qg", exact[worstLine][c]);
      std::printf("  worst: pair %zu: %s\n  exact: %s %s %s %s\n", worstLine / 2,
                  joins[worstLine].c_str(), e[0], e[1], e[2], e[3]);
    }
    answerLines.push_back(joins);
  }
  auto distance = [&](const std::string& line, std::size_t j) {
    const std::vector<double> v = Numbers(line);
    Q worst = 0;
    for (int c = 0; c < 4; ++c) {
      const Q d = fabsq(Q(v[c]) - exact[j][c]);
      worst = d > worst ? d : worst;
    }
    return worst;
  };
  for (std::size_t k = 1; k < answerLines.size(); ++k) {
    long long differ = 0, measured = 0;
    Q worstFirst = 0, worstOther = 0;
    for (std::size_t j = 0; j < answerLines[0].size(); ++j) {
      if (answerLines[0][j] == answerLines[k][j]) continue;
      ++differ;
      if (!usable[j]) continue;
      ++measured;
      const Q d0 = distance(answerLines[0][j], j), dk = distance(answerLines[k][j], j);
      worstFirst = d0 > worstFirst ? d0 : worstFirst;
      worstOther = dk > worstOther ? dk : worstOther;
    }
    std::printf("join lines differing between %s and %s: %lld of %zu\n", argv[3], argv[3 + k],
                differ, answerLines[0].size());
    std::printf("  on the %lld of them measured, largest distance from exact: %.3g and %.3g\n",
                measured, static_cast<double>(worstFirst), static_cast<double>(worstOther));
  }
  return 0;
}
