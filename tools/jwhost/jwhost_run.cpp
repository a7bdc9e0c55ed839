// jwhost: the headless dialog run, through the same handlers as the Windows dialog.
#include "tools/jwhost/jwhost_run.h"

#include "tools/jwhost/jwhost_exchange.h"
#include "tools/jwhost/jwhost_text.h"

#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "app/Unit1.h"
#include "app/Unit1_headless.h"
#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace jwhost {

// Runs the dialog of a transform without a window and plays the host's side of a batch run around
// it. RunDialog fires the form's handlers in the order a user would cause them and collects what
// the headless view recorded. RunThroughBat plans from the batch file, writes JWC_TEMP.TXT, runs
// the dialog, then reads the answer back from that same file and checks what would be drawn. Each
// stage can end the run early, so status and problems describe the stage reached.
DialogOutcome RunDialog(const std::u16string& exePath, const DialogInput& input) {
  DialogOutcome outcome;
  Unit1::THeadlessView view;
  Unit1::TForm1 form(view, exePath);
  view.form = &form;

  form.FormShow();
  // Input goes in after FormShow, so it replaces what the dialog shows, and unset fields keep it.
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
    // A refused OK leaves closes at 0; a cancelled run never sets confirmed, even though the
    // dialog closed.
    outcome.confirmed = view.closes > 0;
  }
  if (view.closes == 0) form.FormClose();  // the title bar's close after a refusal
  outcome.messages = std::move(view.messages);
  outcome.statusTexts = std::move(view.labelPaints);
  return outcome;
}

}  // namespace jwhost

namespace jwhost {

namespace {

namespace fs = std::filesystem;

// The width the dialog's field stands for in the drawing: -1 the host's own, anything
// outside 0 to 30000 is 0.
int WidthMeant(const std::u16string& typed, int hostWidth) {
  const int w = MyFunc::StrToIntSafe(typed);
  // Tested before the range check, which would turn -1 into 0.
  if (w == -1) return hostWidth;
  return w < 0 || w > 30000 ? 0 : w;
}

}  // namespace

HostRun RunThroughBat(const fs::path& folder, std::string_view full, const BatFile& bat,
                      const DialogInput& input, const UserPart& user, int menuItem) {
  HostRun r;
  const Plan plan = PlanFor(bat, menuItem);
  const Drawing drawing = ReadDrawing(full);
  Points given = user.points;
  for (const Item& it : drawing.items)
    if (it.kind == Item::kPoint) given[it.point] = {0, 0};
  Findings findings = plan.findings;
  for (auto& f : MissingPoints(plan, given)) findings.push_back(f);
  for (const auto& f : findings) r.problems.push_back("batch file: " + f.text);
  r.status = WorstOf(findings);
  // The worst status decides here, not the mere presence of findings; after HostWrite any finding
  // ends the run.
  if (r.status != Status::kDone) return r;
  if (!plan.cd) {
    r.problems.push_back(
        "batch file: no #cd: the host writes JWC_TEMP.TXT into its own folder and runs the "
        "batch file there; the program looks beside itself and finds nothing");
    r.status = Status::kMisread;
    return r;
  }
  const Written w = HostWrite(drawing, plan, bat.utf8, user);
  for (const auto& f : w.findings) r.problems.push_back(f.text);
  if (!w.findings.empty()) {
    r.status = WorstOf(w.findings);
    return r;
  }
  for (const auto& n : w.notes) r.report.push_back("host: " + n);
  // Ends with kDone and ran still false, as an empty selection is no error.
  if (plan.selection >= 1 && plan.selection <= 3 && w.selected == 0) return r;  // said in the notes
  const fs::path exchange = folder / "JWC_TEMP.TXT";
  if (!WriteBytes(exchange, w.bytes)) {
    r.problems.push_back("cannot write " + Utf8Of(exchange));
    r.status = Status::kFileError;
    return r;
  }

  const DialogOutcome outcome = RunDialog((fs::absolute(folder) / "t572.exe").u16string(), input);
  r.ran = true;
  for (const auto& m : outcome.messages)
    r.problems.push_back("the dialog says: " + Platform::Utf16ToUtf8(m));
  // Cancel does not return here: the exchange file is still read and judged below.
  if (input.cancel) {
    r.report.push_back("cancelled: the host draws nothing");
  } else if (!outcome.confirmed) {
    r.status = Status::kRefused;
    return r;
  }

  std::string answer;
  if (!ReadBytes(exchange, answer)) {
    r.problems.push_back("cannot read the answer " + Utf8Of(exchange));
    r.status = Status::kFileError;
    return r;
  }
  const After a = HostRead(drawing, answer, plan, bat.utf8, user);
  for (const auto& n : a.notes) r.report.push_back("host: " + n);
  for (const auto& f : a.findings) r.problems.push_back(f.text);
  r.status = WorstOf(a.findings);
  // Without an answer to apply there are no lines to compare with the typed width.
  if (a.control.untouched || a.control.hasError) return r;
  JwwGaibu::TJGdata drawn;
  drawn.ReadTempText(FromUtf8(a.applied, true), Platform::CodePage::Cp932);
  r.report.push_back("host: draws " + std::to_string(drawn.EntLineN) + " line(s)");
  if (input.wid && drawn.EntLineN > 0) {
    // With a host width of 5, typing -1 means 5, and typing 40000 means 0.
    const int meant = WidthMeant(*input.wid, drawn.CurWid);
    for (int i = 0; i < drawn.EntLineN; ++i) {
      if (drawn.EntLine[i].att.Wid == meant) continue;
      r.problems.push_back("the width typed (" + Platform::Utf16ToUtf8(*input.wid) +
                           ") does not reach the drawing: the host draws width " +
                           std::to_string(drawn.EntLine[i].att.Wid) +
                           ((plan.reads & kWidths) ? "" : " (the batch file has no #zw)"));
      r.status = Worse(r.status, Status::kMisread);
      // One wrong line is enough, so the problem is reported once per run.
      break;
    }
  }
  return r;
}

}  // namespace jwhost
