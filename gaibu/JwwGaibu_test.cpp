/*
 * Checks the in-memory model of TJGdata: its starting values, how its lists grow, how the current
 * attributes reach an entity, and what releasing the lists leaves behind. Each test builds its own
 * object, so no state passes between tests. State is driven through public calls or the line
 * reader, and private fields are read back through TJGdataTestAccess.
 */
#include <gtest/gtest.h>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_testaccess.h"

namespace JwwGaibu {
namespace {

TEST(TJGdataModel, InitialValues) {
  TJGdata g;
  TJGdataTestAccess a(g);
  EXPECT_EQ(g.EntN, 0);
  EXPECT_EQ(g.EntCircN + g.EntArcN + g.EntLineN + g.EntSldGN, 0);
  EXPECT_TRUE(g.EntNo.empty());
  ASSERT_EQ(g.IPoints.size(), 100u);
  for (const auto& p : g.IPoints) EXPECT_FALSE(p.flg);
  EXPECT_EQ(g.LGrpStat.size(), 16u);
  EXPECT_EQ(g.LGrpName.size(), 16u);
  EXPECT_EQ(g.LayStat.size(), 256u);
  EXPECT_EQ(g.LayName.size(), 256u);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(g.Mojisyu[k].W, 3.0);
    EXPECT_EQ(g.Mojisyu[k].H, 3.0);
    EXPECT_EQ(g.Mojisyu[k].D, 0.0);
    EXPECT_EQ(g.Mojisyu[k].C, 2);
  }
  for (double s : g.LGrpScale) EXPECT_EQ(s, 1.0);
  EXPECT_EQ(g.ZumenXsize, 1189.0);
  EXPECT_EQ(g.ZumenYsize, 841.0);
  for (int v : g.RGB) EXPECT_EQ(v, 0);
  EXPECT_EQ(a.w_Font(), u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>");
  // Nine UTF-16 units: two angle brackets, two full-width letters, one blank and four katakana.
  EXPECT_EQ(a.w_Font().size(), 9u);
  EXPECT_TRUE(g.CurFont.empty());
  // A raised flag makes the matching S_ command send even an unchanged value. A first S_Col(1, 0)
  // is therefore written although w_Col is already 1.
  EXPECT_TRUE(a.w_FlgLGrp() && a.w_FlgLay() && a.w_FlgCol() && a.w_FlgLtp() && a.w_FlgWid() &&
              a.w_FlgMjs() && a.w_FlgMbs() && a.w_FlgFont() && a.w_FlgPCol() && a.w_FlgSCol());
  EXPECT_EQ(a.w_Col(), 1);
  EXPECT_EQ(a.w_Ltp(), 1);
  EXPECT_EQ(a.w_MjsW(), 2.0);
  EXPECT_EQ(g.CurCol, 1);
  EXPECT_EQ(g.CurMjsH, 2.0);
  // The dimension line being read starts as a unit line in colour 1, line type 1.
  EXPECT_EQ(g.EntSunLine.x1, 0.0);
  EXPECT_EQ(g.EntSunLine.x2, 1.0);
  EXPECT_EQ(g.EntSunLine.y2, 0.0);
  EXPECT_EQ(g.EntSunLine.att.Col, 1);
  EXPECT_EQ(g.EntSunLine.att.Ltp, 1);
}

TEST(TJGdataModel, SelectionListGrowsInBlocksOfThousand) {
  TJGdata g;
  g.SetEntNo(2, 0);
  EXPECT_EQ(g.EntNo.size(), 1000u);
  for (int k = 1; k < 1000; ++k) g.SetEntNo(2, k);
  EXPECT_EQ(g.EntN, 1000);
  EXPECT_EQ(g.EntNo.size(), 1000u);
  // Entry 1001 no longer fits in 1000 slots, so the list gains a second block.
  g.SetEntNo(3, 7);  // not checked against EntArcN
  EXPECT_EQ(g.EntNo.size(), 2000u);
  EXPECT_EQ(g.EntNo[1000].yn, 3);
  EXPECT_EQ(g.EntNo[1000].no, 7);
  EXPECT_EQ(g.EntNo[999].no, 999);
  EXPECT_EQ(g.EntNo[1001].yn, 0);  // zero-filled slot
}

TEST(TJGdataModel, SetEntAttrCopiesTheWholeState) {
  TJGdata g;
  TJGdataTestAccess a(g);
  // The point number is set through the line reader, the remaining attributes through setters.
  a.ParseTempLine(u"hhp5");
  g.A_LGrp(3);
  g.A_Lay(12);
  g.A_Col(7, 0);
  g.A_Ltp(4, 0);
  g.A_Wid(35);
  // 17 is 16 + 1, so the first and fifth attribute bits are set.
  g.A_Attr(17);
  TJwwEntAttr at{};
  g.SetEntAttr(at);
  EXPECT_EQ(at.IPNo, 5);
  EXPECT_EQ(at.LGrp, 3);
  EXPECT_EQ(at.Lay, 12);
  EXPECT_EQ(at.Col, 7);
  EXPECT_EQ(at.Ltp, 4);
  EXPECT_EQ(at.Wid, 35);
  EXPECT_EQ(at.Attr, 17);
  // Copying must not use up the state: later entities take the same values.
  EXPECT_EQ(a.w_IPNo(), 5);
  EXPECT_EQ(a.w_Attr(), 17);
}

TEST(TJGdataModel, DataFreeReleasesListsButKeepsCounts) {
  TJGdata g;
  g.SetEntNo(1, 0);
  // Counts outlive the lists here, so EntN must not be used as a bound for EntNo until DataInit
  // has run.
  g.DataFree();
  EXPECT_EQ(g.EntN, 1);
  EXPECT_TRUE(g.EntNo.empty());
  EXPECT_TRUE(g.IPoints.empty());
  g.DataInit();
  EXPECT_EQ(g.EntN, 0);
  EXPECT_EQ(g.IPoints.size(), 100u);
}

TEST(TJGdataModel, AppendAfterDataFreeRegrowsTheReleasedList) {
  TJGdata g;
  for (int k = 0; k < 1500; ++k) g.A_Circle(k, 0, 1);
  g.DataFree();
  g.A_Circle(9, 9, 2);  // count 1501: not a block boundary, yet the list is empty
  ASSERT_EQ(g.EntCircN, 1501);
  // The size is the count rounded up to a whole block: 1501 gives 2000.
  EXPECT_EQ(g.EntCirc.size(), 2000u);
  EXPECT_EQ(g.EntCirc[1500].cr, 2.0);
  EXPECT_EQ(g.EntNo.size(), 2000u);
  EXPECT_EQ(g.EntNo[1500].yn, kEntCircle);
  EXPECT_EQ(g.EntNo[1500].no, 1500);
}

}  // namespace
}  // namespace JwwGaibu
