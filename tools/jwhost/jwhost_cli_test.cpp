// jwhost's command line: every command's usage errors end with status 2 and say what is
// wrong and how the command is called; every command has its help, which says what the
// overall help says of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/jwhost/jwhost_status.h"
#include "tools/jwhost/jwhost_testing.h"

namespace {

namespace fs = std::filesystem;
using jwhost::testing::Crlf;
using jwhost::testing::Q;
using jwhost::testing::ReadAll;
using jwhost::testing::Sh;
using jwhost::testing::WriteAll;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const char* const kCommandNames[] = {"play",       "host-write", "host-read", "check",
                                     "directives", "convert",    "render",    "run"};

class Cli : public ::testing::Test {
 protected:
  fs::path dir;
  std::string out, err;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          (std::string("jwhost_cli_") + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A batch file with a menu of two items, each asking for an option.
    WriteAll(dir / "t.bat",
             Crlf({"@REM menu", "REM #jww", "REM #cd", "REM #hm |one|two|", "REM #:1",
                   "REM #c first/_", "REM #:2", "REM #c second/_", "REM #e"}));
    // One selecting inside the range.
    WriteAll(dir / "h1.bat", Crlf({"REM #jww", "REM #cd", "REM #h1", "REM #e"}));
    WriteAll(dir / "full.txt", "lg0\r\nly0\r\n#\r\nci 0 0 5\r\nci 100 100 5\r\n");
    WriteAll(dir / "points.txt", "1,2\n");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // jwhost with args, in dir; its exit status, stdout in out, stderr in err.
  int Jwhost(const std::string& args) {
    const int rc =
        Sh("cd " + Q(dir) + " && " + std::string(JWHOST_EXE) + " " + args + " >out.txt 2>err.txt");
    out = ReadAll(dir / "out.txt");
    err = ReadAll(dir / "err.txt");
    return rc;
  }
};

// Per command: an unknown option, a value missing, a value its option does not take, a
// file or option missing, one argument too many, and what only the batch file shows is
// wrong. Nothing is written or run: the -o file stays absent.
TEST_F(Cli, UsageErrorsOfEveryCommand) {
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"play --bat t.bat full.txt -o after.txt --menu 1 --frob", "unknown option --frob"},
      {"play --bat t.bat full.txt -o after.txt --menu", "--menu"},
      {"play --bat t.bat full.txt -o after.txt --menu 0", "--menu needs an item number, 1 or more"},
      {"play --bat t.bat full.txt -o after.txt --menu x1",
       "--menu needs an item number, 1 or more"},
      {"play --bat t.bat full.txt -o after.txt --menu 1 --range 1,2,3",
       "--range needs X1,Y1,X2,Y2"},
      {"play --bat t.bat full.txt -o after.txt --menu 1 --point 1,2 --points points.txt",
       "--point and --points do not go together"},
      {"play --bat t.bat full.txt -o after.txt --menu 1 --points nothere.txt",
       "cannot read the points file nothere.txt"},
      {"play full.txt -o after.txt --menu 1", "--bat is required"},
      {"play --bat t.bat -o after.txt --menu 1", "full-exchange-file is required"},
      {"play --bat t.bat full.txt full.txt -o after.txt --menu 1",
       "several drawings: give --out-dir DIR"},
      {"play --bat t.bat full.txt -o after.txt --out-dir out", "--output excludes --out-dir"},
      {"play --bat t.bat full.txt -o after.txt -j 2", "--jobs requires --out-dir"},
      {"play --bat t.bat full.txt --out-dir out -j 0",
       "-j,--jobs needs a number of drawings, 1..64"},
      {"host-write --bat t.bat full.txt -o after.txt --menu 1 --option x",
       "unknown option --option"},
      {"host-write --bat t.bat full.txt --menu 1", "--output is required"},
      {"host-write --bat t.bat full.txt -o after.txt",
       "t.bat shows a menu of 2 items: give --menu N"},
      {"host-read --bat t.bat full.txt -o after.txt --menu 1", "answer-file is required"},
      {"host-read --bat t.bat full.txt a.txt -o after.txt --menu 1 --exec x",
       "unknown option --exec"},
      {"check t.bat --point 1", "--point needs X,Y"},
      {"check t.bat t.bat", "unexpected argument t.bat"},
      {"check t.bat -o after.txt", "unknown option -o"},
      {"check t.bat --menu 3", "no menu item 3"},
      {"directives after.txt", "unexpected argument after.txt"},
      {"convert full.txt", "--output is required"},
      {"convert full.txt -o after.txt --list", "unknown option --list"},
      {"render full.txt -o after.txt --width 99", "--width needs a number of pixels, 100..10000"},
      {"render full.txt -o after.txt --width 2e3", "--width needs a number of pixels, 100..10000"},
      {"render full.txt -o after.txt --title", "--title"},
      {"render full.txt -o after.txt --range 0,0,1,1", "--range requires --bat"},
      {"render full.txt a.txt b.txt -o after.txt", "unexpected argument b.txt"},
      {"render full.txt -o after.txt --svg x.svg", "unknown option --svg"},
      {"run after.txt --col 266", "--col needs a list index 0..265"},
      {"run after.txt --ltp -1", "--ltp needs a list index 0..50"},
      {"run after.txt --wid 3.5", "--wid needs a whole number"},
      {"run after.txt --dst 1,5", "--dst needs a number"},
      {"run after.txt --menu 1", "--menu requires --bat"},
      {"run after.txt -o x.txt", "unknown option -o"},
      {"run", "folder is required"},
      {"frob", "unknown command frob"},
      {"", "no command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Jwhost(c.args), jwhost::Code(jwhost::Status::kUsage));
    EXPECT_THAT(err, StartsWith(std::string("jwhost: ") + c.says));
    // How the command is called follows; without a command, the whole help.
    const std::string name = std::string(c.args).substr(0, std::string(c.args).find(' '));
    EXPECT_THAT(err,
                HasSubstr("usage:\n  jwhost " + (name == "frob" || name.empty() ? "play" : name)));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(fs::exists(dir / "after.txt"));
  }
}

// Each command's help: how it is called and what it does, word for word as the overall
// help has it, then its options; on stdout, status 0.
TEST_F(Cli, EveryCommandHasItsHelp) {
  ASSERT_EQ(Jwhost("--help"), 0) << err;
  const std::string all = out;
  EXPECT_THAT(all, HasSubstr("exit status: 0 done"));
  EXPECT_THAT(all, HasSubstr("10 the answers asked for more than 8 rounds"));
  EXPECT_THAT(all, HasSubstr("  user's part: --range X1,Y1,X2,Y2"));
  for (const char* name : kCommandNames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Jwhost(std::string(name) + " --help"), 0) << err;
    EXPECT_EQ(err, "");
    ASSERT_THAT(out, StartsWith("usage:\n  jwhost " + std::string(name)));
    // The synopsis and the explanation: up to the options, or the user's part.
    std::string block = out.substr(std::string("usage:\n").size());
    block = block.substr(0, std::min(block.find("\n\n"), block.find("  user's part:")));
    EXPECT_THAT(all, HasSubstr(block));
    EXPECT_THAT(out, HasSubstr("-h,--help"));
  }
  // The user's part where the synopsis names it, with the options it stands for.
  for (const char* name : {"host-write", "check", "render", "run"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Jwhost(std::string(name) + " -h"), 0) << err;
    EXPECT_THAT(out, HasSubstr("  user's part: --range X1,Y1,X2,Y2"));
    for (const char* option : {"--range", "--point", "--points", "--menu"})
      EXPECT_THAT(out, HasSubstr("\n  " + std::string(option) + " "));
  }
  EXPECT_EQ(Jwhost("help"), 0);
  EXPECT_EQ(out, all);
}

// Values that look like options or are blank reach the command as typed; an option given
// twice counts once, the last (the repeatable ones keep each).
TEST_F(Cli, ValuesAsTyped) {
  ASSERT_EQ(Jwhost("check t.bat --menu 2 --option -x --menu 1 --option \"\" --option --range"), 0)
      << err;
  EXPECT_THAT(out, HasSubstr("parameters: %1=1 %2=-x\n"));
  EXPECT_THAT(out, HasSubstr("note: option 2 is blank"));
  EXPECT_THAT(out, HasSubstr("note: option 3 (\"--range\") is given but not asked for"));
  ASSERT_EQ(Jwhost("host-write --bat h1.bat full.txt -o after.txt --range -10,-10,10,10"), 0)
      << err;
  EXPECT_THAT(ReadAll(dir / "after.txt"), HasSubstr("ci 0 0 5\r\n"));
  EXPECT_THAT(ReadAll(dir / "after.txt"), Not(HasSubstr("ci 100 100 5")));
}

}  // namespace
