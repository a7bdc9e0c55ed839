// jwhost: a stand-in for the host CAD, for trying a transform without it. The command
// line: each command declares its options (CLI11) and hands them to the host's halves
// (jwhost_exchange), the batch-file reader (jwhost_bat), the whole loop (jwhost_play), the
// host's .jww drawings (jwhost_jww), the drawing (jwhost_svg) and t572's headless dialog
// (jwhost_run).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "tools/jwhost/jwhost_bat.h"
#include "tools/jwhost/jwhost_batch.h"
#include "tools/jwhost/jwhost_drawing.h"
#include "tools/jwhost/jwhost_exchange.h"
#include "tools/jwhost/jwhost_files.h"
#include "tools/jwhost/jwhost_jww.h"
#include "tools/jwhost/jwhost_play.h"
#include "tools/jwhost/jwhost_process.h"
#include "tools/jwhost/jwhost_run.h"
#include "tools/jwhost/jwhost_status.h"
#include "tools/jwhost/jwhost_svg.h"
#include "tools/jwhost/jwhost_text.h"
#include "util/platform.h"

namespace {

namespace fs = std::filesystem;
using jwhost::Code;
using jwhost::Status;

// Help() prints this once for the whole program; CommandHelp adds it only where Command::userPart
// is set. The options it describes are the ones AddUserPart declares, so a change there belongs
// here too.
const char kUserPart[] =
    "  user's part: --range X1,Y1,X2,Y2 (the corners clicked; without it the whole file is\n"
    "      the range), --point X,Y (repeatable, in the order asked: from point 0 when the\n"
    "      batch file asks for #0, else from 1) or --points FILE (one X,Y a line),\n"
    "      --menu N (menu item N: its #:N section, and %1), --option TEXT (repeatable: the\n"
    "      values typed for #c, in the order asked).\n";

// Shown by "jwhost --help" alone; a command's own help ends with a short line that points to it.
// The closing order matters where several things happen in one run or one batch, as the exit
// status can carry just one of them.
const char kExitStatus[] =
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

// A usage error found once the options are read (a menu item the batch file does not
// have, ...): reported as a parse error is, with the command's usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The number has to fill the whole string, so "12x", " 5" and "+5" are refused while "-5" is
// taken. A value too large for int sets r.ec and is refused too, never cut down to fit.
std::optional<int> ParseInt(std::string_view s) {
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Wider than ParseInt: strtod also takes leading blanks and exponents, so "2.5" and "1e1" pass.
// The isfinite test is needed because strtod reads "inf" and "nan" as numbers and turns an
// overflow such as "1e999" into infinity.
std::optional<double> ParseNumber(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // When nothing could be converted, end points back at the start of s, so "abc" fails the same
  // test as a number with something after it, such as "3mm". An empty string would pass that test,
  // hence the check at the top.
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Names the file on stderr itself, so a caller just returns kFileError and adds no message of its
// own.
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

// What the command line gives, for whichever command it names.
struct Args {
  // For play this is not filled by the command line: Play sets it from files once it knows that a
  // single drawing is being played.
  std::string file;                   // the first file: exchange file, batch file, folder...
  std::optional<std::string> answer;  // host-read's and render's answer file
  // Empty when -o was not given, which PlayOne relies on to refuse a play that has neither -o nor
  // --in-place.
  std::string out;
  std::optional<std::string> bat, exec, svg, input;
  std::vector<std::pair<double, double>> points;
  // Without a value the whole file is the range. Whether it was given matters by itself: Render
  // asks for the rest of the drawing only when it was.
  std::optional<jwhost::Range> range;
  // 0 means that --menu was not given; the option itself accepts 1 or more, so the two cannot be
  // mixed up.
  int menu = 0;
  std::vector<std::string> options;
  jwhost::RenderOptions render;
  // Set by --width, so that Render does not put the A3 size over a width the user chose for a
  // .jww.
  bool widthGiven = false;
  jwhost::DialogInput dialog;
  jwhost::JwwAsFullOptions convert;
  bool inPlace = false;  // play: the drawing after replaces the .jww played
  std::vector<std::string> files;     // play: the drawings (and folders of them)
  std::string outDir;                 // play: the folder of the drawings after
  int jobs = 1;                       // play: drawings played at once
  bool overwrite = false;             // play: drawings after may replace files in outDir
  std::optional<std::string> report;  // play: where a batch's jwhost leaves its report
};

// An option whose value take checks and keeps; a value it refuses is a usage error saying
// what the option needs.
template <class Take>
CLI::Option* AddChecked(CLI::App& app, const std::string& name, const std::string& type,
                        const std::string& needs, const std::string& about, Take take) {
  // The callback runs during app.parse, long after this function has returned, so name, needs and
  // take are captured by copy. What take itself refers to, the Args in Main, has to live until the
  // parse is over. The ValidationError is a CLI::ParseError, which Main turns into the command's
  // usage and status 2.
  return app
      .add_option_function<std::string>(
          name,
          [name, needs, take](const std::string& v) {
            if (!take(v)) throw CLI::ValidationError(name + " needs " + needs);
          },
          about)
      ->type_name(type);
}

// A whole number lo..hi.
std::optional<int> Within(const std::string& v, int lo, int hi) {
  // Both ends are allowed: Within("64", 1, 64) gives 64, while "65" and "x" give no value.
  const auto n = ParseInt(v);
  return n && *n >= lo && *n <= hi ? n : std::nullopt;
}

// A name without dashes makes CLI11 treat the option as positional, and positionals are filled in
// the order they are declared. A command that takes two files must therefore add them in the order
// its synopsis shows.
void AddFile(CLI::App& app, const char* name, std::string& to, const char* about) {
  app.add_option(name, to, about)->required()->type_name("");
}

void AddOutput(CLI::App& app, Args& a, const char* about) {
  app.add_option("-o,--output", a.out, about)->required()->type_name("FILE");
}

// Call this before AddUserPart, which looks --bat up in app and reads whether it is required.
void AddBat(CLI::App& app, Args& a, bool required) {
  auto* o = app.add_option("--bat", a.bat, "the batch file: the host reads its directives")
                ->type_name("FILE");
  if (required) o->required();
}

// The user's part: what the user clicks and types in the host. Where --bat is optional,
// the user's part needs it (the batch file says what the host passes for it).
void AddUserPart(CLI::App& app, Args& a, bool options) {
  // Collects the options declared here, so that the loop at the end can tie them all to --bat.
  std::vector<CLI::Option*> part;
  part.push_back(AddChecked(app, "--range", "X1,Y1,X2,Y2", "X1,Y1,X2,Y2",
                            "the corners clicked (without it the whole file is\nthe range)",
                            [&a](const std::string& v) {
                              // Parsed into a local first, so a refused value never leaves a
                              // half-filled range in a.
                              jwhost::Range r;
                              if (!jwhost::ParseRange(v, r)) return false;
                              a.range = r;
                              return true;
                            }));
  // Each --point takes exactly one value, so in "--point 1,2 drawing.txt" the file name stays a
  // positional argument. TakeAll replaces the TakeLast default set in Main, and the callback then
  // gets the values of all the occurrences together, in the order typed.
  auto* point =
      app.add_option_function<std::vector<std::string>>(
             "--point",
             [&a](const std::vector<std::string>& values) {
               for (const auto& v : values) {
                 std::pair<double, double> p;
                 if (!jwhost::ParsePoint(v, p)) throw CLI::ValidationError("--point needs X,Y");
                 a.points.push_back(p);
               }
               // Checked after the loop, when the full number of points is known: 100 pass, 101
               // are a usage error.
               if (a.points.size() > 100) throw CLI::ValidationError("at most 100 points");
             },
             "a point indicated (repeatable, in the order asked:\nfrom point 0 when the batch "
             "file asks for #0, else from 1)")
          ->type_name("X,Y")
          ->expected(1)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // Said before the file is read, whatever the file holds.
  auto* points =
      AddChecked(app, "--points", "FILE", "a file", "the points, one X,Y a line",
                 [&a, point](const std::string& v) {
                   // CLI11 runs this callback once the whole command line has been taken in, so
                   // count() sees a --point that stands after --points as well as one before it.
                   if (point->count() > 0)
                     throw CLI::ValidationError("--point and --points do not go together");
                   std::string text, why;
                   if (!jwhost::ReadBytes(jwhost::PathOf(v), text))
                     throw CLI::ValidationError("cannot read the points file " + v);
                   // The points go straight into a.points, the same list --point fills; the check
                   // above keeps the two sources from mixing.
                   if (!jwhost::ParsePointsFile(text, a.points, why))
                     throw CLI::ValidationError(v + ": " + why);
                   return true;
                 });
  part.push_back(point);
  part.push_back(points);
  part.push_back(AddChecked(app, "--menu", "N", "an item number, 1 or more",
                            "menu item N: its #:N section, and %1", [&a](const std::string& v) {
                              // The lower bound is 1 because 0 in a.menu stands for no item given.
                              const auto n = Within(v, 1, INT_MAX);
                              if (n) a.menu = *n;
                              return n.has_value();
                            }));
  // host-write and host-read pass false: they start no batch file, so there are no parameters for
  // typed values to become.
  if (options)
    part.push_back(app.add_option("--option", a.options,
                                  "a value typed for #c (repeatable, in the order asked;\n\"\" "
                                  "for a blank answer)")
                       ->type_name("TEXT")
                       ->expected(1)
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
  // With a required --bat the tie would add nothing, as CLI11 already reports its absence. The
  // check command has no --bat at all, its batch file being positional; the lookup then gives null
  // and the user's part stands on its own.
  if (auto* bat = app.get_option_no_throw("--bat"); bat && !bat->get_required())
    for (auto* o : part) o->needs(bat);
}
// Prints and nothing more: the exit status comes from WorstOf on the same findings, which the
// callers take separately.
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
// A file that cannot be read gives false with status set, while a menu number that does not fit
// throws UsageError, which Main catches. Callers therefore need to handle only the first case.
bool LoadBat(const std::string& path, const Args& a, Loaded& l, int& status) {
  std::string bytes;
  if (!ReadFile(path, bytes)) {
    status = Code(Status::kFileError);
    return false;
  }
  l.bat = jwhost::ReadBat(bytes);
  int menu = a.menu;
  // Also catches a missing --menu, since menu is then 0. With a menu of 3 items, 0 and 4 both
  // throw, and 1 to 3 go on to PlanFor.
  if (!l.bat.menu.empty() && (menu < 1 || menu > static_cast<int>(l.bat.menu.size())))
    throw UsageError(path + " shows a menu of " + std::to_string(l.bat.menu.size()) +
                     " items: give --menu N");
  // Set back to 0, the number that stands for a batch file without a menu, before the plan is
  // made.
  if (l.bat.menu.empty() && menu != 0) {
    std::cerr << "jwhost: note: --menu " << menu << " is given but the batch file shows no menu: ignored\n";
    menu = 0;
  }
  l.plan = jwhost::PlanFor(l.bat, menu);
  // The plan has to exist first: which numbers the clicked points get, from 0 or from 1, depends
  // on what the batch file asks for.
  l.user = {a.range, jwhost::NumberPoints(l.plan, a.points)};
  return true;
}

// The host's side before the run: the batch file's findings (misread: 4, not modelled: 5,
// nothing written), and the file the host writes from the drawing.
bool HostWrites(const Args& a, Loaded& l, jwhost::Drawing& drawing, jwhost::Written& w,
                int& status, bool quiet, bool withRest = false) {
  // The steps run from cheap to final: batch file, drawing, the plan's findings, then the write
  // into memory. Nothing reaches the disk here, so a false return leaves the files as they were,
  // and the caller returns status unchanged.
  if (!LoadBat(*a.bat, a, l, status)) return false;
  std::string bytes, why;
  // The drawing is loaded in paper units when the plan says the batch file asks for them. The
  // second flag, for the contents of blocks, stays off here; Render turns it on for a .jww drawn
  // whole.
  if (!jwhost::LoadDrawing(a.file, bytes, why,
                           {(l.plan.writes & jwhost::kPaperUnits) != 0, false})) {
    std::cerr << "jwhost: " << why << "\n";
    status = Code(Status::kFileError);
    return false;
  }
  drawing = jwhost::ReadDrawing(bytes);
  // A copy, used just to find out what is missing. A point that the drawing already holds counts
  // as given, and its {0, 0} is a mere placeholder: HostWrite below gets l.user, where it does not
  // appear.
  jwhost::Points given = l.user.points;
  for (const auto& it : drawing.items)
    if (it.kind == jwhost::Item::kPoint) given[it.point] = {0, 0};
  jwhost::Findings findings = l.plan.findings;
  for (auto& f : jwhost::MissingPoints(l.plan, given)) findings.push_back(f);
  PrintFindings(findings);
  // The plan's findings are judged before HostWrite, so a batch file that would be misread or is
  // not modelled never gets as far as an exchange file.
  status = Code(jwhost::WorstOf(findings));
  if (status != 0) return false;
  w = jwhost::HostWrite(drawing, l.plan, l.bat.utf8, l.user, withRest);
  PrintFindings(w.findings);
  // Findings of the write itself end the run whatever they are, with the worst of them as the
  // status.
  if (!w.findings.empty()) {
    status = Code(jwhost::WorstOf(w.findings));
    return false;
  }
  // quiet drops the notes alone; the findings above are printed in either case, because they
  // explain a status other than 0.
  if (!quiet) {
    for (const auto& n : l.plan.notes) std::cerr << "jwhost: note: " << n << "\n";
    for (const auto& n : w.notes) std::cerr << "jwhost: host: " << n << "\n";
  }
  return true;
}

// host-write and host-read share this. Both play the host's write: host-write keeps its bytes,
// host-read drops them and wants the drawing, the plan and the user's part that come with it.
// Nothing is stored between the two commands, so host-read has to be given the user's part again.
int HostHalf(const Args& a, bool before) {
  int status = 0;
  Loaded l;
  jwhost::Drawing drawing;
  jwhost::Written w;
  // host-read says only what the host does with the answer.
  if (!HostWrites(a, l, drawing, w, status, !before)) return status;
  // A failed write takes the place of the status so far, here and at the end of the function.
  if (before) return WriteFile(a.out, w.bytes) ? status : Code(Status::kFileError);
  std::string answer;
  if (!ReadFile(*a.answer, answer)) return Code(Status::kFileError);
  // Needs the drawing as it was before the run, because the result is the whole drawing after the
  // answer and not the answer alone.
  const jwhost::After after = jwhost::HostRead(drawing, answer, l.plan, l.bat.utf8, l.user);
  for (const auto& n : after.notes) std::cerr << "jwhost: host: " << n << "\n";
  PrintFindings(after.findings);
  for (const auto& s : after.shown) std::cout << s << "\n";
  // Findings about the answer do not stop the output: the drawing after is still written, and the
  // status tells that something in it was misread or not played.
  status = Code(jwhost::WorstOf(after.findings));
  return WriteFile(a.out, after.bytes) ? status : Code(Status::kFileError);
}

// Goes to stdout, being what check was asked for; the findings go to stderr through PrintFindings.
void PrintPlan(const jwhost::Plan& plan) {
  std::cout << "directives:";
  for (const auto* d : plan.directives) std::cout << " " << d->key;
  std::cout << "\n";
  for (const auto* d : plan.directives) {
    std::cout << "  " << d->key;
    // The menu's own text is left out, since Check has already listed the title and the items.
    if (!d->text.empty() && !d->Is(jwhost::Row::kMenu)) std::cout << " \"" << std::string(jwhost::TrimLeft(d->text)) << "\"";
    std::cout << ": " << jwhost::VerdictText(d->row->verdict) << ": " << d->row->effect << "\n";
  }
  if (!plan.points.empty()) {
    std::cout << "points asked:";
    // Becomes true once an optional point is seen and decides whether the "?" is explained. A
    // required point 1 and an optional point 2 print as " 1 2?" with the explanation after them.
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

// Unlike LoadBat, this does not insist on a menu item: a menu without --menu has each of its items
// checked in turn. That is why it reads the file itself and makes one plan per item.
int Check(const Args& a) {
  std::string bytes;
  if (!ReadFile(a.file, bytes)) return Code(Status::kFileError);
  const jwhost::BatFile bat = jwhost::ReadBat(bytes);
  // Only a number past the end is an error here; 0 passes and means all the items.
  if (!bat.menu.empty() && a.menu > static_cast<int>(bat.menu.size()))
    throw UsageError("no menu item " + std::to_string(a.menu));
  std::cout << "batch file: " << (bat.utf8 ? "UTF-8" : "Shift-JIS") << (bat.bom ? " with a byte-order mark" : "")
            << "; memo (its first line): " << bat.memo << "\n";
  std::vector<int> items;
  // A file without a menu is checked once, as item 0, and the heading with the item's name is then
  // skipped.
  if (bat.menu.empty()) {
    items.push_back(0);
  } else {
    std::cout << "menu" << (bat.menuTitle.empty() ? "" : " " + bat.menuTitle) << ":";
    for (std::size_t n = 0; n < bat.menu.size(); ++n) std::cout << " " << n + 1 << " " << bat.menu[n] << ";";
    std::cout << "\n";
    for (std::size_t n = 1; n <= bat.menu.size(); ++n)
      if (a.menu == 0 || a.menu == static_cast<int>(n)) items.push_back(static_cast<int>(n));
  }
  Status worst = Status::kDone;
  for (const int item : items) {
    // Items count from 1 as the user sees them, the vector from 0.
    if (item > 0) std::cout << "item " << item << " (" << bat.menu[item - 1] << "):\n";
    const jwhost::Plan plan = jwhost::PlanFor(bat, item);
    PrintPlan(plan);
    // A copy, because the points missing for this item are added to it below.
    jwhost::Findings f = plan.findings;
    std::vector<std::string> notes;
    // The points are the user's part, not the batch file's: check holds them to what is
    // asked only when some are given.
    if (!a.points.empty())
      for (auto& m : jwhost::MissingPoints(plan, jwhost::NumberPoints(plan, a.points))) f.push_back(m);
    else if (!plan.points.empty())
      notes.push_back("the points are the user's: give them to play or host-write (--point X,Y or --points FILE)");
    // Adds to notes as well as returning the parameters, so it has to come before the loop that
    // prints the notes.
    const auto params = jwhost::Parameters(plan, a.options, notes);
    if (!params.empty()) {
      std::cout << "parameters:";
      for (std::size_t k = 0; k < params.size(); ++k) std::cout << " %" << k + 1 << "=" << params[k];
      std::cout << "\n";
    }
    for (const auto& n : notes) std::cout << "note: " << n << "\n";
    PrintFindings(f);
    // Kept over all the items: if item 1 is clean and item 2 asks for something not modelled, the
    // exit status is 5 and the closing line is not printed.
    worst = jwhost::Worse(worst, jwhost::WorstOf(f));
  }
  if (worst == Status::kDone) std::cout << "the host reads it as written, and jwhost plays all of it\n";
  return Code(worst);
}

// Prints two Markdown tables built from DirectiveTable and AnswerTable, so the listing follows
// those tables without any text to keep in step here. The Args parameter is there to fit
// Command::run.
int Directives(const Args&) {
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

// One drawing played; what came of it in report.
Status PlayOne(const Args& a, jwhost::PlayReport& report) {
  // Says why on stderr and also keeps it in report, so that the reason reaches the line Play
  // writes for --batch-report. The refusals all come before jwhost::Play, hence before any
  // transform is started.
  const auto refuse = [&](const std::string& why) {
    std::cerr << "jwhost: " << why << "\n";
    report.reason = why;
    return Status::kUsage;
  };
  if (a.inPlace) {
    if (!jwhost::IsJwwFile(a.file))
      return refuse("--in-place needs a .jww drawing; " + a.file + " is not one");
    // With an error_code the test does not throw; an error simply reads as "does not exist".
    std::error_code ec;
    if (std::filesystem::exists(jwhost::PathOf(a.file + ".bak"), ec))
      return refuse("--in-place keeps the drawing as " + a.file +
                    ".bak, which exists: move it away first");
  } else if (a.out.empty()) {
    return refuse("play needs -o FILE (or --in-place for a .jww)");
  }
  // A .jww after keeps the untouched part of a .jww before, and never replaces it unasked.
  if (!a.inPlace && jwhost::IsJwwName(a.out)) {
    // Tested on the drawing played because the .jww after is built from it: an exchange file has
    // no untouched .jww part to carry over.
    if (!jwhost::IsJwwFile(a.file))
      return refuse("a .jww drawing after (-o " + a.out +
                    ") needs a .jww drawing to start from, whose untouched part it keeps; " +
                    a.file + " is not one");
    std::error_code ec;
    // Compares the files and not their spelling, so "./a.jww" and "a.jww", or two links to one
    // file, count as the same. When -o does not exist yet the call gives false, and the play goes
    // on.
    if (std::filesystem::equivalent(jwhost::PathOf(a.out), jwhost::PathOf(a.file), ec))
      return refuse("-o " + a.out +
                    " is the drawing played: the input is never overwritten; write the drawing "
                    "after to another file");
  }
  jwhost::PlayInput in;
  in.bat = *a.bat;
  in.full = a.file;
  // In place, the drawing played is its own output; the check for an existing .bak above has
  // already been made by then.
  in.out = a.inPlace ? a.file : a.out;
  in.inPlace = a.inPlace;
  in.svg = a.svg;
  in.range = a.range;
  in.points = a.points;
  in.menu = a.menu;
  in.options = a.options;
  in.exec = a.exec;
  return jwhost::Play(in, std::cout, std::cerr, &report);
}

// With --out-dir the drawings are left to PlayBatch; without it a single one is played here, in
// this process.
int Play(const Args& given) {
  Args a = given;
  if (!a.outDir.empty()) {
    // b.play holds just what the drawings have in common. The input and output names differ for
    // each and are not set here, and there is no svg because --svg excludes --out-dir.
    jwhost::BatchInput b;
    b.play.bat = *a.bat;
    b.play.range = a.range;
    b.play.points = a.points;
    b.play.menu = a.menu;
    b.play.options = a.options;
    b.play.exec = a.exec;
    b.drawings = a.files;
    b.outDir = a.outDir;
    b.jobs = a.jobs;
    b.overwrite = a.overwrite;
    // Each drawing of a batch is played by a separate jwhost process, so the path of this program
    // is needed to start them; without it the batch cannot begin.
    b.self = jwhost::SelfPath();
    if (b.self.empty()) {
      std::cerr << "jwhost: cannot tell where jwhost itself is, to play each drawing\n";
      return Code(Status::kFileError);
    }
    return Code(jwhost::PlayBatch(b, std::cout, std::cerr));
  }
  // "play a.jww b.jww -o c.jww" ends here with status 2: one output name cannot serve two
  // drawings.
  if (a.files.size() > 1)
    throw UsageError("several drawings: give --out-dir DIR for their drawings after "
                     "(-o names one)");
  // There is a first element, because the positional argument is declared required.
  a.file = a.files.front();
  jwhost::PlayReport report;
  const Status status = PlayOne(a, report);
  // Written whatever the status, so that a refusal is reported with its reason as well. Failing to
  // write the report is mentioned on stderr but leaves the exit status of the play as it is.
  if (a.report &&
      !jwhost::WriteBytes(jwhost::PathOf(*a.report), jwhost::ReportLine(status, report)))
    std::cerr << "jwhost: cannot write " << *a.report << "\n";
  return Code(status);
}

// Without --bat the exchange file is taken as what the host passed. With --bat it is the full
// drawing, and HostWrites first works out what the host would pass from it. Both ways end with
// passed, and with drawn when the answer draws, and a single call to RenderSvg.
int Render(const Args& a) {
  jwhost::RenderOptions opt = a.render;
  std::string why;
  // A whole drawing: an A3 sheet's size at 96 dpi unless a width is given.
  if (!a.widthGiven && jwhost::IsJwwFile(a.file)) opt.width = 1587, opt.maxHeight = 1123;

  // rest is declared out here, not in the block that fills it, because opt.rest points to it until
  // RenderSvg has run.
  JwwGaibu::TJGdata passed, drawn, rest;
  int status = 0;
  std::string reply;
  // Read before the host's side is played, so an answer file that cannot be read ends the command
  // first.
  if (a.answer && !ReadFile(*a.answer, reply)) return Code(Status::kFileError);
  std::optional<jwhost::After> after;
  if (a.bat) {
    Loaded l;
    jwhost::Drawing drawing;
    jwhost::Written w;
    // The rest of the drawing is asked for only when there is a range; otherwise the whole drawing
    // is passed and nothing is left around it.
    if (!HostWrites(a, l, drawing, w, status, false, a.range.has_value())) return status;
    passed.ReadTempText(w.bytes, Platform::CodePage::Cp932);
    // A range passes part of the drawing: the rest is drawn faint around it.
    if (a.range) {
      rest.ReadTempText(w.rest, Platform::CodePage::Cp932);
      opt.rest = &rest;
    }
    if (a.answer) {
      after = jwhost::HostRead(drawing, reply, l.plan, l.bat.utf8, l.user);
      PrintFindings(after->findings);
      // HostWrites returned true with status 0, so nothing is lost by the assignment. The picture
      // is still drawn when the answer has findings.
      status = Code(jwhost::WorstOf(after->findings));
    }
  } else {
    std::string bytes;
    // A .jww drawn whole: the contents of its blocks too.
    if (!jwhost::LoadDrawing(a.file, bytes, why, {false, true})) {
      std::cerr << "jwhost: " << why << "\n";
      return Code(Status::kFileError);
    }
    passed.ReadTempText(bytes, Platform::CodePage::Cp932);
    if (a.answer) {
      // The answer as the host carries it out, every command allowed: control lines
      // ("hd", "h#", "he") are done, not drawn.
      jwhost::Plan any;
      // All bits set: with no batch file there is no plan to say which parts of the answer the
      // host would read.
      any.reads = ~0u;
      // There is no batch file to give the encoding either, so a byte-order mark at the start of
      // the answer decides it.
      const bool utf8 = jwhost::StartsWith(reply, jwhost::kBom);
      // The drawing before can be empty, since what is used afterwards is the answer as applied
      // and its control lines, not the full drawing after.
      after = jwhost::HostRead(jwhost::ReadDrawing(""), reply, any, utf8, {});
    }
  }
  bool answered = false;
  if (after) {
    const auto& c = after->control;
    // An answer that leaves the drawing untouched or reports an error draws nothing. RenderSvg
    // then gets a null pointer and shows just what was passed.
    answered = !c.untouched && !c.hasError;
    // applied is UTF-8 while ReadTempText is told to read code page 932, so the text is converted
    // first.
    if (answered) drawn.ReadTempText(jwhost::FromUtf8(after->applied, true), Platform::CodePage::Cp932);
    // The erase counts only if the answer is carried out: with an error the passed entities are
    // still there and must not be shown as erased.
    opt.passedErased = c.erase && answered;
    // An error wins over a message, so the legend gets one line at most from here.
    if (c.hasError)
      opt.shown.push_back("error shown: " + c.error + " (nothing drawn) [reported]");
    else if (c.hasMessage && !c.untouched)
      opt.shown.push_back("message shown: " + c.message + " [reported]");
  }
  const std::string svg = jwhost::RenderSvg(passed, answered ? &drawn : nullptr, opt);
  // The SVG has stdout to itself in this case: the notes and findings of this command go to stderr
  // and cannot end up inside the picture.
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
  // The checks go from the batch file to the drawing to the folder, and RunThroughBat is reached
  // only when all three are usable.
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
  // Called for the notes it adds; the parameters it returns are not needed.
  jwhost::Parameters(l.plan, a.options, notes);
  for (const auto& n : notes) std::cerr << "jwhost: note: " << n << "\n";
  const fs::path dir = jwhost::PathOf(folder);
  // Without --input the folder's JWC_TEMP.TXT is the whole drawing. It is read into full before
  // the run, since the answer ends up in the same file.
  const std::string fullPath = input ? *input : jwhost::Utf8Of(dir / "JWC_TEMP.TXT");
  if (!jwhost::LoadDrawing(fullPath, full, why,
                           {(l.plan.writes & jwhost::kPaperUnits) != 0, false})) {
    std::cerr << "jwhost: " << why << "\n";
    return Code(Status::kFileError);
  }
  std::error_code ec;
  // Made only after the drawing was loaded, so a wrong --input leaves no empty folder behind. The
  // error code is not looked at: the is_directory test that follows is what decides, and it also
  // covers a folder that was already there.
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) {
    std::cerr << "jwhost: no such folder: " << folder << "\n";
    return Code(Status::kFileError);
  }
  const jwhost::HostRun r = jwhost::RunThroughBat(dir, full, l.bat, in, l.user, l.plan.menuItem);
  for (const auto& line : r.report) std::cout << line << "\n";
  for (const auto& p : r.problems) std::cerr << "jwhost: " << p << "\n";
  // kDone alone does not mean there is an answer to look at; r.ran has to be true as well.
  if (r.status == Status::kDone && r.ran)
    std::cout << "answer in " << jwhost::Utf8Of(dir / "JWC_TEMP.TXT") << "\n";
  return Code(r.status);
}

// Without --bat no host is played: the dialog works directly on the folder's JWC_TEMP.TXT, which
// --input replaces first.
int Run(const Args& a) {
  const std::optional<std::string>& input = a.input;
  const jwhost::DialogInput& in = a.dialog;
  const std::string& folder = a.file;
  if (a.bat) return RunBat(folder, input, a, in);
  std::string why;
  std::error_code ec;
  const fs::path dir = jwhost::PathOf(folder);
  if (input) {
    std::string full;
    // Loaded and written out rather than copied as a file, so a .jww given as --input becomes
    // exchange text.
    if (!jwhost::LoadDrawing(*input, full, why)) {
      std::cerr << "jwhost: no such file: " << *input << "\n";
      return Code(Status::kFileError);
    }
    fs::create_directories(dir, ec);
    if (!jwhost::WriteBytes(dir / "JWC_TEMP.TXT", full)) {
      std::cerr << "jwhost: cannot copy " << *input << " into " << folder << "\n";
      return Code(Status::kFileError);
    }
  }
  if (!fs::is_directory(dir)) {
    std::cerr << "jwhost: no such folder: " << folder << "\n";
    return Code(Status::kFileError);
  }
  const fs::path exchange = dir / "JWC_TEMP.TXT";
  const std::string exchangeName = jwhost::Utf8Of(exchange);
  // A note and not an error: the dialog can run without the file, which is looked for again after
  // OK.
  if (!fs::exists(exchange))
    std::cerr << "jwhost: note: no " << exchangeName << "; the dialog sees an empty drawing\n";

  // This path is the only thing passed that tells the dialog which folder to work in. It is made
  // absolute, so it does not depend on the current folder.
  const jwhost::DialogOutcome outcome =
      jwhost::RunDialog((fs::absolute(dir) / "t572.exe").u16string(), in);
  for (const auto& m : outcome.messages)
    std::cerr << "jwhost: the dialog says: " << Platform::Utf16ToUtf8(m) << "\n";
  // Tested before confirmed, so that a cancel the user asked for ends with 0 and is not taken for
  // a refusal.
  if (in.cancel) {
    std::cout << "cancelled: " << exchangeName << " left as it was\n";
    return 0;
  }
  // The dialog's messages, printed above, say why it refused; the status is 3.
  if (!outcome.confirmed) return Code(Status::kRefused);
  // A confirmed dialog does not prove that a file was written. This catches the case where there
  // was none before and there is still none.
  if (!fs::exists(exchange)) {
    std::cerr << "jwhost: the answer could not be written to " << exchangeName << "\n";
    return Code(Status::kFileError);
  }
  std::cout << "answer written to " << exchangeName << "\n";
  return 0;
}

// The commands: how each is called and what it does (both helps show it), the options it
// declares, and what it runs once they are read.
struct Command {
  // What Main compares with the first argument; it has to match exactly.
  const char* name;
  // Breaks are plain newlines; Describe adds the indent, so none belongs in the text.
  const char* synopsis;  // after "jwhost NAME "; further lines aligned under the first
  const char* about;     // what it does, a line at a time
  bool userPart;         // "user's part" in the synopsis stands for the options below
  // Plain function pointers, so the lambdas in the table capture nothing and get the Args to fill
  // as a parameter. The options keep references into that Args, which must outlive the parse.
  void (*declare)(CLI::App&, Args&);
  // Called after a complete parse with no arguments left over; returns the exit status and may
  // throw UsageError.
  int (*run)(const Args&);
};

// The table below needs these names, and HostWrite, HostRead and Convert are defined only after
// it.
int Play(const Args& a);
int HostWrite(const Args& a);
int HostRead(const Args& a);
int Check(const Args& a);
int Directives(const Args& a);
int Convert(const Args& a);
int Render(const Args& a);
int Run(const Args& a);

// The one list of commands: Main looks names up in it and Help prints it in this order. A new
// command needs an entry here and no other registration.
const Command kCommands[] = {
    {"play",
     "--bat FILE <full-exchange-file or .jww> (-o <drawing-after> | --in-place)\n[--range "
     "X1,Y1,X2,Y2]\n"
     "[--point X,Y]... [--points FILE] [--menu N] [--option TEXT]...\n"
     "[--exec PROGRAM] [--svg FILE]\n"
     "--bat FILE <drawing or folder>... --out-dir DIR [-j N] [--overwrite]\n"
     "[--range X1,Y1,X2,Y2] [--point X,Y]... [--menu N] [--option TEXT]...\n"
     "[--exec PROGRAM]",
     "The whole host loop for any transform: writes JWC_TEMP.TXT as the host would (in\n"
     "the batch file's folder with #cd, else in the current folder), runs the transform,\n"
     "reads the answer as the host would and writes the drawing after it; follows an\n"
     "answer's \"hr\" or \"h/NAME\" (at most 8 rounds). What the user is shown goes to\n"
     "stdout. The batch file runs through cmd on Windows and through Wine's cmd\n"
     "elsewhere (cmd /s /c %JWHOST_RUN%, the batch file and its parameters in that\n"
     "variable, so that cmd reads none of their characters as its own); --exec PROGRAM\n"
     "runs PROGRAM (a native build of the transform) in the folder in its place, with\n"
     "the same parameters, one argument each. A parameter reaches the batch file bare,\n"
     "or quoted (\"a b\") when it holds a blank or one of , ; = & | < > ( ) ^; one\n"
     "holding \" is refused, and under Wine one holding % too (Wine's cmd expands it\n"
     "again). After the run JWC_TEMP.TXT is watched for up to 3 s while a program the\n"
     "transform started still runs. --svg draws what was passed and what the host\n"
     "draws; with --range also the rest of the drawing, faint beneath them, as\n"
     "render draws it. An output NAME.jww (from a .jww drawing, one round) is the\n"
     "drawing itself with the passed entities an \"hd\" erased taken out and the\n"
     "answer's entities appended, blocks by a definition's name (each untouched\n"
     "entity keeps its bytes; what the .jww cannot hold is not carried over and is\n"
     "named, exit status 1); it is written to a temporary file beside it, read back\n"
     "and compared, then renamed; -o naming the drawing played is refused.\n"
     "--in-place (in place of -o) replaces the .jww played so, after copying it to\n"
     "NAME.jww.bak (refused when that exists; removed again when the write fails),\n"
     "unless the answer erases and draws nothing: then it stays as it was.\n"
     "--out-dir DIR plays every drawing given (a folder: its .jww files, sorted by\n"
     "name; its subfolders are not entered) with the same user's part, and writes\n"
     "each drawing after into DIR (made when missing) under the drawing's own name:\n"
     "a .jww gives a .jww, an exchange file an exchange file. Each is played by a\n"
     "jwhost of its own in a fresh copy of the batch file's folder (the transform\n"
     "writes JWC_TEMP.TXT there; the drawings and DIR are not copied; removed after),\n"
     "so drawings do not see each other's files and the batch file's folder stays as\n"
     "it was; -j N plays N at once (1..64; the files are the same as one at a time).\n"
     "Refused before anything runs (status 2): two drawings of one name (in any\n"
     "case), a drawing after that would replace a drawing played, a file of that name\n"
     "in DIR (unless --overwrite); and DIR not writable (status 1). A line on stdout\n"
     "as each drawing ends, then a table in input order: played (what was erased and\n"
     "added), answered nothing (status 0 with nothing erased or drawn, or 8 from a\n"
     "transform that ended with 0), failed (with the reason). A failure does not stop\n"
     "the others. The exit status is the first of the drawings' statuses in the order\n"
     "below (0 when all are 0).\n",
     false,
     [](CLI::App& app, Args& a) {
       // First, so that AddUserPart below finds --bat and sees that it is required.
       AddBat(app, a, true);
       // Takes any number of files, because a batch needs it; Play refuses more than one when
       // --out-dir is missing.
       app.add_option("full-exchange-file", a.files,
                      "the whole drawing (or a .jww); with --out-dir, drawings\nand folders of "
                      ".jww drawings")
           ->required()
           ->type_name("");
       // Not marked required, since --in-place or --out-dir may stand in its place. The exclusions
       // below rule out two of the three together, and PlayOne refuses when there is none.
       auto* out = app.add_option("-o,--output", a.out,
                                  "the drawing after: a .jww (from a .jww) or a full exchange file")
                       ->type_name("FILE");
       auto* inPlace =
           app.add_flag("--in-place", a.inPlace, "replaces the .jww played, kept as NAME.jww.bak")
               ->excludes(out);
       auto* dir = app.add_option("--out-dir", a.outDir,
                                  "plays each drawing given, writing each drawing after\n"
                                  "there under the drawing's name")
                       ->type_name("DIR")
                       ->excludes(out)
                       ->excludes(inPlace);
       AddChecked(app, "-j,--jobs", "N", "a number of drawings, 1..64",
                  "with --out-dir: N drawings played at once",
                  [&a](const std::string& v) {
                    // The default of 1 in Args stays when the option is not given.
                    const auto n = Within(v, 1, 64);
                    if (n) a.jobs = *n;
                    return n.has_value();
                  })
           ->needs(dir);
       // needs(dir) makes it a usage error without --out-dir, where it would have no effect.
       app.add_flag("--overwrite", a.overwrite,
                    "with --out-dir: drawings after replace files there")
           ->needs(dir);
       // How a batch's jwhost hands back what came of its drawing: not for users.
       app.add_option("--batch-report", a.report)->group("");
       AddUserPart(app, a, true);
       app.add_option("--exec", a.exec, "runs PROGRAM in the batch file's place")
           ->type_name("PROGRAM");
       app.add_option("--svg", a.svg, "draws the drawing before and after")
           ->type_name("FILE")
           ->excludes(dir);
     },
     Play},
    {"host-write", "--bat FILE <full-exchange-file> -o <JWC_TEMP.TXT> [user's part]",
     "The host's half before the run: what it writes into JWC_TEMP.TXT for this batch\n"
     "file, so that the batch file itself can be run next.\n",
     true,
     [](CLI::App& app, Args& a) {
       AddBat(app, a, true);
       AddFile(app, "full-exchange-file", a.file, "the whole drawing (or a .jww)");
       AddOutput(app, a, "the file the host writes (JWC_TEMP.TXT)");
       // False leaves --option out: this command prepares the file and passes no parameters.
       AddUserPart(app, a, false);
     },
     HostWrite},
    {"host-read",
     "--bat FILE <full-exchange-file> <answer-file> -o <drawing-after>\n"
     "[user's part]",
     "The host's half after the run: the drawing after it, as a full exchange file.\n", true,
     [](CLI::App& app, Args& a) {
       AddBat(app, a, true);
       AddFile(app, "full-exchange-file", a.file, "the whole drawing (or a .jww)");
       app.add_option("answer-file", a.answer, "JWC_TEMP.TXT as the transform left it")
           ->required()
           ->type_name("");
       AddOutput(app, a, "the drawing after, as a full exchange file");
       AddUserPart(app, a, false);
     },
     HostRead},
    {"check", "<batch-file> [user's part]",
     "The directives the host reads (per menu item), what jwhost does for each, what\n"
     "the host would misread and what jwhost does not model.\n",
     true,
     [](CLI::App& app, Args& a) {
       // The batch file is positional here, so the points and the menu item can be given without
       // any --bat.
       AddFile(app, "batch-file", a.file, "the batch file");
       AddUserPart(app, a, true);
     },
     Check},
    {"directives", "",
     "The directive table and the answer's lines: every one, modelled, [reported] or\n"
     "not modelled.\n",
     false, [](CLI::App&, Args&) {}, Directives},
    {"convert", "<drawing.jww> -o <full.txt> [--bz] [--utf8]",
     "Reads the host's own drawing file and writes it as the full exchange file the\n"
     "host would write from it (every section; --bz: paper units; --utf8: UTF-8).\n"
     "An entity with a number that is not finite (NaN, infinite, or too large once\n"
     "scaled) is left out and named by its offset on stderr; the file is written\n"
     "without it and the exit status is 1. Wherever a full exchange file is taken, a\n"
     ".jww drawing may be given instead.\n",
     false,
     [](CLI::App& app, Args& a) {
       AddFile(app, "drawing.jww", a.file, "the host's drawing");
       AddOutput(app, a, "the full exchange file (\"-\": stdout)");
       app.add_flag("--bz", a.convert.paperUnits, "paper units, with \"bz\"");
       app.add_flag("--utf8", a.convert.utf8, "UTF-8 with a byte-order mark (else Shift-JIS)");
     },
     Convert},
    {"render",
     "<exchange-file> [answer-file] -o <out.svg> [--bat FILE [user's part]]\n"
     "[--title TEXT] [--width PX]",
     "Draws what the host passed and, given the answer, what the host would draw from\n"
     "it. With --bat the exchange file is the full one and the user's part may be\n"
     "given; with --range the rest of the drawing is drawn faint beneath, and the view\n"
     "frames what was passed and the answer with room around them for at least 200\n"
     "entities of the rest (a small drawing is shown whole). Each layer group is drawn\n"
     "in its own scale, in the current group's units. \"-o -\" writes to stdout.\n",
     true,
     [](CLI::App& app, Args& a) {
       AddFile(app, "exchange-file", a.file,
               "what the host passed (with --bat: the whole drawing)");
       app.add_option("answer-file", a.answer, "the transform's answer")->type_name("");
       AddOutput(app, a, "the SVG drawing (\"-\": stdout)");
       // Added before the user's part, which then finds --bat optional and makes --range, --point
       // and the others require it.
       AddBat(app, a, false);
       AddUserPart(app, a, true);
       app.add_option("--title", a.render.title, "the legend's first line")->type_name("TEXT");
       AddChecked(app, "--width", "PX", "a number of pixels, 100..10000", "the picture's width",
                  [&a](const std::string& v) {
                    const auto n = Within(v, 100, 10000);
                    // One number bounds both directions: --width 800 sets the width and the
                    // greatest height to 800. widthGiven is set in the same statement, so a
                    // refused value changes none of the three.
                    if (n) a.render.width = a.render.maxHeight = *n, a.widthGiven = true;
                    return n.has_value();
                  });
     },
     Render},
    {"run",
     "<folder> [--bat FILE [user's part]] [--input FILE] [--col N] [--ltp N]\n"
     "[--wid N] [--one | --two] [--dst X] [--cancel]",
     "t572's own dialog, headless (no other transform: use play): runs it on\n"
     "<folder>/JWC_TEMP.TXT (copied from --input), enters the values given, presses OK\n"
     "or Cancel. --col 0..265, --ltp 0..50 (list indexes, 0 the host's current),\n"
     "--wid in 1/100 mm, --dst in paper mm. With --bat (a batch file starting\n"
     "t572.exe) the host's side is played too: --input (or the folder's JWC_TEMP.TXT)\n"
     "is the whole drawing, a full exchange file or a .jww, the host writes what the\n"
     "user's part selects (--range, --point, --points, --menu), and the width typed\n"
     "must reach the drawing.\n",
     true,
     [](CLI::App& app, Args& a) {
       AddFile(app, "folder", a.file, "the folder of t572.exe and JWC_TEMP.TXT");
       AddBat(app, a, false);
       AddUserPart(app, a, true);
       app.add_option("--input", a.input, "the drawing: an exchange file or a .jww drawing")
           ->type_name("FILE");
       // The lambdas below hold this reference into a, which Main keeps alive through the parse
       // and the run.
       auto& in = a.dialog;
       // The result is stored even when it is empty, but a refused value ends the parse, so Run
       // never sees it.
       AddChecked(app, "--col", "N", "a list index 0..265", "the line colour's list index",
                  [&in](const std::string& v) { return (in.col = Within(v, 0, 265)).has_value(); });
       AddChecked(app, "--ltp", "N", "a list index 0..50", "the line type's list index",
                  [&in](const std::string& v) { return (in.ltp = Within(v, 0, 50)).has_value(); });
       AddChecked(app, "--wid", "N", "a whole number", "the width typed, in 1/100 mm",
                  [&in](const std::string& v) {
                    // The number is only checked; the dialog gets the text as it was typed, so
                    // "007" is entered as "007".
                    if (!ParseInt(v)) return false;
                    in.wid = Platform::Utf8ToUtf16(v);
                    return true;
                  });
       AddChecked(app, "--dst", "X", "a number", "the spacing typed, in paper mm",
                  [&in](const std::string& v) {
                    // Checked as a number and kept as text, like --wid, but a fraction such as
                    // "2.5" is allowed.
                    if (!ParseNumber(v)) return false;
                    in.dst = Platform::Utf8ToUtf16(v);
                    return true;
                  });
       // The last of --one and --two given counts: each is taken as it comes.
       app.add_flag_callback("--one", [&in] { in.twoLines = false; }, "one line per pair")
           ->trigger_on_parse();
       // Without trigger_on_parse the callbacks would run after the parse in the order they are
       // declared, and --two would win over --one wherever each stood.
       app.add_flag_callback("--two", [&in] { in.twoLines = true; }, "two lines per pair")
           ->trigger_on_parse();
       app.add_flag("--cancel", in.cancel, "presses Cancel instead of OK");
     },
     Run},
};

int HostWrite(const Args& a) {
  return HostHalf(a, true);
}

int HostRead(const Args& a) {
  return HostHalf(a, false);
}

int Convert(const Args& a) {
  return jwhost::Convert(a.file, a.out, a.convert);
}

// "  jwhost NAME SYNOPSIS" and what it does, as both helps show it.
std::string Describe(const Command& c) {
  // Its length sets the indent of the later lines. "  jwhost play" has 13 characters, so they
  // start after 14 blanks, right under the first word of the synopsis.
  const std::string head = std::string("  jwhost ") + c.name;
  std::string s = head;
  // An empty synopsis, as directives has, yields no line at all, and the name stands alone without
  // a blank after it.
  std::istringstream synopsis(c.synopsis);
  bool first = true;
  for (std::string line; std::getline(synopsis, line); first = false)
    s += (first ? " " : "\n" + std::string(head.size() + 1, ' ')) + line;
  s += "\n";
  std::istringstream about(c.about);
  for (std::string line; std::getline(about, line);) s += "      " + line + "\n";
  return s;
}

// Built from kCommands on each call, so it cannot list a command that Main would not find.
std::string Help() {
  std::string s = "usage:\n";
  for (const auto& c : kCommands) s += Describe(c);
  return s + kUserPart + kExitStatus;
}

// A command's help: its synopsis and what it does, then its options as CLI11 lists them.
class CommandHelp : public CLI::Formatter {
 public:
  // Keeps a reference, which is sound because the commands live in the constant table for as long
  // as the program runs.
  explicit CommandHelp(const Command& c) : command_(c) { column_width(26); }
  // Replaces the layout of CLI11 as a whole: the usage comes from Describe, and only the lists of
  // positionals and options are taken from the base class. The name CLI11 passes in is not needed.
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
    return "usage:\n" + Describe(command_) + (command_.userPart ? kUserPart : "") +
           make_positionals(app) + make_groups(app, mode) +
           "\nexit status: 0 done, 2 bad arguments; \"jwhost --help\" lists them all.\n";
  }

 private:
  const Command& command_;
};

// A usage error: what is wrong, how the command is called and where its help is.
int Usage(const Command& c, const std::string& why) {
  // Written to stderr, while help that was asked for goes to stdout. The returned status is 2
  // whatever the reason, so callers can return it directly.
  std::cerr << "jwhost: " << why << "\nusage:\n"
            << Describe(c) << "(\"jwhost " << c.name << " --help\" lists its options)\n";
  return Code(Status::kUsage);
}

// Finds the command, lets it declare its options, parses, then runs it. Usage errors from the
// parse and from the run both end in Usage, so they look alike to the user.
int Main(std::vector<std::string> args) {
  if (args.empty()) {
    std::cerr << "jwhost: no command\n" << Help();
    return Code(Status::kUsage);
  }
  const std::string name = args.front();
  // Holds for the first argument only; "jwhost play --help" goes on to CLI11 and comes back as
  // CallForHelp.
  if (name == "-h" || name == "--help" || name == "help") {
    std::cout << Help();
    return 0;
  }
  const auto* c = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [&](const Command& k) { return name == k.name; });
  if (c == std::end(kCommands)) {
    std::cerr << "jwhost: unknown command " << name << "\n" << Help();
    return Code(Status::kUsage);
  }
  // Declared before app, whose options refer to it, so it is also destroyed after app.
  Args a;
  CLI::App app(c->about, std::string("jwhost ") + c->name);
  app.formatter(std::make_shared<CommandHelp>(*c));
  // An option given twice: the last counts (the repeatable ones keep every value).
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Arguments no option takes are named below as the old parser named them.
  app.allow_extras();
  // Comes after the option defaults are set, because CLI11 applies them to options added later and
  // not to those already there.
  c->declare(app, a);
  try {
    // The command's name goes first, or CLI11 would take it for a positional argument.
    args.erase(args.begin());
    std::reverse(args.begin(), args.end());  // CLI11 takes them from the back
    app.parse(args);
    // Looked at before run, so a mistyped option ends with status 2 and nothing has been read or
    // written by the command.
    if (!app.remaining().empty()) {
      const std::string extra = app.remaining().front();
      // A lone "-" counts as an argument: "--foo" gives "unknown option --foo", "-" gives
      // "unexpected argument -".
      const bool option = extra.size() > 1 && extra[0] == '-';
      return Usage(*c, (option ? "unknown option " : "unexpected argument ") + extra);
    }
    // Inside the try because a command can still find a usage error once it has read its files,
    // such as a menu item that does not exist.
    return c->run(a);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so this handler has to stand before the next one, or
    // --help would be reported as an error with status 2.
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    return Usage(*c, e.what());
  } catch (const UsageError& e) {
    return Usage(*c, e.what());
  }
}

}  // namespace

#ifdef _WIN32
// Windows gives the arguments as UTF-16; main's would be in the ANSI code page, which
// cannot hold every file name.
int wmain(int argc, wchar_t** argv) {
  // The program's own name, argv[0], is skipped. The cast works because wchar_t holds a UTF-16
  // unit on Windows.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(Platform::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  return Main(std::move(args));
}
#else
int main(int argc, char** argv) {
  // Elsewhere the arguments are passed on byte for byte, without the program's own name.
  return Main(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
