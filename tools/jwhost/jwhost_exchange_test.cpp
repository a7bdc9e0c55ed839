// Tests of the host's two halves: what it writes into JWC_TEMP.TXT for the directives and
// the user's part (the host's layout, the selection modes over a range, points), and the
// drawing it makes of the answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "tools/jwhost/jwhost_bat.h"
#include "tools/jwhost/jwhost_testing.h"
#include "tools/jwhost/jwhost_exchange.h"

namespace {

using jwhost::testing::Crlf;
using jwhost::testing::Texts;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;


// Splits at "\n" and drops one trailing "\r", so CRLF and bare LF text give the same lines. A
// newline at the very end adds no empty last entry, which the tests that count back from the end
// rely on.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}


// Wraps the directives in the smallest batch text the tests need, "#jww" first and "#e" last, and
// plans for index 0. It takes an initializer_list, so tests that keep their directives in a vector
// build the same text themselves, there without "#cd".
jwhost::Plan PlanOf(std::initializer_list<std::string_view> directives) {
  std::string bat = "REM #jww\r\nREM #cd\r\n";
  for (const auto d : directives) (bat += "REM ") += std::string(d) + "\r\n";
  return jwhost::PlanFor(jwhost::ReadBat(bat + "REM #e\r\n"), 0);
}

// A whole drawing in the host's layout. Group 0 is current. With the range (0,-5)-(20,5):
// A, the text, the polyline, the block, the solid and the dimension lie inside; B crosses
// its edge; the circle O lies outside; G lies inside but in group 1.
const std::vector<std::string_view> kHead = {
    "file=C:\\jww\\a b.jww", "hk 0", "hs 1 2 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "hzs 420 297",
    "hn 0 0 420 297", "lg0", "ly2", "lc2", "lt1", "lw25", "cn3", "cn\"$Arial", "cc1", "#"};
// The order matters: "lc5" stands after A, so A is drawn in colour 2 and the entities after it in
// colour 5, and "lg1" puts only the last circle in group 1. The "#" in the middle closes the
// polyline and does not end the entities.
const std::vector<std::string_view> kBody = {
    "z1", "0 0 10 0", "lc5", "-10 0 10 0", "ch 5 1 1 0 \"A b", "ci 100 100 5", "pl", "1 1 2 2",
    "2 2 3 1", "#", "BL 5 -2 blk", "sl 1 -1 2 -1 2 -2", "msg", "0 -3 10 -3", "cs 5 -3 1 0 \"10",
    "lg1", "ci 5 0 1"};
// Each "lg" and "ly" line here has a second field, as in "lg0 11", so a comparison of whole lines
// never confuses it with the plain "lg0" or "lg1" of the attributes and entities.
const std::vector<std::string_view> kTable = {"lg0 11", "lgn wall", "ly2 01", "lyn axis",
                                              "lg1 00", "lgn site"};

// Ends every line with CRLF, the last one too, so joined parts can be appended to other text
// without a separator.
std::string Join(std::vector<std::vector<std::string_view>> parts) {
  std::string s;
  for (const auto& p : parts)
    for (const auto l : p) (s += l) += "\r\n";
  return s;
}
// "#" has three roles here: the one ending kHead closes the current attributes, the one inside
// kBody closes the polyline, and the one added here sets off the table. The three lists must stay
// defined above this line, since they are initialised in order of definition.
const std::string kFull = Join({kHead, kBody, {"#"}, kTable});
// The older layout: the table first, the current attributes before the entities.
const std::string kOld = Join({{"file=C:\\jww\\a b.jww", "hk 0", "hs 1 2 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
                                "hzs 420 297", "hn 0 0 420 297"},
                               {"lg0 11", "lgn wall", "ly2 01", "lyn axis", "lg1 00", "lgn site"},
                               {"lg0", "ly2", "lc2", "lt1", "lw25", "cn3", "cn\"$Arial", "cc1"},
                               kBody});

// B starts at x = -10 and so leaves this range on the left, while the group 1 circle, centre 5,0
// and radius 1, spans 4 to 6 by -1 to 1 and fits inside. Moving the corners changes the expected
// sets of the selection tests.
const jwhost::Range kRange{0, -5, 20, 5};

TEST(HostWrite, TheHostsLayoutWithAndWithoutGn) {
  // The entities expected without a range: B and the far circle are in, "z1" is gone, and "lg1"
  // stays at the end although the circle it governs is left out.
  const std::string entities = Crlf({"0 0 10 0", "lc5", "-10 0 10 0", "ch 5 1 1 0 \"A b",
                                     "ci 100 100 5", "pl", "1 1 2 2", "2 2 3 1", "#",
                                     "BL 5 -2 blk", "sl 1 -1 2 -1 2 -2", "msg", "0 -3 10 -3",
                                     "cs 5 -3 1 0 \"10", "lg1"});
  // Against kHead, "hq" is new in front and "file=", "hzs", "lw25" and "cc1" are missing; each of
  // those needs a directive of its own, tried one by one in the next test.
  const std::string head = Crlf({"hq", "hk 0", "hs 1 2 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
                                 "hn 0 0 420 297", "lg0", "ly2", "lc2", "lt1", "cn3", "cn\"$Arial", "#"});
  // Both layouts hold the same drawing, so they must give the same bytes: where the table stands
  // in the input may not show in the output.
  for (const std::string* full : {&kFull, &kOld}) {
    const jwhost::Drawing d = jwhost::ReadDrawing(*full);
    EXPECT_EQ(d.currentGroup, 0);
    // Without #gn one "lg" line before the entities, and no table.
    const auto w = jwhost::HostWrite(d, PlanOf({"#h1"}), false, {});
    EXPECT_THAT(Texts(w.findings), IsEmpty());
    EXPECT_EQ(w.bytes, head + entities);
    // Polyline segments count singly: two lines, the text, the circle, two segments, the block,
    // the solid and the dimension make nine.
    EXPECT_EQ(w.selected, 9);
    // With #gn the table after the entities, behind a second "#".
    EXPECT_EQ(jwhost::HostWrite(d, PlanOf({"#h1", "#gn"}), false, {}).bytes,
              head + entities + "#\r\n" + Join({kTable}));
  }
}

TEST(HostWrite, EachDirectiveAddsItsLines) {
  // The "#g1" case adds just the circle, because the "lg1" line before it is already written
  // without that directive.
  const struct {
    const char* directive;
    std::vector<std::string> added;
  } cases[] = {
      {"#zw", {"lw25"}},
      {"#zc", {"cc1"}},
      {"#zz", {"z1"}},
      {"#hf", {"file=C:\\jww\\a b.jww"}},
      {"#zs", {"hzs 420 297"}},
      {"#g1", {"ci 5 0 1"}},
  };
  const auto base = LinesOf(jwhost::HostWrite(jwhost::ReadDrawing(kFull), PlanOf({"#h1"}), false, {}).bytes);
  for (const auto& c : cases) {
    const auto lines = LinesOf(jwhost::HostWrite(jwhost::ReadDrawing(kFull), PlanOf({"#h1", c.directive}), false, {}).bytes);
    std::vector<std::string> added;
    // A multiset, because lines repeat: "#" occurs once after the attributes and once after the
    // polyline. Each line of the new output uses up one equal line of the base; what finds no
    // partner was added, and what remains in b at the end was lost.
    std::multiset<std::string> b(base.begin(), base.end());
    for (const auto& l : lines) {
      const auto it = b.find(l);
      if (it == b.end()) added.push_back(l);
      else b.erase(it);
    }
    EXPECT_EQ(added, c.added) << c.directive;
    // Nothing may be left over: a directive adds lines but must not drop or alter one that was
    // there without it.
    EXPECT_TRUE(b.empty()) << c.directive;
  }
  // #zw and #zc put theirs among the current attributes, #hf after "hq".
  const auto zw = LinesOf(jwhost::HostWrite(jwhost::ReadDrawing(kFull), PlanOf({"#h1", "#zw", "#hf"}), false, {}).bytes);
  EXPECT_EQ(zw[1], "file=C:\\jww\\a b.jww");
  // A distance of 1 means that "lw25" follows "lt1" directly, the place it has in the drawing's
  // own attributes.
  EXPECT_EQ(std::find(zw.begin(), zw.end(), "lw25") - std::find(zw.begin(), zw.end(), "lt1"), 1);
}

// Which entities each selection mode takes from the range.
TEST(HostWrite, SelectionModesOverARange) {
  // Each name stands for the exact line of one entity in kBody. The comparison is by whole line,
  // so a change to kBody must be repeated here.
  const std::string A = "0 0 10 0", B = "-10 0 10 0", T = "ch 5 1 1 0 \"A b", O = "ci 100 100 5",
                    P1 = "1 1 2 2", P2 = "2 2 3 1", K = "BL 5 -2 blk", S = "sl 1 -1 2 -1 2 -2",
                    D = "cs 5 -3 1 0 \"10", G = "ci 5 0 1";
  const std::vector<std::string> all = {A, B, T, O, P1, P2, K, S, D, G};
  // With a range, "#h1" takes what lies wholly inside and "#h2" also what crosses the edge, so
  // they differ by B. "#h3" takes the text alone, and "#h4" takes everything, outside the range
  // and in group 1 too. "#h0" or no mode takes nothing. "#ht1" to "#ht4" each remove one kind:
  // block, polyline, dimension, solid.
  const struct {
    std::vector<std::string_view> directives;
    bool range;
    std::set<std::string> written;
  } cases[] = {
      {{"#h1"}, true, {A, T, P1, P2, K, S, D}},
      {{"#h2"}, true, {A, B, T, P1, P2, K, S, D}},
      {{"#h3"}, true, {T}},
      {{"#h4"}, true, {A, B, T, O, P1, P2, K, S, D, G}},
      {{"#h0"}, true, {}},
      {{}, true, {}},
      {{"#h1", "#g1"}, true, {A, T, P1, P2, K, S, D, G}},
      {{"#h1"}, false, {A, B, T, O, P1, P2, K, S, D}},
      {{"#h1", "#ht1"}, true, {A, T, P1, P2, S, D}},
      {{"#h1", "#ht2"}, true, {A, T, K, S, D}},
      {{"#h1", "#ht3"}, true, {A, T, P1, P2, K, S}},
      {{"#h1", "#ht4"}, true, {A, T, P1, P2, K, D}},
      {{"#h4", "#ht10"}, false, {A, B, T, O, P1, P2, S, D, G}},
  };
  for (const auto& c : cases) {
    std::string bat = "REM #jww\r\n";
    for (const auto d : c.directives) (bat += "REM ") += std::string(d) + "\r\n";
    const auto plan = jwhost::PlanFor(jwhost::ReadBat(bat + "REM #e\r\n"), 0);
    jwhost::UserPart user;
    if (c.range) user.range = kRange;
    const auto w = jwhost::HostWrite(jwhost::ReadDrawing(kFull), plan, false, user);
    const auto lines = LinesOf(w.bytes);
    // Collects which of the known entities turn up in the output, whatever their order; header and
    // attribute lines are not looked at.
    std::set<std::string> written;
    for (const auto& e : all)
      if (std::find(lines.begin(), lines.end(), e) != lines.end()) written.insert(e);
    EXPECT_EQ(written, c.written) << bat;
    // The count must agree with the lines really written, so P1 and P2 count as two although they
    // form one polyline.
    EXPECT_EQ(w.selected, static_cast<int>(c.written.size())) << bat;
    // A polyline keeps its "pl" and "#" only when a segment of it is written.
    const bool pl = std::find(lines.begin(), lines.end(), "pl") != lines.end();
    EXPECT_EQ(pl, c.written.count(P1) > 0) << bat;
  }
  // Nothing selected with #h1: the host runs nothing.
  const auto none = jwhost::HostWrite(jwhost::ReadDrawing(kFull), PlanOf({"#h3"}), false,
                                      {jwhost::Range{50, 50, 60, 60}, {}});
  // "#h3" takes texts only, and the drawing's one text starts at 5,1, far from the range 50,50 to
  // 60,60.
  EXPECT_EQ(none.selected, 0);
  EXPECT_THAT(none.notes, Contains(HasSubstr("the host runs nothing [reported]")));
}

TEST(HostWrite, PointsPicksAndTheRowsEnd) {
  // "#h2" is needed for the pick below: "#h1" would leave out B, which crosses the range's edge,
  // and A would be the nearest selected line instead.
  const auto plan = PlanOf({"#h2", "#1", "#2ln", "#4#"});
  // Point 3 is named by no directive of its own yet is written, because "#4#" leaves the row open;
  // point 4 is not given, so the row ends at 3. Point 7 lies beyond that and only earns a note.
  jwhost::UserPart user{kRange, {{1, {5, 5}}, {2, {-8, 0.5}}, {3, {9, 9}}, {7, {1, 1}}}};
  const auto w = jwhost::HostWrite(jwhost::ReadDrawing(kFull), plan, false, user);
  const auto lines = LinesOf(w.bytes);
  // Gives the index of the first equal line, or the number of lines when there is none, so a
  // missing "hp" line also fails the comparisons with hash below.
  const auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  // The first "#" is the end of the current attributes; the points have to stand before it, ahead
  // of the entities.
  const auto hash = at("#");
  EXPECT_LT(at("hp1 5 5"), hash);
  EXPECT_LT(at("hp2ln -8 0.5"), hash);
  EXPECT_LT(at("hp3 9 9"), hash);
  // The pick marks the selected line nearest to it: B lies 0.5 away, A 8.
  const auto mark = at("hhp2");
  // Stops the test when the mark is missing, since the next check reads the line after it.
  ASSERT_LT(mark, static_cast<long>(lines.size()));
  EXPECT_EQ(lines[mark + 1], "-10 0 10 0");
  EXPECT_THAT(w.notes, Contains(HasSubstr("the row ends after point 3")));
  EXPECT_THAT(w.notes, Contains(HasSubstr("point 7 is given but not asked for")));
}

TEST(HostWrite, ReferencePointAndPaperCorner) {
  // #0: written as hp0; the answer's coordinates are taken from it.
  const auto zero = PlanOf({"#h1", "#0"});
  // No range, only point 0. It shifts what comes back: the circle at 1,1 lands at 101,51 with its
  // radius still 1, and the text moves to 100,50 while its direction "1 0" stays, as only
  // positions are offset.
  const jwhost::UserPart user{std::nullopt, {{0, {100, 50}}}};
  const auto d = jwhost::ReadDrawing(kFull);
  EXPECT_THAT(LinesOf(jwhost::HostWrite(d, zero, false, user).bytes), Contains("hp0 100 50"));
  const auto a0 = jwhost::HostRead(d, Crlf({"ci 1 1 1", "ch 0 0 1 0 \"t"}), zero, false, user);
  EXPECT_THAT(LinesOf(a0.bytes), Contains("ci 101 51 1"));
  EXPECT_THAT(LinesOf(a0.bytes), Contains("ch 100 50 1 0 \"t"));
  // #hp: from the paper's lower-left corner, half the sheet at the group's scale.
  const auto hp = PlanOf({"#h1", "#hp", "#zs"});
  const auto lines = LinesOf(jwhost::HostWrite(d, hp, false, {}).bytes);
  // The sheet is 420 by 297 and group 0 has scale 1, so the corner lies at -210,-148.5 and line A,
  // "0 0 10 0", is written as "210 148.5 220 148.5".
  EXPECT_THAT(lines, Contains("210 148.5 220 148.5"));
  const auto ahp = jwhost::HostRead(d, Crlf({"0 0 1 1"}), hp, false, {});
  // The way back subtracts the same half sheet: 0,0 becomes -210,-148.5 and 1,1 becomes
  // -209,-147.5.
  EXPECT_THAT(LinesOf(ahp.bytes), Contains("-210 -148.5 -209 -147.5"));
  // No sheet size: not modelled.
  const auto noSheet = jwhost::HostWrite(jwhost::ReadDrawing(Crlf({"lg0", "ci 0 0 1"})), hp, false, {});
  // Without "hzs" there is no sheet to take half of, so the corner cannot be worked out and the
  // result is a finding, not a guess.
  EXPECT_EQ(jwhost::WorstOf(noSheet.findings), jwhost::Status::kNotModelled);
}

TEST(HostWrite, PaperUnitsOnlyWhenBothSidesAgree) {
  const std::string paper = Crlf({"hn 0 0 1 1", "bz", "lg0", "#", "ci 0 0 5"});
  // The two mismatches differ in status: a drawing in paper units for a batch file without "#bz"
  // counts as misread, while a batch file asking for paper units from a drawing without them is a
  // usage error.
  const struct {
    std::vector<std::string_view> directives;
    std::string full;
    jwhost::Status status;
    const char* finding;
  } cases[] = {
      {{"#h1", "#bz"}, paper, jwhost::Status::kDone, nullptr},
      {{"#h1"}, paper, jwhost::Status::kMisread, "has no #bz"},
      {{"#h1", "#bz"}, Crlf({"lg0", "ci 0 0 5"}), jwhost::Status::kUsage, "give the drawing in paper units"},
  };
  for (const auto& c : cases) {
    std::string bat = "REM #jww\r\n";
    for (const auto d : c.directives) (bat += "REM ") += std::string(d) + "\r\n";
    const auto w = jwhost::HostWrite(jwhost::ReadDrawing(c.full), jwhost::PlanFor(jwhost::ReadBat(bat + "REM #e\r\n"), 0), false, {});
    EXPECT_EQ(jwhost::WorstOf(w.findings), c.status) << bat;
    if (c.finding) EXPECT_THAT(Texts(w.findings), ElementsAre(HasSubstr(c.finding)));
    else EXPECT_THAT(LinesOf(w.bytes), Contains("bz"));
  }
}

TEST(HostWrite, EncodingFollowsTheBatchFile) {
  // The second byte of this character is 0x5C, the ASCII code of the backslash, so the pair must
  // be handled as one character. The drawing has no byte-order mark and is therefore read as
  // Shift-JIS.
  const std::string sjis = Crlf({"lg0", "#", "ch 0 0 1 0 \"\x95\x5C"});  // 表 in Shift-JIS
  const auto d = jwhost::ReadDrawing(sjis);
  EXPECT_EQ(jwhost::HostWrite(d, PlanOf({"#h1"}), false, {}).bytes, Crlf({"hq", "lg0", "#", "ch 0 0 1 0 \"\x95\x5C"}));
  // The batch file's encoding decides, not the drawing's: with utf8 set, the text is converted and
  // a byte-order mark goes in front of "hq".
  EXPECT_EQ(jwhost::HostWrite(d, PlanOf({"#h1"}), true, {}).bytes,
            "\xEF\xBB\xBF" + Crlf({"hq", "lg0", "#", "ch 0 0 1 0 \"表"}));
}

// ---- The answer ---------------------------------------------------------------------------

struct Read {
  std::unique_ptr<JwwGaibu::TJGdata> g = std::make_unique<JwwGaibu::TJGdata>();
  // Parses the result with the JwwGaibu reader, so the tests below check what a transform would
  // see, attributes included, and not just the text of the lines.
  explicit Read(const std::string& bytes) { g->ReadTempText(bytes); }
};

TEST(HostRead, HdErasesTheSelectionAndTheAnswerTakesTheHostsAttributes) {
  // The drawing starts with two circles, the far one and the one in group 1. "hd" under "#h1"
  // erases the far one and the answer adds one, again 2; without "hd" it is 3; when group 1 is
  // selected too, both go and 1 is left. Of several "he" lines the first is shown, of several "h#"
  // lines the last.
  const struct {
    const char* what;
    std::string answer;
    std::vector<std::string_view> directives;
    int circles;        // in the drawing after
    bool groupOneKept;  // G, which #g0 does not select
    const char* shown;
  } cases[] = {
      {"untouched", Crlf({"hq", "ci 1 1 1"}), {"#h1"}, 2, true, nullptr},
      {"hd", Crlf({"hd", "ci 1 1 1"}), {"#h1"}, 2, true, nullptr},
      {"hd later in the answer", Crlf({"ci 1 1 1", "hd"}), {"#h1"}, 2, true, nullptr},
      {"no hd: the selection stays", Crlf({"ci 1 1 1"}), {"#h1"}, 3, true, nullptr},
      {"hd with #g1 erases every group", Crlf({"hd", "ci 1 1 1"}), {"#h1", "#g1"}, 1, false, nullptr},
      {"#ht: kept out of erasing", Crlf({"hd", "ci 1 1 1"}), {"#h4", "#ht1"}, 1, false, nullptr},
      {"he: nothing done", Crlf({"hd", "ci 1 1 1", "he no circles", "he second"}), {"#h1"}, 2, true, "error: no circles"},
      {"h#: the last is shown", Crlf({"h#first", "ci 1 1 1", "h# last one"}), {"#h1"}, 3, true, "message: last one"},
  };
  const auto d = jwhost::ReadDrawing(kFull);
  for (const auto& c : cases) {
    std::string bat = "REM #jww\r\n";
    for (const auto x : c.directives) (bat += "REM ") += std::string(x) + "\r\n";
    const auto plan = jwhost::PlanFor(jwhost::ReadBat(bat + "REM #e\r\n"), 0);
    const auto a = jwhost::HostRead(d, c.answer, plan, false, {});
    EXPECT_THAT(Texts(a.findings), IsEmpty()) << c.what;
    const Read r(a.bytes);
    EXPECT_EQ(r.g->EntCircN, c.circles) << c.what;
    bool groupOne = false;
    for (int i = 0; i < r.g->EntCircN; ++i) {
      const auto& ci = r.g->EntCirc[i];
      // Circles are told apart by centre: x = 5 is the one in group 1, x = 1 the one from the
      // answer. In cases where the answer is not carried out no circle has x = 1 and the attribute
      // checks are passed over.
      if (ci.cx == 5) groupOne = true;
      if (ci.cx == 1) {
        // The host's current attributes, not those the drawing ended with.
        EXPECT_EQ(ci.att.LGrp, 0) << c.what;
        // kBody ends in group 1 with colour 5, so a circle simply appended there would inherit
        // those; group 0 and colour 2 show that the current attributes are set again before the
        // answer.
        EXPECT_EQ(ci.att.Lay, 2) << c.what;
        EXPECT_EQ(ci.att.Col, 2) << c.what;
        EXPECT_EQ(ci.att.Wid, 25) << c.what;
      }
    }
    EXPECT_EQ(groupOne, c.groupOneKept) << c.what;
    if (c.shown) EXPECT_THAT(a.shown, ElementsAre(AllOf(::testing::StartsWith(c.shown), HasSubstr("[reported")))) << c.what;
    else EXPECT_THAT(a.shown, IsEmpty()) << c.what;
  }
  // The drawing itself, to the byte, when nothing is drawn.
  EXPECT_EQ(jwhost::HostRead(d, Crlf({"hq"}), PlanOf({"#h1"}), false, {}).bytes, kFull);
  // An empty answer counts as untouched, just like one that still starts with "hq".
  EXPECT_EQ(jwhost::HostRead(d, "", PlanOf({"#h1"}), false, {}).bytes, kFull);
  // "he" cancels the whole answer, including the geometry sent with it, so not even the line ends
  // of the drawing may change.
  EXPECT_EQ(jwhost::HostRead(d, Crlf({"he x", "ci 1 1 1"}), PlanOf({"#h1"}), false, {}).bytes, kFull);
  // The drawing after keeps the host's layout: its table stays last, behind a "#".
  const auto after = LinesOf(jwhost::HostRead(d, Crlf({"hd", "ci 1 1 1"}), PlanOf({"#h1"}), false, {}).bytes);
  // Seven lines: the "#" and the six of kTable. The answer's entities have to go in before that
  // "#", or they would end up in the table.
  EXPECT_EQ(std::vector<std::string>(after.end() - 7, after.end()),
            std::vector<std::string>({"#", "lg0 11", "lgn wall", "ly2 01", "lyn axis", "lg1 00", "lgn site"}));
  EXPECT_THAT(after, Contains("ci 1 1 1"));
}

TEST(HostRead, AnHsharpInsideAPolylineCutsIt) {
  // "hd" with "#h4" erases the whole drawing, so the lines counted below come from the answer
  // alone.
  const auto a = jwhost::HostRead(jwhost::ReadDrawing(kFull),
                                  Crlf({"hd", "pl", "0 0 1 0", "1 0 1 1", "h#cut", "1 1 2 1", "2 1 2 2", "#"}),
                                  PlanOf({"#h4"}), false, {});
  const Read r(a.bytes);
  // Guards the indexing that follows.
  ASSERT_EQ(r.g->EntLineN, 4);
  EXPECT_NE(r.g->EntLine[0].CrvNo, 0);
  EXPECT_EQ(r.g->EntLine[1].CrvNo, r.g->EntLine[0].CrvNo);
  // The two segments before "h#cut" share one curve number other than 0; the first one after it
  // has 0, which means it is a loose line although "#" comes only later.
  EXPECT_EQ(r.g->EntLine[2].CrvNo, 0);
  EXPECT_THAT(a.notes, Contains(HasSubstr("ends the polyline there [reported]")));
  EXPECT_THAT(a.shown, ElementsAre(::testing::StartsWith("message: cut")));
}

TEST(HostRead, WhatTheHostWouldMisreadOrLose) {
  const std::string paper = Crlf({"bz", "lg0", "#", "ci 0 0 5"});
  // The utf8 field is the encoding of the batch file, which the answer has to match in both
  // directions. In paper units "bz" is required only once the answer has geometry, so a lone
  // message raises no finding.
  const struct {
    const char* what;
    std::string full;
    std::vector<std::string_view> directives;
    bool utf8;
    std::string answer;
    const char* finding;  // nullptr: none
  } cases[] = {
      {"width without #zw", kFull, {"#h1"}, false, Crlf({"lw35", "ci 1 1 1"}), "ignores \"lw35\""},
      {"width with #zw", kFull, {"#h1", "#zw"}, false, Crlf({"lw35", "ci 1 1 1"}), nullptr},
      {"bz on drawing units", kFull, {"#h1"}, false, Crlf({"bz", "ci 1 1 1"}), "the answer sends \"bz\""},
      {"paper units, geometry without bz", paper, {"#h1", "#bz"}, false, Crlf({"ci 1 1 1"}), "without \"bz\""},
      {"paper units, only a message", paper, {"#h1", "#bz"}, false, Crlf({"h#nothing to do"}), nullptr},
      {"paper units with bz", paper, {"#h1", "#bz"}, false, Crlf({"bz", "ci 1 1 1"}), nullptr},
      {"UTF-8 answer to Shift-JIS", kFull, {"#h1"}, false, "\xEF\xBB\xBF" + Crlf({"ci 1 1 1"}), "the answer is in UTF-8"},
      {"Shift-JIS answer to UTF-8", kFull, {"#h1"}, true, Crlf({"ch 0 0 1 0 \"\x95\x5C\x8E\xA6"}), "the answer is not UTF-8"},
      {"UTF-8 answer to UTF-8", kFull, {"#h1"}, true, "\xEF\xBB\xBF" + Crlf({"ch 0 0 1 0 \"表示"}), nullptr},
  };
  for (const auto& c : cases) {
    std::string bat = "REM #jww\r\n";
    for (const auto x : c.directives) (bat += "REM ") += std::string(x) + "\r\n";
    const auto a = jwhost::HostRead(jwhost::ReadDrawing(c.full), c.answer,
                                    jwhost::PlanFor(jwhost::ReadBat(bat + "REM #e\r\n"), 0), c.utf8, {});
    if (c.finding) {
      // Exactly one finding per case: a second one, even a correct one, fails the test.
      EXPECT_THAT(Texts(a.findings), ElementsAre(HasSubstr(c.finding))) << c.what;
      EXPECT_EQ(jwhost::WorstOf(a.findings), jwhost::Status::kMisread) << c.what;
    } else {
      EXPECT_THAT(Texts(a.findings), IsEmpty()) << c.what;
    }
  }
}

TEST(HostRead, LayerStatesIgnoredAndWhatComesNext) {
  const auto a = jwhost::HostRead(jwhost::ReadDrawing(kFull),
                                  Crlf({"lg1 11", "ly3 02", "ci 1 1 1", "hr", "h/sub\\NEXT.BAT "}),
                                  PlanOf({"#h1"}), false, {});
  const auto lines = LinesOf(a.bytes);
  EXPECT_THAT(lines, AllOf(Contains("lg1"), Contains("ly3")));
  // The table holds "lg0 11" and "lg1 00" but no "lg1 11", so finding that line could only mean
  // that the answer's layer state was passed on. The keyword itself must survive, as "ly3" shows,
  // because it still sets the layer for what follows.
  EXPECT_THAT(lines, ::testing::Not(Contains("lg1 11")));
  EXPECT_THAT(a.notes, Contains(HasSubstr("ignores the layer states the answer sends")));
  EXPECT_TRUE(a.control.repeat);
  // The blank after the name is trimmed, while the folder part before it is kept as sent.
  EXPECT_EQ(a.control.chain, "sub\\NEXT.BAT");
}

}  // namespace
