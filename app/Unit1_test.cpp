// Tests of the dialog's logic, driven headless through the presentation model and a fake
// view, on a scratch folder that stands for the executable's folder.
#include "app/Unit1.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1_headless.h"
#include "app/Unit1_testaccess.h"
#include "util/platform.h"

namespace Unit1 {

namespace {

namespace fs = std::filesystem;
using A = TForm1TestAccess;
using ::testing::ElementsAre;

// The form and its controls hold UTF-16, while the tests spell their texts as UTF-8 literals; this
// pair converts at the border so that the expectations stay readable.
std::u16string U16(const std::string& s) {
  return Platform::Utf8ToUtf16(s);
}
std::string U8(const std::u16string& s) {
  return Platform::Utf16ToUtf8(s);
}

// Binary mode hands over the mark and the CR LF pairs untouched, so answers can be compared byte
// for byte. A file that cannot be opened reads as an empty string, the same as an empty file;
// tests that care about the difference ask fs::exists.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Binary mode keeps the given line ends as they are on Windows too. The stream closes on return,
// so the form can read the file straight afterwards.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Lines of a file written by the program: UTF-8 mark dropped, split at CR LF.
std::vector<std::string> FileLines(const fs::path& p) {
  std::string b = ReadBytes(p);
  // Searching backwards from position 0 can match only there, which makes this a test for a
  // prefix.
  if (b.rfind("\xEF\xBB\xBF", 0) == 0) b.erase(0, 3);
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < b.size()) {
    const auto at = b.find("\r\n", from);
    // A last line without CR LF is still kept. A file that ends in CR LF gives no extra empty
    // line, because the loop stops once from reaches the size; blank lines in between do come back
    // as empty strings.
    if (at == std::string::npos) {
      lines.push_back(b.substr(from));
      break;
    }
    lines.push_back(b.substr(from, at - from));
    from = at + 2;
  }
  return lines;
}

// Gives every dialog test its own folder, view and form. The view is declared before the form,
// which is built on it, so it is also destroyed after it.
class DialogTest : public ::testing::Test {
 protected:
  fs::path dir;
  THeadlessView view;
  std::unique_ptr<TForm1> form;

  void SetUp() override {
    // The folder is named after the suite and the test, so tests run in parallel processes do not
    // touch each other's files. Parameterised names contain slashes, as in Cases/RunTest, which
    // would otherwise make nested folders.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("t572core_") + info->test_suite_name() + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / name;
    // Files left by an aborted run would be read as settings or as a host drawing, so the folder
    // starts out empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    NewForm();
  }
  void TearDown() override {
    form.reset();
    fs::remove_all(dir);
  }

  // Plays a fresh start of the program in the same folder: files written by the previous form
  // stay, and so does what the view has recorded so far. The view must be pointed at the new form,
  // since the assignment destroys the old one. No t572.exe is created; the path only tells the
  // form where its files are.
  void NewForm() {
    form = std::make_unique<TForm1>(view, U16((dir / "t572.exe").string()));
    view.form = form.get();
  }
  fs::path Exchange() const { return dir / "JWC_TEMP.TXT"; }
  fs::path Settings() const { return dir / "t572.dat"; }

  // The host's file, UTF-8 with a mark, one line each.
  void Host(const std::vector<std::string>& lines) {
    // The mark decides the encoding of the answer: with it the form answers in UTF-8 with a mark,
    // without it in Shift_JIS (see the last test).
    std::string b = "\xEF\xBB\xBF";
    for (const auto& l : lines) b += l + "\r\n";
    WriteBytes(Exchange(), b);
  }

  // The user's choices, as typed into the controls, then OK.
  void Confirm(bool twoLines, const std::string& spacing) {
    // Both buttons are set so that exactly one is checked. Call FormShow before this helper,
    // because FormShow fills the same controls from the settings and would overwrite these
    // choices.
    form->RadioButton1.Checked = !twoLines;
    form->RadioButton2.Checked = twoLines;
    form->Edit2.Text = U16(spacing);
    form->Button1Click();
  }
};

// ---- Texts and layout ----------------------------------------------------------------

TEST(DialogTexts, ListItemsFollowTheHostsListOrder) {
  const auto colors = ColorItems();
  const auto ltypes = LtypeItems();
  // The counts add up from the runs checked below: 1 + 9 + 256 = 266 colours, and 1 + 9 + 5 + 4 +
  // 32 = 51 line types. The cases take the first and last index of nearly every run, where an
  // offset error would show.
  ASSERT_EQ(colors.size(), 266u);
  ASSERT_EQ(ltypes.size(), 51u);
  const struct {
    const std::vector<std::u16string>* list;
    int index;
    const char* text;
  } cases[] = {
      {&colors, 0, "現在線色"},     {&colors, 1, "線色1"},      {&colors, 9, "線色9"},
      {&colors, 10, "SXF-1"},       {&colors, 265, "SXF-256"},  {&ltypes, 0, "現在線種"},
      {&ltypes, 1, "線種1"},        {&ltypes, 9, "線種9"},      {&ltypes, 10, "ランダム線1"},
      {&ltypes, 14, "ランダム線5"}, {&ltypes, 15, "倍長線種1"}, {&ltypes, 18, "倍長線種4"},
      {&ltypes, 19, "SXF-1"},       {&ltypes, 50, "SXF-32"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8((*c.list)[c.index]), c.text) << c.index;
}

TEST(DialogTexts, NoteHasTwentyFourLines) {
  const auto lines = NoteLines();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(U8(lines[0]), "○現在のレイヤ");
  // This line holds one full-width space and is not empty, hence the comparison in UTF-16 with the
  // escape.
  EXPECT_EQ(lines[14], u"\u3000");
  EXPECT_EQ(U8(lines[20]), "　Jw_cadのインストール・");
  EXPECT_EQ(U8(lines[23]), "　場合があります。");
}

TEST(DialogTexts, CaptionsAndLayout) {
  // FormShow is not called here: captions, sizes and the note have to be in place as soon as the
  // form is constructed, because a view builds its windows from them before showing the form.
  THeadlessView v;
  TForm1 f(v, u"/x/t572.exe");
  EXPECT_EQ(U8(f.Props.Caption), "t572－円を結ぶ線の作図");
  EXPECT_EQ(f.Props.ClientWidth, 470);
  EXPECT_EQ(f.Props.ClientHeight, 220);
  const struct {
    const std::u16string& caption;
    const char* text;
  } captions[] = {
      {f.Button1.Caption, "ＯＫ (&Y)"},
      {f.Button2.Caption, "キャンセル (&N)"},
      {f.Label3.Caption, "線色"},
      {f.Label4.Caption, "線種"},
      {f.Label9.Caption, "線幅"},
      {f.Label10.Caption, "1/100mm単位"},
      {f.GroupBox2.Caption, "作図タイプ(&S)"},
      {f.RadioButton1.Caption, "１線"},
      {f.RadioButton2.Caption, "２線"},
      {f.Label1.Caption, "間隔："},
      {f.Label2.Caption, "図寸mm"},
  };
  for (const auto& c : captions) EXPECT_EQ(U8(c.caption), c.text);
  EXPECT_TRUE(f.Button1.Default);
  EXPECT_TRUE(f.Button2.Cancel);
  EXPECT_EQ(f.Memo1.Lines, NoteLines());
  EXPECT_FALSE(f.Memo1.TabStop);

  // Every control once, each after its parent, with a name matching its id.
  std::vector<ControlId> seen{ControlId::Form};
  // The list starts with the form itself, so the first control must be a direct child of it.
  // Parents coming first means that one pass over Controls() can build the tree.
  for (const TControl* c : f.Controls()) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), c->Parent), seen.end()) << c->Name;
    EXPECT_EQ(std::find(seen.begin(), seen.end(), c->Id), seen.end()) << c->Name;
    EXPECT_EQ(f.Control(c->Id), c);
    seen.push_back(c->Id);
  }
  // The form itself plus 19 controls. A control added to the layout changes this number.
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_STREQ(f.Control(ControlId::Edit2)->Name, "Edit2");
  EXPECT_EQ(f.Control(ControlId::Edit2)->Parent, ControlId::GroupBox2);
}

// Both kinds of slash end a folder, and the folder keeps its last separator. A dot in a folder
// name is not an extension: /opt/a.b/t572 gains .dat after t572. Of several extensions the last
// one is replaced, so t572.x.exe becomes t572.x.dat.
TEST(DialogTexts, PathsBesideTheExecutable) {
  const struct {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* dat;
  } cases[] = {
      {u"C:\\jww\\t572.exe", u"C:\\jww\\", u"C:\\jww\\t572.dat"},
      {u"/opt/a.b/t572", u"/opt/a.b/", u"/opt/a.b/t572.dat"},
      {u"t572.x.exe", u"", u"t572.x.dat"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(ChangeExtension(c.path, u".dat"), c.dat);
  }
}

// With two items the valid indexes are 0 and 1; 2 is the first one past the end and becomes -1,
// the value for no selection, rather than being clamped to 1.
TEST(ComboBoxModel, IndexOutsideTheItemsLeavesNoSelection) {
  TComboBox box{};
  box.Items = {u"a", u"b"};
  for (const auto& [in, out] :
       std::vector<std::pair<int, int>>{{1, 1}, {2, -1}, {-1, -1}, {0, 0}}) {
    box.SetItemIndex(in);
    EXPECT_EQ(box.ItemIndex, out) << in;
  }
}

// ---- Show, settings file -------------------------------------------------------------

TEST_F(DialogTest, DefaultsWithoutSettingsOrExchangeFile) {
  form->FormShow();
  // Appending an empty name gives the expected path its trailing separator, which the form's
  // folder carries too.
  EXPECT_EQ(U8(ExeFolder), (dir / "").string());
  EXPECT_EQ(A::DatFile(*form), U16(Settings().string()));
  EXPECT_EQ(view.left, 50);
  EXPECT_EQ(view.top, 50);
  EXPECT_EQ(form->ComboBox1.Items, ColorItems());
  EXPECT_EQ(form->ComboBox2.Items, LtypeItems());
  EXPECT_EQ(form->ComboBox1.ItemIndex, 0);
  EXPECT_EQ(form->ComboBox2.ItemIndex, 0);
  EXPECT_EQ(form->Edit1.Text, u"0");
  EXPECT_TRUE(form->RadioButton1.Checked);
  EXPECT_FALSE(form->RadioButton2.Checked);
  EXPECT_EQ(form->Edit2.Text, u"10");
  // The matcher also fixes the number of paints: showing the form paints the status once.
  EXPECT_THAT(view.labelPaints, ElementsAre(u"円円弧：0"));
  EXPECT_FALSE(A::OKflag(*form));
}

// Three of the five entries are counted. An arc is also a ci entry, just with more numbers; the
// bare line of four numbers and the point are left out.
TEST_F(DialogTest, StatusCountsCirclesAndArcsOnly) {
  Host({"ci 0 0 5", "0 0 1 1", "ci 10 0 5 0 90 1 0", "pt 1 1", "ci 20 0 5"});
  form->FormShow();
  EXPECT_EQ(form->LabelM.Caption, u"円円弧：3");
}

// The fields follow the order of the lines in the settings file: window left and top, colour
// index, line type index, width, type (1 for two lines) and spacing.
struct SettingsCase {
  const char* name;
  std::string bytes;
  int fmx, fmy, col, ltp, wid, typ;
  double dst;
};

class SettingsFileTest : public DialogTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsFileTest, ReadsSevenLinesOverDefaults) {
  const SettingsCase& c = GetParam();
  // The form already exists at this point, so the case also relies on the file being read in
  // FormShow and not in the constructor.
  WriteBytes(Settings(), c.bytes);
  form->FormShow();
  EXPECT_EQ(A::Fmx(*form), c.fmx);
  EXPECT_EQ(A::Fmy(*form), c.fmy);
  EXPECT_EQ(A::col(*form), c.col);
  EXPECT_EQ(A::ltp(*form), c.ltp);
  EXPECT_EQ(A::wid(*form), c.wid);
  EXPECT_EQ(A::typ(*form), c.typ);
  // An exact comparison works here because 2.5, 3.5 and the whole numbers have exact binary
  // values.
  EXPECT_EQ(A::dst(*form), c.dst);
  EXPECT_EQ(view.left, c.fmx);
  EXPECT_EQ(view.top, c.fmy);
}

// A missing line keeps its default, but a line that is present and unreadable counts as 0: the
// two-line file leaves the spacing at 10, while a seventh line of x makes it 0. CR LF, LF alone
// and CR alone all end a line, and a leading mark is skipped. A stored spacing of -3.5 loses its
// sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileTest,
    ::testing::Values(
        SettingsCase{"TwoLines", "100\r\n200\r\n", 100, 200, 0, 0, 0, 0, 10},
        SettingsCase{"AllSeven", "\xEF\xBB\xBF-5\r\n7\r\n3\r\n4\r\n25\r\n1\r\n2.5\r\n", -5, 7, 3, 4,
                     25, 1, 2.5},
        SettingsCase{"NegativeSpacingTurnsPositive", "1\n2\n0\n0\n0\n1\n-3.5\n", 1, 2, 0, 0, 0, 1,
                     3.5},
        SettingsCase{"DamagedLinesGiveZeroNotDefault", "abc\r\n200\r\n\r\n0\r\n0\r\n0\r\nx\r\n", 0,
                     200, 0, 0, 0, 0, 0},
        SettingsCase{"NineLinesLastTwoIgnored", "1\r2\r3\r4\r5\r0\r6\r7\r8\r", 1, 2, 3, 4, 5, 0, 6},
        SettingsCase{"EmptyFile", "", 50, 50, 0, 0, 0, 0, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, SettingsShowInTheControls) {
  WriteBytes(Settings(), "300\r\n200\r\n12\r\n19\r\n35\r\n1\r\n2.5\r\n");
  form->FormShow();
  EXPECT_EQ(view.left, 300);
  EXPECT_EQ(view.top, 200);
  EXPECT_EQ(form->ComboBox1.ItemIndex, 12);
  EXPECT_EQ(form->ComboBox2.ItemIndex, 19);
  EXPECT_EQ(form->Edit1.Text, u"35");
  EXPECT_FALSE(form->RadioButton1.Checked);
  EXPECT_TRUE(form->RadioButton2.Checked);
  EXPECT_EQ(form->Edit2.Text, u"2.5");
}

// 266 is one past the last colour index, 265, and -4 lies below the first. Both turn into -1 on
// showing, and -1 is also what OK stores. The single circle has nothing to be joined to, so the
// answer holds attributes alone, and with width 0 there is no lw line.
TEST_F(DialogTest, ListIndexOutOfRangeReadsMinusOneAndMeansCurrentValue) {
  WriteBytes(Settings(), "50\r\n50\r\n266\r\n-4\r\n");
  Host({"lg0", "ly0", "lc6", "lt2", "ci 0 0 5"});
  form->FormShow();
  EXPECT_EQ(form->ComboBox1.ItemIndex, -1);
  EXPECT_EQ(form->ComboBox2.ItemIndex, -1);
  form->Button1Click();
  EXPECT_EQ(A::col(*form), -1);
  EXPECT_EQ(A::ltp(*form), -1);
  // The host's current colour 6 and line type 2 answer for "no selection".
  EXPECT_THAT(FileLines(Exchange()), ElementsAre("lg0", "ly0", "lc6", "lt2"));
  EXPECT_THAT(FileLines(Settings()), ElementsAre("50", "50", "-1", "-1", "0", "0", "10"));
}

// One expected or received line, from its start to its end. The direction matters, since the tests
// compare start with start.
struct Seg {
  double x1, y1, x2, y2;
};

// Answer lines that are line commands (four numbers), as numbers.
std::vector<Seg> AnswerLines(const std::vector<std::string>& lines) {
  std::vector<Seg> out;
  for (const auto& l : lines) {
    std::istringstream in(l);
    std::vector<std::string> t;
    for (std::string w; in >> w;) t.push_back(w);
    // Attribute lines such as lc101 are a single word and drop out here.
    if (t.size() != 4) continue;
    Seg s{};
    double* v[] = {&s.x1, &s.y1, &s.x2, &s.y2};
    bool numeric = true;
    for (int k = 0; k < 4; ++k) {
      char* end = nullptr;
      *v[k] = std::strtod(t[k].c_str(), &end);
      // The whole word has to be a number, so 5x does not pass. strtod does accept words like inf
      // and nan, which lets the overflow test find them as values that are not finite.
      numeric = numeric && *end == '\0';
    }
    if (numeric) out.push_back(s);
  }
  return out;
}

// Attribute lines exactly, then one line command within 1e-9.
void ExpectAnswer(const std::vector<std::string>& lines, const std::vector<std::string>& attrs,
                  Seg line) {
  // This must stop the helper when it fails: on an empty answer, the step back from lines.end()
  // below would leave the vector. It ends only the helper, not the test that called it.
  ASSERT_EQ(lines.size(), attrs.size() + 1);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), attrs);
  const auto got = AnswerLines({lines.back()});
  ASSERT_EQ(got.size(), 1u) << lines.back();
  EXPECT_NEAR(got[0].x1, line.x1, 1e-9);
  EXPECT_NEAR(got[0].y1, line.y1, 1e-9);
  EXPECT_NEAR(got[0].x2, line.x2, 1e-9);
  EXPECT_NEAR(got[0].y2, line.y2, 1e-9);
}

// ---- OK, Cancel, close -----------------------------------------------------------------

TEST_F(DialogTest, CancelWritesNothing) {
  // The two circles would give a line if the run took place, so an unchanged file shows that
  // Cancel skipped it.
  Host({"ci 0 0 5", "ci 20 0 5"});
  const std::string before = ReadBytes(Exchange());
  form->FormShow();
  form->Button2Click();
  EXPECT_EQ(view.closes, 1);
  EXPECT_EQ(ReadBytes(Exchange()), before);
  EXPECT_FALSE(fs::exists(Settings()));
  EXPECT_EQ(form->JG, nullptr);
}

TEST_F(DialogTest, ConfirmWritesBothFiles) {
  Host({"lg0", "ly0", "lc1", "lt1", "lw0", "ci 0 0 5", "ci 20 0 5"});
  form->FormShow();
  form->ComboBox1.ItemIndex = 10;  // SXF-1: colour 101
  form->ComboBox2.ItemIndex = 19;  // SXF-1: type 31
  form->Edit1.Text = u"35";
  // The window is moved after showing, as a user would drag it. The settings must store the
  // position at the time of closing, not the one it opened with.
  view.left = 300;
  view.top = 200;
  Confirm(false, "10");
  EXPECT_EQ(view.closes, 1);
  EXPECT_EQ(form->JG, nullptr);
  EXPECT_EQ(ReadBytes(Exchange()).rfind("\xEF\xBB\xBF", 0), 0u);
  // The group and layer come from the host, colour, type and width from the controls. The line
  // joins the outlines facing each other: from 0 + 5 = 5 to 20 - 5 = 15.
  ExpectAnswer(FileLines(Exchange()), {"lg0", "ly0", "lc101", "lt31", "lw35"}, {5, 0, 15, 0});
  // The settings keep the list indexes 10 and 19, not the codes 101 and 31 that go to the host, so
  // the next start can select the same items.
  EXPECT_EQ(ReadBytes(Settings()),
            "\xEF\xBB\xBF"
            "300\r\n200\r\n10\r\n19\r\n35\r\n0\r\n10\r\n");
}

TEST_F(DialogTest, ASecondCloseDoesNotRunAgain) {
  Host({"ci 0 0 5", "ci 20 0 5"});
  form->FormShow();
  form->Button1Click();
  // By now OK has written both files. Replacing one and deleting the other makes a second write
  // visible in either place.
  WriteBytes(Exchange(), "read by the host\r\n");
  fs::remove(Settings());
  form->FormClose();  // the window's own close after the request
  EXPECT_EQ(ReadBytes(Exchange()), "read by the host\r\n");
  EXPECT_FALSE(fs::exists(Settings()));
}

// Without a host file there is no drawing and no current attribute, so the answer is created from
// the defaults: group 0, layer 0, colour 1 and line type 1.
TEST_F(DialogTest, NoExchangeFileStillAnswersWithAttributes) {
  form->FormShow();
  form->Button1Click();
  EXPECT_THAT(FileLines(Exchange()), ElementsAre("lg0", "ly0", "lc1", "lt1"));
}

TEST_F(DialogTest, StatusIsRepaintedBeforeTheFileIsWritten) {
  Host({"ci 0 0 5", "ci 20 0 5"});
  const std::string before = ReadBytes(Exchange());
  std::vector<bool> untouchedAtPaint;
  // Records at every paint whether the host's bytes are still in place; the second true shows that
  // the busy message appears before the write. The lambda refers to locals of this test, so
  // nothing may paint after the body has ended.
  view.onPaint = [&] { untouchedAtPaint.push_back(ReadBytes(Exchange()) == before); };
  form->FormShow();
  form->Button1Click();
  EXPECT_THAT(view.labelPaints, ElementsAre(u"円円弧：2", u"ファイル生成中です"));
  EXPECT_THAT(untouchedAtPaint, ElementsAre(true, true));
  EXPECT_NE(ReadBytes(Exchange()), before);
}

struct SpacingCase {
  bool twoLines;
  const char* text;
  bool accepted;
};

class SpacingTest : public DialogTest, public ::testing::WithParamInterface<SpacingCase> {};

// A refused OK must leave the dialog usable: one message, the focus on the spacing field, no close
// and neither file changed. An accepted one closes once and stores the settings.
TEST_P(SpacingTest, TwoLinesNeedAPositiveSpacing) {
  const SpacingCase& c = GetParam();
  Host({"ci 0 0 5"});
  const std::string before = ReadBytes(Exchange());
  form->FormShow();
  Confirm(c.twoLines, c.text);
  if (c.accepted) {
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.closes, 1);
    EXPECT_TRUE(fs::exists(Settings()));
  } else {
    EXPECT_THAT(view.messages, ElementsAre(u"間隔値を入力して下さい"));
    EXPECT_THAT(view.focus, ElementsAre(ControlId::Edit2));
    EXPECT_EQ(view.closes, 0);
    EXPECT_NE(form->JG, nullptr);
    EXPECT_EQ(ReadBytes(Exchange()), before);
    EXPECT_FALSE(fs::exists(Settings()));
    EXPECT_EQ(A::typ(*form), 1);  // the values just read stay
  }
}

// The limit is 1e-10 and belongs to the accepted side; 9.9999999999e-11 lies just below it. A
// typed -2 is refused, unlike a negative spacing in the settings file, which turns positive. With
// one line the spacing does not matter, so even abc passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpacingTest,
    ::testing::Values(SpacingCase{true, "0", false}, SpacingCase{true, "", false},
                      SpacingCase{true, "-2", false}, SpacingCase{true, "abc", false},
                      SpacingCase{true, "9.9999999999e-11", false},
                      SpacingCase{true, "1e-10", true}, SpacingCase{true, "2", true},
                      SpacingCase{false, "0", true}, SpacingCase{false, "abc", true}));

// Only the text is corrected between the two clicks. The drawing read by FormShow has to survive
// the refusal, or the second OK would have nothing to join.
TEST_F(DialogTest, RefusedSpacingRecovers) {
  Host({"ci 0 0 5", "ci 20 0 5"});
  form->FormShow();
  Confirm(true, "0");
  ASSERT_EQ(view.closes, 0);
  form->Edit2.Text = u"2";
  form->Button1Click();
  EXPECT_EQ(view.closes, 1);
  EXPECT_EQ(FileLines(Exchange()).size(), 6u);  // four attributes and two lines
  EXPECT_EQ(FileLines(Settings()).back(), "2");
}

// The refused OK must not leave the form marked as confirmed, or closing the window afterwards
// would write both files.
TEST_F(DialogTest, TitleBarCloseAfterRefusalWritesNothing) {
  Host({"ci 0 0 5", "ci 20 0 5"});
  const std::string before = ReadBytes(Exchange());
  form->FormShow();
  Confirm(true, "0");
  form->FormClose();
  EXPECT_EQ(ReadBytes(Exchange()), before);
  EXPECT_FALSE(fs::exists(Settings()));
  EXPECT_EQ(form->JG, nullptr);
}

// Three starts share one folder. The first stores 300, 200 through OK; the second moves to 10, 20
// and cancels; the third must still open at 300, 200.
TEST_F(DialogTest, PositionIsRememberedOnlyWhenConfirmed) {
  form->FormShow();
  view.left = 300;
  view.top = 200;
  form->Button1Click();

  NewForm();
  form->FormShow();
  EXPECT_EQ(view.left, 300);
  EXPECT_EQ(view.top, 200);
  view.left = 10;
  view.top = 20;
  form->Button2Click();

  NewForm();
  form->FormShow();
  EXPECT_EQ(view.left, 300);
  EXPECT_EQ(view.top, 200);
}

// At scale 50 the spacing used for drawing would be 2.5 * 50 = 125. Storing that value would
// multiply it again on the next run.
TEST_F(DialogTest, SpacingIsStoredAsTypedNotScaled) {
  Host({"hs 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50", "lg0", "ci 0 0 5", "ci 20 0 5"});
  form->FormShow();
  Confirm(true, "2.5");
  EXPECT_EQ(FileLines(Settings()).back(), "2.5");
}

TEST_F(DialogTest, UnwritableSettingsFailSilently) {
  const fs::path missing = dir / "gone";
  // The program's folder does not exist here, so neither the settings nor the answer can be
  // written. The form must not create the folder either.
  form = std::make_unique<TForm1>(view, U16((missing / "t572.exe").string()));
  view.form = form.get();
  form->FormShow();
  form->Button1Click();
  EXPECT_TRUE(view.messages.empty());
  EXPECT_FALSE(fs::exists(missing));
}

// A failed settings write must not cost the host its answer. The two entries expected at the end
// are the folder in the settings file's place and the exchange file.
TEST_F(DialogTest, SettingsFileThatCannotBeReplacedIsNotLeftBehind) {
  // A folder in the settings file's place: the write cannot land there.
  fs::create_directories(Settings());
  form->FormShow();
  form->Button1Click();
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(fs::is_directory(Settings()));
  EXPECT_TRUE(fs::exists(Exchange()));
  // No temporary file is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// ---- The run ---------------------------------------------------------------------------

struct RunCase {
  const char* name;
  std::vector<std::string> host;
  bool twoLines;
  const char* spacing;
  // In the order in which they are sent; an empty list means that the run adds no line at all.
  std::vector<Seg> expected;
};

class RunTest : public DialogTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, CutsEachLineAtTheOutlines) {
  const RunCase& c = GetParam();
  Host(c.host);
  form->FormShow();
  Confirm(c.twoLines, c.spacing);
  const auto lines = FileLines(Exchange());
  const auto got = AnswerLines(lines);
  // Guards the indexing below, as a short answer would otherwise be read past its end.
  ASSERT_EQ(got.size(), c.expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_NEAR(got[k].x1, c.expected[k].x1, 1e-9) << k;
    EXPECT_NEAR(got[k].y1, c.expected[k].y1, 1e-9) << k;
    EXPECT_NEAR(got[k].x2, c.expected[k].x2, 1e-9) << k;
    EXPECT_NEAR(got[k].y2, c.expected[k].y2, 1e-9) << k;
  }
}

const double kS24 = std::sqrt(24.0);
// The unit vector for the angle 1 + pi radians, about (-0.540, -0.841). Circles with the same
// centre give the joining line no direction, so the expected ends lie along this one, at 5 and 3
// from the centre.
const double kC = std::cos(1 + std::numbers::pi), kSn = std::sin(1 + std::numbers::pi);
// Sixteen equal scales, so it makes no difference which one applies. A spacing of 2 then shifts
// each line by 1 * 50 = 50, far past circles of radius 5.
const std::string kScale50 = "hs 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50";

// n point entities (positions 0 to n-1), then the tail.
std::vector<std::string> PointsThen(int n, std::vector<std::string> tail) {
  // Positions count from 0 and hp lines take none. With 98 points the circle after them is at 98,
  // the next point at 99, where hp99 places it at (-10, 0), and the one after that at 100, beyond
  // the indicated points. The leading points all stand at (0, 0), so joining them sends nothing.
  std::vector<std::string> h;
  for (int k = 0; k < n; ++k) h.push_back("pt 0 0");
  h.insert(h.end(), tail.begin(), tail.end());
  return h;
}

// Entries are joined in pairs of neighbours, each end cut at its outline. Centres 0 and 8 with
// radius 5 give 5 and 8 - 5 = 3, so that line runs backwards; centres 0 and 10 give 5 twice, and a
// line without length is not sent. The ellipse of radius 10, flattened to 0.5 and tilted by 90
// degrees, reaches 5 along x and is cut at 15. An end whose outline the line misses stays where it
// was: a spacing of 4 shifts by 2, past a flat arc of radius 1, so the end remains at x = 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunTest,
    ::testing::Values(
        RunCase{"OneLine", {"ci 0 0 5", "ci 20 0 5"}, false, "10", {{5, 0, 15, 0}}},
        RunCase{"TwoLinesPaperUnits",
                {"bz", "ci 0 0 5", "ci 20 0 5"},
                true,
                "2",
                {{kS24, 1, 20 - kS24, 1}, {kS24, -1, 20 - kS24, -1}}},
        RunCase{"TwoLinesScaledMissTheCircles",
                {kScale50, "ci 0 0 5", "ci 20 0 5"},
                true,
                "2",
                {{0, 50, 20, 50}, {0, -50, 20, -50}}},
        RunCase{"LeftLineFirstGoingLeft",
                {"bz", "ci 20 0 5", "ci 0 0 5"},
                true,
                "2",
                {{20 - kS24, -1, kS24, -1}, {20 - kS24, 1, kS24, 1}}},
        RunCase{"TouchingCirclesSendNothing", {"ci 0 0 5", "ci 10 0 5"}, false, "10", {}},
        RunCase{"OverlappingCirclesRunBack", {"ci 0 0 5", "ci 8 0 5"}, false, "10", {{5, 0, 3, 0}}},
        RunCase{"EllipticArcTiltInDegrees",
                {"ci 0 0 5", "ci 20 0 10 0 360 0.5 90"},
                false,
                "10",
                {{5, 0, 15, 0}}},
        RunCase{"SelectionOrderDecides",
                {"ci 0 0 1", "ci 20 0 1", "ci 10 0 1"},
                false,
                "10",
                {{1, 0, 19, 0}, {19, 0, 11, 0}}},
        RunCase{"SingleEntry", {"ci 0 0 5"}, false, "10", {}},
        RunCase{"ConcentricCirclesCutAlongTheTilt",
                {"ci 0 0 5", "ci 0 0 3"},
                false,
                "10",
                {{5 * kC, 5 * kSn, 3 * kC, 3 * kSn}}},
        RunCase{"PointEntityStandsAtItsIndicatedPoint",
                {"pt 7 7", "ci 20 0 5"},
                false,
                "10",
                {{0, 0, 15, 0}}},
        RunCase{"IndicatedPointNumberedByPosition",
                {"hp1 -10 0", "ci 20 0 5", "pt 99 99"},
                false,
                "10",
                {{15, 0, -10, 0}}},
        RunCase{"FlatArcAcrossTheLineIsCutAtItsCentre",
                {"ci 0 0 5", "ci 20 0 10 0 180 0 90"},
                false,
                "10",
                {{5, 0, 20, 0}}},
        RunCase{"FlatArcAlongTheLineIsCutAtItsNearEnd",
                {"ci 0 0 5", "ci 20 0 10 0 180 0 0"},
                false,
                "10",
                {{5, 0, 10, 0}}},
        RunCase{"FlatArcMissedByAShiftedLine",
                {"bz", "ci 0 0 5", "ci 20 0 1 0 180 0 90"},
                true,
                "4",
                {{std::sqrt(21.0), 2, 20, 2}, {std::sqrt(21.0), -2, 20, -2}}},
        RunCase{"EntryBeyondTheIndicatedPointsIsNotJoined",
                PointsThen(99, {"ci 20 0 5", "pt 1 1", "ci 40 0 5"}),
                false,
                "10",
                {{0, 0, 15, 0}}},
        // The 100th entry (position 99) still has an indicated point; the 101st has none.
        RunCase{"HundredthEntryJoinsTheHundredFirstDoesNot",
                PointsThen(98, {"hp99 -10 0", "ci 20 0 5", "pt 1 1", "pt 2 2", "ci 40 0 5"}),
                false,
                "10",
                {{0, 0, 15, 0}, {15, 0, -10, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bz line must come back first. The host names no colour or line type here, so those two fall
// back to 1.
TEST_F(DialogTest, PaperUnitsAnswerBeginsWithBz) {
  Host({"bz", "lg2", "ly3", "ci 0 0 5"});
  form->FormShow();
  form->Button1Click();
  EXPECT_THAT(FileLines(Exchange()), ElementsAre("bz", "lg2", "ly3", "lc1", "lt1"));
}

TEST_F(DialogTest, OverflowingInputNeverWritesInfinityOrNaN) {
  const std::vector<std::vector<std::string>> hosts = {
      {"ci 1e308 0 5", "ci -1e308 0 5"},
      {"ci 0 0 1e308", "ci 1e308 1e308 1e308 0 360 1e308 1e308"},
      {"ci 1e999 0 5", "ci 0 0 5", "ci 20 0 5"},
      {kScale50, "ci 0 0 5", "ci 20 0 5"},
  };
  for (const bool two : {false, true}) {
    for (const auto& h : hosts) {
      // A form serves one run, so every combination of drawing and mode gets its own.
      NewForm();
      Host(h);
      form->FormShow();
      // In two-line mode this spacing overflows at scale 50, since half of 1e308 times 50 is
      // beyond the range of a double.
      Confirm(two, "1e308");
      // Covers the attribute lines and words that are not numbers, which the numeric check after
      // it skips.
      for (const auto& line : FileLines(Exchange())) {
        EXPECT_EQ(line.find("INF"), std::string::npos) << line;
        EXPECT_EQ(line.find("NAN"), std::string::npos) << line;
      }
      for (const auto& s : AnswerLines(FileLines(Exchange())))
        for (const double v : {s.x1, s.y1, s.x2, s.y2}) EXPECT_TRUE(std::isfinite(v)) << v;
    }
  }
  // The finite pair in the third drawing is still joined.
  NewForm();
  Host(hosts[2]);
  form->FormShow();
  Confirm(false, "1");
  const auto got = AnswerLines(FileLines(Exchange()));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].x1, 5, 1e-9);
  EXPECT_NEAR(got[0].x2, 15, 1e-9);
}

// Each run keeps its own turns: a drawing is answered the same before and after another
// drawing whose tilts and line directions are the same numbers, or differ only in sign.
TEST_F(DialogTest, ADrawingAfterAnotherGetsTheSameAnswer) {
  const std::vector<std::string> b = {"ci 0 0 5 0 360 0.5 30",  "ci 20 3 4 0 360 0.7 -0",
                                      "ci 40 -2 6 10 300 1 30", "ci 60 0 5",
                                      "ci 80 7 3 0 360 0.2 0",  "ci 100 0 5 0 360 0.5 30"};
  const std::vector<std::string> a = {"ci 0 0 5 0 360 0.5 -30",
                                      "ci 20 3 4 0 360 0.7 0",
                                      "ci 40 -2 6 10 300 1 -0",
                                      "ci 60 0 5 0 360 0.3 30",
                                      "ci 80 7 3",
                                      "ci 100 0 5 0 360 0.5 -30"};
  // Returns the raw bytes, so even a change in the last printed digit counts as a difference.
  // Every call builds a new form, which leaves state outside the form as the way one drawing could
  // affect the next.
  auto answer = [&](const std::vector<std::string>& host) {
    NewForm();
    Host(host);
    form->FormShow();
    Confirm(true, "2");
    return ReadBytes(Exchange());
  };
  const std::string alone = answer(b);
  // Six entries make five neighbouring pairs, with two lines for each.
  EXPECT_EQ(AnswerLines(FileLines(Exchange())).size(), 10u);
  const std::string other = answer(a);
  // If both drawings gave the same answer, the comparison that follows would prove nothing.
  EXPECT_NE(other, alone);
  EXPECT_EQ(answer(b), alone);
}

// SendJoinLine on its own: which of two intersections becomes the cut end.
TEST_F(DialogTest, CutChoiceMeasuresToTheUncutEnds) {
  form->FormShow();
  const struct {
    const char* name;
    // The first four values are the two ends of the line. Then come five for the start shape and
    // five for the end shape, each set beginning with centre and radius. In the first case the end
    // shape has radius 0, so that end stays at (0, 0).
    std::array<double, 14> args;
    Seg expected;
  } cases[] = {
      // Both intersections of the start shape lie 5 from the far end: the tie goes to the
      // second, the one behind.
      {"TieGoesToTheSecond", {-10, 0, 0, 0, 0, 0, 5, 1, 0, 0, 0, 0, 1, 1}, {-5, 0, 0, 0}},
      // Measured to the cut start (10, 0) the end would be (5, 0); measured to the uncut
      // start (0, 0) it is (-3, 0).
      {"EndMeasuredToUncutStart", {0, 0, 20, 0, 0, 0, 10, 1, 1, 1, 0, 4, 1, 1}, {10, 0, -3, 0}},
      {"MissKeepsTheGivenPoints", {0, 9, 20, 9, 0, 0, 5, 1, 1, 20, 0, 5, 1, 1}, {0, 9, 20, 9}},
  };
  for (const auto& c : cases) {
    // The list may already hold entries from FormShow or an earlier case, so the new line is found
    // by the count taken before the call.
    const int before = form->JG->t_MemN;
    A::SendJoinLine(*form, c.args);
    ASSERT_EQ(form->JG->t_MemN, before + 1) << c.name;
    const auto got = AnswerLines({U8(form->JG->t_Mem[before])});
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_NEAR(got[0].x1, c.expected.x1, 1e-9) << c.name;
    EXPECT_NEAR(got[0].y1, c.expected.y1, 1e-9) << c.name;
    EXPECT_NEAR(got[0].x2, c.expected.x2, 1e-9) << c.name;
    EXPECT_NEAR(got[0].y2, c.expected.y2, 1e-9) << c.name;
  }
}

// The host's file has no mark here. The answer is plain ASCII, which has the same bytes in both
// encodings, so the missing mark is the visible difference.
TEST_F(DialogTest, ShiftJisHostFileIsAnsweredInShiftJis) {
  WriteBytes(Exchange(), "ci 0 0 5\r\nci 20 0 5\r\n");
  form->FormShow();
  form->Button1Click();
  const std::string b = ReadBytes(Exchange());
  EXPECT_NE(b.rfind("\xEF\xBB\xBF", 0), 0u);
  ExpectAnswer(FileLines(Exchange()), {"lg0", "ly0", "lc1", "lt1"}, {5, 0, 15, 0});
}

}  // namespace
}  // namespace Unit1
