// jwhost play: the whole host loop.
#include "tools/jwhost/jwhost_play.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

#ifdef _WIN32
#include <direct.h>
#include <process.h>
#else
#include <sys/wait.h>
#endif

#include "gaibu/JwwGaibu.h"
#include "tools/jwhost/jwhost_drawing.h"
#include "tools/jwhost/jwhost_files.h"
#include "tools/jwhost/jwhost_svg.h"
#include "tools/jwhost/jwhost_text.h"
#include "util/platform.h"

namespace jwhost {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

// Wine's loader: $WINE, Debian's, or one on PATH.
std::optional<std::string> FindWine() {
  if (const char* w = std::getenv("WINE"); w != nullptr && *w != '\0') return std::string(w);
  for (const char* p : {"/usr/lib/wine/wine64", "/usr/lib/wine/wine"})
    if (fs::exists(p)) return std::string(p);
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const fs::path dir(std::string(rest.substr(0, colon)));
      for (const char* name : {"wine64", "wine"})
        if (fs::exists(dir / name)) return (dir / name).string();
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return std::nullopt;
}
#endif

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += " " + x;
  return s;
}

}  // namespace

bool RunTransform(const std::string& folder, const std::string& bat,
                  const std::vector<std::string>& params, const std::optional<std::string>& exec,
                  int& status, std::string& how, std::string& why) {
  const fs::path dir = PathOf(folder);
  const fs::path batPath = fs::absolute(PathOf(bat));
#ifdef _WIN32
  // The host runs the batch file through the command interpreter; _wsystem is "cmd /c".
  auto quoted = [](const std::string& s) {
    return s.find_first_of(" \t&()^") == std::string::npos && !s.empty() ? s : "\"" + s + "\"";
  };
  std::string line = exec ? quoted(Utf8Of(fs::absolute(PathOf(*exec)))) : quoted(Utf8Of(batPath));
  for (const auto& p : params) line += " " + quoted(p);
  how = (exec ? "" : "cmd /c ") + line;
  const std::wstring before = fs::current_path().wstring();
  if (_wchdir(dir.wstring().c_str()) != 0) {
    why = "cannot enter " + folder;
    return false;
  }
  const std::u16string wide = Platform::Utf8ToUtf16("\"" + line + "\"");
  status = _wsystem(reinterpret_cast<const wchar_t*>(wide.c_str()));
  _wchdir(before.c_str());
  return true;
#else
  std::string command = "cd " + ShellQuoted(dir.string()) + " && ";
  if (exec) {
    const fs::path prog = fs::absolute(PathOf(*exec));
    command += ShellQuoted(prog.string());
    how = prog.string();
  } else {
    const auto wine = FindWine();
    if (!wine) {
      why = "no Wine here to run the batch file through its cmd: give --exec PROGRAM, a native "
            "build of the transform";
      return false;
    }
    // Wine's drive Z: is the root of the file system.
    std::string win = "Z:" + batPath.lexically_normal().string();
    for (char& c : win)
      if (c == '/') c = '\\';
    command += ShellQuoted(*wine) + " cmd /c " + ShellQuoted(win);
    how = "cmd /c " + win + " (Wine's cmd)";
  }
  for (const auto& p : params) command += " " + ShellQuoted(p);
  how += Joined(params);
  const int rc = std::system(command.c_str());
  if (rc == -1) {
    why = "cannot start a shell";
    return false;
  }
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128;
  return true;
#endif
}

Status Play(const PlayInput& in, std::ostream& out, std::ostream& err) {
  std::string bytes, why;
  Status status = Status::kDone;
  std::string batPath = in.bat;
  std::string lastPassed, lastApplied;
  std::string lastRest;  // what the last round did not pass, for --svg
  bool lastErase = false;
  std::vector<std::string> lastShown;
  for (int round = 1;; ++round) {
    std::string batBytes;
    if (!ReadBytes(PathOf(batPath), batBytes)) {
      err << "jwhost: cannot read the batch file " << batPath << "\n";
      return Worse(status, Status::kFileError);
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
    const fs::path batFile = fs::absolute(PathOf(batPath));
    const fs::path folder = plan.cd ? batFile.parent_path() : fs::current_path();
    const Drawing drawing = ReadDrawing(bytes);
    const Written w = HostWrite(drawing, plan, bat.utf8, user);
    for (const auto& n : w.notes) err << "jwhost: host: " << n << "\n";
    for (const auto& f : w.findings) err << "jwhost: " << f.text << "\n";
    if (!w.findings.empty()) return Worse(status, WorstOf(w.findings));
    if (!plan.prompt.empty()) out << "shown while selecting: " << plan.prompt << "\n";
    if (plan.selection >= 1 && plan.selection <= 3 && w.selected == 0) {
      out << "nothing is selected: the host runs nothing [reported]\n";
      break;
    }
    const fs::path exchange = folder / "JWC_TEMP.TXT";
    if (!WriteBytes(exchange, w.bytes)) {
      err << "jwhost: cannot write " << Utf8Of(exchange) << "\n";
      return Worse(status, Status::kFileError);
    }
    std::vector<std::string> notes;
    const auto params = Parameters(plan, in.options, notes);
    for (const auto& n : notes) err << "jwhost: note: " << n << "\n";
    int rc = 0;
    std::string how;
    if (!RunTransform(Utf8Of(folder), Utf8Of(batFile), params, in.exec, rc, how, why)) {
      err << "jwhost: " << why << "\n";
      return Worse(status, Status::kUsage);
    }
    out << "ran: " << how << " (exit status " << rc << ")\n";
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
    std::string answer;
    if (!ReadBytes(exchange, answer)) {
      out << "JWC_TEMP.TXT is gone: the host finds no answer and draws nothing\n";
      answer.clear();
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
          << kMaxRounds << " rounds (a 16-round \"hr\" loop crashed the host [reported])\n";
      status = Worse(status, Status::kMisread);
      break;
    }
    out << "next: " << next << "\n";
    batPath = next;
  }
  if (!WriteBytes(PathOf(in.out), bytes)) {
    err << "jwhost: cannot write " << in.out << "\n";
    return Worse(status, Status::kFileError);
  }
  out << "drawing after: " << in.out << "\n";
  if (in.svg) {
    JwwGaibu::TJGdata passed, drawn, rest;
    passed.ReadTempText(lastPassed);
    const bool answered = !lastApplied.empty();
    if (answered) drawn.ReadTempText(FromUtf8(lastApplied, true));
    RenderOptions opt;
    // A range passes part of the drawing: the rest is drawn faint around it.
    if (in.range) {
      rest.ReadTempText(lastRest);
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
