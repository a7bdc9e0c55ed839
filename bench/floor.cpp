#include "bench/floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "util/MyFunc.h"

namespace Floor {

namespace {

struct Circle {
  double x, y, r;
};

bool ReadAll(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const off_t size = lseek(fd, 0, SEEK_END);
  lseek(fd, 0, SEEK_SET);
  bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return got == bytes.size();
}

// "ci x y r" lines; every other line is skipped.
std::vector<Circle> ParseCircles(const std::string& bytes) {
  std::vector<Circle> out;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    const char* eol = p;
    while (eol < end && *eol != '\n') ++eol;
    if (eol - p > 3 && p[0] == 'c' && p[1] == 'i' && p[2] == ' ') {
      double v[3] = {};
      const char* q = p + 3;
      int k = 0;
      for (; k < 3 && q < eol; ++k) {
        while (q < eol && *q == ' ') ++q;
        const auto res = std::from_chars(q, eol, v[k]);
        if (res.ec != std::errc()) break;
        q = res.ptr;
      }
      if (k == 3) out.push_back({v[0], v[1], v[2]});
    }
    p = eol + 1;
  }
  return out;
}

void Point(std::string& out, double x, double y) {
  MyFunc::AppendFloatText(out, x);
  out += ' ';
  MyFunc::AppendFloatText(out, y);
}

}  // namespace

bool Run(const std::string& path, double spacing, bool twoLines) {
  std::string in;
  if (!ReadAll(path, in)) return false;
  const std::vector<Circle> circles = ParseCircles(in);
  in = std::string();

  std::string out;
  out.reserve(circles.size() * (twoLines ? 2 : 1) * 80 + 64);
  out += "lg0\r\nly0\r\nlc0\r\nlt0\r\nlw0\r\n";
  const double h = spacing / 2;
  for (std::size_t i = 0; i + 1 < circles.size(); ++i) {
    const Circle& a = circles[i];
    const Circle& b = circles[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len == 0) continue;
    const double ux = dx / len, uy = dy / len;
    for (const double side : {1.0, -1.0}) {
      const double off = twoLines ? side * h : 0;
      // Along the line, from each centre to where the offset line leaves its circle.
      const double ta = a.r > std::fabs(off) ? std::sqrt(a.r * a.r - off * off) : 0;
      const double tb = b.r > std::fabs(off) ? std::sqrt(b.r * b.r - off * off) : 0;
      const double nx = -uy * off, ny = ux * off;
      Point(out, a.x + nx + ux * ta, a.y + ny + uy * ta);
      out += ' ';
      Point(out, b.x + nx - ux * tb, b.y + ny - uy * tb);
      out += "\r\n";
      if (!twoLines) break;
    }
  }

  // Replace the file: a temporary beside it, on disk before the rename.
  const std::string temp = path + ".floor";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool ok = done == out.size() && fsync(fd) == 0;
  close(fd);
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace Floor
