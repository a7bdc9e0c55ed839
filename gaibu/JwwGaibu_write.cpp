// The writer: the command buffer and the exchange file, attribute commands with their
// change detection, and entity commands with their drop tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_format.h"
#include "gaibu/JwwGaibu_lists.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace JwwGaibu {

using namespace Format;  // the keywords and rules of every command

namespace {

// Builds one command line: a keyword, then numbers each preceded by one blank (no blank
// before the first number when there is no keyword). A number that is NaN or infinite
// would reach the host as "NAN" or "INF", so such a line is marked unsendable instead.
// A line of only a keyword and numbers keeps its numbers unformatted: the buffer stores
// them so and formats them when the line is read or written.
class CmdLine {
 public:
  explicit CmdLine(std::u16string_view keyword) : kw_(keyword) {}
  CmdLine& Num(double v) {
    if (!std::isfinite(v)) finite_ = false;
    if (!text_ && n_ < kMaxNumbers) {
      nums_[n_++] = v;
      return *this;
    }
    ToText();
    Sep();
    MyFunc::AppendFloatText(s_, v);
    return *this;
  }
  CmdLine& Nums(std::initializer_list<double> vs) {
    for (double v : vs) Num(v);
    return *this;
  }
  CmdLine& Int(int v) {
    ToText();
    Sep();
    MyFunc::AppendIntText(s_, v);
    return *this;
  }
  // A blank, a double quote and the text as given: the tail of text and dimension lines.
  CmdLine& Quoted(std::u16string_view text) {
    ToText();
    s_.append(u" \"");
    s_.append(text);
    return *this;
  }
  bool ok() const { return finite_; }
  bool Numeric() const { return !text_; }
  std::u16string_view Keyword() const { return kw_; }
  const double* Data() const { return nums_; }
  int Count() const { return n_; }
  // An exact-size copy: a buffered line keeps no spare capacity.
  std::u16string take() const {
    if (text_) return std::u16string(s_);
    std::u16string t;
    Render(t);
    return t;
  }

 private:
  static constexpr int kMaxNumbers = 16;
  void Render(std::u16string& out) const { AppendNumbersLine(out, kw_, nums_, n_); }
  void ToText() {
    if (text_) return;
    s_.reserve(72);
    Render(s_);
    text_ = true;
  }
  void Sep() {
    if (!s_.empty()) s_.push_back(u' ');
  }
  std::u16string_view kw_;  // a keyword, or a text that outlives the line
  double nums_[kMaxNumbers];
  int n_ = 0;
  bool text_ = false;
  std::u16string s_;
  bool finite_ = true;
};

std::u16string WithLayer(std::u16string_view keyword, int v) {
  std::u16string s(keyword);
  AppendLayerNumber(s, v);
  return s;
}

std::u16string WithInt(std::u16string_view keyword, int v) {
  std::u16string s(keyword);
  MyFunc::AppendIntText(s, v);
  return s;
}

// The host's list positions are mapped with an offset and no upper bound; saturate
// rather than overflow on absurd positions.
int AddSaturated(int v, int add) {
  const long long r = static_cast<long long>(v) + add;
  return r > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                             : static_cast<int>(r);
}

// A line break inside a command line would split it and hand the rest to the host as a
// command of its own; every command stays on one line.
void KeepOnOneLine(std::u16string& s) {
  for (char16_t& c : s)
    if (c == u'\r' || c == u'\n') c = u' ';
}

}  // namespace

template <class Line>
void TJGdata::SendLine(const Line& l) {
  if (l.Numeric())
    SendNumbers(l.Keyword(), l.Data(), l.Count());
  else
    SendMem(l.take());
}

// ---- Command buffer and file ------------------------------------------------------

void TJGdata::SendMem(const std::u16string& s) {
  SendMem(std::u16string(s));
}

void TJGdata::SendMem(std::u16string&& s) {
  KeepOnOneLine(s);
  ++t_MemN;
  GrowList(t_Mem, t_MemN);
  // Guards a count set from outside past the array's length.
  if (t_Mem.size() < static_cast<std::size_t>(t_MemN))
    t_Mem.resize(static_cast<std::size_t>(t_MemN) + 999);
  t_Mem.Set(static_cast<std::size_t>(t_MemN) - 1, s);
}

void TJGdata::SendNumbers(std::u16string_view keyword, const double* v, int n) {
  bool plain = keyword.size() <= 255 && n <= 255;
  for (const char16_t c : keyword) plain = plain && c >= u' ' && c < 0x80;
  if (!plain) {
    std::u16string line;
    AppendNumbersLine(line, keyword, v, n);
    SendMem(std::move(line));
    return;
  }
  ++t_MemN;
  GrowList(t_Mem, t_MemN);
  if (t_Mem.size() < static_cast<std::size_t>(t_MemN))
    t_Mem.resize(static_cast<std::size_t>(t_MemN) + 999);
  t_Mem.SetNumbers(static_cast<std::size_t>(t_MemN) - 1, keyword, v, n);
}

void TJGdata::StopJwwGaibu() {
  t_MemN = 0;
  TMemLines().swap(t_Mem);
}

void TJGdata::S_Init() {
  ResetWriterState();
}

void TJGdata::S_Comment(const std::u16string& s) {
  std::u16string line;
  line.reserve(2 + s.size());
  line.append(kComment).append(s);
  SendMem(std::move(line));
}

void TJGdata::S_Area() {
  CmdLine l(kArea);
  l.Nums({AreaX1, AreaY1, AreaX2, AreaY2});
  if (l.ok()) SendLine(l);
}

void TJGdata::S_EraseSelection() {
  SendMem(std::u16string(kEraseSelection));
}

// One line: a line break in the text would start a command of its own.
void TJGdata::S_Error(const std::u16string& s) {
  std::u16string line;
  line.reserve(3 + s.size());
  line.append(kError).append(u" ").append(s);
  for (char16_t& c : line)
    if (c == u'\r' || c == u'\n') c = u' ';
  SendMem(std::move(line));
}

void TJGdata::S_Zusun() {
  if (Zusun) SendMem(std::u16string(kPaperUnits));
}

bool TJGdata::SaveTempFile(const std::u16string& fn) {
  bool written;
  const int n = std::min(t_MemN, static_cast<int>(t_Mem.size()));
  if (n <= 0) {
    // A run that sent nothing answers with the single line "hq".
    const std::vector<std::u16string> hq{std::u16string(kNoAnswer)};
    written = Platform::WriteTextFileAtomic(fn, hq, 1, MojiCode);
  } else {
    // Line by line from the buffer: the encoded file is never all in memory. A line that
    // cannot be read back fails the write: the host must not take a partial answer.
    class Lines : public Platform::LineSource {
     public:
      Lines(const TMemLines& mem, int n) : mem_(mem), n_(static_cast<std::size_t>(n)) {}
      bool Next(std::u16string& line) override {
        if (i_ >= n_) return false;
        line.clear();
        if (!mem_.ReadTo(i_++, line)) failed_ = true;
        return true;
      }
      Got NextAscii(std::string& bytes, std::u16string& line) override {
        if (failed_) return Got::Failed;
        if (i_ < n_) {
          const int ascii = mem_.ReadAsciiTo(i_, bytes);
          if (ascii < 0) return Got::Failed;
          if (ascii > 0) return ++i_, Got::Ascii;
        }
        if (!Next(line)) return Got::End;
        return failed_ ? Got::Failed : Got::Text;
      }

     private:
      const TMemLines& mem_;
      std::size_t n_, i_ = 0;
      bool failed_ = false;
    } lines(t_Mem, n);
    written = !t_Mem.Lost() && Platform::WriteTextFileAtomic(fn, lines, MojiCode);
  }
  // The host must not take a stale or partial file for the answer.
  if (!written && MyFunc::FileExistsSafe(fn)) MyFunc::DeleteFileSafe(fn);
  return written;
}

// ---- Attribute commands -----------------------------------------------------------

void TJGdata::S_LGrp(int lgrp) {
  if (!w_FlgLGrp && lgrp == w_LGrp) return;
  SendMem(WithLayer(kLayerGroup, lgrp));
  w_LGrp = lgrp;
  w_FlgLGrp = false;
  // A new group makes the host's layer unknown.
  w_FlgLay = true;
}

void TJGdata::S_Lay(int lay) {
  if (!w_FlgLay && lay == w_Lay) return;
  SendMem(WithLayer(kLayer, lay));
  w_Lay = lay;
  w_FlgLay = false;
}

void TJGdata::S_Col(int col, int mode) {
  col = ColorArg(col, mode);
  if (!w_FlgCol && col == w_Col) return;
  SendMem(WithInt(kColour, col));
  w_Col = col;
  w_FlgCol = false;
  w_FlgSCol = false;
}

void TJGdata::S_Ltp(int ltp, int mode) {
  ltp = LtypeArg(ltp, mode);
  if (!w_FlgLtp && ltp == w_Ltp) return;
  SendMem(WithInt(kLineType, ltp));
  w_Ltp = ltp;
  w_FlgLtp = false;
}

void TJGdata::S_Wid(int wid) {
  // The host passed no width: it expects none back.
  if (!WidF) return;
  wid = WidArg(wid);
  if (!w_FlgWid && wid == w_Wid) return;
  SendMem(WithInt(kWidth, wid));
  w_Wid = wid;
  w_FlgWid = false;
}

void TJGdata::S_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
  MjsArgs(mjs, mw, mh, md, col, mode);
  const bool sizeDiffers =
      mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC);
  if (!w_FlgMjs && mjs == w_Mjs && !sizeDiffers) return;
  if (mjs != 0) {
    SendMem(WithInt(kTextKind, mjs));
  } else {
    const std::u16string keyword = WithInt(kTextKind, 0);
    CmdLine l(keyword);
    l.Nums({mw, mh, md, static_cast<double>(col)});
    if (!l.ok()) return;
    SendLine(l);
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
  }
  w_Mjs = mjs;
  w_FlgMjs = false;
}

void TJGdata::S_Mbs(int mbs) {
  mbs = MbsArg(mbs);
  if (!w_FlgMbs && mbs == w_Mbs) return;
  SendMem(WithInt(kSpacingKind, mbs));
  w_Mbs = mbs;
  w_FlgMbs = false;
}

void TJGdata::S_Font(const std::u16string& fnt) {
  const std::u16string& f = FontArg(fnt);
  if (!w_FlgFont && f == w_Font) return;
  SendMem(FontLine(f));
  w_Font = f;
  w_FlgFont = false;
}

void TJGdata::S_PCol(int col, int mode) {
  col = ColorArg(col, mode);
  if (!w_FlgPCol && col == w_PtCol) return;
  SendMem(WithInt(kPointColour, col));
  w_PtCol = col;
  w_FlgPCol = false;
}

void TJGdata::S_SCol(int col) {
  col = SColArg(col);
  // Sent whenever the host's line colour is not known to be 10 already.
  if (!w_FlgCol && w_Col == kSolidColourNo && !w_FlgSCol && col == w_SlCol) return;
  std::u16string line = WithInt(kColour, kSolidColourNo);
  line.push_back(u' ');
  MyFunc::AppendIntText(line, col);
  SendMem(std::move(line));
  w_SlCol = col;
  w_FlgSCol = false;
  // "lc10" also sets the host's line colour to 10.
  w_Col = kSolidColourNo;
  w_FlgCol = false;
}

void TJGdata::S_SColRGB(int r, int g, int b) {
  // The same "lc10" line as S_SCol, with the same effect on the host's line colour.
  S_SCol(SColRGBArg(r, g, b));
}

void TJGdata::S_Attr(int att) {
  S_Attr((att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0, (att & 16) != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  const int bits =
      AttrBits(int{at1} | int{at2} << 1 | int{at3} << 2 | int{at4} << 3 | int{at5} << 4);
  for (int k = 0; k < 5; ++k)
    if ((bits >> k & 1) != 0) SendMem(AttrMark(k));
}

void TJGdata::S_Attr(int at1, int at2, int at3, int at4, int at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

// Colour list: 0 the host's current colour, 1..9 colours 1..9, 10.. the SXF colours 101...
int TJGdata::GetColorItems(int col) {
  if (col <= 0) return CurCol;
  if (col <= 9) return col;
  return AddSaturated(col, 91);
}

// Line-type list: 0 the host's current type, 1..9 types 1..9, 10..18 types 11..19 (random
// and double-length lines), 19.. the SXF types 31...
int TJGdata::GetLtypeItems(int ltp) {
  if (ltp <= 0) return CurLtp;
  if (ltp <= 9) return ltp;
  if (ltp <= 18) return ltp + 1;
  return AddSaturated(ltp, 12);
}

// ---- Argument rules shared with the setters ---------------------------------------

int TJGdata::ColorArg(int col, int mode) {
  return mode == 1 ? GetColorItems(col) : col;
}

int TJGdata::LtypeArg(int ltp, int mode) {
  return mode == 1 ? GetLtypeItems(ltp) : ltp;
}

// -1 the host's current width; anything outside 0..30000 none.
int TJGdata::WidArg(int wid) const {
  if (wid == -1) wid = CurWid;
  return (wid < 0 || wid > 30000) ? 0 : wid;
}

// A kind outside 0..10 falls back to the host's current one, with its sizes and colour
// when that is free size.
void TJGdata::MjsArgs(int& mjs, double& mw, double& mh, double& md, int& col, int mode) {
  col = ColorArg(col, mode);
  if (mjs < 0 || mjs > 10) {
    mjs = CurMjs;
    if (CurMjs == 0) {
      mw = CurMjsW;
      mh = CurMjsH;
      md = CurMjsD;
      col = CurMjsC;
    }
  }
}

int TJGdata::MbsArg(int mbs) {
  return SpacingKind(mbs);
}

// No name, or "<>", means the host's current font.
const std::u16string& TJGdata::FontArg(const std::u16string& fnt) const {
  return (fnt.empty() || fnt == u"<>") ? CurFont : fnt;
}

int TJGdata::SColArg(int col) {
  return (col < 0 || col > 0xFFFFFF) ? 0 : col;
}

// A component outside 0..255 counts as 0.
int TJGdata::SColRGBArg(int r, int g, int b) {
  auto byte = [](int c) { return (c < 0 || c > 255) ? 0 : c; };
  return byte(r) + byte(g) * 256 + byte(b) * 65536;
}

// ---- Entity commands --------------------------------------------------------------

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (Coincide(x1, y1, x2, y2)) return;
  CmdLine l(u"");
  l.Nums({x1, y1, x2, y2});
  if (l.ok()) SendLine(l);
}

void TJGdata::S_PLineStart() {
  SendMem(std::u16string(kPolyline));
}

void TJGdata::S_PLineEnd() {
  SendMem(std::u16string(kPolylineEnd));
}

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  ++t_PLineN;
  if (t_PLine.size() < static_cast<std::size_t>(t_PLineN)) t_PLine.resize(t_PLineN);
  t_PLine[t_PLineN - 1] = TJwwPLine{px1, py1, px2, py2};
}

void TJGdata::S_PLine() {
  const int n = std::min(t_PLineN, static_cast<int>(t_PLine.size()));
  if (n <= 0) return;
  if (n == 1) {
    const TJwwPLine& p = t_PLine[0];
    S_Line(p.x1, p.y1, p.x2, p.y2);
    return;
  }
  S_PLineStart();
  for (int i = 0; i < n; ++i) {
    const TJwwPLine& p = t_PLine[i];
    S_Line(p.x1, p.y1, p.x2, p.y2);
  }
  S_PLineEnd();
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  std::vector<TJwwPLine>().swap(t_PLine);
}

void TJGdata::S_Ten(double x, double y) {
  CmdLine l(kPoint);
  l.Nums({x, y});
  if (l.ok()) SendLine(l);
}

void TJGdata::S_Mark(double x, double y, double bai, double ang, int cod) {
  CmdLine l(kPoint);
  l.Nums({x, y, MarkScale(bai), ang}).Int(MarkCode(cod));
  if (l.ok()) SendLine(l);
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (!PositiveRadius(r)) return;
  CmdLine l(kCircle);
  l.Nums({x, y, r});
  if (l.ok()) SendLine(l);
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (!ProperCurve(r, h)) return;
  CmdLine l(kCircle);
  l.Nums({x, y, r, sa, ea, h, ka});
  if (l.ok()) SendLine(l);
}

void TJGdata::S_Text(int no, double x1, double y1, double x2, double y2, const std::u16string& m) {
  if (NullVector(x2, y2) || Blank(m)) return;
  CmdLine l(TextKeyword(no));
  l.Nums({x1, y1, x2, y2}).Quoted(m);
  if (l.ok()) SendLine(l);
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (Coincide(lx1, ly1, lx2, ly2)) return;
  if (NullVector(tx2, ty2)) return;
  CmdLine lin(u"");
  lin.Nums({lx1, ly1, lx2, ly2});
  CmdLine txt(TextKeyword(kDimTextVariant));
  txt.Nums({tx1, ty1, tx2, ty2});
  if (!Blank(m)) {
    txt.Quoted(m);
  } else {
    // An infinite length would reach the host as "INF": such a dimension is dropped.
    CmdLine num(u"");
    num.Num(MeasuredLength(lx1, ly1, lx2, ly2));
    if (!num.ok()) return;
    txt.Quoted(num.take());
  }
  if (!lin.ok() || !txt.ok()) return;
  SendMem(std::u16string(kDimension));
  SendLine(lin);
  SendLine(txt);
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (Coincide(x1, y1, x2, y2)) return;
  CmdLine l(kSolid);
  l.Nums({x1, y1, x2, y2});
  if (l.ok()) SendLine(l);
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!ProperSolid3(x1, y1, x2, y2, x3, y3)) return;
  CmdLine l(kSolid);
  l.Nums({x1, y1, x2, y2, x3, y3});
  if (l.ok()) SendLine(l);
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
  const double x[4] = {x1, x2, x3, x4}, y[4] = {y1, y2, y3, y4};
  const SolidCorners r = ReduceSolid4(x, y);
  if (r.n == 0) return;
  if (r.n == 3) {
    const int a = r.c[0], b = r.c[1], c = r.c[2];
    return S_Solid3(x[a], y[a], x[b], y[b], x[c], y[c]);
  }
  CmdLine l(kSolid);
  l.Nums({x1, y1, x2, y2, x3, y3, x4, y4});
  if (l.ok()) SendLine(l);
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int cod) {
  if (!ProperCurve(r, h) || !SolidCCode(cod)) return;
  CmdLine l(kSolidC);
  l.Nums({x, y, r, h, ka, sa, da}).Int(cod);
  if (l.ok()) SendLine(l);
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int cod) {
  if (!ProperCurve(r, h) || !SolidDCode(cod)) return;
  CmdLine l(kSolidD);
  l.Nums({x, y, r, h, ka, sa, da}).Int(cod);
  if (l.ok()) SendLine(l);
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!ProperCurve(r, h) || !RingFits(r, ri)) return;
  CmdLine l(kSolidO);
  l.Nums({x, y, r, h, ka, sa, da, ri});
  if (l.ok()) SendLine(l);
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!ProperCurve(r, h) || !RingFits(r, ri)) return;
  CmdLine l(kSolidG);
  l.Nums({x, y, r, h, ka, sa, da, ri});
  if (l.ok()) SendLine(l);
}

}  // namespace JwwGaibu
