// Unit Unit1: the transform's dialog, free of any toolkit. TForm1 holds the form's value
// fields, the settings file, the join-line run and the four event handlers. It sees its
// controls through a presentation model (the nineteen named controls as plain state) and
// asks for the few effects it needs through IFormView, which the Win32 view implements
// (and tests implement with a fake).
//
// Contract between TForm1 and a view:
//  - The view creates one real control per entry of TForm1::Controls(), in that order
//    (parents come before their children), from the entry's kind, parent, alignment,
//    rectangle, tab order and kind-specific settings, and the form itself from Props.
//  - Before it forwards an event to a handler, the view copies what the user can change
//    into the model: ItemIndex of both lists, Text of both edits, Checked of both radios.
//  - After a handler returns, the view copies the whole model back into the controls
//    (captions, list items and selection, edit texts, checked states).
//  - IFormView::Repaint(id) during a handler copies that one control's state out and
//    paints it at once (the handler holds the only thread).
//  - Every way of closing (OK, Cancel, the title bar, the system menu, Alt+F4) runs
//    FormClose exactly once, before the window goes away. IFormView::Close may run it
//    at once, before it returns, or later, from the view's own close.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"

namespace Unit1 {

// ---- Presentation model ------------------------------------------------------------

enum class ControlId {
  Form,  // the dialog itself; parent of the two panels
  Panel2,
  Button1,
  Button2,
  Panel1,
  LabelM,
  Label3,
  Label4,
  Label9,
  Label10,
  ComboBox1,
  ComboBox2,
  Edit1,
  GroupBox2,
  RadioButton1,
  Edit2,
  RadioButton2,
  Label1,
  Label2,
  Memo1,
};

enum class ControlKind { Panel, Button, Label, ComboBox, Edit, GroupBox, RadioButton, Memo };

// How a control fills its parent: at a fixed rectangle, docked at the bottom edge (full
// width, its own height), or filling what is left after the docked ones.
enum class TAlign { None, Bottom, Client };

struct TRGBColor {
  int r, g, b;
};

// What every control shares. Left/Top/Width/Height are pixels at 96 dpi relative to the
// parent's client area; for a docked control they are the resulting rectangle.
struct TControl {
  ControlId Id;
  ControlKind Kind;
  const char* Name;  // the control's name, e.g. "ComboBox1"
  ControlId Parent;
  TAlign Align;
  int Left, Top, Width, Height;
  int TabOrder;  // position among the siblings; -1 for controls without one
  bool TabStop;  // reachable with Tab
};

struct TPanel : TControl {
  TRGBColor Color;
};

struct TButton : TControl {
  std::u16string Caption;  // "&" marks the access key
  bool Default;            // Enter presses it
  bool Cancel;             // Escape presses it
};

struct TLabel : TControl {
  std::u16string Caption;
  bool Centered;
};

// A drop-down list without free text.
struct TComboBox : TControl {
  std::vector<std::u16string> Items;
  int ItemIndex = -1;  // -1: no selection
  bool ImeOff;         // input method switched off

  void Clear() {
    Items.clear();
    ItemIndex = -1;
  }
  // An index outside the items leaves the list without a selection.
  void SetItemIndex(int i) { ItemIndex = (i >= 0 && i < static_cast<int>(Items.size())) ? i : -1; }
};

struct TEdit : TControl {
  std::u16string Text;
};

struct TGroupBox : TControl {
  std::u16string Caption;  // "&" marks the access key
};

// The two radio buttons of GroupBox2 exclude each other; TForm1 keeps exactly one checked.
struct TRadioButton : TControl {
  std::u16string Caption;
  bool Checked = false;
};

struct TMemo : TControl {
  std::vector<std::u16string> Lines;
  TRGBColor Color;
  bool ReadOnly;
  bool VerticalScrollBar;
  bool WordWrap;
  bool WantReturns;  // Enter inserts a line
};

// The dialog's own look.
struct TFormProps {
  std::u16string Caption;  // title bar, also the application title
  int ClientWidth, ClientHeight;
  TRGBColor Color;
  std::u16string FontName;
  int FontHeight;  // character height in pixels
  bool Sizeable;   // false: single fixed border
  bool MinimizeBox, MaximizeBox;
  bool Scaled;  // the 96-dpi rectangles and font scaled to the monitor's DPI
};

// The effects a handler asks of the view.
class IFormView {
 public:
  virtual ~IFormView() = default;
  // Modal message box with the text and an OK button.
  virtual void ShowMessage(const std::u16string& text) = 0;
  // Puts the keyboard focus into the control.
  virtual void SetFocus(ControlId id) = 0;
  // Asks the dialog to close (see the contract above: FormClose then runs once).
  virtual void Close() = 0;
  // Copies the control's state out and repaints it now.
  virtual void Repaint(ControlId id) = 0;
  // Moves the dialog's outer left/top edge on the screen, without clamping.
  virtual void MoveTo(int left, int top) = 0;
  // The dialog's current outer left/top edge on the screen.
  virtual void GetPosition(int& left, int& top) = 0;
};

// ---- The form ----------------------------------------------------------------------

// The folder of the running executable with a trailing separator; set by FormShow.
extern std::u16string ExeFolder;

class TForm1 {
 public:
  // exePath: full path of the executable; empty means Platform::ExecutablePath(). The
  // settings file and the exchange file are looked for beside it.
  explicit TForm1(IFormView& view, std::u16string exePath = {});
  virtual ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Replaces the executable path that the next FormShow uses (empty: the platform's).
  void SetExecutablePath(std::u16string exePath);

  // Settings file.
  void OpenDatFile();
  void SaveDatFile();

  // The join-line run: after a confirmation, once.
  void RunGaibuProc();

  // Event handlers.
  void FormShow();
  void Button1Click();  // OK, also Enter
  void Button2Click();  // Cancel, also Escape
  void FormClose();     // every way of closing

  // The drawing data and command buffer; lives from FormShow to FormClose.
  std::unique_ptr<JwwGaibu::TJGdata> JG;

  // The nineteen controls, as plain state.
  TFormProps Props;
  TPanel Panel2;
  TButton Button1;
  TButton Button2;
  TPanel Panel1;
  TLabel LabelM;
  TLabel Label3;
  TLabel Label4;
  TLabel Label9;
  TLabel Label10;
  TComboBox ComboBox1;
  TComboBox ComboBox2;
  TEdit Edit1;
  TGroupBox GroupBox2;
  TRadioButton RadioButton1;
  TEdit Edit2;
  TRadioButton RadioButton2;
  TLabel Label1;
  TLabel Label2;
  TMemo Memo1;

  // All nineteen in creation order, parents before children.
  std::array<TControl*, 19> Controls();
  std::array<const TControl*, 19> Controls() const;
  TControl* Control(ControlId id);

  // Calls visit(control) for each of the nineteen, in the order of Controls(), each as its
  // own type (TPanel&, TButton&, ...), so a view needs no casts.
  template <class Visit>
  void ForEachControl(Visit&& visit) {
    VisitAll(*this, visit);
  }
  template <class Visit>
  void ForEachControl(Visit&& visit) const {
    VisitAll(*this, visit);
  }

 private:
  friend struct TForm1TestAccess;

  template <class Form, class Visit>
  static void VisitAll(Form& f, Visit& visit) {
    visit(f.Panel2);
    visit(f.Button1);
    visit(f.Button2);
    visit(f.Panel1);
    visit(f.LabelM);
    visit(f.Label3);
    visit(f.Label4);
    visit(f.Label9);
    visit(f.Label10);
    visit(f.ComboBox1);
    visit(f.ComboBox2);
    visit(f.Edit1);
    visit(f.GroupBox2);
    visit(f.RadioButton1);
    visit(f.Edit2);
    visit(f.RadioButton2);
    visit(f.Label1);
    visit(f.Label2);
    visit(f.Memo1);
  }

  // An entry of the selection order seen as the shape a line is cut against.
  struct TEndShape {
    double x, y;  // centre
    double r;     // semi-axis along the tilt; 0 for a bare point
    double he;    // the other semi-axis divided by r
    double ka;    // tilt in radians
  };
  // False when the entry has no place to join (see Unit1_run.cpp).
  bool EndShapeOf(int i, TEndShape& s) const;

  void SendJoinLine(double x1, double y1, double x2, double y2, double cx1, double cy1, double r1,
                    double he1, double ka1, double cx2, double cy2, double r2, double he2,
                    double ka2, MyFunc::TTurnCache* turns = nullptr);

  IFormView& View;
  std::u16string ExePath;  // as injected; empty: the platform's

  std::u16string DatFile;
  bool OKflag = false;
  int Fmx = 50, Fmy = 50;
  int col = 0, ltp = 0, wid = 0, typ = 0;
  double dst = 10.0;
};

// ---- Texts of the dialog -----------------------------------------------------------

// The 266 line-colour items and the 51 line-type items, in list order.
std::vector<std::u16string> ColorItems();
std::vector<std::u16string> LtypeItems();

// The 24 lines of the note in Memo1.
std::vector<std::u16string> NoteLines();

// Folder part of a path with its trailing separator ("\" or "/"); empty when none.
std::u16string FolderOf(const std::u16string& path);
// The path with the extension of its last component replaced (or appended).
std::u16string ChangeExtension(const std::u16string& path, const std::u16string& ext);

// ---- The cut of one join line ------------------------------------------------------

// The line from (x1, y1) to (x2, y2) with its start cut at the outline about (cx1, cy1) and
// its end at the one about (cx2, cy2), each as MyFunc::LineEllipseCross takes them (tilts in
// radians), through `turns`: of two crossings the one nearer the line's other end. An end
// whose cut is not finite stays uncut; false when the line is still not finite, and so must
// not be sent. What the run sends for each line, without the model.
bool CutJoinLine(double x1, double y1, double x2, double y2, double cx1, double cy1, double r1,
                 double he1, double ka1, double cx2, double cy2, double r2, double he2, double ka2,
                 MyFunc::TTurnCache& turns, double& sx, double& sy, double& ex, double& ey);

}  // namespace Unit1
