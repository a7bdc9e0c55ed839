// jwhost: a stand-in for the host CAD, for trying a transform without it. The command
// line: each command takes its arguments here and hands them to the host's halves
// (jwhost_exchange), the batch-file reader (jwhost_bat), the whole loop (jwhost_play), the
// host's .jww drawings (jwhost_jww), the drawing (jwhost_svg) and t572's headless dialog
// (jwhost_run).
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "tools/jwhost/jwhost_bat.h"
#include "tools/jwhost/jwhost_drawing.h"
#include "tools/jwhost/jwhost_exchange.h"
#include "tools/jwhost/jwhost_files.h"
#include "tools/jwhost/jwhost_jww.h"
#include "tools/jwhost/jwhost_play.h"
#include "tools/jwhost/jwhost_run.h"
#include "tools/jwhost/jwhost_status.h"
#include "tools/jwhost/jwhost_svg.h"
#include "tools/jwhost/jwhost_text.h"
#include "util/platform.h"

namespace {

namespace fs = std::filesystem;
using jwhost::Code;
using jwhost::Status;

const char kHelp[] =
    "usage:\n"
    "  jwhost play --bat FILE <full-exchange-file> -o <drawing-after> [--range X1,Y1,X2,Y2]\n"
    "              [--point X,Y]... [--points FILE] [--menu N] [--option TEXT]...\n"
    "              [--exec PROGRAM] [--svg FILE]\n"
    "      The whole host loop for any transform: writes JWC_TEMP.TXT as the host would (in\n"
    "      the batch file's folder with #cd, else in the current folder), runs the transform,\n"
    "      reads the answer as the host would and writes the drawing after it; follows an\n"
    "      answer's \"hr\" or \"h/NAME\" (at most 8 rounds). What the user is shown goes to\n"
    "      stdout. The batch file runs through cmd on Windows and through Wine's cmd\n"
    "      elsewhere (cmd /s /c %JWHOST_RUN%, the batch file and its parameters in that\n"
    "      variable, so that cmd reads none of their characters as its own); --exec PROGRAM\n"
    "      runs PROGRAM (a native build of the transform) in the folder in its place, with\n"
    "      the same parameters, one argument each. A parameter reaches the batch file bare,\n"
    "      or quoted (\"a b\") when it holds a blank or one of , ; = & | < > ( ) ^; one\n"
    "      holding \" is refused, and under Wine one holding % too (Wine's cmd expands it\n"
    "      again). After the run JWC_TEMP.TXT is watched for up to 3 s while a program the\n"
    "      transform started still runs. --svg draws what was passed and what the host\n"
    "      draws; with --range also the rest of the drawing, faint beneath them, as\n"
    "      render draws it.\n"
    "  jwhost host-write --bat FILE <full-exchange-file> -o <JWC_TEMP.TXT> [user's part]\n"
    "      The host's half before the run: what it writes into JWC_TEMP.TXT for this batch\n"
    "      file, so that the batch file itself can be run next.\n"
    "  jwhost host-read --bat FILE <full-exchange-file> <answer-file> -o <drawing-after>\n"
    "                   [user's part]\n"
    "      The host's half after the run: the drawing after it, as a full exchange file.\n"
    "  jwhost check <batch-file> [user's part]\n"
    "      The directives the host reads (per menu item), what jwhost does for each, what\n"
    "      the host would misread and what jwhost does not model.\n"
    "  jwhost directives\n"
    "      The directive table and the answer's lines: every one, modelled, [reported] or\n"
    "      not modelled.\n"
    "  jwhost convert <drawing.jww> -o <full.txt> [--bz] [--utf8]\n"
    "      Reads the host's own drawing file and writes it as the full exchange file the\n"
    "      host would write from it (every section; --bz: paper units; --utf8: UTF-8).\n"
    "      An entity with a number that is not finite (NaN, infinite, or too large once\n"
    "      scaled) is left out and named by its offset on stderr; the file is written\n"
    "      without it and the exit status is 1. Wherever a full exchange file is taken, a\n"
    "      .jww drawing may be given instead.\n"
    "  jwhost render <exchange-file> [answer-file] -o <out.svg> [--bat FILE [user's part]]\n"
    "                [--title TEXT] [--width PX]\n"
    "      Draws what the host passed and, given the answer, what the host would draw from\n"
    "      it. With --bat the exchange file is the full one and the user's part may be\n"
    "      given; with --range the rest of the drawing is drawn faint beneath, and the view\n"
    "      frames what was passed and the answer with room around them for at least 200\n"
    "      entities of the rest (a small drawing is shown whole). \"-o -\" writes to stdout.\n"
    "  jwhost run <folder> [--bat FILE [user's part]] [--input FILE] [--col N] [--ltp N]\n"
    "             [--wid N] [--one | --two] [--dst X] [--cancel]\n"
    "      t572's own dialog, headless (no other transform: use play): runs it on\n"
    "      <folder>/JWC_TEMP.TXT (copied from --input), enters the values given, presses OK\n"
    "      or Cancel. --col 0..265, --ltp 0..50 (list indexes, 0 the host's current),\n"
    "      --wid in 1/100 mm, --dst in paper mm. With --bat (a batch file starting\n"
    "      t572.exe) the host's side is played too: --input (or the folder's JWC_TEMP.TXT)\n"
    "      is the whole drawing, a full exchange file or a .jww, the host writes what the\n"
    "      user's part selects (--range, --point, --points, --menu), and the width typed\n"
    "      must reach the drawing.\n"
    "  user's part: --range X1,Y1,X2,Y2 (the corners clicked; without it the whole file is\n"
    "      the range), --point X,Y (repeatable, in the order asked: from point 0 when the\n"
    "      batch file asks for #0, else from 1) or --points FILE (one X,Y a line),\n"
    "      --menu N (menu item N: its #:N section, and %1), --option TEXT (repeatable: the\n"
    "      values typed for #c, in the order asked).\n"
    "exit status: 0 done, 1 a file could not be read or written, 2 bad arguments (or a\n"
    "               parameter that cannot reach the batch file intact),\n"
    "             3 t572's dialog refused the input (message on stderr),\n"
    "             4 the batch file would be misread, or the host loses part of the answer,\n"
    "             5 the batch file asks for something jwhost does not model (\"not modelled:\"\n"
    "               on stderr; nothing is written or run),\n"
    "             and of play:\n"
    "             6 the batch file or the --exec program could not be started,\n"
    "             7 the transform ended with a status other than 0 (its answer is read and\n"
    "               drawn all the same, as the host does),\n"
    "             8 JWC_TEMP.TXT is unchanged or gone after the run: no answer was written,\n"
    "             9 JWC_TEMP.TXT was rewritten after the transform had ended (a program it\n"
    "               started without waiting, such as \"start\" without /w),\n"
    "             10 the answers asked for more than 8 rounds (\"hr\", \"h/\").\n"
    "             Of several, the first in this order: 6, 9, 8, 7, 4, 10, 5, 3, 1, 2.\n";

int Usage(const std::string& why) {
  std::cerr << "jwhost: " << why << "\n" << kHelp;
  return Code(Status::kUsage);
}

std::optional<int> ParseInt(std::string_view s) {
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<double> ParseNumber(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool ReadFile(const std::string& path, std::string& out) {
  if (jwhost::ReadBytes(jwhost::PathOf(path), out)) return true;
  std::cerr << "jwhost: cannot read " << path << "\n";
  return false;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  if (jwhost::WriteBytes(jwhost::PathOf(path), bytes)) return true;
  std::cerr << "jwhost: cannot write " << path << "\n";
  return false;
}

// The arguments the commands share.
struct Args {
  std::vector<std::string> files;
  std::string out;
  std::optional<std::string> bat, exec, svg;
  std::vector<std::pair<double, double>> points;
  bool pointsFile = false;
  std::optional<jwhost::Range> range;
  int menu = 0;
  std::vector<std::string> options;
  bool user = false;  // any of the user's part given
};
enum class Took { Yes, No, Error };

// Takes args[i] (and its value) when it is one of them; No for any other option.
Took TakeArg(const std::vector<std::string>& args, std::size_t& i, Args& a, std::string& why) {
  const std::string& s = args[i];
  const bool hasValue = i + 1 < args.size();
  auto value = [&](const char* what) -> const std::string* {
    if (!hasValue) {
      why = s + " needs " + what;
      return nullptr;
    }
    return &args[++i];
  };
  if (s == "-o" || s == "--output") {
    const auto v = value("a file name");
    if (!v) return Took::Error;
    a.out = *v;
  } else if (s == "--bat" || s == "--exec" || s == "--svg") {
    const auto v = value(s == "--bat" ? "a batch file" : s == "--exec" ? "a program" : "a file name");
    if (!v) return Took::Error;
    (s == "--bat" ? a.bat : s == "--exec" ? a.exec : a.svg) = *v;
  } else if (s == "--point") {
    std::pair<double, double> p;
    const auto v = value("X,Y");
    if (!v) return Took::Error;
    if (!jwhost::ParsePoint(*v, p)) {
      why = "--point needs X,Y";
      return Took::Error;
    }
    if (a.pointsFile || a.points.size() >= 100) {
      why = a.pointsFile ? "--point and --points do not go together" : "at most 100 points";
      return Took::Error;
    }
    a.points.push_back(p);
    a.user = true;
  } else if (s == "--points") {
    const auto v = value("a file");
    if (!v) return Took::Error;
    if (!a.points.empty()) {
      why = "--point and --points do not go together";
      return Took::Error;
    }
    std::string text;
    if (!ReadFile(*v, text)) {
      why = "cannot read the points file " + *v;
      return Took::Error;
    }
    if (!jwhost::ParsePointsFile(text, a.points, why)) {
      why = *v + ": " + why;
      return Took::Error;
    }
    a.pointsFile = a.user = true;
  } else if (s == "--range") {
    const auto v = value("X1,Y1,X2,Y2");
    jwhost::Range r;
    if (!v || !jwhost::ParseRange(*v, r)) {
      why = "--range needs X1,Y1,X2,Y2";
      return Took::Error;
    }
    a.range = r;
    a.user = true;
  } else if (s == "--menu") {
    const auto v = value("an item number");
    const auto n = v ? ParseInt(*v) : std::nullopt;
    if (!n || *n < 1) {
      why = "--menu needs an item number, 1 or more";
      return Took::Error;
    }
    a.menu = *n;
    a.user = true;
  } else if (s == "--option") {
    const auto v = value("a text (\"\" for a blank answer)");
    if (!v) return Took::Error;
    a.options.push_back(*v);
    a.user = true;
  } else if (s.size() > 1 && s[0] == '-') {
    return Took::No;
  } else {
    a.files.push_back(s);
  }
  return Took::Yes;
}

// Parses every argument; false (after the usage message) on any it does not take.
bool ParseArgs(const std::vector<std::string>& args, Args& a, int& status) {
  std::string why;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Took took = TakeArg(args, i, a, why);
    if (took == Took::Yes) continue;
    status = Usage(took == Took::Error ? why : "unknown option " + args[i]);
    return false;
  }
  return true;
}

void PrintFindings(const jwhost::Findings& f, const std::string& prefix = "jwhost: ") {
  for (const auto& x : f) std::cerr << prefix << x.text << "\n";
}

// The batch file read, with the plan for the menu item given (0: the file has no menu);
// false with status set when it cannot be.
struct Loaded {
  jwhost::BatFile bat;
  jwhost::Plan plan;
  jwhost::UserPart user;
};
bool LoadBat(const std::string& path, const Args& a, Loaded& l, int& status) {
  std::string bytes;
  if (!ReadFile(path, bytes)) {
    status = Code(Status::kFileError);
    return false;
  }
  l.bat = jwhost::ReadBat(bytes);
  int menu = a.menu;
  if (!l.bat.menu.empty() && (menu < 1 || menu > static_cast<int>(l.bat.menu.size()))) {
    status = Usage(path + " shows a menu of " + std::to_string(l.bat.menu.size()) +
                   " items: give --menu N");
    return false;
  }
  if (l.bat.menu.empty() && menu != 0) {
    std::cerr << "jwhost: note: --menu " << menu << " is given but the batch file shows no menu: ignored\n";
    menu = 0;
  }
  l.plan = jwhost::PlanFor(l.bat, menu);
  l.user = {a.range, jwhost::NumberPoints(l.plan, a.points)};
  return true;
}

// The host's side before the run: the batch file's findings (misread: 4, not modelled: 5,
// nothing written), and the file the host writes from the drawing.
bool HostWrites(const Args& a, Loaded& l, jwhost::Drawing& drawing, jwhost::Written& w,
                int& status, bool quiet) {
  if (!LoadBat(*a.bat, a, l, status)) return false;
  std::string bytes, why;
  if (!jwhost::LoadDrawing(a.files[0], bytes, why,
                           {(l.plan.writes & jwhost::kPaperUnits) != 0, false})) {
    std::cerr << "jwhost: " << why << "\n";
    status = Code(Status::kFileError);
    return false;
  }
  drawing = jwhost::ReadDrawing(bytes);
  jwhost::Points given = l.user.points;
  for (const auto& it : drawing.items)
    if (it.kind == jwhost::Item::kPoint) given[it.point] = {0, 0};
  jwhost::Findings findings = l.plan.findings;
  for (auto& f : jwhost::MissingPoints(l.plan, given)) findings.push_back(f);
  PrintFindings(findings);
  status = Code(jwhost::WorstOf(findings));
  if (status != 0) return false;
  w = jwhost::HostWrite(drawing, l.plan, l.bat.utf8, l.user);
  PrintFindings(w.findings);
  if (!w.findings.empty()) {
    status = Code(jwhost::WorstOf(w.findings));
    return false;
  }
  if (!quiet) {
    for (const auto& n : l.plan.notes) std::cerr << "jwhost: note: " << n << "\n";
    for (const auto& n : w.notes) std::cerr << "jwhost: host: " << n << "\n";
  }
  return true;
}

int HostHalf(const std::vector<std::string>& args, bool before) {
  Args a;
  int status = 0;
  if (!ParseArgs(args, a, status)) return status;
  const std::string cmd = before ? "host-write" : "host-read";
  if (!a.bat) return Usage(cmd + " needs --bat FILE");
  if (a.files.size() != (before ? 1u : 2u))
    return Usage(before ? "host-write takes the full exchange file"
                        : "host-read takes the full exchange file and the answer file");
  if (a.out.empty()) return Usage(cmd + " needs -o FILE");
  if (a.exec || a.svg || !a.options.empty()) return Usage("--exec, --svg and --option go with play");
  Loaded l;
  jwhost::Drawing drawing;
  jwhost::Written w;
  // host-read says only what the host does with the answer.
  if (!HostWrites(a, l, drawing, w, status, !before)) return status;
  if (before) return WriteFile(a.out, w.bytes) ? status : Code(Status::kFileError);
  std::string answer;
  if (!ReadFile(a.files[1], answer)) return Code(Status::kFileError);
  const jwhost::After after = jwhost::HostRead(drawing, answer, l.plan, l.bat.utf8, l.user);
  for (const auto& n : after.notes) std::cerr << "jwhost: host: " << n << "\n";
  PrintFindings(after.findings);
  for (const auto& s : after.shown) std::cout << s << "\n";
  status = Code(jwhost::WorstOf(after.findings));
  return WriteFile(a.out, after.bytes) ? status : Code(Status::kFileError);
}

void PrintPlan(const jwhost::Plan& plan) {
  std::cout << "directives:";
  for (const auto* d : plan.directives) std::cout << " " << d->key;
  std::cout << "\n";
  for (const auto* d : plan.directives) {
    std::cout << "  " << d->key;
    if (!d->text.empty() && !d->Is(jwhost::Row::kMenu)) std::cout << " \"" << std::string(jwhost::TrimLeft(d->text)) << "\"";
    std::cout << ": " << jwhost::VerdictText(d->row->verdict) << ": " << d->row->effect << "\n";
  }
  if (!plan.points.empty()) {
    std::cout << "points asked:";
    bool row = false;
    for (const auto& p : plan.points) {
      std::cout << " " << p.number << (p.required ? "" : "?");
      row = row || !p.required;
    }
    std::cout << (row ? "  (?: a point of a row, which may end early)\n" : "\n");
  }
  for (std::size_t k = 0; k < plan.options.size(); ++k)
    std::cout << "option " << k + 1 << ": \"" << plan.options[k].prompt << "\", sent after \""
              << plan.options[k].prefix << "\"\n";
  for (const auto& n : plan.notes) std::cout << "note: " << n << "\n";
}

int Check(const std::vector<std::string>& args) {
  Args a;
  int status = 0;
  if (!ParseArgs(args, a, status)) return status;
  if (!a.out.empty() || a.bat || a.exec || a.svg) return Usage("check takes a batch file and the user's part");
  if (a.files.size() != 1) return Usage("check takes one batch file");
  std::string bytes;
  if (!ReadFile(a.files[0], bytes)) return Code(Status::kFileError);
  const jwhost::BatFile bat = jwhost::ReadBat(bytes);
  std::cout << "batch file: " << (bat.utf8 ? "UTF-8" : "Shift-JIS") << (bat.bom ? " with a byte-order mark" : "")
            << "; memo (its first line): " << bat.memo << "\n";
  std::vector<int> items;
  if (bat.menu.empty()) {
    items.push_back(0);
  } else {
    std::cout << "menu" << (bat.menuTitle.empty() ? "" : " " + bat.menuTitle) << ":";
    for (std::size_t n = 0; n < bat.menu.size(); ++n) std::cout << " " << n + 1 << " " << bat.menu[n] << ";";
    std::cout << "\n";
    if (a.menu > static_cast<int>(bat.menu.size())) return Usage("no menu item " + std::to_string(a.menu));
    for (std::size_t n = 1; n <= bat.menu.size(); ++n)
      if (a.menu == 0 || a.menu == static_cast<int>(n)) items.push_back(static_cast<int>(n));
  }
  Status worst = Status::kDone;
  for (const int item : items) {
    if (item > 0) std::cout << "item " << item << " (" << bat.menu[item - 1] << "):\n";
    const jwhost::Plan plan = jwhost::PlanFor(bat, item);
    PrintPlan(plan);
    jwhost::Findings f = plan.findings;
    std::vector<std::string> notes;
    // The points are the user's part, not the batch file's: check holds them to what is
    // asked only when some are given.
    if (!a.points.empty())
      for (auto& m : jwhost::MissingPoints(plan, jwhost::NumberPoints(plan, a.points))) f.push_back(m);
    else if (!plan.points.empty())
      notes.push_back("the points are the user's: give them to play or host-write (--point X,Y or --points FILE)");
    const auto params = jwhost::Parameters(plan, a.options, notes);
    if (!params.empty()) {
      std::cout << "parameters:";
      for (std::size_t k = 0; k < params.size(); ++k) std::cout << " %" << k + 1 << "=" << params[k];
      std::cout << "\n";
    }
    for (const auto& n : notes) std::cout << "note: " << n << "\n";
    PrintFindings(f);
    worst = jwhost::Worse(worst, jwhost::WorstOf(f));
  }
  if (worst == Status::kDone) std::cout << "the host reads it as written, and jwhost plays all of it\n";
  return Code(worst);
}

int Directives(const std::vector<std::string>& args) {
  if (!args.empty()) return Usage("directives takes no arguments");
  std::cout << "| directive | verdict | what the host does, as jwhost plays it |\n|---|---|---|\n";
  for (const auto& row : jwhost::DirectiveTable())
    std::cout << "| `" << row.family << "` | " << jwhost::VerdictText(row.verdict) << " | "
              << row.effect << " |\n";
  std::cout << "\n| answer line | verdict | what the host does, as jwhost plays it |\n|---|---|---|\n";
  for (const auto& row : jwhost::AnswerTable())
    std::cout << "| `" << row.line << "` | " << jwhost::VerdictText(row.verdict) << " | "
              << row.effect << " |\n";
  return 0;
}

int Play(const std::vector<std::string>& args) {
  Args a;
  int status = 0;
  if (!ParseArgs(args, a, status)) return status;
  if (!a.bat) return Usage("play needs --bat FILE");
  if (a.files.size() != 1) return Usage("play takes the full exchange file");
  if (a.out.empty()) return Usage("play needs -o FILE");
  jwhost::PlayInput in;
  in.bat = *a.bat;
  in.full = a.files[0];
  in.out = a.out;
  in.svg = a.svg;
  in.range = a.range;
  in.points = a.points;
  in.menu = a.menu;
  in.options = a.options;
  in.exec = a.exec;
  return Code(jwhost::Play(in, std::cout, std::cerr));
}

int Render(const std::vector<std::string>& args) {
  Args a;
  jwhost::RenderOptions opt;
  bool widthGiven = false;
  std::string why;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    const bool hasValue = i + 1 < args.size();
    const Took took = TakeArg(args, i, a, why);
    if (took == Took::Error) return Usage(why);
    if (took == Took::Yes) continue;
    if (s == "--title") {
      if (!hasValue) return Usage("--title needs a text");
      opt.title = args[++i];
    } else if (s == "--width") {
      const auto v = hasValue ? ParseInt(args[++i]) : std::nullopt;
      if (!v || *v < 100 || *v > 10000) return Usage("--width needs a number of pixels, 100..10000");
      opt.width = *v;
      opt.maxHeight = *v;
      widthGiven = true;
    } else {
      return Usage("unknown option " + s);
    }
  }
  if (a.files.empty()) return Usage("render needs an exchange file");
  // A whole drawing: an A3 sheet's size at 96 dpi unless a width is given.
  if (!widthGiven && jwhost::IsJwwFile(a.files[0])) opt.width = 1587, opt.maxHeight = 1123;
  if (a.files.size() > 2) return Usage("render takes an exchange file and at most one answer file");
  if (a.out.empty()) return Usage("render needs -o <out.svg>");
  if (a.exec || a.svg) return Usage("--exec and --svg go with play");
  if (a.user && !a.bat)
    return Usage(
        "the user's part (--range, --point, --menu, --option) goes with --bat: the batch "
        "file says what the host passes for it");

  JwwGaibu::TJGdata passed, drawn, rest;
  int status = 0;
  std::string reply;
  if (a.files.size() == 2 && !ReadFile(a.files[1], reply)) return Code(Status::kFileError);
  std::optional<jwhost::After> after;
  if (a.bat) {
    Loaded l;
    jwhost::Drawing drawing;
    jwhost::Written w;
    if (!HostWrites(a, l, drawing, w, status, false)) return status;
    passed.ReadTempText(w.bytes, Platform::CodePage::Cp932);
    // A range passes part of the drawing: the rest is drawn faint around it.
    if (a.range) {
      rest.ReadTempText(w.rest, Platform::CodePage::Cp932);
      opt.rest = &rest;
    }
    if (a.files.size() == 2) {
      after = jwhost::HostRead(drawing, reply, l.plan, l.bat.utf8, l.user);
      PrintFindings(after->findings);
      status = Code(jwhost::WorstOf(after->findings));
    }
  } else {
    std::string bytes;
    // A .jww drawn whole: the contents of its blocks too.
    if (!jwhost::LoadDrawing(a.files[0], bytes, why, {false, true})) {
      std::cerr << "jwhost: " << why << "\n";
      return Code(Status::kFileError);
    }
    passed.ReadTempText(bytes, Platform::CodePage::Cp932);
    if (a.files.size() == 2) {
      // The answer as the host carries it out, every command allowed: control lines
      // ("hd", "h#", "he") are done, not drawn.
      jwhost::Plan any;
      any.reads = ~0u;
      const bool utf8 = jwhost::StartsWith(reply, jwhost::kBom);
      after = jwhost::HostRead(jwhost::ReadDrawing(""), reply, any, utf8, {});
    }
  }
  bool answered = false;
  if (after) {
    const auto& c = after->control;
    answered = !c.untouched && !c.hasError;
    if (answered) drawn.ReadTempText(jwhost::FromUtf8(after->applied, true), Platform::CodePage::Cp932);
    opt.passedErased = c.erase && answered;
    if (c.hasError)
      opt.shown.push_back("error shown: " + c.error + " (nothing drawn) [reported]");
    else if (c.hasMessage && !c.untouched)
      opt.shown.push_back("message shown: " + c.message + " [reported]");
  }
  const std::string svg = jwhost::RenderSvg(passed, answered ? &drawn : nullptr, opt);
  if (a.out == "-") {
    std::cout << svg;
    return std::cout ? status : Code(Status::kFileError);
  }
  return WriteFile(a.out, svg) ? status : Code(Status::kFileError);
}

// t572 through its batch file; the whole drawing (a full exchange file or a .jww) is
// --input, or the folder's JWC_TEMP.TXT, and the user's part is play's.
int RunBat(const std::string& folder, const std::optional<std::string>& input, const Args& a,
           const jwhost::DialogInput& in) {
  const std::string& batPath = *a.bat;
  std::string full, why;
  Loaded l;
  int status = 0;
  if (!LoadBat(batPath, a, l, status)) return status;
  if (!jwhost::StartsT572(l.bat)) {
    std::cerr << "jwhost: run plays t572's own dialog, and " << batPath
              << " does not start t572.exe; for any other transform use\n"
              << "  jwhost play --bat " << batPath << " <full-exchange-file> -o <drawing-after> [--exec PROGRAM]\n";
    return Code(Status::kUsage);
  }
  // t572.exe reads no parameters, and run starts no batch file: typed options only noted.
  std::vector<std::string> notes;
  jwhost::Parameters(l.plan, a.options, notes);
  for (const auto& n : notes) std::cerr << "jwhost: note: " << n << "\n";
  const fs::path dir = jwhost::PathOf(folder);
  const std::string fullPath = input ? *input : jwhost::Utf8Of(dir / "JWC_TEMP.TXT");
  if (!jwhost::LoadDrawing(fullPath, full, why,
                           {(l.plan.writes & jwhost::kPaperUnits) != 0, false})) {
    std::cerr << "jwhost: " << why << "\n";
    return Code(Status::kFileError);
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) {
    std::cerr << "jwhost: no such folder: " << folder << "\n";
    return Code(Status::kFileError);
  }
  const jwhost::HostRun r = jwhost::RunThroughBat(dir, full, l.bat, in, l.user, l.plan.menuItem);
  for (const auto& line : r.report) std::cout << line << "\n";
  for (const auto& p : r.problems) std::cerr << "jwhost: " << p << "\n";
  if (r.status == Status::kDone && r.ran)
    std::cout << "answer in " << jwhost::Utf8Of(dir / "JWC_TEMP.TXT") << "\n";
  return Code(r.status);
}

int Run(const std::vector<std::string>& args) {
  std::optional<std::string> input;
  jwhost::DialogInput in;
  Args a;
  std::string why;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    const bool hasValue = i + 1 < args.size();
    auto listIndex = [&](int last) -> std::optional<int> {
      const auto v = hasValue ? ParseInt(args[++i]) : std::nullopt;
      if (!v || *v < 0 || *v > last) return std::nullopt;
      return v;
    };
    if (s == "--col") {
      if (!(in.col = listIndex(265))) return Usage("--col needs a list index 0..265");
    } else if (s == "--ltp") {
      if (!(in.ltp = listIndex(50))) return Usage("--ltp needs a list index 0..50");
    } else if (s == "--wid") {
      if (!hasValue || !ParseInt(args[i + 1])) return Usage("--wid needs a whole number");
      in.wid = Platform::Utf8ToUtf16(args[++i]);
    } else if (s == "--dst") {
      if (!hasValue || !ParseNumber(args[i + 1])) return Usage("--dst needs a number");
      in.dst = Platform::Utf8ToUtf16(args[++i]);
    } else if (s == "--two") {
      in.twoLines = true;
    } else if (s == "--one") {
      in.twoLines = false;
    } else if (s == "--cancel") {
      in.cancel = true;
    } else if (s == "--input") {
      if (!hasValue) return Usage("--input needs an exchange file or a .jww drawing");
      input = args[++i];
    } else {
      // The batch file, the user's part and the folder, as play takes them.
      const Took took = TakeArg(args, i, a, why);
      if (took == Took::Error) return Usage(why);
      if (took == Took::No) return Usage("unknown option " + s);
    }
  }
  if (!a.out.empty() || a.exec || a.svg) return Usage("-o, --exec and --svg go with play");
  if (a.files.empty()) return Usage("run needs a folder");
  if (a.files.size() > 1) return Usage("run takes one folder");
  const std::optional<std::string> folder = a.files[0];
  if (a.bat) return RunBat(*folder, input, a, in);
  if (a.user)
    return Usage("the user's part (--range, --point, --points, --menu, --option) goes with --bat");
  std::error_code ec;
  const fs::path dir = jwhost::PathOf(*folder);
  if (input) {
    std::string full;
    if (!jwhost::LoadDrawing(*input, full, why)) {
      std::cerr << "jwhost: no such file: " << *input << "\n";
      return Code(Status::kFileError);
    }
    fs::create_directories(dir, ec);
    if (!jwhost::WriteBytes(dir / "JWC_TEMP.TXT", full)) {
      std::cerr << "jwhost: cannot copy " << *input << " into " << *folder << "\n";
      return Code(Status::kFileError);
    }
  }
  if (!fs::is_directory(dir)) {
    std::cerr << "jwhost: no such folder: " << *folder << "\n";
    return Code(Status::kFileError);
  }
  const fs::path exchange = dir / "JWC_TEMP.TXT";
  const std::string exchangeName = jwhost::Utf8Of(exchange);
  if (!fs::exists(exchange))
    std::cerr << "jwhost: note: no " << exchangeName << "; the dialog sees an empty drawing\n";

  const jwhost::DialogOutcome outcome =
      jwhost::RunDialog((fs::absolute(dir) / "t572.exe").u16string(), in);
  for (const auto& m : outcome.messages)
    std::cerr << "jwhost: the dialog says: " << Platform::Utf16ToUtf8(m) << "\n";
  if (in.cancel) {
    std::cout << "cancelled: " << exchangeName << " left as it was\n";
    return 0;
  }
  if (!outcome.confirmed) return Code(Status::kRefused);
  if (!fs::exists(exchange)) {
    std::cerr << "jwhost: the answer could not be written to " << exchangeName << "\n";
    return Code(Status::kFileError);
  }
  std::cout << "answer written to " << exchangeName << "\n";
  return 0;
}

int Main(std::vector<std::string> args) {
  if (args.empty()) return Usage("no command");
  const std::string cmd = args.front();
  args.erase(args.begin());
  if (cmd == "-h" || cmd == "--help" || cmd == "help") {
    std::cout << kHelp;
    return 0;
  }
  if (cmd == "play") return Play(args);
  if (cmd == "render") return Render(args);
  if (cmd == "run") return Run(args);
  if (cmd == "check") return Check(args);
  if (cmd == "directives") return Directives(args);
  if (cmd == "convert") return jwhost::Convert(args);
  if (cmd == "host-write") return HostHalf(args, true);
  if (cmd == "host-read") return HostHalf(args, false);
  return Usage("unknown command " + cmd);
}

}  // namespace

#ifdef _WIN32
// Windows gives the arguments as UTF-16; main's would be in the ANSI code page, which
// cannot hold every file name.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(Platform::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  return Main(std::move(args));
}
#else
int main(int argc, char** argv) {
  return Main(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
