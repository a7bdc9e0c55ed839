// jwhost: the headless dialog run, through the same handlers as the Windows dialog.
#include "tools/jwhost/jwhost_run.h"

#include "app/Unit1.h"

namespace jwhost {

namespace {

// A view without a window: it remembers where the dialog stands and what it was asked.
class HeadlessView : public Unit1::IFormView {
 public:
  Unit1::TForm1* form = nullptr;
  DialogOutcome* outcome = nullptr;
  int left = 0, top = 0;
  bool closed = false;

  void ShowMessage(const std::u16string& text) override { outcome->messages.push_back(text); }
  void SetFocus(Unit1::ControlId) override {}
  void Close() override {
    closed = true;
    form->FormClose();
  }
  void Repaint(Unit1::ControlId id) override {
    if (id == Unit1::ControlId::LabelM) outcome->statusTexts.push_back(form->LabelM.Caption);
  }
  void MoveTo(int l, int t) override {
    left = l;
    top = t;
  }
  void GetPosition(int& l, int& t) override {
    l = left;
    t = top;
  }
};

}  // namespace

DialogOutcome RunDialog(const std::u16string& exePath, const DialogInput& input) {
  DialogOutcome outcome;
  HeadlessView view;
  Unit1::TForm1 form(view, exePath);
  view.form = &form;
  view.outcome = &outcome;

  form.FormShow();
  if (input.col) form.ComboBox1.SetItemIndex(*input.col);
  if (input.ltp) form.ComboBox2.SetItemIndex(*input.ltp);
  if (input.wid) form.Edit1.Text = *input.wid;
  if (input.twoLines) {
    form.RadioButton1.Checked = !*input.twoLines;
    form.RadioButton2.Checked = *input.twoLines;
  }
  if (input.dst) form.Edit2.Text = *input.dst;

  if (input.cancel) {
    form.Button2Click();
  } else {
    form.Button1Click();
    outcome.confirmed = view.closed;
  }
  if (!view.closed) form.FormClose();  // the title bar's close after a refusal
  return outcome;
}

}  // namespace jwhost
