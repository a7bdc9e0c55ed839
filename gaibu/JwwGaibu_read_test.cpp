// Tests of the exchange-file reader: tokens, every kind of line, entities and files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_testaccess.h"
#include "util/platform_testing.h"
#include "util/testing_files.h"

namespace JwwGaibu {
namespace {

namespace fs = std::filesystem;

// Feeds exchange-file text to the reader and compares the resulting model with expected values.
// One group of tests passes single lines straight to the line parser and checks lists, tables and
// the reader's running state through an access object; a later group writes bytes to a scratch
// file, so that decoding, line splitting and the sizing of lists run as well. Reader state carries
// over from one line to the next, so the order of lines within a test is part of what it checks.
// GoogleTest builds a new fixture for each test, and loops that need a clean start per case make
// their own model.
class ReaderTest : public ::testing::Test {
 protected:
  // Must stay above w: members are built in declaration order, and w is made from g.
  TJGdata g;
  TJGdataTestAccess w{g};

  // Passes the lines in order to the parser without decoding or splitting them, so a line here
  // carries no line break. State left by an earlier call in the same test is still in force.
  void Feed(std::initializer_list<std::u16string_view> lines) {
    for (auto l : lines) w.ParseTempLine(l);
  }
};

// ---- Tokens ----------------------------------------------------------------------
// A layer-group name joins every token after the first with single blanks, so it shows
// exactly how a line was split.

struct TokenCase {
  // Printed only when the comparison fails, to tell which case it was.
  const char* what;
  std::u16string line;
  // The group name expected after "lgn" is cut off and the tokens are joined again, so one blank
  // here may stand for a whole run in the line.
  std::u16string name;
};

// No case sends an "lg" line first, so the name lands in group 0, where a new model starts.
class ReaderTokens : public ReaderTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(ReaderTokens, SplitsAsDocumented) {
  w.ParseTempLine(GetParam().line);
  EXPECT_EQ(g.LGrpName[0], GetParam().name) << GetParam().what;
}

// Two cases worth tracing. In "lgnA  " the first blank closes token 0 and opens token 1, the
// second finds token 1 still empty and does nothing, and the end of the line closes it: two
// tokens, so the name is "A" plus a blank. In the quoted case the first quote turns on a mode that
// lasts to the end of the line, so both blanks and the later quote are kept, while the tab is
// dropped because it is below 0x20.
INSTANTIATE_TEST_SUITE_P(
    ReaderCases, ReaderTokens,
    ::testing::Values(
        TokenCase{"runs of blanks and tabs split once", u"lgnA  B\t\tC", u"A B C"},
        TokenCase{"blank right after the keyword", u"lgn A", u" A"},
        TokenCase{"leading blanks make no token", u"  \t lgnA", u"A"},
        TokenCase{"trailing blank leaves an empty token", u"lgnA  ", u"A "},
        TokenCase{"quote dropped, blanks kept, tab dropped, second quote kept", u"lgn\"a  b\tc \"d",
                  u"a  bc \"d"},
        TokenCase{"equals sign kept and starts quoted mode", u"lgn a=b  c\"d", u" a=b  c\"d"},
        TokenCase{"control characters dropped",
                  u"lgnA\x01\x1f\x7f"
                  u"B",
                  u"A\x7f"
                  u"B"},
        TokenCase{"ideographic space is no separator", u"lgnA\u3000B", u"A\u3000B"},
        TokenCase{"half-width katakana and a surrogate pair kept whole",
                  u"lgn\uFF71\uFF9F \U0001F600x", u"\uFF71\uFF9F \U0001F600x"},
        TokenCase{"a lone surrogate kept", std::u16string(u"lgn") + char16_t(0xD800) + u" b",
                  std::u16string() + char16_t(0xD800) + u" b"},
        TokenCase{"Japanese name with blanks", u"lgn\u58c1 \u5916  \u5074",
                  u"\u58c1 \u5916 \u5074"}));

// The trailing blank makes "ci 1 2 3 " five tokens, and "ci 0 0 5 0 90" has six. A circle needs
// exactly four and an arc at least eight, so both are dropped, and neither can be a segment, which
// also needs four. Only the last two lines become circles.
TEST_F(ReaderTest, TokenCountIncludesTrailingEmptyToken) {
  Feed({u"ci 1 2 3 ", u"ci 0 0 5 0 90", u"ci 1 2 3", u"ci\t4\t5\t6"});
  ASSERT_EQ(g.EntCircN, 2);
  EXPECT_EQ(g.EntCirc[0].cx, 1.0);
  EXPECT_EQ(g.EntCirc[1].cr, 6.0);
  EXPECT_EQ(g.EntN, 2);
}

// None of these lines yields a keyword. Blanks, controls and a lone quote leave a single empty
// token, on which the parser returns at once. Three quotes leave two of them as text, and "===="
// stays one token because its first sign starts quoted mode; no row takes such tokens.
TEST_F(ReaderTest, BlankOrEmptyLinesAreIgnored) {
  Feed({u"", u"   ", u"\t\t", u"\x01\x02", u"\"", u"\"\"\"", u"====", u"\" \" \""});
  EXPECT_EQ(g.EntN, 0);
  EXPECT_EQ(w.w_Attr(), 0);
  EXPECT_TRUE(g.ZumenFile.empty());
}

// The tokenizer stops at the blank that closes its 400th token, so the name is "T0" followed by
// 399 times " t", which is what the second loop builds.
TEST_F(ReaderTest, MoreThan400TokensKeepsTheFirst400) {
  std::u16string line = u"lgnT0";
  for (int k = 1; k < 450; ++k) line += u" t";
  w.ParseTempLine(line);
  std::u16string expected = u"T0";
  for (int k = 1; k < 400; ++k) expected += u" t";
  EXPECT_EQ(g.LGrpName[0], expected);
}

// Two limits apply. Of the 421 tokens written only 400 are kept, which leaves 399 values, and the
// reader then stops at the size of the table. Value k is the digit k mod 10 and goes to index k -
// 1, so index 354 holds 355 mod 10 = 5.
TEST_F(ReaderTest, HrgbBeyondTheTableIsIgnored) {
  std::u16string line = u"hrgb";
  for (int k = 1; k <= 420; ++k) line += u" " + std::u16string(1, u'0' + k % 10);
  w.ParseTempLine(line);
  EXPECT_EQ(g.RGB[0], 1);
  EXPECT_EQ(g.RGB[354], 5);
  EXPECT_EQ(g.RGB[355], 6);
  // The fields laid out after the table are untouched.
  EXPECT_FALSE(g.Zusun);
  EXPECT_EQ(g.AreaX1, 0.0);
}

// Seven values and the keyword make eight tokens, one too few, and the row is then skipped as a
// whole rather than filled in part. With eight values the first eight entries are set and the
// ninth stays 0.
TEST_F(ReaderTest, HrgbNeedsNineTokens) {
  Feed({u"hrgb 1 2 3 4 5 6 7"});
  EXPECT_EQ(g.RGB[0], 0);
  Feed({u"hrgb 1 2 3 4 5 6 7 8"});
  EXPECT_EQ(g.RGB[0], 1);
  EXPECT_EQ(g.RGB[7], 8);
  EXPECT_EQ(g.RGB[8], 0);
}

// ---- Header lines ----------------------------------------------------------------

TEST_F(ReaderTest, HeaderLines) {
  // Value k of the four "hc" rows goes to kind k, counted from 1, whereas the scales of "hs" go to
  // index k - 1. The last colour is written "$A" and must read as 10, which shows that a number
  // may be hexadecimal.
  Feed({u"hk 30.5", u"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", u"hzs 420 297",
        u"hcw 1 2 3 4 5 6 7 8 9 10", u"hch 11 12 13 14 15 16 17 18 19 20",
        u"hcd 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1", u"hcc 1 2 3 4 5 6 7 8 9 $A", u"bz",
        u"hn -1 -2 3.5 4.5"});
  EXPECT_EQ(g.Jikukaku, 30.5);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(g.LGrpScale[k], k + 1.0);
  EXPECT_EQ(g.ZumenXsize, 420.0);
  EXPECT_EQ(g.ZumenYsize, 297.0);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(g.Mojisyu[k].W, k);
    EXPECT_EQ(g.Mojisyu[k].H, 10.0 + k);
    // Compared to within a few units in the last place, as GoogleTest does for doubles, while the
    // values around it must match exactly.
    EXPECT_DOUBLE_EQ(g.Mojisyu[k].D, k / 10.0);
    EXPECT_EQ(g.Mojisyu[k].C, k);
  }
  EXPECT_TRUE(g.Zusun);
  EXPECT_EQ(g.AreaX1, -1.0);
  EXPECT_EQ(g.AreaY1, -2.0);
  EXPECT_EQ(g.AreaX2, 3.5);
  EXPECT_EQ(g.AreaY2, 4.5);
  EXPECT_EQ(g.EntN, 0);
}

TEST_F(ReaderTest, ShortHeaderLinesAreSkipped) {
  // The first four rows are each short of values, so the checks below find what a new model starts
  // with: scales of 1, a width of 1189 and a first kind 3 wide. No line here has exactly four
  // tokens; one that did would become a segment and spoil the count of entities.
  Feed({u"hk", u"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", u"hzs 1", u"hcw 1 2 3 4 5 6 7 8 9",
        u"hn 1 2 3 4 5 6"});
  EXPECT_EQ(g.Jikukaku, 0.0);
  for (double s : g.LGrpScale) EXPECT_EQ(s, 1.0);
  EXPECT_EQ(g.ZumenXsize, 1189.0);
  EXPECT_EQ(g.Mojisyu[1].W, 3.0);
  EXPECT_EQ(g.AreaX1, 1.0);  // "hn" with more values is still taken
  EXPECT_EQ(g.EntN, 0);
}

TEST_F(ReaderTest, DrawingFileNameKeepsBlanks) {
  // The equals sign starts quoted mode, so the blank in the path does not split it and the whole
  // line is token 0.
  Feed({u"file=C:\\drawings\\a b.jww"});
  EXPECT_EQ(g.ZumenFile, u"C:\\drawings\\a b.jww");
}

// "file=" counts only at the start of a line: a layer-group name containing it stays a
// name and does not clobber the drawing file.
TEST_F(ReaderTest, FileKeywordOnlyAtTheStart) {
  // The second line starts with "lgn", so the name row takes it before its text could matter. The
  // third begins with "x", which no row claims, and as a single token it is no segment either.
  Feed({u"file=x.jww", u"lgnfile=y", u"xfile=z"});
  EXPECT_EQ(g.ZumenFile, u"x.jww");
  EXPECT_EQ(g.LGrpName[0], u"file=y");
}

// ---- Layers ----------------------------------------------------------------------

TEST_F(ReaderTest, FirstLayerLinesNameTheCurrentOnes) {
  // Only the first "lg" and the first "ly" line set the current group and layer; later ones move
  // just the running state. The state 7 of "ly2" is filed under the group in force at that moment,
  // 5, hence index 5 * 16 + 2 = 82. "lg5" carries no state and leaves its entry at 0.
  Feed({u"lg3 1", u"lg5", u"ly2 7", u"ly4"});
  EXPECT_EQ(g.CurLGrp, 3);
  EXPECT_EQ(w.w_LGrp(), 5);
  EXPECT_EQ(g.LGrpStat[3], 1);
  EXPECT_EQ(g.LGrpStat[5], 0);
  EXPECT_EQ(g.CurLay, 2);
  EXPECT_EQ(w.w_Lay(), 4);
  EXPECT_EQ(g.LayStat[5 * 16 + 2], 7);
  EXPECT_FALSE(w.w_FlgLGrp());
  EXPECT_FALSE(w.w_FlgLay());
}

struct HexCase {
  std::u16string token;
  int n;
};

class ReaderLayerDigit : public ReaderTest, public ::testing::WithParamInterface<HexCase> {};

// The same digit serves as group and as layer, so the layer's state is found at n * 16 + n. For
// "A" that is 10 * 16 + 10 = 170.
TEST_P(ReaderLayerDigit, GroupAndLayerFromOneHexDigit) {
  const auto& c = GetParam();
  Feed({u"lg" + c.token + u" 9", u"ly" + c.token + u" 8"});
  EXPECT_EQ(w.w_LGrp(), c.n);
  EXPECT_EQ(w.w_Lay(), c.n);
  EXPECT_EQ(g.LGrpStat[c.n], 9);
  EXPECT_EQ(g.LayStat[c.n * 16 + c.n], 8);
}

// Upper and lower case letters both count. A character that is no hexadecimal digit, a full-width
// zero included, and a missing digit give 0, and "12" gives 1 because only the first digit is
// read.
INSTANTIATE_TEST_SUITE_P(ReaderCases, ReaderLayerDigit,
                         ::testing::Values(HexCase{u"0", 0}, HexCase{u"9", 9}, HexCase{u"A", 10},
                                           HexCase{u"f", 15}, HexCase{u"G", 0}, HexCase{u"", 0},
                                           HexCase{u"12", 1}, HexCase{u"-", 0},
                                           HexCase{u"\uFF10", 0}));

TEST_F(ReaderTest, LayerLineWithoutStateLeavesTableAlone) {
  // A bare "lg" selects group 0 but has no state to store, so neither the 5 already held for group
  // 2 nor the entry of group 0 changes.
  Feed({u"lg2 5", u"lg"});
  EXPECT_EQ(w.w_LGrp(), 0);
  EXPECT_EQ(g.LGrpStat[2], 5);
  EXPECT_EQ(g.LGrpStat[0], 0);
}

TEST_F(ReaderTest, LayerNamesGoToTheCurrentGroupAndLayer) {
  // "lgF" and "lyf" reach the last place in the table, 15 * 16 + 15 = 255. In "lyn last" nothing
  // follows the keyword directly, so the name begins with the blank that joins the next token.
  Feed({u"lg3", u"lgn\u58c1 \u5916  \u5074", u"ly2", u"lyn\u901a\u308a\u82af", u"lgF", u"lyf",
        u"lyn last"});
  EXPECT_EQ(g.LGrpName[3], u"\u58c1 \u5916 \u5074");
  EXPECT_EQ(g.LayName[3 * 16 + 2], u"\u901a\u308a\u82af");
  EXPECT_EQ(g.LayName[255], u" last");
}

// A model whose state was set past the tables (by the setters) must not be indexed out
// of bounds by the reader.
TEST_F(ReaderTest, OutOfRangeStateDoesNotIndexTheTables) {
  // Names need both numbers within 0 to 15, and a layer's state needs a valid group. The name and
  // state are therefore discarded, yet "ly1" still changes the running layer, because that step
  // comes before the range check.
  g.A_LGrp(99);
  g.A_Lay(-3);
  Feed({u"lgnX", u"lynY", u"ly1 4"});
  for (const auto& n : g.LGrpName) EXPECT_TRUE(n.empty());
  for (const auto& n : g.LayName) EXPECT_TRUE(n.empty());
  for (int s : g.LayStat) EXPECT_EQ(s, 0);
  EXPECT_EQ(w.w_Lay(), 1);
}

TEST_F(ReaderTest, AfterDataFreeNothingIsIndexed) {
  // The rows compare their index with the present size of each table, so a line that finds no
  // entry is consumed without writing. The running group is a plain number and still changes.
  g.DataFree();
  Feed({u"lg1 1", u"ly1 1", u"lgnA", u"lynB", u"hp5 1 2"});
  EXPECT_EQ(g.IPointN, 0);
  EXPECT_EQ(w.w_LGrp(), 1);
}

// ---- Attribute lines -------------------------------------------------------------

TEST_F(ReaderTest, ColourLineTypeWidth) {
  // The first line of each sort sets both the current and the running value, and the second sets
  // only the running one. The 255 that ends up as solid colour comes from "lc10"; the same number
  // on "lc3" is ignored.
  Feed({u"lc3 255", u"lt2", u"lw25", u"lc10 255", u"lt5", u"lw7"});
  EXPECT_EQ(g.CurCol, 3);
  EXPECT_EQ(g.CurLtp, 2);
  EXPECT_EQ(g.CurWid, 25);
  EXPECT_EQ(w.w_Col(), 10);
  EXPECT_EQ(w.w_Ltp(), 5);
  EXPECT_EQ(w.w_Wid(), 7);
  EXPECT_EQ(w.w_SlCol(), 255);
  EXPECT_TRUE(g.WidF);
}

TEST_F(ReaderTest, SolidColourOnlyAfterColourTen) {
  // Colour 10 without a second token leaves the solid colour as it was, here still 0. "lc" with no
  // digits reads as 0, and the width flag stays false until an "lw" line comes.
  Feed({u"lc3 255", u"lc10"});
  EXPECT_EQ(w.w_SlCol(), 0);
  EXPECT_EQ(w.w_Col(), 10);
  Feed({u"lc"});
  EXPECT_EQ(w.w_Col(), 0);
  EXPECT_FALSE(g.WidF);
}

TEST_F(ReaderTest, CharacterKind) {
  // As the first "cn" line, this one fills the current values as well as the running ones. The
  // lines further down must leave the current values alone.
  Feed({u"cn0 2.5 3 0.5 4"});
  EXPECT_EQ(g.CurMjs, 0);
  EXPECT_EQ(g.CurMjsW, 2.5);
  EXPECT_EQ(g.CurMjsH, 3.0);
  EXPECT_EQ(g.CurMjsD, 0.5);
  EXPECT_EQ(g.CurMjsC, 4);
  EXPECT_EQ(w.w_Mjs(), 0);
  EXPECT_EQ(w.w_MjsW(), 2.5);
  EXPECT_EQ(w.w_MjsC(), 4);

  // "cn0 1 1 1" has four tokens where sizes need five. The kind is still set, so the line is
  // consumed and does not turn into a segment, but the sizes 7 to 10 stay in force.
  Feed({u"cn0 7 8 9 10", u"cn0 1 1 1"});  // second too short for sizes
  EXPECT_EQ(g.CurMjsW, 2.5);
  EXPECT_EQ(w.w_MjsW(), 7.0);
  EXPECT_EQ(w.w_MjsC(), 10);
  Feed({u"cn3 1 1 1 1"});
  EXPECT_EQ(w.w_Mjs(), 3);
  EXPECT_EQ(w.w_MjsW(), 7.0);  // sizes only for kind 0
  EXPECT_EQ(g.CurMjs, 0);
}

TEST_F(ReaderTest, FontWithBlankAfterQuote) {
  const std::u16string font = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";
  // The quote vanishes in the tokenizer, so the second line's token starts with "cn$" like the
  // first, and the quote's only effect is to keep the blank in the name. The bare "cn$" gives an
  // empty name; since the current font is taken while it is still empty, the next line can set it.
  Feed({u"cn$", u"cn\"$" + font});
  EXPECT_EQ(g.CurFont, font);
  EXPECT_EQ(w.w_Font(), font);
  Feed({u"cn\"$Arial Black"});
  EXPECT_EQ(g.CurFont, font);
  EXPECT_EQ(w.w_Font(), u"Arial Black");
  EXPECT_EQ(g.CurMjs, 1);  // a font line is no character kind
}

TEST_F(ReaderTest, TextPlacement) {
  struct {
    std::u16string line;
    int mbs;
  } cases[] = {{u"cc5", 5}, {u"cc8", 8},  {u"cc9", 0},  {u"cc", 0},
               {u"cc-", 0}, {u"cc12", 1}, {u"cc3 x", 3}};
  for (const auto& c : cases) {
    // Starts each case from 7, so that an expected 0 shows the line was read and is not merely a
    // leftover. "cc12" gives 1 because a single digit is read, and 9 is out of range and becomes
    // 0.
    g.A_Mbs(7);
    w.ParseTempLine(c.line);
    EXPECT_EQ(w.w_Mbs(), c.mbs);
  }
}

TEST_F(ReaderTest, AttributeBits) {
  // Repeating a mark changes nothing, since its bit is only switched on. After the reset "z4" adds
  // 8 and "z5" adds 16, which makes 24; "z6", "z0" and "z" stand for no bit.
  Feed({u"z1", u"z1"});
  EXPECT_EQ(w.w_Attr(), 1);
  g.A_Attr(0);
  Feed({u"z4", u"z5 x y", u"z6", u"z0", u"z"});
  EXPECT_EQ(w.w_Attr(), 24);
}

TEST_F(ReaderTest, PointColour) {
  Feed({u"pn7"});
  EXPECT_EQ(w.w_PtCol(), 7);
  Feed({u"pn"});
  EXPECT_EQ(w.w_PtCol(), 0);
}

// ---- Indicated points ------------------------------------------------------------

struct HpCase {
  std::u16string line;
  // Zero also covers lines that are taken as a point row but whose number is refused, not just
  // those with too few tokens.
  int n;  // point expected, 0 for none
  int sta;
};

class ReaderIndicatedPoint : public ReaderTest, public ::testing::WithParamInterface<HpCase> {};

TEST_P(ReaderIndicatedPoint, NumberAndSuffix) {
  const auto& c = GetParam();
  w.ParseTempLine(c.line);
  int set = 0;
  // Counts the points set in the whole table, so that a write to a wrong index is noticed too.
  for (const auto& p : g.IPoints) set += p.flg;
  if (c.n == 0) {
    EXPECT_EQ(set, 0);
    EXPECT_EQ(g.IPointN, 0);
    return;
  }
  EXPECT_EQ(set, 1);
  EXPECT_EQ(g.IPointN, 1);
  EXPECT_TRUE(g.IPoints[c.n].flg);
  EXPECT_EQ(g.IPoints[c.n].x, 10.0);
  EXPECT_EQ(g.IPoints[c.n].y, 20.0);
  EXPECT_EQ(g.IPoints[c.n].sta, c.sta);
  EXPECT_EQ(g.EntN, 0);
}

// The suffixes "-", "ln", "ci" and "ch" give the states 1 to 4, and none gives 0. In "hp5-ci" the
// later match wins, so the number is cut from "5-", which does not read as a number and gives 0.
// In "hp-1" the minus is taken for the suffix and leaves no digits at all. Numbers outside 1 to 99
// are refused.
INSTANTIATE_TEST_SUITE_P(
    ReaderCases, ReaderIndicatedPoint,
    ::testing::Values(HpCase{u"hp3 10 20", 3, 0}, HpCase{u"hp12ci 10 20", 12, 3},
                      HpCase{u"hp4- 10 20", 4, 1}, HpCase{u"hp7ln 10 20", 7, 2},
                      HpCase{u"hp8ch 10 20 x", 8, 4}, HpCase{u"hp99 10 20", 99, 0},
                      HpCase{u"hp5-ci 10 20", 0, 0}, HpCase{u"hp0 10 20", 0, 0},
                      HpCase{u"hp100 10 20", 0, 0}, HpCase{u"hp-1 10 20", 0, 0},
                      HpCase{u"hp 10 20", 0, 0}, HpCase{u"hp5 10", 0, 0},
                      HpCase{u"hp99999999999 10 20", 0, 0}));

TEST_F(ReaderTest, RepeatedPointCountsEveryLine) {
  // The count goes up with each accepted line, not with each different point, so it can exceed the
  // number of points set. The later coordinates replace the earlier ones.
  Feed({u"hp5 1 2", u"hp5 3 4"});
  EXPECT_EQ(g.IPointN, 2);
  EXPECT_EQ(g.IPoints[5].x, 3.0);
  EXPECT_FALSE(g.IPoints[0].flg);
}

TEST_F(ReaderTest, HhpTiesOnePointToTheNextEntity) {
  struct {
    std::u16string line;
    int ipno;
  } cases[] = {{u"hhp7", 7},     {u"hhp7ci", 7}, {u"hhp7-", 0},
               {u"hhp12ln", 12}, {u"hhp3ch", 3}, {u"hhp", 0}};
  for (const auto& c : cases) {
    // No reset is needed between cases, because each "hhp" line overwrites the number. Here "-" is
    // not a suffix, unlike in "hp" rows, so "7-" is no number and gives 0.
    w.ParseTempLine(c.line);
    EXPECT_EQ(w.w_IPNo(), c.ipno) << std::string(c.line.begin(), c.line.end());
  }
  // The point number and the mark wait for the next entity, which uses them up: the first circle
  // carries both, the second neither.
  Feed({u"hhp4", u"z1", u"ci 0 0 1", u"ci 0 0 2"});
  EXPECT_EQ(g.EntCirc[0].att.IPNo, 4);
  EXPECT_EQ(g.EntCirc[0].att.Attr, 1);
  EXPECT_EQ(g.EntCirc[1].att.IPNo, 0);
  EXPECT_EQ(g.EntCirc[1].att.Attr, 0);
}

// ---- Polyline and dimension state ------------------------------------------------

TEST_F(ReaderTest, PolylineNumbers) {
  // Each "pl" takes the next number, and segments carry it until something ends the polyline. The
  // segment after "#" therefore gets 0, and the second polyline gets 2 rather than starting again
  // at 1.
  Feed({u"pl", u"0 0 1 0", u"1 0 1 1", u"#", u"2 2 3 3", u"pl", u"4 4 5 5"});
  ASSERT_EQ(g.EntLineN, 4);
  EXPECT_EQ(g.EntLine[0].CrvNo, 1);
  EXPECT_EQ(g.EntLine[1].CrvNo, 1);
  EXPECT_EQ(g.EntLine[2].CrvNo, 0);
  EXPECT_EQ(g.EntLine[3].CrvNo, 2);
}

TEST_F(ReaderTest, WhatEndsAPolyline) {
  struct {
    std::u16string line;
    bool ends;
  } cases[] = {{u"#", true},      {u"msg", true},     {u"lg1", true},      {u"ly1", true},
               {u"lc2", true},    {u"lt2", true},     {u"lw2", true},      {u"cn\"$F", true},
               {u"cn2", true},    {u"cc1", true},     {u"pn2", true},      {u"ci 0 0 1", true},
               {u"pt 1 1", true}, {u"z1", false},     {u"hp1 1 1", false}, {u"hhp1", false},
               {u"hk 1", false},  {u"bz", false},     {u"lgnA", false},    {u"lynA", false},
               {u"hs 1", false},  {u"unknown", false}};
  for (const auto& c : cases) {
    // A new model per case keeps the count of lines at one and the polyline number at 1.
    TJGdata d;
    TJGdataTestAccess a(d);
    a.ParseTempLine(u"pl");
    a.ParseTempLine(c.line);
    a.ParseTempLine(u"0 0 1 1");
    const std::string name(c.line.begin(), c.line.end());
    EXPECT_EQ(a.w_CrvFl(), !c.ends) << name;
    if (c.line != u"msg") {  // after "msg" the segment is held for a dimension
      ASSERT_EQ(d.EntLineN, 1) << name;
      EXPECT_EQ(d.EntLine[0].CrvNo, c.ends ? 0 : 1) << name;
    }
  }
}

TEST_F(ReaderTest, ColourLineEndsPolylineAndColoursTheNextLine) {
  Feed({u"pl", u"0 0 1 0", u"1 0 1 1", u"lc2", u"2 2 3 3"});
  EXPECT_EQ(g.EntLine[1].CrvNo, 1);
  EXPECT_EQ(g.EntLine[2].CrvNo, 0);
  EXPECT_EQ(g.EntLine[2].att.Col, 2);
}

TEST_F(ReaderTest, Dimension) {
  // "msg" holds the segments that follow instead of listing them, and the second replaces the
  // first, hence x2 = 100. The colour line between does not end the dimension; it only colours the
  // dimension itself, as the held line took its attributes on arrival. The "cs" text then
  // completes the record, with its colour taken from its character kind.
  Feed({u"lc4", u"msg", u"0 0 10 0", u"0 0 100 0", u"lc6", u"cs 50 5 10 0 \"100"});
  EXPECT_EQ(g.EntN, 1);
  EXPECT_EQ(g.EntNo[0].yn, kEntDim);
  EXPECT_EQ(g.EntNo[0].no, 0);
  EXPECT_EQ(g.EntLineN, 0);
  EXPECT_EQ(g.EntTextN, 0);
  ASSERT_EQ(g.EntDimN, 1);
  const TJwwEntDim& d = g.EntDim[0];
  EXPECT_EQ(d.lin.x1, 0.0);
  EXPECT_EQ(d.lin.x2, 100.0);
  EXPECT_EQ(d.lin.att.Col, 4);  // the line keeps the state of its own moment
  EXPECT_EQ(d.att.Col, 6);
  EXPECT_EQ(d.txt.no, 2);
  EXPECT_EQ(d.txt.st, u"100");
  EXPECT_EQ(d.txt.x1, 50.0);
  EXPECT_EQ(d.txt.y1, 5.0);
  EXPECT_EQ(d.txt.x2, 10.0);
  EXPECT_EQ(d.txt.att.Col, g.Mojisyu[1].C);
  EXPECT_FALSE(w.w_DimFl());
}

TEST_F(ReaderTest, DimensionWithoutLineTakesTheHeldOne) {
  // With no segment after "msg" the dimension takes whatever the held line contains, in a new
  // model its initial values, x2 = 1 and colour 1.
  Feed({u"msg", u"cs 1 2 3 4 \"a"});
  ASSERT_EQ(g.EntDimN, 1);
  EXPECT_EQ(g.EntDim[0].lin.x2, 1.0);
  EXPECT_EQ(g.EntDim[0].lin.att.Col, 1);
}

TEST_F(ReaderTest, WhatEndsADimension) {
  // After each of these the segment must be an ordinary line and the "cs" an ordinary text, which
  // keeps its variant 2. The "ch" case lists two texts, so the last one is examined.
  for (std::u16string_view stop : {u"#", u"pl", u"ch 0 0 1 0 \"x", u"ci 0 0 1"}) {
    TJGdata d;
    TJGdataTestAccess a(d);
    a.ParseTempLine(u"msg");
    a.ParseTempLine(stop);
    a.ParseTempLine(u"0 0 1 1");
    a.ParseTempLine(u"cs 0 0 1 0 \"t");
    EXPECT_EQ(d.EntDimN, 0);
    EXPECT_EQ(d.EntLineN, 1);
    EXPECT_EQ(d.EntText[d.EntTextN - 1].no, 2);
  }
}

// ---- Entities --------------------------------------------------------------------

TEST_F(ReaderTest, CircleAndArcTakeTheCurrentState) {
  // Layer, colour, line type and width stay in force after an entity, unlike marks and point
  // numbers, so the arc shares them with the circle. Its extra token is allowed, as an arc needs
  // eight tokens or more.
  Feed({u"lg2", u"ly3", u"lc4", u"lt5", u"lw6", u"ci 10 20 5", u"ci 0 0 5 0 90 0.5 30 extra"});
  ASSERT_EQ(g.EntCircN, 1);
  const TJwwEntCircle& c = g.EntCirc[0];
  EXPECT_EQ(c.cx, 10.0);
  EXPECT_EQ(c.cy, 20.0);
  EXPECT_EQ(c.cr, 5.0);
  EXPECT_EQ(c.att.LGrp, 2);
  EXPECT_EQ(c.att.Lay, 3);
  EXPECT_EQ(c.att.Col, 4);
  EXPECT_EQ(c.att.Ltp, 5);
  EXPECT_EQ(c.att.Wid, 6);
  ASSERT_EQ(g.EntArcN, 1);
  const TJwwEntArc& r = g.EntArc[0];
  EXPECT_EQ(r.cr, 5.0);
  EXPECT_EQ(r.sa, 0.0);
  EXPECT_EQ(r.ea, 90.0);
  EXPECT_EQ(r.he, 0.5);
  EXPECT_EQ(r.ka, 30.0);
  EXPECT_EQ(r.att.Col, 4);
  ASSERT_EQ(g.EntN, 2);
  EXPECT_EQ(g.EntNo[0].yn, kEntCircle);
  EXPECT_EQ(g.EntNo[1].yn, kEntArc);
  EXPECT_EQ(g.EntNo[1].no, 0);
}

TEST_F(ReaderTest, TextKeywordsGiveTheirVariant) {
  // The order matters: a keyword's position is the variant number expected below, so "cs" is 2,
  // the one that can complete a dimension.
  const char16_t* keys[] = {u"ch", u"cv", u"cs", u"cr", u"co", u"cp", u"ct", u"ck", u"cz", u"c2"};
  for (const char16_t* k : keys) w.ParseTempLine(std::u16string(k) + u" 1 2 3 4 \"t");
  ASSERT_EQ(g.EntTextN, 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(g.EntText[i].no, i);
    EXPECT_EQ(g.EntNo[i].yn, kEntText);
    EXPECT_EQ(g.EntNo[i].no, i);
  }
}

TEST_F(ReaderTest, TextFields) {
  g.Mojisyu[3] = TJwwMojisyu{4.0, 5.0, 0.5, 5};
  // Size and colour come from the character kind, so the first text gets colour 5 and not the 9 of
  // "lc9". For the second, "cn0" supplies free sizes and colour 7. Spacing and font carry on from
  // one text to the next.
  Feed({u"lc9", u"cc4", u"cn3", u"cn\"$F G", u"ch 1 2 3 4 \"a  b \"c\"", u"cn0 1 2 0 7",
        u"cv 0 0 10 0 a b"});
  ASSERT_EQ(g.EntTextN, 2);
  const TJwwEntText& t = g.EntText[0];
  EXPECT_EQ(t.st, u"a  b \"c\"");
  EXPECT_EQ(t.cc, 4);
  EXPECT_EQ(t.cn, 3);
  EXPECT_EQ(t.mw, 4.0);
  EXPECT_EQ(t.mh, 5.0);
  EXPECT_EQ(t.md, 0.5);
  EXPECT_EQ(t.att.Col, 5);
  EXPECT_EQ(t.fo, u"F G");
  EXPECT_EQ(t.x1, 1.0);
  EXPECT_EQ(t.y2, 4.0);
  const TJwwEntText& u = g.EntText[1];
  EXPECT_EQ(u.st, u"a");  // without the quote the text ends at its first blank
  EXPECT_EQ(u.cn, 0);
  EXPECT_EQ(u.mw, 1.0);
  EXPECT_EQ(u.mh, 2.0);
  EXPECT_EQ(u.md, 0.0);
  EXPECT_EQ(u.att.Col, 7);
  EXPECT_EQ(u.cc, 4);
}

TEST_F(ReaderTest, TextKindOutsideTheTableUsesFreeSize) {
  // Kinds 11 and -1 have no entry in the table, so the sizes and colour last given by "cn0" apply,
  // while the text still records the kind number it was given.
  Feed({u"cn0 1 2 3 8", u"cn11", u"ch 0 0 1 0 \"x", u"cn-1", u"ch 0 0 1 0 \"y"});
  ASSERT_EQ(g.EntTextN, 2);
  EXPECT_EQ(g.EntText[0].cn, 11);
  EXPECT_EQ(g.EntText[0].att.Col, 8);
  EXPECT_EQ(g.EntText[1].mw, 1.0);
}

TEST_F(ReaderTest, PointsAndMarks) {
  // Points and marks take the colour of "pn" in place of that of "lc". Three tokens make a point
  // and six or more a mark, so the line with five tokens is dropped and the one with eleven is a
  // mark whose surplus is ignored.
  Feed({u"lc5", u"pn3", u"pt 1 2", u"pt 1 2 1.5 45 7", u"pt 1 2 3 4", u"pt 1 2 3 4 5 6 7 8 9 10"});
  ASSERT_EQ(g.EntPntN, 1);
  EXPECT_EQ(g.EntPnt[0].px, 1.0);
  EXPECT_EQ(g.EntPnt[0].py, 2.0);
  EXPECT_EQ(g.EntPnt[0].att.Col, 3);
  ASSERT_EQ(g.EntMarkN, 2);
  EXPECT_EQ(g.EntMark[0].bai, 1.5);
  EXPECT_EQ(g.EntMark[0].ang, 45.0);
  EXPECT_EQ(g.EntMark[0].cod, 7);
  EXPECT_EQ(g.EntMark[0].att.Col, 3);
  EXPECT_EQ(g.EntLineN, 0);  // "pt 1 2 3 4" has five tokens
}

TEST_F(ReaderTest, BlockInsertion) {
  // Just the fourth token is the name, and what follows it is ignored. Without a name the row is
  // refused, and three tokens are no segment.
  Feed({u"BL 1 2 \u90e8\u54c1A extra", u"BL 1 2"});
  ASSERT_EQ(g.EntBlkN, 1);
  EXPECT_EQ(g.EntBlk[0].px, 1.0);
  EXPECT_EQ(g.EntBlk[0].nam, u"\u90e8\u54c1A");
  EXPECT_EQ(g.EntNo[0].yn, kEntBlk);
}

TEST_F(ReaderTest, CircularSolids) {
  // The first seven numbers have the same meaning in all four kinds; the eighth is a whole number
  // for "sc" and "se" and a decimal for "so" and "sg". The last line has eight tokens where nine
  // are needed and is dropped.
  Feed({u"lc10 16711680", u"sc 1 2 3 0.5 10 20 90 2", u"se 1 2 3 0.5 10 20 90 3",
        u"so 1 2 3 0.5 10 20 90 1.5", u"sg 1 2 3 0.5 10 20 90 2.5", u"sc 1 2 3 4 5 6 7"});
  ASSERT_EQ(g.EntN, 4);
  EXPECT_EQ(g.EntNo[0].yn, kEntSldC);
  EXPECT_EQ(g.EntNo[1].yn, kEntSldE);
  EXPECT_EQ(g.EntNo[2].yn, kEntSldO);
  EXPECT_EQ(g.EntNo[3].yn, kEntSldG);
  const TJwwEntSldC& c = g.EntSldC[0];
  EXPECT_EQ(c.Color, 16711680);
  EXPECT_EQ(c.att.Col, 10);
  EXPECT_EQ(c.cx, 1.0);
  EXPECT_EQ(c.cr, 3.0);
  EXPECT_EQ(c.he, 0.5);
  EXPECT_EQ(c.ka, 10.0);
  EXPECT_EQ(c.sa, 20.0);
  EXPECT_EQ(c.da, 90.0);
  EXPECT_EQ(c.fl, 2);
  EXPECT_EQ(g.EntSldE[0].fl, 3);
  EXPECT_EQ(g.EntSldO[0].ri, 1.5);
  EXPECT_EQ(g.EntSldG[0].ri, 2.5);
  EXPECT_EQ(g.EntSldG[0].Color, 16711680);
}

struct SolidCase {
  std::u16string line;
  int kind;                // 9, 10 or 11
  std::vector<double> pt;  // the corners in the record's order
};

class ReaderSolid : public ReaderTest, public ::testing::WithParamInterface<SolidCase> {};

TEST_P(ReaderSolid, ReducedByCoincidentCorners) {
  const auto& c = GetParam();
  // "lc10 255" sets the fill colour and "lc3" then changes the ordinary colour without touching
  // it, so the record must show 255 and 3 side by side. "z2" sets the bit worth 2, which the solid
  // uses up.
  Feed({u"lc10 255", u"lc3", u"z2", c.line});
  ASSERT_EQ(g.EntN, 1);
  ASSERT_EQ(g.EntNo[0].yn, c.kind);
  std::vector<double> got;
  int color = 0, col = 0, attr = 0;
  if (c.kind == kEntSld2) {
    const auto& s = g.EntSld2[0];
    got = {s.x1, s.y1, s.x2, s.y2};
    color = s.Color, col = s.att.Col, attr = s.att.Attr;
  } else if (c.kind == kEntSld3) {
    const auto& s = g.EntSld3[0];
    got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
    color = s.Color, col = s.att.Col, attr = s.att.Attr;
  } else {
    const auto& s = g.EntSld4[0];
    got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
    color = s.Color, col = s.att.Col, attr = s.att.Attr;
  }
  EXPECT_EQ(got, c.pt);
  EXPECT_EQ(color, 255);
  EXPECT_EQ(col, 3);
  EXPECT_EQ(attr, 2);
  EXPECT_EQ(w.w_Attr(), 0);
}

// Corners coincide when both coordinates differ by no more than 1e-12, the limit included, and the
// earlier corner is kept unrounded. With three corners the first and third are not compared, so
// that solid stays a triangle; with four they are, and "0 0 5 0 0 0 5 5" loses its third corner.
INSTANTIATE_TEST_SUITE_P(
    ReaderCases, ReaderSolid,
    ::testing::Values(
        SolidCase{u"sl 1 2 3 4", kEntSld2, {1, 2, 3, 4}},
        SolidCase{u"sl 0 0 0 0 5 5", kEntSld2, {0, 0, 5, 5}},
        SolidCase{u"sl 0 0 0.0000000000001 0 5 5", kEntSld2, {0, 0, 5, 5}},
        SolidCase{u"sl 0 0 1e-12 -1e-12 5 5", kEntSld2, {0, 0, 5, 5}},  // on the boundary
        SolidCase{u"sl 0 0 1.0000001e-12 0 5 5", kEntSld3, {0, 0, 1.0000001e-12, 0, 5, 5}},
        SolidCase{u"sl 0 0 5 5 5 5", kEntSld2, {0, 0, 5, 5}},
        SolidCase{u"sl 0 0 5 0 0 0", kEntSld3, {0, 0, 5, 0, 0, 0}},  // P1 = P3 untested
        SolidCase{u"sl 0 0 5 0 5 5", kEntSld3, {0, 0, 5, 0, 5, 5}},
        SolidCase{u"sl 1 1 1 1 1 1 4 4", kEntSld2, {1, 1, 4, 4}},
        SolidCase{u"sl 0 0 5 5 5 5 5 5", kEntSld2, {0, 0, 5, 5}},
        SolidCase{u"sl 0 0 0 0 5 5 5 5", kEntSld2, {0, 0, 5, 5}},
        SolidCase{u"sl 0 0 5 0 5 5 0 0", kEntSld3, {0, 0, 5, 0, 5, 5}},
        SolidCase{u"sl 0 0 5 0 5 5 5 0", kEntSld3, {0, 0, 5, 0, 5, 5}},
        SolidCase{u"sl 0 0 5 0 5 5 5 5", kEntSld3, {0, 0, 5, 0, 5, 5}},
        SolidCase{u"sl 0 0 5 0 5 0 5 5", kEntSld3, {0, 0, 5, 0, 5, 5}},
        SolidCase{u"sl 0 0 5 0 0 0 5 5", kEntSld3, {0, 0, 5, 0, 5, 5}},
        SolidCase{u"sl 0 0 0 0 5 0 5 5", kEntSld3, {0, 0, 5, 0, 5, 5}},
        SolidCase{u"sl 0 0 5 0 5 5 0 5 extra", kEntSld4, {0, 0, 5, 0, 5, 5, 0, 5}}));

TEST_F(ReaderTest, SolidWithOtherCountsIsIgnored) {
  // Five or seven numbers leave a corner without its second coordinate. The lines have six and
  // eight tokens, so they are no segments either.
  Feed({u"sl 1 2 3 4 5", u"sl 1 2 3 4 5 6 7"});
  EXPECT_EQ(g.EntN, 0);
}

// Any keyword line whose count fits no row of its own is a line segment when it has
// exactly four tokens; token 0 then reads as 0.
TEST_F(ReaderTest, FourTokenLinesFallThroughToLineSegments) {
  struct {
    std::u16string line;
    bool isLine;
  } cases[] = {
      {u"hs 1 2 3", true},   {u"hn 1 2 3", true},     {u"hcw 1 2 3", true},   {u"hrgb 1 2 3", true},
      {u"pt 1 2 3", true},   {u"ch 1 2 3", true},     {u"sl 1 2 3", true},    {u"sc 1 2 3", true},
      {u"so 1 2 3", true},   {u"xyz 1 2 3", true},    {u"file 1 2 3", true},  {u"hk 1 2 3", false},
      {u"hzs 1 2 3", false}, {u"hp5 1 2 3", false},   {u"hhp5 1 2 3", false}, {u"lc1 1 2 3", false},
      {u"cn0 1 2 3", false}, {u"z1 1 2 3", false},    {u"bz 1 2 3", false},   {u"pl 1 2 3", false},
      {u"msg 1 2 3", false}, {u"# 1 2 3", false},     {u"ci 1 2 3", false},   {u"BL 1 2 3", false},
      {u"pn2 1 2 3", false}, {u"file=a 1 2 3", false}};
  for (const auto& c : cases) {
    // A shared model would let cases disturb each other: after "msg", for example, the next
    // segment would be held for a dimension and not counted.
    TJGdata d;
    TJGdataTestAccess a(d);
    a.ParseTempLine(c.line);
    const std::string name(c.line.begin(), c.line.end());
    ASSERT_EQ(d.EntLineN, c.isLine ? 1 : 0) << name;
    if (c.isLine) {
      EXPECT_EQ(d.EntLine[0].x1, 0.0) << name;
      EXPECT_EQ(d.EntLine[0].y1, 1.0) << name;
      EXPECT_EQ(d.EntLine[0].x2, 2.0) << name;
      EXPECT_EQ(d.EntLine[0].y2, 3.0) << name;
      EXPECT_EQ(d.EntNo[0].yn, kEntLine) << name;
    }
  }
}

TEST_F(ReaderTest, StatesClearedAfterEntities) {
  // The segment uses up the mark and the point number but leaves the polyline open. A segment held
  // for a dimension behaves alike: it takes the bit 1 of "z1", so the later "z4" starts from 0,
  // and the finished dimension joins both, 1 | 8 = 9.
  Feed({u"pl", u"hhp2", u"z3", u"0 0 1 1"});
  EXPECT_EQ(w.w_Attr(), 0);
  EXPECT_EQ(w.w_IPNo(), 0);
  EXPECT_TRUE(w.w_CrvFl());  // a segment keeps the polyline going
  EXPECT_EQ(g.EntLine[0].att.Attr, 4);
  EXPECT_EQ(g.EntLine[0].att.IPNo, 2);
  Feed({u"msg", u"z1", u"0 0 1 1"});
  EXPECT_TRUE(w.w_DimFl());
  EXPECT_EQ(w.w_Attr(), 0);
  EXPECT_EQ(g.EntSunLine.att.Attr, 1);
  Feed({u"z4", u"cs 0 1 10 0 \"a"});  // the dimension has its line's bits and its own
  ASSERT_EQ(g.EntDimN, 1);
  EXPECT_EQ(g.EntDim[0].att.Attr, 1 | 8);
  EXPECT_EQ(g.EntDim[0].lin.att.Attr, 1);
  Feed({u"BL 0 0 b"});
  EXPECT_FALSE(w.w_DimFl());
  Feed({u"pl", u"BL 0 0 c"});
  EXPECT_FALSE(w.w_CrvFl());
}

TEST_F(ReaderTest, SelectionOrderAcrossKinds) {
  // The order list records kind and index within that kind's own list, so the second segment is
  // entry 1 among lines though it came third in the file.
  Feed({u"0 0 1 1", u"ci 0 0 1", u"0 0 2 2", u"pt 1 1", u"ci 0 0 2", u"sl 0 0 1 1"});
  const std::vector<std::pair<int, int>> expected = {{kEntLine, 0}, {kEntCircle, 0}, {kEntLine, 1},
                                                     {kEntPnt, 0},  {kEntCircle, 1}, {kEntSld2, 0}};
  ASSERT_EQ(g.EntN, static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(g.EntNo[i].yn, expected[i].first);
    EXPECT_EQ(g.EntNo[i].no, expected[i].second);
  }
}

// ---- Files -----------------------------------------------------------------------

class ReaderFile : public ::testing::Test {
 protected:
  TJGdata g;
  TestFiles::ScratchDir scratch{"t572_reader"};
  // Taken from scratch, so it must be declared after it.
  const fs::path dir = scratch.path();

  // Binary mode keeps the bytes as given; text mode on Windows would add a CR to each LF and spoil
  // the line-break and UTF-16 cases. Each call replaces the same file, while the model in g keeps
  // what it has already read.
  std::u16string Write(const std::string& bytes) {
    const fs::path p = dir / "JWC_TEMP.TXT";
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    return p.u16string();
  }
  bool Read(const std::string& bytes) { return g.OpenTempFile(Write(bytes)); }
};

// Puts the byte order mark first and then writes each unit as two bytes, so U+58C1 becomes C1 58
// in little-endian order. Units are written one by one, which handles surrogate pairs without
// special care.
std::string Utf16(std::u16string_view s, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : s) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

TEST_F(ReaderFile, MissingFileLeavesTheModel) {
  // Set to true beforehand, so that the check below proves a failed call clears the flag. It is
  // the one field such a call changes.
  g.MojiCode = true;
  EXPECT_FALSE(g.OpenTempFile((dir / "none.txt").u16string()));
  EXPECT_FALSE(g.OpenTempFile(u""));
  EXPECT_FALSE(g.OpenTempFile(dir.u16string()));  // a folder
  EXPECT_FALSE(g.MojiCode);
  EXPECT_EQ(g.EntN, 0);
  EXPECT_EQ(g.CurLGrp, 0);
  EXPECT_FALSE(g.Zusun);
}

// Loading is all or nothing: when the file cannot be read to its end, the model is as it
// was, even where the failure comes after the first blocks of a large file.
TEST_F(ReaderFile, ReadFailureLeavesTheModelAsItWas) {
  // A good file first gives the model known contents to compare with. The large file would change
  // each of them: colour, group name, paper size and the lists.
  ASSERT_TRUE(Read("lc3\r\nlgn\x8a\x4f\r\nci 1 1 1\r\n"));
  std::string big = "lc7\r\nlgn\xE5\xA3\x81\r\nhzs 9 9\r\nbz\r\n";
  for (int i = 0; i < 200; ++i) big += "ci " + std::to_string(i) + " 2 3\r\n0 0 1 1\r\n";
  const double paper = g.ZumenXsize;
  const std::u16string fn = Write("\xEF\xBB\xBF" + big);
  Platform::Testing::ScopedTextBlockBytes small(256);
  // The file is read in pieces of a block; the fault strikes after the first, a few, or all
  // but the last of them.
  for (const int after : {1, 3, static_cast<int>(big.size() / 256)}) {
    // The fault lasts for one pass of the loop, so the file is readable again afterwards. The body
    // of the file is 4116 bytes, which puts the last fault after 16 pieces.
    Platform::Testing::ScopedReadFault fault(after);
    EXPECT_FALSE(g.OpenTempFile(fn)) << after;
    EXPECT_FALSE(g.MojiCode);
    EXPECT_EQ(g.EntN, 1);
    EXPECT_EQ(g.EntCircN, 1);
    EXPECT_EQ(g.EntLineN, 0);
    EXPECT_EQ(g.CurCol, 3);
    EXPECT_EQ(g.LGrpName[0], u"\u5916");
    EXPECT_EQ(g.ZumenXsize, paper);
    EXPECT_FALSE(g.Zusun);
  }
  // The same file, readable, in the same small blocks.
  ASSERT_TRUE(g.OpenTempFile(fn));
  EXPECT_TRUE(g.MojiCode);
  EXPECT_EQ(g.EntCircN, 201);
  EXPECT_EQ(g.EntLineN, 200);
  EXPECT_EQ(g.EntCirc[200].cx, 199.0);
  EXPECT_EQ(g.EntCirc[200].att.Col, 7);
  EXPECT_EQ(g.LGrpName[0], u"\u58c1");
  EXPECT_EQ(g.ZumenXsize, 9.0);
  EXPECT_TRUE(g.Zusun);
}

// The lists of circles and arcs, and the selection order, are sized from a count of the
// file's lines before it is parsed, so that they never double (and hold both copies) while
// the file's bytes are held. The count is a hint: lines it cannot see to their end, at any
// boundary of the pieces the file is read in, or lines the reader refuses, change nothing
// in the model.
TEST_F(ReaderFile, CircleAndArcListsAreSizedBeforeReading) {
  // The count sees 2501 circles, the last one included because it has no line break to judge it
  // by, and 1200 arcs; the two refused lines have the wrong number of blanks. Rounded up to whole
  // thousands this gives 3000 and 2000, and 4000 for the 3701 entries of the order list, which
  // also has room for the segment.
  std::string text = "lc3\r\n";
  for (int i = 0; i < 2500; ++i) text += "ci " + std::to_string(i) + " 2 3\r\n";
  for (int i = 0; i < 1200; ++i) text += "ci\t" + std::to_string(i) + " 2 3 0 90 1 0\r\n";
  text += "ci 1 2\r\nci 1 2 3 4 5\r\n0 0 1 1\r\nci 9 9 9";  // refused, refused, a line, a circle
  const std::u16string fn = Write(text);
  ASSERT_TRUE(g.OpenTempFile(fn));
  EXPECT_EQ(g.EntCircN, 2501);
  EXPECT_EQ(g.EntArcN, 1200);
  EXPECT_EQ(g.EntCirc.capacity(), 3000u);
  EXPECT_EQ(g.EntArc.capacity(), 2000u);
  EXPECT_EQ(g.EntNo.capacity(), 4000u);

  // Pieces this small cut lines apart, so the count may be wrong. Capacities are therefore not
  // compared here, only the contents.
  for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
    Platform::Testing::ScopedTextBlockBytes small(block);
    TJGdata other;
    ASSERT_TRUE(other.OpenTempFile(fn)) << block;
    EXPECT_EQ(other.EntCircN, g.EntCircN) << block;
    EXPECT_EQ(other.EntArcN, g.EntArcN) << block;
    EXPECT_EQ(other.EntN, g.EntN) << block;
    EXPECT_EQ(other.EntArc[1199].sa, 0.0) << block;
    EXPECT_EQ(other.EntArc[1199].ea, 90.0) << block;
    EXPECT_EQ(other.EntCirc[2500].cx, 9.0) << block;
  }
}

TEST_F(ReaderFile, EmptyFileIsRead) {
  // A file without text is a success, in contrast to one that cannot be read.
  EXPECT_TRUE(Read(""));
  EXPECT_EQ(g.EntN, 0);
  EXPECT_FALSE(g.MojiCode);
}

TEST_F(ReaderFile, EncodingByByteOrderMark) {
  // The same two lines in four encodings must give the same model. The flag reports a UTF-8 mark
  // only, so both UTF-16 cases expect false.
  const std::u16string text = u"lgn\u58c1\r\nci 1 2 3\r\n";
  struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"\xEF\xBB\xBFlgn\xE5\xA3\x81\r\nci 1 2 3\r\n", true},
      {"lgn\x95\xC7\r\nci 1 2 3\r\n", false},
      {Utf16(text, false), false},
      {Utf16(text, true), false},
  };
  for (const auto& c : cases) {
    // From the file, and from the same bytes in memory.
    TJGdata d, m;
    EXPECT_TRUE(d.OpenTempFile(Write(c.bytes)));
    EXPECT_TRUE(m.ReadTempText(c.bytes));
    for (const TJGdata* x : {&d, &m}) {
      EXPECT_EQ(x->MojiCode, c.utf8);
      EXPECT_EQ(x->LGrpName[0], u"\u58c1");
      EXPECT_EQ(x->EntCircN, 1);  // the mark is not part of the first line
    }
  }
}

TEST_F(ReaderFile, LineBreaksAndNul) {
  using namespace std::string_literals;
  // The "s" suffix is needed: without it the string would be built from a plain pointer and end at
  // the embedded NUL. LF followed by CR counts as two breaks around an empty line, which is
  // ignored. The circles after the NUL must not appear.
  const std::string text =
      "ci 1 1 1\rci 2 2 2\nci 3 3 3\r\nci 4 4 4\n\rci 5 5 5\r\n\r\n"
      "ci 6 6 6\0ci 7 7 7\nci 8 8 8"s;
  ASSERT_TRUE(Read(text));
  TJGdata m;
  ASSERT_TRUE(m.ReadTempText(text));
  for (const TJGdata* x : {&g, &m}) {
    ASSERT_EQ(x->EntCircN, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(x->EntCirc[i].cr, i + 1.0);
  }
}

TEST_F(ReaderFile, LastLineWithoutBreak) {
  ASSERT_TRUE(Read("ci 1 1 1\r\nci 2 2 2"));
  EXPECT_EQ(g.EntCircN, 2);
}

TEST_F(ReaderFile, SecondFileAddsToTheModel) {
  // Reading does not clear the model. The first file has already fixed the current colour, so the
  // second file's "lc4" colours its circle without changing the 3.
  ASSERT_TRUE(Read("lc3\r\nci 1 1 1\r\n"));
  ASSERT_TRUE(Read("lc4\r\nci 2 2 2\r\n"));
  EXPECT_EQ(g.EntCircN, 2);
  EXPECT_EQ(g.CurCol, 3);
  EXPECT_EQ(g.EntCirc[1].att.Col, 4);
}

// A file as the host writes it in Shift-JIS: header, layer tables with Japanese names,
// a quoted font with a blank, runs of blanks and the selected entities.
TEST_F(ReaderFile, HostWrittenShiftJisFile) {
  // Some second bytes in the Japanese names are ASCII values, such as 4F, the letter O, so the
  // text has to be decoded before it is split into tokens.
  const std::string file =
      "file=C:\\jww\\\x90\x7d\x96\xca 1.jww\r\n"  // 図面
      "hk 0\r\n"
      "hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n"
      "hzs 841 594\r\n"
      "hcw 2 2.5 3 4 5 6 7 8 9 10\r\n"
      "hch 2 2.5 3 4 5 6 7 8 9 10\r\n"
      "hcd 0 0 0 0 0 0 0 0 0 0\r\n"
      "hcc 1 1 2 2 3 3 4 4 5 5\r\n"
      "hn  -10   -20  300  200\r\n"
      "lg0 2\r\n"
      "lgn\x8a\x4f\x95\xc7\r\n"  // 外壁
      "ly3 2\r\n"
      "lyn\x92\xca\x82\xe8\x90\x63\r\n"  // 通り芯
      "lc2\r\n"
      "lt1\r\n"
      "lw0\r\n"
      "cn3\r\n"
      "cn\"$\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"  // ＭＳ ゴシック
      "hp1 0 0\r\n"
      "hp2ci 100 50\r\n"
      "hhp2\r\n"
      "ci    100   50  25\r\n"
      "lc6\r\n"
      "ci 0 0 10 0 180 1 0\r\n"
      "pn4\r\n"
      "pt 7 8\r\n";
  ASSERT_TRUE(Read(file));
  const std::u16string font = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
  EXPECT_FALSE(g.MojiCode);
  EXPECT_EQ(g.ZumenFile, u"C:\\jww\\\u56f3\u9762 1.jww");
  EXPECT_EQ(g.ZumenXsize, 841.0);
  EXPECT_EQ(g.ZumenYsize, 594.0);
  EXPECT_EQ(g.Mojisyu[2].W, 2.5);
  EXPECT_EQ(g.Mojisyu[10].C, 5);
  EXPECT_EQ(g.AreaX1, -10.0);
  EXPECT_EQ(g.AreaY2, 200.0);
  EXPECT_EQ(g.CurLGrp, 0);
  EXPECT_EQ(g.CurLay, 3);
  EXPECT_EQ(g.LGrpStat[0], 2);
  EXPECT_EQ(g.LayStat[3], 2);
  EXPECT_EQ(g.LGrpName[0], u"\u5916\u58c1");
  EXPECT_EQ(g.LayName[3], u"\u901a\u308a\u82af");
  EXPECT_EQ(g.CurCol, 2);
  EXPECT_EQ(g.CurMjs, 3);
  EXPECT_EQ(g.CurFont, font);
  EXPECT_EQ(g.IPointN, 2);
  EXPECT_EQ(g.IPoints[2].x, 100.0);
  EXPECT_EQ(g.IPoints[2].sta, 3);

  ASSERT_EQ(g.EntN, 3);
  ASSERT_EQ(g.EntCircN, 1);
  const TJwwEntCircle& c = g.EntCirc[0];
  EXPECT_EQ(c.cx, 100.0);
  EXPECT_EQ(c.cy, 50.0);
  EXPECT_EQ(c.cr, 25.0);
  // "hhp2" precedes the circle, which uses it up; the arc below must therefore have 0.
  EXPECT_EQ(c.att.IPNo, 2);
  EXPECT_EQ(c.att.Lay, 3);
  EXPECT_EQ(c.att.Col, 2);
  ASSERT_EQ(g.EntArcN, 1);
  EXPECT_EQ(g.EntArc[0].ea, 180.0);
  EXPECT_EQ(g.EntArc[0].att.Col, 6);
  EXPECT_EQ(g.EntArc[0].att.IPNo, 0);
  ASSERT_EQ(g.EntPntN, 1);
  EXPECT_EQ(g.EntPnt[0].att.Col, 4);
  EXPECT_EQ(g.EntNo[2].yn, kEntPnt);
}

TEST_F(ReaderFile, HostWrittenUtf8File) {
  // The quote in the last line keeps the blank inside the text, and the runs of blanks before it
  // split only once.
  ASSERT_TRUE(
      Read("\xEF\xBB\xBF"
           "lg1\r\n"
           "lgn\xE5\xA4\x96\xE5\xA3\x81\r\n"                             // 外壁
           "cn\"$\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D\r\n"  // ＭＳ 明朝
           "ch  1 2  3 4 \"\xE5\xA3\x81 A\r\n"))                         // 壁 A
  ;
  EXPECT_TRUE(g.MojiCode);
  EXPECT_EQ(g.LGrpName[1], u"\u5916\u58c1");
  EXPECT_EQ(g.CurFont, u"\uFF2D\uFF33 \u660E\u671D");
  ASSERT_EQ(g.EntTextN, 1);
  EXPECT_EQ(g.EntText[0].st, u"\u58c1 A");
  EXPECT_EQ(g.EntText[0].fo, u"\uFF2D\uFF33 \u660E\u671D");
  EXPECT_EQ(g.EntText[0].att.LGrp, 1);
}

// Bad input of every sort is read to the end; a good line after it still counts.
TEST_F(ReaderFile, BadBytesAreReadWithoutHarm) {
  std::string garbage;
  // A fixed seed makes the same bytes on each run, so a failure can be repeated.
  std::uint32_t s = 12345;
  for (int i = 0; i < 200000; ++i) {
    s = s * 1664525u + 1013904223u;
    // Takes the top byte, since the low bits of such a generator repeat after short periods.
    const char c = static_cast<char>(s >> 24);
    garbage += c == '\0' ? 'x' : c;  // a NUL would end the text early
  }
  // Opens with its own line break, so that the good circle starts a new line whatever bytes come
  // before it.
  const std::string tail = "\r\nci 1 2 3\r\n";
  const std::string cases[] = {
      garbage + std::string(1, '\0'),                   // binary garbage, ended by a NUL
      garbage.substr(0, 1000) + "\nci 9 9 9\n" + tail,  // garbage, then good lines
      "\xEF\xBB\xBF\xC3\x28\xE2\x82\n\xF0\x9F\xFF\xC0\xAF" + tail,  // invalid UTF-8
      "\x80\xA0\xFD\xFE\xFF\x81\r\x82" + tail + "\x81",             // not CP932
      std::string(4000, '"') + "\r\n" + std::string(4000, '=') + tail,
  };
  for (const auto& bytes : cases) {
    TJGdata d;
    EXPECT_TRUE(d.OpenTempFile(Write(bytes)));
    // Leaves out the long first case, which has no good line at its end. The others must finish
    // with the circle of radius 3.
    if (bytes.size() < 100000) {
      EXPECT_GE(d.EntCircN, 1);
      EXPECT_EQ(d.EntCirc[d.EntCircN - 1].cr, 3.0);
    }
    // Holds for any input: an entity has to be entered both in the list of its kind and in the
    // order list.
    EXPECT_EQ(d.EntN, d.EntLineN + d.EntCircN + d.EntArcN + d.EntTextN + d.EntPntN + d.EntMarkN +
                          d.EntDimN + d.EntBlkN + d.EntSld2N + d.EntSld3N + d.EntSld4N +
                          d.EntSldCN + d.EntSldEN + d.EntSldON + d.EntSldGN);
  }
}

TEST_F(ReaderFile, OddLengthUtf16) {
  // The extra byte is half a unit. Only the first circle is checked, so the test does not fix what
  // becomes of the half unit after the second line.
  std::string bytes = Utf16(u"ci 1 2 3\r\nci 4 5 6", false) + "A";
  ASSERT_TRUE(Read(bytes));
  ASSERT_GE(g.EntCircN, 1);
  EXPECT_EQ(g.EntCirc[0].cr, 3.0);
}

TEST_F(ReaderFile, TenMegabyteLine) {
  std::string bytes = "lgn";
  bytes.reserve(10'500'000);
  for (int i = 0; i < 2'000'000; ++i) bytes += "ab 1 ";
  bytes += "\r\nci 1 2 3\r\n";
  ASSERT_TRUE(Read(bytes));
  // The line has about ten million characters, but only 400 tokens are kept: "ab", then 200 times
  // "1" and 199 times "ab" with a blank before each, 999 characters in all. The circle shows that
  // reading goes on normally after such a line.
  EXPECT_LT(g.LGrpName[0].size(), 2000u);
  EXPECT_EQ(g.EntCircN, 1);
}

}  // namespace
}  // namespace JwwGaibu
