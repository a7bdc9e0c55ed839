// Tests of the host stand-in: the SVG drawing and the headless run of the dialog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "tools/jwhost/jwhost_bat.h"
#include "tools/jwhost/jwhost_run.h"
#include "tools/jwhost/jwhost_svg.h"
#include "util/platform.h"

namespace {

namespace fs = std::filesystem;

struct P {
  double x, y;
};

// The points of every path in one group ("passed" or "answer") of the SVG.
std::vector<std::vector<P>> Paths(const std::string& svg, const std::string& group,
                                  const std::string& cls = "") {
  const auto from = svg.find("<g id=\"" + group + "\">");
  if (from == std::string::npos) return {};
  const auto to = svg.find("\n</g>\n<g id=", from);
  const std::string part =
      svg.substr(from, to == std::string::npos ? std::string::npos : to - from);
  std::vector<std::vector<P>> out;
  const std::regex path("<path class=\"([^\"]*)\" d=\"([^\"]*)\"");
  for (std::sregex_iterator it(part.begin(), part.end(), path), end; it != end; ++it) {
    if (!cls.empty() && (*it)[1].str().rfind(cls, 0) != 0) continue;
    std::istringstream d(std::regex_replace((*it)[2].str(), std::regex("[MLZ]"), " "));
    std::vector<P> pts;
    for (double x, y; d >> x >> y;) pts.push_back({x, y});
    out.push_back(pts);
  }
  return out;
}

double Attr(const std::string& svg, const std::string& name) {
  const std::smatch m = [&] {
    std::smatch r;
    std::regex_search(svg, r, std::regex("<svg [^>]*" + name + "=\"([0-9.]+)\""));
    return r;
  }();
  return m.empty() ? -1 : std::stod(m[1].str());
}

TEST(HostColor, KnownColoursAndFallback) {
  const struct {
    int col;
    const char* hex;
  } cases[] = {{2, "#000000"}, {8, "#e00000"}, {-3, "#808080"}, {400, "#808080"}};
  for (const auto& c : cases) EXPECT_EQ(jwhost::HostColor(c.col), c.hex) << c.col;
  // The SXF colours are drawn as the library displays them: one table.
  JwwGaibu::TJGdata lib;
  for (int col = 101; col <= 116; ++col) {
    const int rgb = lib.GetColorDisp(col);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", rgb & 0xff, (rgb >> 8) & 0xff, rgb >> 16);
    EXPECT_EQ(jwhost::HostColor(col), hex) << col;
  }
  // The further SXF colours are told apart.
  EXPECT_NE(jwhost::HostColor(117), jwhost::HostColor(118));
  EXPECT_THAT(jwhost::HostColor(300), ::testing::MatchesRegex("#[0-9a-f]{6}"));
}

TEST(RenderSvg, FitsTheDrawingWithItsMarginAndYUp) {
  JwwGaibu::TJGdata g;
  g.A_Circle(0, 0, 10);
  g.A_Circle(1000, 500, 20);
  jwhost::RenderOptions o;
  const std::string svg = jwhost::RenderSvg(g, nullptr, o);
  const double w = Attr(svg, "width"), h = Attr(svg, "height");
  EXPECT_EQ(w, o.width);
  const auto circles = Paths(svg, "passed", "circle");
  ASSERT_EQ(circles.size(), 2u);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const auto& c : circles)
    for (const P& p : c) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  // The drawing spans the width less the margins, and stays inside the picture.
  EXPECT_NEAR(minX, o.margin, 0.6);
  EXPECT_NEAR(maxX, w - o.margin, 0.6);
  EXPECT_GT(minY, 0);
  EXPECT_NEAR(maxY, h - o.margin, 0.6);
  // y points up: the second circle, higher in the file, is higher in the picture.
  const auto centreY = [](const std::vector<P>& c) {
    double s = 0;
    for (const P& p : c) s += p.y;
    return s / c.size();
  };
  EXPECT_LT(centreY(circles[1]), centreY(circles[0]));
  // Same scale on both axes: the circles stay round.
  for (const auto& c : circles) {
    const auto [lo, hi] =
        std::minmax_element(c.begin(), c.end(), [](P a, P b) { return a.x < b.x; });
    const auto [lo2, hi2] =
        std::minmax_element(c.begin(), c.end(), [](P a, P b) { return a.y < b.y; });
    EXPECT_NEAR(hi->x - lo->x, hi2->y - lo2->y, 0.6);
  }
}

TEST(RenderSvg, ArcRunsCounterClockwiseFromStartToEnd) {
  const struct {
    double sa, ea, he, ka;
    P first, mid, last;  // in file units
  } cases[] = {
      {0, 90, 1, 0, {10, 0}, {7.0710678, 7.0710678}, {0, 10}},
      {270, 0, 1, 0, {0, -10}, {7.0710678, -7.0710678}, {10, 0}},  // across 0 degrees
      {0, 180, 0.5, 90, {0, 10}, {-5, 0}, {0, -10}},               // tilted: the r axis points up
  };
  for (const auto& c : cases) {
    JwwGaibu::TJGdata g;
    g.A_Arc(0, 0, 10, c.sa, c.ea, c.he, c.ka);
    g.A_Ten(-20, -20);  // fixes the frame: (-20, -20) to (20, 20) at least
    g.A_Ten(20, 20);
    const std::string svg = jwhost::RenderSvg(g, nullptr);
    const auto arcs = Paths(svg, "passed", "arc");
    ASSERT_EQ(arcs.size(), 1u);
    const auto& a = arcs[0];
    // Picture scale from the two points' frame: 40 file units over the inner width.
    const double k = (800 - 2 * 24) / 40.0;
    const P m = a[a.size() / 2];
    EXPECT_NEAR(a.front().x, 24 + (c.first.x + 20) * k, 0.6) << c.sa;
    EXPECT_NEAR(m.x, 24 + (c.mid.x + 20) * k, 0.6) << c.sa;
    EXPECT_NEAR(a.back().x, 24 + (c.last.x + 20) * k, 0.6) << c.sa;
    // Heights relative to the start; the picture's y runs down.
    EXPECT_NEAR(m.y - a.front().y, -(c.mid.y - c.first.y) * k, 0.6) << c.sa;
    EXPECT_NEAR(a.back().y - a.front().y, -(c.last.y - c.first.y) * k, 0.6) << c.sa;
  }
}

TEST(RenderSvg, AnswerIsOverlaidInItsOwnGroup) {
  JwwGaibu::TJGdata passed, answer;
  passed.A_Circle(0, 0, 5);
  passed.A_Circle(20, 0, 5);
  answer.A_Col(8, 0);
  answer.A_Line(5, 0, 15, 0);
  const std::string before = jwhost::RenderSvg(passed, nullptr);
  const std::string after = jwhost::RenderSvg(passed, &answer);
  EXPECT_EQ(before.find("id=\"answer\""), std::string::npos);
  const auto lines = Paths(after, "answer", "line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 2u);
  EXPECT_TRUE(Paths(after, "answer", "circle").empty());
  EXPECT_EQ(Paths(after, "passed", "circle").size(), 2u);
  EXPECT_NE(after.find("class=\"line col8 "), std::string::npos);
  // The answer's line in its colour, drawn heavier than what was passed.
  const auto stroke = [&](const std::string& cls) {
    const std::size_t at = after.find("class=\"" + cls);
    const std::size_t colour = after.find(" stroke=\"", at), width = after.find(" stroke-width=\"", at);
    EXPECT_NE(width, std::string::npos) << cls;
    return width == std::string::npos
               ? std::make_pair(std::string(), 0.0)
               : std::make_pair(after.substr(colour + 9, 7), std::stod(after.substr(width + 15)));
  };
  EXPECT_EQ(stroke("line col8").first, jwhost::HostColor(8));
  EXPECT_GT(stroke("line col8").second, stroke("circle").second);
  EXPECT_NE(after.find("answer: 1 line"), std::string::npos);
  EXPECT_NE(after.find("passed: 2 circles"), std::string::npos);
}

TEST(RenderSvg, TextIsEscapedAndNothingNonFiniteIsDrawn) {
  JwwGaibu::TJGdata g;
  g.A_Text(0, 0, 0, 1, 0, u"<a&b> 壁");
  g.A_Circle(INFINITY, 0, 5);
  g.A_Line(0, 0, NAN, 1);
  g.A_Line(0, 0, 10, 10);
  const std::string svg = jwhost::RenderSvg(g, nullptr);
  EXPECT_NE(svg.find("&lt;a&amp;b&gt; 壁</text>"), std::string::npos);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  EXPECT_EQ(Paths(svg, "passed", "line").size(), 1u);
  EXPECT_TRUE(Paths(svg, "passed", "circle").empty());
}

TEST(RenderSvg, EmptyDrawingIsStillAPicture) {
  JwwGaibu::TJGdata g;
  const std::string svg = jwhost::RenderSvg(g, nullptr);
  EXPECT_GT(Attr(svg, "height"), 0);
  EXPECT_NE(svg.find("passed: nothing"), std::string::npos);
  EXPECT_NE(svg.rfind("</svg>\n"), std::string::npos);
}

// ---- Headless run ---------------------------------------------------------------------

class RunDialogTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir =
        fs::temp_directory_path() /
        ("jwhost_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "JWC_TEMP.TXT", std::ios::binary) << "ci 0 0 5\r\nci 20 0 5\r\n";
  }
  void TearDown() override { fs::remove_all(dir); }
  std::u16string Exe() const { return Platform::Utf8ToUtf16((dir / "t572.exe").string()); }
  std::string Answer() const {
    std::ifstream in(dir / "JWC_TEMP.TXT", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(RunDialogTest, OkWritesTheAnswerWithTheGivenValues) {
  jwhost::DialogInput in;
  in.col = 8;
  in.twoLines = true;
  in.dst = u"2";
  const auto out = jwhost::RunDialog(Exe(), in);
  EXPECT_TRUE(out.confirmed);
  EXPECT_TRUE(out.messages.empty());
  EXPECT_THAT(out.statusTexts, ::testing::ElementsAre(u"円円弧：2", u"ファイル生成中です"));
  JwwGaibu::TJGdata answer;
  ASSERT_TRUE(answer.OpenTempFile(Platform::Utf8ToUtf16((dir / "JWC_TEMP.TXT").string())));
  EXPECT_EQ(answer.CurCol, 8);
  EXPECT_EQ(answer.EntLineN, 2);
  EXPECT_TRUE(fs::exists(dir / "t572.dat"));
}

TEST_F(RunDialogTest, RefusalAndCancelLeaveTheFileAsItWas) {
  const std::string before = Answer();
  jwhost::DialogInput refused;
  refused.twoLines = true;
  refused.dst = u"0";
  const auto out = jwhost::RunDialog(Exe(), refused);
  EXPECT_FALSE(out.confirmed);
  EXPECT_THAT(out.messages, ::testing::ElementsAre(u"間隔値を入力して下さい"));
  EXPECT_EQ(Answer(), before);

  jwhost::DialogInput cancel;
  cancel.cancel = true;
  EXPECT_FALSE(jwhost::RunDialog(Exe(), cancel).confirmed);
  EXPECT_EQ(Answer(), before);
  EXPECT_FALSE(fs::exists(dir / "t572.dat"));
}

TEST_F(RunDialogTest, UnsetValuesComeFromTheSettingsFile) {
  std::ofstream(dir / "t572.dat", std::ios::binary) << "50\r\n50\r\n3\r\n0\r\n0\r\n1\r\n4\r\n";
  const auto out = jwhost::RunDialog(Exe(), {});
  EXPECT_TRUE(out.confirmed);
  JwwGaibu::TJGdata answer;
  ASSERT_TRUE(answer.OpenTempFile(Platform::Utf8ToUtf16((dir / "JWC_TEMP.TXT").string())));
  EXPECT_EQ(answer.CurCol, 3);
  EXPECT_EQ(answer.EntLineN, 2);  // two lines, as stored
}

// ---- The host's side of the batch file --------------------------------------------------

namespace batfile {

std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (const auto l : lines) (s += l) += "\r\n";
  return s;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A well-formed batch file; the cases below spoil one thing at a time.
const std::string kGood = Crlf({"@REM memo", "@echo off", "REM #jww", "REM #cd", "REM #h1",
                                "REM #hc \x89\x7E\x82\xF0\x91\x49\x91\xF0", "REM #zw", "REM #e",
                                "\"%~dp0t572.exe\""});

TEST(ReadBat, ReportsWhatTheHostWouldMisread) {
  const struct {
    const char* what;
    std::string bytes;
    const char* warning;  // a part of the one warning expected; nullptr for none
  } cases[] = {
      {"well formed", kGood, nullptr},
      {"lower-case rem", Crlf({"rem #jww", "rem #cd", "rem #e", "\"%~dp0a.exe\""}), nullptr},
      {"no #jww", Crlf({"REM #cd", "REM #e"}), "no #jww"},
      {"no #e", Crlf({"REM #jww", "REM #cd"}), "no #e"},
      {"# past the tenth byte", Crlf({"REM #jww", "REM       #zw", "REM #e"}),
       "line 2: \"#zw\" starts at byte 11"},
      {"# on the tenth byte is read", Crlf({"REM #jww", "REM      #zw", "REM #e"}), nullptr},
      {"#hc away from #h1", Crlf({"REM #jww", "REM #h1", "REM #zw", "REM #hc x", "REM #e"}),
       "line 4: #hc is not on the line right after"},
      {"#hc without selection", Crlf({"REM #jww", "REM #hc x", "REM #e"}), "#hc is not"},
      {"not Shift-JIS", Crlf({"@REM \xFF memo", "REM #jww", "REM #e"}), "line 1: not Shift-JIS"},
      {"UTF-8 text", Crlf({"@REM \xE5\x86\x86\xE3\x82\x92\xE7\xB5\x90\xE3\x81\xB6", "REM #jww", "REM #e"}),
       "line 1: not Shift-JIS"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + Crlf({"REM #jww", "REM #e"}), "byte-order mark"},
      {"LF line ends", "REM #jww\r\nREM #cd\nREM #e\n", "line 2: ends in LF alone (2 such lines)"},
      {"bare program name", Crlf({"REM #jww", "REM #e", "t572.exe"}), "line 3: starts t572.exe by bare name"},
      {"start without /w", Crlf({"REM #jww", "REM #e", "start \"\" \"%~dp0a.exe\""}), "without /w"},
      {"start /w waits", Crlf({"REM #jww", "REM #e", "start /w \"\" \"%~dp0a.exe\""}), nullptr},
      {"directive after #e", Crlf({"REM #jww", "REM #e", "REM #zw"}), "after #e is not read"},
      {"unknown directive", Crlf({"REM #jww", "REM #zq", "REM #e"}), "\"#zq\" is no directive"},
  };
  for (const auto& c : cases) {
    const jwhost::BatFile bat = jwhost::ReadBat(c.bytes);
    if (c.warning == nullptr) {
      EXPECT_THAT(bat.warnings, ::testing::IsEmpty()) << c.what;
    } else {
      EXPECT_THAT(bat.warnings, ::testing::ElementsAre(::testing::HasSubstr(c.warning))) << c.what;
    }
  }
}

TEST(ReadBat, TakesTheDirectivesUpToE) {
  const auto bat = jwhost::ReadBat(
      Crlf({"REM #jww", "rem #cd", "REM #h1", "REM #zw", "REM #3ln", "REM #5#", "REM #g1",
            "REM #e", "REM #gn"}));
  EXPECT_TRUE(bat.jww && bat.cd && bat.zw && bat.allGroups && bat.end);
  EXPECT_FALSE(bat.gn);  // after #e
  EXPECT_EQ(bat.selection, 1);
  EXPECT_THAT(bat.points, ::testing::ElementsAre(1, 2, 3, 4, 5));
  const auto off = jwhost::ReadBat(Crlf({"REM #jww", "REM       #zw", "REM #e"}));
  EXPECT_FALSE(off.zw);  // the '#' lies too far to the right
}

// Every section the host can write; the current layer group is 0, one circle lies in 1.
const std::string kFull = Crlf({"file=C:\\jww\\a b.jww", "hk 0",
                                "hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "hzs 420 297",
                                "lgn\x95\xC7", "lg0 2", "lyn\x83\x5C\x83\x74\x83\x67", "ly2 2",
                                "lc2", "lt1", "lw25", "hp1 10 20", "hp2 30 40", "hhp1", "z1",
                                "cc3", "ci 0 0 5", "lg1", "ci 9 9 9", "lg0", "ci 20 0 5"});

TEST(HostExchange, WritesOnlyWhatTheDirectivesAskFor) {
  const std::string head = "hq\r\nhk 0\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n";
  const struct {
    const char* directives;
    std::string expected;
  } cases[] = {
      {"", head + Crlf({"lg0", "ly2", "lc2", "lt1", "ci 0 0 5", "lg1", "lg0", "ci 20 0 5"})},
      {"#zw", head + Crlf({"lg0", "ly2", "lc2", "lt1", "lw25", "ci 0 0 5", "lg1", "lg0", "ci 20 0 5"})},
      {"#gn", head + Crlf({"lgn\x95\xC7", "lg0 2", "lyn\x83\x5C\x83\x74\x83\x67", "ly2 2", "lc2",
                           "lt1", "ci 0 0 5", "lg1", "lg0", "ci 20 0 5"})},
      {"#1", head + Crlf({"lg0", "ly2", "lc2", "lt1", "hp1 10 20", "hhp1", "ci 0 0 5", "lg1",
                          "lg0", "ci 20 0 5"})},
      {"#2#", head + Crlf({"lg0", "ly2", "lc2", "lt1", "hp1 10 20", "hp2 30 40", "hhp1",
                           "ci 0 0 5", "lg1", "lg0", "ci 20 0 5"})},
      {"#g1", head + Crlf({"lg0", "ly2", "lc2", "lt1", "ci 0 0 5", "lg1", "ci 9 9 9", "lg0",
                           "ci 20 0 5"})},
      {"#hf", "hq\r\nfile=C:\\jww\\a b.jww\r\n" + head.substr(4) +
                  Crlf({"lg0", "ly2", "lc2", "lt1", "ci 0 0 5", "lg1", "lg0", "ci 20 0 5"})},
      {"#zs", head + Crlf({"hzs 420 297", "lg0", "ly2", "lc2", "lt1", "ci 0 0 5", "lg1", "lg0",
                           "ci 20 0 5"})},
      {"#zz", head + Crlf({"lg0", "ly2", "lc2", "lt1", "z1", "ci 0 0 5", "lg1", "lg0", "ci 20 0 5"})},
      {"#zc", head + Crlf({"lg0", "ly2", "lc2", "lt1", "cc3", "ci 0 0 5", "lg1", "lg0", "ci 20 0 5"})},
  };
  for (const auto& c : cases) {
    std::string bat = "REM #jww\r\nREM #cd\r\nREM #h1\r\n";
    if (*c.directives) bat += std::string("REM ") + c.directives + "\r\n";
    bat += "REM #e\r\n";
    std::vector<std::string> notes;
    std::string error;
    const std::string out = jwhost::HostExchange(kFull, jwhost::ReadBat(bat), notes, error);
    EXPECT_EQ(error, "") << c.directives;
    EXPECT_EQ(out, c.expected) << c.directives;
  }
}

// An entity of another layer group is left out with the lines that belong to it: its
// "z" marks, the "msg" of a dimension (whose line and text both go), the "pl" of a
// polyline. Left behind, they would attach to the next entity that is written.
TEST(HostExchange, AnEntityLeftOutTakesItsOwnLinesAlong) {
  const std::string full =
      Crlf({"lg0", "ci 0 0 5", "lg1", "z1", "msg", "0 0 3 4", "cs 0 1 10 0 \"5", "pl",
            "1 1 2 2", "2 2 3 3", "#", "lg0", "z2", "msg", "1 1 5 5", "cs 0 1 10 0 \"6"});
  std::vector<std::string> notes;
  std::string error;
  const std::string out = jwhost::HostExchange(
      full, jwhost::ReadBat("REM #jww\r\nREM #cd\r\nREM #h1\r\nREM #zz\r\nREM #e\r\n"), notes, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(out, "hq\r\n" + Crlf({"lg0", "ci 0 0 5", "lg1", "#", "lg0", "z2", "msg", "1 1 5 5",
                                   "cs 0 1 10 0 \"6"}));
}

TEST(HostExchange, PaperUnitsOnlyWhenBothSidesAgree) {
  const std::string paper = Crlf({"bz", "lg0", "ci 0 0 5"});
  const struct {
    const char* bat;
    std::string full;
    bool refused;
  } cases[] = {
      {"REM #bz\r\nREM #e\r\n", paper, false},
      {"REM #e\r\n", paper, true},
      {"REM #bz\r\nREM #e\r\n", Crlf({"lg0", "ci 0 0 5"}), true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> notes;
    std::string error;
    const std::string out = jwhost::HostExchange(c.full, jwhost::ReadBat(c.bat), notes, error);
    EXPECT_EQ(!error.empty(), c.refused) << c.bat << error;
    EXPECT_EQ(out.empty(), c.refused) << c.bat;
  }
}

TEST(HostAnswer, AppliesWidthCommandsOnlyWithZw) {
  const struct {
    const char* bat;
    std::string answer;
    std::string applied;
    int ignored;  // notes about commands the host ignores
  } cases[] = {
      {"REM #zw\r\n", Crlf({"lg0", "lw35", "0 0 1 1"}), Crlf({"lw25", "lg0", "lw35", "0 0 1 1"}), 0},
      {"", Crlf({"lg0", "lw35", "0 0 1 1"}), Crlf({"lw25", "lg0", "0 0 1 1"}), 1},
      {"", "\xEF\xBB\xBF" + Crlf({"bz", "0 0 1 1"}), "\xEF\xBB\xBF" + Crlf({"lw25", "bz", "0 0 1 1"}), 0},
      {"REM #zw\r\n", Crlf({"hq", "ci 0 0 5"}), "", 0},  // untouched: nothing is drawn
      {"REM #zw\r\n", "", "", 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> notes;
    const auto bat = jwhost::ReadBat(std::string("REM #jww\r\n") + c.bat + "REM #e\r\n");
    EXPECT_EQ(jwhost::HostAnswer(c.answer, bat, 25, true, notes), c.applied) << c.answer;
    const auto n = std::count_if(notes.begin(), notes.end(), [](const std::string& s) {
      return s.find("ignores \"lw35\"") != std::string::npos;
    });
    EXPECT_EQ(n, c.ignored) << c.answer;
  }
}

// The dialog run through a batch file, with the host's width 25 and two circles.
class RunThroughBatTest : public RunDialogTest {
 protected:
  const std::string full = Crlf({"hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "lg0", "ly0", "lc1",
                                 "lt1", "lw25", "ci 0 0 5", "ci 20 0 5"});
  static std::string Shipped() { return ReadAll(T572_BAT_FILE); }
  // The line put in before "REM #e".
  static std::string With(std::string bat, const std::string& line) {
    return bat.insert(bat.find("REM #e\r\n"), line + "\r\n");
  }
  static std::string Without(std::string bat, const std::string& line) {
    const auto at = bat.find(line + "\r\n");
    if (at != std::string::npos) bat.erase(at, line.size() + 2);
    return bat;
  }
};

TEST_F(RunThroughBatTest, ShippedBatchFilePassesItsOwnCheck) {
  const auto bat = jwhost::ReadBat(Shipped());
  EXPECT_THAT(bat.warnings, ::testing::IsEmpty());
  EXPECT_TRUE(bat.jww && bat.cd && bat.zw && bat.end);
  EXPECT_EQ(bat.selection, 1);
}

TEST_F(RunThroughBatTest, WidthReachesTheDrawingOnlyThroughZw) {
  const struct {
    const char* what;
    std::string bat;
    const char* wid;
    int status;
    int drawnWidth;
    const char* problem;  // part of a problem reported; nullptr for none
  } cases[] = {
      {"shipped", Shipped(), "35", 0, 35, nullptr},
      {"shipped, the host's own width", Shipped(), "-1", 0, 25, nullptr},
      {"shipped, width 0", Shipped(), "0", 0, 0, nullptr},
      {"no #zw", Without(Shipped(), "REM #zw"), "35", 4, 25, "does not reach the drawing"},
      {"no #cd", Without(Shipped(), "REM #cd"), "35", 4, -1, "no #cd"},
      // Nothing is run for a batch file jwhost cannot play.
      {"#hp", With(Shipped(), "REM #hp"), "35", 5, -1, "not modelled: #hp"},
      {"#h3", Shipped().replace(Shipped().find("REM #h1"), 7, "REM #h3"), "35", 5, -1,
       "not modelled: #h3"},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "JWC_TEMP.TXT");
    fs::remove(dir / "t572.dat");
    jwhost::DialogInput in;
    in.wid = Platform::Utf8ToUtf16(c.wid);
    const auto r = jwhost::RunThroughBat(dir, full, jwhost::ReadBat(c.bat), in);
    EXPECT_EQ(r.status, c.status) << c.what;
    if (c.problem == nullptr) {
      EXPECT_THAT(r.problems, ::testing::IsEmpty()) << c.what;
    } else {
      EXPECT_THAT(r.problems, ::testing::Contains(::testing::HasSubstr(c.problem))) << c.what;
    }
    if (c.drawnWidth < 0) {
      EXPECT_FALSE(fs::exists(dir / "JWC_TEMP.TXT")) << c.what;  // the host wrote elsewhere
      continue;
    }
    // What the program wrote, applied as the host does, gives lines of the expected width.
    std::vector<std::string> notes;
    const std::string applied = jwhost::HostAnswer(ReadAll(dir / "JWC_TEMP.TXT"),
                                                   jwhost::ReadBat(c.bat), 25, true, notes);
    std::ofstream(dir / "drawn.txt", std::ios::binary) << applied;
    JwwGaibu::TJGdata drawn;
    ASSERT_TRUE(drawn.OpenTempFile(Platform::Utf8ToUtf16((dir / "drawn.txt").string())));
    ASSERT_EQ(drawn.EntLineN, 1) << c.what;
    EXPECT_EQ(drawn.EntLine[0].att.Wid, c.drawnWidth) << c.what;
  }
}

}  // namespace batfile

}  // namespace

namespace directives {

using batfile::Crlf;

std::multiset<std::string> LineSet(const std::string& text) {
  std::multiset<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.insert(line);
  }
  return out;
}

std::vector<std::string> Minus(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
  std::vector<std::string> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// Every section the host can write: the current layer group is 0, one circle lies in 1,
// the first circle is tied to indicated point 1.
const std::string kFull = Crlf({"file=C:\\jww\\\x95\x5C.jww", "hk 0",
                                "hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "hzs 420 297", "lg0 2",
                                "lgn\x95\xC7", "ly2 2", "lyn\x83\x5C\x83\x74\x83\x67", "lc2",
                                "lt1", "lw25", "z1", "cc3", "hhp1", "ci 0 0 5", "lg1",
                                "ci 9 9 9", "lg0", "ci 20 0 5"});

// One case per directive (or family member): the verdict (0 played, 4 misread, 5 not
// modelled, -1 the full file refused), what it adds to and removes from the file the host
// writes for "#jww #cd #h1 #e" alone, and whether the answer's width comes back.
TEST(DirectiveTable, EveryDirectiveItsVerdictAndItsEffect) {
  const jwhost::Points none, p1 = {{1, {10, 20}}}, p3 = {{1, {10, 20}}, {2, {-1.5, 0}}, {3, {1e-7, 3}}},
                             p2 = {{1, {10, 20}}, {2, {-1.5, 0}}};
  const struct {
    std::vector<std::string_view> lines;  // directive lines besides #jww #cd #h1 #e
    jwhost::Points points;
    int status;
    std::vector<std::string> added, removed;
    bool widthsBack = false;
    bool noH1 = false, noJww = false;
  } cases[] = {
      {{}, none, 0, {}, {}},
      {{}, none, 4, {}, {}, false, false, true},                  // no #jww: misread
      {{"REM #jw"}, none, 5, {}, {}},
      {{}, none, 5, {}, {"ci 0 0 5", "ci 20 0 5"}, false, true},  // no selection directive
      {{"REM #h0"}, none, 5, {}, {}},
      {{"REM #h2"}, none, 5, {}, {}},
      {{"REM #h3"}, none, 5, {}, {}},
      {{"REM #h4"}, none, 5, {}, {}},
      {{"REM #hp"}, none, 5, {}, {}},
      {{"REM #hp"}, p1, 5, {}, {}},  // the reference point has no documented line
      {{"REM #hc \x94\x5C\x97\xCD"}, none, 0, {}, {}},  // the message while selecting
      {{"REM #g0"}, none, 0, {}, {}},
      {{"REM #g1"}, none, 0, {"ci 9 9 9"}, {}},
      {{"REM #zw"}, none, 0, {"lw25"}, {}, true},
      {{"REM #bz"}, none, -1, {}, {}},  // the full file is in drawing units
      {{"REM #zs"}, none, 0, {"hzs 420 297"}, {}},
      {{"REM #gn"}, none, 0, {"lg0 2", "lgn\x95\xC7", "ly2 2", "lyn\x83\x5C\x83\x74\x83\x67"}, {"lg0", "ly2"}},
      {{"REM #zz"}, none, 0, {"z1"}, {}},
      {{"REM #zc"}, none, 0, {"cc3"}, {}},
      {{"REM #hf"}, none, 0, {"file=C:\\jww\\\x95\x5C.jww"}, {}},
      {{"REM #1"}, p1, 0, {"hhp1", "hp1 10 20"}, {}},
      {{"REM #1"}, none, 5, {}, {}},
      {{"REM #3#"}, p3, 0, {"hhp1", "hp1 10 20", "hp2 -1.5 0", "hp3 1E-7 3"}, {}},
      {{"REM #3#"}, p2, 5, {}, {}},
      {{"REM #0"}, none, 5, {}, {}},
      {{"REM #2-"}, p2, 5, {}, {}},
      {{"REM #1ln"}, p1, 5, {}, {}},
      {{"REM #1ci"}, p1, 5, {}, {}},
      {{"REM #2ch"}, p2, 5, {}, {}},
      {{"REM #ht1"}, none, 5, {}, {}},
      {{"REM #ht4"}, none, 5, {}, {}},
      {{"REM #hr"}, none, 5, {}, {}},
      {{"REM #h/"}, none, 5, {}, {}},
      {{"REM #c"}, none, 5, {}, {}},
      {{"REM #f"}, none, 5, {}, {}},
      {{"REM #hm"}, none, 5, {}, {}},
      {{"REM #:1 menu"}, none, 5, {}, {}},
      {{"REM #zq"}, none, 4, {}, {}},  // no directive the host knows
  };
  std::vector<std::string> base;
  const auto batOf = [](const auto& c) {
    std::string bat = c.noJww ? "" : "REM #jww\r\n";
    bat += "REM #cd\r\n";
    if (!c.noH1) bat += "REM #h1\r\n";
    for (const auto l : c.lines) (bat += l) += "\r\n";
    return bat + "REM #e\r\n";
  };
  std::set<const jwhost::DirectiveFamily*> covered;
  std::multiset<std::string> baseLines;
  {
    std::vector<std::string> notes;
    std::string error;
    baseLines = LineSet(jwhost::HostExchange(kFull, jwhost::ReadBat(batOf(cases[0])), notes, error));
  }
  EXPECT_EQ(baseLines, LineSet(Crlf({"hq", "hk 0", "hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "lg0",
                                     "ly2", "lc2", "lt1", "ci 0 0 5", "lg1", "lg0", "ci 20 0 5"})));
  for (const auto& c : cases) {
    const std::string text = batOf(c);
    const jwhost::BatFile bat = jwhost::ReadBat(text);
    for (const auto& d : bat.directives)
      for (const auto& row : jwhost::DirectiveTable())
        if (row.matches(d)) {
          covered.insert(&row);
          break;
        }
    std::set<int> given = jwhost::PointsIn(kFull);
    for (const auto& [n, p] : c.points) given.insert(n);
    const auto notModelled = jwhost::NotModelled(bat, given);
    std::vector<std::string> notes;
    std::string error;
    const std::string written = jwhost::HostExchange(kFull, bat, c.points, notes, error);
    if (c.status < 0) {
      EXPECT_NE(error, "") << text;
      continue;
    }
    EXPECT_EQ(jwhost::BatStatus(bat, notModelled), c.status) << text;
    // A directive not modelled is named, and said to be so.
    if (c.status == 5) {
      std::string named = "#h";
      if (!c.lines.empty()) {
        const std::string_view l = c.lines[0].substr(4);
        named = l.substr(0, l.find(' '));
      }
      EXPECT_THAT(notModelled, ::testing::Contains(::testing::StartsWith("not modelled: " + named))) << text;
      if (c.added.empty() && c.removed.empty()) continue;  // nothing is written for it
    }
    EXPECT_EQ(error, "") << text;
    const auto lines = LineSet(written);
    EXPECT_THAT(Minus(lines, baseLines), ::testing::UnorderedElementsAreArray(c.added)) << text;
    EXPECT_THAT(Minus(baseLines, lines), ::testing::UnorderedElementsAreArray(c.removed)) << text;
    // What comes back of an answer's width.
    std::vector<std::string> n2, shown, problems;
    const std::string after =
        jwhost::DrawingAfter(kFull, Crlf({"lg0", "lw35", "0 0 1 1"}), bat, n2, shown, problems);
    EXPECT_EQ(LineSet(after).count("lw35"), c.widthsBack ? 1u : 0u) << text;
    EXPECT_EQ(problems.empty(), c.widthsBack) << text;
  }
  // Every row of the table has its case.
  for (const auto& row : jwhost::DirectiveTable())
    EXPECT_TRUE(covered.count(&row)) << "no case for " << row.family;
}

}  // namespace directives

namespace answer {

using batfile::Crlf;

// The exchange text read as the host's stand-in reads a file.
std::unique_ptr<JwwGaibu::TJGdata> Read(const std::string& text) {
  const fs::path p = fs::temp_directory_path() / ("jwhost_answer_" + std::to_string(std::random_device{}()) + ".txt");
  std::ofstream(p, std::ios::binary) << text;
  auto g = std::make_unique<JwwGaibu::TJGdata>();
  EXPECT_TRUE(g->OpenTempFile(Platform::Utf8ToUtf16(p.string())));
  fs::remove(p);
  return g;
}

// Group 0 is current (layer 1, colour 2, line type 1, width 25); group 1 holds one circle
// drawn after other attributes, so that the answer must start from the host's own.
const std::string kFull = Crlf({"hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "lg0", "ly1", "lc2", "lt1",
                                "lw25", "ci 0 0 5", "pl", "0 0 1 0", "1 0 1 1", "#", "lg1",
                                "ly3", "lc5", "lt2", "lw50", "ci 9 9 9"});
const std::string kBat = "REM #jww\r\nREM #cd\r\nREM #h1\r\nREM #e\r\n";

struct After {
  std::string text;
  std::vector<std::string> notes, shown, problems;
};
After Host(const std::string& answer, const std::string& bat = kBat) {
  After a;
  a.text = jwhost::DrawingAfter(kFull, answer, jwhost::ReadBat(bat), a.notes, a.shown, a.problems);
  return a;
}

TEST(DrawingAfter, HdErasesTheSelectionAndTheAnswerTakesTheHostsAttributes) {
  const struct {
    const char* what;
    std::string answer;
    std::string bat;
    int circles, lines;   // in the drawing after
    bool groupOneKept;    // the circle of the group that was not selected
    const char* shown;    // nullptr: nothing shown
  } cases[] = {
      {"untouched", Crlf({"hq", "ci 1 1 1"}), kBat, 2, 2, true, nullptr},
      {"hd", Crlf({"hd", "ci 1 1 1"}), kBat, 2, 0, true, nullptr},
      {"hd later in the answer", Crlf({"ci 1 1 1", "hd"}), kBat, 2, 0, true, nullptr},
      {"no hd: the selection stays", Crlf({"ci 1 1 1"}), kBat, 3, 2, true, nullptr},
      {"hd with #g1 erases every group", Crlf({"hd", "ci 1 1 1"}),
       "REM #jww\r\nREM #cd\r\nREM #h1\r\nREM #g1\r\nREM #e\r\n", 1, 0, false, nullptr},
      {"he: nothing done", Crlf({"hd", "ci 1 1 1", "he no circles", "he second"}), kBat, 2, 2,
       true, "error: no circles"},
      {"h#: the last is shown", Crlf({"h#first", "ci 1 1 1", "h# last one"}), kBat, 3, 2, true,
       "message: last one"},
  };
  for (const auto& c : cases) {
    const After a = Host(c.answer, c.bat);
    EXPECT_THAT(a.problems, ::testing::IsEmpty()) << c.what;
    const auto g = Read(a.text);
    EXPECT_EQ(g->EntCircN, c.circles) << c.what;
    EXPECT_EQ(g->EntLineN, c.lines) << c.what;
    bool groupOne = false, answered = false;
    for (int i = 0; i < g->EntCircN; ++i) {
      const auto& ci = g->EntCirc[i];
      if (ci.cx == 9) {
        groupOne = true;
        EXPECT_EQ(ci.att.LGrp, 1) << c.what;
        EXPECT_EQ(ci.att.Col, 5) << c.what;
      }
      if (ci.cx == 1) {
        answered = true;
        // The host's current attributes, not those the full file ended with.
        EXPECT_EQ(ci.att.LGrp, 0) << c.what;
        EXPECT_EQ(ci.att.Lay, 1) << c.what;
        EXPECT_EQ(ci.att.Col, 2) << c.what;
        EXPECT_EQ(ci.att.Ltp, 1) << c.what;
        EXPECT_EQ(ci.att.Wid, 25) << c.what;
      }
    }
    EXPECT_EQ(groupOne, c.groupOneKept) << c.what;
    // The answer's circle is drawn unless the answer is untouched or an error.
    EXPECT_EQ(answered, c.answer.rfind("hq", 0) != 0 && c.answer.find("he ") == std::string::npos)
        << c.what;
    if (c.shown == nullptr) {
      EXPECT_THAT(a.shown, ::testing::IsEmpty()) << c.what;
    } else {
      EXPECT_THAT(a.shown, ::testing::ElementsAre(::testing::AllOf(
                               ::testing::StartsWith(c.shown), ::testing::HasSubstr("[reported"))))
          << c.what;
    }
  }
  // The full file itself stays when nothing is drawn.
  EXPECT_EQ(Host(Crlf({"hq"})).text, kFull);
  EXPECT_EQ(Host(Crlf({"he x", "ci 1 1 1"})).text, kFull);
  // Erasing is marked as a reported rule.
  EXPECT_THAT(Host(Crlf({"hd"})).notes, ::testing::Contains(::testing::AllOf(
                                           ::testing::HasSubstr("\"hd\""), ::testing::HasSubstr("[reported]"))));
}

TEST(DrawingAfter, AnHsharpInsideAPolylineCutsIt) {
  const After a = Host(Crlf({"hd", "pl", "0 0 1 0", "1 0 1 1", "h#cut", "1 1 2 1", "2 1 2 2", "#"}));
  const auto g = Read(a.text);
  ASSERT_EQ(g->EntLineN, 4);
  EXPECT_NE(g->EntLine[0].CrvNo, 0);
  EXPECT_EQ(g->EntLine[1].CrvNo, g->EntLine[0].CrvNo);
  EXPECT_EQ(g->EntLine[2].CrvNo, 0);
  EXPECT_EQ(g->EntLine[3].CrvNo, 0);
  EXPECT_THAT(a.notes, ::testing::Contains(::testing::HasSubstr("ends the polyline there [reported]")));
  EXPECT_THAT(a.shown, ::testing::ElementsAre(::testing::StartsWith("message: cut")));
}

TEST(DrawingAfter, ReportsWhatTheHostWouldMisreadOrLose) {
  const struct {
    std::string answer;
    const char* problem;
  } cases[] = {
      {Crlf({"lw35", "ci 1 1 1"}), "ignores \"lw35\""},
      {Crlf({"bz", "ci 1 1 1"}), "the answer sends \"bz\""},
      {"\xEF\xBB\xBF" + Crlf({"ci 1 1 1"}), "the answer is in UTF-8"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(Host(c.answer).problems, ::testing::ElementsAre(::testing::HasSubstr(c.problem))) << c.answer;
}

TEST(RenderSvg, WhatHdErasesIsDrawnGreyAndDashedBesideTheAnswer) {
  JwwGaibu::TJGdata passed, drawn;
  passed.A_Circle(0, 0, 5);
  passed.A_Line(0, 0, 10, 0);
  drawn.A_Col(6, 0);
  drawn.A_Circle(0, 0, 5);
  jwhost::RenderOptions o;
  o.passedErased = true;
  o.shown = {"message shown: done [reported]"};
  const std::string svg = jwhost::RenderSvg(passed, &drawn, o);
  EXPECT_EQ(svg.find("<g id=\"passed\">"), std::string::npos);
  const auto lines = Paths(svg, "erased", "line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(svg.find("stroke=\"#a8a8a8\" stroke-width=\"1.00\" stroke-dasharray=\"5 4\""), std::string::npos);
  EXPECT_EQ(Paths(svg, "answer", "circle").size(), 1u);
  EXPECT_NE(svg.find("erased by &quot;hd&quot; [reported]: 1 circle, 1 line"), std::string::npos);
  EXPECT_NE(svg.find("message shown: done [reported]"), std::string::npos);
}

}  // namespace answer
