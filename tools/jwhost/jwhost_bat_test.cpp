// Tests of reading a batch file as the host reads it: one row per pattern that published
// transforms write, and the plan of a run (menu item, points, options).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/jwhost/jwhost_bat.h"
#include "tools/jwhost/jwhost_testing.h"
#include "util/platform.h"
#include "util/platform_testing.h"

namespace {

using jwhost::testing::Crlf;
using jwhost::testing::Texts;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;


// UTF-8 text as the Shift-JIS bytes a batch file holds.
std::string Sjis(std::string_view utf8) {
  return Platform::Utf16ToAnsi(Platform::Utf8ToUtf16(utf8));
}


// What the host would misread of a whole file (status 4), one row per pattern; every other
// row plays.
TEST(ReadBat, FindingsOfTheWholeFile) {
  const struct {
    const char* what;
    std::string bytes;
    const char* finding;  // part of the one finding expected; nullptr for none
  } cases[] = {
      {"well formed", Crlf({"@REM memo", "@echo off", "REM #jww", "REM #cd", "REM #h1",
                            Sjis("REM #hc 円を選択"), "REM #zw", "REM #e", "\"%~dp0t572.exe\""}),
       nullptr},
      {"lower-case rem", Crlf({"rem #jww", "rem #cd", "rem #e", "\"%~dp0a.exe\""}), nullptr},
      {"no #jww: not listed", Crlf({"REM #cd", "REM #e"}), "no #jww"},
      {"no #e: read to the end", Crlf({"REM #jww", "REM #h1"}), nullptr},
      {"# past the tenth byte", Crlf({"REM #jww", "REM       #zw", "REM #e"}), "line 2: \"#zw\" starts at byte 11"},
      {"# on the tenth byte is read", Crlf({"REM #jww", "REM      #zw", "REM #e"}), nullptr},
      {"a comment holding a # far right", Crlf({"REM #jww", "REM see issue #12", "REM #e"}), nullptr},
      {"#hc after #hm and #zz", Crlf({"REM #jww", "REM #hm |a|b|", "REM #zz", Sjis("REM #hc内法を指示"), "REM #:1", "REM #:2", "REM #e"}), nullptr},
      {"text glued to directives", Crlf({"REM #jww", "REM #h1", Sjis("REM #0基準点を指示"), Sjis("REM #1-%d道路を"), "REM #e"}), nullptr},
      {"UTF-8 without a mark", Crlf({"REM #jww", "REM #h1", "REM #hc 円を選択", "REM #e"}), nullptr},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + Crlf({"REM #jww", "REM #hc 選択", "REM #e"}), nullptr},
      {"neither Shift-JIS nor UTF-8", Crlf({"@REM \xFF memo", "REM #jww", "REM #e"}), "line 1: neither Shift-JIS nor UTF-8"},
      {"LF line ends", "REM #jww\r\nREM #cd\nREM #e\n", "line 2: ends in LF alone (2 such lines)"},
      {"program by name without #cd", Crlf({"REM #jww", "REM #e", "t572.exe"}), "line 3: starts t572.exe by name without #cd"},
      {"program by name with #cd", Crlf({"REM #jww", "REM #cd", "REM #e", "f5rail.exe /TEMP:./JWC_TEMP.TXT"}), nullptr},
      {"system program on PATH", Crlf({"REM #jww", "REM #e", "powershell.exe -File \"%~dp0a.ps1\"", "call notepad.exe JWC_TEMP.TXT"}), nullptr},
      {"interpreter on PATH", Crlf({"REM #jww", "REM #e", "python \"%~dp0a.py\"", "echo. >> log.txt"}), nullptr},
      {"directive after #e", Crlf({"REM #jww", "REM #e", "REM #zw"}), "after #e, outside a #:n section"},
      {"unknown directive", Crlf({"REM #jww", "REM #zq", "REM #e"}), "\"#zq\" is no directive"},
  };
  for (const auto& c : cases) {
    const auto plan = jwhost::PlanFor(jwhost::ReadBat(c.bytes), 0);
    if (c.finding == nullptr) {
      EXPECT_THAT(Texts(plan.findings), IsEmpty()) << c.what;
    } else {
      EXPECT_THAT(Texts(plan.findings), ElementsAre(HasSubstr(c.finding))) << c.what;
      EXPECT_EQ(jwhost::WorstOf(plan.findings), jwhost::Status::kMisread) << c.what;
    }
  }
}

// Notes of the command lines, not findings. "start" without /w: a log opened after the
// program has written its answer is harmless, and play sees an answer written late (status
// 9). A program started from the batch file's folder without #cd: the host writes
// JWC_TEMP.TXT in its own folder, which a program that opens it beside itself misses.
TEST(ReadBat, CommandLineNotes) {
  const struct {
    const char* what;
    std::string bytes;
    const char* note;  // part of the one note expected; nullptr for none
  } cases[] = {
      {"a log opened after the program", Crlf({"REM #jww", "REM #cd", "REM #e", "\"%~dp0a.exe\"", "start \"\" notepad log.txt"}),
       "line 5: \"start\" without /w"},
      {"the program itself started", Crlf({"REM #jww", "REM #e", "start \"\" \"%~dp0a.exe\""}), "line 3: \"start\" without /w"},
      {"start /w waits", Crlf({"REM #jww", "REM #e", "start /w \"\" \"%~dp0a.exe\""}), nullptr},
      {"START /WAIT waits", Crlf({"REM #jww", "REM #e", "@START /WAIT \"\" \"%~dp0a.exe\""}), nullptr},
      {"own folder without #cd", Crlf({"REM #jww", "REM #h1", "REM #e", "\"%~dp0a.exe\""}),
       "line 4: starts %~dp0a.exe from the batch file's folder without #cd: the host writes "
       "JWC_TEMP.TXT in its own folder"},
      {"own folder, called, upper case", Crlf({"REM #jww", "REM #e", "@call %~DP0b.exe 1"}),
       "line 3: starts %~DP0b.exe from the batch file's folder without #cd"},
      {"own folder with #cd", Crlf({"REM #jww", "REM #cd", "REM #e", "\"%~dp0a.exe\""}), nullptr},
      {"#cd in the menu item", Crlf({"REM #jww", "REM #hm |a|", "REM #e", "REM #:1", "REM #cd", "REM #e", "\"%~dp0a.exe\" %1"}), nullptr},
  };
  for (const auto& c : cases) {
    const auto bat = jwhost::ReadBat(c.bytes);
    const auto plan = jwhost::PlanFor(bat, bat.menu.empty() ? 0 : 1);
    EXPECT_THAT(Texts(plan.findings), IsEmpty()) << c.what;
    if (c.note == nullptr) {
      EXPECT_THAT(plan.notes, IsEmpty()) << c.what;
    } else {
      EXPECT_THAT(plan.notes, ElementsAre(HasSubstr(c.note))) << c.what;
    }
  }
}

// The encoding, one row per kind of text: a byte-order mark decides; without one, text
// that is UTF-8 and no Shift-JIS is UTF-8; text valid both ways is read as Shift-JIS (the
// batch file's own encoding), said in a note; text that is neither is named line by line.
TEST(ReadBat, EncodingFollowsTheBatchFile) {
  // Half-width katakana as older batch files write it: D7 B2 DD A6 is valid UTF-8 too.
  const std::string both = Sjis("ﾗｲﾝｦ");
  ASSERT_EQ(both, "\xD7\xB2\xDD\xA6");
  const struct {
    const char* what;
    std::string bytes;
    bool utf8;
    const char* prompt;   // #hc as read
    const char* note;     // part of a note on the encoding; nullptr for none
    const char* finding;  // part of the one finding; nullptr for none
  } cases[] = {
      {"pure ASCII", Crlf({"REM #jww", "REM #hc pick", "REM #e"}), false, "pick", nullptr, nullptr},
      {"a mark, ASCII", "\xEF\xBB\xBF" + Crlf({"REM #jww", "REM #hc pick", "REM #e"}), true, "pick",
       "UTF-8 (with a byte-order mark)", nullptr},
      {"a mark, Japanese", "\xEF\xBB\xBF" + Crlf({"REM #jww", "REM #hc 選択", "REM #e"}), true,
       "選択", "UTF-8 [reported]", nullptr},
      {"Shift-JIS that is also UTF-8", Crlf({"REM #jww", "REM #hc " + both, "REM #e"}), false,
       "ﾗｲﾝｦ", "Shift-JIS and UTF-8 alike: read as Shift-JIS", nullptr},
      {"the same with a mark", "\xEF\xBB\xBF" + Crlf({"REM #jww", "REM #hc " + both, "REM #e"}),
       true, "\xD7\xB2\xDD\xA6", "UTF-8 (with a byte-order mark)", nullptr},
      {"Shift-JIS", Crlf({"REM #jww", Sjis("REM #hc 表示ソ"), "REM #e"}), false, "表示ソ", nullptr,
       nullptr},
      {"UTF-8, no Shift-JIS", Crlf({"REM #jww", "REM #hc 円を選択", "REM #e"}), true, "円を選択",
       "without a byte-order mark, read so because its text is no Shift-JIS", nullptr},
      // E5 86 85 E6 B3 95 … pairs up as Shift-JIS too: without a mark it is taken as such.
      {"UTF-8 that is also Shift-JIS", Crlf({"REM #jww", "REM #hc 内法を指示", "REM #e"}), false,
       nullptr, "Shift-JIS and UTF-8 alike: read as Shift-JIS", nullptr},
      {"neither", Crlf({"REM #jww", "REM #hc \xFF", "REM #e"}), false, nullptr, nullptr,
       "line 2: neither Shift-JIS nor UTF-8"},
      {"a Shift-JIS line after a mark",
       "\xEF\xBB\xBF" + Crlf({"REM #jww", Sjis("REM #hc 表示"), "REM #e"}), true, nullptr,
       "UTF-8 (with a byte-order mark)",
       "line 2: Shift-JIS in a file its byte-order mark makes UTF-8"},
      {"a UTF-8 line among Shift-JIS",
       Crlf({"REM #jww", Sjis("REM #hc 表示"), "REM 選択", "REM #e"}), false, "表示", nullptr,
       "line 3: UTF-8 in a file read as Shift-JIS"},
  };
  for (const auto& c : cases) {
    const auto bat = jwhost::ReadBat(c.bytes);
    EXPECT_EQ(bat.utf8, c.utf8) << c.what;
    const auto plan = jwhost::PlanFor(bat, 0);
    if (c.prompt != nullptr) {
      EXPECT_EQ(plan.prompt, c.prompt) << c.what;
    }
    if (c.note != nullptr) {
      EXPECT_THAT(bat.notes, ElementsAre(HasSubstr(c.note))) << c.what;
    } else {
      EXPECT_THAT(bat.notes, IsEmpty()) << c.what;
    }
    if (c.finding != nullptr) {
      EXPECT_THAT(Texts(plan.findings), ElementsAre(HasSubstr(c.finding))) << c.what;
    } else {
      EXPECT_THAT(Texts(plan.findings), IsEmpty()) << c.what;
    }
  }
}

// The directive is the known keyword at the start of what follows '#' (the longest one);
// the rest of the line is its text.
TEST(ParseDirective, LongestKeywordAndItsText) {
  const struct {
    const char* line;
    const char* key;
    const char* text;
    int number;
  } cases[] = {
      {"REM #hc内法を指示", "#hc", "内法を指示", -1},
      {"REM #0基準点を指示して下さい", "#0", "基準点を指示して下さい", 0},
      {"REM #1-%d道路を選択", "#1-", "%d道路を選択", 1},
      {"REM #12 道路", "#12", " 道路", 12},
      {"REM #10#", "#10#", "", 10},
      {"REM #3ln線を指示", "#3ln", "線を指示", 3},
      {"REM #4CI", "#4ci", "", 4},
      {"REM #jww", "#jww", "", -1},
      {"REM #jw", "#jw", "", -1},
      {"REM #cd", "#cd", "", -1},
      {"REM #c  半径/_/R0:", "#c", "  半径/_/R0:", -1},
      {"REM #c基準点", "#c", "基準点", -1},
      {"REM #hm【要素入力】 |道路|街区|", "#hm", "【要素入力】 |道路|街区|", -1},
      {"REM #:2", "#:2", "", 2},
      {"REM #h/sub/TRACK-0.bat", "#h/", "sub/TRACK-0.bat", -1},
      {"REM #ht10", "#ht", "10", -1},
      {"REM #g1", "#g1", "", 1},
      {"REM #h3", "#h3", "", 3},
      {"@REM #e", "#e", "", -1},
      {"  rem #ZW", "#zw", "", -1},
  };
  for (const auto& c : cases) {
    std::string why;
    const auto d = jwhost::ParseDirective(c.line, 1, why);
    ASSERT_TRUE(d.has_value()) << c.line << ": " << why;
    EXPECT_EQ(d->key, c.key) << c.line;
    EXPECT_EQ(d->text, c.text) << c.line;
    EXPECT_EQ(d->number, c.number) << c.line;
  }
  for (const char* none : {"echo #e", "REM no directive", "goto %1"}) {
    std::string why;
    EXPECT_FALSE(jwhost::ParseDirective(none, 1, why).has_value()) << none;
    EXPECT_EQ(why, "") << none;
  }
}

// A menu: each item reads the main directives, then its own from its #:n to the next #e,
// past other labels.
const std::string kMenu = Crlf({"@REM menu", "REM #jww", "REM #cd", "goto %1",
                                "REM #hm[choose] |one|two|three|", "REM #hc pick it", "REM #:1",
                                "REM #h1", "REM #1 first", "REM #3#", "REM #c radius/_/R0:",
                                "REM #c name", "REM #:2", "REM #zw", "REM #e", "REM #:4",
                                "REM #h4", "REM #e"});

TEST(PlanFor, MenuItemsReadTheirSections) {
  const auto bat = jwhost::ReadBat(kMenu);
  EXPECT_THAT(bat.menu, ElementsAre("one", "two", "three"));
  EXPECT_EQ(bat.menuTitle, "[choose]");
  const auto one = jwhost::PlanFor(bat, 1);
  EXPECT_EQ(one.selection, 1);
  EXPECT_EQ(one.prompt, "pick it");
  EXPECT_TRUE(one.cd && (one.reads & jwhost::kWidths));  // #zw of #:2, which item 1 runs into
  ASSERT_EQ(one.points.size(), 3u);
  EXPECT_TRUE(one.points[0].required);
  EXPECT_FALSE(one.points[1].required);  // #3#: points 2 and 3 in a row
  EXPECT_EQ(one.points[2].number, 3);
  ASSERT_EQ(one.options.size(), 2u);
  EXPECT_EQ(one.options[0].prompt, "radius");
  EXPECT_EQ(one.options[0].prefix, "/R0:");
  EXPECT_EQ(one.options[1].prefix, "");
  const auto two = jwhost::PlanFor(bat, 2);
  EXPECT_EQ(two.selection, -1);
  EXPECT_TRUE(two.points.empty() && two.options.empty());
  EXPECT_TRUE(two.reads & jwhost::kWidths);
  const auto three = jwhost::PlanFor(bat, 3);
  EXPECT_THAT(three.notes, Contains(HasSubstr("menu item 3 has no #:3 section")));
  EXPECT_EQ(jwhost::PlanFor(bat, 4).selection, 4);
  EXPECT_THAT(Texts(one.findings), IsEmpty());
}

TEST(Parameters, MenuItemThenOptionsAfterTheirPrefix) {
  const auto one = jwhost::PlanFor(jwhost::ReadBat(kMenu), 1);
  const struct {
    std::vector<std::string> typed;
    std::vector<std::string> params;
    const char* note;
  } cases[] = {
      {{}, {"1"}, nullptr},
      {{"5", "abc"}, {"1", "/R0:5", "abc"}, nullptr},
      {{"", "abc"}, {"1", "abc"}, "option 1 is blank: no parameter is sent (inferred)"},
      {{"5", "abc", "x"}, {"1", "/R0:5", "abc"}, "option 3 (\"x\") is given but not asked for"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> notes;
    EXPECT_EQ(jwhost::Parameters(one, c.typed, notes), c.params);
    if (c.note) EXPECT_THAT(notes, ElementsAre(HasSubstr(c.note)));
    else EXPECT_THAT(notes, IsEmpty());
  }
  std::vector<std::string> notes;
  EXPECT_THAT(jwhost::Parameters(jwhost::PlanFor(jwhost::ReadBat(Crlf({"REM #jww", "REM #e"})), 0),
                                 {}, notes),
              IsEmpty());
}

// One row per directive that shapes the run.
TEST(PlanFor, SelectionGroupsKeptOutAndChains) {
  const struct {
    std::vector<std::string_view> lines;  // after "REM #jww"
    int selection;
    bool allGroups;
    unsigned keptOut;
    const char* note;  // part of a note; nullptr for none
  } cases[] = {
      {{}, -1, false, 0, nullptr},
      {{"REM #h0"}, 0, false, 0, nullptr},
      {{"REM #h2", "REM #g1"}, 2, true, 0, nullptr},
      {{"REM #h1", "REM #hc x", "REM #g1"}, 1, true, 0, nullptr},   // reading taken
      {{"REM #h1", "REM #ht10", "REM #g1"}, 1, true, jwhost::kBlocks, nullptr},
      {{"REM #h1", "REM #1", "REM #g1"}, 1, false, 0, "is not on the line right after"},
      {{"REM #g1", "REM #h1"}, 1, false, 0, "is not on the line right after"},
      {{"REM #h4", "REM #g1"}, 4, true, 0, "#g1 has no effect with #h4"},
      {{"REM #h1", "REM #g1", "REM #g0"}, 1, false, 0, nullptr},
      {{"REM #h3", "REM #ht24"}, 3, false, jwhost::kCurves | jwhost::kSolids, nullptr},
      {{"REM #h1", "REM #ht10", "REM #ht20", "REM #ht30", "REM #ht40"}, 1, false,
       jwhost::kBlocks | jwhost::kCurves | jwhost::kDimensions | jwhost::kSolids, nullptr},
      {{"REM #hp"}, -1, false, 0, "#hp without #zs"},
  };
  for (const auto& c : cases) {
    std::string bytes = "REM #jww\r\n";
    for (const auto l : c.lines) (bytes += l) += "\r\n";
    const auto p = jwhost::PlanFor(jwhost::ReadBat(bytes + "REM #e\r\n"), 0);
    EXPECT_EQ(p.selection, c.selection) << bytes;
    EXPECT_EQ(p.allGroups, c.allGroups) << bytes;
    EXPECT_EQ(p.keptOut, c.keptOut) << bytes;
    if (c.note) EXPECT_THAT(p.notes, Contains(HasSubstr(c.note))) << bytes;
    else EXPECT_THAT(p.notes, IsEmpty()) << bytes;
  }
  const auto chain = jwhost::PlanFor(jwhost::ReadBat(Crlf({"REM #jww", "REM #h/sub/NEXT.bat ", "REM #hr", "REM #e"})), 0);
  EXPECT_EQ(chain.chain, "sub/NEXT.bat ");
  EXPECT_TRUE(chain.repeat);
}

TEST(Points, NumberedAsAskedAndRequiredUnlessInARow) {
  const auto zero = jwhost::PlanFor(jwhost::ReadBat(Crlf({"REM #jww", "REM #0 base", "REM #2", "REM #e"})), 0);
  const auto pts = jwhost::NumberPoints(zero, {{1, 2}, {3, 4}});
  EXPECT_EQ(pts.begin()->first, 0);  // #0 asked: the first point given is point 0
  EXPECT_THAT(Texts(jwhost::MissingPoints(zero, pts)), ElementsAre(HasSubstr("#2 (line 3): indicated point 2")));
  EXPECT_EQ(jwhost::Code(jwhost::WorstOf(jwhost::MissingPoints(zero, pts))), 5);
  const auto row = jwhost::PlanFor(jwhost::ReadBat(Crlf({"REM #jww", "REM #1", "REM #10#", "REM #2ln", "REM #e"})), 0);
  ASSERT_EQ(row.points.size(), 10u);
  // #2ln asks for point 2 itself, taken on a line; the rest of the row may be left out.
  EXPECT_THAT(Texts(jwhost::MissingPoints(row, jwhost::NumberPoints(row, {{1, 1}}))),
              ElementsAre(AllOf(HasSubstr("#2ln"), HasSubstr("point 2"))));
  EXPECT_THAT(Texts(jwhost::MissingPoints(row, jwhost::NumberPoints(row, {{1, 1}, {2, 2}}))), IsEmpty());
}

TEST(DirectiveTable, EveryRowIsReachedByADirective) {
  const std::vector<std::string> lines = {
      "#jww", "#jw", "#cd", "#h2", "#hc x", "#g1", "#ht1", "#hp", "#zw", "#bz", "#zs", "#gn",
      "#zz", "#zc", "#hf", "#0", "#1", "#3#", "#4-", "#5ci", "#hm |a|", "#:1", "#c x/_/y",
      "#hr", "#h/X.BAT", "#f", "#e"};
  std::set<const jwhost::DirectiveFamily*> reached;
  for (const auto& l : lines) {
    std::string why;
    const auto d = jwhost::ParseDirective("REM " + l, 1, why);
    ASSERT_TRUE(d.has_value()) << l;
    reached.insert(d->row);
  }
  for (const auto& row : jwhost::DirectiveTable()) EXPECT_TRUE(reached.count(&row)) << row.family;
  // What jwhost does not model stops a run.
  for (const char* l : {"REM #jw", "REM #f"}) {
    const auto p = jwhost::PlanFor(jwhost::ReadBat(Crlf({"REM #jww", l, "REM #e"})), 0);
    EXPECT_EQ(jwhost::WorstOf(p.findings), jwhost::Status::kNotModelled) << l;
  }
}

TEST(StartsT572, OnlyABatchFileThatStartsIt) {
  EXPECT_TRUE(jwhost::StartsT572(jwhost::ReadBat(Crlf({"REM #jww", "REM #e", "\"%~dp0t572.exe\""}))));
  EXPECT_TRUE(jwhost::StartsT572(jwhost::ReadBat(Crlf({"REM #jww", "REM #cd", "REM #e", "t572.exe"}))));
  EXPECT_FALSE(jwhost::StartsT572(jwhost::ReadBat(Crlf({"REM #jww", "REM #e", "\"%~dp0recolour.exe\""}))));
  EXPECT_FALSE(jwhost::StartsT572(jwhost::ReadBat(Crlf({"REM #jww", "REM #e", "\"%~dp0not_t572.exe\""}))));
}

}  // namespace
