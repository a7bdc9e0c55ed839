// Unit1: the dialog's controls, texts and event handlers.
#include "app/Unit1.h"

#include <utility>

#include "util/MyFunc.h"
#include "util/platform.h"

namespace Unit1 {

// FormShow assigns it at each showing and RunGaibuProc reads it, so the exchange file goes back to
// the folder it came from even if SetExecutablePath is called in between.
std::u16string ExeFolder;

namespace {

constexpr TRGBColor kFormColor{192, 220, 192};
constexpr TRGBColor kMemoColor{187, 235, 244};

TControl Base(ControlId id, ControlKind kind, const char* name, ControlId parent, TAlign align,
              int left, int top, int width, int height, int tabOrder, bool tabStop) {
  return TControl{id, kind, name, parent, align, left, top, width, height, tabOrder, tabStop};
}

std::vector<std::u16string> NumberedItems(std::vector<std::u16string> items,
                                          const std::u16string& prefix, int from, int to) {
  for (int k = from; k <= to; ++k) items.push_back(prefix + MyFunc::IntToText(k));
  return items;
}

}  // namespace

// An item's position is its value: Button1Click stores ItemIndex in col, which goes to S_Col and
// into the settings file, so reordering or inserting items would change what saved settings mean.
// SXF-1 stands at position 10 and SXF-256 at 265.
std::vector<std::u16string> ColorItems() {
  std::vector<std::u16string> items{u"現在線色"};
  items = NumberedItems(std::move(items), u"線色", 1, 9);
  return NumberedItems(std::move(items), u"SXF-", 1, 256);
}

// Positions carry meaning here as in ColorItems, through ltp and S_Ltp: 0, then 1 to 9, 10 to 14,
// 15 to 18, and 19 to 50 for the SXF types.
std::vector<std::u16string> LtypeItems() {
  std::vector<std::u16string> items{u"現在線種"};
  items = NumberedItems(std::move(items), u"線種", 1, 9);
  items = NumberedItems(std::move(items), u"ランダム線", 1, 5);
  items = NumberedItems(std::move(items), u"倍長線種", 1, 4);
  return NumberedItems(std::move(items), u"SXF-", 1, 32);
}

std::vector<std::u16string> NoteLines() {
  return {
      u"○現在のレイヤ",          u"（書込みレイヤ）に",     u"　作図します",
      u"●選択した円と円が",      u"　接する／重なる場合",   u"　想定外の作図と",
      u"　なるかもしれません。", u"●２線の間隔が",          u"　選択した円よりも",
      u"　大きい場合",           u"　想定外の作図と",       u"　なるかもしれません。",
      u"●線同士の交点計算",      u"　等は行われません。",   u"　",
      u"◆ブロック図形内のもの",  u"　は処理出来ませんので", u"　御注意下さい。",
      u"　ブロック編集内で行う", u"　場合には、本ソフトを", u"　Jw_cadのインストール・",
      u"　フォルダに配置して",   u"　実行を行う必要がある", u"　場合があります。",
  };
}

std::u16string FolderOf(const std::u16string& path) {
  const auto p = path.find_last_of(u"\\/");
  return p == std::u16string::npos ? std::u16string() : path.substr(0, p + 1);
}

// A dot counts only inside the last component: in C:\v1.2\app the last dot lies before nameStart,
// so the extension is appended, giving C:\v1.2\app.dat as the result.
std::u16string ChangeExtension(const std::u16string& path, const std::u16string& ext) {
  const auto sep = path.find_last_of(u"\\/");
  const auto nameStart = sep == std::u16string::npos ? 0 : sep + 1;
  const auto dot = path.find_last_of(u'.');
  if (dot == std::u16string::npos || dot < nameStart) return path + ext;
  return path.substr(0, dot) + ext;
}

TForm1::TForm1(IFormView& view, std::u16string exePath) : View(view), ExePath(std::move(exePath)) {
  using K = ControlKind;
  using I = ControlId;
  Props = TFormProps{
      u"t572－円を結ぶ線の作図", 470, 220, kFormColor, u"Tahoma", 13, false, true, false, true};

  Panel2 = {Base(I::Panel2, K::Panel, "Panel2", I::Form, TAlign::Bottom, 0, 179, 470, 41, 1, false),
            kFormColor};
  Button1 = {Base(I::Button1, K::Button, "Button1", I::Panel2, TAlign::None, 4, 4, 85, 35, 0, true),
             u"ＯＫ (&Y)", true, false};
  Button2 = {
      Base(I::Button2, K::Button, "Button2", I::Panel2, TAlign::None, 100, 4, 130, 35, 1, true),
      u"キャンセル (&N)", false, true};
  Panel1 = {Base(I::Panel1, K::Panel, "Panel1", I::Form, TAlign::Client, 0, 0, 470, 179, 0, false),
            kFormColor};
  LabelM = {
      Base(I::LabelM, K::Label, "LabelM", I::Panel1, TAlign::Bottom, 1, 162, 468, 16, -1, false),
      u"", true};
  Label3 = {Base(I::Label3, K::Label, "Label3", I::Panel1, TAlign::None, 8, 12, 30, 16, -1, false),
            u"線色", false};
  Label4 = {Base(I::Label4, K::Label, "Label4", I::Panel1, TAlign::None, 8, 36, 30, 16, -1, false),
            u"線種", false};
  Label9 = {Base(I::Label9, K::Label, "Label9", I::Panel1, TAlign::None, 8, 60, 30, 16, -1, false),
            u"線幅", false};
  Label10 = {
      Base(I::Label10, K::Label, "Label10", I::Panel1, TAlign::None, 160, 64, 85, 16, -1, false),
      u"1/100mm単位", false};
  ComboBox1 = {Base(I::ComboBox1, K::ComboBox, "ComboBox1", I::Panel1, TAlign::None, 49, 8, 152, 24,
                    2, true),
               {},
               -1,
               true};
  ComboBox2 = {Base(I::ComboBox2, K::ComboBox, "ComboBox2", I::Panel1, TAlign::None, 49, 34, 152,
                    24, 3, true),
               {},
               -1,
               true};
  Edit1 = {Base(I::Edit1, K::Edit, "Edit1", I::Panel1, TAlign::None, 49, 59, 105, 21, 4, true),
           u""};
  GroupBox2 = {Base(I::GroupBox2, K::GroupBox, "GroupBox2", I::Panel1, TAlign::None, 8, 86, 258, 73,
                    1, true),
               u"作図タイプ(&S)"};
  RadioButton1 = {Base(I::RadioButton1, K::RadioButton, "RadioButton1", I::GroupBox2, TAlign::None,
                       8, 24, 89, 17, 0, true),
                  u"１線", true};
  Edit2 = {Base(I::Edit2, K::Edit, "Edit2", I::GroupBox2, TAlign::None, 128, 43, 65, 24, 1, true),
           u""};
  RadioButton2 = {Base(I::RadioButton2, K::RadioButton, "RadioButton2", I::GroupBox2, TAlign::None,
                       80, 24, 113, 17, 2, true),
                  u"２線", false};
  Label1 = {
      Base(I::Label1, K::Label, "Label1", I::GroupBox2, TAlign::None, 80, 47, 38, 16, -1, false),
      u"間隔：", false};
  Label2 = {
      Base(I::Label2, K::Label, "Label2", I::GroupBox2, TAlign::None, 199, 50, 52, 16, -1, false),
      u"図寸mm", false};
  // The closing flags are read-only on, vertical scroll bar on, word wrap off and return insertion
  // off. Without wrapping, the line breaks in NoteLines are the ones displayed.
  Memo1 = {Base(I::Memo1, K::Memo, "Memo1", I::Panel1, TAlign::None, 272, 8, 193, 151, 0, false),
           NoteLines(),
           kMemoColor,
           true,
           true,
           false,
           false};
}

TForm1::~TForm1() = default;

void TForm1::SetExecutablePath(std::u16string exePath) {
  ExePath = std::move(exePath);
}

// The array size has to match the number of visits in VisitAll, since n is not checked. The
// pointers lead into this form and are valid only while it lives.
std::array<TControl*, 19> TForm1::Controls() {
  std::array<TControl*, 19> all{};
  std::size_t n = 0;
  ForEachControl([&](TControl& c) { all[n++] = &c; });
  return all;
}

std::array<const TControl*, 19> TForm1::Controls() const {
  std::array<const TControl*, 19> all{};
  std::size_t n = 0;
  ForEachControl([&](const TControl& c) { all[n++] = &c; });
  return all;
}

// ControlId::Form yields null, because the dialog itself is no entry of Controls().
TControl* TForm1::Control(ControlId id) {
  for (TControl* c : Controls())
    if (c->Id == id) return c;
  return nullptr;
}

void TForm1::FormShow() {
  const std::u16string exePath = ExePath.empty() ? Platform::ExecutablePath() : ExePath;
  // Both paths must be set before OpenDatFile, which reads DatFile and fills Fmx, Fmy and the
  // values shown below.
  ExeFolder = FolderOf(exePath);
  DatFile = ChangeExtension(exePath, u".dat");
  OpenDatFile();
  View.MoveTo(Fmx, Fmy);
  LabelM.Caption.clear();
  OKflag = false;

  JG = std::make_unique<JwwGaibu::TJGdata>();
  JG->OpenTempFile(ExeFolder + u"JWC_TEMP.TXT");
  // What reading left free (the file's bytes, the lists the model outgrew) is not needed
  // again; the run's command buffer is built beside the model next.
  Platform::ReleaseFreeMemory();
  JG->S_Init();

  ComboBox1.Clear();
  ComboBox1.Items = ColorItems();
  // The index is checked against Items, so the list has to be filled first; a saved col outside 0
  // to 265 leaves no selection.
  ComboBox1.SetItemIndex(col);
  ComboBox2.Clear();
  ComboBox2.Items = LtypeItems();
  ComboBox2.SetItemIndex(ltp);

  Edit1.Text = MyFunc::IntToText(wid);
  RadioButton1.Checked = true;
  RadioButton2.Checked = false;
  if (typ == 1) {
    RadioButton1.Checked = false;
    RadioButton2.Checked = true;
  }
  Edit2.Text = MyFunc::FloatToText(dst);

  LabelM.Caption = u"円円弧：" + MyFunc::IntToText(JG->EntCircN + JG->EntArcN);
  View.Repaint(ControlId::LabelM);
}

void TForm1::Button1Click() {
  col = ComboBox1.ItemIndex;
  ltp = ComboBox2.ItemIndex;
  wid = MyFunc::StrToIntSafe(Edit1.Text);
  typ = RadioButton2.Checked ? 1 : 0;
  dst = MyFunc::StrToFloatSafe(Edit2.Text);
  // The spacing matters only for two lines. Returning here keeps the dialog open; the fields above
  // have already changed, but a cancel afterwards still saves none of them.
  if (MyFunc::BelowTol10(dst) && typ == 1) {
    View.ShowMessage(u"間隔値を入力して下さい");
    View.SetFocus(ControlId::Edit2);
    return;
  }
  // The flag has to be set before Close, because the view may run FormClose inside that call.
  OKflag = true;
  View.Close();
}

void TForm1::Button2Click() {
  OKflag = false;
  View.Close();
}

void TForm1::FormClose() {
  // A view may deliver the close twice (a request, then the window's own close); the
  // run and the settings belong to the first.
  if (!JG) return;
  // The run needs JG, and GetPosition must precede SaveDatFile, which writes Fmx and Fmy. After a
  // cancel nothing is written, so a dialog that was moved reopens at its previously saved place.
  if (OKflag) {
    RunGaibuProc();
    View.GetPosition(Fmx, Fmy);
    SaveDatFile();
  }
  // The empty JG is what makes a repeated close return at the top, so the reset comes last, after
  // the run has used the data.
  JG.reset();
}

}  // namespace Unit1
