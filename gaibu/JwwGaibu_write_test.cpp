// The writer: command buffer, exchange file, attribute and entity commands.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_testaccess.h"
#include "util/platform.h"
#include "util/platform_testing.h"
#include "util/testing_files.h"

namespace JwwGaibu {
namespace {

namespace fs = std::filesystem;

// Fed to single arguments below to check that a command holding one non-finite number is dropped
// whole, not sent with the number replaced.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The double nearest 1e-10 lies above the tolerance; the one below it does not.
const double kTolD = 1e-10;
// The next double below 1e-10 in the direction of 0. With kTolD it pins the comparison to one
// step: a line of length kTolD must be sent, one of length kBelowTolD must not.
const double kBelowTolD = std::nextafter(1e-10, 0.0);

// Converts UTF-16 to UTF-8 by hand, one code point at a time, the byte count chosen by its size.
// U+FF2D takes the three-byte branch: 0xE0 | 0xF = EF, 0x80 | 0x3C = BC, 0x80 | 0x2D = AD.
std::string U8(const std::u16string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // Joins a surrogate pair into one code point: D842 DFB7 gives 0x10000 + (0x42 << 10) + 0x3B7 =
    // 0x20BB7. The size check keeps the ++i below inside the string when a high surrogate is the
    // last unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The buffered command lines, as UTF-8 for readable failures.
std::vector<std::string> Sent(const TJGdata& g) {
  std::vector<std::string> v;
  // Counts to t_MemN, not t_Mem.size(): the buffer grows 1000 entries at a time, so the entries
  // past t_MemN are spare and not commands.
  for (int i = 0; i < g.t_MemN; ++i) v.push_back(U8(g.t_Mem[i]));
  return v;
}

using Lines = std::vector<std::string>;

// One table row: run issues commands on a model, and expect is the complete list of lines they
// must buffer. An empty expect therefore asserts that nothing at all was sent.
struct Case {
  const char* name;
  std::function<void(TJGdata&)> run;
  Lines expect;
};

// Runs each case on a fresh model (after S_Init) and compares the buffered lines.
void RunCases(const std::vector<Case>& cases, const std::function<void(TJGdata&)>& setup = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model per case, because the S_ commands remember the last value sent and suppress
    // repeats; a shared model would let one case silence the next.
    TJGdata g;
    // setup stands for the values the host passes, such as CurCol or CurWid. It runs before
    // S_Init, so the cases also rely on S_Init leaving these values alone.
    if (setup) setup(g);
    g.S_Init();
    c.run(g);
    EXPECT_EQ(Sent(g), c.expect);
  }
}

// ---- Command buffer -----------------------------------------------------------------

TEST(WriterBuffer, GrowsInBlocksOfThousandAndKeepsOrder) {
  TJGdata g;
  g.SendMem(u"0");
  EXPECT_EQ(g.t_MemN, 1);
  EXPECT_EQ(g.t_Mem.size(), 1000u);
  // The digits cycle with i, so a line lost or moved when the buffer grows shows up as a wrong
  // digit in the loop further down. Entry 0 was sent above, hence the start at 1.
  for (int i = 1; i < 1000; ++i) g.SendMem(std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
  EXPECT_EQ(g.t_Mem.size(), 1000u);
  g.SendMem(u"last");
  EXPECT_EQ(g.t_MemN, 1001);
  EXPECT_EQ(g.t_Mem.size(), 2000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(g.t_Mem[i], std::u16string(1, u'0' + i % 10)) << i;
  EXPECT_EQ(g.t_Mem[1000], u"last");
}

TEST(WriterBuffer, StopEmptiesAndReleases) {
  TJGdata g;
  for (int i = 0; i < 1500; ++i) g.SendMem(u"x");
  g.StopJwwGaibu();
  EXPECT_EQ(g.t_MemN, 0);
  // Capacity rather than size: clearing a vector makes it empty but keeps its memory, and stopping
  // has to give the memory back as well.
  EXPECT_EQ(g.t_Mem.capacity(), 0u);
  g.SendMem(u"y");
  EXPECT_EQ(g.t_Mem.size(), 1000u);
  EXPECT_EQ(Sent(g), Lines{"y"});
}

// A line break inside a command would let the rest of it reach the host as a command.
TEST(WriterBuffer, EveryCommandStaysOnOneLine) {
  // CR and LF each become one space, so a CR LF pair leaves two: "a\r\nb" turns into "a  b". The
  // text after the break stays in the same command, in comments, texts, fonts and dimension texts
  // alike.
  RunCases({
      {"direct", [](TJGdata& g) { g.SendMem(u"a\r\nb\rc\nd"); }, {"a  b c d"}},
      {"comment", [](TJGdata& g) { g.S_Comment(u"note\nlg0"); }, {"h#note lg0"}},
      {"text",
       [](TJGdata& g) { g.S_Text(0, 0, 0, 1, 0, u"one\r\n0 0 9 9"); },
       {"ch 0 0 1 0 \"one  0 0 9 9"}},
      {"font", [](TJGdata& g) { g.S_Font(u"<A\nB>"); }, {"cn\"$<A B>"}},
      {"dimension",
       [](TJGdata& g) { g.S_Dim(0, 0, 3, 4, 0, 1, 10, 0, u"5\n#"); },
       {"msg", "0 0 3 4", "cs 0 1 10 0 \"5 #"}},
  });
}

TEST(WriterBuffer, CommentAndArea) {
  RunCases({
      {"empty comment", [](TJGdata& g) { g.S_Comment(u""); }, {"h#"}},
      {"comment", [](TJGdata& g) { g.S_Comment(u" x y"); }, {"h# x y"}},
      {"area",
       [](TJGdata& g) {
         g.AreaX1 = -10.5, g.AreaY1 = 0, g.AreaX2 = 420, g.AreaY2 = 297.25;
         g.S_Area();
       },
       {"hn -10.5 0 420 297.25"}},
      {"area with infinity",
       [](TJGdata& g) {
         // One infinite corner is enough to drop the whole hn line; the other three numbers are
         // not sent on their own.
         g.AreaX2 = kInf;
         g.S_Area();
       },
       {}},
  });
}

TEST(WriterBuffer, InitResetsWriterStateOnly) {
  TJGdata g;
  // Gives the test read access to the remembered values (w_...) and lets it feed single lines to
  // the reader through ParseTempLine.
  TJGdataTestAccess a(g);
  // Every send flag cleared and every value changed by the commands themselves.
  g.WidF = true;
  // S_Wid works here only because WidF is set; without it the width command sends nothing and its
  // flag stays raised. S_Col is not called, since S_SCol further down also changes the line colour
  // to 10 and clears that flag.
  g.S_LGrp(3), g.S_Lay(4), g.S_Ltp(6, 0), g.S_Wid(7), g.S_Mjs(0, 9, 9, 9, 9, 0), g.S_Mbs(5);
  g.S_Font(u"<x>"), g.S_PCol(8, 0), g.S_SCol(255);
  // Throws away the lines the commands above buffered, so that "kept" is the single line S_Init
  // has to leave in place.
  g.StopJwwGaibu();
  g.SendMem(u"kept");
  // The reading state: 13 polylines, the last one open, then a dimension pending.
  for (int k = 0; k < 13; ++k) a.ParseTempLine(u"pl");
  // Sets the entity number to 11, next to attribute 12 and curve number 13. Three different values
  // make a mix-up between the fields visible.
  a.ParseTempLine(u"hhp11");
  g.A_Attr(12);
  a.ParseTempLine(u"msg");

  g.S_Init();

  // A raised flag means that the next command of its kind is sent whatever its value. That is why
  // S_LGrp(0) straight after S_Init still sends "lg0", although the remembered group is already 0.
  EXPECT_TRUE(a.w_FlgLGrp() && a.w_FlgLay() && a.w_FlgCol() && a.w_FlgLtp() && a.w_FlgWid() &&
              a.w_FlgMjs() && a.w_FlgMbs() && a.w_FlgFont() && a.w_FlgPCol() && a.w_FlgSCol());
  EXPECT_EQ(a.w_LGrp(), 0);
  EXPECT_EQ(a.w_Lay(), 0);
  EXPECT_EQ(a.w_Col(), 1);
  EXPECT_EQ(a.w_Ltp(), 1);
  EXPECT_EQ(a.w_Wid(), 0);
  EXPECT_EQ(a.w_Mjs(), 1);
  EXPECT_EQ(a.w_MjsW(), 2.0);
  EXPECT_EQ(a.w_MjsH(), 2.0);
  EXPECT_EQ(a.w_MjsD(), 0.0);
  EXPECT_EQ(a.w_MjsC(), 1);
  EXPECT_EQ(a.w_Mbs(), 0);
  EXPECT_EQ(a.w_Font(), u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>");
  EXPECT_EQ(a.w_PtCol(), 1);
  EXPECT_EQ(a.w_SlCol(), 0);
  // Untouched: entity stamps, polyline and dimension reading state, the width flag, buffer.
  EXPECT_EQ(a.w_IPNo(), 11);
  EXPECT_EQ(a.w_Attr(), 12);
  EXPECT_EQ(a.w_CrvNo(), 13);
  EXPECT_TRUE(a.w_DimFl());
  EXPECT_TRUE(g.WidF);
  EXPECT_EQ(Sent(g), Lines{"kept"});
  // An open polyline stays open too.
  a.ParseTempLine(u"pl");
  g.S_Init();
  EXPECT_TRUE(a.w_CrvFl());
  // 13 polylines were counted before the first S_Init, and this one makes 14. A reset of the
  // counter would have given 1.
  EXPECT_EQ(a.w_CrvNo(), 14);
}

// ---- Exchange file ------------------------------------------------------------------

class WriterFile : public ::testing::Test {
 protected:
  std::u16string Target() const { return target_.u16string(); }
  std::string Bytes() const {
    // Binary mode, so that the CR LF pairs and the byte-order mark are compared exactly as they
    // lie on disk, on every platform.
    std::ifstream f(target_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  TestFiles::ScratchDir scratch_{"t572_writer"};
  // Members are initialised in the order of declaration: scratch_ first, then dir_ from it, then
  // target_ from dir_. Reordering them would read a member before it is built.
  const fs::path dir_ = scratch_.path(), target_ = dir_ / "JWC_TEMP.TXT";
  TJGdata g;
};

TEST_F(WriterFile, EmptyBufferAnswersHq) {
  EXPECT_TRUE(g.SaveTempFile(Target()));
  EXPECT_EQ(Bytes(), "hq\r\n");
  g.MojiCode = true;
  EXPECT_TRUE(g.SaveTempFile(Target()));
  // The byte-order mark depends on MojiCode alone, so the plain "hq" answer to an empty buffer
  // carries it too.
  EXPECT_EQ(Bytes(), "\xEF\xBB\xBFhq\r\n");
  // A stopped buffer is empty again.
  g.SendMem(u"lg0");
  g.StopJwwGaibu();
  EXPECT_TRUE(g.SaveTempFile(Target()));
  EXPECT_EQ(Bytes(), "\xEF\xBB\xBFhq\r\n");
}

TEST_F(WriterFile, LinesInOrderEachEndedByCrLfAndBufferKept) {
  g.S_Init();
  g.S_LGrp(3);
  g.S_Line(0, 0, 100, 50.5);
  g.S_Circle(10, 20, 5);
  // A copy of the whole vector, spare entries included, to show that saving changes neither the
  // lines nor the block behind them.
  const auto before = g.t_Mem;
  EXPECT_TRUE(g.SaveTempFile(Target()));
  EXPECT_EQ(Bytes(), "lg3\r\n0 0 100 50.5\r\nci 10 20 5\r\n");
  EXPECT_EQ(g.t_MemN, 3);
  EXPECT_EQ(g.t_Mem, before);
  // Replaces the earlier file and writes the same lines again.
  EXPECT_TRUE(g.SaveTempFile(Target()));
  EXPECT_EQ(Bytes(), "lg3\r\n0 0 100 50.5\r\nci 10 20 5\r\n");
}

TEST_F(WriterFile, EncodingFollowsMojiCode) {
  g.S_Init();
  g.S_Font(u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>");
  // The font line is already buffered when MojiCode changes, and the same buffer is saved in both
  // encodings. The encoding is thus chosen when the file is written, not when a command is sent.
  g.MojiCode = true;
  EXPECT_TRUE(g.SaveTempFile(Target()));
  // The literal is split after the byte-order mark because a hex escape takes in every hex digit
  // that follows, and the "c" of "cn" is one. Joined, the last escape would no longer be the byte
  // BF.
  EXPECT_EQ(Bytes(),
            "\xEF\xBB\xBF"
            "cn\"$<ＭＳ ゴシック>\r\n");
  g.MojiCode = false;
  EXPECT_TRUE(g.SaveTempFile(Target()));
  // Shift-JIS: Ｍ 826C, Ｓ 8272, ゴ 8353, シ 8356, ッ 8362, ク 834E.
  EXPECT_EQ(Bytes(), "cn\"$<\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E>\r\n");
}

TEST_F(WriterFile, ThousandAndOneLinesAllWritten) {
  std::string expect;
  for (int i = 0; i < 1001; ++i) {
    g.S_Line(0, 0, i + 1, 0);
    expect += "0 0 " + std::to_string(i + 1) + " 0\r\n";
  }
  EXPECT_TRUE(g.SaveTempFile(Target()));
  EXPECT_EQ(Bytes(), expect);
}

TEST_F(WriterFile, MissingFolderIsReportedAndNothingCreated) {
  g.SendMem(u"lg0");
  const fs::path missing = dir_ / "no_such_folder" / "JWC_TEMP.TXT";
  EXPECT_FALSE(g.SaveTempFile(missing.u16string()));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  EXPECT_EQ(Sent(g), Lines{"lg0"});
}

// A failed write must not leave the old exchange file for the host to read as the answer.
TEST_F(WriterFile, FailedWriteRemovesTheTarget) {
  using Platform::Testing::WriteFault;
  g.SendMem(u"lg0");
  for (WriteFault fault :
       {WriteFault::OpenFails, WriteFault::WriteFailsHalfway, WriteFault::RenameFails}) {
    SCOPED_TRACE(static_cast<int>(fault));
    { std::ofstream(target_, std::ios::binary) << "old\r\n"; }
    // Without an old file in place, finding no file after the failed save would prove nothing.
    ASSERT_TRUE(fs::exists(target_));
    {
      // The fault lasts only as long as this object, so the checks after the block and the next
      // round's "old" file are not affected by it.
      Platform::Testing::ScopedWriteFault inject(fault);
      EXPECT_FALSE(g.SaveTempFile(Target()));
    }
    EXPECT_FALSE(fs::exists(target_));
    // The folder must be completely empty: besides the old target, no partly written temporary
    // file may stay behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0);
    EXPECT_EQ(Sent(g), Lines{"lg0"});
  }
  // Without a fault the same buffer is written.
  EXPECT_TRUE(g.SaveTempFile(Target()));
  EXPECT_EQ(Bytes(), "lg0\r\n");
}

// ---- Attribute commands -------------------------------------------------------------

TEST(WriterAttr, LayerGroupAndLayer) {
  // A repeated value is suppressed, and a changed group raises the layer's flag again: lg3, ly5,
  // lg4 is followed by a second ly5, while a repeated S_LGrp(3) leaves the layer known and its ly5
  // unsent. Values are written in upper-case hexadecimal, 10 as A.
  RunCases({
      {"first sent whatever the value", [](TJGdata& g) { g.S_LGrp(0), g.S_LGrp(0); }, {"lg0"}},
      {"hexadecimal",
       [](TJGdata& g) { g.S_LGrp(10), g.S_LGrp(15), g.S_Lay(0); },
       {"lgA", "lgF", "ly0"}},
      {"negative as 32-bit pattern", [](TJGdata& g) { g.S_LGrp(-1); }, {"lgFFFFFFFF"}},
      {"new group forces the layer",
       [](TJGdata& g) { g.S_LGrp(3), g.S_Lay(5), g.S_LGrp(4), g.S_Lay(5); },
       {"lg3", "ly5", "lg4", "ly5"}},
      {"same group keeps the layer",
       [](TJGdata& g) { g.S_LGrp(3), g.S_Lay(5), g.S_LGrp(3), g.S_Lay(5), g.S_Lay(6); },
       {"lg3", "ly5", "ly6"}},
  });
}

TEST(WriterAttr, ColourAndLineTypeThroughTheHostLists) {
  // The second argument is 1 for a position in the host's list and 0 for a host number. Colours
  // keep 1 to 9 and add 91 from 10 on (12 gives 103). Line types keep 1 to 9, add 1 from 10 to 18
  // and 12 from 19 on (50 gives 62). Repeats are compared after the mapping, so position 12 and
  // then number 103 send one line.
  RunCases(
      {
          {"current colour", [](TJGdata& g) { g.S_Col(0, 1); }, {"lc7"}},
          {"negative position is current", [](TJGdata& g) { g.S_Col(-4, 1); }, {"lc7"}},
          {"host number unchanged", [](TJGdata& g) { g.S_Col(0, 0); }, {"lc0"}},
          {"colours 9, SXF-1", [](TJGdata& g) { g.S_Col(9, 1), g.S_Col(10, 1); }, {"lc9", "lc101"}},
          {"SXF-3, SXF-16, SXF-256",
           [](TJGdata& g) { g.S_Col(12, 1), g.S_Col(25, 1), g.S_Col(265, 1); },
           {"lc103", "lc116", "lc356"}},
          {"repeat suppressed", [](TJGdata& g) { g.S_Col(12, 1), g.S_Col(103, 0); }, {"lc103"}},
          {"current line type", [](TJGdata& g) { g.S_Ltp(0, 1); }, {"lt4"}},
          {"line types 9, random 1, 5",
           [](TJGdata& g) { g.S_Ltp(9, 1), g.S_Ltp(10, 1), g.S_Ltp(14, 1); },
           {"lt9", "lt11", "lt15"}},
          {"double length 1, 4, SXF-1, SXF-32",
           [](TJGdata& g) { g.S_Ltp(15, 1), g.S_Ltp(18, 1), g.S_Ltp(19, 1), g.S_Ltp(50, 1); },
           {"lt16", "lt19", "lt31", "lt62"}},
          {"line type as host number", [](TJGdata& g) { g.S_Ltp(5, 0), g.S_Ltp(5, 0); }, {"lt5"}},
      },
      [](TJGdata& g) { g.CurCol = 7, g.CurLtp = 4; });
}

TEST(WriterAttr, ListMappingHasNoUpperBoundAndNoOverflow) {
  TJGdata g;
  // The offsets go on past the last real list entry: 1000 + 91 for colours and 1000 + 12 for line
  // types.
  EXPECT_EQ(g.GetColorItems(1000), 1091);
  EXPECT_EQ(g.GetLtypeItems(1000), 1012);
  // Adding the offset here would overflow a signed int, which is undefined behaviour; the result
  // has to stay at the largest int.
  EXPECT_EQ(g.GetColorItems(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
  EXPECT_EQ(g.GetLtypeItems(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
}

TEST(WriterAttr, Width) {
  const auto withWidths = [](int curWid) {
    // curWid is captured by value because the returned function runs after withWidths has ended.
    return [curWid](TJGdata& g) { g.WidF = true, g.CurWid = curWid; };
  };
  // 0 to 30000 is sent as given. 30001 and -2 both become 0, so the second is a repeat and only
  // one lw0 appears. -1 stands for CurWid, which goes through the same range check in the next
  // table.
  RunCases(
      {{"range", [](TJGdata& g) { g.S_Wid(50), g.S_Wid(50), g.S_Wid(30000); }, {"lw50", "lw30000"}},
       {"out of range is 0", [](TJGdata& g) { g.S_Wid(30001), g.S_Wid(-2); }, {"lw0"}},
       {"-1 is the host's width", [](TJGdata& g) { g.S_Wid(-1); }, {"lw35"}}},
      withWidths(35));
  RunCases({{"host's width out of range", [](TJGdata& g) { g.S_Wid(-1); }, {"lw0"}}},
           withWidths(30001));
  // The host passed no width: none is sent back, and the flag stays for later.
  TJGdata g;
  TJGdataTestAccess a(g);
  g.S_Init();
  // WidF was not set on this model, so the command has no effect: no line, no remembered 50, and
  // the flag still raised.
  g.S_Wid(50);
  EXPECT_TRUE(Sent(g).empty());
  EXPECT_TRUE(a.w_FlgWid());
  EXPECT_EQ(a.w_Wid(), 0);
}

TEST(WriterAttr, CharacterKind) {
  RunCases({
      {"predefined kind ignores sizes",
       [](TJGdata& g) { g.S_Mjs(3, 1, 1, 0, 1, 0), g.S_Mjs(3, 5, 6, 7, 8, 0); },
       {"cn3"}},
      {"free size",
       [](TJGdata& g) { g.S_Mjs(0, 2, 2, 0, 1, 0), g.S_Mjs(0, 2, 2, 0, 1, 0); },
       {"cn0 2 2 0 1"}},
      {"free size changed",
       [](TJGdata& g) { g.S_Mjs(0, 2, 2, 0, 1, 0), g.S_Mjs(0, 2, 2.5, 0, 1, 0); },
       {"cn0 2 2 0 1", "cn0 2 2.5 0 1"}},
      {"free colour through the list",
       [](TJGdata& g) { g.S_Mjs(0, 2.5, 2.5, 0, 10, 1); },
       {"cn0 2.5 2.5 0 101"}},
      {"predefined kinds",
       [](TJGdata& g) {
         // Returning to kind 0 sends the full line again although its sizes are the ones sent
         // before, because the kind in between was different.
         g.S_Mjs(0, 3, 3, 0, 1, 0), g.S_Mjs(2, 9, 9, 9, 9, 0), g.S_Mjs(10, 9, 9, 9, 9, 0),
             g.S_Mjs(0, 3, 3, 0, 1, 0);
       },
       {"cn0 3 3 0 1", "cn2", "cn10", "cn0 3 3 0 1"}},
      {"non-finite size is not sent",
       [](TJGdata& g) {
         // The dropped commands must not clear the flag. The remembered kind after S_Init is
         // already 1, so with a cleared flag the final S_Mjs(1, ...) would count as a repeat and
         // cn1 would be missing.
         g.S_Mjs(0, kNaN, 2, 0, 1, 0), g.S_Mjs(0, 2, kInf, 0, 1, 0), g.S_Mjs(1, 0, 0, 0, 0, 0);
       },
       {"cn1"}},
  });
  // Out of range: the host's current kind, with its free size when that kind is 0.
  RunCases({{"kind 11, host free size",
             [](TJGdata& g) { g.S_Mjs(11, 9, 9, 9, 9, 0); },
             {"cn0 2.5 3 0.5 6"}}},
           [](TJGdata& g) {
             g.CurMjs = 0, g.CurMjsW = 2.5, g.CurMjsH = 3, g.CurMjsD = 0.5, g.CurMjsC = 6;
           });
  RunCases({{"kind -1, host kind 4", [](TJGdata& g) { g.S_Mjs(-1, 9, 9, 9, 9, 0); }, {"cn4"}}},
           [](TJGdata& g) { g.CurMjs = 4; });
  // A predefined kind leaves the remembered free size as it was.
  TJGdata g;
  TJGdataTestAccess a(g);
  g.S_Init();
  g.S_Mjs(0, 3, 4, 0.5, 6, 0);
  // The nines are ignored for a predefined kind; the checks below would find them if they had
  // replaced the free size 3, 4, 0.5 and colour 6.
  g.S_Mjs(2, 9, 9, 9, 9, 0);
  EXPECT_EQ(a.w_Mjs(), 2);
  EXPECT_EQ(a.w_MjsW(), 3);
  EXPECT_EQ(a.w_MjsH(), 4);
  EXPECT_EQ(a.w_MjsD(), 0.5);
  EXPECT_EQ(a.w_MjsC(), 6);
}

TEST(WriterAttr, CcValueFontAndPointColour) {
  // S_Mbs takes 0 to 8, and 9 and -1 both become 0, which gives one cc0. Point colours use the
  // same list mapping as line colours: position 10 becomes 101, number 101 is then a repeat, and
  // position 0 takes CurCol, here 5.
  RunCases(
      {
          {"cc out of range is 0",
           [](TJGdata& g) { g.S_Mbs(9), g.S_Mbs(-1), g.S_Mbs(8); },
           {"cc0", "cc8"}},
          {"font sent once", [](TJGdata& g) { g.S_Font(u"<x>"), g.S_Font(u"<x>"); }, {"cn\"$<x>"}},
          {"font is case-sensitive",
           [](TJGdata& g) { g.S_Font(u"<x>"), g.S_Font(u"<X>"); },
           {"cn\"$<x>", "cn\"$<X>"}},
          {"empty and <> mean the host's font",
           [](TJGdata& g) { g.S_Font(u""), g.S_Font(u"<>"), g.S_Font(u"<host>"); },
           {"cn\"$<host>"}},
          {"point colour",
           [](TJGdata& g) { g.S_PCol(10, 1), g.S_PCol(101, 0), g.S_PCol(0, 1); },
           {"pn101", "pn5"}},
      },
      [](TJGdata& g) { g.CurFont = u"<host>", g.CurCol = 5; });
}

TEST(WriterAttr, SolidColourAndLineColour) {
  // Line colour and solid colour depend on each other: "lc10 n" also makes the line colour 10, and
  // a line colour command makes the solid colour due again unless it already fits. RGB is packed
  // as r + 256 g + 65536 b, so (1, 2, 3) gives 1 + 512 + 196608 = 197121. A component outside 0 to
  // 255 counts as 0, not as the nearest limit: (300, 128, -1) gives 128 * 256 = 32768.
  RunCases({
      {"solid colour sets line colour 10",
       [](TJGdata& g) { g.S_Col(5, 0), g.S_SCol(255), g.S_Col(5, 0), g.S_SCol(255); },
       {"lc5", "lc10 255", "lc5", "lc10 255"}},
      {"repeat suppressed",
       [](TJGdata& g) { g.S_SCol(255), g.S_SCol(255), g.S_Col(10, 0); },
       {"lc10 255"}},
      {"out of range is 0", [](TJGdata& g) { g.S_SCol(16777216), g.S_SCol(-1); }, {"lc10 0"}},
      {"largest colour", [](TJGdata& g) { g.S_SCol(16777215); }, {"lc10 16777215"}},
      {"line colour 10 then a solid colour that differs",
       [](TJGdata& g) { g.S_Col(10, 0), g.S_SCol(0), g.S_SCol(1); },
       {"lc10", "lc10 1"}},
      {"components", [](TJGdata& g) { g.S_SColRGB(300, 128, -1); }, {"lc10 32768"}},
      {"components to one number",
       [](TJGdata& g) { g.S_SColRGB(1, 2, 3), g.S_SCol(197121); },
       {"lc10 197121"}},
      // The "lc10 " line sets the host's line colour to 10, whichever form sent it.
      {"RGB form also sets line colour 10",
       [](TJGdata& g) { g.S_Col(5, 0), g.S_SColRGB(255, 0, 0), g.S_Col(5, 0); },
       {"lc5", "lc10 255", "lc5"}},
      {"RGB form after a line colour",
       [](TJGdata& g) { g.S_SColRGB(0, 0, 0), g.S_Col(5, 0), g.S_SColRGB(0, 0, 0); },
       {"lc10 0", "lc5", "lc10 0"}},
  });
  TJGdata g;
  TJGdataTestAccess a(g);
  g.S_Init();
  g.S_Col(3, 0);
  // A line colour command clears the solid colour's flag as well. After S_Col(10, 0) the state
  // therefore already equals solid colour 0, and S_SCol(0) sends nothing.
  EXPECT_FALSE(a.w_FlgSCol());
  g.S_SColRGB(1, 0, 0);
  EXPECT_EQ(a.w_SlCol(), 1);
  EXPECT_EQ(a.w_Col(), 10);
  EXPECT_FALSE(a.w_FlgCol());
}

TEST(WriterAttr, ValuesWrittenWithoutSendingSuppressTheCommand) {
  TJGdata g;
  TJGdataTestAccess a(g);
  g.S_Init();
  g.S_LGrp(2), g.S_Col(4, 0), g.S_Font(u"<f>");
  // The A_ methods change the remembered values without buffering a line. The S_ calls that follow
  // with 6, 8 and <g> are then repeats, and going back to 2, 4 and <f> has to be sent again.
  g.A_LGrp(6), g.A_Col(8, 0), g.A_Font(u"<g>");
  g.S_LGrp(6), g.S_Col(8, 0), g.S_Font(u"<g>");
  g.S_LGrp(2), g.S_Col(4, 0), g.S_Font(u"<f>");
  EXPECT_EQ(Sent(g), (Lines{"lg2", "lc4", "cn\"$<f>", "lg2", "lc4", "cn\"$<f>"}));
}

TEST(WriterAttr, AttributeFlags) {
  // Bits 1, 2, 4, 8 and 16 stand for z1 to z5, and higher bits such as 32 and 64 are ignored. 24
  // is 8 + 16 and gives z5 alone, 9 is 1 + 8 and gives z1 and z4. In the integer form any non-zero
  // value, -1 included, sets the mark.
  RunCases({
      {"bit 16 wins over bit 8", [](TJGdata& g) { g.S_Attr(24); }, {"z5"}},
      {"bits 1 and 8", [](TJGdata& g) { g.S_Attr(9); }, {"z1", "z4"}},
      {"all bits", [](TJGdata& g) { g.S_Attr(31 | 64); }, {"z1", "z2", "z3", "z5"}},
      {"none", [](TJGdata& g) { g.S_Attr(0), g.S_Attr(32); }, {}},
      {"never suppressed", [](TJGdata& g) { g.S_Attr(2), g.S_Attr(2); }, {"z2", "z2"}},
      {"booleans", [](TJGdata& g) { g.S_Attr(true, false, true, true, true); }, {"z1", "z3", "z5"}},
      {"integers", [](TJGdata& g) { g.S_Attr(0, -1, 0, 7, 0); }, {"z2", "z4"}},
  });
}

// ---- Entity commands ----------------------------------------------------------------

TEST(WriterEntity, LinesPointsMarksCirclesArcs) {
  // A length or radius has to reach 1e-10 to be sent. For marks, a size of 0 becomes 1 while a
  // negative size is kept, and codes from -7 to 11 pass; -8 and 12 are replaced by -3.
  RunCases({
      {"line", [](TJGdata& g) { g.S_Line(0, 0, 100, 50.5); }, {"0 0 100 50.5"}},
      {"line without length", [](TJGdata& g) { g.S_Line(0, 0, 0.5e-10, 0); }, {}},
      {"short line", [](TJGdata& g) { g.S_Line(0, 0, 2e-10, 0); }, {"0 0 2E-10 0"}},
      {"line at the tolerance", [](TJGdata& g) { g.S_Line(0, 0, 0, kTolD); }, {"0 0 0 1E-10"}},
      {"line just below it", [](TJGdata& g) { g.S_Line(0, 0, 0, kBelowTolD); }, {}},
      {"point", [](TJGdata& g) { g.S_Ten(-1.5, 2); }, {"pt -1.5 2"}},
      {"mark code and size replaced",
       [](TJGdata& g) { g.S_Mark(1, 2, 0, 45, 12); },
       {"pt 1 2 1 45 -3"}},
      {"mark in range",
       [](TJGdata& g) { g.S_Mark(1, 2, 2, 0, -7), g.S_Mark(1, 2, -2, 0, 11); },
       {"pt 1 2 2 0 -7", "pt 1 2 -2 0 11"}},
      {"mark code -8", [](TJGdata& g) { g.S_Mark(0, 0, 1, 0, -8); }, {"pt 0 0 1 0 -3"}},
      {"circle", [](TJGdata& g) { g.S_Circle(10, 20, 5); }, {"ci 10 20 5"}},
      {"circles without radius",
       [](TJGdata& g) {
         g.S_Circle(0, 0, 5e-11), g.S_Circle(0, 0, 0), g.S_Circle(0, 0, -5),
             g.S_Circle(0, 0, kBelowTolD);
       },
       {}},
      {"small circles",
       [](TJGdata& g) { g.S_Circle(0, 0, 2e-10), g.S_Circle(0, 0, kTolD); },
       {"ci 0 0 2E-10", "ci 0 0 1E-10"}},
      {"arc", [](TJGdata& g) { g.S_Arc(1, 2, 3, 0.5, 1.5, -1, 30); }, {"ci 1 2 3 0.5 1.5 -1 30"}},
      {"flat arcs",
       [](TJGdata& g) { g.S_Arc(1, 2, 3, 0, 1, 0, 0), g.S_Arc(1, 2, 3, 0, 1, -5e-11, 0); },
       {}},
      {"arc without radius", [](TJGdata& g) { g.S_Arc(1, 2, 0, 0, 1, 1, 0); }, {}},
  });
}

TEST(WriterEntity, TextsAndDimensions) {
  RunCases({
      {"text", [](TJGdata& g) { g.S_Text(0, 10, 20, 30, 0, u"abc"); }, {"ch 10 20 30 0 \"abc"}},
      {"variants",
       [](TJGdata& g) {
         // Numbers 0 to 9 each choose their own command, from ch to c2. The values just outside,
         // -1 and 10, fall back to ch as the first and last expected lines show.
         for (int no : {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) g.S_Text(no, 0, 0, 1, 0, u"t");
       },
       {"ch 0 0 1 0 \"t", "cv 0 0 1 0 \"t", "cs 0 0 1 0 \"t", "cr 0 0 1 0 \"t", "co 0 0 1 0 \"t",
        "cp 0 0 1 0 \"t", "ct 0 0 1 0 \"t", "ck 0 0 1 0 \"t", "cz 0 0 1 0 \"t", "c2 0 0 1 0 \"t",
        "ch 0 0 1 0 \"t"}},
      {"no direction",
       [](TJGdata& g) { g.S_Text(0, 0, 0, 0, 0, u"a"), g.S_Text(0, 0, 0, 5e-11, -5e-11, u"a"); },
       {}},
      {"short direction",
       [](TJGdata& g) { g.S_Text(0, 0, 0, 0, 1e-9, u"a"); },
       {"ch 0 0 0 1E-9 \"a"}},
      {"invisible text",
       [](TJGdata& g) {
         // U+3000 is the full-width space; a text of nothing but white space, this one included,
         // is not sent. In a dimension, a blank text is replaced by the measured length instead.
         g.S_Text(0, 0, 0, 1, 0, u"\u3000\u3000\u3000"), g.S_Text(0, 0, 0, 1, 0, u" \t");
       },
       {}},
      {"text kept as given",
       [](TJGdata& g) { g.S_Text(0, 0, 0, 1, 0, u" a "); },
       {"ch 0 0 1 0 \" a "}},
      {"dimension with its length",
       [](TJGdata& g) { g.S_Dim(0, 0, 3, 4, 0, 1, 10, 0, u""); },
       {"msg", "0 0 3 4", "cs 0 1 10 0 \"5"}},
      {"dimension length to 1e-10",
       [](TJGdata& g) { g.S_Dim(0, 0, 0.1, 0.2, 0, 0, 1, 0, u" "); },
       {"msg", "0 0 0.1 0.2", "cs 0 0 1 0 \"0.2236067977"}},
      {"dimension with text",
       [](TJGdata& g) { g.S_Dim(0, 0, 3, 4, 0, 1, 10, 0, u"5 m"); },
       {"msg", "0 0 3 4", "cs 0 1 10 0 \"5 m"}},
      {"dimension without length", [](TJGdata& g) { g.S_Dim(1, 1, 1, 1, 0, 1, 10, 0, u"x"); }, {}},
      {"dimension without text direction",
       [](TJGdata& g) { g.S_Dim(0, 0, 3, 4, 0, 1, 0, 0, u"x"); },
       {}},
  });
}

TEST(WriterEntity, Solids) {
  // In a four-point solid, two neighbouring corners that coincide leave a triangle, which is sent
  // with three points. Opposite corners that coincide (P1 = P3 or P2 = P4) leave no area, so
  // nothing is sent. The triangle is tested again: with P1 = P2 and P3 = P4 it collapses too.
  RunCases({
      {"two points",
       [](TJGdata& g) { g.S_Solid2(0, 0, 1, 1), g.S_Solid2(1, 1, 1, 1); },
       {"sl 0 0 1 1"}},
      {"three points", [](TJGdata& g) { g.S_Solid3(0, 0, 1, 0, 0, 1); }, {"sl 0 0 1 0 0 1"}},
      {"three points, two matching",
       [](TJGdata& g) {
         g.S_Solid3(0, 0, 0, 0, 0, 1), g.S_Solid3(0, 0, 1, 0, 1, 0), g.S_Solid3(0, 1, 1, 0, 0, 1);
       },
       {}},
      {"four points",
       [](TJGdata& g) { g.S_Solid4(0, 0, 1, 0, 1, 1, 0, 1); },
       {"sl 0 0 1 0 1 1 0 1"}},
      // P1..P4 = (0,0) (1,0) (1,1) (0,1) with one corner moved onto another.
      {"P1=P2 keeps P1 P3 P4",
       [](TJGdata& g) { g.S_Solid4(0, 0, 0, 0, 1, 1, 0, 1); },
       {"sl 0 0 1 1 0 1"}},
      {"P3=P1 sends nothing", [](TJGdata& g) { g.S_Solid4(0, 0, 1, 0, 0, 0, 0, 1); }, {}},
      {"P4=P1 keeps P1 P2 P3",
       [](TJGdata& g) { g.S_Solid4(0, 0, 1, 0, 1, 1, 0, 0); },
       {"sl 0 0 1 0 1 1"}},
      {"P3=P2 keeps P1 P2 P4",
       [](TJGdata& g) { g.S_Solid4(0, 0, 1, 0, 1, 0, 0, 1); },
       {"sl 0 0 1 0 0 1"}},
      {"P4=P2 sends nothing", [](TJGdata& g) { g.S_Solid4(0, 0, 1, 0, 1, 1, 1, 0); }, {}},
      {"P4=P3 keeps P1 P2 P3",
       [](TJGdata& g) { g.S_Solid4(0, 0, 1, 0, 1, 1, 1, 1); },
       {"sl 0 0 1 0 1 1"}},
      {"reduced solid still tested", [](TJGdata& g) { g.S_Solid4(0, 0, 0, 0, 1, 1, 1, 1); }, {}},
      {"circular solid codes",
       [](TJGdata& g) {
         // Only 100, 5, 0 and -1 pass for this solid; 1 and 4 send nothing. The second kind,
         // S_SolidD, takes 100 and 0 alone.
         for (int cod : {100, 5, 0, -1, 1, 4}) g.S_SolidC(1, 2, 3, 1, 0, 0.5, 6.25, cod);
       },
       {"sc 1 2 3 1 0 0.5 6.25 100", "sc 1 2 3 1 0 0.5 6.25 5", "sc 1 2 3 1 0 0.5 6.25 0",
        "sc 1 2 3 1 0 0.5 6.25 -1"}},
      {"second circular solid codes",
       [](TJGdata& g) {
         for (int cod : {100, 5, 0, -1}) g.S_SolidD(1, 2, 3, 0.5, 30, 0, 1, cod);
       },
       {"se 1 2 3 0.5 30 0 1 100", "se 1 2 3 0.5 30 0 1 0"}},
      {"circular solids without radius or flatness",
       [](TJGdata& g) {
         g.S_SolidC(0, 0, 0, 1, 0, 0, 1, 0), g.S_SolidC(0, 0, 1, 0, 0, 0, 1, 0),
             g.S_SolidD(0, 0, -1, 1, 0, 0, 1, 0), g.S_SolidD(0, 0, 1, 5e-11, 0, 0, 1, 0);
       },
       {}},
      {"rings",
       [](TJGdata& g) {
         g.S_SolidO(0, 0, 10, 1, 0, 0, 1, 9.9), g.S_SolidG(0, 0, 10, -1, 5, 0, 1, 2);
       },
       {"so 0 0 10 1 0 0 1 9.9", "sg 0 0 10 -1 5 0 1 2"}},
      {"rings without width",
       [](TJGdata& g) {
         // The last argument is the inner radius, which must lie above 0 and below the outer one.
         // The cases are an inner radius equal to the outer, larger than it and 0, then a flatness
         // of 0, then an outer radius of 0.
         g.S_SolidO(0, 0, 10, 1, 0, 0, 1, 10), g.S_SolidG(0, 0, 10, 1, 0, 0, 1, 11),
             g.S_SolidO(0, 0, 10, 1, 0, 0, 1, 0), g.S_SolidG(0, 0, 10, 0, 0, 0, 1, 5),
             g.S_SolidO(0, 0, 0, 1, 0, 0, 1, -1);
       },
       {}},
      // Here r - ri is exact: a width of the double 1e-10 lies above the tolerance.
      {"ring width at the tolerance",
       [](TJGdata& g) {
         g.S_SolidO(0, 0, 2 * kTolD, 1, 0, 0, 1, kTolD);
         // One step more on the inner radius makes the width slightly less than 1e-10, so only the
         // line before this one is sent.
         g.S_SolidO(0, 0, 2 * kTolD, 1, 0, 0, 1, std::nextafter(kTolD, 1.0));
       },
       {"so 0 0 2E-10 1 0 0 1 1E-10"}},
  });
}

TEST(WriterEntity, Polylines) {
  RunCases({
      {"bracket",
       [](TJGdata& g) { g.S_PLineStart(), g.S_Line(0, 0, 1, 0), g.S_PLineEnd(); },
       {"pl", "0 0 1 0", "#"}},
      {"nothing collected", [](TJGdata& g) { g.S_PLine(); }, {}},
      {"one segment is a plain line",
       [](TJGdata& g) { g.S_PLineSet(0, 0, 1, 0), g.S_PLine(); },
       {"0 0 1 0"}},
      {"segment without length dropped",
       [](TJGdata& g) {
         // The middle segment is collected and counted but skipped when sent. The count of
         // collected segments decides on the pl and # bracket, which is why two segments without
         // length still give an empty bracket.
         g.S_PLineSet(0, 0, 1, 0), g.S_PLineSet(1, 0, 1, 0), g.S_PLineSet(1, 0, 1, 1);
         g.S_PLine();
       },
       {"pl", "0 0 1 0", "1 0 1 1", "#"}},
      {"all without length",
       [](TJGdata& g) { g.S_PLineSet(0, 0, 0, 0), g.S_PLineSet(1, 1, 1, 1), g.S_PLine(); },
       {"pl", "#"}},
      {"sent twice without reset",
       [](TJGdata& g) {
         g.S_PLineSet(0, 0, 1, 0), g.S_PLineSet(1, 0, 2, 0), g.S_PLine(), g.S_PLine();
       },
       {"pl", "0 0 1 0", "1 0 2 0", "#", "pl", "0 0 1 0", "1 0 2 0", "#"}},
      {"reset between polylines",
       [](TJGdata& g) {
         // S_PLine leaves the collected segments in place, so the reset is needed before the next
         // polyline; otherwise the segment from (5,5) would be added to the two already sent.
         g.S_PLineSet(0, 0, 1, 0), g.S_PLineSet(1, 0, 2, 0), g.S_PLine(), g.S_PLineReset();
         g.S_PLineSet(5, 5, 6, 6), g.S_PLine(), g.S_PLineReset(), g.S_PLine();
       },
       {"pl", "0 0 1 0", "1 0 2 0", "#", "5 5 6 6"}},
  });
  TJGdata g;
  for (int i = 1; i <= 3; ++i) {
    g.S_PLineSet(i, 0, i + 1, 0);
    EXPECT_EQ(g.t_PLineN, i);
    EXPECT_EQ(g.t_PLine.size(), static_cast<std::size_t>(i));  // one entry per segment
  }
  g.S_PLine();
  EXPECT_EQ(g.t_PLineN, 3);
  g.S_PLineReset();
  EXPECT_EQ(g.t_PLineN, 0);
  EXPECT_EQ(g.t_PLine.capacity(), 0u);
}

// A NaN or infinite number would reach the host as "NAN" or "INF": the command is dropped.
TEST(WriterEntity, NonFiniteNumbersDropTheCommand) {
  // Each call puts the bad value into a different place, coordinates, sizes, angles and
  // directions, with the other arguments valid, so nothing else can be the reason for dropping the
  // command.
  for (double bad : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(bad);
    TJGdata g;
    g.S_Init();
    g.S_Line(bad, 0, 1, 1);
    g.S_Line(0, 0, 1, bad);
    g.S_Ten(0, bad);
    g.S_Mark(0, 0, bad, 0, 1);
    g.S_Mark(0, 0, 1, bad, 1);
    g.S_Circle(0, 0, bad);
    g.S_Circle(bad, 0, 1);
    g.S_Arc(0, 0, 1, 0, bad, 1, 0);
    g.S_Arc(0, 0, 1, 0, 1, bad, 0);
    g.S_Text(0, bad, 0, 1, 0, u"a");
    g.S_Text(0, 0, 0, bad, 0, u"a");
    g.S_Dim(0, 0, bad, 1, 0, 0, 1, 0, u"");
    g.S_Dim(0, 0, 1, 1, 0, bad, 1, 0, u"x");
    g.S_Solid2(0, 0, bad, 1);
    g.S_Solid3(0, 0, 1, 0, bad, 1);
    g.S_Solid4(0, 0, 1, 0, 1, 1, 0, bad);
    g.S_SolidC(0, 0, 1, 1, bad, 0, 1, 0);
    g.S_SolidD(0, 0, 1, 1, 0, 0, bad, 0);
    g.S_SolidO(0, 0, bad, 1, 0, 0, 1, 0.5);
    g.S_SolidG(0, 0, 1, 1, 0, 0, 1, bad);
    // The bad segment is still collected, which makes two, so the good one is sent inside pl and
    // #. Had it been refused on collection, the single segment left would have gone out as a plain
    // line.
    g.S_PLineSet(0, 0, bad, 0), g.S_PLineSet(0, 0, 1, 0), g.S_PLine();
    EXPECT_EQ(Sent(g), (Lines{"pl", "0 0 1 0", "#"}));
  }
}

// The rounded length of a long dimension line; a length beyond the range of a double
// would be "INF", so that dimension is dropped.
TEST(WriterEntity, DimensionLengthOfHugeLines) {
  TJGdata g;
  g.S_Dim(0, 0, 3e150, 4e150, 0, 0, 1, 0, u"");
  // ASSERT rather than EXPECT, because the next check reads the third entry and makes sense only
  // if the whole dimension was buffered.
  ASSERT_EQ(g.t_MemN, 3);
  EXPECT_EQ(U8(g.t_Mem[2]), "cs 0 0 1 0 \"5E150");
  // The length would be 2e308, above the largest double of about 1.8e308. None of the three lines
  // of the dimension is sent, so the count stays at 3 and no lone msg is left in the buffer.
  g.S_Dim(-1e308, 0, 1e308, 0, 0, 0, 1, 0, u"");
  EXPECT_EQ(g.t_MemN, 3);
}

}  // namespace
}  // namespace JwwGaibu
