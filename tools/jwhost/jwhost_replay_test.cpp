// Replays of full exchange files the way the host runs a transform: jwhost host-write,
// the transform as a program of its own (t572's headless run, the example transform), then
// jwhost host-read. What the host drew afterwards is compared with the drawing before:
// only the selection may change, and nothing outside it may be lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "gaibu/JwwGaibu.h"
#include "tools/jwhost/jwhost_testing.h"
#include "util/platform.h"

namespace {

namespace fs = std::filesystem;
using jwhost::testing::Q;
using jwhost::testing::ReadAll;
using jwhost::testing::Script;
using jwhost::testing::Sh;
using jwhost::testing::WriteAll;

std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// One entity of a drawing: its kind and geometry (what a recolouring keeps), and its
// attributes (what it may change).
struct Ent {
  std::string shape;
  std::string attrs;
  int col = 0, lgrp = 0, lay = 0;
};

std::string AttrText(const JwwGaibu::TJwwEntAttr& a) {
  return "g" + std::to_string(a.LGrp) + " l" + std::to_string(a.Lay) + " c" + std::to_string(a.Col) +
         " t" + std::to_string(a.Ltp) + " w" + std::to_string(a.Wid) + " z" + std::to_string(a.Attr);
}

std::string TextShape(const JwwGaibu::TJwwEntText& t) {
  return std::to_string(t.no) + " " + Num(t.x1) + " " + Num(t.y1) + " " + Num(t.x2) + " " +
         Num(t.y2) + " " + Num(t.mw) + " " + Num(t.mh) + " " + Num(t.md) + " \"" +
         Platform::Utf16ToUtf8(t.st) + "\"";
}

std::vector<Ent> Entities(const JwwGaibu::TJGdata& g) {
  std::vector<Ent> out;
  for (int i = 0; i < g.EntN; ++i) {
    const auto e = g.EntNo[static_cast<std::size_t>(i)];
    const std::size_t n = static_cast<std::size_t>(e.no);
    Ent x;
    const JwwGaibu::TJwwEntAttr* a = nullptr;
    switch (e.yn) {
      case JwwGaibu::kEntLine: {
        const auto& l = g.EntLine[n];
        x.shape = "line " + Num(l.x1) + " " + Num(l.y1) + " " + Num(l.x2) + " " + Num(l.y2);
        x.attrs = l.CrvNo != 0 ? " polyline" : "";
        a = &l.att;
        break;
      }
      case JwwGaibu::kEntCircle: {
        const auto& c = g.EntCirc[n];
        x.shape = "circle " + Num(c.cx) + " " + Num(c.cy) + " " + Num(c.cr);
        a = &c.att;
        break;
      }
      case JwwGaibu::kEntArc: {
        const auto& c = g.EntArc[n];
        x.shape = "arc " + Num(c.cx) + " " + Num(c.cy) + " " + Num(c.cr) + " " + Num(c.sa) + " " +
                  Num(c.ea) + " " + Num(c.he) + " " + Num(c.ka);
        a = &c.att;
        break;
      }
      case JwwGaibu::kEntText: {
        const auto& t = g.EntText[n];
        x.shape = "text " + TextShape(t);
        x.attrs = " font " + Platform::Utf16ToUtf8(t.fo) + " cc" + std::to_string(t.cc);
        a = &t.att;
        break;
      }
      case JwwGaibu::kEntPnt: {
        const auto& p = g.EntPnt[n];
        x.shape = "point " + Num(p.px) + " " + Num(p.py);
        a = &p.att;
        break;
      }
      case JwwGaibu::kEntMark: {
        const auto& m = g.EntMark[n];
        x.shape = "mark " + Num(m.px) + " " + Num(m.py) + " " + Num(m.bai) + " " + Num(m.ang) + " " +
                  std::to_string(m.cod);
        a = &m.att;
        break;
      }
      case JwwGaibu::kEntDim: {
        const auto& d = g.EntDim[n];
        x.shape = "dimension " + Num(d.lin.x1) + " " + Num(d.lin.y1) + " " + Num(d.lin.x2) + " " +
                  Num(d.lin.y2) + " " + TextShape(d.txt);
        x.attrs = " line " + AttrText(d.lin.att) + " text " + AttrText(d.txt.att);
        a = &d.lin.att;
        break;
      }
      case JwwGaibu::kEntBlk: {
        const auto& b = g.EntBlk[n];
        x.shape = "block " + Num(b.px) + " " + Num(b.py) + " " + Platform::Utf16ToUtf8(b.nam);
        a = &b.att;
        break;
      }
      case JwwGaibu::kEntSld2:
      case JwwGaibu::kEntSld3:
      case JwwGaibu::kEntSld4: {
        const auto& s4 = g.EntSld4;
        std::string pts;
        if (e.yn == JwwGaibu::kEntSld2) {
          const auto& s = g.EntSld2[n];
          pts = Num(s.x1) + " " + Num(s.y1) + " " + Num(s.x2) + " " + Num(s.y2);
          x.attrs = " rgb" + std::to_string(s.Color);
          a = &s.att;
        } else if (e.yn == JwwGaibu::kEntSld3) {
          const auto& s = g.EntSld3[n];
          pts = Num(s.x1) + " " + Num(s.y1) + " " + Num(s.x2) + " " + Num(s.y2) + " " + Num(s.x3) +
                " " + Num(s.y3);
          x.attrs = " rgb" + std::to_string(s.Color);
          a = &s.att;
        } else {
          const auto& s = s4[n];
          pts = Num(s.x1) + " " + Num(s.y1) + " " + Num(s.x2) + " " + Num(s.y2) + " " + Num(s.x3) +
                " " + Num(s.y3) + " " + Num(s.x4) + " " + Num(s.y4);
          x.attrs = " rgb" + std::to_string(s.Color);
          a = &s.att;
        }
        x.shape = "solid " + pts;
        break;
      }
      case JwwGaibu::kEntSldC:
      case JwwGaibu::kEntSldE: {
        const auto& s = (e.yn == JwwGaibu::kEntSldC ? g.EntSldC : g.EntSldE)[n];
        x.shape = "solid" + std::to_string(e.yn) + " " + Num(s.cx) + " " + Num(s.cy) + " " +
                  Num(s.cr) + " " + Num(s.he) + " " + Num(s.ka) + " " + Num(s.sa) + " " +
                  Num(s.da) + " " + std::to_string(s.fl);
        x.attrs = " rgb" + std::to_string(s.Color);
        a = &s.att;
        break;
      }
      case JwwGaibu::kEntSldO:
      case JwwGaibu::kEntSldG: {
        const auto& s = (e.yn == JwwGaibu::kEntSldO ? g.EntSldO : g.EntSldG)[n];
        x.shape = "solid" + std::to_string(e.yn) + " " + Num(s.cx) + " " + Num(s.cy) + " " +
                  Num(s.cr) + " " + Num(s.he) + " " + Num(s.ka) + " " + Num(s.sa) + " " +
                  Num(s.da) + " " + Num(s.ri);
        x.attrs = " rgb" + std::to_string(s.Color);
        a = &s.att;
        break;
      }
      default:
        ADD_FAILURE() << "unknown kind " << e.yn;
        continue;
    }
    x.attrs = AttrText(*a) + x.attrs;
    x.col = a->Col;
    x.lgrp = a->LGrp;
    x.lay = a->Lay;
    out.push_back(x);
  }
  return out;
}

std::unique_ptr<JwwGaibu::TJGdata> Read(const fs::path& p) {
  auto g = std::make_unique<JwwGaibu::TJGdata>();
  EXPECT_TRUE(g->OpenTempFile(Platform::Utf8ToUtf16(p.string()))) << p;
  return g;
}

// The full exchange files of examples/full, each with the batch files it needs: paper
// units ask for #bz.
std::vector<fs::path> Fixtures() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(FULL_EXAMPLES_DIR))
    if (e.path().extension() == ".txt") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

bool InPaperUnits(const std::string& full) {
  return full.find("\nbz\r\n") != std::string::npos || full.rfind("bz\r\n", 0) == 0;
}

// The batch file with "REM #bz" before its "REM #e" when the drawing is in paper units.
std::string BatFor(const std::string& bat, bool paper) {
  if (!paper) return bat;
  std::string out = bat;
  out.insert(out.find("REM #e\r\n"), "REM #bz\r\n");
  return out;
}

class Replay : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          (std::string("jwhost_replay_") + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // jwhost host-write into a fresh folder's JWC_TEMP.TXT; its exit status.
  int HostWrite(const fs::path& bat, const fs::path& full, const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    return Sh(std::string(JWHOST_EXE) + " host-write --bat " + Q(bat) + " " + Q(full) + " -o " +
              Q(folder / "JWC_TEMP.TXT") + " 2>>" + Q(dir / "log.txt"));
  }
  // jwhost host-read; what it shows the user (stdout) in shown.
  int HostRead(const fs::path& bat, const fs::path& full, const fs::path& answer,
               const fs::path& after, std::string& shown) {
    const fs::path out = dir / "shown.txt";
    const int rc = Sh(std::string(JWHOST_EXE) + " host-read --bat " + Q(bat) + " " + Q(full) + " " +
                      Q(answer) + " -o " + Q(after) + " >" + Q(out) + " 2>>" + Q(dir / "log.txt"));
    shown = ReadAll(out);
    return rc;
  }
  // The example transform, started beside its JWC_TEMP.TXT as the batch file starts it.
  int Recolour(const fs::path& folder) {
    const fs::path exe = folder / fs::path(RECOLOUR_EXE).filename();
    fs::copy_file(RECOLOUR_EXE, exe, fs::copy_options::overwrite_existing);
    return Sh(Q(exe) + " 2>>" + Q(dir / "log.txt"));
  }
};

// The entities of the drawing before that the selection did not reach.
std::multimap<std::string, Ent> Outside(const std::vector<Ent>& before, const std::vector<Ent>& passed) {
  std::multimap<std::string, Ent> out;
  for (const Ent& e : before) out.emplace(e.shape + " | " + e.attrs, e);
  for (const Ent& p : passed) {
    // A passed entity may lack attributes the batch file did not ask for; its shape and
    // layer find it.
    auto it = out.begin();
    for (; it != out.end(); ++it)
      if (it->second.shape == p.shape && it->second.lgrp == p.lgrp) break;
    if (it == out.end()) {
      ADD_FAILURE() << "passed but not in the drawing: " << p.shape;
      continue;
    }
    out.erase(it);
  }
  return out;
}

// What is wrong with the drawing after a recolouring: anything outside the selection
// changed or lost, a selected entity not there exactly once in the recoloured form (colour
// 6, the current layer group and layer), anything else drawn. Empty when all is right.
std::vector<std::string> RecolourFaults(const std::vector<Ent>& before, const std::vector<Ent>& passed,
                                        const std::vector<Ent>& after, int curLGrp, int curLay) {
  std::vector<std::string> faults;
  std::multimap<std::string, Ent> left;
  for (const Ent& e : after) left.emplace(e.shape + " | " + e.attrs, e);
  for (const auto& [key, e] : Outside(before, passed)) {
    const auto it = left.find(key);
    if (it == left.end()) {
      faults.push_back("lost outside the selection: " + key);
      continue;
    }
    left.erase(it);
  }
  std::map<std::string, int> recoloured, selected;
  for (const auto& [key, e] : left) {
    if (e.col != 6 || e.lgrp != curLGrp || e.lay != curLay)
      faults.push_back("not recoloured onto the current layer: " + key);
    ++recoloured[e.shape];
  }
  for (const Ent& p : passed) ++selected[p.shape];
  for (const auto& [shape, n] : selected)
    if (recoloured[shape] != n)
      faults.push_back(shape + ": " + std::to_string(recoloured[shape]) + " times instead of " +
                       std::to_string(n));
  return faults;
}

// How many entities of the drawing have each selected shape.
std::map<std::string, int> Copies(const std::vector<Ent>& passed, const std::vector<Ent>& after) {
  std::map<std::string, int> n;
  for (const Ent& p : passed) n[p.shape] = 0;
  for (const Ent& e : after)
    if (n.count(e.shape)) ++n[e.shape];
  return n;
}

// The example transform answers with "hd": the host erases the selection and draws each
// selected entity once, recoloured. The same answer without "hd" leaves the originals
// under the copies, two of each, which the same check catches.
TEST_F(Replay, ExampleTransformReplacesTheSelectionOnlyWithHd) {
  const auto fixtures = Fixtures();
  ASSERT_GE(fixtures.size(), 2u);
  int replaced = 0, refused = 0;
  for (const fs::path& full : fixtures) {
    SCOPED_TRACE(full.filename().string());
    const std::string fullBytes = ReadAll(full);
    const fs::path bat = dir / "recolour.bat", run = dir / "run";
    WriteAll(bat, BatFor(ReadAll(RECOLOUR_BAT_FILE), InPaperUnits(fullBytes)));
    ASSERT_EQ(HostWrite(bat, full, run), 0);
    const auto before = Read(full), passed = Read(run / "JWC_TEMP.TXT");
    ASSERT_GT(passed->EntN, 0);
    ASSERT_LT(passed->EntN, before->EntN);  // the drawing holds more than the selection
    ASSERT_EQ(Recolour(run), 0);
    const std::string answer = ReadAll(run / "JWC_TEMP.TXT");
    std::string shown;
    ASSERT_EQ(HostRead(bat, full, run / "JWC_TEMP.TXT", dir / "after.txt", shown), 0);
    if (passed->EntBlkN > 0) {
      // A block cannot be sent back: the transform says so and the drawing stays.
      EXPECT_THAT(shown, ::testing::StartsWith("error: recolour: block insertions"));
      EXPECT_EQ(ReadAll(dir / "after.txt"), fullBytes);
      ++refused;
      continue;
    }
    const auto hd = answer.find("hd\r\n");
    ASSERT_TRUE(hd == 0 || (hd != std::string::npos && answer[hd - 1] == '\n'));
    const auto b = Entities(*before), p = Entities(*passed);
    const auto after = Read(dir / "after.txt");
    EXPECT_THAT(RecolourFaults(b, p, Entities(*after), before->CurLGrp, before->CurLay),
                ::testing::IsEmpty());
    // How often the selection holds an entity of this shape.
    const auto selected = [&p](const auto& shape) {
      return std::count_if(p.begin(), p.end(), [&](const Ent& e) { return e.shape == shape; });
    };
    for (const auto& [shape, n] : Copies(p, Entities(*after))) EXPECT_EQ(n, selected(shape)) << shape;
    ++replaced;

    // The old answer, without "hd": each selected entity is there twice, and the check
    // above fails on it.
    std::string old = answer;
    old.erase(hd, 4);
    WriteAll(dir / "old.txt", old);
    ASSERT_EQ(HostRead(bat, full, dir / "old.txt", dir / "after-old.txt", shown), 0);
    const auto twice = Entities(*Read(dir / "after-old.txt"));
    EXPECT_THAT(RecolourFaults(b, p, twice, before->CurLGrp, before->CurLay),
                ::testing::Not(::testing::IsEmpty()));
    for (const auto& [shape, n] : Copies(p, twice)) EXPECT_EQ(n, 2 * selected(shape)) << shape;
  }
  EXPECT_GE(replaced, 2);
  EXPECT_GE(refused, 1);
}

// t572 through its own batch file: the lines it draws come beside the drawing, which keeps
// every entity as it was.
TEST_F(Replay, T572AddsItsLinesAndKeepsTheDrawing) {
  for (const fs::path& full : Fixtures()) {
    SCOPED_TRACE(full.filename().string());
    const std::string fullBytes = ReadAll(full);
    const fs::path bat = dir / "t572.bat", run = dir / "run";
    WriteAll(bat, BatFor(ReadAll(T572_BAT_FILE), InPaperUnits(fullBytes)));
    ASSERT_EQ(HostWrite(bat, full, run), 0);
    ASSERT_EQ(Sh(std::string(JWHOST_EXE) + " run " + Q(run) + " >>" + Q(dir / "log.txt") + " 2>&1"), 0);
    std::string shown;
    ASSERT_EQ(HostRead(bat, full, run / "JWC_TEMP.TXT", dir / "after.txt", shown), 0);
    EXPECT_EQ(shown, "");
    const auto before = Read(full), after = Read(dir / "after.txt");
    std::multimap<std::string, Ent> left;
    for (const Ent& e : Entities(*after)) left.emplace(e.shape + " | " + e.attrs, e);
    for (const Ent& e : Entities(*before)) {
      const auto it = left.find(e.shape + " | " + e.attrs);
      if (it == left.end()) {
        ADD_FAILURE() << "lost: " << e.shape << " | " << e.attrs;
        continue;
      }
      left.erase(it);
    }
    EXPECT_FALSE(left.empty()) << "t572 drew nothing";
    for (const auto& [key, e] : left) {
      EXPECT_EQ(key.rfind("line ", 0), 0u) << key;
      EXPECT_EQ(e.lgrp, before->CurLGrp) << key;
      EXPECT_EQ(e.lay, before->CurLay) << key;
    }
  }
}


// The command line: what is not modelled is named on stderr with status 5, and nothing is
// written; points given on the command line are written as the host writes them.
TEST_F(Replay, CommandLineNamesWhatIsNotModelledAndTakesPoints) {
  const std::string head = "@REM try\r\nREM #jww\r\nREM #cd\r\nREM #h1\r\n";
  const fs::path full = dir / "full.txt", out = dir / "out.txt", err = dir / "err.txt";
  WriteAll(full, "lg0\r\nly0\r\nci 0 0 5\r\nci 20 0 5\r\n");
  const struct {
    const char* what;
    std::string bat;
    std::string command;  // "check" or "host-write", with its options
    int status;
    const char* named;    // on stderr; nullptr for nothing
  } cases[] = {
      {"#jw", head + "REM #jw\r\nREM #e\r\n", "check", 5, "not modelled: #jw (line 5)"},
      {"#f in host-write", head + "REM #f\r\nREM #e\r\n", "host-write", 5, "not modelled: #f"},
      {"#hp, no sheet size", head + "REM #hp\r\nREM #e\r\n", "host-write", 5, "not modelled: #hp"},
      {"#2 not given", head + "REM #2 the end\r\nREM #e\r\n", "check --point 1,1", 5,
       "not modelled: #2 (line 5): indicated point 2"},
      {"#2 given", head + "REM #2\r\nREM #e\r\n", "check --point 1,1 --point 3,4", 0, nullptr},
      {"#2 asked, none given", head + "REM #2\r\nREM #e\r\n", "check", 0, nullptr},
      {"misread beats not modelled", head + "REM #jw\r\nREM       #zw\r\nREM #e\r\n", "check", 4,
       "not modelled: #jw"},
      {"--point and --points", head + "REM #e\r\n", "check --point 1,1 --points " + Q(full), 2,
       "do not go together"},
      {"a menu and no item", head + "REM #hm |a|b|\r\nREM #e\r\n", "host-write", 2, "give --menu N"},
  };
  for (const auto& c : cases) {
    WriteAll(dir / "t.bat", c.bat);
    fs::remove(out);
    const bool write = c.command.rfind("host-write", 0) == 0;
    const std::string cmd = std::string(JWHOST_EXE) + " " + c.command + " " +
                            (write ? "--bat " + Q(dir / "t.bat") + " " + Q(full) + " -o " + Q(out)
                                   : Q(dir / "t.bat")) +
                            " >/dev/null 2>" + Q(err);
    EXPECT_EQ(Sh(cmd), c.status) << c.what;
    if (c.named != nullptr) {
      EXPECT_THAT(ReadAll(err), ::testing::HasSubstr(c.named)) << c.what;
    }
    if (write) {
      EXPECT_FALSE(fs::exists(out)) << c.what;
    }
  }

  // Points from a file, written as the host writes them, before the entities.
  WriteAll(dir / "t.bat", head + "REM #2#\r\nREM #e\r\n");
  WriteAll(dir / "points.txt", "# x, y\n10.5,-2\n\n3 4e-9\n");
  ASSERT_EQ(Sh(std::string(JWHOST_EXE) + " host-write --bat " + Q(dir / "t.bat") + " " + Q(full) +
               " --points " + Q(dir / "points.txt") + " -o " + Q(out) + " 2>/dev/null"),
            0);
  EXPECT_EQ(ReadAll(out), "hq\r\nlg0\r\nly0\r\nhp1 10.5 -2\r\nhp2 3 4E-9\r\n#\r\nci 0 0 5\r\nci 20 0 5\r\n");

  // The range the user sets: only the circle inside it is written.
  WriteAll(dir / "t.bat", head + "REM #e\r\n");
  ASSERT_EQ(Sh(std::string(JWHOST_EXE) + " host-write --bat " + Q(dir / "t.bat") + " " + Q(full) +
               " --range 26,-6,14,6 -o " + Q(out) + " 2>/dev/null"),
            0);
  EXPECT_EQ(ReadAll(out), "hq\r\nlg0\r\nly0\r\n#\r\nci 20 0 5\r\n");
  EXPECT_EQ(Sh(std::string(JWHOST_EXE) + " host-write --bat " + Q(dir / "t.bat") + " " + Q(full) +
               " --range 1,2,3 -o " + Q(out) + " 2>/dev/null"),
            2);
}


// render with an answer: what "hd" erases is drawn apart, control lines are carried out
// rather than drawn, and what the user is shown is in the legend.
TEST_F(Replay, RenderShowsWhatTheAnswerErasesAndSays) {
  WriteAll(dir / "passed.txt", "ci 0 0 5\r\nci 20 0 5\r\n");
  const struct {
    std::string answer;
    bool erased;
    const char* answerCount;  // the legend's answer line; nullptr: no answer drawn
    const char* shown;
  } cases[] = {
      {"hd\r\nh#a b c d\r\nci 0 0 5\r\n", true, "answer: 1 circle<", "message shown: a b c d [reported]"},
      {"h#done\r\n1 1 2 2\r\n", false, "answer: 1 line<", "message shown: done [reported]"},
      {"hd\r\nhe failed\r\nci 0 0 5\r\n", false, nullptr, "error shown: failed (nothing drawn) [reported]"},
  };
  for (const auto& c : cases) {
    WriteAll(dir / "answer.txt", c.answer);
    ASSERT_EQ(Sh(std::string(JWHOST_EXE) + " render " + Q(dir / "passed.txt") + " " +
                 Q(dir / "answer.txt") + " -o " + Q(dir / "out.svg")),
              0);
    const std::string svg = ReadAll(dir / "out.svg");
    EXPECT_EQ(svg.find("<g id=\"erased\">") != std::string::npos, c.erased) << c.answer;
    EXPECT_EQ(svg.find("<g id=\"passed\">") != std::string::npos, !c.erased) << c.answer;
    EXPECT_EQ(svg.find("<g id=\"answer\">") != std::string::npos, c.answerCount != nullptr) << c.answer;
    if (c.answerCount != nullptr) {
      EXPECT_THAT(svg, ::testing::HasSubstr(c.answerCount));
    }
    EXPECT_THAT(svg, ::testing::HasSubstr(c.shown));
  }
}


// ---- jwhost play ---------------------------------------------------------------------------

// play with --exec runs a native build of the example in the batch file's folder: the same
// drawing after as the host's two halves around it, and the drawing as SVG.
TEST_F(Replay, PlayRunsTheExampleNatively) {
  for (const fs::path& full : Fixtures()) {
    SCOPED_TRACE(full.filename().string());
    const bool paper = InPaperUnits(ReadAll(full));
    const fs::path folder = dir / "play", bat = folder / "recolour.bat";
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteAll(bat, BatFor(ReadAll(RECOLOUR_BAT_FILE), paper));
    const fs::path exe = folder / "recolour";
    fs::copy_file(RECOLOUR_EXE, exe);
    const fs::path out = dir / "play.out";
    ASSERT_EQ(Sh(std::string(JWHOST_EXE) + " play --bat " + Q(bat) + " " + Q(full) + " -o " +
                 Q(dir / "after-play.txt") + " --exec " + Q(exe) + " --svg " + Q(dir / "play.svg") +
                 " >" + Q(out) + " 2>>" + Q(dir / "log.txt")),
              0);
    EXPECT_THAT(ReadAll(out), ::testing::HasSubstr("ran: " + exe.string() + " (exit status 0)"));
    EXPECT_THAT(ReadAll(dir / "play.svg"), ::testing::HasSubstr("</svg>"));
    // The same through host-write, the program, host-read.
    const fs::path run = dir / "run";
    ASSERT_EQ(HostWrite(bat, full, run), 0);
    ASSERT_EQ(Recolour(run), 0);
    std::string shown;
    ASSERT_EQ(HostRead(bat, full, run / "JWC_TEMP.TXT", dir / "after.txt", shown), 0);
    EXPECT_EQ(ReadAll(dir / "after-play.txt"), ReadAll(dir / "after.txt"));
    if (!shown.empty()) {
      EXPECT_THAT(ReadAll(out), ::testing::HasSubstr(shown));
    }
  }
}

// An answer's "h/NAME" goes on to the next batch file, in the first one's folder; the
// parameters are the menu item and the options typed.
TEST_F(Replay, PlayFollowsAChainedPair) {
  const fs::path folder = dir / "chain";
  fs::create_directories(folder / "sub");
  const fs::path full = dir / "full.txt";
  WriteAll(full, "lg0\r\nly0\r\n#\r\nci 0 0 5\r\nci 20 0 5\r\n");
  WriteAll(folder / "first.bat", "REM #jww\r\nREM #cd\r\nREM #h1\r\nREM #hm |one|two|\r\nREM #:1\r\n"
                                 "REM #c size/_/S:\r\nREM #e\r\n");
  WriteAll(folder / "sub" / "second.bat", "REM #jww\r\nREM #cd\r\nREM #h4\r\nREM #e\r\n");
  const fs::path step = Script(dir / "step.sh",
                               "r=\"" + (dir / "rounds").string() + "\"\n"
                               "n=$(cat \"$r\" 2>/dev/null || echo 0); n=$((n+1)); echo $n > \"$r\"\n"
                               "echo \"$n: $*\" >> \"" + (dir / "args.txt").string() + "\"\n"
                               "if [ $n = 1 ]; then printf 'h/sub/second.bat\\r\\n' > JWC_TEMP.TXT;\n"
                               "else printf 'hd\\r\\nh#second round\\r\\nci 0 0 7\\r\\n' > JWC_TEMP.TXT; fi\n");
  const fs::path out = dir / "out.txt";
  ASSERT_EQ(Sh("cd " + Q(folder) + " && " + std::string(JWHOST_EXE) + " play --bat " + Q(folder / "first.bat") +
               " " + Q(full) + " -o " + Q(dir / "after.txt") + " --menu 1 --option 12 --exec " + Q(step) +
               " >" + Q(out) + " 2>>" + Q(dir / "log.txt")),
           0);
  const std::string said = ReadAll(out);
  EXPECT_THAT(said, ::testing::HasSubstr("next: " + (folder / "sub/second.bat").string()));
  EXPECT_THAT(said, ::testing::HasSubstr("round 2: "));
  EXPECT_THAT(said, ::testing::HasSubstr("message: second round"));
  // Round 1 is started with %1 = 1 and %2 = S:12; round 2 without parameters, in sub/.
  EXPECT_EQ(ReadAll(dir / "args.txt"), "1: 1 /S:12\n2: \n");
  EXPECT_TRUE(fs::exists(folder / "sub" / "JWC_TEMP.TXT"));
  const auto after = Read(dir / "after.txt");
  ASSERT_EQ(after->EntCircN, 1);  // the second round erased both circles and drew one
  EXPECT_EQ(after->EntCirc[0].cr, 7);
}

// An answer that keeps asking for another round ("hr") is stopped after 8 rounds, with a
// status of its own.
TEST_F(Replay, PlayBoundsARepeat) {
  const fs::path folder = dir / "loop";
  fs::create_directories(folder);
  const fs::path full = dir / "full.txt";
  WriteAll(full, "lg0\r\n#\r\nci 0 0 5\r\n");
  WriteAll(folder / "loop.bat", "REM #jww\r\nREM #cd\r\nREM #h1\r\nREM #e\r\n");
  const fs::path step = Script(dir / "again.sh", "echo x >> rounds; printf 'hr\\r\\nci 1 1 1\\r\\n' > JWC_TEMP.TXT\n");
  const fs::path err = dir / "err.txt";
  EXPECT_EQ(Sh(std::string(JWHOST_EXE) + " play --bat " + Q(folder / "loop.bat") + " " + Q(full) + " -o " +
               Q(dir / "after.txt") + " --exec " + Q(step) + " >/dev/null 2>" + Q(err)),
            jwhost::Code(jwhost::Status::kRoundBound));
  EXPECT_EQ(ReadAll(folder / "rounds"), "x\nx\nx\nx\nx\nx\nx\nx\n");
  EXPECT_THAT(ReadAll(err), ::testing::HasSubstr("stops after 8 rounds"));
  EXPECT_EQ(Read(dir / "after.txt")->EntCircN, 9);  // every round drew its circle
}

// How many entities of each kind one group of an SVG ("rest", "passed") draws.
std::map<std::string, int> Drawn(const std::string& svg, const std::string& group) {
  const auto from = svg.find("<g id=\"" + group + "\"");
  if (from == std::string::npos) return {};
  const std::string part = svg.substr(from, svg.find("\n</g>\n", from) - from);
  std::map<std::string, int> n;
  const std::regex cls("<(?:path|text|circle) class=\"([a-z]+) ");
  for (std::sregex_iterator it(part.begin(), part.end(), cls), end; it != end; ++it) ++n[(*it)[1]];
  return n;
}

// With a range, render --bat and play --svg draw what the host does not pass faint beneath
// the selection and the answer; without one, the picture is that of what was passed.
TEST_F(Replay, TheDrawingAroundTheSelection) {
  const fs::path folder = dir / "t", bat = folder / "t.bat", full = dir / "full.txt";
  const fs::path svg = dir / "out.svg", answer = dir / "answer.txt";
  fs::create_directories(folder);
  WriteAll(full, "lg0\r\nly0\r\n#\r\nci 0 0 5\r\nci 12 0 5\r\nci 24 0 5\r\n-5 8 29 8\r\n");
  WriteAll(bat, "REM #jww\r\nREM #cd\r\nREM #h1\r\nREM #e\r\n");
  WriteAll(answer, "ci 12 0 3\r\n");
  const fs::path exe = Script(folder / "answer.sh", "printf 'ci 12 0 3\\r\\n' > JWC_TEMP.TXT\n");
  const std::string range = " --range 7,-6,17,6";  // takes the middle circle
  const std::string render = " render " + Q(full) + " --bat " + Q(bat);
  const std::string play = " play --bat " + Q(bat) + " " + Q(full) + " -o " + Q(dir / "after.txt") +
                           " --exec " + Q(exe) + " --svg " + Q(svg);
  using Kinds = std::map<std::string, int>;
  const struct {
    const char* what;
    std::string args;
    Kinds rest, passed;
  } cases[] = {
      {"render --bat, a range",
       render + range + " -o " + Q(svg),
       {{"circle", 2}, {"line", 1}},
       {{"circle", 1}}},
      {"render --bat with the answer, a range",
       render + " " + Q(answer) + range + " -o " + Q(svg),
       {{"circle", 2}, {"line", 1}},
       {{"circle", 1}}},
      {"play --svg, a range", play + range, {{"circle", 2}, {"line", 1}}, {{"circle", 1}}},
      {"render --bat, no range", render + " -o " + Q(svg), {}, {{"circle", 3}, {"line", 1}}},
      {"play --svg, no range", play, {}, {{"circle", 3}, {"line", 1}}},
  };
  for (const auto& c : cases) {
    fs::remove(svg);
    ASSERT_EQ(Sh(std::string(JWHOST_EXE) + c.args + " >/dev/null 2>>" + Q(dir / "log.txt")), 0)
        << c.what;
    const std::string s = ReadAll(svg);
    EXPECT_EQ(Drawn(s, "rest"), c.rest) << c.what;
    EXPECT_EQ(Drawn(s, "passed"), c.passed) << c.what;
    const auto rest = s.find("<g id=\"rest\""), passed = s.find("<g id=\"passed\">");
    EXPECT_EQ(rest != std::string::npos, !c.rest.empty()) << c.what;
    EXPECT_EQ(s.find("not passed, faint: 3 entities<") != std::string::npos, !c.rest.empty())
        << c.what;
    if (rest != std::string::npos) {
      EXPECT_LT(rest, passed) << c.what;
    }
    // The answer, where there is one, above both.
    const auto drawn = s.find("<g id=\"answer\">");
    if (drawn != std::string::npos) {
      EXPECT_LT(passed, drawn) << c.what;
    }
  }
  // Without a range the picture is the one of the file the host passes, drawn alone.
  ASSERT_EQ(HostWrite(bat, full, dir / "w"), 0);
  ASSERT_EQ(Sh(std::string(JWHOST_EXE) + render + " -o " + Q(svg)), 0);
  ASSERT_EQ(Sh(std::string(JWHOST_EXE) + " render " + Q(dir / "w" / "JWC_TEMP.TXT") + " -o " +
               Q(dir / "alone.svg")),
            0);
  EXPECT_EQ(ReadAll(svg), ReadAll(dir / "alone.svg"));
  // A range means nothing without the batch file that says what it selects.
  EXPECT_EQ(
      Sh(std::string(JWHOST_EXE) + " render " + Q(full) + range + " -o " + Q(svg) + " 2>/dev/null"),
      2);
}

// run stays t572's dialog: another transform's batch file is refused with a pointer to play.
TEST_F(Replay, RunRefusesAnotherTransform) {
  const fs::path err = dir / "err.txt";
  EXPECT_EQ(Sh(std::string(JWHOST_EXE) + " run " + Q(dir / "r") + " --bat " + Q(RECOLOUR_BAT_FILE) +
               " --input " + Q(fs::path(FULL_EXAMPLES_DIR) / "floor_plan.txt") + " >/dev/null 2>" + Q(err)),
            2);
  EXPECT_THAT(ReadAll(err), ::testing::HasSubstr("jwhost play --bat"));
  EXPECT_FALSE(fs::exists(dir / "r" / "JWC_TEMP.TXT"));
}

// jwhost directives: one table of every directive family and every answer line.
TEST_F(Replay, DirectivesListsEveryRowWithItsVerdict) {
  ASSERT_EQ(Sh(std::string(JWHOST_EXE) + " directives >" + Q(dir / "d.txt")), 0);
  const std::string table = ReadAll(dir / "d.txt");
  for (const char* row : {"`#jww`", "`#jw`", "`#cd`", "`#h0 … #h4`", "`#hc`", "`#g0 #g1`", "`#ht…`",
                          "`#hp`", "`#zw`", "`#bz`", "`#zs`", "`#gn`", "`#zz`", "`#zc`", "`#hf`", "`#0`",
                          "`#1 … #99`", "`#2# … #99#`", "`#1- … #99-`", "`#1ln #1ci #1ch …`", "`#hm`",
                          "`#:n`", "`#c`", "`#hr`", "`#h/NAME`", "`#f`", "`#e`", "`hq (first line)`",
                          "`lw`", "`bz`", "`hd`", "`h#text`", "`he text`", "`hr`", "`h/NAME.BAT`"})
    EXPECT_THAT(table, ::testing::HasSubstr("| " + std::string(row) + " | ")) << row;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    EXPECT_TRUE(line.find(" | modelled | ") != std::string::npos ||
                line.find(" | [reported] | ") != std::string::npos ||
                line.find(" | not modelled | ") != std::string::npos)
        << line;
  }
}

// ---- Published transforms (read from ../shared/corpus when it is there) ----------------------

// Every published batch file plays with points, menu item 1 and options given, or fails
// for a reason the host would refuse it for too.
TEST_F(Replay, PublishedBatchFilesPlay) {
  const fs::path bats = fs::path(CORPUS_DIR) / "bats";
  if (!fs::is_directory(bats)) GTEST_SKIP() << "no corpus at " << bats;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(bats))
    if (e.path().extension() == ".bat") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::string points;
  for (int k = 0; k < 12; ++k) points += std::to_string(1000 + 500 * k) + "," + std::to_string(1000 + 100 * k) + "\n";
  WriteAll(dir / "points.txt", points);
  // In place of each transform's program: an answer that only shows a message.
  const fs::path answers = Script(dir / "answers.sh", "printf 'h#played\\r\\n' > JWC_TEMP.TXT\n");
  int played = 0;
  for (const fs::path& bat : files) {
    const fs::path folder = dir / "corpus" / bat.stem();
    fs::create_directories(folder / "sub");
    fs::copy_file(bat, folder / bat.filename());
    // The transform it chains to (#h/sub/TRACK-0.bat) where the corpus holds it.
    const fs::path next = bats / (bat.stem().string() + "-0.bat");
    if (fs::exists(next)) fs::copy_file(next, folder / "sub" / "TRACK-0.bat");
    const fs::path out = folder / "out.txt", err = folder / "err.txt";
    const int rc = Sh("cd " + Q(folder) + " && " + std::string(JWHOST_EXE) + " play --bat " +
                      Q(folder / bat.filename()) + " " + Q(fs::path(FULL_EXAMPLES_DIR) / "floor_plan.txt") +
                      " -o after.txt --menu 1 --points " + Q(dir / "points.txt") +
                       " --option 5 --option 6 --option 7 --option 8 --exec " + Q(answers) + " >" + Q(out) + " 2>" + Q(err));
    const std::string said = ReadAll(err);
    std::cout << bat.filename().string() << ": exit status " << rc << "\n" << ReadAll(out) << said << "\n";
    if (rc == 0) {
      ++played;
      EXPECT_TRUE(fs::exists(folder / "after.txt")) << bat;
      continue;
    }
    // The one refusal the host shares: a batch file it does not list.
    EXPECT_EQ(rc, 4) << bat;
    EXPECT_THAT(said, ::testing::HasSubstr("no #jww: the host does not list this batch file")) << bat;
  }
  std::cout << played << " of " << files.size() << " published batch files play\n";
  EXPECT_GE(played, 13);
}

// What the host wrote, replayed through a batch file of the same directives: byte for byte.
TEST_F(Replay, CapturesReplayByteForByte) {
  const fs::path captures = fs::path(CORPUS_DIR) / "captures";
  if (!fs::is_directory(captures)) GTEST_SKIP() << "no corpus at " << captures;
  const struct {
    const char* file;
    const char* bat;
  } cases[] = {
      {"fresco-jw10.3.6-line.txt", "REM #jww\r\nREM #cd\r\nREM #hf\r\nREM #h1\r\nREM #hc line\r\nREM #g1\r\nREM #e\r\n"},
      {"mintleaf-doc-excerpt.txt", "REM #jww\r\nREM #h1\r\nREM #g1\r\nREM #e\r\n"},
      {"jwnavigator-gn-excerpt.txt", "REM #jww\r\nREM #h1\r\nREM #g1\r\nREM #gn\r\nREM #e\r\n"},
  };
  int replayed = 0;
  for (const auto& c : cases) {
    const fs::path capture = captures / c.file;
    if (!fs::exists(capture)) continue;
    WriteAll(dir / "c.bat", c.bat);
    ASSERT_EQ(Sh(std::string(JWHOST_EXE) + " host-write --bat " + Q(dir / "c.bat") + " " + Q(capture) +
                 " -o " + Q(dir / "w.txt") + " 2>>" + Q(dir / "log.txt")),
              0)
        << c.file;
    EXPECT_EQ(ReadAll(dir / "w.txt"), ReadAll(capture)) << c.file;
    std::cout << c.file << ": host-write gives it back byte for byte\n";
    ++replayed;
  }
  EXPECT_GE(replayed, 1);
}

}  // namespace
