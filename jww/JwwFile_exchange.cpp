// A drawing as the host passes it: the full exchange file in the host's layout, every
// entity of the main list in drawing order with the attribute lines it needs before it.
// Keywords and number texts are the library's own, so the numbers read exactly as the
// library writes them everywhere else.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "gaibu/JwwGaibu_format.h"
#include "jww/JwwFile.h"
#include "util/MyFunc.h"
#include "util/platform.h"
#include "util/platform_codec.h"

namespace JwwFile {

namespace {

namespace F = JwwGaibu::Format;

constexpr double kDegrees = 180.0 / std::numbers::pi;

// Attribute bits of the exchange file: z1 hatch, z2 figure, z3 dimension, z4 fitting,
// z5 fitting outside the envelope; each class keeps them in flag bits of its own.
struct FlagBits {
  std::uint16_t bit[5];
};
constexpr FlagBits kLineFlags{{0x0020, 0x0800, 0x2000, 0x1000, 0x8000}};
constexpr FlagBits kCurveFlags{{0x0020, 0x0010, 0x0040, 0x0080, 0}};  // arcs and points
constexpr FlagBits kTextFlags{{0, 0x0800, 0x4000, 0x2000, 0}};
constexpr FlagBits kBlockFlags{{0, 0x0800, 0x2000, 0x1000, 0}};
constexpr FlagBits kDimensionFlags{{0, 0, 0x2000, 0, 0}};
constexpr FlagBits kSolidFlags{{0x0020, 0, 0, 0, 0}};

const FlagBits& FlagsOf(Kind kind) {
  static constexpr FlagBits kNone{};
  switch (kind) {
    case Kind::Line:
      return kLineFlags;
    case Kind::Arc:
    case Kind::Point:
      return kCurveFlags;
    case Kind::Text:
      return kTextFlags;
    case Kind::Solid:
      return kSolidFlags;
    case Kind::Insertion:
      return kBlockFlags;
    case Kind::Dimension:
      return kDimensionFlags;
    case Kind::Definition:
      break;
  }
  return kNone;
}

int AttrOf(std::uint16_t flags, const FlagBits& map) {
  int a = 0;
  for (int k = 0; k < 5; ++k)
    if (map.bit[k] != 0 && (flags & map.bit[k]) != 0) a |= 1 << k;
  return F::AttrBits(a);
}

// The bytes of the file, in the encoding chosen.
class Out {
 public:
  explicit Out(bool utf8) : utf8_(utf8) {}
  std::string bytes;
  std::size_t unencodable = 0;

  void Raw(std::string_view s) { bytes += s; }
  void Key(const F::Keyword& k) { bytes += k.bytes(); }
  void End() { bytes += "\r\n"; }
  void Int(long long v) { bytes += std::to_string(v); }
  void Hex(unsigned v) { bytes.push_back("0123456789abcdef"[v & 15]); }
  // The keyword and numbers, each number after a blank (a line segment, with no keyword,
  // begins with that blank, as the host writes it).
  void Numbers(std::string_view keyword, const double* v, int n) {
    bytes += keyword;
    for (int k = 0; k < n; ++k) {
      bytes.push_back(' ');
      MyFunc::AppendFloatText(bytes, v[k]);
    }
  }
  // A text of the drawing on a line of its own: a line break or NUL in it would end the
  // line (or the file) early, so control characters other than tabs become blanks.
  void Text(std::u16string_view t) {
    for (char16_t c : t) {
      if (c < 0x20 && c != u'\t') {
        std::u16string clean(t);
        for (char16_t& d : clean)
          if (d < 0x20 && d != u'\t') d = u' ';
        return Text(std::u16string_view(clean));
      }
    }
    bool ascii = true;
    for (char16_t c : t) ascii = ascii && c < 0x80;
    if (ascii) {
      for (char16_t c : t) bytes.push_back(static_cast<char>(c));
    } else if (utf8_) {
      Platform::detail::AppendUtf8(bytes, t);
    } else {
      const std::size_t start = bytes.size();
      ansi_.Append(bytes, t);
      // A character the code page cannot hold came out as "?".
      std::size_t in = 0, out = 0;
      for (char16_t c : t) in += c == u'?';
      for (std::size_t i = start; i < bytes.size(); ++i) out += bytes[i] == '?';
      if (out != in) ++unencodable;
    }
  }

 private:
  bool utf8_;
  Platform::detail::AnsiWriter ansi_{Platform::CodePage::Cp932};
};

// The attribute state the reader of the exchange file keeps between lines.
struct State {
  int group = 0, layer = 0, colour = 1, lineType = 1, width = 0;
  std::optional<std::uint32_t> rgb;  // after "lc10 rgb"
  int pointColour = -1;              // no "pn" line yet
  int kind = -1;                     // "cn": no line yet
  double kw = 0, kh = 0, kd = 0;
  int kc = 0;
  std::u16string font;
  int base = 0;  // "cc"
};

class Writer {
 public:
  Writer(const Document& doc, const ExchangeOptions& o, ExchangeReport& r)
      : d_(doc), o_(o), r_(r), out_(o.utf8), body_(o.utf8) {}

  std::string File() {
    if (o_.utf8) out_.Raw("\xEF\xBB\xBF");
    State cur;
    cur.group = static_cast<int>(d_.writeGroup);
    cur.layer = static_cast<int>(d_.groups[cur.group].writeLayer & 15);
    cur.kind = static_cast<int>(d_.currentTextKind % 10000);
    cur.kw = d_.currentText.width, cur.kh = d_.currentText.height, cur.kd = d_.currentText.spacing;
    cur.kc = static_cast<int>(d_.currentText.colour);
    cur.font = kDefaultFont;
    s_ = cur;
    // About 50 bytes an entity line: room for them at once rather than at every doubling.
    Platform::detail::ReserveLarge(body_.bytes, d_.entities.size() * 56 + 4096);
    Entities();
    Header(cur);
    out_.bytes.reserve(out_.bytes.size() + body_.bytes.size() + 20000);
    out_.bytes += body_.bytes;
    body_.bytes = std::string();
    Table();
    r_.unencodable = out_.unencodable + body_.unencodable;
    return std::move(out_.bytes);
  }

 private:
  static constexpr std::u16string_view kDefaultFont = u"<ＭＳ ゴシック>";
  const Document& d_;
  const ExchangeOptions& o_;
  ExchangeReport& r_;
  Out out_, body_;
  State s_;
  std::uint32_t polyline_ = 0;  // the curve number of the polyline open, 0 for none
  double bx1_ = INFINITY, by1_ = INFINITY, bx2_ = -INFINITY, by2_ = -INFINITY;

  double Scale(const Base& b) const {
    return o_.paperUnits ? 1.0 : d_.groups[b.group & 15].scale;
  }
  // Whether the numbers to be written are finite; if not, the entity is left out and its
  // offset kept (the host's reader would take such a number as 0).
  bool Writable(const Base& b, std::initializer_list<double> v) {
    for (const double x : v)
      if (!std::isfinite(x)) {
        r_.nonFinite.push_back(b.offset);
        return false;
      }
    return true;
  }
  // A text's numbers: its line, and its sizes where its kind line carries them.
  bool Writable(const Text& t) {
    const double k = Scale(t.b);
    const bool free = !F::StandardKind(static_cast<int>(t.kind % 10000));
    return Writable(t.b, {t.x1 * k, t.y1 * k, (t.x2 - t.x1) * k, (t.y2 - t.y1) * k,
                          free ? t.width : 0, free ? t.height : 0, free ? t.spacing : 0});
  }
  void Extent(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    bx1_ = std::min(bx1_, x), by1_ = std::min(by1_, y);
    bx2_ = std::max(bx2_, x), by2_ = std::max(by2_, y);
  }

  void Header(const State& cur) {
    Out& o = out_;
    o.Key(F::kNoAnswer), o.End();
    o.Key(F::kDrawingFile), o.Text(o_.fileName), o.End();
    o.Key(F::kAxisAngle), o.Raw(" 0"), o.End();
    double v[16];
    for (int g = 0; g < 16; ++g) v[g] = d_.groups[g].scale;
    o.Numbers(F::kGroupScales.bytes(), v, 16), o.End();
    for (int k = 1; k <= 10; ++k) v[k - 1] = d_.charKinds[k].width;
    o.Numbers(F::kKindWidths.bytes(), v, 10), o.End();
    for (int k = 1; k <= 10; ++k) v[k - 1] = d_.charKinds[k].height;
    o.Numbers(F::kKindHeights.bytes(), v, 10), o.End();
    for (int k = 1; k <= 10; ++k) v[k - 1] = d_.charKinds[k].spacing;
    o.Numbers(F::kKindSpacings.bytes(), v, 10), o.End();
    // The colours as the host writes them: each right-aligned in six places.
    o.Key(F::kKindColours);
    for (int k = 1; k <= 10; ++k) {
      const std::string n = std::to_string(d_.charKinds[k].colour);
      o.Raw(" "), o.Raw(std::string(n.size() < 6 ? 6 - n.size() : 0, ' ')), o.Raw(n);
    }
    o.End();
    if (!(bx1_ <= bx2_)) bx1_ = by1_ = bx2_ = by2_ = 0;
    const double area[4] = {bx1_, by1_, bx2_, by2_};
    o.Numbers(F::kArea.bytes(), area, 4), o.End();
    double w, h;
    SheetSize(d_.sheet, w, h);
    const double sheet[2] = {w, h};
    o.Numbers(F::kDrawingSize.bytes(), sheet, 2), o.End();
    if (o_.paperUnits) o.Key(F::kPaperUnits), o.End();
    o.Key(F::kLayerGroup), o.Hex(cur.group), o.End();
    o.Key(F::kLayer), o.Hex(cur.layer), o.End();
    o.Key(F::kColour), o.Int(cur.colour), o.End();
    o.Key(F::kLineType), o.Int(cur.lineType), o.End();
    o.Key(F::kWidth), o.Int(cur.width), o.End();
    KindLine(o, cur.kind, cur.kw, cur.kh, cur.kd, cur.kc);
    FontLine(o, cur.font);
    o.Key(F::kPolylineEnd), o.End();
  }

  void KindLine(Out& o, int kind, double w, double h, double d, int c) {
    o.Key(F::kTextKind), o.Int(kind);
    if (!F::StandardKind(kind)) {
      const double v[3] = {w, h, d};
      o.Numbers("", v, 3), o.Raw(" "), o.Int(c);
    }
    o.End();
  }
  void FontLine(Out& o, std::u16string_view font) {
    const std::u16string line = F::FontLine(font);
    o.Text(line), o.End();
  }

  // The layer table, after a second "#": group by group, its state and name, then each
  // layer's. Two digits: the state (0 hidden … 3 write), after a tens digit for the
  // protection (2: protected, 6: protected with its display fixed).
  void Table() {
    Out& o = out_;
    o.Key(F::kPolylineEnd), o.End();
    auto state = [&](std::uint32_t st, std::uint32_t prot) {
      const unsigned tens = prot == 1 ? 2 : prot == 2 ? 6 : 0;
      o.Raw(" "), o.Hex(tens), o.Hex(st & 3);
    };
    for (int g = 0; g < 16; ++g) {
      const Group& gr = d_.groups[g];
      o.Key(F::kLayerGroup), o.Hex(g), state(gr.state, gr.protection), o.End();
      o.Key(F::kLayerGroupName), o.Text(d_.groupNames[g]), o.End();
      for (int l = 0; l < 16; ++l) {
        o.Key(F::kLayer), o.Hex(l), state(gr.layerState[l], gr.layerProtection[l]), o.End();
        o.Key(F::kLayerName), o.Text(d_.layerNames[g * 16 + l]), o.End();
      }
    }
  }

  // ---- Entities -------------------------------------------------------------------

  void ClosePolyline() {
    if (polyline_ == 0) return;
    body_.Key(F::kPolylineEnd), body_.End();
    polyline_ = 0;
  }

  // Layer group and layer; a change of either ends a polyline.
  void Place(const Base& b) {
    if (b.group != s_.group) {
      ClosePolyline();
      body_.Key(F::kLayerGroup), body_.Hex(b.group), body_.End();
      s_.group = b.group;
    }
    if (b.layer != s_.layer) {
      ClosePolyline();
      body_.Key(F::kLayer), body_.Hex(b.layer), body_.End();
      s_.layer = b.layer;
    }
  }
  // Colour, line type and width of a line, curve, solid or dimension line.
  void Pen(const Base& b, bool lineType, std::optional<std::uint32_t> rgb = std::nullopt) {
    Place(b);
    if (b.colour != s_.colour || (rgb && rgb != s_.rgb)) {
      ClosePolyline();
      body_.Key(F::kColour), body_.Int(b.colour);
      if (rgb) body_.Raw(" "), body_.Int(*rgb), s_.rgb = rgb;
      body_.End();
      s_.colour = b.colour;
    }
    if (lineType && b.penStyle != s_.lineType) {
      ClosePolyline();
      body_.Key(F::kLineType), body_.Int(b.penStyle), body_.End();
      s_.lineType = b.penStyle;
    }
    if (b.width != s_.width) {
      ClosePolyline();
      body_.Key(F::kWidth), body_.Int(b.width), body_.End();
      s_.width = b.width;
    }
  }
  void Marks(std::uint16_t flags, const FlagBits& map) {
    const int a = AttrOf(flags, map);
    for (int k = 0; k < 5; ++k)
      if (a & (1 << k)) body_.Raw(F::kAttrMark.bytes()), body_.Hex(k + 1), body_.End();
  }
  // Character kind, font and base point of a text.
  void TextAttrs(const Text& t) {
    Place(t.b);
    const int kind = static_cast<int>(t.kind % 10000);
    const bool free = !F::StandardKind(kind);
    if (kind != s_.kind ||
        (free && (t.width != s_.kw || t.height != s_.kh || t.spacing != s_.kd || t.b.colour != s_.kc))) {
      KindLine(body_, kind, t.width, t.height, t.spacing, t.b.colour);
      s_.kind = kind, s_.kw = t.width, s_.kh = t.height, s_.kd = t.spacing, s_.kc = t.b.colour;
    }
    if (!t.font.empty()) {
      std::u16string font = t.font;
      if (font.front() != u'<') font = u"<" + font + u">";
      if (font != s_.font) {
        FontLine(body_, font);
        s_.font = std::move(font);
      }
    }
    const int base = t.b.penStyle >= 1 && t.b.penStyle <= 9 ? t.b.penStyle - 1 : 0;
    if (base != s_.base) {
      body_.Key(F::kSpacingKind), body_.Int(base), body_.End();
      s_.base = base;
    }
  }
  void TextLine(std::string_view keyword, const Text& t) {
    const double k = Scale(t.b);
    const double v[4] = {t.x1 * k, t.y1 * k, (t.x2 - t.x1) * k, (t.y2 - t.y1) * k};
    Extent(v[0], v[1]);
    body_.Numbers(keyword, v, 4), body_.Raw(" \""), body_.Text(t.text), body_.End();
  }

  void Entities() {
    std::uint32_t at = 0;
    ForEach(d_.entities, [&](const auto& e) {
      const std::size_t before = r_.entities;
      Emit(e);
      if (r_.entities != before) r_.written.push_back(at);
      ++at;
    });
    ClosePolyline();
  }

  void Emit(const Line& e) {
    const double k = Scale(e.b);
    const double v[4] = {e.x1 * k, e.y1 * k, e.x2 * k, e.y2 * k};
    if (!Writable(e.b, {v[0], v[1], v[2], v[3]})) return;
    if (polyline_ != 0 && e.b.curve != polyline_) ClosePolyline();
    Pen(e.b, true);
    if (e.b.curve != 0 && polyline_ == 0) {
      body_.Key(F::kPolyline), body_.End();
      polyline_ = e.b.curve;
    }
    Marks(e.b.flags, kLineFlags);
    Extent(v[0], v[1]), Extent(v[2], v[3]);
    body_.Numbers("", v, 4), body_.End();
    ++r_.entities;
  }

  void Emit(const Arc& e) {
    const double k = Scale(e.b);
    const double cx = e.cx * k, cy = e.cy * k, r = e.r * k;
    const bool circle = e.full && e.flatness == 1.0;
    const double sa = e.full ? 0.0 : e.start * kDegrees;
    const double ea = e.full ? 360.0 : (e.start + e.sweep) * kDegrees;
    const double v[7] = {cx, cy, r, sa, ea, e.flatness, e.tilt * kDegrees};
    if (!Writable(e.b, {cx, cy, r}) ||
        (!circle && !Writable(e.b, {sa, ea, e.flatness, v[6]})))
      return;
    ClosePolyline();
    Pen(e.b, true);
    Marks(e.b.flags, kCurveFlags);
    Extent(cx - r, cy - r), Extent(cx + r, cy + r);
    body_.Numbers(F::kCircle.bytes(), v, circle ? 3 : 7);
    body_.End();
    ++r_.entities;
  }

  void Emit(const Point& e) {
    const double k = Scale(e.b);
    if (!Writable(e.b, {e.x * k, e.y * k, e.marker ? e.scale : 0, e.marker ? e.rotation * kDegrees : 0}))
      return;
    ClosePolyline();
    Place(e.b);
    if (e.b.colour != s_.pointColour) {
      body_.Key(F::kPointColour), body_.Int(e.b.colour), body_.End();
      s_.pointColour = e.b.colour;
    }
    Marks(e.b.flags, kCurveFlags);
    Extent(e.x * k, e.y * k);
    if (e.marker) {
      const double v[4] = {e.x * k, e.y * k, e.scale, e.rotation * kDegrees};
      body_.Numbers(F::kPoint.bytes(), v, 4), body_.Raw(" "), body_.Int(e.code);
    } else {
      const double v[2] = {e.x * k, e.y * k};
      body_.Numbers(F::kPoint.bytes(), v, 2);
    }
    body_.End();
    ++r_.entities;
  }

  void Emit(const Text& e) {
    if (IsSettingRecord(e)) {
      ++r_.settingRecords;
      return;
    }
    if (IsHostControl(e)) {
      ++r_.hostControls;
      return;
    }
    if (!Writable(e)) return;
    ClosePolyline();
    TextAttrs(e);
    Marks(e.b.flags, kTextFlags);
    // Vertical text (flag 0x0020) comes as "cv", any other as "ch".
    TextLine(F::kTextKeywords[(e.b.flags & 0x0020) ? 1 : 0].bytes(), e);
    ++r_.entities;
  }

  void Emit(const Solid& e) {
    const double k = Scale(e.b);
    const auto& v = e.v;
    const F::Keyword* kw = nullptr;
    if (e.b.penStyle < 101) {
    } else if (e.b.penStyle == 101) {
      kw = &F::kSolidC;
    } else if (e.b.penStyle == 111) {
      kw = &F::kSolidD;
    } else if (e.b.penStyle == 105) {
      kw = &F::kSolidO;
    } else if (e.b.penStyle == 106) {
      kw = &F::kSolidG;
    } else {
      ++r_.unknownSolids;
      return;
    }
    double c[8];
    if (!kw) {
      for (int i = 0; i < 8; ++i) c[i] = v[i] * k;
    } else {
      // Centre, radius, flatness, tilt, start and arc angle, then the code (a whole number:
      // one beyond 32 bits is none) or inner radius.
      const bool code = kw == &F::kSolidC || kw == &F::kSolidD;
      const double circular[8] = {v[0] * k, v[1] * k, v[2] * k, v[3], v[4] * kDegrees,
                                  v[5] * kDegrees, v[6] * kDegrees,
                                  !code ? v[7] * k : std::fabs(v[7]) < 0x1p31 ? v[7] : NAN};
      std::copy(circular, circular + 8, c);
    }
    if (!Writable(e.b, {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]})) return;
    ClosePolyline();
    Pen(e.b, false, e.b.colour == 10 ? std::optional<std::uint32_t>(e.rgb) : std::nullopt);
    Marks(e.b.flags, kSolidFlags);
    if (!kw) {
      for (int i = 0; i < 8; i += 2) Extent(c[i], c[i + 1]);
      body_.Numbers(F::kSolid.bytes(), c, 8);
    } else {
      Extent(c[0] - c[2], c[1] - c[2]), Extent(c[0] + c[2], c[1] + c[2]);
      body_.Numbers(kw->bytes(), c, 7);
      if (kw == &F::kSolidC || kw == &F::kSolidD)
        body_.Raw(" "), body_.Int(std::llround(c[7]));
      else
        body_.Numbers("", &c[7], 1);
    }
    body_.End();
    ++r_.entities;
  }

  void Emit(const Insertion& e) {
    const double k = Scale(e.b);
    const double v[2] = {e.x * k, e.y * k};
    if (!Writable(e.b, {v[0], v[1]})) return;
    ClosePolyline();
    Place(e.b);
    Marks(e.b.flags, kBlockFlags);
    Extent(v[0], v[1]);
    body_.Numbers(F::kBlock.bytes(), v, 2), body_.Raw(" ");
    const std::u16string name = DisplayName(NameOf(e.definition));
    // A name with blanks stays one token behind a double quote.
    if (name.find(u' ') != std::u16string::npos || name.empty()) body_.Raw("\"");
    body_.Text(name), body_.End();
    ++r_.entities;
    if (o_.expandBlocks) Expand(e, Affine{}, e.b.group, 0);
  }

  // ---- Block contents, for drawing ---------------------------------------------------

  // x' = a x + b y + tx, y' = c x + d y + ty, in paper mm.
  struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    void Apply(double& x, double& y) const {
      const double px = x, py = y;
      x = a * px + b * py + tx;
      y = c * px + d * py + ty;
    }
    // This transform after m.
    Affine After(const Affine& m) const {
      return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
              a * m.tx + b * m.ty + tx, c * m.tx + d * m.ty + ty};
    }
    double Det() const { return a * d - b * c; }
  };

  // A curve's centre, radius, flatness, tilt and start under t (exact for a similarity; a
  // scale unequal on the two axes only approximated).
  static void Curve(const Affine& t, double& cx, double& cy, double& r, double& flat,
                    double& tilt, double& start, double sweep) {
    t.Apply(cx, cy);
    double ux = r * std::cos(tilt), uy = r * std::sin(tilt);
    double vx = -r * flat * std::sin(tilt), vy = r * flat * std::cos(tilt);
    const double ux2 = t.a * ux + t.b * uy, uy2 = t.c * ux + t.d * uy;
    const double vx2 = t.a * vx + t.b * vy, vy2 = t.c * vx + t.d * vy;
    r = std::hypot(ux2, uy2);
    flat = r > 0 ? std::hypot(vx2, vy2) / r : flat;
    tilt = std::atan2(uy2, ux2);
    if (t.Det() < 0) start = -(start + sweep);  // mirrored: the arc runs the other way
  }

  void Expand(const Insertion& ins, const Affine& outer, std::uint16_t group, int depth) {
    const Definition* def = DefinitionOf(ins.definition);
    if (!def || depth >= kMaxNesting) {
      ++r_.unexpanded;
      return;
    }
    const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
    const Affine own{c * ins.scaleX, -s * ins.scaleY, s * ins.scaleX, c * ins.scaleY, ins.x, ins.y};
    const Affine t = outer.After(own);
    const double size = std::sqrt(std::fabs(t.Det()));
    ForEach(def->list, [&](const auto& entity) {
      // Insertions of insertions multiply: a few nested definitions could otherwise ask for
      // more entities than memory holds.
      if (expanded_ >= kExpandBudget + 16 * d_.records) {
        ++r_.unexpanded;
        return;
      }
      ++expanded_;
      using T = std::decay_t<decltype(entity)>;
      if constexpr (std::is_same_v<T, Insertion>) {
        Expand(entity, t, group, depth + 1);
      } else if constexpr (!std::is_same_v<T, Definition>) {
        T e = entity;
        Move(e, t, group, size);
        Emit(e);
      }
    });
  }

  // An entity of a definition where an insertion puts it, in the insertion's layer group.
  static void Move(Line& e, const Affine& t, std::uint16_t group, double) {
    e.b.group = group;
    t.Apply(e.x1, e.y1), t.Apply(e.x2, e.y2);
  }
  static void Move(Arc& e, const Affine& t, std::uint16_t group, double) {
    e.b.group = group;
    Curve(t, e.cx, e.cy, e.r, e.flatness, e.tilt, e.start, e.sweep);
  }
  static void Move(Point& e, const Affine& t, std::uint16_t group, double) {
    e.b.group = group;
    t.Apply(e.x, e.y);
  }
  static void Move(Text& e, const Affine& t, std::uint16_t group, double size) {
    e.b.group = group;
    t.Apply(e.x1, e.y1), t.Apply(e.x2, e.y2);
    e.width *= size, e.height *= size, e.spacing *= size;
  }
  static void Move(Solid& e, const Affine& t, std::uint16_t group, double) {
    e.b.group = group;
    if (e.b.penStyle < 101) {
      for (int i = 0; i < 8; i += 2) t.Apply(e.v[i], e.v[i + 1]);
      return;
    }
    const double r = e.v[2];
    Curve(t, e.v[0], e.v[1], e.v[2], e.v[3], e.v[4], e.v[5], e.v[6]);
    const bool ring = e.b.penStyle == 105 || e.b.penStyle == 106;
    if (ring && r != 0) e.v[7] *= e.v[2] / r;
  }
  static void Move(Dimension& e, const Affine& t, std::uint16_t group, double size) {
    e.b.group = group;
    Move(e.line, t, group, size);
    Move(e.text, t, group, size);
  }
  void Emit(const Definition&) {}

  static constexpr std::size_t kExpandBudget = 1'000'000;
  std::size_t expanded_ = 0;

  const Definition* DefinitionOf(std::uint32_t number) {
    if (!named_) IndexNames(d_.definitions), named_ = true;
    const auto it = defs_.find(number);
    return it == defs_.end() ? nullptr : it->second;
  }

  // The name of the definition of that number (the first of it), or empty.
  const std::u16string& NameOf(std::uint32_t number) {
    static const std::u16string kNone;
    if (!named_) IndexNames(d_.definitions), named_ = true;
    const auto it = defs_.find(number);
    return it == defs_.end() ? kNone : it->second->name;
  }
  void IndexNames(const EntityList& l) {
    for (const Definition& def : l.definitions) {
      defs_.emplace(def.number, &def);
      IndexNames(def.list);
    }
  }
  std::unordered_map<std::uint32_t, const Definition*> defs_;
  bool named_ = false;

  void Emit(const Dimension& e) {
    const double k = Scale(e.line.b);
    const double v[4] = {e.line.x1 * k, e.line.y1 * k, e.line.x2 * k, e.line.y2 * k};
    if (!Writable(e.b, {v[0], v[1], v[2], v[3]}) || !Writable(e.text)) return;
    ClosePolyline();
    Pen(e.line.b, true);
    body_.Key(F::kDimension), body_.End();
    Extent(v[0], v[1]), Extent(v[2], v[3]);
    body_.Numbers("", v, 4), body_.End();
    TextAttrs(e.text);
    // The "cs" line makes the dimension: its own layer, and its marks (after the line
    // segment, which would take them).
    Place(e.b);
    Marks(e.b.flags, kDimensionFlags);
    TextLine(F::kTextKeywords[F::kDimTextVariant].bytes(), e.text);
    ++r_.entities;
  }
};

}  // namespace

std::uint16_t MarkFlag(Kind kind, int mark) {
  return mark >= 0 && mark < 5 ? FlagsOf(kind).bit[mark] : 0;
}

std::string ExchangeFile(const Document& doc, const ExchangeOptions& options,
                         ExchangeReport& report) {
  report = ExchangeReport{};
  return Writer(doc, options, report).File();
}

}  // namespace JwwFile
