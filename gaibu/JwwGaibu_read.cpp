// The exchange-file reader: file level, the tokenizer and the dispatch of every line.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_format.h"
#include "gaibu/JwwGaibu_lists.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace JwwGaibu {

using namespace Format;  // the keywords and rules of every row

namespace {

using MyFunc::StrToFloatSafe;
using MyFunc::StrToIntSafe;

constexpr int kMaxTokens = 400;

// The tokens of one line: ranges into the reader's scratch buffer. Tokens past the
// count read as empty text, so numbers past the end of the line read as 0.
struct Tokens {
  const char16_t* buf = nullptr;
  int a = 0;  // token count
  std::uint32_t beg[kMaxTokens];
  std::uint32_t end[kMaxTokens];

  std::u16string_view operator[](int k) const {
    if (k < 0 || k >= a) return {};
    return std::u16string_view(buf + beg[k], end[k] - beg[k]);
  }
  double F(int k) const { return StrToFloatSafe((*this)[k]); }
  int I(int k) const { return StrToIntSafe((*this)[k]); }
};

// Splits a line into tokens, writing their characters into buf (which must hold at
// least line.size() units). Only blank, tab, double quote, equals sign and the
// control characters act on the splitting; every other unit, half-width katakana and
// both halves of a surrogate pair included, is simply kept, so no pair is ever split.
// Beyond the 400th token the rest of the line is ignored.
void Tokenize(std::u16string_view line, char16_t* buf, Tokens& t) {
  t.buf = buf;
  std::uint32_t w = 0;
  int cur = 0;
  t.beg[0] = 0;
  bool quoted = false;
  const char16_t* p = line.data();
  const char16_t* const e = p + line.size();
  for (; p != e; ++p) {
    const char16_t c = *p;
    if (c > u'"' && c != u'=') {
      buf[w++] = c;
      continue;
    }
    if (quoted) {
      if (c >= 0x20) buf[w++] = c;  // tabs and other controls are dropped
      continue;
    }
    if (c == u'"') {
      quoted = true;  // the quote itself is dropped
    } else if (c == u'=') {
      buf[w++] = c;
      quoted = true;
    } else if (c == u' ' || c == u'\t') {
      if (w != t.beg[cur]) {
        t.end[cur] = w;
        if (cur + 1 == kMaxTokens) {
          t.a = kMaxTokens;
          return;
        }
        ++cur;
        t.beg[cur] = w;
      }
    } else if (c >= 0x20) {
      buf[w++] = c;  // '!'
    }
    // other control characters are dropped
  }
  t.end[cur] = w;
  t.a = cur + 1;
}

std::u16string_view TailFrom(std::u16string_view s, std::size_t i) {
  return i >= s.size() ? std::u16string_view() : s.substr(i);
}

}  // namespace

namespace {

// Hands each line of the decoded text to parse. Lines end at CR LF, CR or LF; a NUL ends
// the text: false then, so that no further block is taken. One test per unit for
// everything above CR.
template <class Parse>
bool ParseLines(std::u16string_view text, Parse&& parse) {
  const char16_t* p = text.data();
  const char16_t* const e = p + text.size();
  while (p != e) {
    const char16_t* q = p;
    while (q != e && (*q > u'\r' || (*q != u'\r' && *q != u'\n' && *q != u'\0'))) ++q;
    parse(std::u16string_view(p, static_cast<std::size_t>(q - p)));
    if (q == e) break;
    if (*q == u'\0') return false;
    p = q + 1;
    if (*q == u'\r' && p != e && *p == u'\n') ++p;
  }
  return true;
}

}  // namespace

namespace {

// Counts the circle lines ("ci" and three numbers) and arc lines ("ci" and seven or more)
// in the file's bytes before they are read, so that the two lists, and the selection order,
// are sized once rather than doubled while the bytes are still held. A hint only: a line it
// misjudges (one it cannot see to its end counts as a circle) costs a later growth, never a
// different model.
struct CircleCount {
  std::size_t circles = 0, arcs = 0;
  char before = '\n';  // the byte before the next piece: the file starts a line

  void Look(std::string_view piece, std::size_t own) {
    const char* at = piece.data();
    const char* const end = at + piece.size();
    const char* const ownEnd = at + own;
    bool lineStart = before == '\n' || before == '\r';
    if (own > 0) before = ownEnd[-1];
    while (at < ownEnd) {
      const void* nl = std::memchr(at, '\n', static_cast<std::size_t>(ownEnd - at));
      const char* lineEnd = nl ? static_cast<const char*>(nl) : nullptr;
      if (lineStart) Judge(at, lineEnd ? lineEnd : end, lineEnd != nullptr);
      if (!lineEnd) break;
      at = lineEnd + 1;
      lineStart = true;
    }
  }

  // The line from p to end; whole: end is its line break (else it may run on unseen). The
  // host writes one blank between numbers: blanks are counted, not tokens.
  void Judge(const char* p, const char* end, bool whole) {
    if (end - p < 3 || p[0] != 'c' || p[1] != 'i' || (p[2] != ' ' && p[2] != '\t')) return;
    if (!whole) {
      ++circles;
      return;
    }
    int blanks = 0;
    for (; p < end; ++p) blanks += *p == ' ' || *p == '\t';
    if (blanks == 3)
      ++circles;
    else if (blanks >= 7)
      ++arcs;
  }
};

}  // namespace

bool TJGdata::OpenTempFile(const std::u16string& fn) {
  MojiCode = false;
  if (!MyFunc::FileExistsSafe(fn)) return false;
  Platform::TextEncoding enc = Platform::TextEncoding::Ansi;
  // The text comes a block at a time, each ending at a line break, and only once the whole
  // file has been read: a file that cannot be read leaves the model untouched.
  CircleCount count;
  const bool read = Platform::ReadTextFileBlocks(
      fn,
      [this, &count, sized = false](std::u16string_view text) mutable {
        if (!sized) {
          sized = true;
          // Whole blocks of the growth rule, so that its first growth finds the room.
          auto room = [](std::size_t n, int have) {
            return (n + static_cast<std::size_t>(have) + 999) / 1000 * 1000;
          };
          if (count.circles > 0) ReserveList(EntCirc, room(count.circles, EntCircN));
          if (count.arcs > 0) ReserveList(EntArc, room(count.arcs, EntArcN));
          if (count.circles + count.arcs > 0)
            ReserveList(EntNo, room(count.circles + count.arcs, EntN));
        }
        return ParseLines(text, [this](std::u16string_view line) { ParseTempLine(line); });
      },
      enc, [&count](std::string_view piece, std::size_t own) { count.Look(piece, own); });
  if (!read) return false;
  MojiCode = enc == Platform::TextEncoding::Utf8Bom;

  // A very long line must not pin its scratch for the model's lifetime.
  if (r_TokBuf.size() > 65536) std::u16string().swap(r_TokBuf);
  return true;
}

bool TJGdata::ReadTempText(std::string_view bytes, Platform::CodePage ansi) {
  Platform::TextEncoding enc = Platform::TextEncoding::Ansi;
  Platform::DecodeTextBlocks(
      bytes, enc,
      [this](std::u16string_view text) {
        return ParseLines(text, [this](std::u16string_view line) { ParseTempLine(line); });
      },
      ansi);
  MojiCode = enc == Platform::TextEncoding::Utf8Bom;
  if (r_TokBuf.size() > 65536) std::u16string().swap(r_TokBuf);
  return true;
}

// The rows of the exchange file, one family to a function. Each takes the rows of its
// family in the documented order and answers whether one of them took the line; a row
// whose count condition fails leaves the line to the rows after it.
struct TempLineReader {
  TJGdata& g;
  const Tokens& t;
  const int a = t.a;
  const std::u16string_view t0 = t[0];
  const char16_t lead = t0.empty() ? u'\0' : t0[0];

  // After an entity: its marks are used up and the polyline and dimension states end.
  void EndEntity() {
    g.w_Attr = 0;
    g.w_IPNo = 0;
    g.w_CrvFl = false;
    g.w_DimFl = false;
  }

  // ---- Header and settings: the drawing, scales, character kinds, area, colours, and
  // the indicated points.
  bool HeaderRow() {
    if (lead == u'f') {
      // The host writes the drawing's name as a line of its own beginning "file=".
      if (!kDrawingFile.StartOf(t0)) return false;
      g.ZumenFile = std::u16string(t0.substr(kDrawingFile.text().size()));
      return true;
    }
    if (lead == u'b') return t0 == kPaperUnits && (g.Zusun = true);
    if (lead != u'h') return false;
    if (t0 == kAxisAngle) return a >= 2 && (g.Jikukaku = t.F(1), true);
    if (t0 == kGroupScales) {
      if (a < 17) return false;
      for (int k = 0; k < 16; ++k) g.LGrpScale[k] = t.F(k + 1);
      return true;
    }
    if (t0 == kDrawingSize) {
      if (a < 3) return false;
      g.ZumenXsize = t.F(1);
      g.ZumenYsize = t.F(2);
      return true;
    }
    if (t0 == kKindWidths || t0 == kKindHeights || t0 == kKindSpacings || t0 == kKindColours) {
      if (a < 11) return false;
      for (int k = 1; k <= 10; ++k) {
        TJwwMojisyu& m = g.Mojisyu[k];
        if (t0 == kKindWidths)
          m.W = t.F(k);
        else if (t0 == kKindHeights)
          m.H = t.F(k);
        else if (t0 == kKindSpacings)
          m.D = t.F(k);
        else
          m.C = t.I(k);
      }
      return true;
    }
    if (t0 == kArea) {
      if (a < 5) return false;
      g.AreaX1 = t.F(1);
      g.AreaY1 = t.F(2);
      g.AreaX2 = t.F(3);
      g.AreaY2 = t.F(4);
      return true;
    }
    if (t0 == kColourTable) {
      if (a < 9) return false;
      // Values past the table's end are ignored.
      const int n = std::min(a - 1, static_cast<int>(g.RGB.size()));
      for (int k = 1; k <= n; ++k) g.RGB[k - 1] = t.I(k);
      return true;
    }
    if (kIndPoint.StartOf(t0)) {
      if (a < 3) return false;
      const std::size_t numStart = kIndPoint.text().size();
      std::size_t numEnd = t0.size();
      int sta = 0;
      for (int i = 0; i < 4; ++i) {
        const std::size_t p = t0.find(kPointSuffixes[i].text());
        if (p != std::u16string_view::npos && p >= numStart) {
          numEnd = p;
          sta = i + 1;
        }
      }
      const int n = StrToIntSafe(t0.substr(numStart, numEnd - numStart));
      if (n >= 1 && n <= 99 && static_cast<std::size_t>(n) < g.IPoints.size()) {
        TJwwIndPoint& ip = g.IPoints[n];
        ip.flg = true;
        ip.x = t.F(1);
        ip.y = t.F(2);
        ip.sta = sta;
        ++g.IPointN;
      }
      return true;
    }
    if (kPickedPoint.StartOf(t0)) {
      const std::size_t numStart = kPickedPoint.text().size();
      std::size_t numEnd = t0.size();
      for (int i = 1; i < 4; ++i) {  // ln, ci, ch
        const std::size_t p = t0.find(kPointSuffixes[i].text(), numStart);
        if (p != std::u16string_view::npos) numEnd = p;
      }
      g.w_IPNo = StrToIntSafe(t0.substr(numStart, numEnd - numStart));
      return true;
    }
    return false;
  }

  // ---- Layers and attributes: names and states of layer groups and layers, colour,
  // line type, width, font, character kind and spacing, attribute bits, point colour.

  // A layer-group or layer name: the rest of token 0, then each further token after a
  // single blank.
  std::u16string JoinName() const {
    std::u16string name(TailFrom(t0, kLayerGroupName.text().size()));
    for (int k = 1; k < a; ++k) {
      name += u' ';
      name += t[k];
    }
    return name;
  }

  // The first line of a kind also names the host's current value.
  static void Current(bool& first, int& cur, int n) {
    if (first) {
      cur = n;
      first = false;
    }
  }

  bool AttributeRow() {
    switch (lead) {
      case u'l':
        return LayerRow();
      case u'c':
        return CharacterRow();
      case u'z': {
        const int bit = AttrMarkBit(t0);
        if (bit < 0) return false;
        g.w_Attr |= 1 << bit;
        return true;
      }
      case u'p':
        if (!kPointColour.StartOf(t0)) return false;
        g.w_PtCol = StrToIntSafe(t0.substr(kPointColour.text().size()));
        g.w_CrvFl = false;
        return true;
      default:
        return false;
    }
  }

  bool LayerRow() {
    if (kLayerGroupName.StartOf(t0)) {
      if (g.w_LGrp >= 0 && static_cast<std::size_t>(g.w_LGrp) < g.LGrpName.size())
        g.LGrpName[g.w_LGrp] = JoinName();
      return true;
    }
    if (kLayerName.StartOf(t0)) {
      const long idx = static_cast<long>(g.w_LGrp) * 16 + g.w_Lay;
      if (g.w_LGrp >= 0 && g.w_LGrp < 16 && g.w_Lay >= 0 && g.w_Lay < 16 &&
          static_cast<std::size_t>(idx) < g.LayName.size())
        g.LayName[idx] = JoinName();
      return true;
    }
    if (kLayerGroup.StartOf(t0)) {
      const int n = LayerDigit(t0);
      Current(g.w_FlgLGrp, g.CurLGrp, n);
      g.w_LGrp = n;
      if (a >= 2 && static_cast<std::size_t>(n) < g.LGrpStat.size()) g.LGrpStat[n] = t.I(1);
    } else if (kLayer.StartOf(t0)) {
      const int n = LayerDigit(t0);
      Current(g.w_FlgLay, g.CurLay, n);
      g.w_Lay = n;
      if (a >= 2 && g.w_LGrp >= 0 && g.w_LGrp < 16) {
        const std::size_t idx = static_cast<std::size_t>(g.w_LGrp) * 16 + n;
        if (idx < g.LayStat.size()) g.LayStat[idx] = t.I(1);
      }
    } else if (kColour.StartOf(t0)) {
      const int n = StrToIntSafe(t0.substr(kColour.text().size()));
      Current(g.w_FlgCol, g.CurCol, n);
      g.w_Col = n;
      if (n == kSolidColourNo && a >= 2) g.w_SlCol = t.I(1);
    } else if (kLineType.StartOf(t0)) {
      const int n = StrToIntSafe(t0.substr(kLineType.text().size()));
      Current(g.w_FlgLtp, g.CurLtp, n);
      g.w_Ltp = n;
    } else if (kWidth.StartOf(t0)) {
      const int n = StrToIntSafe(t0.substr(kWidth.text().size()));
      Current(g.w_FlgWid, g.CurWid, n);
      g.w_Wid = n;
      g.WidF = true;
    } else {
      return false;
    }
    g.w_CrvFl = false;
    return true;
  }

  bool CharacterRow() {
    if (kFont.StartOf(t0)) {
      const std::u16string_view name = t0.substr(kFont.text().size());
      if (g.CurFont.empty()) g.CurFont = name;
      g.w_Font = name;
    } else if (kTextKind.StartOf(t0)) {
      const int n = StrToIntSafe(t0.substr(kTextKind.text().size()));
      const bool sized = n == 0 && a >= 5;
      if (g.w_FlgMjs) {
        g.CurMjs = n;
        if (sized) {
          g.CurMjsW = t.F(1);
          g.CurMjsH = t.F(2);
          g.CurMjsD = t.F(3);
          g.CurMjsC = t.I(4);
        }
        g.w_FlgMjs = false;
      }
      g.w_Mjs = n;
      if (sized) {
        g.w_MjsW = t.F(1);
        g.w_MjsH = t.F(2);
        g.w_MjsD = t.F(3);
        g.w_MjsC = t.I(4);
      }
    } else if (kSpacingKind.StartOf(t0)) {
      // One digit only.
      g.w_Mbs = SpacingKind(StrToIntSafe(t0.substr(kSpacingKind.text().size(), 1)));
    } else {
      return false;
    }
    g.w_CrvFl = false;
    return true;
  }

  // ---- Line rows: polyline brackets, circles and arcs, and (tried last) line segments.
  bool LineRow() {
    if (lead == u'p') {
      if (t0 != kPolyline) return false;
      ++g.w_CrvNo;
      g.w_CrvFl = true;
      g.w_DimFl = false;
      return true;
    }
    if (lead == u'#') {
      if (t0 != kPolylineEnd) return false;
      g.w_CrvFl = false;
      g.w_DimFl = false;
      return true;
    }
    if (lead != u'c' || t0 != kCircle) return false;
    if (a == 4) {
      TJwwEntCircle& c = g.AppendEnt(kEntCircle, g.EntCirc, g.EntCircN);
      c.cx = t.F(1);
      c.cy = t.F(2);
      c.cr = t.F(3);
    } else if (a >= 8) {
      TJwwEntArc& c = g.AppendEnt(kEntArc, g.EntArc, g.EntArcN);
      c.cx = t.F(1);
      c.cy = t.F(2);
      c.cr = t.F(3);
      c.sa = t.F(4);
      c.ea = t.F(5);
      c.he = t.F(6);
      c.ka = t.F(7);
    } else {
      return false;
    }
    EndEntity();
    return true;
  }

  // Four numbers: a line segment, or the line of a pending dimension.
  void SegmentRow() {
    if (a != 4) return;
    const double x1 = t.F(0), y1 = t.F(1), x2 = t.F(2), y2 = t.F(3);
    if (g.w_DimFl) {
      // The line of a pending dimension waits for its text.
      TJwwEntLine& l = g.EntSunLine;
      g.SetEntAttr(l.att);
      l.CrvNo = 0;
      l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
    } else {
      TJwwEntLine& l = g.AppendEnt(kEntLine, g.EntLine, g.EntLineN);
      l.CrvNo = g.w_CrvFl ? g.w_CrvNo : 0;
      l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
    }
    // The polyline and dimension states go on.
    g.w_Attr = 0;
    g.w_IPNo = 0;
  }

  // ---- Dimensions and blocks: the start of a dimension and block insertions. The
  // dimension itself is made by its text (see TextRow).
  bool DimensionOrBlockRow() {
    if (lead == u'm') {
      if (t0 != kDimension) return false;
      g.w_DimFl = true;
      g.w_CrvFl = false;
      return true;
    }
    if (lead != u'B' || t0 != kBlock || a < 4) return false;
    TJwwEntBlk& b = g.AppendEnt(kEntBlk, g.EntBlk, g.EntBlkN);
    b.px = t.F(1);
    b.py = t.F(2);
    b.nam = t[3];
    EndEntity();
    return true;
  }

  // ---- Texts, and the text that completes a pending dimension.
  void FillText(TJwwEntText& x, int no) {
    x.no = no;
    x.cc = g.w_Mbs;
    SetTextKind(x, g.Mojisyu, g.w_Mjs, {g.w_MjsW, g.w_MjsH, g.w_MjsD, g.w_MjsC});
    x.x1 = t.F(1);
    x.y1 = t.F(2);
    x.x2 = t.F(3);
    x.y2 = t.F(4);
    x.fo = g.w_Font;
    x.st = t[5];
  }

  bool TextRow() {
    if (lead != u'c') return false;
    const int variant = TextVariant(t0);
    if (variant < 0 || a < 6) return false;
    if (g.w_DimFl && variant == kDimTextVariant) {
      TJwwEntDim& d = g.AppendEnt(kEntDim, g.EntDim, g.EntDimN);
      // The "z" lines of a dimension come before its "msg" or its line, which takes them;
      // the dimension carries them too, as one added by A_Dim does, so that sending it
      // again sends them.
      d.att.Attr |= g.EntSunLine.att.Attr;
      d.lin.att = g.EntSunLine.att;
      d.lin.CrvNo = 0;
      d.lin.x1 = g.EntSunLine.x1;
      d.lin.y1 = g.EntSunLine.y1;
      d.lin.x2 = g.EntSunLine.x2;
      d.lin.y2 = g.EntSunLine.y2;
      g.SetEntAttr(d.txt.att);
      FillText(d.txt, kDimTextVariant);
    } else {
      FillText(g.AppendEnt(kEntText, g.EntText, g.EntTextN), variant);
    }
    EndEntity();
    return true;
  }

  // ---- Points and marks: "pt" with two numbers is a point, with five a mark.
  bool PointRow() {
    if (lead != u'p' || t0 != kPoint) return false;
    if (a == 3) {
      TJwwEntPnt& pt = g.AppendEnt(kEntPnt, g.EntPnt, g.EntPntN);
      pt.att.Col = g.w_PtCol;
      pt.px = t.F(1);
      pt.py = t.F(2);
    } else if (a >= 6) {
      TJwwEntMark& m = g.AppendEnt(kEntMark, g.EntMark, g.EntMarkN);
      m.att.Col = g.w_PtCol;
      m.px = t.F(1);
      m.py = t.F(2);
      m.bai = t.F(3);
      m.ang = t.F(4);
      m.cod = t.I(5);
    } else {
      return false;
    }
    EndEntity();
    return true;
  }

  // ---- Solids: "sl" with two, three or four corners, and the circular solids.
  // The corners a solid keeps, of those in x, y.
  void AddSolid(const SolidCorners& r, const double (&x)[4], const double (&y)[4]) {
    const int* c = r.c;
    if (r.n == 2) {
      TJwwEntSld2& s = g.AppendEnt(kEntSld2, g.EntSld2, g.EntSld2N);
      s.Color = g.w_SlCol;
      s.x1 = x[c[0]], s.y1 = y[c[0]], s.x2 = x[c[1]], s.y2 = y[c[1]];
    } else if (r.n == 3) {
      TJwwEntSld3& s = g.AppendEnt(kEntSld3, g.EntSld3, g.EntSld3N);
      s.Color = g.w_SlCol;
      s.x1 = x[c[0]], s.y1 = y[c[0]], s.x2 = x[c[1]], s.y2 = y[c[1]];
      s.x3 = x[c[2]], s.y3 = y[c[2]];
    } else {
      TJwwEntSld4& s = g.AppendEnt(kEntSld4, g.EntSld4, g.EntSld4N);
      s.Color = g.w_SlCol;
      s.x1 = x[0], s.y1 = y[0], s.x2 = x[1], s.y2 = y[1];
      s.x3 = x[2], s.y3 = y[2], s.x4 = x[3], s.y4 = y[3];
    }
  }
  template <class Sld>
  Sld& AddCircular(std::vector<Sld>& list, int& count, int yn) {
    Sld& s = g.AppendEnt(yn, list, count);
    s.Color = g.w_SlCol;
    s.cx = t.F(1), s.cy = t.F(2), s.cr = t.F(3), s.he = t.F(4);
    s.ka = t.F(5), s.sa = t.F(6), s.da = t.F(7);
    return s;
  }

  bool SolidRow() {
    if (lead != u's' || t0.size() != 2) return false;
    if (t0 == kSolid) {
      if (a != 5 && a != 7 && a < 9) return false;
      const int corners = a >= 9 ? 4 : (a - 1) / 2;
      double x[4] = {}, y[4] = {};
      for (int k = 0; k < corners; ++k) x[k] = t.F(1 + 2 * k), y[k] = t.F(2 + 2 * k);
      AddSolid(corners == 4   ? ReadSolid4(x, y)
               : corners == 3 ? ReadSolid3(x, y)
                              : SolidCorners{2, {0, 1, 0, 0}},
               x, y);
    } else if (a < 9) {
      return false;
    } else if (t0 == kSolidC) {
      AddCircular(g.EntSldC, g.EntSldCN, kEntSldC).fl = t.I(8);
    } else if (t0 == kSolidD) {
      AddCircular(g.EntSldE, g.EntSldEN, kEntSldE).fl = t.I(8);
    } else if (t0 == kSolidO) {
      AddCircular(g.EntSldO, g.EntSldON, kEntSldO).ri = t.F(8);
    } else if (t0 == kSolidG) {
      AddCircular(g.EntSldG, g.EntSldGN, kEntSldG).ri = t.F(8);
    } else {
      return false;
    }
    EndEntity();
    return true;
  }
};

void TJGdata::ParseTempLine(std::u16string_view line) {
  if (line.empty()) return;
  if (r_TokBuf.size() < line.size()) r_TokBuf.resize(line.size());
  Tokens t;
  Tokenize(line, r_TokBuf.data(), t);
  if (t.a == 1 && t[0].empty()) return;

  // The families in the order of their first rows. No two families take the same token 0,
  // so each passes what is not its own to the next; a line none takes may be a segment.
  TempLineReader r{*this, t};
  if (r.HeaderRow() || r.AttributeRow() || r.LineRow() || r.DimensionOrBlockRow() || r.TextRow() ||
      r.PointRow() || r.SolidRow())
    return;
  r.SegmentRow();
}

}  // namespace JwwGaibu
