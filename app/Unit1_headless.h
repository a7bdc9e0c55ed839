// Unit Unit1: a view without a window, for running the dialog headless (the tests and the
// host stand-in). It records what the handlers ask of it and remembers where the dialog
// stands.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/Unit1.h"

namespace Unit1 {

class THeadlessView : public IFormView {
 public:
  // The form shown in this view. When set, Close runs its FormClose at once, before it
  // returns, and repaints of LabelM are recorded; when not, closing is only counted and
  // the caller closes the form itself.
  TForm1* form = nullptr;

  std::vector<std::u16string> messages;     // message boxes shown, in order
  std::vector<ControlId> focus;             // focus moves, in order
  int closes = 0;                           // Close requests
  int left = 0, top = 0;                    // the dialog's outer left/top edge
  std::vector<std::u16string> labelPaints;  // LabelM's caption at each repaint
  std::function<void()> onPaint;            // runs at every repaint, after the recording

  void ShowMessage(const std::u16string& text) override;
  void SetFocus(ControlId id) override;
  void Close() override;
  void Repaint(ControlId id) override;
  void MoveTo(int l, int t) override;
  void GetPosition(int& l, int& t) override;
};

}  // namespace Unit1
