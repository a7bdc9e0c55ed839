// The transform run as the host runs it: the line cmd is given, the parameters and the
// folder a transform sees, and the exit status of every way a transform can fail to do
// its part. Natively with --exec; tests/wine/test_play.py does the same through cmd.
#include "tools/jwhost/jwhost_process.h"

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
using jwhost::testing::Script;
using jwhost::testing::Sh;
using jwhost::testing::WriteAll;
using ::testing::HasSubstr;
using ::testing::Not;

// cmd reads the batch file and its parameters from %JWHOST_RUN%: quoted where cmd would
// split or act on them, bare otherwise; a % is left for the single expansion.
TEST(CmdLineFor, QuotesWhatCmdWouldReadAsItsOwn) {
  const struct {
    std::vector<std::string> params;
    const char* run;
  } cases[] = {
      {{}, R"("C:\a b\x.bat")"},
      {{"1", "/R0:1.1"}, R"("C:\a b\x.bat" 1 /R0:1.1)"},
      {{"a b", "a\tb"}, "\"C:\\a b\\x.bat\" \"a b\" \"a\tb\""},
      {{"a&b", "a|b", "a<b>c", "(x)", "a^b"},
       R"-("C:\a b\x.bat" "a&b" "a|b" "a<b>c" "(x)" "a^b")-"},
      {{"a,b", "a;b", "a=b"}, R"("C:\a b\x.bat" "a,b" "a;b" "a=b")"},
      {{"x%OS%y", "it's", "hi!", "日本語"}, R"("C:\a b\x.bat" x%OS%y it's hi! 日本語)"},
  };
  for (const auto& c : cases) {
    const jwhost::CmdLine line = jwhost::CmdLineFor(R"(C:\a b\x.bat)", c.params);
    EXPECT_EQ(line.run, c.run);
    EXPECT_EQ(line.args, "/s /c %JWHOST_RUN%");  // no quote: Wine's loader would escape it
  }
  for (const char* p : {"say \"hi\"", "a\r\nb"}) EXPECT_THAT(jwhost::ParameterProblem(p), Not(""));
  for (const char* p : {"a|b", "x%OS%y", "日本語", "a b"})
    EXPECT_EQ(jwhost::ParameterProblem(p), "");
}

// Of several statuses, the worse one is the run's, in the order --help gives.
TEST(Status, WorseInTheOrderDocumented) {
  using jwhost::Status;
  const Status order[] = {Status::kNotStarted,  Status::kLateWrite, Status::kNoAnswer,
                          Status::kFailed,      Status::kMisread,   Status::kRoundBound,
                          Status::kNotModelled, Status::kRefused,   Status::kFileError,
                          Status::kUsage,       Status::kDone};
  for (std::size_t i = 0; i < std::size(order); ++i)
    for (std::size_t j = i + 1; j < std::size(order); ++j) {
      EXPECT_EQ(jwhost::Worse(order[i], order[j]), order[i]) << i << " " << j;
      EXPECT_EQ(jwhost::Worse(order[j], order[i]), order[i]) << i << " " << j;
    }
}

class Process : public ::testing::Test {
 protected:
  fs::path dir, full;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          (std::string("jwhost_process_") + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    full = dir / "full.txt";
    WriteAll(full, "lg0\r\nly0\r\n#\r\nci 0 0 5\r\n");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // jwhost play in folder; its exit status, stdout in out and stderr in err.
  int Play(const fs::path& folder, const fs::path& bat, const std::string& args,
           const fs::path& exec, std::string& out, std::string& err) {
    const int rc = Sh("cd " + Q(folder) + " && " + std::string(JWHOST_EXE) + " play --bat " +
                      Q(bat) + " " + Q(full) + " -o " + Q(dir / "after.txt") + args + " --exec " +
                      Q(exec) + " >" + Q(dir / "out.txt") + " 2>" + Q(dir / "err.txt"));
    out = ReadAll(dir / "out.txt");
    err = ReadAll(dir / "err.txt");
    return rc;
  }
};

// A menu item and two options: %1 is the item, %2 the first option, %3 the second after
// its prefix "/P:".
const std::string kMenuBat =
    Crlf({"@REM parameters", "REM #jww", "REM #cd", "REM #h4", "REM #hm |one|two|", "REM #:1",
          "REM #c first/_", "REM #c second/_/P:", "REM #e"});

// Every folder name and parameter reaches the transform exactly, one argument each, and
// the transform runs in the batch file's folder; a double quote is refused before the run.
TEST_F(Process, ParametersAndFoldersArriveExactly) {
  const struct {
    const char* folder;
    std::vector<std::string> options;
    const char* args;  // one [argument] a line; nullptr: refused with status 2
  } cases[] = {
      {"plain", {"5", "6"}, "[1]\n[5]\n[/P:6]\n"},
      {"a b", {"a b", "c d"}, "[1]\n[a b]\n[/P:c d]\n"},
      {"a&b", {"a&b", "x|y"}, "[1]\n[a&b]\n[/P:x|y]\n"},
      {"(x) y", {"(x)", "a^b<c>d"}, "[1]\n[(x)]\n[/P:a^b<c>d]\n"},
      {"100%", {"x%OS%y", "%1"}, "[1]\n[x%OS%y]\n[/P:%1]\n"},
      {"it's", {"it's", "a'b"}, "[1]\n[it's]\n[/P:a'b]\n"},
      {"wow!", {"hi!", "!OS!"}, "[1]\n[hi!]\n[/P:!OS!]\n"},
      {"a|b", {"a;b", "c=d,e"}, "[1]\n[a;b]\n[/P:c=d,e]\n"},
      {"日本語 ソフト", {"日本語", "表示ソフト"}, "[1]\n[日本語]\n[/P:表示ソフト]\n"},
      {"blank", {"", "6"}, "[1]\n[/P:6]\n"},  // a blank option sends no parameter
      {"quote", {"say \"hi\"", "6"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = dir / c.folder;
    fs::create_directories(folder);
    WriteAll(folder / "t.bat", kMenuBat);
    const fs::path prog = Script(folder / "t.sh",
                                 "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > args.txt\n"
                                 "(cd \"$(dirname \"$0\")\" && pwd -P) > dp0.txt\n"
                                 "pwd -P > cwd.txt\n"
                                 "printf 'h#ok\\r\\n' > JWC_TEMP.TXT\n");
    std::string args = " --menu 1";
    for (const auto& o : c.options) args += " --option " + Q(o);
    std::string out, err;
    const int rc = Play(folder, folder / "t.bat", args, prog, out, err);
    if (c.args == nullptr) {
      EXPECT_EQ(rc, jwhost::Code(jwhost::Status::kUsage)) << err;
      EXPECT_THAT(err, HasSubstr("holds a double quote"));
      EXPECT_FALSE(fs::exists(folder / "args.txt"));
      continue;
    }
    EXPECT_EQ(rc, 0) << err;
    EXPECT_EQ(ReadAll(folder / "args.txt"), c.args);
    const std::string here = fs::canonical(folder).string() + "\n";
    EXPECT_EQ(ReadAll(folder / "dp0.txt"), here);
    EXPECT_EQ(ReadAll(folder / "cwd.txt"), here);
    EXPECT_THAT(out, HasSubstr("message: ok"));
  }
}

// Every way a transform can fail to do its part: its own exit status and sentence. A
// transform that ends non-zero still has its answer read, as the host reads it.
TEST_F(Process, TransformFailuresHaveTheirStatus) {
  const fs::path folder = dir / "t";
  fs::create_directories(folder);
  const fs::path bat = folder / "t.bat";
  WriteAll(bat, Crlf({"REM #jww", "REM #cd", "REM #h4", "REM #e"}));
  WriteAll(folder / "plain.txt", "not a program\n");
  fs::permissions(folder / "plain.txt", fs::perms::owner_exec, fs::perm_options::add);
  WriteAll(folder / "noexec.sh", "#!/bin/sh\nexit 0\n");
  const struct {
    const char* what;
    fs::path bat;
    fs::path prog;
    const char* body;  // the script's, when prog is one
    jwhost::Status status;
    std::vector<const char*> said;  // on stderr
    const char* shown;              // on stdout, nullptr for nothing in particular
  } cases[] = {
      {"missing program",
       bat,
       folder / "nothere",
       nullptr,
       jwhost::Status::kNotStarted,
       {"cannot be started: the program", "does not exist"},
       nullptr},
      {"not executable",
       bat,
       folder / "noexec.sh",
       nullptr,
       jwhost::Status::kNotStarted,
       {"is not executable"},
       nullptr},
      {"not a program",
       bat,
       folder / "plain.txt",
       nullptr,
       jwhost::Status::kNotStarted,
       {"cannot be started: cannot start", "plain.txt: Exec format error"},
       nullptr},
      {"missing batch file",
       folder / "nothere.bat",
       folder / "ok.sh",
       "printf 'h#ok\\r\\n' > JWC_TEMP.TXT\n",
       jwhost::Status::kNotStarted,
       {"cannot read the batch file", "the host cannot start it"},
       nullptr},
      {"exits non-zero",
       bat,
       folder / "fails.sh",
       "printf 'h#drawn anyway\\r\\n' > JWC_TEMP.TXT\nexit 3\n",
       jwhost::Status::kFailed,
       {"ended with exit status 3"},
       "message: drawn anyway"},
      {"writes nothing",
       bat,
       folder / "idle.sh",
       "exit 0\n",
       jwhost::Status::kNoAnswer,
       {"JWC_TEMP.TXT is unchanged after the run"},
       nullptr},
      {"fails and writes nothing",
       bat,
       folder / "idle2.sh",
       "exit 2\n",
       jwhost::Status::kNoAnswer,
       {"ended with exit status 2", "JWC_TEMP.TXT is unchanged after the run"},
       nullptr},
      {"removes the file",
       bat,
       folder / "rm.sh",
       "rm JWC_TEMP.TXT\n",
       jwhost::Status::kNoAnswer,
       {"JWC_TEMP.TXT is gone after the run"},
       nullptr},
      {"writes after the host read",
       bat,
       LATE_WRITER_EXE,
       nullptr,
       jwhost::Status::kLateWrite,
       {"rewritten after the transform had ended"},
       "message: first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.body != nullptr) Script(c.prog, c.body);
    std::string out, err;
    EXPECT_EQ(Play(folder, c.bat, "", c.prog, out, err), jwhost::Code(c.status)) << out << err;
    for (const char* s : c.said) EXPECT_THAT(err, HasSubstr(s));
    if (c.shown != nullptr) {
      EXPECT_THAT(out, HasSubstr(c.shown));
    }
    if (c.status == jwhost::Status::kNotStarted) {
      EXPECT_THAT(out, Not(HasSubstr("ran: ")));
    }
  }
}

}  // namespace
