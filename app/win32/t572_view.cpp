// The Win32 view of TForm1. Everything the dialog decides lives in TForm1; this file only
// turns the presentation model into windows and back.
#include "app/win32/t572_view.h"

#include <imm.h>

#include <algorithm>
#include <type_traits>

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

void Subclass(HWND h, WNDPROC proc) {
  SetPropW(h, kOldProcProp,
           reinterpret_cast<HANDLE>(
               SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc))));
}

bool HasRegion(HWND h) {
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  const bool has = GetWindowRgn(h, probe) != ERROR;
  DeleteObject(probe);
  return has;
}

DWORD TabStop(const TControl& c) {
  return c.TabStop ? WS_TABSTOP : 0;
}

DWORD FormStyle(const Unit1::TFormProps& p) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (p.MinimizeBox) style |= WS_MINIMIZEBOX;
  if (p.MaximizeBox) style |= WS_MAXIMIZEBOX;
  if (p.Sizeable) style |= WS_THICKFRAME;
  return style;
}

constexpr DWORD kFormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

// ---- DPI ----------------------------------------------------------------------------
// The per-monitor functions are looked up at run time, so the program still starts on
// Windows versions without them (and then lays out for the system DPI).

constexpr UINT kDesignDpi = 96;  // the DPI the model's pixels are for

int Scale(int v, UINT dpi) {
  return MulDiv(v, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

template <class Fn>
Fn UserFunction(const char* name) {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  return user ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user, name)))
              : nullptr;
}

UINT SystemDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT WindowDpi(HWND h) {
  static const auto getDpiForWindow = UserFunction<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  const UINT dpi = getDpiForWindow ? getDpiForWindow(h) : 0;
  return dpi ? dpi : SystemDpi();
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
  SetBackground(ControlId::Form, p.Color);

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
  wc.hbrBackground = brushes_[Slot(ControlId::Form)];
  wc.lpszClassName = kFormClass;
  if (!RegisterClassExW(&wc)) return false;

  WNDCLASSEXW pc{};
  pc.cbSize = sizeof pc;
  pc.lpfnWndProc = &Win32View::PanelProc;
  pc.hInstance = instance;
  pc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  pc.lpszClassName = kPanelClass;
  if (!RegisterClassExW(&pc)) return false;

  // Sized for the system DPI first; the window's own is known once it exists.
  dpi_ = SystemDpi();
  const SIZE size = WindowSizeFor(dpi_);
  hwnd_ = CreateWindowExW(kFormExStyle, kFormClass, W(p.Caption), FormStyle(p), CW_USEDEFAULT,
                          CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance, this);
  if (!hwnd_) return false;
  controls_[Slot(ControlId::Form)] = hwnd_;
  if (const UINT dpi = WindowDpi(hwnd_); dpi != dpi_) {
    dpi_ = dpi;
    const SIZE s = WindowSizeFor(dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  font_ = MakeFont();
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

// ---- Layout for a DPI -----------------------------------------------------------------

// The DPI the layout is drawn for on a window of `windowDpi`: the window's, unless the form
// keeps its 96-dpi pixels.
UINT Win32View::LayoutDpi(UINT windowDpi) const {
  return form_.Props.Scaled ? windowDpi : kDesignDpi;
}

int Win32View::Px(int v) const {
  return Scale(v, LayoutDpi(dpi_));
}

// Edges are scaled rather than sizes, so controls that meet in the table still meet.
RECT Win32View::RectOf(const TControl& c) const {
  return RECT{Px(c.Left), Px(c.Top), Px(c.Left + c.Width), Px(c.Top + c.Height)};
}

SIZE Win32View::WindowSizeFor(UINT dpi) const {
  const Unit1::TFormProps& p = form_.Props;
  RECT rc{0, 0, Scale(p.ClientWidth, LayoutDpi(dpi)), Scale(p.ClientHeight, LayoutDpi(dpi))};
  static const auto adjustForDpi = UserFunction<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>(
      "AdjustWindowRectExForDpi");
  if (!adjustForDpi || !adjustForDpi(&rc, FormStyle(p), FALSE, kFormExStyle, dpi))
    AdjustWindowRectEx(&rc, FormStyle(p), FALSE, kFormExStyle);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

HFONT Win32View::MakeFont() const {
  const Unit1::TFormProps& p = form_.Props;
  LOGFONTW lf{};
  lf.lfHeight = -Px(p.FontHeight);  // negative: the character height, not the cell height
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  for (std::size_t k = 0; k < p.FontName.size() && k + 1 < LF_FACESIZE; ++k)
    lf.lfFaceName[k] = static_cast<wchar_t>(p.FontName[k]);
  return CreateFontIndirectW(&lf);
}

// The open list shows eight items; the closed height follows the selection field, so that
// field is sized until the closed box has the height of the layout.
void Win32View::FitCombo(HWND h, const RECT& r) {
  const int height = r.bottom - r.top;
  const int item = static_cast<int>(SendMessageW(h, CB_GETITEMHEIGHT, 0, 0));
  SetWindowPos(h, nullptr, 0, 0, r.right - r.left, height + 8 * item + 2,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The height asked for moves by the error each time: the field may report a little more
  // than was set (a focus frame), so what it reports is only the start.
  LRESULT field = SendMessageW(h, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int tries = 0; tries < 4 && field != CB_ERR; ++tries) {
    RECT now;
    GetWindowRect(h, &now);
    const int diff = height - (now.bottom - now.top);
    if (diff == 0 || field + diff <= 0) break;
    field += diff;
    SendMessageW(h, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

// Lays every control out again for another DPI: rectangles, the font, the lists' heights
// and the parts covered by later siblings. The window's own size is the caller's.
void Win32View::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  HFONT old = font_;
  font_ = MakeFont();
  form_.ForEachControl([this](const auto& c) {
    if (Handle(c.Id)) Place(c);
  });
  ClipOverlaps(ControlId::Form);
  for (const TControl* c : form_.Controls()) ClipOverlaps(c->Id);
  if (old) DeleteObject(old);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32View::Place(const TControl& c) {
  HWND h = Handle(c.Id);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  const RECT r = RectOf(c);
  SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32View::Place(const Unit1::TComboBox& c) {
  Place(static_cast<const TControl&>(c));
  FitCombo(Handle(c.Id), RectOf(c));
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
  for (const TControl* child : children) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    if (first || !radios) style |= WS_GROUP;
    first = false;
    HWND h = nullptr;
    form_.ForEachControl([&](const auto& c) {
      if (c.Id == child->Id) h = Create(c, style);
    });
    if (!h) return false;
    if (!CreateControls(child->Id)) return false;
  }
  ClipOverlaps(parent);
  return true;
}

HWND Win32View::MakeWindow(const TControl& c, const wchar_t* cls, DWORD style, DWORD exStyle) {
  const RECT r = RectOf(c);
  HWND h = CreateWindowExW(exStyle, cls, L"", style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, Handle(c.Parent),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(WindowIdOf(c.Id))),
                           instance_, nullptr);
  if (!h) return nullptr;
  controls_[Slot(c.Id)] = h;
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return h;
}

void Win32View::SetBackground(ControlId id, const Unit1::TRGBColor& color) {
  colors_[Slot(id)] = ColorOf(color);
  brushes_[Slot(id)] = CreateSolidBrush(colors_[Slot(id)]);
}

// Containers take no focus themselves; Tab reaches their children.
HWND Win32View::Create(const Unit1::TPanel& c, DWORD style) {
  SetBackground(c.Id, c.Color);
  return MakeWindow(c, kPanelClass, style | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
}

HWND Win32View::Create(const Unit1::TGroupBox& c, DWORD style) {
  HWND h = MakeWindow(c, L"BUTTON", style | BS_GROUPBOX, WS_EX_CONTROLPARENT);
  if (h) Subclass(h, &Win32View::GroupBoxProc);
  return h;
}

HWND Win32View::Create(const Unit1::TButton& c, DWORD style) {
  return MakeWindow(c, L"BUTTON",
                    style | TabStop(c) | (c.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0);
}

HWND Win32View::Create(const Unit1::TLabel& c, DWORD style) {
  return MakeWindow(c, L"STATIC", style | TabStop(c) | (c.Centered ? SS_CENTER : SS_LEFTNOWORDWRAP),
                    0);
}

HWND Win32View::Create(const Unit1::TComboBox& c, DWORD style) {
  HWND h = MakeWindow(c, L"COMBOBOX", style | TabStop(c) | CBS_DROPDOWNLIST | WS_VSCROLL, 0);
  if (!h) return nullptr;
  FitCombo(h, RectOf(c));
  if (c.ImeOff) ImmAssociateContextEx(h, nullptr, 0);
  return h;
}

HWND Win32View::Create(const Unit1::TEdit& c, DWORD style) {
  return MakeWindow(c, L"EDIT", style | TabStop(c) | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
}

HWND Win32View::Create(const Unit1::TRadioButton& c, DWORD style) {
  return MakeWindow(c, L"BUTTON", style | TabStop(c) | BS_AUTORADIOBUTTON, 0);
}

HWND Win32View::Create(const Unit1::TMemo& c, DWORD style) {
  style |= TabStop(c) | ES_MULTILINE | ES_AUTOVSCROLL;
  if (c.ReadOnly) style |= ES_READONLY;
  if (c.VerticalScrollBar) style |= WS_VSCROLL;
  if (!c.WordWrap) style |= ES_AUTOHSCROLL;
  SetBackground(c.Id, c.Color);
  HWND h = MakeWindow(c, L"EDIT", style, WS_EX_CLIENTEDGE);
  if (h && !c.WantReturns) Subclass(h, &Win32View::MemoProc);
  return h;
}

// Where siblings overlap, the layout has the one created later on top. The window manager
// stacks the other way round (the first created is on top, which also makes it first in
// the Tab order), so each control gives up the parts that later siblings cover; the Tab
// order stays as it is.
void Win32View::ClipOverlaps(ControlId parent) {
  std::vector<const TControl*> siblings;
  for (const TControl* c : form_.Controls())
    if (c->Parent == parent) siblings.push_back(c);
  for (std::size_t a = 0; a < siblings.size(); ++a) {
    HWND h = Handle(siblings[a]->Id);
    if (!h) continue;
    HRGN region = nullptr;
    const RECT ra = RectOf(*siblings[a]);
    for (std::size_t b = a + 1; b < siblings.size(); ++b) {
      const RECT rb = RectOf(*siblings[b]);
      RECT overlap;
      if (!IntersectRect(&overlap, &ra, &rb)) continue;
      if (!region) region = CreateRectRgn(0, 0, ra.right - ra.left, ra.bottom - ra.top);
      HRGN cut = CreateRectRgn(overlap.left - ra.left, overlap.top - ra.top,
                               overlap.right - ra.left, overlap.bottom - ra.top);
      CombineRgn(region, region, cut, RGN_DIFF);
      DeleteObject(cut);
    }
    // The window owns the region; one no longer covered (after a new DPI) loses it.
    if (region || HasRegion(h)) SetWindowRgn(h, region, FALSE);
  }
}

// ---- Copying state ----------------------------------------------------------------

void Win32View::CopyIn() {
  form_.ForEachControl([this](auto& c) {
    if (Handle(c.Id)) Read(c);
  });
}

void Win32View::Read(Unit1::TComboBox& c) {
  c.ItemIndex = static_cast<int>(SendMessageW(Handle(c.Id), CB_GETCURSEL, 0, 0));  // CB_ERR: -1
}

void Win32View::Read(Unit1::TEdit& c) {
  c.Text = TextOf(Handle(c.Id));
}

void Win32View::Read(Unit1::TRadioButton& c) {
  c.Checked = SendMessageW(Handle(c.Id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32View::CopyOut() {
  if (hwnd_) SetTextIfChanged(hwnd_, form_.Props.Caption);
  form_.ForEachControl([this](const auto& c) {
    if (Handle(c.Id)) Write(c);
  });
}

void Win32View::Write(const Unit1::TButton& c) {
  SetTextIfChanged(Handle(c.Id), c.Caption);
}

void Win32View::Write(const Unit1::TLabel& c) {
  SetTextIfChanged(Handle(c.Id), c.Caption);
}

void Win32View::Write(const Unit1::TGroupBox& c) {
  SetTextIfChanged(Handle(c.Id), c.Caption);
}

void Win32View::Write(const Unit1::TRadioButton& c) {
  SetTextIfChanged(Handle(c.Id), c.Caption);
  SendMessageW(Handle(c.Id), BM_SETCHECK, c.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32View::Write(const Unit1::TEdit& c) {
  SetTextIfChanged(Handle(c.Id), c.Text);
}

void Win32View::Write(const Unit1::TComboBox& c) {
  HWND h = Handle(c.Id);
  auto& shown = shownItems_[Slot(c.Id)];
  if (shown != c.Items) {
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    for (const auto& item : c.Items)
      SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(item)));
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    shown = c.Items;
  }
  SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(c.ItemIndex), 0);
  InvalidateRect(h, nullptr, TRUE);
}

void Win32View::Write(const Unit1::TMemo& c) {
  auto& shown = shownItems_[Slot(c.Id)];
  if (shown != c.Lines) {
    SetWindowTextW(Handle(c.Id), W(JoinLines(c.Lines)));
    shown = c.Lines;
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
  HWND h = Handle(id);
  if (!h) return;
  form_.ForEachControl([&](const auto& c) {
    if (c.Id == id) Write(c);
  });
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
  // Landing on a monitor of another DPI resizes the window around a suggested rectangle;
  // the stored corner is where it belongs all the same.
  GetWindowRect(hwnd_, &r);
  if (r.left != left || r.top != top)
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

ControlId Win32View::IdOf(HWND h) const {
  for (std::size_t k = 0; k < controls_.size(); ++k)
    if (controls_[k] && controls_[k] == h) return static_cast<ControlId>(k);
  return ControlId::Form;
}

ControlId Win32View::BackgroundOf(ControlId id) {
  while (id != ControlId::Form && !brushes_[Slot(id)]) {
    const TControl* c = form_.Control(id);
    if (!c) return ControlId::Form;
    id = c->Parent;
  }
  return id;
}

LRESULT Win32View::OnCtlColor(UINT msg, HDC dc, HWND control) {
  // Editable fields and open lists keep the system's window colour.
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX || IdOf(control) == ControlId::Form)
    return DefWindowProcW(hwnd_, msg, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(control));
  const std::size_t bg = Slot(BackgroundOf(IdOf(control)));
  SetBkColor(dc, colors_[bg]);
  return reinterpret_cast<LRESULT>(brushes_[bg]);
}

// A click, or Enter and Escape, which the dialog manager sends as the commands 1 and 2:
// they press the model's default and cancel buttons.
void Win32View::OnCommand(int windowId) {
  ControlId clicked = ControlId::Form;
  form_.ForEachControl([&](const auto& c) {
    if (WindowIdOf(c.Id) == windowId) clicked = c.Id;
  });
  form_.ForEachControl([&](const auto& c) {
    if constexpr (std::is_same_v<std::decay_t<decltype(c)>, Unit1::TButton>) {
      if ((windowId == IDOK && c.Default) || (windowId == IDCANCEL && c.Cancel)) clicked = c.Id;
    }
  });
  if (clicked == ControlId::Button1) Dispatch(&Unit1::TForm1::Button1Click);
  if (clicked == ControlId::Button2) Dispatch(&Unit1::TForm1::Button2Click);
}

LRESULT Win32View::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && busy_ == 0 && !closed_) OnCommand(LOWORD(wp));
      return 0;
    case DM_GETDEFID: {
      LRESULT id = 0;
      form_.ForEachControl([&](const auto& c) {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, Unit1::TButton>) {
          if (c.Default && !id) id = MAKELRESULT(WindowIdOf(c.Id), DC_HASDEFID);
        }
      });
      return id;
    }
    case WM_NEXTDLGCTL: {
      // IsDialogMessage sends it twice for the access key of a group box or label (Alt+S):
      // first with the group box, then to move on. A plain window's default does nothing
      // with it, so the key did nothing. The focus goes to the first control inside the
      // group box (the group's radio button), else to the control after the label.
      HWND to = nullptr;
      if (LOWORD(lp)) {
        to = reinterpret_cast<HWND>(wp);
        const LRESULT code = SendMessageW(to, WM_GETDLGCODE, 0, 0);
        if ((code & DLGC_STATIC) || (GetWindowLongW(to, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) {
          accessKeyOf_ = to;
          return 0;
        }
      } else if (accessKeyOf_) {
        HWND from = accessKeyOf_;
        accessKeyOf_ = nullptr;
        to = GetNextDlgTabItem(from, nullptr, FALSE);
        if (!to || !IsChild(from, to)) to = GetNextDlgTabItem(hwnd_, from, FALSE);
      } else {
        to = GetNextDlgTabItem(hwnd_, GetFocus(), wp != 0);
      }
      if (to && IsChild(hwnd_, to)) {
        if (SendMessageW(to, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
          SendMessageW(to, EM_SETSEL, 0, -1);
        ::SetFocus(to);
      }
      return 0;
    }
    case WM_GETDPISCALEDSIZE: {
      // The size for the new DPI, so the rectangle Windows then suggests fits exactly.
      *reinterpret_cast<SIZE*>(lp) = WindowSizeFor(LOWORD(wp));
      return TRUE;
    }
    case WM_DPICHANGED: {
      ApplyDpi(HIWORD(wp));
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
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
      const std::size_t bg = Slot(self->BackgroundOf(self->IdOf(hwnd)));
      FillWith(hwnd, reinterpret_cast<HDC>(wp), self->brushes_[bg]);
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
    const std::size_t bg = Slot(self->BackgroundOf(self->IdOf(hwnd)));
    FillWith(hwnd, reinterpret_cast<HDC>(wp), self->brushes_[bg]);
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
