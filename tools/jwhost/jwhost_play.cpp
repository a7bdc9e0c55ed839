// jwhost play: the whole host loop.
#include "tools/jwhost/jwhost_play.h"

#include <algorithm>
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

// Plays a batch file's transform as the host would, round after round, then writes the drawing
// that results and, if asked, an SVG of the last round. Each round parses the batch file, checks
// the input, writes JWC_TEMP.TXT, runs the transform, reads the answer and picks the next batch
// file. The drawing travels between rounds in bytes, while the last... and jww variables keep what
// the output steps need. Inside the loop, a return ends the play with no drawing written, whereas
// a break still goes on to the output.
bool IsJwwName(const std::string& path) {
  return Lower(Utf8Of(PathOf(path).extension())) == ".jww";
}

namespace {

// Counts kEntity items only, so other kinds of item in the drawing do not swell the totals in the
// report.
std::size_t Entities(const Drawing& d) {
  return static_cast<std::size_t>(std::count_if(
      d.items.begin(), d.items.end(), [](const Item& it) { return it.kind == Item::kEntity; }));
}

}  // namespace

Status Play(const PlayInput& in, std::ostream& out, std::ostream& err, PlayReport* report) {
  PlayReport own;
  // Lets the code below write its results without testing report for null. Counts and reason are
  // added to, not reset, so a caller must pass a fresh report.
  PlayReport& rep = report ? *report : own;
  std::string bytes, why;
  const bool jwwOut = IsJwwName(in.out);
  JwwAfter jww;  // what the .jww output is made of
  Status status = Status::kDone;
  std::string batPath = in.bat;
  std::string lastPassed, lastApplied;
  std::string lastRest;  // what the last round did not pass, for --svg
  bool lastErase = false;
  std::vector<std::string> lastShown;
  std::string nothingRun;  // why no transform ran
  // Says what went wrong, and keeps it as part of the reason for the status.
  const auto because = [&](const std::string& text) {
    rep.reason += (rep.reason.empty() ? "" : "; ") + text;
  };
  // Returns the worst status so far, which may be worse than s. Callers that "return fail(...)"
  // stop here; those that call it bare record the trouble and carry on.
  const auto fail = [&](Status s, const std::string& text) {
    err << "jwhost: " << text << "\n";
    because(text);
    status = Worse(status, s);
    return status;
  };
  const auto found = [&](const Findings& findings) {
    for (const auto& f : findings) {
      err << "jwhost: " << f.text << "\n";
      if (f.status != Status::kDone) because(f.text);
      status = Worse(status, f.status);
    }
  };
  for (int round = 1;; ++round) {
    std::string batBytes;
    if (!ReadBytes(PathOf(batPath), batBytes)) {
      return fail(Status::kNotStarted,
                  "cannot read the batch file " + batPath + ": the host cannot start it");
    }
    out << "round " << round << ": " << batPath << "\n";
    const BatFile bat = ReadBat(batBytes);
    int menu = in.menu;
    // Items count from 1, and 0 means none was given. With three items, 0 and 4 are refused and 1
    // to 3 pass, which also keeps the index menu - 1 below in range.
    if (!bat.menu.empty() && (menu < 1 || menu > static_cast<int>(bat.menu.size()))) {
      return fail(Status::kUsage, batPath + " shows a menu of " + std::to_string(bat.menu.size()) +
                                      " items: give --menu N (1 to " +
                                      std::to_string(bat.menu.size()) + ")");
    }
    if (bat.menu.empty() && menu != 0) {
      out << "note: --menu " << menu << " is given but the batch file shows no menu: ignored\n";
      // Only this round's copy is cleared: a chained batch file that does show a menu still gets
      // the number from in.menu.
      menu = 0;
    }
    if (menu > 0) out << "menu: item " << menu << ", " << bat.menu[menu - 1] << "\n";
    const Plan plan = PlanFor(bat, menu);
    const UserPart user{in.range, NumberPoints(plan, in.points)};
    Findings findings = plan.findings;
    for (auto& f : MissingPoints(plan, user.points)) findings.push_back(f);
    for (const auto& n : plan.notes) err << "jwhost: note: " << n << "\n";
    found(findings);
    // Findings that are all kDone are only printed, and the round goes on.
    if (WorstOf(findings) != Status::kDone) return status;

    // The drawing is loaded once the first batch file says its units (a .jww is converted
    // in them); later rounds start from the drawing after the last.
    if (round == 1 && !LoadDrawing(in.full, bytes, why, {(plan.writes & kPaperUnits) != 0, false}))
      return fail(Status::kFileError, why);
    if (round == 1) {
      // Kept apart because bytes is overwritten with the drawing after once the answer is read.
      jww.passedFrom = bytes;
      jww.paperUnits = (plan.writes & kPaperUnits) != 0;
    } else if (jwwOut) {
      // The erased entities' places are known in the drawing passed first only.
      return fail(Status::kNotModelled,
                  "a .jww drawing after is written for one round only; this answer asks for "
                  "round " +
                      std::to_string(round) + ": write it as an exchange file (-o NAME.txt)");
    }
    // Made absolute because the transform runs in folder, where a relative path could point
    // elsewhere. It is also the base for resolving a chained batch file.
    const fs::path batFile = fs::absolute(PathOf(batPath));
    const fs::path folder = plan.cd ? batFile.parent_path() : fs::current_path();
    const Drawing drawing = ReadDrawing(bytes);
    if (round == 1)
      jww.passed = Entities(drawing);
    const Written w = HostWrite(drawing, plan, bat.utf8, user, in.svg && in.range);
    for (const auto& n : w.notes) err << "jwhost: host: " << n << "\n";
    found(w.findings);
    // Stricter than the check on the plan: here even a finding with status kDone ends the play.
    if (!w.findings.empty()) return status;
    if (!plan.prompt.empty()) out << "shown while selecting: " << plan.prompt << "\n";
    if (plan.selection >= 1 && plan.selection <= 3 && w.selected == 0) {
      nothingRun = "nothing is selected: the host runs nothing [reported]";
      out << nothingRun << "\n";
      // A break, not a return: the drawing is still written, as it stood before this round.
      break;
    }
    std::vector<std::string> notes;
    const auto params = Parameters(plan, in.options, notes);
    for (const auto& n : notes) err << "jwhost: note: " << n << "\n";
    // Parameters, path and program are all checked before the exchange file is written, so a
    // refusal leaves an existing JWC_TEMP.TXT as it was.
    for (const auto& p : params)
      if (const std::string why = ParameterProblem(p); !why.empty())
        return fail(Status::kUsage, why);
    // Through cmd: what it would expand again cannot be passed here.
    if (!in.exec) {
      std::string why = CmdProblem(Utf8Of(batFile), "the batch file's path " + Utf8Of(batFile));
      for (const auto& p : params)
        if (why.empty()) why = CmdProblem(p, "the parameter \"" + p + "\"");
      if (!why.empty()) return fail(Status::kUsage, why);
    }
    if (in.exec)
      if (const std::string why = ExecProblem(*in.exec); !why.empty())
        return fail(Status::kNotStarted, "the transform cannot be started: " + why);
    const fs::path exchange = folder / "JWC_TEMP.TXT";
    if (!WriteBytes(exchange, w.bytes))
      return fail(Status::kFileError, "cannot write " + Utf8Of(exchange));
    // started is also false when the transform did start but could not be waited for; why tells
    // which.
    const Ran ran = RunTransform({Utf8Of(folder), Utf8Of(batFile), params, in.exec, Utf8Of(exchange)});
    if (!ran.started)
      return fail(Status::kNotStarted, "the transform cannot be started: " + ran.why);
    out << "ran: " << ran.how << " (exit status " << ran.exitCode << ")\n";
    rep.exitCode = ran.exitCode;
    // Transforms commonly open JWC_TEMP.TXT beside their own executable, as "%~dp0" puts
    // them beside the batch file; one run from elsewhere then answers nothing.
    if (in.exec) {
      std::error_code ec;
      const fs::path prog = fs::absolute(PathOf(*in.exec));
      // With ec given, a failed comparison yields false instead of throwing, so the note is
      // printed in that case too.
      if (!fs::equivalent(prog.parent_path(), folder, ec))
        err << "jwhost: note: " << Utf8Of(prog) << " ran in " << Utf8Of(folder)
            << " but lies elsewhere: a program that opens JWC_TEMP.TXT beside itself must be "
               "copied there\n";
    }
    // No return here: the answer is still read and applied, but the play can no longer end as
    // kDone.
    if (ran.exitCode != 0)
      fail(Status::kFailed, "the transform ended with exit status " + std::to_string(ran.exitCode) +
                                ": it says it failed; the host reads JWC_TEMP.TXT all the same");
    std::string answer;
    if (!ran.answer) {
      // answer stays empty and still goes through HostRead, so the steps after it run as for any
      // other round.
      fail(Status::kNoAnswer,
           "JWC_TEMP.TXT is gone after the run: the host finds no answer and draws nothing");
    } else if (*ran.answer == w.bytes) {
      // The comparison is byte for byte, so a transform that rewrites exactly the same text also
      // counts as giving no answer.
      fail(Status::kNoAnswer,
           "JWC_TEMP.TXT is unchanged after the run: the transform wrote no answer, and the host "
           "reads its own text back (it draws nothing)");
      answer = *ran.answer;
    } else {
      answer = *ran.answer;
    }
    if (ran.lingered && !ran.late)
      err << "jwhost: note: a program the transform started still ran when it ended; "
             "JWC_TEMP.TXT did not change while it was watched after\n";
    if (ran.late) {
      fail(Status::kLateWrite,
           "JWC_TEMP.TXT was rewritten after the transform had ended: a program it started "
           "without waiting (\"start\" without /w) wrote it after the host read it; the host "
           "draws what it read first");
    }
    const After a = HostRead(drawing, answer, plan, bat.utf8, user);
    for (const auto& n : a.notes) err << "jwhost: host: " << n << "\n";
    found(a.findings);
    for (const auto& s : a.shown) out << s << "\n";
    // The next round starts from this text; LoadDrawing is called in round 1 only.
    bytes = a.bytes;
    lastPassed = w.bytes;
    lastRest = w.rest;
    // An answer that reports an error or leaves the drawing untouched counts as drawing nothing,
    // both in the added total and in the SVG.
    lastApplied = a.control.untouched || a.control.hasError ? std::string() : a.applied;
    lastErase = a.control.erase && !a.control.untouched && !a.control.hasError;
    lastShown = a.shown;
    jww.erased = a.erased;
    jww.applied = lastApplied;
    rep.erased += a.erased.size();
    if (!lastApplied.empty()) {
      const Drawing drawn = ReadDrawing(lastApplied);
      rep.added += Entities(drawn);
    }

    std::string next;
    // The answer's own chain wins, then its repeat, then the chain named in the batch file. The
    // last applies even when the answer holds an error or leaves the drawing untouched.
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
    // A repeat keeps its path as it is. A chained name is taken from the current batch file's
    // folder, not from the working directory: "sub\b.bat" named by /w/a.bat becomes /w/sub/b.bat.
    if (next != batPath) {
      for (char& c : next)
        if (c == '\\') c = '/';
      next = Utf8Of(batFile.parent_path() / PathOf(next));
    }
    // Tested after the answer is applied, so with a bound of 8 the eighth round still counts and
    // its drawing is written; only round 9 is refused.
    if (round == kMaxRounds) {
      fail(Status::kRoundBound, "the answer asks for round " + std::to_string(round + 1) + " (" +
                                    next + "); jwhost stops after " + std::to_string(kMaxRounds) +
                                    " rounds: the answers keep asking for another round, and a "
                                    "16-round \"hr\" loop crashed the host [reported]");
      break;
    }
    out << "next: " << next << "\n";
    batPath = next;
  }
  if (jwwOut) {
    std::vector<std::string> notes;
    std::string error;
    bool complete = false;
    // Built from the original file and what jww gathered, not from bytes, which holds exchange
    // text.
    const bool written = WriteJwwAfter(in.full, in.out, jww, notes, complete, error, in.inPlace);
    for (const auto& n : notes) err << "jwhost: " << n << "\n";
    if (!written) return fail(Status::kFileError, error);
    // Written all the same, but not the whole drawing after (as convert says of its file).
    if (!complete) {
      std::string lost;
      for (const auto& n : notes)
        if (StartsWith(n, "not carried")) lost += (lost.empty() ? "" : "; ") + n;
      // Uses because rather than fail, since the notes have already been printed to err.
      because(lost.empty() ? "not all of the answer reached the .jww" : lost);
      status = Worse(status, Status::kFileError);
    }
  } else if (!WriteBytes(PathOf(in.out), bytes)) {
    return fail(Status::kFileError, "cannot write " + in.out);
  }
  // Also set for an incomplete .jww, and it stays true if the SVG below cannot be written.
  rep.written = true;
  out << "drawing after: " << in.out << "\n";
  // A play that went well but changed nothing still gets a reason: the empty selection first, then
  // the last line shown, cut before "  [reported". "Done  [reported]" gives "Done"; a line without
  // that mark is kept whole.
  if (status == Status::kDone && rep.erased == 0 && rep.added == 0)
    rep.reason = !nothingRun.empty() ? nothingRun
                 : !lastShown.empty()
                     ? lastShown.back().substr(0, lastShown.back().find("  [reported"))
                     : "the answer erases and draws nothing";
  if (in.svg) {
    JwwGaibu::TJGdata passed, drawn, rest;
    passed.ReadTempText(lastPassed, Platform::CodePage::Cp932);
    const bool answered = !lastApplied.empty();
    // The applied text is UTF-8, so it is converted before being read as Cp932; lastPassed is read
    // as it was written.
    if (answered) drawn.ReadTempText(FromUtf8(lastApplied, true), Platform::CodePage::Cp932);
    RenderOptions opt;
    // A range passes part of the drawing: the rest is drawn faint around it.
    if (in.range) {
      rest.ReadTempText(lastRest, Platform::CodePage::Cp932);
      // opt keeps a pointer, so rest is declared outside this block to live until RenderSvg has
      // run.
      opt.rest = &rest;
    }
    opt.passedErased = lastErase;
    opt.shown = lastShown;
    opt.title = "jwhost play " + Utf8Of(PathOf(in.bat).filename());
    if (!WriteBytes(PathOf(*in.svg), RenderSvg(passed, answered ? &drawn : nullptr, opt)))
      return fail(Status::kFileError, "cannot write " + *in.svg);
  }
  return status;
}

}  // namespace jwhost
