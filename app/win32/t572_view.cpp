// The Win32 view of TForm1. Everything the dialog decides lives in TForm1; this file only
// turns the presentation model into windows and back.
#include "app/win32/t572_view.h"

#include <imm.h>

#include <algorithm>
#include <cstring>

namespace T572Win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t expected");

namespace {

using Unit1::ControlId;
using Unit1::ControlKind;
using Unit1::TControl;

const wchar_t* W(const std::u16string& s) {
  return reinterpret_cast<const wchar_t*>(s.c_str());
}

std::u16string TextOf(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
  const int got = GetWindowTextW(h, reinterpret_cast<wchar_t*>(s.data()), n + 1);
  s.resize(static_cast<std::size_t>(std::max(got, 0)));
  return s;
}

// Setting an unchanged text would still repaint and move an edit's caret.
void SetTextIfChanged(HWND h, const std::u16string& text) {
  if (TextOf(h) != text) SetWindowTextW(h, W(text));
}

COLORREF ColorOf(const Unit1::TRGBColor& c) {
  return RGB(c.r, c.g, c.b);
}

std::u16string JoinLines(const std::vector<std::u16string>& lines) {
  std::u16string all;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k) all += u"\r\n";
    all += lines[k];
  }
  return all;
}

constexpr const wchar_t* kOldProcProp = L"T572OldProc";

Win32View* ViewOf(HWND anyWindow) {
  HWND root = GetAncestor(anyWindow, GA_ROOT);
  return reinterpret_cast<Win32View*>(GetWindowLongPtrW(root, GWLP_USERDATA));
}

// Messages a container passes up: the form handles commands and colours for all.
bool IsForwarded(UINT msg) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      return true;
    default:
      return false;
  }
}

void FillWith(HWND h, HDC dc, HBRUSH brush) {
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(dc, &rc, brush);
}

}  // namespace

Win32View::Win32View() : form_(*this) {}

Win32View::~Win32View() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
  for (HBRUSH b : brushes_)
    if (b) DeleteObject(b);
}

bool Win32View::Open(HINSTANCE instance) {
  instance_ = instance;
  const Unit1::TFormProps& p = form_.Props;
  const int form = static_cast<int>(ControlId::Form);
  colors_[form] = ColorOf(p.Color);
  brushes_[form] = CreateSolidBrush(colors_[form]);

  HICON bigIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXICON),
                                                GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  HICON smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON),
                                                  GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));

  if (!bigIcon || !smallIcon) return false;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Win32View::FormProc;
  wc.hInstance = instance;
  wc.hIcon = bigIcon;
  wc.hIconSm = smallIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = brushes_[form];
  wc.lpszClassName = kFormClass;
  if (!RegisterClassExW(&wc)) return false;

  WNDCLASSEXW pc{};
  pc.cbSize = sizeof pc;
  pc.lpfnWndProc = &Win32View::PanelProc;
  pc.hInstance = instance;
  pc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  pc.lpszClassName = kPanelClass;
  if (!RegisterClassExW(&pc)) return false;

  LOGFONTW lf{};
  lf.lfHeight = -p.FontHeight;  // negative: the character height, not the cell height
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  for (std::size_t k = 0; k < p.FontName.size() && k + 1 < LF_FACESIZE; ++k)
    lf.lfFaceName[k] = static_cast<wchar_t>(p.FontName[k]);
  font_ = CreateFontIndirectW(&lf);

  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (p.MinimizeBox) style |= WS_MINIMIZEBOX;
  if (p.MaximizeBox) style |= WS_MAXIMIZEBOX;
  if (p.Sizeable) style |= WS_THICKFRAME;
  const DWORD exStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  RECT rc{0, 0, p.ClientWidth, p.ClientHeight};
  AdjustWindowRectEx(&rc, style, FALSE, exStyle);

  hwnd_ = CreateWindowExW(exStyle, kFormClass, W(p.Caption), style, CW_USEDEFAULT, CW_USEDEFAULT,
                          rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, instance, this);
  if (!hwnd_) return false;
  controls_[static_cast<int>(ControlId::Form)] = hwnd_;
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
  if (!CreateControls(ControlId::Form)) return false;
  CopyOut();

  Dispatch(&Unit1::TForm1::FormShow);

  // Always open as a normal window: a hidden or minimised start would leave the host
  // waiting for a dialog the user cannot see.
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  if (!IsWindowVisible(hwnd_) || IsIconic(hwnd_)) ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  FocusFirst();
  return true;
}

int Win32View::Run() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (hwnd_ && IsDialogMessageW(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

// ---- Creating the controls -----------------------------------------------------------

bool Win32View::CreateControls(ControlId parent) {
  std::vector<const TControl*> children;
  for (const TControl* c : form_.Controls())
    if (c->Parent == parent) children.push_back(c);
  // The tab order is the order of the siblings; controls without one go last.
  std::stable_sort(children.begin(), children.end(), [](const TControl* a, const TControl* b) {
    const int ta = a->TabOrder < 0 ? 1 << 30 : a->TabOrder;
    const int tb = b->TabOrder < 0 ? 1 << 30 : b->TabOrder;
    return ta < tb;
  });
  // Radio buttons exclude each other within one group: among siblings holding radio
  // buttons the group starts at the first sibling, elsewhere each control is its own.
  const bool radios = std::any_of(children.begin(), children.end(), [](const TControl* c) {
    return c->Kind == ControlKind::RadioButton;
  });
  bool first = true;
  for (const TControl* c : children) {
    if (!CreateControl(*c, first || !radios)) return false;
    first = false;
    if (c->Kind == ControlKind::Panel || c->Kind == ControlKind::GroupBox)
      if (!CreateControls(c->Id)) return false;
  }
  ClipOverlaps(parent);
  return true;
}

// Where siblings overlap, the one created later lies on top, as in the toolkit the dialog
// was designed with. The window manager stacks the other way round (the first created is
// on top, which also makes it first in the Tab order), so each control gives up the parts
// that later siblings cover; the Tab order stays as it is.
void Win32View::ClipOverlaps(ControlId parent) {
  std::vector<const TControl*> siblings;
  for (const TControl* c : form_.Controls())
    if (c->Parent == parent) siblings.push_back(c);
  for (std::size_t a = 0; a < siblings.size(); ++a) {
    HRGN region = nullptr;
    const RECT ra{siblings[a]->Left, siblings[a]->Top, siblings[a]->Left + siblings[a]->Width,
                  siblings[a]->Top + siblings[a]->Height};
    for (std::size_t b = a + 1; b < siblings.size(); ++b) {
      const RECT rb{siblings[b]->Left, siblings[b]->Top, siblings[b]->Left + siblings[b]->Width,
                    siblings[b]->Top + siblings[b]->Height};
      RECT overlap;
      if (!IntersectRect(&overlap, &ra, &rb)) continue;
      if (!region) region = CreateRectRgn(0, 0, ra.right - ra.left, ra.bottom - ra.top);
      HRGN cut = CreateRectRgn(overlap.left - ra.left, overlap.top - ra.top,
                               overlap.right - ra.left, overlap.bottom - ra.top);
      CombineRgn(region, region, cut, RGN_DIFF);
      DeleteObject(cut);
    }
    if (region) SetWindowRgn(Handle(siblings[a]->Id), region, FALSE);  // the window owns it
  }
}

HWND Win32View::CreateControl(const TControl& c, bool firstOfGroup) {
  const int index = static_cast<int>(c.Id);
  if (std::strcmp(kControlNames[index], c.Name) != 0) return nullptr;
  HWND parent = Handle(c.Parent);
  const wchar_t* cls = L"STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  DWORD ex = 0;
  int height = c.Height;
  bool subclass = false;
  if (firstOfGroup) style |= WS_GROUP;
  switch (c.Kind) {
    case ControlKind::Panel:
      cls = kPanelClass;
      style |= WS_CLIPCHILDREN;
      ex |= WS_EX_CONTROLPARENT;
      break;
    case ControlKind::Button: {
      const auto& b = static_cast<const Unit1::TButton&>(c);
      cls = L"BUTTON";
      style |= b.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      break;
    }
    case ControlKind::Label:
      style |= static_cast<const Unit1::TLabel&>(c).Centered ? SS_CENTER : SS_LEFTNOWORDWRAP;
      break;
    case ControlKind::ComboBox:
      cls = L"COMBOBOX";
      style |= CBS_DROPDOWNLIST | WS_VSCROLL;
      break;
    case ControlKind::Edit:
      cls = L"EDIT";
      style |= ES_AUTOHSCROLL;
      ex |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::GroupBox:
      cls = L"BUTTON";
      style |= BS_GROUPBOX;
      ex |= WS_EX_CONTROLPARENT;
      subclass = true;
      break;
    case ControlKind::RadioButton:
      cls = L"BUTTON";
      style |= BS_AUTORADIOBUTTON;
      break;
    case ControlKind::Memo: {
      const auto& m = static_cast<const Unit1::TMemo&>(c);
      cls = L"EDIT";
      style |= ES_MULTILINE | ES_AUTOVSCROLL;
      if (m.ReadOnly) style |= ES_READONLY;
      if (m.VerticalScrollBar) style |= WS_VSCROLL;
      if (!m.WordWrap) style |= ES_AUTOHSCROLL;
      ex |= WS_EX_CLIENTEDGE;
      subclass = !m.WantReturns;
      break;
    }
  }
  // Containers take no focus themselves; Tab reaches their children.
  if (c.TabStop && c.Kind != ControlKind::Panel && c.Kind != ControlKind::GroupBox)
    style |= WS_TABSTOP;

  HWND h = CreateWindowExW(ex, cls, L"", style, c.Left, c.Top, c.Width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlIdOf(index))),
                           instance_, nullptr);
  if (!h) return nullptr;
  controls_[index] = h;
  if (c.Kind == ControlKind::Panel || c.Kind == ControlKind::Memo) {
    colors_[index] =
        ColorOf(c.Kind == ControlKind::Panel ? static_cast<const Unit1::TPanel&>(c).Color
                                             : static_cast<const Unit1::TMemo&>(c).Color);
    brushes_[index] = CreateSolidBrush(colors_[index]);
  }
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

  if (c.Kind == ControlKind::ComboBox) {
    // The open list shows eight items; the closed height follows the selection field, so
    // that field is sized until the closed box has the documented height.
    const int item = static_cast<int>(SendMessageW(h, CB_GETITEMHEIGHT, 0, 0));
    SetWindowPos(h, nullptr, 0, 0, c.Width, c.Height + 8 * item + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int tries = 0; tries < 4; ++tries) {
      RECT r;
      GetWindowRect(h, &r);
      const int diff = c.Height - (r.bottom - r.top);
      if (diff == 0) break;
      const LRESULT field = SendMessageW(h, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
      if (field == CB_ERR || field + diff <= 0) break;
      SendMessageW(h, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field + diff);
    }
    if (static_cast<const Unit1::TComboBox&>(c).ImeOff) ImmAssociateContextEx(h, nullptr, 0);
  }
  if (subclass) {
    const WNDPROC proc =
        c.Kind == ControlKind::GroupBox ? &Win32View::GroupBoxProc : &Win32View::MemoProc;
    SetPropW(h, kOldProcProp,
             reinterpret_cast<HANDLE>(
                 SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc))));
  }
  return h;
}

// ---- Copying state ----------------------------------------------------------------

void Win32View::CopyIn() {
  for (TControl* c : form_.Controls()) {
    HWND h = Handle(c->Id);
    if (!h) continue;
    switch (c->Kind) {
      case ControlKind::ComboBox:
        static_cast<Unit1::TComboBox*>(c)->ItemIndex =
            static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0));  // CB_ERR is -1
        break;
      case ControlKind::Edit:
        static_cast<Unit1::TEdit*>(c)->Text = TextOf(h);
        break;
      case ControlKind::RadioButton:
        static_cast<Unit1::TRadioButton*>(c)->Checked =
            SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
        break;
      default:
        break;
    }
  }
}

void Win32View::CopyOut() {
  if (hwnd_) SetTextIfChanged(hwnd_, form_.Props.Caption);
  for (const TControl* c : form_.Controls()) CopyOut(*c);
}

void Win32View::CopyOut(const TControl& c) {
  const int index = static_cast<int>(c.Id);
  HWND h = Handle(c.Id);
  if (!h) return;
  switch (c.Kind) {
    case ControlKind::Panel:
      break;
    case ControlKind::Button:
      SetTextIfChanged(h, static_cast<const Unit1::TButton&>(c).Caption);
      break;
    case ControlKind::Label:
      SetTextIfChanged(h, static_cast<const Unit1::TLabel&>(c).Caption);
      break;
    case ControlKind::GroupBox:
      SetTextIfChanged(h, static_cast<const Unit1::TGroupBox&>(c).Caption);
      break;
    case ControlKind::RadioButton: {
      const auto& r = static_cast<const Unit1::TRadioButton&>(c);
      SetTextIfChanged(h, r.Caption);
      SendMessageW(h, BM_SETCHECK, r.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    }
    case ControlKind::Edit:
      SetTextIfChanged(h, static_cast<const Unit1::TEdit&>(c).Text);
      break;
    case ControlKind::ComboBox: {
      const auto& cb = static_cast<const Unit1::TComboBox&>(c);
      if (shownItems_[index] != cb.Items) {
        SendMessageW(h, WM_SETREDRAW, FALSE, 0);
        SendMessageW(h, CB_RESETCONTENT, 0, 0);
        for (const auto& item : cb.Items)
          SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(item)));
        SendMessageW(h, WM_SETREDRAW, TRUE, 0);
        shownItems_[index] = cb.Items;
      }
      SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(cb.ItemIndex), 0);
      InvalidateRect(h, nullptr, TRUE);
      break;
    }
    case ControlKind::Memo: {
      const auto& m = static_cast<const Unit1::TMemo&>(c);
      if (shownItems_[index] != m.Lines) {
        SetWindowTextW(h, W(JoinLines(m.Lines)));
        shownItems_[index] = m.Lines;
      }
      break;
    }
  }
}

// ---- Events -----------------------------------------------------------------------

void Win32View::Dispatch(void (Unit1::TForm1::*handler)()) {
  ++busy_;
  CopyIn();
  (form_.*handler)();
  CopyOut();
  --busy_;
  if (busy_ == 0 && closePending_ && hwnd_) {
    closePending_ = false;
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  }
}

void Win32View::RunFormClose() {
  if (closed_) return;
  closed_ = true;
  ++busy_;
  CopyIn();
  form_.FormClose();
  CopyOut();
  --busy_;
}

void Win32View::FocusFirst() {
  HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  if (first) ::SetFocus(first);
}

// ---- IFormView ----------------------------------------------------------------------

void Win32View::ShowMessage(const std::u16string& text) {
  MessageBoxW(hwnd_, W(text), W(form_.Props.Caption), MB_OK);
}

void Win32View::SetFocus(ControlId id) {
  HWND h = Handle(id);
  if (!h) return;
  ::SetFocus(h);
  savedFocus_ = h;
  if (form_.Control(id) && form_.Control(id)->Kind == ControlKind::Edit)
    SendMessageW(h, EM_SETSEL, 0, -1);
}

void Win32View::Close() {
  if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void Win32View::Repaint(ControlId id) {
  const TControl* c = form_.Control(id);
  HWND h = Handle(id);
  if (!c || !h) return;
  CopyOut(*c);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Win32View::MoveTo(int left, int top) {
  // As stored, even partly off the screen; but a position that would hide the whole dialog
  // (saved on a monitor since removed) would leave the host waiting for a dialog nobody can
  // see, so that one goes onto the nearest screen.
  RECT r{};
  GetWindowRect(hwnd_, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const RECT wanted{left, top, left + w, top + h};
  if (!MonitorFromRect(&wanted, MONITOR_DEFAULTTONULL)) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &mi)) {
      const RECT& wa = mi.rcWork;
      left = std::clamp(left, static_cast<int>(wa.left),
                        std::max(static_cast<int>(wa.left), static_cast<int>(wa.right) - w));
      top = std::clamp(top, static_cast<int>(wa.top),
                       std::max(static_cast<int>(wa.top), static_cast<int>(wa.bottom) - h));
    }
  }
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32View::GetPosition(int& left, int& top) {
  RECT r{};
  if (IsIconic(hwnd_)) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(hwnd_, &wp);
    r = wp.rcNormalPosition;
  } else {
    GetWindowRect(hwnd_, &r);
  }
  left = r.left;
  top = r.top;
}

// ---- Window procedures --------------------------------------------------------------

int Win32View::BackgroundOf(int index) {
  while (index > 0 && !brushes_[index]) {
    const TControl* c = form_.Control(static_cast<ControlId>(index));
    if (!c) return 0;
    index = static_cast<int>(c->Parent);
  }
  return index < 0 ? 0 : index;
}

LRESULT Win32View::OnCtlColor(UINT msg, HDC dc, HWND control) {
  const int index = ControlIndexOf(GetDlgCtrlID(control));
  // Editable fields and open lists keep the system's window colour.
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX || index < 0)
    return DefWindowProcW(hwnd_, msg, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(control));
  const int bg = BackgroundOf(index);
  SetBkColor(dc, colors_[bg]);
  return reinterpret_cast<LRESULT>(brushes_[bg]);
}

LRESULT Win32View::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && busy_ == 0 && !closed_) {
        if (LOWORD(wp) == kIdOk) {
          Dispatch(&Unit1::TForm1::Button1Click);
          return 0;
        }
        if (LOWORD(wp) == kIdCancel) {
          Dispatch(&Unit1::TForm1::Button2Click);
          return 0;
        }
      }
      return 0;
    case DM_GETDEFID:
      return MAKELRESULT(kIdOk, DC_HASDEFID);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return OnCtlColor(msg, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_ACTIVATE:
      // A plain window forgets which control had the focus; a dialog keeps it.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(hwnd_, f)) savedFocus_ = f;
      } else if (!IsIconic(hwnd_)) {
        if (savedFocus_ && IsWindow(savedFocus_))
          ::SetFocus(savedFocus_);
        else
          FocusFirst();
      }
      return 0;
    case WM_SETFOCUS:
      if (savedFocus_ && IsWindow(savedFocus_)) ::SetFocus(savedFocus_);
      return 0;
    case WM_CLOSE:
      if (busy_ > 0) {
        closePending_ = true;  // closes once the running handler has returned
        return 0;
      }
      RunFormClose();
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      hwnd_ = nullptr;
      controls_.fill(nullptr);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK Win32View::FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<Win32View*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<Win32View*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->OnMessage(msg, wp, lp);
}

LRESULT CALLBACK Win32View::PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Win32View* self = ViewOf(hwnd);
  if (self && self->hwnd_ && IsForwarded(msg)) return SendMessageW(self->hwnd_, msg, wp, lp);
  switch (msg) {
    case WM_ERASEBKGND: {
      if (!self) break;
      const int index = self->BackgroundOf(ControlIndexOf(GetDlgCtrlID(hwnd)));
      FillWith(hwnd, reinterpret_cast<HDC>(wp), self->brushes_[index]);
      return 1;
    }
    case WM_PAINT: {
      // A raised one-pixel bevel, the panel's usual frame.
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
      HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      HGDIOBJ old = SelectObject(dc, light);
      MoveToEx(dc, rc.left, rc.bottom - 1, nullptr);
      LineTo(dc, rc.left, rc.top);
      LineTo(dc, rc.right - 1, rc.top);
      SelectObject(dc, dark);
      LineTo(dc, rc.right - 1, rc.bottom - 1);
      LineTo(dc, rc.left - 1, rc.bottom - 1);
      SelectObject(dc, old);
      DeleteObject(light);
      DeleteObject(dark);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      return 0;  // only the form closes
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Win32View::GroupBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto old = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kOldProcProp));
  Win32View* self = ViewOf(hwnd);
  if (self && self->hwnd_ && IsForwarded(msg)) return SendMessageW(self->hwnd_, msg, wp, lp);
  if (msg == WM_ERASEBKGND && self) {
    const int index = self->BackgroundOf(ControlIndexOf(GetDlgCtrlID(hwnd)));
    FillWith(hwnd, reinterpret_cast<HDC>(wp), self->brushes_[index]);
    return 1;
  }
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    RemovePropW(hwnd, kOldProcProp);
  }
  return CallWindowProcW(old, hwnd, msg, wp, lp);
}

LRESULT CALLBACK Win32View::MemoProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto old = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kOldProcProp));
  if (msg == WM_GETDLGCODE) {
    // Enter, Escape and Tab belong to the dialog (OK, Cancel, next control), not the note.
    LRESULT r = CallWindowProcW(old, hwnd, msg, wp, lp);
    r &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    if (m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) &&
        (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE || m->wParam == VK_TAB))
      r &= ~static_cast<LRESULT>(DLGC_WANTMESSAGE);
    return r;
  }
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    RemovePropW(hwnd, kOldProcProp);
  }
  return CallWindowProcW(old, hwnd, msg, wp, lp);
}

}  // namespace T572Win32
