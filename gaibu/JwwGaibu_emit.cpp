// Re-emission of stored entities: the attribute commands each entity needs, from its record
// unless the caller overrides them, then its entity command.
#include <algorithm>
#include <utility>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_format.h"
#include "util/MyFunc.h"

namespace JwwGaibu {

namespace {

// -1 keeps the stored value; anything else is passed on as the override.
int Keep(int arg, int stored) {
  return arg == -1 ? stored : arg;
}

// A layer group or layer override counts only when it names one.
int Layer(int arg, int stored) {
  return (arg >= 0 && arg <= 15) ? arg : stored;
}

// An index outside the list does nothing.
template <class T>
const T* At(const std::vector<T>& list, int count, int i) {
  if (i < 0 || i >= count || static_cast<std::size_t>(i) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(i)];
}

void SendLayer(TJGdata& g, const TJwwEntAttr& att, int a1, int a2) {
  g.S_LGrp(Layer(a1, att.LGrp));
  g.S_Lay(Layer(a2, att.Lay));
}

// Layer group, layer, colour, line type and width of a line-like entity.
void SendLineAttrs(TJGdata& g, const TJwwEntAttr& att, int a1, int a2, int a3, int a4, int a5) {
  SendLayer(g, att, a1, a2);
  g.S_Col(Keep(a3, att.Col), 0);
  g.S_Ltp(Keep(a4, att.Ltp), 0);
  g.S_Wid(Keep(a5, att.Wid));
}

// Colour number 10 stands for the solid's own RGB colour.
void SendSolidColour(TJGdata& g, const TJwwEntAttr& att, int color, int c, int s) {
  if (c == -1) {
    if (att.Col != Format::kSolidColourNo)
      g.S_Col(att.Col, 0);
    else
      g.S_SCol(color);
  } else if (c != Format::kSolidColourNo) {
    g.S_Col(c, 0);
  } else {
    g.S_SCol(s);
  }
}

// An overridden text colour can only travel in a free-size line, so the text becomes one.
void SendTextAttrs(TJGdata& g, const TJwwEntText& t, int c, int cc) {
  if (c == -1)
    g.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
  else
    g.S_Mjs(0, t.mw, t.mh, t.md, c, 0);
  g.S_Mbs(Keep(cc, t.cc));
  g.S_Font(t.fo);
}

// The attribute commands of each kind of entity, from its record unless overridden.
struct LineAttrs {
  int a1, a2, a3, a4, a5;
  template <class T>
  void operator()(TJGdata& g, const T& e) const {
    SendLineAttrs(g, e.att, a1, a2, a3, a4, a5);
  }
};
struct PointAttrs {  // points and marks: the point colour, no line type
  int a1, a2, a3, a5;
  template <class T>
  void operator()(TJGdata& g, const T& e) const {
    SendLayer(g, e.att, a1, a2);
    g.S_PCol(Keep(a3, e.att.Col), 0);
    g.S_Wid(Keep(a5, e.att.Wid));
  }
};
struct TextAttrs {
  int a1, a2, a3, a4;
  void operator()(TJGdata& g, const TJwwEntText& e) const {
    SendLayer(g, e.att, a1, a2);
    SendTextAttrs(g, e, a3, a4);
  }
};
struct SolidAttrs {  // a3 the colour number, a4 the RGB colour for number 10
  int a1, a2, a3, a4;
  template <class T>
  void operator()(TJGdata& g, const T& e) const {
    SendLayer(g, e.att, a1, a2);
    SendSolidColour(g, e.att, e.Color, a3, a4);
  }
};
struct SolidWidthAttrs {  // the solids that have a width
  SolidAttrs solid;
  int a5;
  template <class T>
  void operator()(TJGdata& g, const T& e) const {
    solid(g, e);
    g.S_Wid(Keep(a5, e.att.Wid));
  }
};

// Sends entity i of a list (nothing for an index outside it): its attribute commands,
// its own bits, then its entity command.
template <class T, class Attrs, class Draw>
void Reemit(TJGdata& g, const std::vector<T>& list, int count, int i, const Attrs& attrs,
            Draw draw) {
  const T* e = At(list, count, i);
  if (e == nullptr) return;
  attrs(g, *e);
  g.S_Attr(e->att.Attr);
  draw(*e);
}

}  // namespace

void TJGdata::S_EntLine(int i, int a1, int a2, int a3, int a4, int a5) {
  Reemit(*this, EntLine, EntLineN, i, LineAttrs{a1, a2, a3, a4, a5},
         [this](const TJwwEntLine& e) { S_Line(e.x1, e.y1, e.x2, e.y2); });
}

void TJGdata::S_EntLine(int i, int j, int& cn, int a1, int a2, int a3, int a4, int a5) {
  const TJwwEntLine* e = At(EntLine, EntLineN, i);
  if (e == nullptr) return;
  SendLineAttrs(*this, e->att, a1, a2, a3, a4, a5);
  if (e->CrvNo > 0 && e->CrvNo != cn) {
    S_PLineStart();
    cn = e->CrvNo;
  }
  S_Attr(e->att.Attr);
  S_Line(e->x1, e->y1, e->x2, e->y2);

  // The bracket stays open when the next position holds a line of the same polyline.
  const long long next = static_cast<long long>(j) + 1;
  if (next >= 0 && next < EntN && static_cast<std::size_t>(next) < EntNo.size() && cn > 0) {
    const TJwwEntNo& n = EntNo[static_cast<std::size_t>(next)];
    const TJwwEntLine* l = n.yn == kEntLine ? At(EntLine, EntLineN, n.no) : nullptr;
    if (l != nullptr && l->CrvNo == cn) return;
  }
  if (cn > 0) S_PLineEnd();
  cn = 0;
}

void TJGdata::S_EntCircle(int i, int a1, int a2, int a3, int a4, int a5) {
  Reemit(*this, EntCirc, EntCircN, i, LineAttrs{a1, a2, a3, a4, a5},
         [this](const TJwwEntCircle& e) { S_Circle(e.cx, e.cy, e.cr); });
}

void TJGdata::S_EntArc(int i, int a1, int a2, int a3, int a4, int a5) {
  Reemit(*this, EntArc, EntArcN, i, LineAttrs{a1, a2, a3, a4, a5},
         [this](const TJwwEntArc& e) { S_Arc(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka); });
}

void TJGdata::S_EntTen(int i, int a1, int a2, int a3, int a5) {
  Reemit(*this, EntPnt, EntPntN, i, PointAttrs{a1, a2, a3, a5},
         [this](const TJwwEntPnt& e) { S_Ten(e.px, e.py); });
}

void TJGdata::S_EntMark(int i, int a1, int a2, int a3, int a5) {
  Reemit(*this, EntMark, EntMarkN, i, PointAttrs{a1, a2, a3, a5},
         [this](const TJwwEntMark& e) { S_Mark(e.px, e.py, e.bai, e.ang, e.cod); });
}

void TJGdata::S_EntText(int i, int a1, int a2, int a3, int a4) {
  Reemit(*this, EntText, EntTextN, i, TextAttrs{a1, a2, a3, a4},
         [this](const TJwwEntText& e) { S_Text(e.no, e.x1, e.y1, e.x2, e.y2, e.st); });
}

void TJGdata::S_EntDim(int i, int a1, int a2, int a3, int a4, int a5, int a6, int a7) {
  const TJwwEntDim* e = At(EntDim, EntDimN, i);
  if (e == nullptr) return;
  const TJwwEntLine& l = e->lin;
  const TJwwEntText& t = e->txt;
  SendLayer(*this, e->att, a1, a2);
  S_Col(Keep(a3, l.att.Col), 0);
  S_Ltp(Keep(a4, l.att.Ltp), 0);
  S_Wid(Keep(a5, l.att.Wid));
  SendTextAttrs(*this, t, a6, a7);
  // The dimension's own bits; those its line part carries are not sent.
  S_Attr(e->att.Attr);
  S_Dim(l.x1, l.y1, l.x2, l.y2, t.x1, t.y1, t.x2, t.y2, t.st);
}

void TJGdata::S_EntSolid2(int i, int a1, int a2, int a3, int a4, int a5) {
  Reemit(*this, EntSld2, EntSld2N, i, SolidWidthAttrs{{a1, a2, a3, a4}, a5},
         [this](const TJwwEntSld2& e) { S_Solid2(e.x1, e.y1, e.x2, e.y2); });
}

void TJGdata::S_EntSolid3(int i, int a1, int a2, int a3, int a4) {
  Reemit(*this, EntSld3, EntSld3N, i, SolidAttrs{a1, a2, a3, a4},
         [this](const TJwwEntSld3& e) { S_Solid3(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3); });
}

void TJGdata::S_EntSolid4(int i, int a1, int a2, int a3, int a4) {
  Reemit(*this, EntSld4, EntSld4N, i, SolidAttrs{a1, a2, a3, a4}, [this](const TJwwEntSld4& e) {
    S_Solid4(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4);
  });
}

void TJGdata::S_EntSolidC(int i, int a1, int a2, int a3, int a4) {
  Reemit(*this, EntSldC, EntSldCN, i, SolidAttrs{a1, a2, a3, a4}, [this](const TJwwEntSldC& e) {
    S_SolidC(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl);
  });
}

void TJGdata::S_EntSolidD(int i, int a1, int a2, int a3, int a4, int a5) {
  Reemit(
      *this, EntSldE, EntSldEN, i, SolidWidthAttrs{{a1, a2, a3, a4}, a5},
      [this](const TJwwEntSldC& e) { S_SolidD(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void TJGdata::S_EntSolidO(int i, int a1, int a2, int a3, int a4) {
  Reemit(*this, EntSldO, EntSldON, i, SolidAttrs{a1, a2, a3, a4}, [this](const TJwwEntSldD& e) {
    S_SolidO(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
  });
}

void TJGdata::S_EntSolidG(int i, int a1, int a2, int a3, int a4) {
  Reemit(*this, EntSldG, EntSldGN, i, SolidAttrs{a1, a2, a3, a4}, [this](const TJwwEntSldD& e) {
    S_SolidG(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
  });
}

namespace {

// Positions of the selection order that are valid for both the count and the list.
int WalkLength(const TJGdata& g) {
  return std::max(0, std::min(g.EntN, static_cast<int>(g.EntNo.size())));
}

// Sends the entity at one position by its kind; lines are left to the caller.
void SendOther(TJGdata& g, const TJwwEntNo& n, int a1, int a2, int a3, int a4, int a5, int a6,
               int a7, int a8) {
  switch (n.yn) {
    case kEntCircle:
      g.S_EntCircle(n.no, a1, a2, a3, a4, a5);
      break;
    case kEntArc:
      g.S_EntArc(n.no, a1, a2, a3, a4, a5);
      break;
    case kEntText:
      g.S_EntText(n.no, a1, a2, a6, a7);
      break;
    case kEntPnt:
      g.S_EntTen(n.no, a1, a2, a3, a5);
      break;
    case kEntMark:
      g.S_EntMark(n.no, a1, a2, a3, a5);
      break;
    case kEntDim:
      g.S_EntDim(n.no, a1, a2, a3, a4, a5, a6, a7);
      break;
    case kEntSld2:
      g.S_EntSolid2(n.no, a1, a2, a3, a8, a5);
      break;
    case kEntSld3:
      g.S_EntSolid3(n.no, a1, a2, a3, a8);
      break;
    case kEntSld4:
      g.S_EntSolid4(n.no, a1, a2, a3, a8);
      break;
    case kEntSldC:
      g.S_EntSolidC(n.no, a1, a2, a3, a8);
      break;
    case kEntSldE:
      g.S_EntSolidD(n.no, a1, a2, a3, a8, a5);
      break;
    case kEntSldO:
      g.S_EntSolidO(n.no, a1, a2, a3, a8);
      break;
    case kEntSldG:
      g.S_EntSolidG(n.no, a1, a2, a3, a8);
      break;
    default:
      break;  // block insertions and unknown kinds cannot be sent
  }
}

}  // namespace

void TJGdata::S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  if (Zusun) SendMem(std::u16string(Format::kPaperUnits));
  const int n = WalkLength(*this);
  for (int p = 0; p < n; ++p) {
    if (p % 100 == 0 && MyFunc::EscapePressed()) {
      StopJwwGaibu();
      break;
    }
    const TJwwEntNo e = EntNo[static_cast<std::size_t>(p)];
    if (e.yn == kEntLine)
      S_EntLine(e.no, a1, a2, a3, a4, a5);
    else
      SendOther(*this, e, a1, a2, a3, a4, a5, a6, a7, a8);
  }
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

void TJGdata::S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  if (Zusun) SendMem(std::u16string(Format::kPaperUnits));
  int cn = 0;
  bool aborted = false;
  const int n = WalkLength(*this);
  // Lines of polylines are held back as (polyline number, position), in selection order.
  std::vector<std::pair<int, int>> held;
  for (int p = 0; p < n; ++p) {
    if (p % 100 == 0 && MyFunc::EscapePressed()) {
      aborted = true;
      break;
    }
    const TJwwEntNo e = EntNo[static_cast<std::size_t>(p)];
    if (e.yn != kEntLine) {
      SendOther(*this, e, a1, a2, a3, a4, a5, a6, a7, a8);
      continue;
    }
    const TJwwEntLine* l = At(EntLine, EntLineN, e.no);
    if (l != nullptr && l->CrvNo > 0)
      held.emplace_back(l->CrvNo, p);
    else
      S_EntLine(e.no, p, cn, a1, a2, a3, a4, a5);
  }

  // Each polyline in ascending number, its lines in selection order. Only numbers that
  // occur are visited, so a stray huge number costs nothing.
  if (!aborted) {
    std::stable_sort(held.begin(), held.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t k = 0; k < held.size() && !aborted;) {
      if (MyFunc::EscapePressed()) {
        aborted = true;
        break;
      }
      std::size_t end = k;
      while (end < held.size() && held[end].first == held[k].first) ++end;
      cn = 0;
      for (std::size_t q = k; q < end; ++q) {
        const int p = held[q].second;
        // S_EntLine keeps the polyline's bracket open when position j + 1 of the selection
        // holds a line of the same polyline. The lines of one polyline are sent together
        // here though they may lie apart in the selection, so j is one before the position
        // of this polyline's next line (bracket kept open), and past the end for its last
        // line (bracket closed).
        const int j = q + 1 < end ? held[q + 1].second - 1 : EntN + 1;
        S_EntLine(EntNo[static_cast<std::size_t>(p)].no, j, cn, a1, a2, a3, a4, a5);
      }
      k = end;
    }
  }
  if (aborted) StopJwwGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

}  // namespace JwwGaibu
