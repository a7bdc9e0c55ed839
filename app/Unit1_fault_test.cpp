// The settings file and a whole confirmed run when writing fails: no message, and each
// file is either complete or gone (left as it was only where it cannot even be deleted),
// so that the next start falls back to the defaults rather than to half a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/Unit1_headless.h"
#include "util/MyFunc.h"
#include "util/platform.h"
#include "util/platform_testing.h"
#include "util/testing_files.h"

namespace Unit1 {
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

constexpr const char* kOldSettings =
    "\xEF\xBB\xBF"
    "120\r\n80\r\n2\r\n3\r\n25\r\n1\r\n2.5\r\n";
constexpr const char* kExchange = "ci 0 0 5\r\nci 20 0 5\r\n";

class SettingsFault : public ::testing::Test {
 protected:
  // What the dialog shows at the next start: position, then width and spacing texts.
  std::vector<std::u16string> NextStart() {
    THeadlessView v;
    TForm1 f(v, exe_.u16string());
    f.FormShow();
    std::vector<std::u16string> shown{MyFunc::IntToText(v.left), MyFunc::IntToText(v.top),
                                      f.Edit1.Text, f.Edit2.Text};
    f.Button2Click();
    f.FormClose();
    return shown;
  }

  ScratchDir scratch_{"t572_ufault"};
  const fs::path dir_ = scratch_.path();
  fs::path exe_ = dir_ / "t572.exe";
  const fs::path dat_ = dir_ / "t572.dat", temp_ = dir_ / "JWC_TEMP.TXT";
};

const std::vector<std::u16string> kDefaultsShown{u"50", u"50", u"0", u"10"};

// A save that fails, however it fails, leaves no settings file (the next start shows the
// defaults) and shows no message.
TEST_F(SettingsFault, FailedSaveDeletesTheOldFile) {
  const auto injected = [](WriteFault fault) {
    return [fault](TForm1& f) {
      ScopedWriteFault inject(fault);
      f.SaveDatFile();
    };
  };
  const struct {
    const char* name;
    std::function<void(TForm1&)> save;
  } cases[] = {
      {"open fails", injected(WriteFault::OpenFails)},
      {"write fails halfway", injected(WriteFault::WriteFailsHalfway)},
      {"rename fails", injected(WriteFault::RenameFails)},
      // A disk that is full for real (files limited to 8 bytes): the write fails part-way.
      {"disk full",
       [](TForm1& f) {
         FileSizeLimit limit(8);
         ASSERT_TRUE(limit.ok());
         f.SaveDatFile();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(dat_, kOldSettings);
    THeadlessView v;
    TForm1 f(v, exe_.u16string());
    f.FormShow();
    ASSERT_EQ(f.Edit2.Text, u"2.5");
    c.save(f);
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{});
    EXPECT_TRUE(v.messages.empty());
    f.Button2Click();
    f.FormClose();
    EXPECT_EQ(NextStart(), kDefaultsShown);
  }
}

TEST_F(SettingsFault, FolderInPlaceOfTheFileIsLeftAlone) {
  fs::create_directory(dat_);
  THeadlessView v;
  TForm1 f(v, exe_.u16string());
  f.FormShow();
  f.SaveDatFile();
  EXPECT_TRUE(fs::is_directory(dat_));
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"t572.dat"});
  EXPECT_TRUE(v.messages.empty());
  f.Button2Click();
  f.FormClose();
  EXPECT_EQ(NextStart(), kDefaultsShown);
}

TEST_F(SettingsFault, MissingFolderCreatesNothing) {
  exe_ = dir_ / "gone" / "t572.exe";
  THeadlessView v;
  TForm1 f(v, exe_.u16string());
  f.FormShow();
  f.SaveDatFile();
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
  EXPECT_TRUE(v.messages.empty());
}

TEST_F(SettingsFault, ReadOnlyFolderKeepsTheOldFileWhole) {
  if (!PermissionsBite(dir_)) GTEST_SKIP() << "running as root: a read-only folder stops no write";
  WriteAll(dat_, kOldSettings);
  THeadlessView v;
  TForm1 f(v, exe_.u16string());
  f.FormShow();
  f.Edit2.Text = u"7";
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  f.Button1Click();
  f.FormClose();
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(ReadAll(dat_), kOldSettings);
  EXPECT_TRUE(v.messages.empty());
}

// A confirmed run whose writes all fail: the host finds no answer rather than its own
// selection taken for one, and the settings fall back to the defaults.
TEST_F(SettingsFault, ConfirmedRunWithFailingWritesLeavesNeitherFile) {
  for (WriteFault fault :
       {WriteFault::OpenFails, WriteFault::WriteFailsHalfway, WriteFault::RenameFails}) {
    SCOPED_TRACE(static_cast<int>(fault));
    WriteAll(dat_, kOldSettings);
    WriteAll(temp_, kExchange);
    THeadlessView v;
    TForm1 f(v, exe_.u16string());
    f.FormShow();
    f.Button1Click();
    ASSERT_EQ(v.closes, 1);
    {
      ScopedWriteFault inject(fault);
      f.FormClose();
    }
    EXPECT_EQ(f.JG, nullptr);
    EXPECT_TRUE(v.messages.empty());
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{});
  }
  // The same run without a fault writes both files whole.
  WriteAll(temp_, kExchange);
  THeadlessView v;
  TForm1 f(v, exe_.u16string());
  f.FormShow();
  f.Button1Click();
  f.FormClose();
  const std::string answer = ReadAll(temp_);
  EXPECT_TRUE(answer.starts_with("lg0\r\nly0\r\nlc1\r\nlt1\r\n5 ")) << answer;
  EXPECT_TRUE(answer.ends_with("\r\n"));
  EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), 5);
  EXPECT_EQ(ReadAll(dat_),
            "\xEF\xBB\xBF"
            "50\r\n50\r\n0\r\n0\r\n0\r\n0\r\n10\r\n");
}

}  // namespace
}  // namespace Unit1
