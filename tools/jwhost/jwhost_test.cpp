// Tests of the host stand-in: the SVG drawing and the headless run of t572's dialog, on its
// own and through its batch file.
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
#include "tools/jwhost/jwhost_exchange.h"
#include "tools/jwhost/jwhost_run.h"
#include "tools/jwhost/jwhost_svg.h"
#include "util/platform.h"

namespace {

namespace fs = std::filesystem;

struct P {
  double x, y;
};

// The points of every path in one group ("passed", "answer", "rest") of the SVG.
std::vector<std::vector<P>> Paths(const std::string& svg, const std::string& group,
                                  const std::string& cls = "") {
  const auto from = svg.find("<g id=\"" + group + "\"");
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

TEST(RenderSvg, TheRestLiesFaintBeneathTheSelectionAndTheAnswer) {
  JwwGaibu::TJGdata passed, answer, rest, none;
  passed.A_Line(0, 0, 10, 0);
  answer.A_Col(8, 0);
  answer.A_Circle(5, 0, 2);
  rest.A_Col(6, 0);
  rest.A_Line(-2, -2, 12, -2);
  rest.A_Line(0, 5, 10, 5);
  rest.A_Circle(8, 3, 1);
  rest.A_Line(60, 0, 70, 0);
  jwhost::RenderOptions o;
  o.rest = &rest;
  const std::string svg = jwhost::RenderSvg(passed, &answer, o);
  // Beneath the selection and the answer, in one light colour, thinner than the selection.
  const auto at = [&](const std::string& id) { return svg.find("<g id=\"" + id + "\""); };
  ASSERT_NE(at("rest"), std::string::npos);
  EXPECT_LT(at("rest"), at("passed"));
  EXPECT_LT(at("passed"), at("answer"));
  const std::string restPart = svg.substr(at("rest"), at("passed") - at("rest"));
  EXPECT_EQ(Paths(svg, "rest", "line").size(), 3u);
  EXPECT_EQ(Paths(svg, "rest", "circle").size(), 1u);
  EXPECT_EQ(restPart.find(jwhost::HostColor(6)), std::string::npos);
  EXPECT_THAT(restPart, ::testing::HasSubstr("stroke=\"#cccccc\" stroke-width=\"0.60\""));
  EXPECT_THAT(svg, ::testing::HasSubstr("not passed, faint: 4 entities</text>"));
  // A drawing this small is shown whole: x -2..70.
  const double k = (o.width - 2.0 * o.margin) / 72;
  const auto line = Paths(svg, "passed", "line");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_NEAR(line[0][0].x, o.margin + 2 * k, 0.01);
  EXPECT_NEAR(line[0][1].x, o.margin + 12 * k, 0.01);
  // Without a rest, or with an empty one, the picture is as it was.
  o.rest = &none;
  EXPECT_EQ(jwhost::RenderSvg(passed, &answer, o), jwhost::RenderSvg(passed, &answer));
}

// In a large drawing the view frames what was passed and the answer, with room enough
// around them to hold 200 of the rest's entities, and leaves out what lies beyond.
TEST(RenderSvg, TheViewOfALargeDrawingFramesTheSelection) {
  JwwGaibu::TJGdata passed, rest;
  passed.A_Line(500, 0, 502, 0);
  for (int x = 0; x <= 1000; ++x) rest.A_Line(x, 0, x, 1);
  jwhost::RenderOptions o;
  o.rest = &rest;
  const std::string svg = jwhost::RenderSvg(passed, nullptr, o);
  // Room 50 (a twentieth of the drawing) shows 103 lines; 100 shows x 400..602, 203 lines.
  EXPECT_EQ(Paths(svg, "rest", "line").size(), 203u);
  EXPECT_THAT(svg, ::testing::HasSubstr(
                       "not passed, faint: 203 entities; 798 more outside the view</text>"));
  const double k = (o.width - 2.0 * o.margin) / 202;
  const auto line = Paths(svg, "passed", "line");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_NEAR(line[0][0].x, o.margin + 100 * k, 0.01);
  EXPECT_NEAR(line[0][1].x, o.margin + 102 * k, 0.01);
  // The rest reaches past the view; it is clipped below the legend.
  EXPECT_THAT(svg, ::testing::HasSubstr("<g id=\"rest\" clip-path=\"url(#view)\">"));
}

// A #g1 selection over two layer groups of different scales, and an answer on the other
// group: each is drawn in its own scale, where the host shows it on the sheet. In drawing
// units a square 10 mm wide on paper is 500 wide in group 0 (1:50, the current group) and
// 2000 in group 1 (1:200); in paper units both are 10. Both files are the same picture.
TEST(RenderSvg, EachLayerGroupInItsOwnScale) {
  const auto square = [](double x, double side) {
    const std::string a = std::to_string(x), b = std::to_string(x + side), s = std::to_string(side);
    return a + " 0 " + b + " 0\n" + b + " 0 " + b + " " + s + "\n" + b + " " + s + " " + a + " " +
           s + "\n" + a + " " + s + " " + a + " 0\n";
  };
  const std::string scales = "hs 50 200 50 50 50 50 50 50 50 50 50 50 50 50 50 50\n";
  const struct {
    const char* what;
    std::string passed, answer;
  } cases[] = {
      {"drawing units",
       "hq\n" + scales + "lg0\nly0\nlc2\n" + square(0, 500) + "lg1\n" + square(4000, 2000),
       "lg1\nly0\nlc8\n0 0 2000 0\n"},
      {"paper units",
       "hq\n" + scales + "bz\nlg0\nly0\nlc2\n" + square(0, 10) + "lg1\n" + square(20, 10),
       "bz\nlg1\nly0\nlc8\n0 0 10 0\n"},
  };
  std::vector<std::string> pictures;
  for (const auto& c : cases) {
    JwwGaibu::TJGdata passed, answer;
    passed.ReadTempText(c.passed);
    answer.ReadTempText(c.answer);
    ASSERT_EQ(passed.EntN, 8) << c.what;
    pictures.push_back(jwhost::RenderSvg(passed, &answer));
    const std::string& svg = pictures.back();
    // On the sheet: 0 to 10 mm and 20 to 30 mm, the picture's inner width over 30 mm.
    const double k = (800 - 2 * 24) / 30.0;
    const auto span = [&](const std::vector<std::vector<P>>& paths) {
      double lo = 1e9, hi = -1e9;
      for (const auto& path : paths)
        for (const P& q : path) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
      return std::make_pair(lo, hi);
    };
    const auto g0 = span(Paths(svg, "passed", "line col2 lay0-0"));
    const auto g1 = span(Paths(svg, "passed", "line col2 lay1-0"));
    const auto drawn = span(Paths(svg, "answer", "line col8 lay1-0"));
    EXPECT_NEAR(g0.first, 24, 0.01) << c.what;
    EXPECT_NEAR(g0.second, 24 + 10 * k, 0.01) << c.what;
    EXPECT_NEAR(g1.first, 24 + 20 * k, 0.01) << c.what;
    EXPECT_NEAR(g1.second, 24 + 30 * k, 0.01) << c.what;
    // The answer's line, 2000 long in group 1: 10 mm on paper, as wide as a square.
    EXPECT_NEAR(drawn.first, 24, 0.01) << c.what;
    EXPECT_NEAR(drawn.second, 24 + 10 * k, 0.01) << c.what;
  }
  EXPECT_EQ(pictures[0], pictures[1]);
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

// ---- t572 through its batch file -------------------------------------------------------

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
  const auto plan = jwhost::PlanFor(bat, 0);
  EXPECT_THAT(plan.findings, ::testing::IsEmpty());
  EXPECT_TRUE(bat.jww && plan.cd && (plan.reads & jwhost::kWidths));
  EXPECT_EQ(plan.selection, 1);
  EXPECT_TRUE(jwhost::StartsT572(bat));
}

TEST_F(RunThroughBatTest, WidthReachesTheDrawingOnlyThroughZw) {
  const struct {
    const char* what;
    std::string bat;
    const char* wid;
    int status;  // exit status
    int drawnWidth;
    const char* problem;  // part of a problem reported; nullptr for none
  } cases[] = {
      {"shipped", Shipped(), "35", 0, 35, nullptr},
      {"shipped, the host's own width", Shipped(), "-1", 0, 25, nullptr},
      {"shipped, width 0", Shipped(), "0", 0, 0, nullptr},
      {"no #zw", Without(Shipped(), "REM #zw"), "35", 4, 25, "does not reach the drawing"},
      {"no #cd", Without(Shipped(), "REM #cd"), "35", 4, -1, "no #cd"},
      // Nothing is run for a batch file jwhost cannot play: #hp needs the sheet size.
      {"#hp", With(Shipped(), "REM #hp"), "35", 5, -1, "not modelled: #hp"},
      {"#jw", With(Shipped(), "REM #jw"), "35", 5, -1, "not modelled: #jw"},
      // Only texts are selected, and there are none: the host runs nothing.
      {"#h3", Shipped().replace(Shipped().find("REM #h1"), 7, "REM #h3"), "35", 0, -1, nullptr},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "JWC_TEMP.TXT");
    fs::remove(dir / "t572.dat");
    jwhost::DialogInput in;
    in.wid = Platform::Utf8ToUtf16(c.wid);
    const auto r = jwhost::RunThroughBat(dir, full, jwhost::ReadBat(c.bat), in);
    EXPECT_EQ(jwhost::Code(r.status), c.status) << c.what;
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
    const auto bat = jwhost::ReadBat(c.bat);
    const jwhost::After after = jwhost::HostRead(jwhost::ReadDrawing(full), ReadAll(dir / "JWC_TEMP.TXT"),
                                                 jwhost::PlanFor(bat, 0), bat.utf8, {});
    JwwGaibu::TJGdata drawn;
    ASSERT_TRUE(drawn.ReadTempText(after.applied));
    ASSERT_EQ(drawn.EntLineN, 1) << c.what;
    EXPECT_EQ(drawn.EntLine[0].att.Wid, c.drawnWidth) << c.what;
  }
}

}  // namespace batfile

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

}  // namespace
