// t572drive.exe: drives the t572 dialog from a second program in the same Windows (or
// Wine) session, for the end-to-end tests. Wine shows only top-level windows to X, so the
// controls are found and worked here, through the window manager's own messages.
//
// Usage: t572drive COMMAND [ARGS] [COMMAND [ARGS] ...]; commands run left to right and
// print what they see as UTF-8 lines. Exit code 0, or 2 at the first command that fails.
//
// Every wait is for an event (the dialog shown, a message box open, the dialog gone, the
// dialog's thread having handled a click) and bounded by SECS; when the bound runs out the
// driver says what it waited for and fails. Nothing waits for a fixed time.
//
//   wait-dialog SECS       wait until the dialog is shown and painted
//   dump                   the form and every control: class, parent, rectangle, text, state
//   items NAME             every item of a list
//   itemheight NAME        the height of a list's items, which follows its font
//   dpichange DPI          tell the dialog it is now on a monitor of that DPI
//   tabs                   the controls that Tab reaches, in order, from the first
//   focus                  the control holding the keyboard focus
//   wait-focus NAME SECS   wait until NAME holds the keyboard focus (after keys or a mouse click)
//   wait-text NAME TEXT SECS   wait until the control's text is TEXT (after typed keys)
//   pos                    the dialog's outer left and top edge on the screen
//   pixel NAME X Y         the screen colour at (X, Y) in the control's client area
//   select NAME INDEX      select a list item (-1: none)
//   settext NAME TEXT      replace an edit's text
//   click NAME             click a button or radio button
//   key KEYS               type keys into the dialog: ESC, ENTER, TAB, SHIFT+TAB, ALT+F4,
//                          ALT+<letter>, SPACE, ALT+SPACE, <letter>
//   mouse-click NAME       click the middle of a control with the mouse
//   click-close-button     click the close button of the title bar with the mouse
//   syscommand-close       choose Close from the system menu
//   move X Y               move the dialog as a user dragging it would
//   msgbox SECS            wait for a message box of the dialog and print its texts
//   msgbox-ok              press the message box's OK button
//   wait-gone SECS         wait until the dialog has gone
//   resources EXE          the icon sizes, manifest and version texts of a program file
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "app/win32/t572_ids.h"

using namespace T572Win32;

namespace {

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::string Quoted(const std::wstring& w) {
  std::string out = "\"";
  for (char c : Utf8(w)) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"')
      out += "\\\"";
    else
      out += c;
  }
  return out + "\"";
}

void Say(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

[[noreturn]] void Fail(const std::string& why) {
  Say("error: " + why);
  std::exit(2);
}

// Polls done() until it holds or secs have passed (by the clock, however slowly this
// process is scheduled); false when the bound ran out.
template <class Done>
bool Until(int secs, Done done) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(secs) * 1000;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= end) return done();
    Sleep(50);
  }
}

template <class Done>
void WaitFor(int secs, const std::string& what, Done done) {
  if (!Until(secs, done)) Fail("waited " + std::to_string(secs) + " s for " + what);
}

// How long the dialog's thread may take to answer on a loaded machine.
constexpr int kAnswerSecs = 120;

// Returns once the dialog's thread has gone back to its message loop (or a modal loop of
// its own), that is, once it has finished handling what was sent to it before.
void Settle(HWND dlg) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(dlg, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerSecs * 1000, &result) &&
      IsWindow(dlg))
    Fail("waited " + std::to_string(kAnswerSecs) + " s for the dialog's thread to answer");
}

std::wstring TextOf(HWND h) {
  wchar_t buf[8192];
  const LRESULT n = SendMessageW(h, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(buf));
  return std::wstring(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::wstring ClassOf(HWND h) {
  wchar_t buf[256];
  const int n = GetClassNameW(h, buf, 256);
  return std::wstring(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

HWND Dialog() {
  HWND h = FindWindowW(kFormClass, nullptr);
  return h && IsWindowVisible(h) ? h : nullptr;
}

HWND NeedDialog() {
  HWND h = Dialog();
  if (!h) Fail("no dialog");
  return h;
}

struct Found {
  int id;
  HWND h;
};

BOOL CALLBACK FindById(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  if (GetDlgCtrlID(h) == f->id) {
    f->h = h;
    return FALSE;
  }
  return TRUE;
}

// The controls by the names the tests use, the model's, in the order of the dump.
struct Named {
  const char* name;
  Unit1::ControlId id;
};
using Unit1::ControlId;
constexpr Named kControls[] = {
    {"Panel2", ControlId::Panel2},     {"Button1", ControlId::Button1},
    {"Button2", ControlId::Button2},   {"Panel1", ControlId::Panel1},
    {"LabelM", ControlId::LabelM},     {"Label3", ControlId::Label3},
    {"Label4", ControlId::Label4},     {"Label9", ControlId::Label9},
    {"Label10", ControlId::Label10},   {"ComboBox1", ControlId::ComboBox1},
    {"ComboBox2", ControlId::ComboBox2}, {"Edit1", ControlId::Edit1},
    {"GroupBox2", ControlId::GroupBox2}, {"RadioButton1", ControlId::RadioButton1},
    {"Edit2", ControlId::Edit2},       {"RadioButton2", ControlId::RadioButton2},
    {"Label1", ControlId::Label1},     {"Label2", ControlId::Label2},
    {"Memo1", ControlId::Memo1},
};

HWND ControlOf(HWND dlg, ControlId id) {
  Found f{WindowIdOf(id), nullptr};
  EnumChildWindows(dlg, FindById, reinterpret_cast<LPARAM>(&f));
  return f.h;
}

HWND NeedControl(const std::string& name) {
  HWND dlg = NeedDialog();
  if (name == "Form") return dlg;
  for (const Named& c : kControls) {
    if (name != c.name) continue;
    HWND h = ControlOf(dlg, c.id);
    if (!h) Fail("control not found: " + name);
    return h;
  }
  Fail("unknown control " + name);
}

std::string NameOf(HWND dlg, HWND h) {
  if (!h) return "(none)";
  if (h == dlg) return "Form";
  for (const Named& c : kControls)
    if (GetDlgCtrlID(h) == WindowIdOf(c.id) && ControlOf(dlg, c.id) == h) return c.name;
  return "(other:" + Utf8(ClassOf(h)) + ")";
}

std::string Num(long v) {
  return std::to_string(v);
}

// Rectangle relative to the parent's client area.
RECT RectInParent(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string StyleWords(LONG style, LONG ex) {
  std::string s;
  auto add = [&](bool on, const char* w) {
    if (on) s += std::string(s.empty() ? "" : ",") + w;
  };
  // The minimize and maximize bits of a top-level window are the group and tab-stop
  // bits of a control.
  if (style & WS_CHILD) {
    add(style & WS_TABSTOP, "tabstop");
    add(style & WS_GROUP, "group");
  } else {
    add(style & WS_CAPTION, "caption");
    add(style & WS_SYSMENU, "sysmenu");
    add(style & WS_MINIMIZEBOX, "minimizebox");
    add(style & WS_MAXIMIZEBOX, "maximizebox");
  }
  add(style & WS_THICKFRAME, "sizeable");
  add(!(style & WS_VISIBLE), "hidden");
  add(style & WS_DISABLED, "disabled");
  add(style & WS_VSCROLL, "vscroll");
  add(style & WS_HSCROLL, "hscroll");
  add(ex & WS_EX_APPWINDOW, "appwindow");
  add(ex & WS_EX_TOOLWINDOW, "toolwindow");
  add(ex & WS_EX_CONTROLPARENT, "controlparent");
  return s.empty() ? "-" : s;
}

std::string ControlExtras(HWND h) {
  const std::wstring cls = ClassOf(h);
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  std::string s;
  if (_wcsicmp(cls.c_str(), L"Button") == 0) {
    const LONG type = style & BS_TYPEMASK;
    const char* kind = type == BS_DEFPUSHBUTTON     ? "defpushbutton"
                       : type == BS_PUSHBUTTON      ? "pushbutton"
                       : type == BS_GROUPBOX        ? "groupbox"
                       : type == BS_AUTORADIOBUTTON ? "autoradio"
                       : type == BS_RADIOBUTTON     ? "radio"
                                                    : "other";
    s += std::string(" type=") + kind;
    if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON)
      s += " checked=" + Num(SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
  } else if (_wcsicmp(cls.c_str(), L"ComboBox") == 0) {
    const LONG type = style & 3;
    s += std::string(" type=") + (type == CBS_DROPDOWNLIST ? "dropdownlist"
                                  : type == CBS_DROPDOWN   ? "dropdown"
                                                           : "simple");
    const LRESULT count = SendMessageW(h, CB_GETCOUNT, 0, 0);
    const LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    s += " count=" + Num(static_cast<long>(count)) + " sel=" + Num(static_cast<long>(sel));
    if (sel >= 0) {
      wchar_t buf[512];
      const LRESULT n =
          SendMessageW(h, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
      s += " seltext=" + Quoted(std::wstring(buf, static_cast<std::size_t>(n > 0 ? n : 0)));
    }
  } else if (_wcsicmp(cls.c_str(), L"Edit") == 0) {
    s += std::string(" multiline=") + ((style & ES_MULTILINE) ? "1" : "0");
    s += std::string(" readonly=") + ((style & ES_READONLY) ? "1" : "0");
    s += std::string(" autohscroll=") + ((style & ES_AUTOHSCROLL) ? "1" : "0");
    s += std::string(" wantreturn=") + ((style & ES_WANTRETURN) ? "1" : "0");
  } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
    const LONG type = style & SS_TYPEMASK;
    s += std::string(" align=") + (type == SS_CENTER  ? "center"
                                   : type == SS_RIGHT ? "right"
                                                      : "left");
  }
  return s;
}

void Dump() {
  HWND dlg = NeedDialog();
  RECT wr, cr;
  GetWindowRect(dlg, &wr);
  GetClientRect(dlg, &cr);
  const LONG style = GetWindowLongW(dlg, GWL_STYLE);
  const LONG ex = GetWindowLongW(dlg, GWL_EXSTYLE);
  Say("form class=" + Utf8(ClassOf(dlg)) + " title=" + Quoted(TextOf(dlg)) + " left=" +
      Num(wr.left) + " top=" + Num(wr.top) + " client=" + Num(cr.right) + "x" + Num(cr.bottom) +
      " style=" + StyleWords(style, ex) + " owner=" + (GetWindow(dlg, GW_OWNER) ? "1" : "0"));
  for (const Named& c : kControls) {
    HWND h = ControlOf(dlg, c.id);
    if (!h) {
      Say(std::string("control ") + c.name + " missing");
      continue;
    }
    const RECT r = RectInParent(h);
    Say(std::string("control ") + c.name + " class=" + Utf8(ClassOf(h)) +
        " parent=" + NameOf(dlg, GetParent(h)) + " rect=" + Num(r.left) + "," + Num(r.top) + "," +
        Num(r.right - r.left) + "," + Num(r.bottom - r.top) +
        " style=" + StyleWords(GetWindowLongW(h, GWL_STYLE), GetWindowLongW(h, GWL_EXSTYLE)) +
        ControlExtras(h) + " text=" + Quoted(TextOf(h)));
  }
}

void Items(const std::string& name) {
  HWND h = NeedControl(name);
  const LRESULT count = SendMessageW(h, CB_GETCOUNT, 0, 0);
  for (LRESULT k = 0; k < count; ++k) {
    wchar_t buf[512];
    const LRESULT n =
        SendMessageW(h, CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(buf));
    Say("item " + Num(static_cast<long>(k)) + " " +
        Quoted(std::wstring(buf, static_cast<std::size_t>(n > 0 ? n : 0))));
  }
}

HWND FocusOf(HWND dlg) {
  GUITHREADINFO gi{};
  gi.cbSize = sizeof gi;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dlg, nullptr), &gi)) return nullptr;
  return gi.hwndFocus;
}

void Tabs() {
  HWND dlg = NeedDialog();
  std::string line = "tabs";
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  HWND h = first;
  for (int n = 0; h && n < 40; ++n) {
    line += ' ';
    line += NameOf(dlg, h);
    h = GetNextDlgTabItem(dlg, h, FALSE);
    if (h == first) break;
  }
  Say(line);
}

// Keys go to the thread of the foreground window: make it the dialog, or the message box
// it has open, and wait until the window manager says so. Input sent after that is queued
// for the dialog's thread in order; what it does with it the next command waits for.
void Foreground(HWND dlg) {
  const DWORD tid = GetWindowThreadProcessId(dlg, nullptr);
  WaitFor(kAnswerSecs, "the dialog to come to the foreground", [&] {
    HWND fg = GetForegroundWindow();
    if (fg && GetWindowThreadProcessId(fg, nullptr) == tid) return true;
    SetForegroundWindow(dlg);
    return false;
  });
}

void SendKeys(const std::vector<WORD>& mods, WORD vk) {
  std::vector<INPUT> in;
  auto key = [&](WORD k, bool up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  };
  for (WORD m : mods) key(m, false);
  key(vk, false);
  key(vk, true);
  for (auto it = mods.rbegin(); it != mods.rend(); ++it) key(*it, true);
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

void Key(const std::string& keys) {
  HWND dlg = NeedDialog();
  Foreground(dlg);
  std::vector<WORD> mods;
  std::string rest = keys;
  for (;;) {
    if (rest.rfind("ALT+", 0) == 0) {
      mods.push_back(VK_MENU);
      rest = rest.substr(4);
    } else if (rest.rfind("SHIFT+", 0) == 0) {
      mods.push_back(VK_SHIFT);
      rest = rest.substr(6);
    } else {
      break;
    }
  }
  WORD vk = 0;
  if (rest == "ESC")
    vk = VK_ESCAPE;
  else if (rest == "ENTER")
    vk = VK_RETURN;
  else if (rest == "TAB")
    vk = VK_TAB;
  else if (rest == "SPACE")
    vk = VK_SPACE;
  else if (rest == "F4")
    vk = VK_F4;
  else if (rest == "DOWN")
    vk = VK_DOWN;
  else if (rest.size() == 1 &&
           ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9')))
    vk = static_cast<WORD>(rest[0]);
  else
    Fail("unknown key " + keys);
  SendKeys(mods, vk);
  Say("key " + keys);
}

void MouseClickAt(POINT p) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  INPUT in[3]{};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = static_cast<LONG>((p.x * 65535L + sw / 2) / (sw - 1));
    i.mi.dy = static_cast<LONG>((p.y * 65535L + sh / 2) / (sh - 1));
  }
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  SetCursorPos(p.x, p.y);
  SendInput(3, in, sizeof(INPUT));
}

void ClickCloseButton() {
  HWND dlg = NeedDialog();
  Foreground(dlg);
  RECT wr, cr;
  GetWindowRect(dlg, &wr);
  GetClientRect(dlg, &cr);
  POINT client{0, 0};
  ClientToScreen(dlg, &client);
  // Search the title bar, right to left, for the spot the window calls its close button.
  for (int y = wr.top + 1; y < client.y; ++y) {
    for (int x = wr.right - 1; x > wr.left; --x) {
      const LRESULT hit = SendMessageW(dlg, WM_NCHITTEST, 0, MAKELPARAM(x, y));
      if (hit == HTCLOSE) {
        MouseClickAt(POINT{x - 3, y + 3});
        Say("clicked close button at " + Num(x - 3) + "," + Num(y + 3));
        return;
      }
    }
  }
  Fail("no close button in the title bar");
}

struct BoxSearch {
  HWND owner;
  HWND box;
};

// A callback of the window manager's own calling convention (stdcall on 32-bit x86).
BOOL CALLBACK FindMessageBox(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<BoxSearch*>(lp);
  if (h != s->owner && IsWindowVisible(h) && ClassOf(h) == L"#32770") {
    s->box = h;
    return FALSE;
  }
  return TRUE;
}

HWND MessageBoxOf(HWND dlg) {
  BoxSearch s{dlg, nullptr};
  EnumThreadWindows(GetWindowThreadProcessId(dlg, nullptr), FindMessageBox,
                    reinterpret_cast<LPARAM>(&s));
  return s.box;
}

void MsgBox(int secs) {
  HWND dlg = NeedDialog();
  HWND box = nullptr;
  WaitFor(secs, "a message box of the dialog", [&] { return (box = MessageBoxOf(dlg)) != nullptr; });
  std::string texts, buttons;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    const std::wstring cls = ClassOf(c);
    const std::wstring t = TextOf(c);
    if (_wcsicmp(cls.c_str(), L"Static") == 0 && !t.empty()) texts += " text=" + Quoted(t);
    if (_wcsicmp(cls.c_str(), L"Button") == 0 && IsWindowVisible(c))
      buttons += std::string(buttons.empty() ? "" : ",") + Num(GetDlgCtrlID(c));
  }
  Say("msgbox title=" + Quoted(TextOf(box)) + texts + " buttons=" + buttons +
      " owner=" + (GetWindow(box, GW_OWNER) == dlg ? "dialog" : "other") +
      " dialog-enabled=" + (IsWindowEnabled(dlg) ? "1" : "0"));
}

void MsgBoxOk() {
  HWND dlg = NeedDialog();
  HWND box = MessageBoxOf(dlg);
  if (!box) Fail("no message box");
  HWND ok = GetDlgItem(box, IDOK);
  if (!ok) Fail("message box without OK");
  PostMessageW(ok, BM_CLICK, 0, 0);
  WaitFor(kAnswerSecs, "the message box to close", [&] { return !MessageBoxOf(dlg); });
  Settle(dlg);  // the handler that opened the box has run to its end
  Say("msgbox closed");
}

void Pixel(const std::string& name, int x, int y) {
  HWND h = NeedControl(name);
  POINT p{x, y};
  ClientToScreen(h, &p);
  HDC dc = GetDC(nullptr);
  const COLORREF c = GetPixel(dc, p.x, p.y);
  ReleaseDC(nullptr, dc);
  Say("pixel " + name + " " + Num(x) + " " + Num(y) + " = " + Num(GetRValue(c)) + "," +
      Num(GetGValue(c)) + "," + Num(GetBValue(c)));
}

// The program's resources, read from its file: icon sizes, version texts, the manifest.
void Resources(const wchar_t* exe) {
  HMODULE m =
      LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!m) Fail("cannot open " + Utf8(exe));
  std::string sizes;
  for (int size : {16, 24, 32, 48, 256}) {
    HICON icon = static_cast<HICON>(
        LoadImageW(m, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ICONINFO ii{};
    if (icon && GetIconInfo(icon, &ii)) {
      BITMAP bm{};
      GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
      if (!sizes.empty()) sizes += ',';
      sizes += Num(bm.bmWidth);
      if (ii.hbmColor) DeleteObject(ii.hbmColor);
      if (ii.hbmMask) DeleteObject(ii.hbmMask);
      DestroyIcon(icon);
    }
  }
  Say("icon " + (sizes.empty() ? std::string("none") : sizes));
  if (HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const char* data = static_cast<const char*>(LockResource(LoadResource(m, r)));
    const std::string text(data, SizeofResource(m, r));
    std::string flat;
    for (char c : text) flat += (c == '\r' || c == '\n') ? ' ' : c;
    Say("manifest " + flat);
  } else {
    Say("manifest none");
  }
  FreeLibrary(m);
  DWORD dummy = 0;
  const DWORD n = GetFileVersionInfoSizeW(exe, &dummy);
  std::vector<char> vi(n);
  if (n && GetFileVersionInfoW(exe, 0, n, vi.data())) {
    for (const wchar_t* key :
         {L"FileDescription", L"FileVersion", L"ProductName", L"OriginalFilename"}) {
      std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + key;
      wchar_t* value = nullptr;
      UINT len = 0;
      if (VerQueryValueW(vi.data(), path.c_str(), reinterpret_cast<void**>(&value), &len) && value)
        Say("version " + Utf8(key) + "=" + Quoted(std::wstring(value, len ? len - 1 : 0)));
      else
        Say("version " + Utf8(key) + " missing");
    }
  } else {
    Say("version none");
  }
}

// What Windows does when the dialog lands on a monitor of another DPI: it asks the window
// for its size at that DPI, then tells it the DPI and the rectangle it suggests (here at the
// same corner). Both messages carry a pointer, so the data sits at one address that is
// valid in the dialog's process and in this one, however the message travels.
void DpiChange(int dpi) {
  HWND dlg = NeedDialog();
  DWORD pid = 0;
  GetWindowThreadProcessId(dlg, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) Fail("cannot open the dialog's process");
  void* remote = VirtualAllocEx(process, nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  void* local = remote ? VirtualAlloc(remote, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)
                       : nullptr;
  if (!remote || local != remote) Fail("no address shared with the dialog");
  auto put = [&](const void* data, SIZE_T n) {
    std::memcpy(local, data, n);
    if (!WriteProcessMemory(process, remote, data, n, nullptr)) Fail("cannot write to the dialog");
  };
  auto get = [&](void* data, SIZE_T n) {
    if (!ReadProcessMemory(process, remote, data, n, nullptr)) Fail("cannot read the dialog");
  };
  RECT now;
  GetWindowRect(dlg, &now);
  SIZE size{now.right - now.left, now.bottom - now.top};
  put(&size, sizeof size);
  if (SendMessageW(dlg, WM_GETDPISCALEDSIZE, static_cast<WPARAM>(dpi),
                   reinterpret_cast<LPARAM>(remote)))
    get(&size, sizeof size);
  const RECT suggested{now.left, now.top, now.left + size.cx, now.top + size.cy};
  put(&suggested, sizeof suggested);
  SendMessageW(dlg, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote));
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  VirtualFree(local, 0, MEM_RELEASE);
  CloseHandle(process);
  Settle(dlg);
  Say("dpi changed to " + Num(dpi) + ", window " + Num(size.cx) + "x" + Num(size.cy));
}

DWORD WINAPI SendClick(LPVOID button) {
  SendMessageW(static_cast<HWND>(button), BM_CLICK, 0, 0);
  return 0;
}

// A click, sent from a thread of its own so that one opening a modal message box (which
// holds the send until the box closes) does not hold the driver: done when the click has
// been handled, a message box is open, or the dialog has gone.
void Click(const std::string& name) {
  HWND dlg = NeedDialog();
  HWND h = NeedControl(name);
  HANDLE sender = CreateThread(nullptr, 0, SendClick, h, 0, nullptr);
  if (!sender) Fail("cannot start a thread to click " + name);
  WaitFor(kAnswerSecs, "the click on " + name + " to be handled", [&] {
    return WaitForSingleObject(sender, 0) == WAIT_OBJECT_0 || MessageBoxOf(dlg) || !IsWindow(dlg);
  });
  CloseHandle(sender);
}

int ToInt(const wchar_t* s) {
  return static_cast<int>(std::wcstol(s, nullptr, 10));
}

// Rectangles in the dialog's own pixels: a driver of another DPI awareness would see them
// scaled by the window manager.
void BeDpiAware() {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  const auto setContext = reinterpret_cast<BOOL(WINAPI*)(HANDLE)>(
      reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  if (!setContext || !setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))))
    SetProcessDPIAware();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  BeDpiAware();
  for (int i = 1; i < argc; ++i) {
    const std::string cmd = Utf8(argv[i]);
    auto arg = [&](int k) -> const wchar_t* {
      if (i + k >= argc) Fail("missing argument for " + cmd);
      return argv[i + k];
    };
    if (cmd == "wait-dialog") {
      const int secs = ToInt(arg(1));
      ++i;
      HWND dlg = nullptr;
      WaitFor(secs, "the dialog to appear", [&] { return (dlg = Dialog()) != nullptr; });
      // Painted: each window with something to paint is sent WM_PAINT, and this returns
      // once the dialog's thread has handled them.
      RedrawWindow(dlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      Settle(dlg);
      Say("dialog found");
    } else if (cmd == "dump") {
      Dump();
    } else if (cmd == "itemheight") {
      HWND h = NeedControl(Utf8(arg(1)));
      Say("itemheight " + Utf8(arg(1)) + " " +
          Num(static_cast<long>(SendMessageW(h, CB_GETITEMHEIGHT, 0, 0))));
      ++i;
    } else if (cmd == "dpichange") {
      DpiChange(ToInt(arg(1)));
      ++i;
    } else if (cmd == "items") {
      Items(Utf8(arg(1)));
      ++i;
    } else if (cmd == "tabs") {
      Tabs();
    } else if (cmd == "focus") {
      HWND dlg = NeedDialog();
      Say("focus " + NameOf(dlg, FocusOf(dlg)));
    } else if (cmd == "wait-focus") {
      const std::string name = Utf8(arg(1));
      const int secs = ToInt(arg(2));
      i += 2;
      HWND dlg = NeedDialog();
      if (!Until(secs, [&] { return NameOf(dlg, FocusOf(dlg)) == name; }))
        Fail("waited " + Num(secs) + " s for the focus on " + name + "; it is on " +
             NameOf(dlg, FocusOf(dlg)));
      Say("focus " + name);
    } else if (cmd == "wait-text") {
      const std::string name = Utf8(arg(1));
      const std::wstring want = arg(2);
      const int secs = ToInt(arg(3));
      i += 3;
      HWND h = NeedControl(name);
      if (!Until(secs, [&] { return TextOf(h) == want; }))
        Fail("waited " + Num(secs) + " s for the text " + Quoted(want) + " in " + name +
             "; it is " + Quoted(TextOf(h)));
      Say("text " + name + " " + Quoted(want));
    } else if (cmd == "pos") {
      RECT r;
      GetWindowRect(NeedDialog(), &r);
      Say("pos " + Num(r.left) + " " + Num(r.top));
    } else if (cmd == "pixel") {
      Pixel(Utf8(arg(1)), ToInt(arg(2)), ToInt(arg(3)));
      i += 3;
    } else if (cmd == "select") {
      HWND h = NeedControl(Utf8(arg(1)));
      SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(ToInt(arg(2))), 0);
      Say("selected " + Utf8(arg(1)) + " " + Num(ToInt(arg(2))));
      i += 2;
    } else if (cmd == "settext") {
      HWND h = NeedControl(Utf8(arg(1)));
      SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(arg(2)));
      Say("settext " + Utf8(arg(1)) + " " + Quoted(arg(2)));
      i += 2;
    } else if (cmd == "click") {
      Click(Utf8(arg(1)));
      Say("clicked " + Utf8(arg(1)));
      ++i;
    } else if (cmd == "key") {
      Key(Utf8(arg(1)));
      ++i;
    } else if (cmd == "mouse-click") {
      HWND h = NeedControl(Utf8(arg(1)));
      Foreground(NeedDialog());
      RECT r;
      GetWindowRect(h, &r);
      MouseClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      Say("mouse-clicked " + Utf8(arg(1)));
      ++i;
    } else if (cmd == "click-close-button") {
      ClickCloseButton();
    } else if (cmd == "syscommand-close") {
      // Posted: what it ends in, wait-gone waits for.
      PostMessageW(NeedDialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
      Say("syscommand close");
    } else if (cmd == "move") {
      HWND dlg = NeedDialog();
      SetWindowPos(dlg, nullptr, ToInt(arg(1)), ToInt(arg(2)), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      Settle(dlg);
      Say("moved");
      i += 2;
    } else if (cmd == "msgbox") {
      MsgBox(ToInt(arg(1)));
      ++i;
    } else if (cmd == "msgbox-ok") {
      MsgBoxOk();
    } else if (cmd == "wait-gone") {
      const int secs = ToInt(arg(1));
      ++i;
      WaitFor(secs, "the dialog to go", [] { return !FindWindowW(kFormClass, nullptr); });
      Say("dialog gone");
    } else if (cmd == "resources") {
      Resources(arg(1));
      ++i;
    } else {
      Fail("unknown command " + cmd);
    }
  }
  return 0;
}
