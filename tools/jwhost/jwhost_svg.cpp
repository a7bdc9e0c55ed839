// jwhost: the SVG drawing of a passed drawing and of a transform's answer.
#include "tools/jwhost/jwhost_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <vector>

#include "util/platform.h"

namespace jwhost {

namespace {

using JwwGaibu::TJGdata;
using JwwGaibu::TJwwEntAttr;

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr const char* kErased = "#a8a8a8";
constexpr const char* kFaint = "#cccccc";  // the rest of the drawing, beneath
// Entities of the rest that the view around the focus shows at least (all, when fewer).
constexpr int kContext = 200;

// What a thing drawn belongs to, in the order drawn.
enum class Layer { kRest, kPassed, kAnswer };

struct Pt {
  double x, y;
};

// One thing to draw, in the file's coordinates.
struct Item {
  enum Kind { Path, Text, Dot, Cross, Label } kind = Path;
  std::vector<std::vector<Pt>> rings;  // Path: polylines, or closed rings when filled
  bool closed = false;
  bool filled = false;
  bool evenOdd = false;
  Pt at{};                 // Text, Dot, Cross, Label
  double angle = 0;        // Text: degrees counter-clockwise
  double size = 0;         // Text: height in file units; Label: pixels
  double dx = 5, dy = -5;  // Label: offset from its point in pixels
  std::string text;        // UTF-8
  std::string color;       // stroke, or fill of Dot/Text/filled Path
  std::string dash;        // stroke-dasharray in pixels, empty for solid
  double strokePx = 1.0;   // Path stroke width in pixels
  std::string cls;         // kind and layer, for styling and selecting
  std::string title;       // tooltip
  Layer layer = Layer::kPassed;
};

bool Finite(const Pt& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

std::string Num(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string s(buf, r.ptr);
  if (s == "-0.00") s = "0.00";
  return s;
}

std::string Xml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Hex(int rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb & 0xff, (rgb >> 8) & 0xff,
                (rgb >> 16) & 0xff);
  return buf;
}

std::string Dash(int ltp) {
  switch (ltp) {
    case 2:
      return "6 3";
    case 3:
      return "12 4";
    case 4:
      return "2 3";
    case 5:
      return "12 3 2 3";
    case 6:
      return "12 3 2 3 2 3";
    case 7:
      return "16 4 6 4";
    case 8:
      return "16 4 2 4 2 4";
    case 9:
      return "2 2";
    default:
      return "";
  }
}

// Points of an elliptic arc: centre, radius r along the tilt, flatness he, tilt and the
// parameter angles in degrees (counter-clockwise from the tilted axis). A sweep of 0 or of
// a full turn or more gives the closed ellipse.
std::vector<Pt> EllipsePoints(double cx, double cy, double r, double he, double tiltDeg,
                              double fromDeg, double sweepDeg, bool& full) {
  full = !(std::fabs(sweepDeg) > 1e-9 && std::fabs(sweepDeg) < 360.0);
  if (full) {
    fromDeg = 0;
    sweepDeg = 360;
  }
  const int n = std::max(8, static_cast<int>(std::ceil(std::fabs(sweepDeg) / 360.0 * 144)));
  const double c = std::cos(tiltDeg * kDeg), s = std::sin(tiltDeg * kDeg);
  std::vector<Pt> pts;
  pts.reserve(n + 1);
  for (int k = 0; k <= n; ++k) {
    if (full && k == n) break;
    const double t = (fromDeg + sweepDeg * k / n) * kDeg;
    const double u = r * std::cos(t), w = r * he * std::sin(t);
    pts.push_back({cx + u * c - w * s, cy + u * s + w * c});
  }
  return pts;
}

// The host's arc runs counter-clockwise from sa to ea.
double ArcSweep(double sa, double ea) {
  double d = std::fmod(ea - sa, 360.0);
  if (d <= 0) d += 360.0;
  return d;
}

// A text's height in drawing units: its size on paper at its layer group's scale.
double TextHeight(const TJGdata& g, const JwwGaibu::TJwwEntText& t) {
  const TJwwEntAttr& a = t.att;
  const double scale = g.Zusun || a.LGrp < 0 || a.LGrp > 15 ? 1.0 : g.LGrpScale[a.LGrp];
  return (t.mh > 0 ? t.mh : 2.5) * scale;
}

// The layer group of entry p of the selection order.
int GroupOf(const TJGdata& g, int p) {
  const JwwGaibu::TJwwEntNo e = g.EntNo[static_cast<std::size_t>(p)];
  const auto of = [&](const auto& list) { return list[static_cast<std::size_t>(e.no)].att.LGrp; };
  switch (e.yn) {
    case JwwGaibu::kEntLine:
      return of(g.EntLine);
    case JwwGaibu::kEntCircle:
      return of(g.EntCirc);
    case JwwGaibu::kEntArc:
      return of(g.EntArc);
    case JwwGaibu::kEntText:
      return of(g.EntText);
    case JwwGaibu::kEntPnt:
      return of(g.EntPnt);
    case JwwGaibu::kEntMark:
      return of(g.EntMark);
    case JwwGaibu::kEntDim:
      return of(g.EntDim);
    case JwwGaibu::kEntBlk:
      return of(g.EntBlk);
    case JwwGaibu::kEntSld2:
      return of(g.EntSld2);
    case JwwGaibu::kEntSld3:
      return of(g.EntSld3);
    case JwwGaibu::kEntSld4:
      return of(g.EntSld4);
    case JwwGaibu::kEntSldC:
      return of(g.EntSldC);
    case JwwGaibu::kEntSldE:
      return of(g.EntSldE);
    case JwwGaibu::kEntSldO:
      return of(g.EntSldO);
    case JwwGaibu::kEntSldG:
      return of(g.EntSldG);
    default:
      return -1;
  }
}

// The picture is in the current layer group's drawing units. The host shows every group on
// one sheet of paper, so an entity of a group at another scale (passed with #g1, or an
// answer's on another group) lies at its coordinates times this. The scales are the host's
// ("hs" of what was passed); in paper units ("bz") every group shares them already.
double ToCurrentGroup(const TJGdata& host, int group) {
  const int cur = host.CurLGrp;
  if (host.Zusun || group == cur || group < 0 || group > 15 || cur < 0 || cur > 15) return 1.0;
  const double from = host.LGrpScale[static_cast<std::size_t>(group)];
  const double to = host.LGrpScale[static_cast<std::size_t>(cur)];
  return from > 0 && to > 0 ? to / from : 1.0;
}

class Collector {
 public:
  // host: what was passed, whose scales and current group the picture is drawn in.
  Collector(const TJGdata& g, const TJGdata& host, Layer layer, std::vector<Item>& out)
      : g_(g), host_(host), layer_(layer), out_(out) {}

  void All() {
    for (int i = 0; i < g_.EntN; ++i) Entry(i);
    if (layer_ == Layer::kPassed) IndicatedPoints();
  }

 private:
  const TJGdata& g_;
  const TJGdata& host_;
  Layer layer_;
  std::vector<Item>& out_;
  double k_ = 1.0;  // ToCurrentGroup of the entry being collected

  Item Base(const TJwwEntAttr& a, const char* kind, int order) const {
    Item it;
    it.layer = layer_;
    it.color = HostColor(a.Col);
    it.dash = Dash(a.Ltp);
    it.strokePx = layer_ == Layer::kAnswer ? 2.2 : 1.0;
    char cls[64];
    std::snprintf(cls, sizeof cls, "%s col%d lay%X-%X", kind, a.Col, a.LGrp & 15, a.Lay & 15);
    it.cls = cls;
    if (layer_ == Layer::kRest) return it;  // no tooltip: its order is not the selection's
    char title[128];
    std::snprintf(title, sizeof title, "%s #%d, layer %X-%X, colour %d, line type %d", kind,
                  order + 1, a.LGrp & 15, a.Lay & 15, a.Col, a.Ltp);
    it.title = title;
    return it;
  }

  void Push(Item it) {
    if (k_ != 1.0) {
      for (auto& ring : it.rings)
        for (Pt& p : ring) p = {p.x * k_, p.y * k_};
      it.at = {it.at.x * k_, it.at.y * k_};
      if (it.kind == Item::Text) it.size *= k_;
    }
    for (const auto& ring : it.rings)
      for (const Pt& p : ring)
        if (!Finite(p)) return;
    if (!Finite(it.at)) return;
    if (layer_ == Layer::kRest) {
      // One light colour, solid and thin: the selection and the answer stand out above it.
      it.color = kFaint;
      it.dash.clear();
      it.strokePx *= 0.6;
    }
    out_.push_back(std::move(it));
  }

  void Segment(const TJwwEntAttr& a, const char* kind, int order, Pt p, Pt q) {
    Item it = Base(a, kind, order);
    it.rings = {{p, q}};
    Push(std::move(it));
  }

  void Ellipse(Item it, double cx, double cy, double r, double he, double ka, double from,
               double sweep) {
    bool full = false;
    it.rings = {EllipsePoints(cx, cy, r, he, ka, from, sweep, full)};
    it.closed = full;
    Push(std::move(it));
  }

  void TextItem(Item it, const JwwGaibu::TJwwEntText& t) {
    it.kind = Item::Text;
    it.at = {t.x1, t.y1};
    it.angle = std::atan2(t.y2, t.x2) / kDeg;
    it.size = TextHeight(host_, t);
    it.text = Platform::Utf16ToUtf8(t.st);
    Push(std::move(it));
  }

  void Filled(Item it, std::vector<std::vector<Pt>> rings, bool evenOdd) {
    it.rings = std::move(rings);
    it.closed = it.filled = true;
    it.evenOdd = evenOdd;
    Push(std::move(it));
  }

  std::string SolidColor(const TJwwEntAttr& a, int rgb) const {
    return a.Col == 10 ? Hex(rgb) : HostColor(a.Col);
  }

  // The place in the selection order, next to the entity: transforms often depend on it.
  void OrderLabel(int i, Pt at) {
    if (layer_ != Layer::kPassed || g_.EntN > 200) return;
    Item it;
    it.kind = Item::Label;
    it.at = at;
    it.size = 9;
    it.dy = 13;  // below, clear of an indicated point's label above
    it.color = "#9a9a9a";
    it.text = std::to_string(i + 1);
    Push(std::move(it));
  }

  // Public for the rest of a drawing, of which only what lies in view is drawn.
 public:
  void Entry(int i) {
    k_ = ToCurrentGroup(host_, GroupOf(g_, i));
    const JwwGaibu::TJwwEntNo e = g_.EntNo[i];
    const int n = e.no;
    switch (e.yn) {
      case JwwGaibu::kEntLine: {
        const auto& l = g_.EntLine[n];
        Segment(l.att, "line", i, {l.x1, l.y1}, {l.x2, l.y2});
        break;
      }
      case JwwGaibu::kEntCircle: {
        const auto& c = g_.EntCirc[n];
        Ellipse(Base(c.att, "circle", i), c.cx, c.cy, c.cr, 1.0, 0.0, 0.0, 360.0);
        OrderLabel(i, {c.cx, c.cy});
        break;
      }
      case JwwGaibu::kEntArc: {
        const auto& a = g_.EntArc[n];
        Ellipse(Base(a.att, "arc", i), a.cx, a.cy, a.cr, a.he, a.ka, a.sa, ArcSweep(a.sa, a.ea));
        OrderLabel(i, {a.cx, a.cy});
        break;
      }
      case JwwGaibu::kEntText: {
        const auto& t = g_.EntText[n];
        TextItem(Base(t.att, "text", i), t);
        break;
      }
      case JwwGaibu::kEntPnt: {
        const auto& p = g_.EntPnt[n];
        Item it = Base(p.att, "point", i);
        it.kind = Item::Dot;
        it.at = {p.px, p.py};
        Push(std::move(it));
        OrderLabel(i, {p.px, p.py});
        break;
      }
      case JwwGaibu::kEntMark: {
        const auto& m = g_.EntMark[n];
        Item it = Base(m.att, "mark", i);
        it.kind = Item::Cross;
        it.at = {m.px, m.py};
        Push(std::move(it));
        break;
      }
      case JwwGaibu::kEntDim: {
        const auto& d = g_.EntDim[n];
        Segment(d.lin.att, "dimension", i, {d.lin.x1, d.lin.y1}, {d.lin.x2, d.lin.y2});
        TextItem(Base(d.txt.att, "dimension", i), d.txt);
        break;
      }
      case JwwGaibu::kEntBlk: {
        const auto& b = g_.EntBlk[n];
        Item it = Base(b.att, "block", i);
        it.kind = Item::Cross;
        it.at = {b.px, b.py};
        Push(it);
        it.kind = Item::Label;
        it.size = 10;
        it.text = Platform::Utf16ToUtf8(b.nam);
        Push(std::move(it));
        break;
      }
      case JwwGaibu::kEntSld2: {
        const auto& s = g_.EntSld2[n];
        Item it = Base(s.att, "solid", i);
        it.color = SolidColor(s.att, s.Color);
        it.strokePx = 3.0;
        it.dash.clear();
        it.rings = {{{s.x1, s.y1}, {s.x2, s.y2}}};
        Push(std::move(it));
        break;
      }
      case JwwGaibu::kEntSld3: {
        const auto& s = g_.EntSld3[n];
        Item it = Base(s.att, "solid", i);
        it.color = SolidColor(s.att, s.Color);
        Filled(std::move(it), {{{s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}}}, false);
        break;
      }
      case JwwGaibu::kEntSld4: {
        const auto& s = g_.EntSld4[n];
        Item it = Base(s.att, "solid", i);
        it.color = SolidColor(s.att, s.Color);
        Filled(std::move(it), {{{s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}, {s.x4, s.y4}}}, false);
        break;
      }
      case JwwGaibu::kEntSldC:
      case JwwGaibu::kEntSldE: {
        const auto& s = (e.yn == JwwGaibu::kEntSldC ? g_.EntSldC : g_.EntSldE)[n];
        Item it = Base(s.att, "solid", i);
        it.color = SolidColor(s.att, s.Color);
        bool full = false;
        auto ring = EllipsePoints(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.fl == 100 ? 0 : s.da, full);
        if (!full) ring.push_back({s.cx, s.cy});  // a sector
        Filled(std::move(it), {ring}, false);
        break;
      }
      case JwwGaibu::kEntSldO:
      case JwwGaibu::kEntSldG: {
        const auto& s = (e.yn == JwwGaibu::kEntSldO ? g_.EntSldO : g_.EntSldG)[n];
        Item it = Base(s.att, "solid", i);
        it.color = SolidColor(s.att, s.Color);
        bool full = false;
        auto outer = EllipsePoints(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, full);
        auto in = EllipsePoints(s.cx, s.cy, s.ri, s.he, s.ka, s.sa, s.da, full);
        if (full) {
          Filled(std::move(it), {outer, in}, true);
        } else {
          // A band: along the outer arc, back along the inner one.
          outer.insert(outer.end(), in.rbegin(), in.rend());
          Filled(std::move(it), {outer}, false);
        }
        break;
      }
      default:
        break;
    }
  }

 private:
  void IndicatedPoints() {
    k_ = 1.0;  // clicked on the current group's drawing
    for (int k = 1; k < static_cast<int>(g_.IPoints.size()); ++k) {
      const auto& p = g_.IPoints[k];
      if (!p.flg) continue;
      Item it;
      it.kind = Item::Cross;
      it.at = {p.x, p.y};
      it.color = "#7a7a7a";
      it.cls = "indicated-point";
      it.title = "indicated point " + std::to_string(k);
      Push(it);
      it.kind = Item::Label;
      it.size = 10;
      it.text = "hp" + std::to_string(k);
      Push(std::move(it));
    }
  }
};

struct Bounds {
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  void Add(Pt p) {
    x1 = std::min(x1, p.x);
    y1 = std::min(y1, p.y);
    x2 = std::max(x2, p.x);
    y2 = std::max(y2, p.y);
  }
  void Take(const Bounds& o) {
    if (o.Empty()) return;
    Add({o.x1, o.y1});
    Add({o.x2, o.y2});
  }
  bool Empty() const { return !(x1 <= x2); }
  bool Meets(const Bounds& o) const { return o.x1 <= x2 && x1 <= o.x2 && o.y1 <= y2 && y1 <= o.y2; }
};

Bounds Extent(const Item& it) {
  Bounds b;
  for (const auto& ring : it.rings)
    for (const Pt& p : ring) b.Add(p);
  if (it.kind != Item::Path) b.Add(it.at);
  if (it.kind == Item::Text) {
    // Room for the text's height; its length is not known without a font.
    b.Add({it.at.x + it.size * std::cos(it.angle * kDeg) * 2,
           it.at.y + it.size * std::sin(it.angle * kDeg) * 2});
    b.Add({it.at.x - it.size * std::sin(it.angle * kDeg), it.at.y + it.size});
  }
  return b;
}

// An entity's extents, from its outline (curves by their true outline, with no points
// computed); a text's with room for its height all round; a block insertion's place.
Bounds EntityBox(const TJGdata& g, const TJGdata& host, int p) {
  Bounds b;
  const JwwGaibu::TJwwEntNo e = g.EntNo[static_cast<std::size_t>(p)];
  if (!g.GetEntExtents(p, b.x1, b.y1, b.x2, b.y2)) {
    if (e.yn != JwwGaibu::kEntBlk) return {};
    const auto& k = g.EntBlk[static_cast<std::size_t>(e.no)];
    b = {k.px, k.py, k.px, k.py};
  }
  if (!std::isfinite(b.x1) || !std::isfinite(b.y1) || !std::isfinite(b.x2) || !std::isfinite(b.y2))
    return {};
  double room = 0;
  if (e.yn == JwwGaibu::kEntText)
    room = 2 * TextHeight(host, g.EntText[static_cast<std::size_t>(e.no)]);
  if (e.yn == JwwGaibu::kEntDim)
    room = 2 * TextHeight(host, g.EntDim[static_cast<std::size_t>(e.no)].txt);
  const double k = ToCurrentGroup(host, GroupOf(g, p));
  return {(b.x1 - room) * k, (b.y1 - room) * k, (b.x2 + room) * k, (b.y2 + room) * k};
}

// Whether an item is counted as an entity of its own in the legend: a label is not, and a
// dimension is a line and a text counted once.
bool Counted(const Item& it) {
  return it.kind != Item::Label && !(it.kind == Item::Text && it.cls.rfind("dimension", 0) == 0);
}

std::string Counts(const std::vector<Item>& items, Layer layer) {
  std::map<std::string, int> n;
  for (const Item& it : items) {
    if (it.layer != layer || !Counted(it)) continue;
    ++n[it.cls.substr(0, it.cls.find(' '))];
  }
  std::string s;
  for (const auto& [kind, v] : n) {
    std::string k = kind;
    std::replace(k.begin(), k.end(), '-', ' ');
    s += (s.empty() ? "" : ", ") + std::to_string(v) + " " + k + (v == 1 ? "" : "s");
  }
  return s.empty() ? "nothing" : s;
}

}  // namespace

std::string HostColor(int col) {
  static const char* const kHost[] = {"#404040", "#0096c8", "#000000", "#00a000", "#c8a000",
                                      "#e0009c", "#0000ff", "#404040", "#e00000", "#8c8c8c"};
  if (col >= 0 && col <= 9) return kHost[col];
  // The SXF colours as the library displays them (one table, TJGdata::GetColorDisp).
  static JwwGaibu::TJGdata library;
  if (col >= 101 && col <= 116) return Hex(library.GetColorDisp(col));
  if (col > 116 && col <= 356) {
    // Further SXF colours have no fixed look; spread them round the hue circle.
    const double h = std::fmod((col - 117) * 137.5, 360.0) / 60.0;
    const double x = 1 - std::fabs(std::fmod(h, 2.0) - 1);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
      case 0:
        r = 1, g = x;
        break;
      case 1:
        r = x, g = 1;
        break;
      case 2:
        g = 1, b = x;
        break;
      case 3:
        g = x, b = 1;
        break;
      case 4:
        r = x, b = 1;
        break;
      default:
        r = 1, b = x;
    }
    return Hex(static_cast<int>(r * 180) | static_cast<int>(g * 180) << 8 |
               static_cast<int>(b * 180) << 16);
  }
  return "#808080";
}

std::string RenderSvg(const TJGdata& passed, const TJGdata* answer, const RenderOptions& o) {
  std::vector<Item> items;
  Collector(passed, passed, Layer::kPassed, items).All();
  if (o.passedErased) {
    // What "hd" erases stays in the picture, grey and dashed, beside what is drawn.
    for (Item& it : items) {
      if (it.kind == Item::Label) continue;
      it.color = kErased;
      if (it.kind == Item::Path && !it.filled) it.dash = "5 4";
    }
  }
  if (answer) Collector(*answer, passed, Layer::kAnswer, items).All();

  Bounds b;
  for (const Item& it : items) b.Take(Extent(it));
  // With the rest of the drawing: the view frames what was passed and the answer, with
  // room around them, and what lies beyond it is not drawn. Whether an entity lies in
  // view is told from its extents, before it is drawn: a large drawing costs little more
  // than its part in view.
  bool withRest = false;
  int shown = 0, outside = 0;
  if (o.rest) {
    const TJGdata& rest = *o.rest;
    std::vector<Bounds> boxes(static_cast<std::size_t>(std::max(rest.EntN, 0)));
    Bounds whole = b;
    int drawable = 0;
    for (std::size_t p = 0; p < boxes.size(); ++p) {
      boxes[p] = EntityBox(rest, passed, static_cast<int>(p));
      whole.Take(boxes[p]);
      drawable += boxes[p].Empty() ? 0 : 1;
    }
    withRest = drawable > 0;
    if (withRest && !b.Empty()) {
      // The room doubles until enough of the rest lies in view to show where the focus is:
      // a small drawing is shown whole.
      const Bounds focus = b;
      const double side = std::max(whole.x2 - whole.x1, whole.y2 - whole.y1);
      double room = std::max(std::max(focus.x2 - focus.x1, focus.y2 - focus.y1) / 2, side / 20);
      for (;; room *= 2) {
        b = Bounds{std::max(whole.x1, focus.x1 - room), std::max(whole.y1, focus.y1 - room),
                   std::min(whole.x2, focus.x2 + room), std::min(whole.y2, focus.y2 + room)};
        if (room >= side || !(room > 0)) break;
        const auto seen = std::count_if(boxes.begin(), boxes.end(),
                                        [&](const Bounds& x) { return !x.Empty() && b.Meets(x); });
        if (seen >= std::min(drawable, kContext)) break;
      }
    } else {
      b = whole;
    }
    Collector drawn(rest, passed, Layer::kRest, items);
    for (std::size_t p = 0; p < boxes.size(); ++p) {
      if (boxes[p].Empty()) continue;
      if (!b.Meets(boxes[p])) {
        ++outside;
        continue;
      }
      const std::size_t before = items.size();
      drawn.Entry(static_cast<int>(p));
      shown += items.size() > before ? 1 : 0;
    }
  }
  if (b.Empty()) b = Bounds{0, 0, 1, 1};
  double w = b.x2 - b.x1, h = b.y2 - b.y1;
  if (!(w > 0) && !(h > 0)) w = h = 1;
  const double inner = o.width - 2.0 * o.margin;
  double k = w > 0 ? inner / w : inner / h;
  if (h * k > o.maxHeight - 2.0 * o.margin && h > 0) k = (o.maxHeight - 2.0 * o.margin) / h;
  if (!std::isfinite(k) || k <= 0) k = 1;

  std::vector<std::string> legend;
  if (!o.title.empty()) legend.push_back(o.title);
  const std::string passedKey = o.passedErased ? "erased by \"hd\" [reported]: " : "passed: ";
  const std::string restKey = "not passed, faint: ";
  legend.push_back(passedKey + Counts(items, Layer::kPassed));
  if (answer) legend.push_back("answer: " + Counts(items, Layer::kAnswer));
  if (withRest)
    legend.push_back(
        restKey + std::to_string(shown) + (shown == 1 ? " entity" : " entities") +
        (outside > 0 ? "; " + std::to_string(outside) + " more outside the view" : ""));
  for (const auto& line : o.shown) legend.push_back(line);
  const int lineH = 16;
  const double top = 8 + lineH * static_cast<double>(legend.size()) + 6;
  const double width = o.width;
  const double height = top + h * k + 2.0 * o.margin;
  const double ox = o.margin + (inner - w * k) / 2;

  auto X = [&](double x) { return ox + (x - b.x1) * k; };
  auto Y = [&](double y) { return top + o.margin + (b.y2 - y) * k; };

  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" +
       Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) + "\">\n";
  s += "<style>text{font-family:'IPAGothic','IPAPGothic','Noto Sans CJK JP',sans-serif}"
       ".halo{stroke:#ffb347;stroke-opacity:0.55;fill:none}</style>\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

  // Legend, with a sample of each style.
  for (std::size_t i = 0; i < legend.size(); ++i) {
    const double y = 8 + lineH * (i + 1) - 4;
    double x = 8;
    if (legend[i].rfind(passedKey, 0) == 0) {
      s += "<line x1=\"8\" y1=\"" + Num(y - 4) + "\" x2=\"28\" y2=\"" + Num(y - 4) +
           "\" stroke=\"" + (o.passedErased ? kErased : "#000000") + "\" stroke-width=\"1\"" +
           (o.passedErased ? " stroke-dasharray=\"5 4\"" : "") + "/>\n";
      x = 34;
    } else if (withRest && legend[i].rfind(restKey, 0) == 0) {
      s += "<line x1=\"8\" y1=\"" + Num(y - 4) + "\" x2=\"28\" y2=\"" + Num(y - 4) +
           "\" stroke=\"" + kFaint + "\" stroke-width=\"0.6\"/>\n";
      x = 34;
    } else if (legend[i].rfind("answer:", 0) == 0) {
      s += "<line x1=\"8\" y1=\"" + Num(y - 4) + "\" x2=\"28\" y2=\"" + Num(y - 4) +
           "\" class=\"halo\" stroke-width=\"7\"/>\n";
      s += "<line x1=\"8\" y1=\"" + Num(y - 4) + "\" x2=\"28\" y2=\"" + Num(y - 4) +
           "\" stroke=\"#000000\" stroke-width=\"2.2\"/>\n";
      x = 34;
    }
    s += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"12\" fill=\"#202020\">" +
         Xml(legend[i]) + "</text>\n";
  }

  auto pathData = [&](const Item& it) {
    std::string d;
    for (const auto& ring : it.rings) {
      for (std::size_t i = 0; i < ring.size(); ++i)
        d += (i == 0 ? "M" : " L") + Num(X(ring[i].x)) + " " + Num(Y(ring[i].y));
      if (it.closed) d += " Z";
      d += " ";
    }
    if (!d.empty()) d.pop_back();
    return d;
  };

  if (withRest) {
    // The rest reaches past the view; it stays below the legend.
    s += "<clipPath id=\"view\"><rect x=\"0\" y=\"" + Num(top) + "\" width=\"" + Num(width) +
         "\" height=\"" + Num(height - top) + "\"/></clipPath>\n";
  }
  for (const Layer layer : {Layer::kRest, Layer::kPassed, Layer::kAnswer}) {
    const bool ans = layer == Layer::kAnswer;
    if (layer == Layer::kRest && !withRest) continue;
    if (ans && !answer) break;
    s += ans                     ? "<g id=\"answer\">\n"
         : layer == Layer::kRest ? "<g id=\"rest\" clip-path=\"url(#view)\">\n"
         : o.passedErased        ? "<g id=\"erased\">\n"
                                 : "<g id=\"passed\">\n";
    if (ans) {
      // The halo first, under every answer entity.
      s += "<g class=\"halo\">\n";
      for (const Item& it : items) {
        if (it.layer != Layer::kAnswer || it.kind != Item::Path) continue;
        s += "<path d=\"" + pathData(it) + "\" stroke-width=\"7\"/>\n";
      }
      s += "</g>\n";
    }
    for (const Item& it : items) {
      if (it.layer != layer) continue;
      const std::string title = it.title.empty() ? "" : "<title>" + Xml(it.title) + "</title>";
      const std::string px = Num(X(it.at.x)), py = Num(Y(it.at.y));
      switch (it.kind) {
        case Item::Path: {
          s += "<path class=\"" + it.cls + "\" d=\"" + pathData(it) + "\"";
          if (it.filled) {
            s += " fill=\"" + it.color + "\" fill-opacity=\"0.6\" stroke=\"" + it.color +
                 "\" stroke-width=\"" + Num(it.strokePx * 0.5) + "\"";
            if (it.evenOdd) s += " fill-rule=\"evenodd\"";
          } else {
            s += " fill=\"none\" stroke=\"" + it.color + "\" stroke-width=\"" + Num(it.strokePx) +
                 "\"";
            if (!it.dash.empty()) s += " stroke-dasharray=\"" + it.dash + "\"";
          }
          s += ">" + title + "</path>\n";
          break;
        }
        case Item::Text:
          s += "<text class=\"" + it.cls + "\" x=\"" + px + "\" y=\"" + py + "\" font-size=\"" +
               Num(std::max(it.size * k, 1.0)) + "\" fill=\"" + it.color +
               "\" transform=\"rotate(" + Num(-it.angle) + " " + px + " " + py + ")\">" + title +
               Xml(it.text) + "</text>\n";
          break;
        case Item::Dot:
          s += "<circle class=\"" + it.cls + "\" cx=\"" + px + "\" cy=\"" + py + "\" r=\"" +
               Num(ans                     ? 3.5
                   : layer == Layer::kRest ? 1.5
                                           : 2.5) +
               "\" fill=\"" + it.color + "\">" + title + "</circle>\n";
          break;
        case Item::Cross: {
          const double c = 4;
          const double x = X(it.at.x), y = Y(it.at.y);
          s += "<path class=\"" + it.cls + "\" d=\"M" + Num(x - c) + " " + Num(y - c) + " L" +
               Num(x + c) + " " + Num(y + c) + " M" + Num(x - c) + " " + Num(y + c) + " L" +
               Num(x + c) + " " + Num(y - c) + "\" stroke=\"" + it.color + "\" stroke-width=\"" +
               (layer == Layer::kRest ? "0.7" : "1.2") + "\">" + title + "</path>\n";
          break;
        }
        case Item::Label:
          s += "<text x=\"" + Num(X(it.at.x) + it.dx) + "\" y=\"" + Num(Y(it.at.y) + it.dy) +
               "\" font-size=\"" + Num(it.size) + "\" fill=\"" + it.color + "\">" + Xml(it.text) +
               "</text>\n";
          break;
      }
    }
    s += "</g>\n";
  }
  s += "</svg>\n";
  return s;
}

}  // namespace jwhost
