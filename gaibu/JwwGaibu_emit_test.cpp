/*
 * Checks which command lines the S_Ent methods put into the buffer for stored entities. A test
 * fills a TJGdata through the A_ methods, patches records where needed, calls Ready to reset the
 * writer, and then re-emits single entities or walks the selection with S_EntAll or S_EntAllp. The
 * expected lists depend on the writer leaving out an attribute it has already sent, so the order
 * of entities and calls within a test decides which lines appear. Tests that walk the selection
 * use the EmitWalk fixture, because the walks poll the Escape key and its scripted state lives in
 * globals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_testaccess.h"
#include "util/MyFunc.h"

namespace JwwGaibu {
namespace {

using Lines = std::vector<std::u16string>;

// t_MemN, not the size of t_Mem, says how many lines count, so the copy stops there.
Lines Sent(const TJGdata& g) {
  return Lines(g.t_Mem.begin(), g.t_Mem.begin() + g.t_MemN);
}

// The entity lines of a buffer: everything that is not an attribute command.
bool IsAttrLine(const std::u16string& s) {
  // Matching is by prefix: "cn" covers both the text kind and the font line cn"$<f>, and "z"
  // covers z1 to z5 but not "bz".
  for (const char16_t* k : {u"lg", u"ly", u"lc", u"lt", u"lw", u"cn", u"cc", u"pn", u"z"})
    if (s.rfind(k, 0) == 0) return true;
  return false;
}
// What remains is more than coordinates: "bz", "msg", the polyline brackets "pl" and "#" and raw
// lines such as "h#before" pass the filter too, and expected lists and counts must include them.
Lines EntityLines(const TJGdata& g) {
  Lines out;
  for (const auto& s : Sent(g))
    if (!IsAttrLine(s)) out.push_back(s);
  return out;
}

// Attributes: IPNo, LGrp, Lay, Col, Ltp, Wid, Attr.
TJwwEntAttr Att(int lgrp, int lay, int col, int ltp = 1, int wid = 0, int attr = 0) {
  return TJwwEntAttr{0, lgrp, lay, col, ltp, wid, attr};
}

// A model ready to be re-emitted: widths reported by the host, writer state reset.
struct Drawing {
  TJGdata g;
  Drawing() { g.WidF = true; }
  // Call it after the A_ calls, and again before a second walk over the same model. The records
  // survive, but attributes count as unsent again, so the next buffer starts with its own lg and
  // ly lines.
  void Ready() {
    g.S_Init();
    g.StopJwwGaibu();
  }
  // The index counts lines only, not positions in the selection: with a line, a circle and a line
  // added, the second line is 1, though its position is 2.
  void CrvNo(int line, int no) { g.EntLine[static_cast<std::size_t>(line)].CrvNo = no; }
};

// ---- Scripted Escape key ---------------------------------------------------------------

int gProbeCalls = 0;
int gPressedFrom = 0;  // the call (counted from 1) from which the key is down; 0: never
// The key stays down once pressed. With gPressedFrom = 2 the first call returns false, and the
// second and later ones true. The probe is a plain function pointer, so its state has to be
// global.
bool ScriptedEscape() {
  ++gProbeCalls;
  return gPressedFrom > 0 && gProbeCalls >= gPressedFrom;
}

// Puts the scripted key in place of the current probe and restores that one afterwards, so neither
// a real key press nor a count left by an earlier test can change a walk.
class EmitWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    gProbeCalls = 0;
    gPressedFrom = 0;
    previous_ = MyFunc::SetEscapeProbe(&ScriptedEscape);
  }
  void TearDown() override { MyFunc::SetEscapeProbe(previous_); }
  MyFunc::EscapeProbe previous_ = nullptr;
};

// ---- Single entities -------------------------------------------------------------------

TEST_F(EmitWalk, StoredAttributesAreSentOnceForARun) {
  Drawing d;
  d.g.A_Line(Att(1, 2, 3), 0, 0, 1, 0);
  d.g.A_Line(Att(1, 2, 3), 0, 1, 1, 1);
  // Equal to the layer the lines are stored on, so the closing S_LGrp and S_Lay of the walk add no
  // lines of their own.
  d.g.CurLGrp = 1;
  d.g.CurLay = 2;
  d.Ready();
  d.g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(Sent(d.g), (Lines{u"lg1", u"ly2", u"lc3", u"lt1", u"lw0", u"0 0 1 0", u"0 1 1 1"}));
}

// a1 to a5 follow the argument order of S_EntLine. The list holds attribute lines only; the loop
// appends the bit line and the coordinates, which are the same for each row.
struct LineOverride {
  const char* name;
  int a1, a2, a3, a4, a5;
  Lines want;
};

// Two rules meet here. Layer group and layer accept only 0 to 15, so 16 and -2 both fall back to
// the stored 7 and 8, and 15 is written as F. Colour, type and width keep the stored value only
// for -1, so colour -2 goes through as lc-2.
TEST(EmitLine, OverridesReplaceOrKeepStoredValues) {
  const std::vector<LineOverride> cases = {
      {"all kept", -1, -1, -1, -1, -1, {u"lg7", u"ly8", u"lc3", u"lt2", u"lw25"}},
      {"group and layer", 5, 0, -1, -1, -1, {u"lg5", u"ly0", u"lc3", u"lt2", u"lw25"}},
      {"16 keeps", 16, 16, -1, -1, -1, {u"lg7", u"ly8", u"lc3", u"lt2", u"lw25"}},
      {"-2 keeps layer", -2, -2, -1, -1, -1, {u"lg7", u"ly8", u"lc3", u"lt2", u"lw25"}},
      {"15", 15, 15, -1, -1, -1, {u"lgF", u"lyF", u"lc3", u"lt2", u"lw25"}},
      {"colour -2 passes", -1, -1, -2, -1, -1, {u"lg7", u"ly8", u"lc-2", u"lt2", u"lw25"}},
      {"type and width", -1, -1, 4, 9, 30, {u"lg7", u"ly8", u"lc4", u"lt9", u"lw30"}},
      {"width normalised", -1, -1, -1, -1, 30001, {u"lg7", u"ly8", u"lc3", u"lt2", u"lw0"}},
  };
  for (const auto& c : cases) {
    Drawing d;
    d.g.A_Line(Att(7, 8, 3, 2, 25, 1), 0, 0, 1, 0);
    d.Ready();
    d.g.S_EntLine(0, c.a1, c.a2, c.a3, c.a4, c.a5);
    Lines want = c.want;
    want.push_back(u"z1");
    want.push_back(u"0 0 1 0");
    EXPECT_EQ(Sent(d.g), want) << c.name;
  }
}

TEST(EmitPoint, PointsAndMarksUsePointColourAndNoLineType) {
  Drawing d;
  d.g.A_Ten(Att(0, 0, 4, 6, 10), -1.5, 2);
  d.g.A_Mark(Att(0, 0, 4, 6, 10), 1, 2, 0.5, 45, 3);
  d.Ready();
  d.g.S_EntTen(0, -1, -1, -1, -1);
  // The mark shares layer group and layer with the point before it, so only its overridden colour
  // and width are new. The stored line type 6 must not show up for either.
  d.g.S_EntMark(0, -1, -1, 5, 20);
  EXPECT_EQ(Sent(d.g), (Lines{u"lg0", u"ly0", u"pn4", u"lw10", u"pt -1.5 2", u"pn5", u"lw20",
                              u"pt 1 2 0.5 45 3"}));
}

TEST(EmitText, StoredKindOrFreeSizeInTheOverrideColour) {
  Drawing d;
  // The sizes given here do not last for a standard kind: the free-size form further down reads 3
  // 3 0, not 2 2 0.
  d.g.A_Mjs(3, 2, 2, 0, 1, 0);
  d.g.A_Mbs(2);
  d.g.A_Font(u"<f>");
  d.g.A_Text(Att(0, 1, 0), 1, 1, 2, 10, 0, u" a b ");
  d.g.A_Mjs(0, 2.5, 3, 0.5, 7, 0);
  d.g.A_Text(Att(0, 1, 7), 0, 1, 2, 10, 0, u"c");  // the explicit colour wins
  d.Ready();

  d.g.S_EntText(0, -1, -1, -1, -1);
  EXPECT_EQ(Sent(d.g),
            (Lines{u"lg0", u"ly1", u"cn3", u"cc2", u"cn\"$<f>", u"cv 1 2 10 0 \" a b "}));
  // Empties the buffer but leaves the writer's memory of sent attributes alone, which is why lg0,
  // ly1 and the font are absent from the next expected list.
  d.g.StopJwwGaibu();
  d.g.S_EntText(1, -1, -1, -1, 5);
  EXPECT_EQ(Sent(d.g), (Lines{u"cn0 2.5 3 0.5 7", u"cc5", u"ch 1 2 10 0 \"c"}));
  d.g.StopJwwGaibu();
  // An overridden colour makes even a standard kind a free-size text, with its sizes.
  d.g.S_EntText(0, -1, -1, 4, -1);
  EXPECT_EQ(Sent(d.g), (Lines{u"cn0 3 3 0 4", u"cc2", u"cv 1 2 10 0 \" a b "}));
}

TEST(EmitDim, LayersFromItselfLineAttributesFromItsLineTextFromItsText) {
  Drawing d;
  d.g.A_Mjs(0, 2, 2, 0, 6, 0);
  d.g.A_Font(u"<g>");
  d.g.A_Dim(Att(4, 5, 3, 2, 15), 0, 0, 3, 4, 0, 1, 10, 0, u"five");
  TJwwEntDim& dim = d.g.EntDim[0];
  // The attribute bits are the dimension's own: those of its line part are not sent.
  dim.att.Attr = 1 | 16;
  // Layer 9 and bits 2 and 4 differ from the dimension's own values, so taking either from the
  // line part would show. Colour 8, type 7 and width 35 must come from here.
  dim.lin.att = Att(9, 9, 8, 7, 35, 2 | 4);
  dim.txt.att.Col = 6;
  d.Ready();
  d.g.S_EntDim(0, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(Sent(d.g),
            (Lines{u"lg4", u"ly5", u"lc8", u"lt7", u"lw35", u"cn0 2 2 0 6", u"cc0", u"cn\"$<g>",
                   u"z1", u"z5", u"msg", u"0 0 3 4", u"cs 0 1 10 0 \"five"}));
  d.g.StopJwwGaibu();
  // Only the layer is kept. ly5 still appears again, because it follows a new layer group, while
  // the unchanged font does not. Bits are sent as their position: 1 gives z1 and 16 gives z5.
  d.g.S_EntDim(0, 1, -1, 2, 3, 4, 5, 6);
  EXPECT_EQ(Sent(d.g), (Lines{u"lg1", u"ly5", u"lc2", u"lt3", u"lw4", u"cn0 2 2 0 5", u"cc6", u"z1",
                              u"z5", u"msg", u"0 0 3 4", u"cs 0 1 10 0 \"five"}));
  // Bits only on the line part: none are sent.
  dim.att.Attr = 0;
  d.g.StopJwwGaibu();
  d.g.S_EntDim(0, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(EntityLines(d.g), (Lines{u"msg", u"0 0 3 4", u"cs 0 1 10 0 \"five"}));
  const Lines sent = Sent(d.g);
  // EntityLines drops z lines, so the comparison above cannot show that they are absent; the raw
  // buffer is counted instead.
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [](const std::u16string& l) { return l[0] == u'z'; }),
            0);
}

// a3 and a8 are named as in S_EntAll; S_EntSolid3 receives them as its colour number and its RGB
// colour.
struct SolidCase {
  const char* name;
  int col, color, a3, a8;
  Lines want;
};

// Number 10 selects an RGB colour: the record's when the number is kept, the argument's when 10 is
// the override. In that second case -1 does not mean "keep", so the row without an RGB value ends
// in lc10 0. With any other number the RGB argument is ignored, as in the last two rows.
TEST(EmitSolid, ColourTenStandsForTheSolidColour) {
  const std::vector<SolidCase> cases = {
      {"stored 10", 10, 255, -1, -1, {u"lc10 255"}},
      {"override 10", 10, 255, 10, 65280, {u"lc10 65280"}},
      {"override 10, no rgb", 3, 255, 10, -1, {u"lc10 0"}},
      {"override 3", 10, 255, 3, 65280, {u"lc3"}},
      {"stored 5", 5, 255, -1, 65280, {u"lc5"}},
  };
  for (const auto& c : cases) {
    Drawing d;
    d.g.A_SCol(c.color);
    d.g.A_Solid3(Att(0, 0, c.col), 0, 0, 1, 0, 1, 1);
    d.Ready();
    d.g.S_EntSolid3(0, -1, -1, c.a3, c.a8);
    Lines want{u"lg0", u"ly0"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    want.push_back(u"sl 0 0 1 0 1 1");
    EXPECT_EQ(Sent(d.g), want) << c.name;
  }
}

// Every kind through S_EntAll with distinct overrides, to pin where each argument goes.
TEST_F(EmitWalk, EachKindTakesItsOverridesFromTheirPositions) {
  Drawing d;
  // Differs from the overrides passed below, so a stored value that slips through shows up as an
  // unexpected line.
  const TJwwEntAttr at = Att(1, 1, 2, 2, 2);
  d.g.A_Mjs(1, 2, 2, 0, 1, 0);
  d.g.A_SCol(99);
  d.g.A_Font(u"<f>");
  d.g.A_Line(at, 0, 0, 1, 0);
  d.g.A_Circle(at, 0, 0, 1);
  d.g.A_Arc(at, 0, 0, 1, 0, 90, 0.5, 30);
  d.g.A_Text(at, 0, 0, 0, 1, 0, u"t");
  d.g.A_Ten(at, 1, 1);
  d.g.A_Mark(at, 1, 1, 2, 0, 1);
  d.g.A_Dim(at, 0, 0, 1, 0, 0, 1, 1, 0, u"d");
  d.g.A_Solid2(at, 0, 0, 1, 1);
  d.g.A_Solid3(at, 0, 0, 1, 0, 1, 1);
  d.g.A_Solid4(at, 0, 0, 1, 0, 1, 1, 0, 1);
  d.g.A_SolidC(at, 0, 0, 1, 1, 0, 0, 90, 0);
  d.g.A_SolidD(at, 0, 0, 1, 1, 0, 0, 90, 100);
  d.g.A_SolidO(at, 0, 0, 2, 1, 0, 0, 90, 1);
  d.g.A_SolidG(at, 0, 0, 2, 1, 0, 0, 90, 1);
  d.g.CurLGrp = 4;
  d.g.CurLay = 5;

  // a3 = 10 sends the solids in the RGB colour a8.
  struct Walk {
    int a3;
    // An empty entry means that nothing changed since the entity before. With a3 = 10 the line
    // sends a bare lc10, and the first solid then needs lc10 12345; with a3 = 6 the solids reuse
    // the lc6 already sent.
    std::vector<Lines> perEntity;  // attribute lines before each entity line
  };
  const std::vector<Walk> walks = {
      {6,
       {{u"lg4", u"ly5", u"lc6", u"lt7", u"lw8"},
        {},
        {},
        {u"cn0 3 3 0 9", u"cc3", u"cn\"$<f>"},  // text colour a6, cc a7
        {u"pn6"},
        {},
        {},  // the dimension's text attributes are already there
        {},
        {},
        {},
        {},
        {},
        {},
        {}}},
      {10,
       {{u"lg4", u"ly5", u"lc10", u"lt7", u"lw8"},
        {},
        {},
        {u"cn0 3 3 0 9", u"cc3", u"cn\"$<f>"},
        {u"pn10"},
        {},
        {},
        {u"lc10 12345"},
        {},
        {},
        {},
        {},
        {},
        {}}},
  };
  for (const auto& w : walks) {
    d.Ready();
    d.g.S_EntAll(4, 5, w.a3, 7, 8, 9, 3, 12345);
    const Lines sent = Sent(d.g);
    Lines attrs;
    std::vector<Lines> got;
    for (const auto& s : sent) {
      if (IsAttrLine(s)) {
        // Attribute lines pile up until an entity line closes the group. "msg" is passed over, so
        // the dimension's attributes count towards its coordinate line.
        attrs.push_back(s);
      } else if (s != u"msg") {
        got.push_back(attrs);
        attrs.clear();
      }
    }
    ASSERT_EQ(got.size(), w.perEntity.size() + 1) << w.a3;  // the dimension sends two lines
    // Line, circle, arc, text, point, mark and dimension take 0 to 6, which puts the "cs" line at
    // 7. Adding an entity before the dimension moves this index.
    got.erase(got.begin() + 7);                             // its "cs" line
    for (std::size_t k = 0; k < w.perEntity.size(); ++k)
      EXPECT_EQ(got[k], w.perEntity[k]) << "a3 " << w.a3 << ", entity " << k;
  }
}

// Each entity stores a line type and width of its own, so every kind that sends them does.
TEST_F(EmitWalk, EachKindSendsOnlyTheLineTypeAndWidthItHas) {
  struct Row {
    const char* name;
    bool lt, lw;
    std::function<void(TJGdata&, const TJwwEntAttr&)> add;
  };
  const std::vector<Row> rows = {
      {"line", true, true, [](TJGdata& g, const TJwwEntAttr& a) { g.A_Line(a, 0, 0, 1, 0); }},
      {"circle", true, true, [](TJGdata& g, const TJwwEntAttr& a) { g.A_Circle(a, 0, 0, 1); }},
      {"arc", true, true,
       [](TJGdata& g, const TJwwEntAttr& a) { g.A_Arc(a, 0, 0, 1, 0, 1, 1, 0); }},
      {"text", false, false,
       [](TJGdata& g, const TJwwEntAttr& a) { g.A_Text(a, 0, 0, 0, 1, 0, u"t"); }},
      {"point", false, true, [](TJGdata& g, const TJwwEntAttr& a) { g.A_Ten(a, 0, 0); }},
      {"mark", false, true, [](TJGdata& g, const TJwwEntAttr& a) { g.A_Mark(a, 0, 0, 1, 0, 1); }},
      {"dim", true, true,
       [](TJGdata& g, const TJwwEntAttr& a) { g.A_Dim(a, 0, 0, 1, 0, 0, 1, 1, 0, u"d"); }},
      {"solid2", false, true, [](TJGdata& g, const TJwwEntAttr& a) { g.A_Solid2(a, 0, 0, 1, 1); }},
      {"solid3", false, false,
       [](TJGdata& g, const TJwwEntAttr& a) { g.A_Solid3(a, 0, 0, 1, 0, 1, 1); }},
      {"solid4", false, false,
       [](TJGdata& g, const TJwwEntAttr& a) { g.A_Solid4(a, 0, 0, 1, 0, 1, 1, 0, 1); }},
      {"solidC", false, false,
       [](TJGdata& g, const TJwwEntAttr& a) { g.A_SolidC(a, 0, 0, 1, 1, 0, 0, 1, 0); }},
      {"solidD", false, true,
       [](TJGdata& g, const TJwwEntAttr& a) { g.A_SolidD(a, 0, 0, 1, 1, 0, 0, 1, 0); }},
      {"solidO", false, false,
       [](TJGdata& g, const TJwwEntAttr& a) { g.A_SolidO(a, 0, 0, 2, 1, 0, 0, 1, 1); }},
      {"solidG", false, false,
       [](TJGdata& g, const TJwwEntAttr& a) { g.A_SolidG(a, 0, 0, 2, 1, 0, 0, 1, 1); }},
  };
  for (const auto& r : rows) {
    Drawing d;
    d.g.A_Circle(Att(0, 0, 1, 1, 0), 5, 5, 1);  // sends everything once
    // Type 2 and width 40 differ from the circle's 1 and 0, so a kind that has them must send each
    // exactly once, and nothing else can hide or cause them.
    r.add(d.g, Att(0, 0, 1, 2, 40));
    d.Ready();
    d.g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
    const Lines sent = Sent(d.g);
    const auto first = std::find(sent.begin(), sent.end(), u"ci 5 5 1");
    ASSERT_NE(first, sent.end()) << r.name;
    // Looks only behind the first circle, whose own attributes would otherwise mix in. The
    // assertion before it keeps first + 1 from stepping past the end.
    const Lines after(first + 1, sent.end());
    EXPECT_EQ(std::count(after.begin(), after.end(), u"lt2"), r.lt ? 1 : 0) << r.name;
    EXPECT_EQ(std::count(after.begin(), after.end(), u"lw40"), r.lw ? 1 : 0) << r.name;
  }
}

TEST(EmitSingle, IndexOutsideTheListSendsNothing) {
  Drawing d;
  d.g.A_Line(0, 0, 1, 0);
  d.Ready();
  const std::vector<std::function<void(TJGdata&, int)>> ops = {
      [](TJGdata& g, int i) { g.S_EntLine(i, -1, -1, -1, -1, -1); },
      [](TJGdata& g, int i) {
        // A nonzero number shows that the polyline form returns before it opens or closes a
        // bracket or resets cn.
        int cn = 3;
        g.S_EntLine(i, 0, cn, -1, -1, -1, -1, -1);
        EXPECT_EQ(cn, 3);
      },
      [](TJGdata& g, int i) { g.S_EntCircle(i, -1, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntArc(i, -1, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntTen(i, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntMark(i, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntText(i, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntDim(i, -1, -1, -1, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntSolid2(i, -1, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntSolid3(i, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntSolid4(i, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntSolidC(i, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntSolidD(i, -1, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntSolidO(i, -1, -1, -1, -1); },
      [](TJGdata& g, int i) { g.S_EntSolidG(i, -1, -1, -1, -1); },
  };
  for (int i : {-1, 1, 1000, 2147483647, -2147483647 - 1})
    for (const auto& op : ops) op(d.g, i);
  // Zero lines also rules out stray attribute commands: the index is looked up before any
  // attribute is sent.
  EXPECT_EQ(d.g.t_MemN, 0);
}

// ---- Walks -----------------------------------------------------------------------------

TEST_F(EmitWalk, PolylinesAreRegroupedByNumberAfterEverythingElse) {
  Drawing d;
  d.g.A_Line(0, 0, 1, 0);  // polyline 1
  d.g.A_Circle(5, 5, 1);
  d.g.A_Line(1, 0, 1, 1);  // polyline 1
  d.g.A_Line(9, 9, 8, 8);  // single
  d.CrvNo(0, 1);
  d.CrvNo(1, 1);
  d.Ready();
  d.g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  // The circle and the single line go out in the first pass, while positions 0 and 2 are held. For
  // the line at 0, S_EntAllp passes j = 1, so S_EntLine sees the same polyline at 2 and leaves the
  // bracket open. For the last line j is EntN + 1 = 5, past the end, which closes it.
  EXPECT_EQ(EntityLines(d.g),
            (Lines{u"ci 5 5 1", u"9 9 8 8", u"pl", u"0 0 1 0", u"1 0 1 1", u"#"}));

  d.Ready();
  d.g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(EntityLines(d.g), (Lines{u"0 0 1 0", u"ci 5 5 1", u"1 0 1 1", u"9 9 8 8"}));
}

// The held pairs (3,0), (1,1), (3,2), (1,3), (1000000,4) are sorted by number with a stable sort,
// so polyline 1 sends positions 1 and 3, then polyline 3 sends 0 and 2.
TEST_F(EmitWalk, AbsentPolylineNumbersSendNothing) {
  Drawing d;
  d.g.A_Line(0, 0, 3, 0);
  d.g.A_Line(0, 0, 1, 0);
  d.g.A_Line(3, 0, 3, 3);
  d.g.A_Line(1, 0, 1, 1);
  d.g.A_Line(7, 7, 8, 8);  // a polyline of one line is still bracketed
  d.CrvNo(0, 3);
  d.CrvNo(1, 1);
  d.CrvNo(2, 3);
  d.CrvNo(3, 1);
  d.CrvNo(4, 1000000);
  d.Ready();
  d.g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(EntityLines(d.g), (Lines{u"pl", u"0 0 1 0", u"1 0 1 1", u"#", u"pl", u"0 0 3 0",
                                     u"3 0 3 3", u"#", u"pl", u"7 7 8 8", u"#"}));
}

TEST_F(EmitWalk, PolylineAttributesComeBeforeItsBracketAndBitsInside) {
  Drawing d;
  d.g.A_Line(Att(0, 0, 2, 1, 0, 1), 0, 0, 1, 0);
  d.g.A_Line(Att(0, 0, 3, 1, 0, 4), 1, 0, 1, 1);
  d.CrvNo(0, 1);
  d.CrvNo(1, 1);
  d.Ready();
  d.g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  // Attributes are sent before the bracket is opened, but only for the first line; the second
  // line's lc3 falls inside because the bracket is already open. Bit value 4 is sent as z3.
  EXPECT_EQ(Sent(d.g), (Lines{u"lg0", u"ly0", u"lc2", u"lt1", u"lw0", u"pl", u"z1", u"0 0 1 0",
                              u"lc3", u"z3", u"1 0 1 1", u"#"}));
}

TEST(EmitLine, PolylineFormTracksTheRunningNumber) {
  Drawing d;
  d.g.A_Line(0, 0, 1, 0);
  d.g.A_Line(1, 0, 2, 0);
  d.g.A_Line(2, 0, 3, 0);
  d.CrvNo(0, 2);
  d.CrvNo(1, 2);
  d.Ready();
  int cn = 0;
  d.g.S_EntLine(0, 0, cn, -1, -1, -1, -1, -1);
  EXPECT_EQ(cn, 2);  // the next position holds the same polyline: still open
  d.g.S_EntLine(1, 1, cn, -1, -1, -1, -1, -1);
  EXPECT_EQ(cn, 0);                             // the next line belongs to none
  d.g.S_EntLine(2, 2, cn, -1, -1, -1, -1, -1);  // j + 1 beyond the order
  EXPECT_EQ(cn, 0);
  // j + 1 is -4 here, which must not be used as an index into the order. As cn is 0, no bracket is
  // written either.
  d.g.S_EntLine(2, -5, cn, -1, -1, -1, -1, -1);
  EXPECT_EQ(EntityLines(d.g), (Lines{u"pl", u"0 0 1 0", u"1 0 2 0", u"#", u"2 0 3 0", u"2 0 3 0"}));
}

TEST_F(EmitWalk, BlockInsertionsAndBrokenEntriesAreSkipped) {
  Drawing d;
  d.g.A_Circle(0, 0, 1);
  d.g.SetEntNo(kEntBlk, 0);
  d.g.EntBlkN = 1;
  // Gives the insertion a valid record, so it is skipped for its kind and not for a bad index.
  d.g.EntBlk.resize(1000);
  d.g.SetEntNo(kEntCircle, 7);  // no such circle
  d.g.SetEntNo(99, 0);
  d.g.A_Circle(0, 0, 2);
  d.Ready();
  d.g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(EntityLines(d.g), (Lines{u"ci 0 0 1", u"ci 0 0 2"}));
  d.Ready();
  d.g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(EntityLines(d.g), (Lines{u"ci 0 0 1", u"ci 0 0 2"}));
}

TEST_F(EmitWalk, PaperUnitsSendBzFirst) {
  for (bool polylines : {false, true}) {
    Drawing d;
    d.g.Zusun = true;
    d.g.A_Circle(0, 0, 1);
    d.Ready();
    if (polylines)
      d.g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    else
      d.g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_GE(d.g.t_MemN, 2);
    EXPECT_EQ(d.g.t_Mem[0], u"bz");
    EXPECT_EQ(d.g.t_Mem[static_cast<std::size_t>(d.g.t_MemN - 1)], u"ci 0 0 1");
  }
}

TEST_F(EmitWalk, EmptyOrderSendsOnlyTheFinalLayerAndNeverTestsTheKey) {
  Drawing d;
  d.g.Zusun = true;
  d.g.CurLGrp = 2;
  d.g.CurLay = 3;
  d.Ready();
  gPressedFrom = 1;
  d.g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(Sent(d.g), (Lines{u"bz", u"lg2", u"ly3"}));
  d.g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);  // suppressed this time
  // bz goes straight through SendMem and is repeated, unlike the layer lines, which the writer
  // remembers.
  EXPECT_EQ(Sent(d.g), (Lines{u"bz", u"lg2", u"ly3", u"bz"}));
  EXPECT_EQ(gProbeCalls, 0);
}

// The key is tested at positions 0, 100, 200, ...; an abort discards the whole buffer.
struct AbortCase {
  const char* name;
  bool polylines;
  int entities;
  // Counts calls of the probe, not positions. In the first pass call 2 falls on position 100; with
  // a single held line it is the test before the first polyline.
  int pressedFrom;
  bool aborted;
};

TEST_F(EmitWalk, EscapeDiscardsTheWholeBuffer) {
  const std::vector<AbortCase> cases = {
      {"at position 0", false, 1, 1, true},
      {"at position 100", false, 101, 2, true},
      {"no test after 0 below 101", false, 100, 2, false},
      {"polylines, first pass", true, 150, 2, true},
      {"polylines, second pass", true, 1, 2, true},
      {"polylines, not pressed", true, 150, 0, false},
  };
  for (const auto& c : cases) {
    gProbeCalls = 0;
    gPressedFrom = c.pressedFrom;
    Drawing d;
    d.g.Zusun = true;
    d.g.CurLGrp = 1;
    for (int k = 0; k < c.entities; ++k) d.g.A_Line(0, k, 1, k);
    if (c.polylines) d.CrvNo(0, 1);
    d.Ready();
    d.g.SendMem(u"h#before");
    if (c.polylines)
      d.g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    else
      d.g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
    if (c.aborted) {
      // The line buffered before the walk is gone as well. The closing layer commands still run
      // after the discard, so they alone remain.
      EXPECT_EQ(Sent(d.g), (Lines{u"lg1", u"ly0"})) << c.name;
    } else {
      ASSERT_GE(d.g.t_MemN, 3) << c.name;
      EXPECT_EQ(d.g.t_Mem[0], u"h#before") << c.name;
      EXPECT_EQ(d.g.t_Mem[1], u"bz") << c.name;
      // The extra 2 are h#before and bz, and a polyline adds pl and #: 150 lines give 154.
      EXPECT_EQ(static_cast<int>(EntityLines(d.g).size()), c.entities + 2 + (c.polylines ? 2 : 0))
          << c.name;
    }
  }
}

}  // namespace
}  // namespace JwwGaibu
