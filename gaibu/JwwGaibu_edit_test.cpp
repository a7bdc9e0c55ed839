/*
 * Checks how TJGdata stores drawing attributes and collects entities. The A_ setters write the
 * current attribute state and the display colours, and the private part of that state is read back
 * through TJGdataTestAccess. The adding operations stamp either that state or an explicit
 * TJwwEntAttr on a new record in the list of its kind and log it in EntNo, so the setter calls
 * must come before the additions they should affect. Tables of lambdas drive many tests, with a
 * fresh TJGdata wherever one case could disturb the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_testaccess.h"
#include "util/MyFunc.h"

namespace JwwGaibu {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Packs red into the low byte and blue into the high one, so Rgb(0, 128, 128) is 128 * 256 + 128 *
// 65536 = 8421376, and the bare 65280 used in some tests is Rgb(0, 255, 0).
int Rgb(int r, int g, int b) {
  return r + g * 256 + b * 65536;
}

bool SameAttr(const TJwwEntAttr& a, const TJwwEntAttr& b) {
  return a.IPNo == b.IPNo && a.LGrp == b.LGrp && a.Lay == b.Lay && a.Col == b.Col &&
         a.Ltp == b.Ltp && a.Wid == b.Wid && a.Attr == b.Attr;
}

// Sum of every entity count, to see that a refused addition changed none of them.
int AllCounts(const TJGdata& g) {
  // Records nested in a dimension are not counted here: its line and text raise neither EntLineN
  // nor EntTextN. That is why this sum can be compared with EntN.
  return g.EntLineN + g.EntCircN + g.EntArcN + g.EntTextN + g.EntPntN + g.EntMarkN + g.EntDimN +
         g.EntBlkN + g.EntSld2N + g.EntSld3N + g.EntSld4N + g.EntSldCN + g.EntSldEN + g.EntSldON +
         g.EntSldGN;
}

// ---- Setters ----------------------------------------------------------------------------

struct WidCase {
  // wid is the argument to A_Wid, cur the host's current width in CurWid, and stored the width
  // expected in the state afterwards.
  int wid, cur, stored;
};
class EditAWid : public ::testing::TestWithParam<WidCase> {};
TEST_P(EditAWid, ReplacesMinusOneAndClampsOutOfRangeToZero) {
  TJGdata g;
  TJGdataTestAccess a(g);
  g.CurWid = GetParam().cur;
  // Stores a valid width first, so that an expected 0 proves the next call wrote it and is not
  // just an untouched starting value.
  g.A_Wid(777);
  g.A_Wid(GetParam().wid);
  EXPECT_EQ(a.w_Wid(), GetParam().stored);
}
// The host width replaces -1 before the range check, so -1 with a host width of 30001 still ends
// as 0. Only -1 asks for the host width: -2 is merely out of range. The largest width kept is
// 30000.
INSTANTIATE_TEST_SUITE_P(Cases, EditAWid,
                         ::testing::Values(WidCase{-1, 50, 50}, WidCase{-1, 30001, 0},
                                           WidCase{-1, -7, 0}, WidCase{-2, 50, 0},
                                           WidCase{30001, 50, 0}, WidCase{30000, 50, 30000},
                                           WidCase{0, 50, 0}));

TEST(EditSetters, ColourMapsListPositionsAndKeepsDisplayColour) {
  TJGdata g;
  TJGdataTestAccess a(g);
  // In mode 1 the first argument is a list position: position 12 becomes colour number 103, whose
  // display colour is 65280.
  g.A_Col(12, 1);
  EXPECT_EQ(a.w_Col(), 103);
  EXPECT_EQ(g.aCol, 65280);

  // Position 0 in mode 1 stands for the host's current colour, so 7 comes from CurCol, and the
  // display colour follows the replaced number.
  g.CurCol = 7;
  g.A_Col(0, 1);
  EXPECT_EQ(a.w_Col(), 7);
  EXPECT_EQ(g.aCol, Rgb(0, 128, 128));

  // CurCol is still 7 here, so the stored 0 shows that mode 0 does not fall back to the host
  // colour.
  g.A_Col(0, 0);
  EXPECT_EQ(a.w_Col(), 0);
  EXPECT_EQ(g.aCol, 0);

  // Leaves a display colour other than black, so that the 0 checked next must have been written by
  // the call with colour 2.
  g.A_Col(4, 0);
  g.A_Col(2, 0);  // black, like a number outside the table
  EXPECT_EQ(g.aCol, 0);
  g.A_Col(4, 2);  // any mode but 1 takes the number as is
  EXPECT_EQ(a.w_Col(), 4);
  EXPECT_EQ(g.aCol, Rgb(192, 192, 0));
}

TEST(EditSetters, LineTypeMapsOnlyInModeOne) {
  TJGdata g;
  TJGdataTestAccess a(g);
  // Position 10 becomes line type 11 in mode 1, while the same 10 is stored unchanged in mode 0.
  g.A_Ltp(10, 1);
  EXPECT_EQ(a.w_Ltp(), 11);
  g.A_Ltp(10, 0);
  EXPECT_EQ(a.w_Ltp(), 10);
}

TEST(EditSetters, PointColourSharesDisplayColour) {
  TJGdata g;
  TJGdataTestAccess a(g);
  // Position 11 maps to 102 as it would for a line colour. The number goes to the separate point
  // colour and the line colour keeps its starting 1, but both setters write the one aCol, so the
  // last call decides what it shows.
  g.A_PCol(11, 1);
  EXPECT_EQ(a.w_PtCol(), 102);
  EXPECT_EQ(g.aCol, Rgb(255, 0, 0));
  EXPECT_EQ(a.w_Col(), 1);
}

TEST(EditSetters, CharacterKindOutOfRangeTakesHostKind) {
  TJGdata g;
  TJGdataTestAccess a(g);
  g.CurMjs = 0;
  g.CurMjsW = 4.5;
  g.CurMjsH = 5.5;
  g.CurMjsD = 0.25;
  g.CurMjsC = 6;
  // Kind 11 is out of range and the host kind is 0, so the sizes and the colour come from the
  // CurMjs fields and the arguments 1, 2, 3 and 4 are dropped. The display colour is that of the
  // host's colour 6.
  g.A_Mjs(11, 1, 2, 3, 4, 0);
  EXPECT_EQ(a.w_Mjs(), 0);
  EXPECT_EQ(a.w_MjsW(), 4.5);
  EXPECT_EQ(a.w_MjsH(), 5.5);
  EXPECT_EQ(a.w_MjsD(), 0.25);
  EXPECT_EQ(a.w_MjsC(), 6);
  EXPECT_EQ(g.aCol, Rgb(0, 0, 255));

  // With a host kind other than 0 only the kind is replaced. The sizes and the colour given in the
  // call are still stored.
  g.CurMjs = 4;
  g.A_Mjs(-1, 1, 2, 3, 5, 0);
  EXPECT_EQ(a.w_Mjs(), 4);
  EXPECT_EQ(a.w_MjsW(), 1);
  EXPECT_EQ(a.w_MjsH(), 2);
  EXPECT_EQ(a.w_MjsD(), 3);
  EXPECT_EQ(a.w_MjsC(), 5);
}

TEST(EditSetters, CharacterKindStoresSizesForEveryKind) {
  TJGdata g;
  TJGdataTestAccess a(g);
  // A kind in range keeps the given sizes in the state even when it is not 0, and the colour
  // passes through the mode 1 mapping, 12 to 103. Text added with such a kind takes its sizes from
  // Mojisyu instead.
  g.A_Mjs(3, 7, 8, 9, 12, 1);
  EXPECT_EQ(a.w_Mjs(), 3);
  EXPECT_EQ(a.w_MjsW(), 7);
  EXPECT_EQ(a.w_MjsH(), 8);
  EXPECT_EQ(a.w_MjsD(), 9);
  EXPECT_EQ(a.w_MjsC(), 103);
  EXPECT_EQ(g.aCol, 65280);
}

TEST(EditSetters, CcValueFontSolidColourAndAttributeBits) {
  TJGdata g;
  TJGdataTestAccess a(g);
  // 8 is the largest value kept; 9 and -1 both become 0.
  for (auto [in, out] : std::vector<std::pair<int, int>>{{9, 0}, {-1, 0}, {8, 8}, {3, 3}}) {
    g.A_Mbs(in);
    EXPECT_EQ(a.w_Mbs(), out) << in;
  }

  // An empty name and a bare pair of brackets both select the host font. Storing x before each of
  // them makes sure that the host name is not left over from the call before. Other names are kept
  // as given, outer blanks included.
  g.CurFont = u"<host>";
  g.A_Font(u"x");
  g.A_Font(u"");
  EXPECT_EQ(a.w_Font(), u"<host>");
  g.A_Font(u"x");
  g.A_Font(u"<>");
  EXPECT_EQ(a.w_Font(), u"<host>");
  const std::u16string gothic = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";
  g.A_Font(gothic);
  EXPECT_EQ(a.w_Font(), gothic);
  g.A_Font(u" <a> ");
  EXPECT_EQ(a.w_Font(), u" <a> ");

  // 16777215 is 255 in all three components, the largest packed colour. One more, or a negative
  // number, is stored as 0.
  for (auto [in, out] :
       std::vector<std::pair<int, int>>{{255, 255}, {16777215, 16777215}, {16777216, 0}, {-5, 0}}) {
    g.A_SCol(in);
    EXPECT_EQ(a.w_SlCol(), out) << in;
    EXPECT_EQ(g.aSCol, out) << in;
  }
  // Components outside 0 to 255 become 0 and are not clamped to the nearer end: 300 and -1 both
  // give 0, which leaves 128 * 256 = 32768.
  g.A_SColRGB(300, 128, -1);
  EXPECT_EQ(a.w_SlCol(), 32768);
  EXPECT_EQ(g.aSCol, 32768);
  g.A_SColRGB(1, 2, 255);
  EXPECT_EQ(a.w_SlCol(), Rgb(1, 2, 255));
  EXPECT_EQ(a.w_Col(), 1);  // the line colour is not the solid colour

  // The low five bits are kept, and the 8 bit is dropped when the 16 bit is set. So 24 (16 + 8)
  // gives 16, 31 gives 23, and -1 has all five bits set and also gives 23, while 9 and 15 keep
  // their 8. 32 lies above the five bits and gives 0.
  for (auto [in, out] :
       std::vector<std::pair<int, int>>{{24, 16}, {9, 9}, {32, 0}, {31, 23}, {-1, 23}, {15, 15}}) {
    g.A_Attr(in);
    EXPECT_EQ(a.w_Attr(), out) << in;
  }
}

TEST(EditSetters, SendNothingAndLeaveFlagsAlone) {
  TJGdata g;
  TJGdataTestAccess a(g);
  // S_Col queues a line and lowers the flags for line and solid colour; StopJwwGaibu then empties
  // the queue. The test thus starts with two flags down, the others up and no line waiting.
  g.S_Col(1, 0);  // the colour flags cleared by a command, whose line is then dropped
  g.StopJwwGaibu();
  g.A_LGrp(3);
  g.A_Lay(4);
  g.A_Col(5, 0);
  g.A_Ltp(2, 0);
  g.A_Wid(10);
  g.A_Mjs(0, 1, 1, 0, 2, 0);
  g.A_Mbs(2);
  g.A_Font(u"f");
  g.A_PCol(3, 0);
  g.A_SCol(9);
  g.A_SColRGB(1, 1, 1);
  g.A_Attr(1);
  EXPECT_EQ(g.t_MemN, 0);
  EXPECT_EQ(a.w_LGrp(), 3);
  EXPECT_EQ(a.w_Lay(), 4);
  EXPECT_TRUE(a.w_FlgLGrp() && a.w_FlgLay() && a.w_FlgLtp() && a.w_FlgWid() && a.w_FlgMjs() &&
              a.w_FlgMbs() && a.w_FlgFont() && a.w_FlgPCol());
  // These two stay down although A_Col and A_SCol have stored new values, just as the flags above
  // stay up after their setters. A setter that touched its flag would change what the next S_
  // command sends.
  EXPECT_FALSE(a.w_FlgCol() || a.w_FlgSCol());
}

TEST(EditSetters, StoredValueCountsAsSentForTheAttributeCommand) {
  TJGdata g;
  g.S_Col(1, 0);
  g.StopJwwGaibu();
  // The flag is already down from the first S_Col, so the later S_Col compares its number with the
  // stored one. It finds the 5 put there by A_Col and sends nothing, although no line ever carried
  // that 5; 6 differs and is sent.
  g.A_Col(5, 0);
  g.S_Col(5, 0);
  EXPECT_EQ(g.t_MemN, 0);
  g.S_Col(6, 0);
  ASSERT_EQ(g.t_MemN, 1);
  EXPECT_EQ(g.t_Mem[0], u"lc6");
}

TEST(EditSetters, DisplayColourTable) {
  TJGdata g;
  // The table has gaps: 2, 101 and 108 lie among the listed numbers yet give 0, the same as
  // numbers outside it such as 10, 100, 117 and -1.
  const std::vector<std::pair<int, int>> cases = {
      {1, Rgb(0, 192, 192)},
      {3, Rgb(0, 192, 0)},
      {5, Rgb(192, 0, 192)},
      {8, Rgb(255, 0, 128)},
      {9, Rgb(255, 128, 255)},
      {102, Rgb(255, 0, 0)},
      {104, Rgb(0, 0, 255)},
      {107, Rgb(0, 255, 255)},
      {109, Rgb(192, 0, 128)},
      {110, Rgb(192, 128, 64)},
      {111, Rgb(255, 128, 0)},
      {112, Rgb(128, 192, 128)},
      {113, Rgb(0, 128, 255)},
      {114, Rgb(128, 64, 255)},
      {115, Rgb(192, 192, 192)},
      {116, Rgb(128, 128, 128)},
      {2, 0},
      {101, 0},
      {108, 0},
      {0, 0},
      {10, 0},
      {100, 0},
      {117, 0},
      {-1, 0},
  };
  for (auto [col, rgb] : cases) EXPECT_EQ(g.GetColorDisp(col), rgb) << col;
}

TEST(EditSetters, CopyEntAttrCopiesAllSeven) {
  TJGdata g;
  TJwwEntAttr dst{0, 0, 0, 0, 0, 0, 0};
  // Seven different values, so that two swapped fields or one left out would fail the comparison.
  const TJwwEntAttr src{1, 2, 3, 4, 5, 6, 7};
  g.CopyEntAttr(dst, src);
  EXPECT_TRUE(SameAttr(dst, src));
}

// ---- Adding: one row per operation -----------------------------------------------------

struct AddCase {
  // One row of the table shared by several tests below. The name only labels failures; kind is the
  // value expected in EntNo.yn for the new entry, and count reads the counter of that kind's list.
  const char* name;
  int kind;
  std::function<void(TJGdata&)> add;          // a valid addition
  std::function<void(TJGdata&)> addExplicit;  // the same through the explicit overload
  std::function<int(const TJGdata&)> count;
};

// Differs from the current state in the tests that use it, so a record stamped from the wrong
// source is noticed. Its Col of 12 is a plain colour number here and is not mapped like a list
// position.
const TJwwEntAttr kAt{9, 10, 11, 12, 13, 14, 15};

// Each row fills a different list, so after one pass over the rows the new records sit at index 0
// of their lists, which the stamping tests rely on. SolidD is filed under kEntSldE and EntSldE. A
// new operation needs a row here to be covered by the tests that loop over the table.
std::vector<AddCase> AddCases() {
  return {
      {"Line", kEntLine, [](TJGdata& g) { g.A_Line(0, 0, 1, 1); },
       [](TJGdata& g) { g.A_Line(kAt, 0, 0, 1, 1); }, [](const TJGdata& g) { return g.EntLineN; }},
      {"Circle", kEntCircle, [](TJGdata& g) { g.A_Circle(0, 0, 1); },
       [](TJGdata& g) { g.A_Circle(kAt, 0, 0, 1); }, [](const TJGdata& g) { return g.EntCircN; }},
      {"Arc", kEntArc, [](TJGdata& g) { g.A_Arc(0, 0, 1, 0, 1, 1, 0); },
       [](TJGdata& g) { g.A_Arc(kAt, 0, 0, 1, 0, 1, 1, 0); },
       [](const TJGdata& g) { return g.EntArcN; }},
      {"Text", kEntText, [](TJGdata& g) { g.A_Text(0, 0, 0, 1, 0, u"a"); },
       [](TJGdata& g) { g.A_Text(kAt, 0, 0, 0, 1, 0, u"a"); },
       [](const TJGdata& g) { return g.EntTextN; }},
      {"Ten", kEntPnt, [](TJGdata& g) { g.A_Ten(1, 2); }, [](TJGdata& g) { g.A_Ten(kAt, 1, 2); },
       [](const TJGdata& g) { return g.EntPntN; }},
      {"Mark", kEntMark, [](TJGdata& g) { g.A_Mark(1, 2, 1, 0, 1); },
       [](TJGdata& g) { g.A_Mark(kAt, 1, 2, 1, 0, 1); },
       [](const TJGdata& g) { return g.EntMarkN; }},
      {"Dim", kEntDim, [](TJGdata& g) { g.A_Dim(0, 0, 1, 0, 0, 1, 1, 0, u"1"); },
       [](TJGdata& g) { g.A_Dim(kAt, 0, 0, 1, 0, 0, 1, 1, 0, u"1"); },
       [](const TJGdata& g) { return g.EntDimN; }},
      {"Solid2", kEntSld2, [](TJGdata& g) { g.A_Solid2(0, 0, 1, 1); },
       [](TJGdata& g) { g.A_Solid2(kAt, 0, 0, 1, 1); },
       [](const TJGdata& g) { return g.EntSld2N; }},
      {"Solid3", kEntSld3, [](TJGdata& g) { g.A_Solid3(0, 0, 1, 0, 1, 1); },
       [](TJGdata& g) { g.A_Solid3(kAt, 0, 0, 1, 0, 1, 1); },
       [](const TJGdata& g) { return g.EntSld3N; }},
      {"Solid4", kEntSld4, [](TJGdata& g) { g.A_Solid4(0, 0, 1, 0, 1, 1, 0, 1); },
       [](TJGdata& g) { g.A_Solid4(kAt, 0, 0, 1, 0, 1, 1, 0, 1); },
       [](const TJGdata& g) { return g.EntSld4N; }},
      {"SolidC", kEntSldC, [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 1, 0); },
       [](TJGdata& g) { g.A_SolidC(kAt, 0, 0, 1, 1, 0, 0, 1, 0); },
       [](const TJGdata& g) { return g.EntSldCN; }},
      {"SolidD", kEntSldE, [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1, 0, 0, 1, 100); },
       [](TJGdata& g) { g.A_SolidD(kAt, 0, 0, 1, 1, 0, 0, 1, 100); },
       [](const TJGdata& g) { return g.EntSldEN; }},
      {"SolidO", kEntSldO, [](TJGdata& g) { g.A_SolidO(0, 0, 2, 1, 0, 0, 1, 1); },
       [](TJGdata& g) { g.A_SolidO(kAt, 0, 0, 2, 1, 0, 0, 1, 1); },
       [](const TJGdata& g) { return g.EntSldON; }},
      {"SolidG", kEntSldG, [](TJGdata& g) { g.A_SolidG(0, 0, 2, 1, 0, 0, 1, 1); },
       [](TJGdata& g) { g.A_SolidG(kAt, 0, 0, 2, 1, 0, 0, 1, 1); },
       [](const TJGdata& g) { return g.EntSldGN; }},
  };
}

TEST(EditAdd, EachOperationAppendsItsKindAfterEarlierEntries) {
  TJGdata g;
  const auto cases = AddCases();
  // Fills the lists first, so that the index expected below is at least 1 and cannot be confused
  // with a zero default.
  for (const auto& c : cases) c.add(g);  // one of each first
  for (const auto& c : cases) {
    for (bool expl : {false, true}) {
      // Both counters are read before the call because they are the positions the new entry must
      // take. For the first line added in this loop, before is 14 and n is 1, so EntNo[14] must
      // hold kEntLine and 1, which points at EntLine[1].
      const int before = g.EntN;
      const int n = c.count(g);
      (expl ? c.addExplicit : c.add)(g);
      ASSERT_EQ(g.EntN, before + 1) << c.name;
      ASSERT_EQ(c.count(g), n + 1) << c.name;
      EXPECT_EQ(g.EntNo[static_cast<std::size_t>(before)].yn, c.kind) << c.name;
      EXPECT_EQ(g.EntNo[static_cast<std::size_t>(before)].no, n) << c.name;
    }
  }
  EXPECT_EQ(g.EntN, AllCounts(g));
  EXPECT_EQ(g.t_MemN, 0);
}

TEST(EditAdd, AdditionsLeaveTheAttributeStateAlone) {
  TJGdata g;
  TJGdataTestAccess a(g);
  // Puts recognisable values in the state: attribute 3, IPNo 4 from a parsed line, and the colour
  // flag lowered by S_Col. Additions must only read this state, whether they use it or are given
  // explicit attributes.
  g.A_Attr(3);
  a.ParseTempLine(u"hhp4");
  g.S_Col(1, 0);
  g.StopJwwGaibu();
  for (const auto& c : AddCases()) {
    c.add(g);
    c.addExplicit(g);
  }
  EXPECT_EQ(a.w_Attr(), 3);
  EXPECT_EQ(a.w_IPNo(), 4);
  EXPECT_FALSE(a.w_FlgCol());
  EXPECT_TRUE(a.w_FlgLGrp());
  EXPECT_EQ(g.aCol, 0);
}

TEST(EditAdd, StampsCurrentStateWithKindColourRules) {
  TJGdata g;
  TJGdataTestAccess a(g);
  // IPNo is set by parsing a temp-file line here, unlike the other attributes, which go through
  // the A_ setters.
  a.ParseTempLine(u"hhp7");
  g.A_LGrp(3);
  g.A_Lay(4);
  g.A_Col(5, 0);
  g.A_Ltp(6, 0);
  g.A_Wid(8);
  g.A_Attr(16);
  g.A_PCol(9, 0);
  g.A_SCol(255);
  // Character kind 0 makes text take its colour from this call, so text gets 2 while lines get 5.
  g.A_Mjs(0, 2, 2, 0, 2, 0);
  const TJwwEntAttr cur{7, 3, 4, 5, 6, 8, 16};
  for (const auto& c : AddCases()) c.add(g);
  EXPECT_TRUE(SameAttr(g.EntLine[0].att, cur));
  EXPECT_EQ(g.EntLine[0].CrvNo, 0);
  EXPECT_TRUE(SameAttr(g.EntCirc[0].att, cur));
  EXPECT_TRUE(SameAttr(g.EntArc[0].att, cur));
  // Points and marks take the point colour 9 in place of the line colour; the other six attributes
  // are the current ones.
  TJwwEntAttr pt = cur;
  pt.Col = 9;
  EXPECT_TRUE(SameAttr(g.EntPnt[0].att, pt));
  EXPECT_TRUE(SameAttr(g.EntMark[0].att, pt));
  TJwwEntAttr tx = cur;
  tx.Col = 2;
  EXPECT_TRUE(SameAttr(g.EntText[0].att, tx));
  // The dimension and its nested line keep the line colour 5, and its nested text follows the same
  // colour rule as separate text.
  EXPECT_TRUE(SameAttr(g.EntDim[0].att, cur));
  EXPECT_TRUE(SameAttr(g.EntDim[0].lin.att, cur));
  EXPECT_TRUE(SameAttr(g.EntDim[0].txt.att, tx));
  EXPECT_TRUE(SameAttr(g.EntSld2[0].att, cur));
  // The solid colour sits in a field of its own beside the attributes, so Color is 255 while
  // att.Col still holds the line colour 5.
  EXPECT_EQ(g.EntSld2[0].Color, 255);
  EXPECT_EQ(g.EntSld3[0].Color, 255);
  EXPECT_EQ(g.EntSld4[0].Color, 255);
  EXPECT_EQ(g.EntSldC[0].Color, 255);
  EXPECT_EQ(g.EntSldE[0].Color, 255);
  EXPECT_EQ(g.EntSldO[0].Color, 255);
  EXPECT_TRUE(SameAttr(g.EntSldG[0].att, cur));
  EXPECT_EQ(g.EntSldG[0].Color, 255);
}

TEST(EditAdd, ExplicitOverloadsStampTheGivenAttributes) {
  TJGdata g;
  TJGdataTestAccess a(g);
  g.A_PCol(9, 0);
  g.A_SCol(255);
  g.A_Mjs(5, 2, 2, 0, 1, 0);
  // The kind table gives colour 6 and the A_Mjs call gave 1, so the tests below can tell which
  // source was used. Separate text with explicit attributes uses neither.
  g.Mojisyu[5].C = 6;
  for (const auto& c : AddCases()) c.addExplicit(g);
  EXPECT_TRUE(SameAttr(g.EntLine[0].att, kAt));
  EXPECT_TRUE(SameAttr(g.EntPnt[0].att, kAt));  // the point colour gives way
  EXPECT_TRUE(SameAttr(g.EntMark[0].att, kAt));
  EXPECT_TRUE(SameAttr(g.EntText[0].att, kAt));  // whatever the character kind
  EXPECT_TRUE(SameAttr(g.EntSld4[0].att, kAt));
  EXPECT_EQ(g.EntSld4[0].Color, 255);
  EXPECT_TRUE(SameAttr(g.EntSldG[0].att, kAt));

  const TJwwEntDim& d = g.EntDim[0];
  EXPECT_TRUE(SameAttr(d.att, kAt));
  EXPECT_TRUE(SameAttr(d.lin.att, kAt));
  TJwwEntAttr tx = kAt;
  tx.Col = 6;  // a standard character kind keeps its colour
  EXPECT_TRUE(SameAttr(d.txt.att, tx));

  // Kind 0 has no colour in the table that could take precedence, so the dimension text now takes
  // the 12 of kAt, and not the 1 passed here.
  g.A_Mjs(0, 2, 2, 0, 1, 0);
  g.A_Dim(kAt, 0, 0, 1, 0, 0, 1, 1, 0, u"x");
  EXPECT_TRUE(SameAttr(g.EntDim[1].txt.att, kAt));
}

TEST(EditAdd, RefusedExplicitAdditionTouchesNoRecord) {
  TJGdata g;
  g.A_Line(0, 0, 1, 0);
  const TJwwEntAttr before = g.EntLine[0].att;
  // The end points differ by about 5e-11 in x and not at all in y, which is below the tolerance.
  // The refusal must come before any attribute is written, or the explicit values would land on
  // the line already stored.
  g.A_Line(kAt, 5, 5, 5 + 5e-11, 5);
  EXPECT_EQ(g.EntLineN, 1);
  EXPECT_EQ(g.EntN, 1);
  EXPECT_TRUE(SameAttr(g.EntLine[0].att, before));
}

TEST(EditAdd, ExplicitAttributesMayComeFromARecordOfTheGrowingList) {
  TJGdata g;
  const TJwwEntAttr at{1, 2, 3, 4, 5, 6, 7};
  for (int k = 0; k < 1000; ++k) g.A_Line(at, 0, 0, 1 + k, 0);
  // The attributes passed live in the list that is about to grow. Their values must be taken
  // before the storage moves, or the new record would be stamped from freed memory.
  g.A_Line(g.EntLine[0].att, 0, 0, -1, 0);  // the append moves the list
  ASSERT_EQ(g.EntLineN, 1001);
  EXPECT_TRUE(SameAttr(g.EntLine[1000].att, at));

  // A string this long keeps its characters on the heap, so using it after its record has moved or
  // been destroyed would show, where a short one might survive by luck.
  g.A_Text(0, 0, 0, 1, 0, u"a text longer than any short-string buffer");
  for (int k = 1; k < 1000; ++k) g.A_Text(0, 0, 0, 1, 0, u"b");
  g.A_Text(0, 0, 0, 1, 0, g.EntText[0].st);
  ASSERT_EQ(g.EntTextN, 1001);
  EXPECT_EQ(g.EntText[1000].st, u"a text longer than any short-string buffer");
}

// ---- Adding: refusals and boundaries -----------------------------------------------------

struct RefuseCase {
  // The same pair serves for accepted inputs too; whether the addition must succeed is decided by
  // the loop that runs the list.
  const char* name;
  std::function<void(TJGdata&)> add;
};

TEST(EditAdd, DegenerateInputAddsNothing) {
  // The tolerance is applied to each axis: a line or text vector is refused when both differences
  // are below it, as with 5e-11 and -5e-11. Triangles are refused if two corners coincide. For a
  // ring, ri must be above 0 and at most r less the tolerance, so with r = 10 an ri of 10 - 5e-11
  // is already too large.
  const std::vector<RefuseCase> cases = {
      {"line 5e-11 apart", [](TJGdata& g) { g.A_Line(0, 0, 5e-11, -5e-11); }},
      {"circle r 5e-11", [](TJGdata& g) { g.A_Circle(0, 0, 5e-11); }},
      {"circle r 0", [](TJGdata& g) { g.A_Circle(0, 0, 0); }},
      {"circle r -1", [](TJGdata& g) { g.A_Circle(0, 0, -1); }},
      {"arc r 0", [](TJGdata& g) { g.A_Arc(0, 0, 0, 0, 1, 1, 0); }},
      {"text null vector", [](TJGdata& g) { g.A_Text(0, 0, 0, 5e-11, -5e-11, u"a"); }},
      {"text blank", [](TJGdata& g) { g.A_Text(0, 0, 0, 1, 0, u" \u3000\t "); }},
      {"text empty", [](TJGdata& g) { g.A_Text(0, 0, 0, 1, 0, u""); }},
      {"dim point line", [](TJGdata& g) { g.A_Dim(1, 1, 1, 1, 0, 0, 1, 0, u"a"); }},
      {"dim null vector", [](TJGdata& g) { g.A_Dim(0, 0, 3, 4, 0, 0, 0, 0, u"a"); }},
      {"solid2", [](TJGdata& g) { g.A_Solid2(1, 1, 1, 1); }},
      {"solid3 1-2", [](TJGdata& g) { g.A_Solid3(0, 0, 0, 0, 1, 1); }},
      {"solid3 2-3", [](TJGdata& g) { g.A_Solid3(0, 0, 1, 1, 1, 1); }},
      {"solid3 3-1", [](TJGdata& g) { g.A_Solid3(0, 0, 1, 1, 0, 0); }},
      {"solid4 1-3", [](TJGdata& g) { g.A_Solid4(0, 0, 1, 0, 0, 0, 0, 1); }},
      {"solid4 2-4", [](TJGdata& g) { g.A_Solid4(0, 0, 1, 0, 1, 1, 1, 0); }},
      {"solid4 all one point", [](TJGdata& g) { g.A_Solid4(0, 0, 0, 0, 0, 0, 5, 5); }},
      {"solidC code 7", [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 1, 7); }},
      {"solidC flat", [](TJGdata& g) { g.A_SolidC(0, 0, 1, 5e-11, 0, 0, 1, 0); }},
      {"solidC r 0", [](TJGdata& g) { g.A_SolidC(0, 0, 0, 1, 0, 0, 1, 0); }},
      {"solidD code 5", [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1, 0, 0, 1, 5); }},
      {"solidD code -1", [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1, 0, 0, 1, -1); }},
      {"solidO ri = r", [](TJGdata& g) { g.A_SolidO(0, 0, 10, 1, 0, 0, 1, 10); }},
      {"solidO ri > r - tol", [](TJGdata& g) { g.A_SolidO(0, 0, 10, 1, 0, 0, 1, 10 - 5e-11); }},
      {"solidO ri > r", [](TJGdata& g) { g.A_SolidO(0, 0, 10, 1, 0, 0, 1, 11); }},
      {"solidO ri 0", [](TJGdata& g) { g.A_SolidO(0, 0, 10, 1, 0, 0, 1, 0); }},
      {"solidO flat", [](TJGdata& g) { g.A_SolidO(0, 0, 10, 0, 0, 0, 1, 5); }},
      {"solidG ri = r", [](TJGdata& g) { g.A_SolidG(0, 0, 10, 1, 0, 0, 1, 10); }},
  };
  for (const auto& c : cases) {
    TJGdata g;
    c.add(g);
    EXPECT_EQ(g.EntN, 0) << c.name;
    EXPECT_EQ(AllCounts(g), 0) << c.name;
    // A leftover EntNo entry would point at a record that does not exist, so the index list is
    // checked as well as the counts.
    EXPECT_TRUE(g.EntNo.empty()) << c.name;
  }
}

// An infinite or NaN value is stored as given, like any other (the commands that send
// the entity later drop it, since its line would carry "INF" or "NAN").
struct NonFiniteCase {
  // Each row makes one addition to a fresh TJGdata, so stored can read index 0 of the list without
  // a search.
  const char* name;
  std::function<void(TJGdata&)> add;
  int kind;
  std::function<double(const TJGdata&)> stored;  // the field that took the value
  double want;                                   // NaN: must be NaN
};

TEST(EditAdd, NonFiniteValuesAreAddedLikeAnyOther) {
  // The size checks have to let NaN through. A test that refuses when r < tolerance does so, since
  // comparisons with NaN are false; the same test turned round to accept when r >= tolerance would
  // refuse it and break these rows.
  const std::vector<NonFiniteCase> cases = {
      {"line NaN", [](TJGdata& g) { g.A_Line(kNaN, 0, 1, 1); }, kEntLine,
       [](const TJGdata& g) { return g.EntLine[0].x1; }, kNaN},
      {"line inf", [](TJGdata& g) { g.A_Line(0, 0, kInf, 1); }, kEntLine,
       [](const TJGdata& g) { return g.EntLine[0].x2; }, kInf},
      {"point NaN", [](TJGdata& g) { g.A_Ten(kNaN, 0); }, kEntPnt,
       [](const TJGdata& g) { return g.EntPnt[0].px; }, kNaN},
      {"mark inf size", [](TJGdata& g) { g.A_Mark(0, 0, kInf, 0, 1); }, kEntMark,
       [](const TJGdata& g) { return g.EntMark[0].bai; }, kInf},
      {"circle r inf", [](TJGdata& g) { g.A_Circle(0, 0, kInf); }, kEntCircle,
       [](const TJGdata& g) { return g.EntCirc[0].cr; }, kInf},
      {"circle r NaN", [](TJGdata& g) { g.A_Circle(0, 0, kNaN); }, kEntCircle,
       [](const TJGdata& g) { return g.EntCirc[0].cr; }, kNaN},
      {"arc angle NaN", [](TJGdata& g) { g.A_Arc(0, 0, 1, kNaN, 1, 1, 0); }, kEntArc,
       [](const TJGdata& g) { return g.EntArc[0].sa; }, kNaN},
      {"text NaN vector", [](TJGdata& g) { g.A_Text(0, 0, 0, kNaN, 0, u"a"); }, kEntText,
       [](const TJGdata& g) { return g.EntText[0].x2; }, kNaN},
      {"dim NaN", [](TJGdata& g) { g.A_Dim(0, 0, 3, kNaN, 0, 0, 1, 0, u"a"); }, kEntDim,
       [](const TJGdata& g) { return g.EntDim[0].lin.y2; }, kNaN},
      {"solid4 -inf", [](TJGdata& g) { g.A_Solid4(0, 0, 1, 0, 1, 1, 0, -kInf); }, kEntSld4,
       [](const TJGdata& g) { return g.EntSld4[0].y4; }, -kInf},
      {"solidC NaN tilt", [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, kNaN, 0, 1, 0); }, kEntSldC,
       [](const TJGdata& g) { return g.EntSldC[0].ka; }, kNaN},
      {"solidG ri NaN", [](TJGdata& g) { g.A_SolidG(0, 0, 10, 1, 0, 0, 1, kNaN); }, kEntSldG,
       [](const TJGdata& g) { return g.EntSldG[0].ri; }, kNaN},
  };
  for (const auto& c : cases) {
    TJGdata g;
    c.add(g);
    ASSERT_EQ(g.EntN, 1) << c.name;
    EXPECT_EQ(g.EntNo[0].yn, c.kind) << c.name;
    EXPECT_EQ(AllCounts(g), 1) << c.name;
    const double v = c.stored(g);
    // NaN is unequal even to itself, so EXPECT_EQ could not succeed for it.
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(v)) << c.name;
    else
      EXPECT_EQ(v, c.want) << c.name;
  }
}

// A line too long for a double measures infinite; the measured text says so.
TEST(EditAdd, DimensionTooLongToMeasureIsAddedWithItsMeasure) {
  TJGdata g;
  // The length would be 2e308, beyond the largest double of about 1.8e308, so it overflows to
  // infinity. The text is blank, so that measure becomes the stored text.
  g.A_Dim(-1e308, 0, 1e308, 0, 0, 0, 1, 0, u"");
  ASSERT_EQ(g.EntDimN, 1);
  EXPECT_EQ(g.EntDim[0].txt.st, MyFunc::FloatToText(kInf));
  EXPECT_EQ(g.EntDim[0].txt.st, u"INF");
}

TEST(EditAdd, ValuesOnTheToleranceAreAccepted) {
  // The double nearest 1e-10 lies above the tolerance; the one below it does not.
  const double tol = 1e-10;
  // The next double toward zero. With this value refused and tol accepted, the limit is pinned
  // between two neighbouring doubles.
  const double below = std::nextafter(tol, 0.0);
  // One axis reaching the tolerance is enough, whatever its sign. In the ring row r - ri is 2 *
  // tol - tol, exactly tol, which still passes. Three corners on one straight line are accepted
  // because only coinciding corners are tested.
  const std::vector<RefuseCase> accepted = {
      {"line 2e-10 in y", [](TJGdata& g) { g.A_Line(0, 0, 0, 2e-10); }},
      {"line tol in x", [=](TJGdata& g) { g.A_Line(0, 0, tol, 0); }},
      {"circle r tol", [=](TJGdata& g) { g.A_Circle(0, 0, tol); }},
      {"text vector (0, 2e-10)", [](TJGdata& g) { g.A_Text(0, 0, 0, 0, 2e-10, u"a"); }},
      {"text vector (-tol, 0)", [=](TJGdata& g) { g.A_Text(0, 0, 0, -tol, 0, u"a"); }},
      {"solidC flatness tol", [=](TJGdata& g) { g.A_SolidC(0, 0, 1, tol, 0, 0, 1, 0); }},
      {"solidO ri = r - tol", [=](TJGdata& g) { g.A_SolidO(0, 0, 2 * tol, 1, 0, 0, 1, tol); }},
      {"solid3 collinear", [](TJGdata& g) { g.A_Solid3(0, 0, 1, 0, 2, 0); }},
  };
  for (const auto& c : accepted) {
    TJGdata g;
    c.add(g);
    EXPECT_EQ(g.EntN, 1) << c.name;
  }
  // The ring row raises ri by a single double step, which brings r - ri just under the tolerance.
  const std::vector<RefuseCase> refused = {
      {"line below tol", [=](TJGdata& g) { g.A_Line(0, 0, below, 0); }},
      {"circle r below tol", [=](TJGdata& g) { g.A_Circle(0, 0, below); }},
      {"text vector below tol", [=](TJGdata& g) { g.A_Text(0, 0, 0, below, -below, u"a"); }},
      {"solidO ri above r - tol",
       [=](TJGdata& g) { g.A_SolidO(0, 0, 2 * tol, 1, 0, 0, 1, std::nextafter(tol, 1.0)); }},
  };
  for (const auto& c : refused) {
    TJGdata g;
    c.add(g);
    EXPECT_EQ(g.EntN, 0) << c.name;
  }
}

TEST(EditAdd, PointsAreAlwaysAdded) {
  TJGdata g;
  // Adds the same point twice: a repeated position is neither refused nor merged.
  g.A_Ten(1, 1);
  g.A_Ten(1, 1);
  ASSERT_EQ(g.EntPntN, 2);
  EXPECT_EQ(g.EntPnt[1].px, 1);
  EXPECT_EQ(g.EntPnt[1].py, 1);
}

TEST(EditAdd, MarkAndArcAdjustments) {
  struct MarkCase {
    double bai;
    int cod;
    double storedBai;
    int storedCod;
  };
  // A magnification of 0, or one within the tolerance of it, becomes 1, while -2 keeps its sign.
  // Codes from -7 to 11 are kept and anything outside, such as 12 or -8, becomes -3.
  const std::vector<MarkCase> marks = {{0, 1, 1, 1},   {5e-11, 1, 1, 1}, {-2, 12, -2, -3},
                                       {2, -8, 2, -3}, {2, -7, 2, -7},   {2, 11, 2, 11}};
  TJGdata g;
  for (const auto& m : marks) {
    g.A_Mark(3, 4, m.bai, 45, m.cod);
    const TJwwEntMark& e = g.EntMark[static_cast<std::size_t>(g.EntMarkN - 1)];
    EXPECT_EQ(e.bai, m.storedBai) << m.bai;
    EXPECT_EQ(e.cod, m.storedCod) << m.cod;
    EXPECT_EQ(e.ang, 45);
    EXPECT_EQ(e.px, 3);
  }

  // A flatness of 0 is replaced by 1, but a negative one is stored as given, so the two arcs end
  // with 1 and -1.
  g.A_Arc(1, 2, 3, 0.5, 1.5, 0, 30);
  g.A_Arc(1, 2, 3, 0.5, 1.5, -1, 30);
  ASSERT_EQ(g.EntArcN, 2);
  const TJwwEntArc& e = g.EntArc[0];
  EXPECT_EQ(e.he, 1);
  EXPECT_EQ(e.sa, 0.5);
  EXPECT_EQ(e.ea, 1.5);
  EXPECT_EQ(e.ka, 30);
  EXPECT_EQ(e.cr, 3);
  EXPECT_EQ(g.EntArc[1].he, -1);
}

TEST(EditAdd, TextTakesCharacterKindFontAndTextAsGiven) {
  TJGdata g;
  TJGdataTestAccess a(g);
  // For kind 3 the sizes and the colour of the text come from this table entry when the text is
  // added. The 1s passed to A_Mjs next must not appear in the record.
  g.Mojisyu[3] = TJwwMojisyu{4.5, 5.5, 0.5, 7};
  g.A_Mjs(3, 1, 1, 1, 1, 0);
  g.A_Mbs(6);
  g.A_Font(u"<f>");
  // A text number of 10 is out of range and is stored as 0, as is -1 further down, while 9 is
  // kept. The outer blanks stay in the stored text; only a text that is blank throughout is
  // refused.
  g.A_Text(10, 1, 2, 3, 4, u" A ");
  ASSERT_EQ(g.EntTextN, 1);
  const TJwwEntText& t = g.EntText[0];
  EXPECT_EQ(t.no, 0);
  EXPECT_EQ(t.cn, 3);
  EXPECT_EQ(t.cc, 6);
  EXPECT_EQ(t.mw, 4.5);
  EXPECT_EQ(t.mh, 5.5);
  EXPECT_EQ(t.md, 0.5);
  EXPECT_EQ(t.att.Col, 7);
  EXPECT_EQ(t.fo, u"<f>");
  EXPECT_EQ(t.st, u" A ");
  EXPECT_EQ(t.x1, 1);
  EXPECT_EQ(t.y1, 2);
  EXPECT_EQ(t.x2, 3);
  EXPECT_EQ(t.y2, 4);

  // Kind 0 has no fixed sizes, so the record takes width, height, spacing and colour from this
  // call.
  g.A_Mjs(0, 2.5, 3.5, 0.25, 4, 0);
  g.A_Text(-1, 0, 0, 1, 0, u"b");
  g.A_Text(9, 0, 0, 1, 0, u"c");
  const TJwwEntText& f = g.EntText[1];
  EXPECT_EQ(f.no, 0);
  EXPECT_EQ(f.cn, 0);
  EXPECT_EQ(f.mw, 2.5);
  EXPECT_EQ(f.mh, 3.5);
  EXPECT_EQ(f.md, 0.25);
  EXPECT_EQ(f.att.Col, 4);
  EXPECT_EQ(g.EntText[2].no, 9);
}

TEST(EditAdd, DimensionIsOneEntityWithMeasuredTextWhenBlank) {
  struct DimCase {
    double x2, y2;
    std::u16string m, stored;
  };
  // Blank text, including the full-width space, is replaced by the line's length: 3 and 4 give the
  // square root of 9 + 16, so the text is 5. Text with something in it is kept together with its
  // blanks.
  const std::vector<DimCase> cases = {
      {3, 4, u"", u"5"},
      {3, 4, u" \u3000", u"5"},
      {1, 1, u"", u"1.4142135624"},  // rounded to ten places, not fifteen digits
      {3, 4, u" x ", u" x "},
  };
  TJGdata g;
  TJGdataTestAccess a(g);
  g.A_Mjs(2, 2, 2, 0, 1, 0);
  g.A_Mbs(3);
  for (const auto& c : cases) g.A_Dim(0, 0, c.x2, c.y2, 7, 8, 10, 0, c.m);
  ASSERT_EQ(g.EntDimN, static_cast<int>(cases.size()));
  // The line and the text live inside the dimension record, so each dimension raises EntN by one
  // and leaves the line and text counts at 0.
  EXPECT_EQ(g.EntN, g.EntDimN);
  EXPECT_EQ(g.EntLineN + g.EntTextN, 0);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const TJwwEntDim& d = g.EntDim[k];
    EXPECT_EQ(d.txt.st, cases[k].stored) << k;
    EXPECT_EQ(d.txt.no, 2);
    EXPECT_EQ(d.txt.cn, 2);
    EXPECT_EQ(d.txt.cc, 3);
    EXPECT_EQ(d.txt.att.Col, g.Mojisyu[2].C);
    EXPECT_EQ(d.lin.CrvNo, 0);
    EXPECT_EQ(d.lin.x2, cases[k].x2);
    EXPECT_EQ(d.lin.y2, cases[k].y2);
    EXPECT_EQ(d.txt.x1, 7);
    EXPECT_EQ(d.txt.y1, 8);
    EXPECT_EQ(d.txt.x2, 10);
    EXPECT_EQ(g.EntNo[k].yn, kEntDim);
  }
}

struct Solid4Case {
  const char* name;
  // Corners 1 to 4 as x, y pairs. In want, a triangle fills just the first six values.
  double c[8];
  int kind;        // 0: nothing added
  double want[8];  // corners stored, in order
};

TEST(EditAdd, FourPointSolidReducesByTheFirstCoincidingPair) {
  // The pairs are tried in the order 1=2, 1=3, 1=4, 2=3, 2=4, 3=4. Neighbouring corners that
  // coincide lose one and leave a triangle: with 1=2, corners 1, 3 and 4 remain as (0,0), (5,0),
  // (5,5). Coinciding opposite corners, 1=3 or 2=4, add nothing. The remaining triangle goes
  // through the triangle checks, so a second coinciding pair refuses it.
  const std::vector<Solid4Case> cases = {
      {"1=2", {0, 0, 0, 0, 5, 0, 5, 5}, kEntSld3, {0, 0, 5, 0, 5, 5}},
      {"1=3", {0, 0, 5, 0, 0, 0, 5, 5}, 0, {}},
      {"1=4", {0, 0, 5, 0, 5, 5, 0, 0}, kEntSld3, {0, 0, 5, 0, 5, 5}},
      {"2=3", {0, 0, 5, 0, 5, 0, 5, 5}, kEntSld3, {0, 0, 5, 0, 5, 5}},
      {"2=4", {0, 0, 5, 0, 5, 5, 5, 0}, 0, {}},
      {"3=4", {0, 0, 5, 0, 5, 5, 5, 5}, kEntSld3, {0, 0, 5, 0, 5, 5}},
      {"1=2 before 3=4", {0, 0, 0, 0, 5, 5, 5, 5}, 0, {}},  // 1, 3, 4 then has 3=4
      {"none", {0, 0, 5, 0, 5, 5, 0, 5}, kEntSld4, {0, 0, 5, 0, 5, 5, 0, 5}},
  };
  for (const auto& s : cases) {
    TJGdata g;
    const double* c = s.c;
    g.A_Solid4(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    if (s.kind == 0) {
      EXPECT_EQ(g.EntN, 0) << s.name;
      continue;
    }
    ASSERT_EQ(g.EntN, 1) << s.name;
    EXPECT_EQ(g.EntNo[0].yn, s.kind) << s.name;
    std::vector<double> got;
    if (s.kind == kEntSld3) {
      const auto& e = g.EntSld3[0];
      got = {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3};
      EXPECT_EQ(g.EntSld4N, 0);
    } else {
      const auto& e = g.EntSld4[0];
      got = {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4};
    }
    // got holds six values for a triangle and eight for a quadrilateral, and its size limits how
    // much of want is compared.
    EXPECT_EQ(got, std::vector<double>(s.want, s.want + got.size())) << s.name;
  }
}

TEST(EditAdd, ReducedFourPointSolidTakesTheExplicitAttributes) {
  TJGdata g;
  g.A_SCol(99);
  // Corners 3 and 4 coincide, so a triangle is stored. The explicit attributes must be handed on
  // to it, while its Color still comes from A_SCol.
  g.A_Solid4(kAt, 0, 0, 5, 0, 5, 5, 5, 5);
  ASSERT_EQ(g.EntSld3N, 1);
  EXPECT_EQ(g.EntSld4N, 0);
  EXPECT_TRUE(SameAttr(g.EntSld3[0].att, kAt));
  EXPECT_EQ(g.EntSld3[0].Color, 99);
}

TEST(EditAdd, CircularSolidCodes) {
  // SolidC takes the codes 0, 5, 100 and -1, SolidD just 0 and 100, and neither takes 1, 4 or 101.
  // Running both on one TJGdata also shows that they fill separate lists.
  for (int cod : {0, 5, 100, -1, 1, 4, 101}) {
    TJGdata g;
    g.A_SolidC(1, 2, 3, 0.5, 10, 20, 30, cod);
    g.A_SolidD(1, 2, 3, 0.5, 10, 20, 30, cod);
    const bool c = cod == 0 || cod == 5 || cod == 100 || cod == -1;
    const bool d = cod == 0 || cod == 100;
    EXPECT_EQ(g.EntSldCN, c ? 1 : 0) << cod;
    EXPECT_EQ(g.EntSldEN, d ? 1 : 0) << cod;
    if (d) {
      // EntSldE holds records of the same type as EntSldC, so the list and EntNo.yn tell the two
      // kinds apart, with the code kept in fl.
      const TJwwEntSldC& e = g.EntSldE[0];
      EXPECT_EQ(e.fl, cod);
      EXPECT_EQ(e.he, 0.5);
      EXPECT_EQ(e.ka, 10);
      EXPECT_EQ(e.sa, 20);
      EXPECT_EQ(e.da, 30);
    }
  }
  TJGdata g;
  // An inner radius of 9.9 is under the outer 10 by far more than the tolerance, so it is accepted
  // and stored unchanged.
  g.A_SolidG(1, 2, 10, 0.5, 10, 20, 30, 9.9);
  ASSERT_EQ(g.EntSldGN, 1);
  EXPECT_EQ(g.EntSldG[0].ri, 9.9);
  EXPECT_EQ(g.EntSldG[0].cr, 10);
  EXPECT_EQ(g.EntNo[0].yn, kEntSldG);
}

}  // namespace
}  // namespace JwwGaibu
