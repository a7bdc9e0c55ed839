// jwhost: the headless dialog run, through the same handlers as the Windows dialog.
#include "tools/jwhost/jwhost_run.h"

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

namespace jwhost {

std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

namespace {

namespace fs = std::filesystem;

bool ReadBytes(const fs::path& p, std::string& out) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return !f.bad();
}

bool WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  return static_cast<bool>(f);
}

// The width the dialog's field stands for in the drawing: -1 the host's own, anything
// outside 0 to 30000 is 0.
int WidthMeant(const std::u16string& typed, int hostWidth) {
  const int w = MyFunc::StrToIntSafe(typed);
  if (w == -1) return hostWidth;
  return w < 0 || w > 30000 ? 0 : w;
}

}  // namespace

HostRun RunThroughBat(const fs::path& folder, std::string_view full, const BatFile& bat,
                      const DialogInput& input, const Points& points) {
  HostRun r;
  for (const auto& w : bat.warnings) r.problems.push_back("batch file: " + w);
  std::set<int> given = PointsIn(full);
  for (const auto& [n, p] : points) given.insert(n);
  const auto notModelled = NotModelled(bat, given);
  if (!notModelled.empty()) {
    for (const auto& n : notModelled) r.problems.push_back("batch file: " + n);
    r.status = BatStatus(bat, notModelled);
    return r;
  }
  if (!bat.cd) {
    r.problems.push_back(
        "batch file: no #cd: the host writes JWC_TEMP.TXT into its own folder and runs the "
        "batch file there; the program looks beside itself and finds nothing");
    r.status = 4;
    return r;
  }
  std::vector<std::string> notes;
  std::string error;
  const std::string passed = HostExchange(full, bat, points, notes, error);
  if (!error.empty()) {
    r.problems.push_back(error);
    r.status = 1;
    return r;
  }
  for (const auto& n : notes) r.report.push_back("host: " + n);
  const fs::path exchange = folder / "JWC_TEMP.TXT";
  if (!WriteBytes(exchange, passed)) {
    r.problems.push_back("cannot write " + Utf8Of(exchange));
    r.status = 1;
    return r;
  }

  const DialogOutcome outcome = RunDialog((fs::absolute(folder) / "t572.exe").u16string(), input);
  for (const auto& m : outcome.messages)
    r.problems.push_back("the dialog says: " + Platform::Utf16ToUtf8(m));
  if (input.cancel) {
    r.report.push_back("cancelled: the host draws nothing");
  } else if (!outcome.confirmed) {
    r.status = 3;
    return r;
  }

  std::string answer;
  if (!ReadBytes(exchange, answer)) {
    r.problems.push_back("cannot read the answer " + Utf8Of(exchange));
    r.status = 1;
    return r;
  }
  int hostWidth = 0;
  const bool hasWidth = FirstWidth(full, hostWidth);
  notes.clear();
  const std::string applied = HostAnswer(answer, bat, hostWidth, hasWidth, notes);
  bool lost = false;
  for (const auto& n : notes) {
    const bool ignored = n.rfind("the host ignores", 0) == 0;
    (ignored ? r.problems : r.report).push_back((ignored ? "" : "host: ") + n);
    lost = lost || ignored;
  }
  if (!applied.empty()) {
    const fs::path drawnFile = folder / "JWC_TEMP.jwhost-drawn.txt";
    JwwGaibu::TJGdata drawn;
    const bool ok = WriteBytes(drawnFile, applied) &&
                    drawn.OpenTempFile(drawnFile.u16string());
    std::error_code ec;
    fs::remove(drawnFile, ec);
    if (!ok) {
      r.problems.push_back("cannot read back what the host draws");
      r.status = 1;
      return r;
    }
    r.report.push_back("host: draws " + std::to_string(drawn.EntLineN) + " line(s)");
    if (input.wid && drawn.EntLineN > 0) {
      const int meant = WidthMeant(*input.wid, hostWidth);
      for (int i = 0; i < drawn.EntLineN; ++i) {
        if (drawn.EntLine[i].att.Wid == meant) continue;
        r.problems.push_back("the width typed (" + Platform::Utf16ToUtf8(*input.wid) +
                             ") does not reach the drawing: the host draws width " +
                             std::to_string(drawn.EntLine[i].att.Wid) +
                             (bat.zw ? "" : " (the batch file has no #zw)"));
        lost = true;
        break;
      }
    }
  }
  if (lost || !bat.warnings.empty()) r.status = 4;
  return r;
}

}  // namespace jwhost
