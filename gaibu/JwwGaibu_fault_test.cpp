// Writing the exchange file when the file system gets in the way: the target is a folder,
// a read-only folder or file, a link, or the write fails halfway through a large answer.
// The host must find either the complete answer or no file (or, where even deleting is
// impossible, the old file untouched), and a failure is never reported as success.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "util/platform.h"
#include "util/platform_testing.h"
#include "util/testing_files.h"

namespace JwwGaibu {
namespace {

namespace fs = std::filesystem;
using Platform::Testing::ScopedWriteFault;
using Platform::Testing::WriteFault;

using TestFiles::FileSizeLimit;
using TestFiles::Listing;
using TestFiles::PermissionsBite;
using TestFiles::ReadAll;
using TestFiles::ScratchDir;
using TestFiles::WriteAll;

class ExchangeFileFault : public ::testing::Test {
 protected:
  // An answer large enough that "halfway" cuts through many lines.
  std::string FillLargeAnswer() {
    g_.S_Init();
    g_.S_LGrp(1);
    std::string expect = "lg1\r\n";
    for (int i = 0; i < 3000; ++i) {
      g_.S_Line(0, 0, i + 0.5, -i);
      expect += "0 0 " + std::to_string(i) + ".5 " + (i ? "-" : "") + std::to_string(i) + "\r\n";
    }
    return expect;
  }

  ScratchDir scratch_{"t572_fault"};
  const fs::path dir_ = scratch_.path(), target_ = dir_ / "JWC_TEMP.TXT";
  TJGdata g_;
};

TEST_F(ExchangeFileFault, HalfwayFailureOfALargeAnswerLeavesNoFile) {
  const std::string expect = FillLargeAnswer();
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8);
    g_.MojiCode = utf8;
    for (WriteFault fault :
         {WriteFault::WriteFailsHalfway, WriteFault::RenameFails, WriteFault::OpenFails}) {
      SCOPED_TRACE(static_cast<int>(fault));
      WriteAll(target_, "hq\r\n");
      {
        ScopedWriteFault inject(fault);
        EXPECT_FALSE(g_.SaveTempFile(target_.u16string()));
      }
      EXPECT_EQ(Listing(dir_), std::vector<std::string>{});
      EXPECT_EQ(g_.t_MemN, 3001);
    }
    ASSERT_TRUE(g_.SaveTempFile(target_.u16string()));
    EXPECT_EQ(ReadAll(target_), (utf8 ? "\xEF\xBB\xBF" : "") + expect);
  }
}

// A real write error part-way through an answer of several megabytes (written a piece at
// a time): nothing is left, neither the old file nor a piece of the new one.
TEST_F(ExchangeFileFault, DiskFullDuringALargeAnswerLeavesNoFile) {
  g_.S_Init();
  for (int i = 0; i < 120000; ++i) g_.S_Line(0, 0, i + 0.5, -i);
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8);
    g_.MojiCode = utf8;
    WriteAll(target_, "hq\r\n");
    {
      FileSizeLimit limit(256 * 1024);
      ASSERT_TRUE(limit.ok());
      EXPECT_FALSE(g_.SaveTempFile(target_.u16string()));
    }
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{});
  }
  ASSERT_TRUE(g_.SaveTempFile(target_.u16string()));
  EXPECT_GT(fs::file_size(target_), 2u << 20);
}

TEST_F(ExchangeFileFault, TargetThatIsAFolderIsLeftAlone) {
  g_.SendMem(u"lg0");
  fs::create_directory(target_);
  WriteAll(target_ / "inside.txt", "keep");
  EXPECT_FALSE(g_.SaveTempFile(target_.u16string()));
  ASSERT_TRUE(fs::is_directory(target_));
  EXPECT_EQ(ReadAll(target_ / "inside.txt"), "keep");
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(ExchangeFileFault, EmptyPathWritesNothing) {
  g_.SendMem(u"lg0");
  EXPECT_FALSE(g_.SaveTempFile(u""));
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{});
}

TEST_F(ExchangeFileFault, ReadOnlyFolderKeepsTheOldFileWhole) {
  if (!PermissionsBite(dir_)) GTEST_SKIP() << "running as root: a read-only folder stops no write";
  g_.SendMem(u"lg0");
  WriteAll(target_, "old\r\n");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(g_.SaveTempFile(target_.u16string()));
  fs::permissions(dir_, fs::perms::owner_all);
  // Neither replaced nor deletable: the old file stays as it was, not cut short.
  EXPECT_EQ(ReadAll(target_), "old\r\n");
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"JWC_TEMP.TXT"});
}

// A read-only file in a writable folder is refused, except where the process may write it
// anyway (root); either way the outcome reported is the outcome on disk.
TEST_F(ExchangeFileFault, ReadOnlyTargetIsReplacedWholeOrReportedFailed) {
  g_.SendMem(u"lg0");
  WriteAll(target_, "old\r\n");
  fs::permissions(target_, fs::perms::owner_read);
  const bool ok = g_.SaveTempFile(target_.u16string());
  if (ok) {
    EXPECT_EQ(ReadAll(target_), "lg0\r\n");
  } else {
    EXPECT_TRUE(!fs::exists(target_) || ReadAll(target_) == "old\r\n");
  }
  // No temporary file left behind.
  EXPECT_EQ(Listing(dir_).size(), fs::exists(target_) ? 1u : 0u);
}

TEST_F(ExchangeFileFault, LinkedTargetGetsTheAnswerAndTheLinkStays) {
  const fs::path real = dir_ / "real.txt";
  WriteAll(real, "old\r\n");
  fs::create_symlink(real, target_);
  g_.SendMem(u"lg0");
  ASSERT_TRUE(g_.SaveTempFile(target_.u16string()));
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(ReadAll(real), "lg0\r\n");
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"JWC_TEMP.TXT", "real.txt"}));
}

}  // namespace
}  // namespace JwwGaibu
