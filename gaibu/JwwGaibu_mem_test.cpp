// The command buffer's compact lines: every kind of line reads and writes back exactly
// as a plain list of texts would hold it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_mem.h"
#include "util/MyFunc.h"
#include "util/platform.h"
#include "util/platform_testing.h"

namespace JwwGaibu {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::u16string>;

// Lines of every storage kind, each with the text it must read back as.
Lines EveryKind() {
  Lines l;
  l.push_back(u"");
  l.push_back(u"lc5");
  l.push_back(u"h#caf\u00e9 \u00ff");                       // narrow beyond ASCII
  l.push_back(u"ch 1 2 3 0 \"\u58c1 \U0001F600 \xD800 x");  // wide, with an unpaired half
  l.push_back(std::u16string(70000, u'a') + u"\u58c1");     // longer than a block keeps
  l.push_back(u"0 1");
  return l;
}

TEST(MemLines, EveryKindOfLineReadsBackAndIsWrittenAsAPlainListWouldBe) {
  TJGdata g;
  Lines want = EveryKind();
  for (const auto& s : want) g.SendMem(s);
  // Lines of numbers: kept as numbers, formatted on the way out.
  const double nums[] = {-0.0, 1e-7, 123.456, -50000.125, 1.0 / 3.0, 1e300};
  g.S_Line(nums[1], nums[2], nums[3], nums[4]);
  want.push_back(u"1E-7 123.456 -50000.125 0.333333333333333");
  g.S_Circle(nums[0], nums[5], 2.5);
  want.push_back(u"ci 0 1E300 2.5");
  g.S_Arc(1, 2, 3, 0, 90, 0.5, 30);
  want.push_back(u"ci 1 2 3 0 90 0.5 30");
  g.S_Mark(1, 2, 3, 4, 5);  // an integer among the numbers
  want.push_back(u"pt 1 2 3 4 5");
  ASSERT_EQ(g.t_MemN, static_cast<int>(want.size()));

  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(g.t_Mem[i], want[i]) << i;
  EXPECT_EQ(Lines(g.t_Mem.begin(), g.t_Mem.begin() + g.t_MemN), want);
  EXPECT_EQ(g.t_Mem[g.t_MemN], u"");  // a slot of the block never set
  const TMemLines copy = g.t_Mem;
  EXPECT_EQ(copy, g.t_Mem);

  const fs::path dir = fs::temp_directory_path() / ("t572_mem_" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const bool utf8 : {false, true}) {
    g.MojiCode = utf8;
    ASSERT_TRUE(g.SaveTempFile((dir / "JWC_TEMP.TXT").u16string()));
    std::ifstream in(dir / "JWC_TEMP.TXT", std::ios::binary);
    std::ostringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), Platform::EncodeLines(want, static_cast<int>(want.size()), utf8)) << utf8;
  }
  fs::remove_all(dir);
}

TEST(MemLines, ASlotSentAgainReadsTheNewLineAndShrinkingEmptiesSlots) {
  TJGdata g;
  for (int i = 0; i < 2500; ++i) g.S_Line(i, 0, i, 1);
  // A count lowered from outside: the next line replaces what was at its slot.
  g.t_MemN = 1200;
  g.SendMem(u"bz");
  g.S_Circle(1, 2, 3);
  EXPECT_EQ(g.t_Mem[1199], u"1199 0 1199 1");
  EXPECT_EQ(g.t_Mem[1200], u"bz");
  EXPECT_EQ(g.t_Mem[1201], u"ci 1 2 3");
  EXPECT_EQ(g.t_Mem[1202], u"1202 0 1202 1");
  EXPECT_EQ(g.t_Mem.size(), 3000u);

  g.t_Mem.resize(1100);
  g.t_Mem.resize(3000);
  EXPECT_EQ(g.t_Mem[1099], u"1099 0 1099 1");
  EXPECT_EQ(g.t_Mem[1100], u"");
  EXPECT_EQ(g.t_Mem[2400], u"");
  EXPECT_EQ(g.t_Mem.end() - g.t_Mem.begin(), 3000);
}

}  // namespace
}  // namespace JwwGaibu
