// The exchange-file reader: file level, the tokenizer and the dispatch of every line.
#include <cmath>
#include <cstdint>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace JwwGaibu {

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

bool StartsWith(std::u16string_view s, std::u16string_view p) {
  return s.substr(0, p.size()) == p;
}

// One hexadecimal digit at index 2 of "lg?" / "ly?"; anything else is 0.
int HexDigitAt2(std::u16string_view t0) {
  if (t0.size() < 3) return 0;
  const char16_t c = t0[2];
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

std::u16string_view TailFrom(std::u16string_view s, std::size_t i) {
  return i >= s.size() ? std::u16string_view() : s.substr(i);
}

// The text variant of a text keyword, or -1.
int TextVariant(std::u16string_view t0) {
  static constexpr std::u16string_view kKeys[10] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                    u"cp", u"ct", u"ck", u"cz", u"c2"};
  if (t0.size() != 2) return -1;
  for (int i = 0; i < 10; ++i)
    if (t0 == kKeys[i]) return i;
  return -1;
}

bool SamePoint(double px, double py, double qx, double qy) {
  return MyFunc::BelowTol12(std::fabs(px - qx)) && MyFunc::BelowTol12(std::fabs(py - qy));
}

}  // namespace

bool TJGdata::OpenTempFile(const std::u16string& fn) {
  MojiCode = false;
  if (!MyFunc::FileExistsSafe(fn)) return false;
  std::u16string text;
  Platform::TextEncoding enc = Platform::TextEncoding::Ansi;
  if (!Platform::ReadTextFile(fn, text, enc)) return false;
  MojiCode = enc == Platform::TextEncoding::Utf8Bom;

  // Lines end at CR LF, CR or LF; a NUL ends the text. One pass, one test per unit for
  // everything above CR.
  const char16_t* p = text.data();
  const char16_t* const e = p + text.size();
  while (p != e) {
    const char16_t* q = p;
    while (q != e && (*q > u'\r' || (*q != u'\r' && *q != u'\n' && *q != u'\0'))) ++q;
    ParseTempLine(std::u16string_view(p, static_cast<std::size_t>(q - p)));
    if (q == e || *q == u'\0') break;
    p = q + 1;
    if (*q == u'\r' && p != e && *p == u'\n') ++p;
  }

  // A very long line must not pin its scratch for the model's lifetime.
  if (r_TokBuf.size() > 65536) std::u16string().swap(r_TokBuf);
  return true;
}

void TJGdata::ParseTempLine(std::u16string_view line) {
  if (line.empty()) return;
  if (r_TokBuf.size() < line.size()) r_TokBuf.resize(line.size());
  Tokens t;
  Tokenize(line, r_TokBuf.data(), t);
  const int a = t.a;
  const std::u16string_view t0 = t[0];
  if (a == 1 && t0.empty()) return;

  // After an entity: its marks are used up and the polyline and dimension states end.
  auto endEntity = [this] {
    w_Attr = 0;
    w_IPNo = 0;
    w_CrvFl = false;
    w_DimFl = false;
  };

  // Steps shared by a text and the text of a dimension.
  auto fillText = [this, &t](TJwwEntText& x, int no) {
    x.no = no;
    x.cc = w_Mbs;
    x.cn = w_Mjs;
    if (x.cn >= 1 && x.cn <= 10) {
      const TJwwMojisyu& m = Mojisyu[x.cn];
      x.mw = m.W;
      x.mh = m.H;
      x.md = m.D;
      x.att.Col = m.C;
    } else {
      x.mw = w_MjsW;
      x.mh = w_MjsH;
      x.md = w_MjsD;
      x.att.Col = w_MjsC;
    }
    x.x1 = t.F(1);
    x.y1 = t.F(2);
    x.x2 = t.F(3);
    x.y2 = t.F(4);
    x.fo = w_Font;
    x.st = t[5];
  };

  auto addSld2 = [this](double x1, double y1, double x2, double y2) {
    TJwwEntSld2& s = AppendEnt(kEntSld2, EntSld2, EntSld2N);
    s.Color = w_SlCol;
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
  };
  auto addSld3 = [this](double x1, double y1, double x2, double y2, double x3, double y3) {
    TJwwEntSld3& s = AppendEnt(kEntSld3, EntSld3, EntSld3N);
    s.Color = w_SlCol;
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2, s.x3 = x3, s.y3 = y3;
  };

  auto readSldC = [this, &t](std::vector<TJwwEntSldC>& list, int& count, int yn) {
    TJwwEntSldC& s = AppendEnt(yn, list, count);
    s.Color = w_SlCol;
    s.cx = t.F(1), s.cy = t.F(2), s.cr = t.F(3), s.he = t.F(4);
    s.ka = t.F(5), s.sa = t.F(6), s.da = t.F(7);
    s.fl = t.I(8);
  };
  auto readSldD = [this, &t](std::vector<TJwwEntSldD>& list, int& count, int yn) {
    TJwwEntSldD& s = AppendEnt(yn, list, count);
    s.Color = w_SlCol;
    s.cx = t.F(1), s.cy = t.F(2), s.cr = t.F(3), s.he = t.F(4);
    s.ka = t.F(5), s.sa = t.F(6), s.da = t.F(7);
    s.ri = t.F(8);
  };

  // A layer-group or layer name: the rest of token 0, then each further token after
  // a single blank.
  auto joinName = [&t, a, t0] {
    std::u16string name(TailFrom(t0, 3));
    for (int k = 1; k < a; ++k) {
      name += u' ';
      name += t[k];
    }
    return name;
  };

  // Keyword rows. Rows whose token 0 starts with different letters cannot both fit,
  // so the switch keeps the documented order within each letter. A row that does not
  // take the line breaks out to the line-segment row.
  switch (t0.empty() ? u'\0' : t0[0]) {
    case u'f':
      // The host writes the drawing's name as a line of its own beginning "file=".
      if (StartsWith(t0, u"file=")) {
        ZumenFile = std::u16string(t0.substr(5));
        return;
      }
      break;

    case u'h':
      if (t0 == u"hk") {
        if (a >= 2) return void(Jikukaku = t.F(1));
      } else if (t0 == u"hs") {
        if (a >= 17) {
          for (int k = 0; k < 16; ++k) LGrpScale[k] = t.F(k + 1);
          return;
        }
      } else if (t0 == u"hzs") {
        if (a >= 3) {
          ZumenXsize = t.F(1);
          ZumenYsize = t.F(2);
          return;
        }
      } else if (t0 == u"hcw" || t0 == u"hch" || t0 == u"hcd" || t0 == u"hcc") {
        if (a >= 11) {
          const char16_t which = t0[2];
          for (int k = 1; k <= 10; ++k) {
            TJwwMojisyu& m = Mojisyu[k];
            if (which == u'w')
              m.W = t.F(k);
            else if (which == u'h')
              m.H = t.F(k);
            else if (which == u'd')
              m.D = t.F(k);
            else
              m.C = t.I(k);
          }
          return;
        }
      } else if (t0 == u"hn") {
        if (a >= 5) {
          AreaX1 = t.F(1);
          AreaY1 = t.F(2);
          AreaX2 = t.F(3);
          AreaY2 = t.F(4);
          return;
        }
      } else if (t0 == u"hrgb") {
        if (a >= 9) {
          // Values past the table's end are ignored.
          const int n = std::min(a - 1, static_cast<int>(RGB.size()));
          for (int k = 1; k <= n; ++k) RGB[k - 1] = t.I(k);
          return;
        }
      } else if (StartsWith(t0, u"hp")) {
        if (a >= 3) {
          std::size_t numEnd = t0.size();
          int sta = 0;
          static constexpr std::u16string_view kSuffix[4] = {u"-", u"ln", u"ci", u"ch"};
          for (int i = 0; i < 4; ++i) {
            const std::size_t p = t0.find(kSuffix[i]);
            if (p != std::u16string_view::npos && p >= 2) {
              numEnd = p;
              sta = i + 1;
            }
          }
          const int n = StrToIntSafe(t0.substr(2, numEnd - 2));
          if (n >= 1 && n <= 99 && static_cast<std::size_t>(n) < IPoints.size()) {
            TJwwIndPoint& ip = IPoints[n];
            ip.flg = true;
            ip.x = t.F(1);
            ip.y = t.F(2);
            ip.sta = sta;
            ++IPointN;
          }
          return;
        }
      } else if (StartsWith(t0, u"hhp")) {
        std::size_t numEnd = t0.size();
        static constexpr std::u16string_view kSuffix[3] = {u"ln", u"ci", u"ch"};
        for (const auto& s : kSuffix) {
          const std::size_t p = t0.find(s, 3);
          if (p != std::u16string_view::npos) numEnd = p;
        }
        w_IPNo = StrToIntSafe(t0.substr(3, numEnd - 3));
        return;
      }
      break;

    case u'b':
      if (t0 == u"bz") return void(Zusun = true);
      break;

    case u'l':
      if (StartsWith(t0, u"lgn")) {
        if (w_LGrp >= 0 && static_cast<std::size_t>(w_LGrp) < LGrpName.size())
          LGrpName[w_LGrp] = joinName();
        return;
      }
      if (StartsWith(t0, u"lyn")) {
        const long idx = static_cast<long>(w_LGrp) * 16 + w_Lay;
        if (w_LGrp >= 0 && w_LGrp < 16 && w_Lay >= 0 && w_Lay < 16 &&
            static_cast<std::size_t>(idx) < LayName.size())
          LayName[idx] = joinName();
        return;
      }
      if (StartsWith(t0, u"lg")) {
        const int n = HexDigitAt2(t0);
        if (w_FlgLGrp) {
          CurLGrp = n;
          w_FlgLGrp = false;
        }
        w_LGrp = n;
        if (a >= 2 && static_cast<std::size_t>(n) < LGrpStat.size()) LGrpStat[n] = t.I(1);
        w_CrvFl = false;
        return;
      }
      if (StartsWith(t0, u"ly")) {
        const int n = HexDigitAt2(t0);
        if (w_FlgLay) {
          CurLay = n;
          w_FlgLay = false;
        }
        w_Lay = n;
        if (a >= 2 && w_LGrp >= 0 && w_LGrp < 16) {
          const std::size_t idx = static_cast<std::size_t>(w_LGrp) * 16 + n;
          if (idx < LayStat.size()) LayStat[idx] = t.I(1);
        }
        w_CrvFl = false;
        return;
      }
      if (StartsWith(t0, u"lc")) {
        const int n = StrToIntSafe(t0.substr(2));
        if (w_FlgCol) {
          CurCol = n;
          w_FlgCol = false;
        }
        w_Col = n;
        if (n == 10 && a >= 2) w_SlCol = t.I(1);
        w_CrvFl = false;
        return;
      }
      if (StartsWith(t0, u"lt")) {
        const int n = StrToIntSafe(t0.substr(2));
        if (w_FlgLtp) {
          CurLtp = n;
          w_FlgLtp = false;
        }
        w_Ltp = n;
        w_CrvFl = false;
        return;
      }
      if (StartsWith(t0, u"lw")) {
        const int n = StrToIntSafe(t0.substr(2));
        if (w_FlgWid) {
          CurWid = n;
          w_FlgWid = false;
        }
        w_Wid = n;
        w_CrvFl = false;
        WidF = true;
        return;
      }
      break;

    case u'c': {
      if (StartsWith(t0, u"cn$")) {
        const std::u16string_view name = t0.substr(3);
        if (CurFont.empty()) CurFont = name;
        w_Font = name;
        w_CrvFl = false;
        return;
      }
      if (StartsWith(t0, u"cn")) {
        const int n = StrToIntSafe(t0.substr(2));
        const bool sized = n == 0 && a >= 5;
        if (w_FlgMjs) {
          CurMjs = n;
          if (sized) {
            CurMjsW = t.F(1);
            CurMjsH = t.F(2);
            CurMjsD = t.F(3);
            CurMjsC = t.I(4);
          }
          w_FlgMjs = false;
        }
        w_Mjs = n;
        if (sized) {
          w_MjsW = t.F(1);
          w_MjsH = t.F(2);
          w_MjsD = t.F(3);
          w_MjsC = t.I(4);
        }
        w_CrvFl = false;
        return;
      }
      if (StartsWith(t0, u"cc")) {
        int n = StrToIntSafe(t0.substr(2, 1));
        if (n < 0 || n > 8) n = 0;
        w_Mbs = n;
        w_CrvFl = false;
        return;
      }
      if (t0 == u"ci") {
        if (a == 4) {
          TJwwEntCircle& c = AppendEnt(kEntCircle, EntCirc, EntCircN);
          c.cx = t.F(1);
          c.cy = t.F(2);
          c.cr = t.F(3);
          return endEntity();
        }
        if (a >= 8) {
          TJwwEntArc& c = AppendEnt(kEntArc, EntArc, EntArcN);
          c.cx = t.F(1);
          c.cy = t.F(2);
          c.cr = t.F(3);
          c.sa = t.F(4);
          c.ea = t.F(5);
          c.he = t.F(6);
          c.ka = t.F(7);
          return endEntity();
        }
        break;
      }
      const int variant = TextVariant(t0);
      if (variant >= 0 && a >= 6) {
        if (w_DimFl && variant == 2) {
          TJwwEntDim& d = AppendEnt(kEntDim, EntDim, EntDimN);
          d.lin.att = EntSunLine.att;
          d.lin.CrvNo = 0;
          d.lin.x1 = EntSunLine.x1;
          d.lin.y1 = EntSunLine.y1;
          d.lin.x2 = EntSunLine.x2;
          d.lin.y2 = EntSunLine.y2;
          SetEntAttr(d.txt.att);
          fillText(d.txt, 2);
        } else {
          fillText(AppendEnt(kEntText, EntText, EntTextN), variant);
        }
        return endEntity();
      }
      break;
    }

    case u'z':
      if (t0.size() == 2 && t0[1] >= u'1' && t0[1] <= u'5') {
        w_Attr |= 1 << (t0[1] - u'1');
        return;
      }
      break;

    case u'p':
      if (StartsWith(t0, u"pn")) {
        w_PtCol = StrToIntSafe(t0.substr(2));
        w_CrvFl = false;
        return;
      }
      if (t0 == u"pl") {
        ++w_CrvNo;
        w_CrvFl = true;
        w_DimFl = false;
        return;
      }
      if (t0 == u"pt") {
        if (a == 3) {
          TJwwEntPnt& pt = AppendEnt(kEntPnt, EntPnt, EntPntN);
          pt.att.Col = w_PtCol;
          pt.px = t.F(1);
          pt.py = t.F(2);
          return endEntity();
        }
        if (a >= 6) {
          TJwwEntMark& m = AppendEnt(kEntMark, EntMark, EntMarkN);
          m.att.Col = w_PtCol;
          m.px = t.F(1);
          m.py = t.F(2);
          m.bai = t.F(3);
          m.ang = t.F(4);
          m.cod = t.I(5);
          return endEntity();
        }
      }
      break;

    case u'm':
      if (t0 == u"msg") {
        w_DimFl = true;
        w_CrvFl = false;
        return;
      }
      break;

    case u'#':
      if (t0.size() == 1) {
        w_CrvFl = false;
        w_DimFl = false;
        return;
      }
      break;

    case u'B':
      if (t0 == u"BL" && a >= 4) {
        TJwwEntBlk& b = AppendEnt(kEntBlk, EntBlk, EntBlkN);
        b.px = t.F(1);
        b.py = t.F(2);
        b.nam = t[3];
        return endEntity();
      }
      break;

    case u's':
      if (t0 == u"sl") {
        if (a == 5) {
          addSld2(t.F(1), t.F(2), t.F(3), t.F(4));
          return endEntity();
        }
        if (a == 7) {
          const double x1 = t.F(1), y1 = t.F(2), x2 = t.F(3), y2 = t.F(4);
          const double x3 = t.F(5), y3 = t.F(6);
          if (SamePoint(x1, y1, x2, y2))
            addSld2(x1, y1, x3, y3);
          else if (SamePoint(x2, y2, x3, y3))
            addSld2(x1, y1, x2, y2);
          else
            addSld3(x1, y1, x2, y2, x3, y3);
          return endEntity();
        }
        if (a >= 9) {
          const double x1 = t.F(1), y1 = t.F(2), x2 = t.F(3), y2 = t.F(4);
          const double x3 = t.F(5), y3 = t.F(6), x4 = t.F(7), y4 = t.F(8);
          const bool s12 = SamePoint(x1, y1, x2, y2), s13 = SamePoint(x1, y1, x3, y3);
          const bool s23 = SamePoint(x2, y2, x3, y3), s24 = SamePoint(x2, y2, x4, y4);
          const bool s34 = SamePoint(x3, y3, x4, y4), s14 = SamePoint(x1, y1, x4, y4);
          if (s12 && s13)
            addSld2(x1, y1, x4, y4);
          else if (s23 && s24)
            addSld2(x1, y1, x2, y2);
          else if (s12 && s34)
            addSld2(x1, y1, x3, y3);
          else if (s14 || s24 || s34)
            addSld3(x1, y1, x2, y2, x3, y3);
          else if (s13 || s23)
            addSld3(x1, y1, x2, y2, x4, y4);
          else if (s12)
            addSld3(x1, y1, x3, y3, x4, y4);
          else {
            TJwwEntSld4& s = AppendEnt(kEntSld4, EntSld4, EntSld4N);
            s.Color = w_SlCol;
            s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
            s.x3 = x3, s.y3 = y3, s.x4 = x4, s.y4 = y4;
          }
          return endEntity();
        }
        break;
      }
      if (a >= 9) {
        if (t0 == u"sc") return readSldC(EntSldC, EntSldCN, kEntSldC), endEntity();
        if (t0 == u"se") return readSldC(EntSldE, EntSldEN, kEntSldE), endEntity();
        if (t0 == u"so") return readSldD(EntSldO, EntSldON, kEntSldO), endEntity();
        if (t0 == u"sg") return readSldD(EntSldG, EntSldGN, kEntSldG), endEntity();
      }
      break;

    default:
      break;
  }

  // A line segment: four tokens, none of them a keyword that took the line.
  if (a != 4) return;
  const double x1 = t.F(0), y1 = t.F(1), x2 = t.F(2), y2 = t.F(3);
  if (w_DimFl) {
    // The line of a pending dimension waits for its text.
    SetEntAttr(EntSunLine.att);
    EntSunLine.CrvNo = 0;
    EntSunLine.x1 = x1, EntSunLine.y1 = y1, EntSunLine.x2 = x2, EntSunLine.y2 = y2;
  } else {
    TJwwEntLine& l = AppendEnt(kEntLine, EntLine, EntLineN);
    l.CrvNo = w_CrvFl ? w_CrvNo : 0;
    l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
  }
  w_Attr = 0;
  w_IPNo = 0;
}

}  // namespace JwwGaibu
