// The Win32 view of TForm1: creates the real window and controls from the presentation
// model, copies state in before and out after each handler, and forwards the events.
// It decides nothing itself. The model's rectangles and font are for 96 dpi; the view lays
// them out for the DPI of the monitor the window is on, and again when that changes.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "app/win32/t572_ids.h"

namespace T572Win32 {

class Win32View final : public Unit1::IFormView {
 public:
  Win32View();
  ~Win32View() override;
  Win32View(const Win32View&) = delete;
  Win32View& operator=(const Win32View&) = delete;

  // Creates the window hidden, runs FormShow, then shows it. False when the window could
  // not be created.
  bool Open(HINSTANCE instance);
  // The message loop; returns when the window is gone.
  int Run();

  // IFormView
  void ShowMessage(const std::u16string& text) override;
  void SetFocus(Unit1::ControlId id) override;
  void Close() override;
  void Repaint(Unit1::ControlId id) override;
  void MoveTo(int left, int top) override;
  void GetPosition(int& left, int& top) override;

 private:
  // The form and its controls, each in the slot of its ControlId.
  static constexpr std::size_t kCount =
      std::tuple_size_v<decltype(std::declval<Unit1::TForm1&>().Controls())> + 1;

  static LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK MemoProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnCtlColor(UINT msg, HDC dc, HWND control);
  void OnCommand(int windowId);

  // Creating the controls: one function per kind, each given the styles every control
  // shares (child, visible, the start of a group).
  bool CreateControls(Unit1::ControlId parent);
  HWND Create(const Unit1::TPanel& c, DWORD style);
  HWND Create(const Unit1::TButton& c, DWORD style);
  HWND Create(const Unit1::TLabel& c, DWORD style);
  HWND Create(const Unit1::TComboBox& c, DWORD style);
  HWND Create(const Unit1::TEdit& c, DWORD style);
  HWND Create(const Unit1::TGroupBox& c, DWORD style);
  HWND Create(const Unit1::TRadioButton& c, DWORD style);
  HWND Create(const Unit1::TMemo& c, DWORD style);
  HWND MakeWindow(const Unit1::TControl& c, const wchar_t* cls, DWORD style, DWORD exStyle);
  void SetBackground(Unit1::ControlId id, const Unit1::TRGBColor& color);
  void ClipOverlaps(Unit1::ControlId parent);

  // Layout for a DPI.
  UINT LayoutDpi(UINT windowDpi) const;
  int Px(int v) const;  // a length of the model at the layout's DPI
  RECT RectOf(const Unit1::TControl& c) const;
  SIZE WindowSizeFor(UINT dpi) const;
  HFONT MakeFont() const;
  void FitCombo(HWND h, const RECT& r);
  void ApplyDpi(UINT dpi);
  void Place(const Unit1::TControl& c);  // font and rectangle for the current DPI
  void Place(const Unit1::TComboBox& c);

  void Dispatch(void (Unit1::TForm1::*handler)());
  void RunFormClose();

  // Copying state: what the user can change, in; everything, out.
  void CopyIn();
  void Read(Unit1::TControl&) {}
  void Read(Unit1::TComboBox& c);
  void Read(Unit1::TEdit& c);
  void Read(Unit1::TRadioButton& c);
  void CopyOut();
  void Write(const Unit1::TControl&) {}
  void Write(const Unit1::TButton& c);
  void Write(const Unit1::TLabel& c);
  void Write(const Unit1::TGroupBox& c);
  void Write(const Unit1::TRadioButton& c);
  void Write(const Unit1::TEdit& c);
  void Write(const Unit1::TComboBox& c);
  void Write(const Unit1::TMemo& c);
  void FocusFirst();

  static std::size_t Slot(Unit1::ControlId id) { return static_cast<std::size_t>(id); }
  HWND Handle(Unit1::ControlId id) const { return controls_[Slot(id)]; }
  // The control shown by a window of this dialog; the form for any other window.
  Unit1::ControlId IdOf(HWND h) const;
  // The control whose colour shows behind `id`: itself or its nearest parent with one.
  Unit1::ControlId BackgroundOf(Unit1::ControlId id);

  Unit1::TForm1 form_;
  HINSTANCE instance_ = nullptr;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  UINT dpi_ = 96;  // the window's
  // Background of each control that has a colour of its own (the form, panels, the note).
  std::array<HBRUSH, kCount> brushes_{};
  std::array<COLORREF, kCount> colors_{};
  std::array<HWND, kCount> controls_{};
  // What was last put into the lists and the note, so unchanged contents are not rebuilt.
  std::array<std::vector<std::u16string>, kCount> shownItems_{};
  HWND savedFocus_ = nullptr;
  int busy_ = 0;               // depth of handlers running
  bool closePending_ = false;  // a close arrived while a handler ran
  HWND accessKeyOf_ = nullptr;  // a group box or label whose access key was typed
  bool closed_ = false;        // FormClose has run
};

}  // namespace T572Win32
