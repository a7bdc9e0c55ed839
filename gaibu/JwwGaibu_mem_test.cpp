// The command buffer's compact lines: every kind of line reads and writes back exactly
// as a plain list of texts would hold it.
#include "gaibu/JwwGaibu_mem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_format.h"
#include "util/MyFunc.h"
#include "util/platform.h"
#include "util/platform_testing.h"
#include "util/testing_files.h"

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

  const TestFiles::ScratchDir scratch("t572_mem");
  const fs::path dir = scratch.path();
  for (const bool utf8 : {false, true}) {
    g.MojiCode = utf8;
    ASSERT_TRUE(g.SaveTempFile((dir / "JWC_TEMP.TXT").u16string()));
    std::ifstream in(dir / "JWC_TEMP.TXT", std::ios::binary);
    std::ostringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), Platform::EncodeLines(want, static_cast<int>(want.size()), utf8)) << utf8;
  }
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

// Blocks filled slot after slot with records of one length keep no table of offsets until
// a record breaks the pattern; whatever the order of sets, resizes and copies, the lines
// must read as a plain list holding the same texts.
// A budget for the records in memory, for the life of the object.
class ScopedBudget {
 public:
  explicit ScopedBudget(std::size_t bytes) { SetMemLinesBudget(bytes); }
  ~ScopedBudget() { SetMemLinesBudget(0); }
  ScopedBudget(const ScopedBudget&) = delete;
  ScopedBudget& operator=(const ScopedBudget&) = delete;
};

// With the usual budget, and with one so small that every block but the one being written
// is set aside in the scratch file and read back for every line read or set again.
class MemLinesBudget : public ::testing::TestWithParam<std::size_t> {
 protected:
  ScopedBudget budget_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Budgets, MemLinesBudget, ::testing::Values(0, 1), [](const auto& info) {
  return std::string(info.param == 0 ? "Usual" : "EverythingAside");
});

TEST_P(MemLinesBudget, AnyOrderOfSetsResizesAndCopiesReadsAsAPlainList) {
  std::mt19937 rnd(572);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
  TMemLines mem;
  Lines want;
  auto set = [&](std::size_t i) {
    if (i >= want.size()) {
      want.resize(i + 1);
      mem.resize(i + 1);
    }
    const int kind = pick(0, 9);
    if (kind < 6) {  // mostly numbers, mostly four of them without a keyword
      const std::u16string keyword = kind < 4 ? u"" : kind == 4 ? u"ci" : u"pt";
      const int n = kind < 5 ? 4 : pick(0, 7);
      double v[8];
      for (int k = 0; k < n; ++k) v[k] = pick(-100000, 100000) / 64.0;
      mem.SetNumbers(i, keyword, v, n);
      std::u16string line;
      Format::AppendNumbersLine(line, keyword, v, n);
      want[i] = line;
    } else {
      const std::u16string line = kind < 9 ? u"lc" + std::u16string(pick(0, 3), u'7')
                                           : std::u16string(pick(1, 5), u'\u58c1');
      mem.Set(i, line);
      want[i] = line;
    }
  };
  for (int round = 0; round < 120; ++round) {
    switch (pick(0, 5)) {
      case 0:
      case 1:  // a run appended in order
        for (int n = pick(1, 1500); n > 0; --n) set(want.size());
        break;
      case 2:  // a slot set again
        if (!want.empty())
          set(static_cast<std::size_t>(pick(0, static_cast<int>(want.size()) - 1)));
        break;
      case 3: {  // shrunk, perhaps grown again with empty slots
        const std::size_t n = static_cast<std::size_t>(pick(0, static_cast<int>(want.size())));
        mem.resize(n);
        want.resize(n);
        if (pick(0, 1)) {
          const std::size_t m = n + static_cast<std::size_t>(pick(0, 1500));
          mem.resize(m);
          want.resize(m);
        }
        break;
      }
      case 4: {  // a copy carries on in place of the original
        TMemLines copy = mem;
        mem = std::move(copy);
        break;
      }
      default:  // a slot past the end
        set(want.size() + static_cast<std::size_t>(pick(0, 1100)));
        break;
    }
    ASSERT_EQ(mem.size(), want.size()) << round;
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(mem[i], want[i]) << round << " " << i;
    std::string bytes;
    for (std::size_t i = 0; i < want.size(); ++i) {
      bytes.clear();
      if (mem.AppendAsciiTo(i, bytes)) {
        ASSERT_EQ(Platform::Utf8ToUtf16(bytes), want[i]) << i;
      }
    }
  }
}

// The bytes a buffer of many lines is saved as, the lines read back one by one, or "" when
// SaveTempFile reports a failure (then no file may be there).
struct Saved {
  bool written;
  std::string bytes;
  bool fileLeft;
};

Saved SaveLines(TJGdata& g, const fs::path& dir) {
  const fs::path file = dir / "JWC_TEMP.TXT";
  TestFiles::WriteAll(file, "the host's file before\r\n");
  const bool written = g.SaveTempFile(file.u16string());
  return {written, written ? TestFiles::ReadAll(file) : "", fs::exists(file)};
}

TEST_P(MemLinesBudget, ALargeBufferSavesAsAPlainListWouldBe) {
  TJGdata g;
  Lines want;
  for (int i = 0; i < 20000; ++i) {
    if (i % 997 == 0) {
      const std::u16string text = u"h#\u58c1 " + MyFunc::IntToText(i);
      g.SendMem(text);
      want.push_back(text);
    }
    const double v[4] = {i / 3.0, -i * 1e-5, 1e6 + i, 0.1 * i};
    g.S_Line(v[0], v[1], v[2], v[3]);
    std::u16string line;
    Format::AppendNumbersLine(line, u"", v, 4);
    want.push_back(line);
  }
  const TestFiles::ScratchDir scratch("t572_mem_save");
  for (const bool utf8 : {false, true}) {
    g.MojiCode = utf8;
    const Saved saved = SaveLines(g, scratch.path());
    ASSERT_TRUE(saved.written) << utf8;
    EXPECT_EQ(saved.bytes, Platform::EncodeLines(want, static_cast<int>(want.size()), utf8));
  }
  const TMemLines copy = g.t_Mem;
  EXPECT_EQ(copy, g.t_Mem);
  EXPECT_EQ(Lines(copy.begin(), copy.begin() + g.t_MemN), want);
}

// Where the scratch file cannot be made or written, the lines stay in memory and nothing is
// lost; where what was set aside cannot be read back, the answer is not written: a partial
// answer must never reach the host, and the file that was there is removed, as for any
// failed write.
TEST(MemLinesAside, AScratchFileThatFailsNeverGivesAPartialAnswer) {
  using Platform::Testing::ScopedWriteFault;
  using Platform::Testing::WriteFault;
  const ScopedBudget budget(1);
  const TestFiles::ScratchDir scratch("t572_mem_fault");
  struct Case {
    const char* name;
    WriteFault fault;
    int times;
    bool sendAgain;  // a slot set aside is sent again: its block is read back
    bool written;
  };
  const Case cases[] = {
      {"no scratch file to be had", WriteFault::ScratchOpenFails, Platform::Testing::kEveryTime,
       false, true},
      {"the disk fills while setting aside", WriteFault::ScratchWriteFails, 1, false, true},
      {"nothing reads back", WriteFault::ScratchReadFails, Platform::Testing::kEveryTime, false,
       false},
      {"one block does not read back", WriteFault::ScratchReadFails, 1, false, false},
      {"a block sent to again does not read back", WriteFault::ScratchReadFails, 1, true, false},
  };
  for (const Case& c : cases) {
    TJGdata g;
    Lines want;
    std::unique_ptr<ScopedWriteFault> fault;
    // Faults in setting aside strike while sending; faults in reading back, after.
    const bool reading = c.fault == WriteFault::ScratchReadFails;
    if (!reading) fault = std::make_unique<ScopedWriteFault>(c.fault, c.times);
    for (int i = 0; i < 5000; ++i) {
      g.S_Line(i, 1, 2, 3);
      want.push_back(MyFunc::IntToText(i) + u" 1 2 3");
    }
    if (reading) fault = std::make_unique<ScopedWriteFault>(c.fault, c.times);
    if (c.sendAgain) {
      g.t_MemN = 10;
      g.SendMem(u"bz");
      want[10] = u"bz";
      g.t_MemN = 5000;
    }
    const Saved saved = SaveLines(g, scratch.path());
    fault.reset();
    EXPECT_EQ(saved.written, c.written) << c.name;
    if (c.written) {
      EXPECT_EQ(saved.bytes, Platform::EncodeLines(want, 5000, false)) << c.name;
    } else {
      EXPECT_FALSE(saved.fileLeft) << c.name;
    }
  }
}

}  // namespace
}  // namespace JwwGaibu
