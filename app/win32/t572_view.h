// The Win32 view of TForm1: creates the real window and controls from the presentation
// model, copies state in before and out after each handler, and forwards the events.
// It decides nothing itself.
#pragma once

#include <windows.h>

#include <array>
#include <string>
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
  static LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK MemoProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnCtlColor(UINT msg, HDC dc, HWND control);
  bool CreateControls(Unit1::ControlId parent);
  HWND CreateControl(const Unit1::TControl& c, bool firstOfGroup);
  void ClipOverlaps(Unit1::ControlId parent);
  void Dispatch(void (Unit1::TForm1::*handler)());
  void RunFormClose();

  void CopyIn();
  void CopyOut();
  void CopyOut(const Unit1::TControl& c);
  void FocusFirst();

  HWND Handle(Unit1::ControlId id) const { return controls_[static_cast<int>(id)]; }
  // The control whose colour shows behind control `index`: itself or its nearest parent
  // with a colour.
  int BackgroundOf(int index);

  Unit1::TForm1 form_;
  HINSTANCE instance_ = nullptr;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  // Background of each control that has a colour of its own (the form, panels, the note).
  std::array<HBRUSH, kControlCount> brushes_{};
  std::array<COLORREF, kControlCount> colors_{};
  std::array<HWND, kControlCount> controls_{};
  // What was last put into the lists and the note, so unchanged contents are not rebuilt.
  std::array<std::vector<std::u16string>, kControlCount> shownItems_{};
  HWND savedFocus_ = nullptr;
  int busy_ = 0;               // depth of handlers running
  bool closePending_ = false;  // a close arrived while a handler ran
  bool closed_ = false;        // FormClose has run
};

}  // namespace T572Win32
