// The view without a window: every effect recorded, nothing drawn.
#include "app/Unit1_headless.h"

namespace Unit1 {

void THeadlessView::ShowMessage(const std::u16string& text) {
  messages.push_back(text);
}

void THeadlessView::SetFocus(ControlId id) {
  focus.push_back(id);
}

// The count goes up before FormClose runs, so it already includes this request while that handler
// works.
void THeadlessView::Close() {
  ++closes;
  if (form) form->FormClose();
}

// The caption is copied at each paint, so labelPaints keeps texts that a handler later overwrites.
void THeadlessView::Repaint(ControlId id) {
  if (form && id == ControlId::LabelM) labelPaints.push_back(form->LabelM.Caption);
  if (onPaint) onPaint();
}

void THeadlessView::MoveTo(int l, int t) {
  left = l;
  top = t;
}

void THeadlessView::GetPosition(int& l, int& t) {
  l = left;
  t = top;
}

}  // namespace Unit1
