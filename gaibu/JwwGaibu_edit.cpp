// Model editing: the attribute state that new entities take, and the operations that add
// entities to the model without sending any command.
#include <cmath>
#include <utility>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_format.h"
#include "gaibu/JwwGaibu_lists.h"
#include "util/MyFunc.h"

namespace JwwGaibu {

namespace {

using Format::Blank;
using Format::Coincide;
using Format::NullVector;
using Format::PositiveRadius;
using Format::ProperCurve;

// Character kind, size, colour and font of a new text from the current state.
struct TextState {
  // mbs is stored as the text's cc, and mjs picks the character kind that SetTextKind applies from
  // the kinds table.
  int mbs, mjs;
  // Filled in the order width, height, spacing, colour. It is passed to SetTextKind along with the
  // kind table and the kind number.
  Format::KindSize free;
  // The table and the font are held by reference, so a TextState must not outlive the model it is
  // built from. The callers create it as a temporary inside the FillText call.
  const std::array<TJwwMojisyu, 11>& kinds;
  const std::u16string& font;
};

// Shared by free texts and dimension texts. It sets only the character side of the record; the
// variant number, position, vector and string are left to the caller.
void FillText(TJwwEntText& t, const TextState& s) {
  t.cc = s.mbs;
  Format::SetTextKind(t, s.kinds, s.mjs, s.free);
  t.fo = s.font;
}

// One row of the display table: a colour number and its red, green and blue parts.
struct DispColor {
  int no, r, g, b;
};
// GetColorDisp searches this by number and takes the first match, so rows may stand in any order
// but a number must not appear twice. The numbers run 1 to 9 and 101 to 116, with nothing between.
constexpr DispColor kDispColors[] = {
    {1, 0, 192, 192},     {2, 0, 0, 0},       {3, 0, 192, 0},      {4, 192, 192, 0},
    {5, 192, 0, 192},     {6, 0, 0, 255},     {7, 0, 128, 128},    {8, 255, 0, 128},
    {9, 255, 128, 255},   {101, 0, 0, 0},     {102, 255, 0, 0},    {103, 0, 255, 0},
    {104, 0, 0, 255},     {105, 255, 255, 0}, {106, 255, 0, 255},  {107, 0, 255, 255},
    {108, 0, 0, 0},       {109, 192, 0, 128}, {110, 192, 128, 64}, {111, 255, 128, 0},
    {112, 128, 192, 128}, {113, 0, 128, 255}, {114, 128, 64, 255}, {115, 192, 192, 192},
    {116, 128, 128, 128},
};

}  // namespace

// ---- Attribute state ------------------------------------------------------------------

void TJGdata::A_LGrp(int lgrp) {
  w_LGrp = lgrp;
}

void TJGdata::A_Lay(int lay) {
  w_Lay = lay;
}

// The state and the display colour both come from the value ColorArg returns, so the two agree.
// aCol is also written by A_Mjs and A_PCol, so it shows whichever of the three was called last.
void TJGdata::A_Col(int col, int mode) {
  col = ColorArg(col, mode);
  w_Col = col;
  aCol = GetColorDisp(col);
}

void TJGdata::A_Ltp(int ltp, int mode) {
  w_Ltp = LtypeArg(ltp, mode);
}

void TJGdata::A_Wid(int wid) {
  w_Wid = WidArg(wid);
}

// The stores come after MjsArgs, so any adjustment it makes to these local copies is what becomes
// the state. New texts read all five values through TextState.
void TJGdata::A_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
  MjsArgs(mjs, mw, mh, md, col, mode);
  w_MjsW = mw;
  w_MjsH = mh;
  w_MjsD = md;
  w_MjsC = col;
  w_Mjs = mjs;
  aCol = GetColorDisp(col);
}

void TJGdata::A_Mbs(int mbs) {
  w_Mbs = MbsArg(mbs);
}

void TJGdata::A_Font(const std::u16string& fnt) {
  w_Font = FontArg(fnt);
}

// Kept apart from w_Col: A_Ten and A_Mark read this colour, and lines or circles are not affected
// by it.
void TJGdata::A_PCol(int col, int mode) {
  col = ColorArg(col, mode);
  w_PtCol = col;
  aCol = GetColorDisp(col);
}

void TJGdata::A_SCol(int col) {
  col = SColArg(col);
  w_SlCol = col;
  aSCol = col;
}

// Writes the same w_SlCol as A_SCol, so the later of the two calls decides the colour of the next
// solids. Unlike aCol, aSCol takes the value itself and does not go through the display table.
void TJGdata::A_SColRGB(int r, int g, int b) {
  const int col = SColRGBArg(r, g, b);
  w_SlCol = col;
  aSCol = col;
}

void TJGdata::A_Attr(int att) {
  w_Attr = Format::AttrBits(att);
}

// Colour 4 gives MakeRGB(192, 192, 0). A number without a row, such as 10 or 100, gives 0.
int TJGdata::GetColorDisp(int col) {
  for (const DispColor& c : kDispColors)
    if (c.no == col) return MyFunc::MakeRGB(c.r, c.g, c.b);
  return 0;
}

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2) {
  a1 = a2;
}

// ---- Adding entities, current attribute state -----------------------------------------

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  // Input is rejected before the append, here and in the other adders, so a refused entity leaves
  // list and count untouched. AddWith relies on this to tell whether anything was added.
  if (Coincide(ax1, ay1, ax2, ay2)) return;
  // The reference points into the list and is good only until the next append to that list, which
  // may move the records.
  TJwwEntLine& e = AppendEnt(kEntLine, EntLine, EntLineN);
  e.CrvNo = 0;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
}

void TJGdata::A_Ten(double ax, double ay) {
  TJwwEntPnt& e = AppendEnt(kEntPnt, EntPnt, EntPntN);
  // Must follow the append: it replaces the colour in the new record's attributes with the one for
  // points.
  e.att.Col = w_PtCol;
  e.px = ax;
  e.py = ay;
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int acod) {
  TJwwEntMark& e = AppendEnt(kEntMark, EntMark, EntMarkN);
  e.att.Col = w_PtCol;
  e.px = ax;
  e.py = ay;
  e.bai = Format::MarkScale(abai);
  e.ang = aang;
  e.cod = Format::MarkCode(acod);
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  if (!PositiveRadius(ar)) return;
  TJwwEntCircle& e = AppendEnt(kEntCircle, EntCirc, EntCircN);
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  if (!PositiveRadius(ar)) return;
  // A flattening near zero is taken as 1, a round arc, and does not cause a rejection. With ah = 0
  // and ar = 2 the record gets he = 1.
  if (Format::NearZero(ah)) ah = 1.0;
  TJwwEntArc& e = AppendEnt(kEntArc, EntArc, EntArcN);
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
  // An arc keeps its start and end angles, whereas the circular solids keep a start and a sweep.
  // An arc from 20 to 130 is stored as those two numbers; a solid covering the same part has sa =
  // 20 and da = 110.
  e.sa = asa;
  e.ea = aea;
  e.he = ah;
  e.ka = aka;
}

void TJGdata::A_Text(int ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  // A number outside 0 to 9 does not reject the text; 12, for example, is stored as 0.
  if (ano < 0 || ano > 9) ano = 0;
  // The second pair is the text's direction vector, not an end point, so it is tested against zero
  // and not against the first pair.
  if (NullVector(ax2, ay2) || Blank(am)) return;
  std::u16string st(am);  // am may live in EntText, which the append can move
  TJwwEntText& e = AppendEnt(kEntText, EntText, EntTextN);
  e.no = ano;
  FillText(e, TextState{w_Mbs, w_Mjs, {w_MjsW, w_MjsH, w_MjsD, w_MjsC}, Mojisyu, w_Font});
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
  e.st = std::move(st);
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (Coincide(lx1, ly1, lx2, ly2) || NullVector(tx2, ty2)) return;
  // A blank text is replaced by the measured length of the dimension line. The string is built
  // before the append because m may belong to a record in EntDim, which the append can move.
  std::u16string st =
      Blank(m) ? MyFunc::FloatToText(Format::MeasuredLength(lx1, ly1, lx2, ly2)) : m;
  TJwwEntDim& e = AppendEnt(kEntDim, EntDim, EntDimN);
  // The line and text parts carry attributes of their own beside those of the dimension record, so
  // each is filled separately.
  SetEntAttr(e.lin.att);
  e.lin.CrvNo = 0;
  e.lin.x1 = lx1;
  e.lin.y1 = ly1;
  e.lin.x2 = lx2;
  e.lin.y2 = ly2;
  SetEntAttr(e.txt.att);
  e.txt.no = Format::kDimTextVariant;
  FillText(e.txt, TextState{w_Mbs, w_Mjs, {w_MjsW, w_MjsH, w_MjsD, w_MjsC}, Mojisyu, w_Font});
  e.txt.x1 = tx1;
  e.txt.y1 = ty1;
  e.txt.x2 = tx2;
  e.txt.y2 = ty2;
  e.txt.st = std::move(st);
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  if (Coincide(ax1, ay1, ax2, ay2)) return;
  TJwwEntSld2& e = AppendEnt(kEntSld2, EntSld2, EntSld2N);
  e.Color = w_SlCol;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  if (!Format::ProperSolid3(ax1, ay1, ax2, ay2, ax3, ay3)) return;
  TJwwEntSld3& e = AppendEnt(kEntSld3, EntSld3, EntSld3N);
  e.Color = w_SlCol;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
  e.x3 = ax3;
  e.y3 = ay3;
}

void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  const double x[4] = {ax1, ax2, ax3, ax4}, y[4] = {ay1, ay2, ay3, ay4};
  // r.n is the number of corners left: 0 drops the solid, 3 makes it a triangle, and otherwise all
  // four are stored in the order given.
  const Format::SolidCorners r = Format::ReduceSolid4(x, y);
  if (r.n == 0) return;
  if (r.n == 3) {
    // r.c holds indices into x and y. With 0, 2, 3 the first, third and fourth corners are passed
    // on. A_Solid3 applies its own test, so the triangle can still be refused.
    const int a = r.c[0], b = r.c[1], c = r.c[2];
    return A_Solid3(x[a], y[a], x[b], y[b], x[c], y[c]);
  }
  TJwwEntSld4& e = AppendEnt(kEntSld4, EntSld4, EntSld4N);
  e.Color = w_SlCol;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
  e.x3 = ax3;
  e.y3 = ay3;
  e.x4 = ax4;
  e.y4 = ay4;
}

namespace {
// A template because the two circular record types share these fields but not the last one: the
// caller sets fl or ri afterwards. Note the order, flattening and tilt before the angles, which
// differs from A_Arc.
template <class T>
void FillCircular(T& e, int color, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada) {
  e.Color = color;
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
  e.he = ah;
  e.ka = aka;
  e.sa = asa;
  e.da = ada;
}
}  // namespace

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (!ProperCurve(ar, ah) || !Format::SolidCCode(acod)) return;
  TJwwEntSldC& e = AppendEnt(kEntSldC, EntSldC, EntSldCN);
  FillCircular(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  e.fl = acod;
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (!ProperCurve(ar, ah) || !Format::SolidDCode(acod)) return;
  // EntSldE uses the same record type as EntSldC; the kind, the list and the accepted codes set
  // the two apart.
  TJwwEntSldC& e = AppendEnt(kEntSldE, EntSldE, EntSldEN);
  FillCircular(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  e.fl = acod;
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (!ProperCurve(ar, ah) || !Format::RingFits(ar, ari)) return;
  TJwwEntSldD& e = AppendEnt(kEntSldO, EntSldO, EntSldON);
  FillCircular(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  e.ri = ari;
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (!ProperCurve(ar, ah) || !Format::RingFits(ar, ari)) return;
  TJwwEntSldD& e = AppendEnt(kEntSldG, EntSldG, EntSldGN);
  FillCircular(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  e.ri = ari;
}

// ---- Adding entities, explicit attributes -----------------------------------------------
// The attributes are copied first: `at` may be a record of the list the append moves.

namespace {
// Adds through add, which uses the current state, and gives the record it appended (if
// any) the attributes. They are copied before the add, which may move the list they are in.
template <class T, class Add>
void AddWith(const TJwwEntAttr& at, std::vector<T>& list, const int& count, Add add) {
  // count is a reference and is read again after add. If it goes from 4 to 5, record 4 gets the
  // attributes. If add refused the input it stays 4, and the older record 3 must not be touched.
  const TJwwEntAttr a = at;
  const int before = count;
  add();
  if (count > before) list[static_cast<std::size_t>(count - 1)].att = a;
}
}  // namespace

void TJGdata::A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  AddWith(at, EntLine, EntLineN, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(const TJwwEntAttr& at, double ax, double ay) {
  // The whole attribute record is replaced, so the colour in at wins over the point colour that
  // A_Ten has just set.
  AddWith(at, EntPnt, EntPntN, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                     int acod) {
  AddWith(at, EntMark, EntMarkN, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar) {
  AddWith(at, EntCirc, EntCircN, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka) {
  AddWith(at, EntArc, EntArcN, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

void TJGdata::A_Text(const TJwwEntAttr& at, int ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  AddWith(at, EntText, EntTextN, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

void TJGdata::A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const std::u16string& m) {
  // AddWith would reach only the outer attributes, so its steps are repeated here to cover the
  // line and text parts as well.
  const TJwwEntAttr a = at;
  const int n = EntDimN;
  A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m);
  if (EntDimN <= n) return;
  TJwwEntDim& e = EntDim[static_cast<std::size_t>(EntDimN - 1)];
  e.att = a;
  e.lin.att = a;
  e.txt.att = a;
  // A text of a standard character kind keeps that kind's colour.
  Format::SetTextKind(e.txt, Mojisyu, e.txt.cn, {e.txt.mw, e.txt.mh, e.txt.md, a.Col});
}

void TJGdata::A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  // Only att is replaced. The solid's own Color still comes from w_SlCol.
  AddWith(at, EntSld2, EntSld2N, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
  AddWith(at, EntSld3, EntSld3N, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

// The caller asked for these attributes, so the three-corner solid that a reduced
// four-corner one becomes takes them too.
void TJGdata::A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
  const TJwwEntAttr a = at;
  // At most one of the two counts grows: EntSld4N for a true four-corner solid, EntSld3N for a
  // reduced one, neither if it is refused. Each level therefore marks only a record that this call
  // added.
  AddWith(a, EntSld3, EntSld3N, [&] {
    AddWith(a, EntSld4, EntSld4N, [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
  });
}

void TJGdata::A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int acod) {
  AddWith(at, EntSldC, EntSldCN, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int acod) {
  // The list and count must be those the inner call appends to, here EntSldE for A_SolidD; with
  // another pair the new record would keep the current state's attributes.
  AddWith(at, EntSldE, EntSldEN, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  AddWith(at, EntSldO, EntSldON, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  AddWith(at, EntSldG, EntSldGN, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}

}  // namespace JwwGaibu
