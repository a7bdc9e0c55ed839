// jwhost: the headless dialog run, through the same handlers as the Windows dialog.
#include "tools/jwhost/jwhost_run.h"

#include <utility>

#include "app/Unit1.h"
#include "app/Unit1_headless.h"

namespace jwhost {

DialogOutcome RunDialog(const std::u16string& exePath, const DialogInput& input) {
  DialogOutcome outcome;
  Unit1::THeadlessView view;
  Unit1::TForm1 form(view, exePath);
  view.form = &form;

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
    outcome.confirmed = view.closes > 0;
  }
  if (view.closes == 0) form.FormClose();  // the title bar's close after a refusal
  outcome.messages = std::move(view.messages);
  outcome.statusTexts = std::move(view.labelPaints);
  return outcome;
}

}  // namespace jwhost
