/*
 * Reads the circles of an exchange file and replaces the file by lines cut between each circle and
 * the next one in file order, one line per pair or two parallel ones. Run parses all circles into
 * memory first, then sends each cut through CutLine into a Stream over a temporary file. The
 * Stream remembers write errors, and Run tests them once, at the last Flush; until the rename the
 * original file stays as it was.
 */
#include "bench/floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "app/Unit1.h"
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
  // read may deliver less than asked, so it is repeated; a file that ends early leaves got short
  // and the result false.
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
      // k reaches 3 only when three numbers parse; anything after the third is not read.
      // from_chars does not skip blanks itself, hence the inner loop.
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

// Output written a quarter of a megabyte at a time, as it is made.
class Stream {
 public:
  explicit Stream(int fd) : fd_(fd) {}
  void Put(const char* s, std::size_t n) {
    if (used_ + n > sizeof buf_) Flush();
    std::memcpy(buf_ + used_, s, n);
    used_ += n;
  }
  void Number(double v) {
    // The shortest form of a double takes at most 24 characters, so 32 free bytes are enough.
    if (used_ + 32 > sizeof buf_) Flush();
    used_ = static_cast<std::size_t>(std::to_chars(buf_ + used_, buf_ + sizeof buf_, v).ptr - buf_);
  }
  bool Flush() {
    std::size_t done = 0;
    while (done < used_) {
      const ssize_t n = write(fd_, buf_ + done, used_ - done);
      if (n <= 0) {
        ok_ = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    // Emptied even after a failed write, so that later output has room; ok_ stays false from then
    // on.
    used_ = 0;
    return ok_;
  }

 private:
  int fd_;
  bool ok_ = true;
  std::size_t used_ = 0;
  char buf_[1 << 18];
};

// The run's cut of one line at both of its circles (a circle is an ellipse of flatness 1 and
// tilt 1 to the run).
void CutLine(Stream& out, MyFunc::TTurnCache& turns, double x1, double y1, double x2, double y2,
             const Circle& a, const Circle& b) {
  double sx, sy, ex, ey;
  if (!Unit1::CutJoinLine(x1, y1, x2, y2, a.x, a.y, a.r, 1.0, 1.0, b.x, b.y, b.r, 1.0, 1.0, turns,
                          sx, sy, ex, ey))
    return;
  out.Number(sx);
  out.Put(" ", 1);
  out.Number(sy);
  out.Put(" ", 1);
  out.Number(ex);
  out.Put(" ", 1);
  out.Number(ey);
  out.Put("\r\n", 2);
}

}  // namespace

bool Run(const std::string& path, double spacing, bool twoLines) {
  std::vector<Circle> circles;
  {
    std::string in;
    if (!ReadAll(path, in)) return false;
    circles = ParseCircles(in);
  }

  // Replace the file: a temporary beside it, on disk before the rename.
  const std::string temp = path + ".floor";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  Stream out(fd);
  static constexpr char kHead[] = "lg0\r\nly0\r\nlc0\r\nlt0\r\nlw0\r\n";
  out.Put(kHead, sizeof kHead - 1);
  const long double pi = std::numbers::pi_v<long double>;
  const long double h = spacing / 2.0;
  MyFunc::TTurnCache turns;
  // Written as i + 1 < size() because size() - 1 would wrap with no circles. Fewer than two
  // circles leave only the five header lines.
  for (std::size_t i = 0; i + 1 < circles.size(); ++i) {
    const Circle& a = circles[i];
    const Circle& b = circles[i + 1];
    if (!twoLines) {
      CutLine(out, turns, a.x, a.y, b.x, b.y, a, b);
      continue;
    }
    const long double theta = MyFunc::AngleOf(b.x - a.x, b.y - a.y);
    for (const long double phi : {theta + pi / 2, theta - pi / 2}) {
      const MyFunc::TTurn t = MyFunc::TurnOf(phi);
      const double ox = static_cast<double>(t.c * h);
      const double oy = static_cast<double>(t.s * h);
      CutLine(out, turns, a.x + ox, a.y + oy, b.x + ox, b.y + oy, a, b);
    }
  }
  // fsync comes after the last Flush so that the buffered rest is on disk too before the rename.
  const bool ok = out.Flush() && fsync(fd) == 0;
  close(fd);
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace Floor
