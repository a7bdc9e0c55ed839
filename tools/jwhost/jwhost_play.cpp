// jwhost play: the whole host loop.
#include "tools/jwhost/jwhost_play.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>

#include "gaibu/JwwGaibu.h"
#include "tools/jwhost/jwhost_drawing.h"
#include "tools/jwhost/jwhost_files.h"
#include "tools/jwhost/jwhost_jww.h"
#include "tools/jwhost/jwhost_process.h"
#include "tools/jwhost/jwhost_svg.h"
#include "tools/jwhost/jwhost_text.h"

namespace jwhost {

namespace fs = std::filesystem;

bool IsJwwName(const std::string& path) {
  std::string ext = Utf8Of(PathOf(path).extension());
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".jww";
}

Status Play(const PlayInput& in, std::ostream& out, std::ostream& err) {
  std::string bytes, why;
  const bool jwwOut = IsJwwName(in.out);
  JwwAfter jww;  // what the .jww output is made of
  Status status = Status::kDone;
  std::string batPath = in.bat;
  std::string lastPassed, lastApplied;
  std::string lastRest;  // what the last round did not pass, for --svg
  bool lastErase = false;
  std::vector<std::string> lastShown;
  for (int round = 1;; ++round) {
    std::string batBytes;
    if (!ReadBytes(PathOf(batPath), batBytes)) {
      err << "jwhost: cannot read the batch file " << batPath << ": the host cannot start it\n";
      return Worse(status, Status::kNotStarted);
    }
    out << "round " << round << ": " << batPath << "\n";
    const BatFile bat = ReadBat(batBytes);
    int menu = in.menu;
    if (!bat.menu.empty() && (menu < 1 || menu > static_cast<int>(bat.menu.size()))) {
      err << "jwhost: " << batPath << " shows a menu of " << bat.menu.size()
          << " items: give --menu N (1 to " << bat.menu.size() << ")\n";
      return Worse(status, Status::kUsage);
    }
    if (bat.menu.empty() && menu != 0) {
      out << "note: --menu " << menu << " is given but the batch file shows no menu: ignored\n";
      menu = 0;
    }
    if (menu > 0) out << "menu: item " << menu << ", " << bat.menu[menu - 1] << "\n";
    const Plan plan = PlanFor(bat, menu);
    const UserPart user{in.range, NumberPoints(plan, in.points)};
    Findings findings = plan.findings;
    for (auto& f : MissingPoints(plan, user.points)) findings.push_back(f);
    for (const auto& n : plan.notes) err << "jwhost: note: " << n << "\n";
    for (const auto& f : findings) err << "jwhost: " << f.text << "\n";
    const Status planStatus = WorstOf(findings);
    if (planStatus != Status::kDone) return Worse(status, planStatus);

    // The drawing is loaded once the first batch file says its units (a .jww is converted
    // in them); later rounds start from the drawing after the last.
    if (round == 1 && !LoadDrawing(in.full, bytes, why, {(plan.writes & kPaperUnits) != 0, false})) {
      err << "jwhost: " << why << "\n";
      return Status::kFileError;
    }
    if (round == 1) {
      jww.passedFrom = bytes;
      jww.paperUnits = (plan.writes & kPaperUnits) != 0;
    } else if (jwwOut) {
      // The erased entities' places are known in the drawing passed first only.
      err << "jwhost: a .jww drawing after is written for one round only; this answer asks "
             "for round "
          << round << ": write it as an exchange file (-o NAME.txt)\n";
      return Worse(status, Status::kNotModelled);
    }
    const fs::path batFile = fs::absolute(PathOf(batPath));
    const fs::path folder = plan.cd ? batFile.parent_path() : fs::current_path();
    const Drawing drawing = ReadDrawing(bytes);
    if (round == 1)
      jww.passed = static_cast<std::size_t>(std::count_if(
          drawing.items.begin(), drawing.items.end(), [](const Item& it) { return it.kind == Item::kEntity; }));
    const Written w = HostWrite(drawing, plan, bat.utf8, user, in.svg && in.range);
    for (const auto& n : w.notes) err << "jwhost: host: " << n << "\n";
    for (const auto& f : w.findings) err << "jwhost: " << f.text << "\n";
    if (!w.findings.empty()) return Worse(status, WorstOf(w.findings));
    if (!plan.prompt.empty()) out << "shown while selecting: " << plan.prompt << "\n";
    if (plan.selection >= 1 && plan.selection <= 3 && w.selected == 0) {
      out << "nothing is selected: the host runs nothing [reported]\n";
      break;
    }
    std::vector<std::string> notes;
    const auto params = Parameters(plan, in.options, notes);
    for (const auto& n : notes) err << "jwhost: note: " << n << "\n";
    for (const auto& p : params)
      if (const std::string why = ParameterProblem(p); !why.empty()) {
        err << "jwhost: " << why << "\n";
        return Worse(status, Status::kUsage);
      }
    // Through cmd: what it would expand again cannot be passed here.
    if (!in.exec) {
      std::string why = CmdProblem(Utf8Of(batFile), "the batch file's path " + Utf8Of(batFile));
      for (const auto& p : params)
        if (why.empty()) why = CmdProblem(p, "the parameter \"" + p + "\"");
      if (!why.empty()) {
        err << "jwhost: " << why << "\n";
        return Worse(status, Status::kUsage);
      }
    }
    if (in.exec)
      if (const std::string why = ExecProblem(*in.exec); !why.empty()) {
        err << "jwhost: the transform cannot be started: " << why << "\n";
        return Worse(status, Status::kNotStarted);
      }
    const fs::path exchange = folder / "JWC_TEMP.TXT";
    if (!WriteBytes(exchange, w.bytes)) {
      err << "jwhost: cannot write " << Utf8Of(exchange) << "\n";
      return Worse(status, Status::kFileError);
    }
    const Ran ran = RunTransform({Utf8Of(folder), Utf8Of(batFile), params, in.exec, Utf8Of(exchange)});
    if (!ran.started) {
      err << "jwhost: the transform cannot be started: " << ran.why << "\n";
      return Worse(status, Status::kNotStarted);
    }
    out << "ran: " << ran.how << " (exit status " << ran.exitCode << ")\n";
    // Transforms commonly open JWC_TEMP.TXT beside their own executable, as "%~dp0" puts
    // them beside the batch file; one run from elsewhere then answers nothing.
    if (in.exec) {
      std::error_code ec;
      const fs::path prog = fs::absolute(PathOf(*in.exec));
      if (!fs::equivalent(prog.parent_path(), folder, ec))
        err << "jwhost: note: " << Utf8Of(prog) << " ran in " << Utf8Of(folder)
            << " but lies elsewhere: a program that opens JWC_TEMP.TXT beside itself must be "
               "copied there\n";
    }
    if (ran.exitCode != 0) {
      err << "jwhost: the transform ended with exit status " << ran.exitCode
          << ": it says it failed; the host reads JWC_TEMP.TXT all the same\n";
      status = Worse(status, Status::kFailed);
    }
    std::string answer;
    if (!ran.answer) {
      err << "jwhost: JWC_TEMP.TXT is gone after the run: the host finds no answer and draws "
             "nothing\n";
      status = Worse(status, Status::kNoAnswer);
    } else if (*ran.answer == w.bytes) {
      err << "jwhost: JWC_TEMP.TXT is unchanged after the run: the transform wrote no answer, "
             "and the host reads its own text back (it draws nothing)\n";
      status = Worse(status, Status::kNoAnswer);
      answer = *ran.answer;
    } else {
      answer = *ran.answer;
    }
    if (ran.lingered && !ran.late)
      err << "jwhost: note: a program the transform started still ran when it ended; "
             "JWC_TEMP.TXT did not change while it was watched after\n";
    if (ran.late) {
      err << "jwhost: JWC_TEMP.TXT was rewritten after the transform had ended: a program it "
             "started without waiting (\"start\" without /w) wrote it after the host read it; "
             "the host draws what it read first\n";
      status = Worse(status, Status::kLateWrite);
    }
    const After a = HostRead(drawing, answer, plan, bat.utf8, user);
    for (const auto& n : a.notes) err << "jwhost: host: " << n << "\n";
    for (const auto& f : a.findings) err << "jwhost: " << f.text << "\n";
    for (const auto& s : a.shown) out << s << "\n";
    status = Worse(status, WorstOf(a.findings));
    bytes = a.bytes;
    lastPassed = w.bytes;
    lastRest = w.rest;
    lastApplied = a.control.untouched || a.control.hasError ? std::string() : a.applied;
    lastErase = a.control.erase && !a.control.untouched && !a.control.hasError;
    lastShown = a.shown;
    jww.erased = a.erased;
    jww.applied = lastApplied;

    std::string next;
    if (!a.control.hasError && !a.control.untouched && !a.control.chain.empty()) {
      next = a.control.chain;
    } else if (!a.control.hasError && !a.control.untouched && a.control.repeat) {
      next = batPath;
    } else if (!plan.chain.empty()) {
      next = plan.chain;
    }
    if (plan.repeat && next.empty())
      out << "the host offers the transform again (#hr); jwhost plays one round\n";
    if (next.empty()) break;
    if (next != batPath) {
      for (char& c : next)
        if (c == '\\') c = '/';
      next = Utf8Of(batFile.parent_path() / PathOf(next));
    }
    if (round == kMaxRounds) {
      err << "jwhost: the answer asks for round " << round + 1 << " (" << next << "); jwhost stops after "
          << kMaxRounds << " rounds: the answers keep asking for another round, and a 16-round "
             "\"hr\" loop crashed the host [reported]\n";
      status = Worse(status, Status::kRoundBound);
      break;
    }
    out << "next: " << next << "\n";
    batPath = next;
  }
  if (jwwOut) {
    std::vector<std::string> notes;
    std::string error;
    bool complete = false;
    const bool written = WriteJwwAfter(in.full, in.out, jww, notes, complete, error, in.inPlace);
    for (const auto& n : notes) err << "jwhost: " << n << "\n";
    if (!written) {
      err << "jwhost: " << error << "\n";
      return Worse(status, Status::kFileError);
    }
    // Written all the same, but not the whole drawing after (as convert says of its file).
    if (!complete) status = Worse(status, Status::kFileError);
  } else if (!WriteBytes(PathOf(in.out), bytes)) {
    err << "jwhost: cannot write " << in.out << "\n";
    return Worse(status, Status::kFileError);
  }
  out << "drawing after: " << in.out << "\n";
  if (in.svg) {
    JwwGaibu::TJGdata passed, drawn, rest;
    passed.ReadTempText(lastPassed, Platform::CodePage::Cp932);
    const bool answered = !lastApplied.empty();
    if (answered) drawn.ReadTempText(FromUtf8(lastApplied, true), Platform::CodePage::Cp932);
    RenderOptions opt;
    // A range passes part of the drawing: the rest is drawn faint around it.
    if (in.range) {
      rest.ReadTempText(lastRest, Platform::CodePage::Cp932);
      opt.rest = &rest;
    }
    opt.passedErased = lastErase;
    opt.shown = lastShown;
    opt.title = "jwhost play " + Utf8Of(PathOf(in.bat).filename());
    if (!WriteBytes(PathOf(*in.svg), RenderSvg(passed, answered ? &drawn : nullptr, opt))) {
      err << "jwhost: cannot write " << *in.svg << "\n";
      return Worse(status, Status::kFileError);
    }
  }
  return status;
}

}  // namespace jwhost
