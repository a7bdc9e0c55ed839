// jwhost: a stand-in for the host CAD, for trying a transform without it.
//
//   jwhost render <exchange-file> [answer-file] -o <out.svg> [--bat FILE] [--title TEXT]
//                 [--width PX]
//   jwhost run <folder> [--bat FILE] [--input FILE] [--col N] [--ltp N] [--wid N]
//              [--one | --two] [--dst X] [--cancel]
//   jwhost check <batch-file> [--point X,Y]… [--points FILE]
//   jwhost directives
//   jwhost host-write --bat FILE <full-exchange-file> -o <JWC_TEMP.TXT> [--point X,Y]…
//   jwhost host-read --bat FILE <full-exchange-file> <answer-file> -o <drawing-after>
//   jwhost convert <drawing.jww> -o <full.txt> [--bz] [--utf8]
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <random>
#include <set>

#include "gaibu/JwwGaibu.h"
#include "tools/jwhost/jwhost_bat.h"
#include "tools/jwhost/jwhost_jww.h"
#include "tools/jwhost/jwhost_run.h"
#include "tools/jwhost/jwhost_svg.h"
#include "util/platform.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUsage = 2, kFailed = 1, kRefused = 3, kBatFault = 4;

const char kHelp[] =
    "usage:\n"
    "  jwhost render <exchange-file> [answer-file] -o <out.svg> [--bat FILE] [--title TEXT]\n"
    "                [--width PX]\n"
    "      Draws what the host passed (thin, in the host's colours, with the selection\n"
    "      order and the indicated points) and, given the transform's answer, what the\n"
    "      host would draw from it (thick, on an orange halo). \"-o -\" writes to stdout.\n"
    "  jwhost run <folder> [--bat FILE] [--input FILE] [--col N] [--ltp N] [--wid N]\n"
    "             [--one | --two] [--dst X] [--cancel]\n"
    "      Runs the t572 dialog headless on <folder>/JWC_TEMP.TXT (copied there first from\n"
    "      --input), enters the given values (others as the dialog shows them, from\n"
    "      <folder>/t572.dat) and presses OK (or Cancel). The answer replaces JWC_TEMP.TXT.\n"
    "      --col: line-colour list index 0..265 (0 = the host's current colour)\n"
    "      --ltp: line-type list index 0..50 (0 = the host's current line type)\n"
    "      --wid: width in 1/100 mm; --dst: spacing of two lines in paper mm\n"
    "  --bat FILE (render, run): plays the host's side of the batch file. The exchange file\n"
    "      given is taken as the full file (every section present); the host writes only\n"
    "      what the batch file's directives ask for (\"hq\" first) and applies only what\n"
    "      they allow of the answer (a width command only with #zw). run also checks that\n"
    "      the width given with --wid reaches the drawing.\n"
    "  --point X,Y (repeatable; the first is point 1), --points FILE (one X,Y a line):\n"
    "      the indicated points the user gives (#1 … #99, #n#), written as \"hpN X Y\".\n"
    "  jwhost check <batch-file> [--point X,Y]… [--points FILE]\n"
    "      Lists the directives the host reads, what jwhost does for each, what the host\n"
    "      would misread and what jwhost does not model.\n"
    "  jwhost directives\n"
    "      The directive table: every directive family, modelled or not, and why.\n"
    "  jwhost host-write --bat FILE <full-exchange-file> -o <JWC_TEMP.TXT> [points]\n"
    "      The host's half before the run: writes what the host would put into\n"
    "      JWC_TEMP.TXT for this batch file, so the batch file itself can then be run.\n"
    "  jwhost host-read --bat FILE <full-exchange-file> <answer-file> -o <drawing-after>\n"
    "      The host's half after the run: writes the drawing after it as a full exchange\n"
    "      file (the full file, less the selection when the answer sends \"hd\", then the\n"
    "      answer as the host applies it). What the user is shown (\"h#\", \"he\") goes to\n"
    "      stdout, marked [reported] where the rule is only reported by users.\n"
    "  jwhost convert <drawing.jww> -o <full.txt> [--bz] [--utf8]\n"
    "      Reads the host's own drawing file and writes it as the full exchange file the\n"
    "      host would write from it (every section; --bz: paper units; --utf8: UTF-8).\n"
    "      Wherever a full exchange file is taken, a .jww drawing may be given instead.\n"
    "exit status: 0 done, 1 a file could not be read or written, 2 bad arguments,\n"
    "             3 the dialog refused the input (message on stderr),\n"
    "             4 the batch file would be misread, or the host loses part of the answer,\n"
    "             5 the batch file asks for something jwhost does not model (\"not modelled:\"\n"
    "               on stderr; nothing is written)\n";

int Usage(const std::string& why) {
  std::cerr << "jwhost: " << why << "\n" << kHelp;
  return kUsage;
}

std::u16string U16(const std::string& s) {
  return Platform::Utf8ToUtf16(s);
}
std::string U8(const std::u16string& s) {
  return Platform::Utf16ToUtf8(s);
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

bool ReadFileBytes(const std::string& path, std::string& out) {
  std::ifstream f(jwhost::PathOf(path), std::ios::binary);
  if (!f || !fs::is_regular_file(jwhost::PathOf(path))) {
    std::cerr << "jwhost: cannot read " << path << "\n";
    return false;
  }
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

// A full exchange file, or a .jww drawing as the full file the host would write from it
// (for drawing it whole: with the contents of its blocks).
bool ReadFullFile(const std::string& path, std::string& out, bool paperUnits,
                  bool expandBlocks = false) {
  if (!jwhost::IsJwwFile(path)) return ReadFileBytes(path, out);
  std::string error;
  if (jwhost::ReadJwwAsFullFile(path, out, error, {paperUnits, false, expandBlocks})) return true;
  std::cerr << "jwhost: " << error << "\n";
  return false;
}

bool ReadBatFile(const std::string& path, jwhost::BatFile& bat) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return false;
  bat = jwhost::ReadBat(bytes);
  for (const auto& w : bat.warnings) std::cerr << "jwhost: " << path << ": " << w << "\n";
  return true;
}

// An exchange file given as text (what the host writes, or what it applies) read into g.
bool ReadExchangeText(const std::string& text, const std::string& name, JwwGaibu::TJGdata& g) {
  const fs::path tmp =
      fs::temp_directory_path() / ("jwhost-" + std::to_string(std::random_device{}()) + "-" + name);
  std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  const bool ok = f && g.OpenTempFile(tmp.u16string());
  std::error_code ec;
  fs::remove(tmp, ec);
  if (!ok) std::cerr << "jwhost: cannot read back " << name << "\n";
  return ok;
}

// The arguments several commands share: -o FILE, --bat FILE, the points and the files.
struct FileArgs {
  std::vector<std::string> files;
  std::string out;
  std::optional<std::string> bat;
  jwhost::Points points;
  bool pointsFile = false;
};
enum class Took { Yes, No, Error };
// Takes args[i] (and its value) when it is one of them; No for any other option.
Took TakeFileArg(const std::vector<std::string>& args, std::size_t& i, FileArgs& fa,
                 std::string& why) {
  const std::string& a = args[i];
  const bool hasValue = i + 1 < args.size();
  if (a == "-o" || a == "--output" || a == "--bat") {
    if (!hasValue) {
      why = a == "--bat" ? "--bat needs a batch file" : a + " needs a file name";
      return Took::Error;
    }
    (a == "--bat" ? fa.bat.emplace() : fa.out) = args[++i];
    return Took::Yes;
  }
  if (a == "--point") {
    std::pair<double, double> p;
    if (!hasValue || !jwhost::ParsePoint(args[i + 1], p)) {
      why = "--point needs X,Y";
      return Took::Error;
    }
    ++i;
    if (fa.pointsFile || fa.points.size() >= 99) {
      why = fa.pointsFile ? "--point and --points do not go together" : "at most 99 points";
      return Took::Error;
    }
    fa.points[static_cast<int>(fa.points.size()) + 1] = p;
    return Took::Yes;
  }
  if (a == "--points") {
    if (!hasValue) {
      why = "--points needs a file";
      return Took::Error;
    }
    if (!fa.points.empty()) {
      why = "--point and --points do not go together";
      return Took::Error;
    }
    std::string text;
    if (!ReadFileBytes(args[++i], text)) {
      why = "cannot read the points file " + args[i];
      return Took::Error;
    }
    if (!jwhost::ParsePointsFile(text, fa.points, why)) {
      why = args[i] + ": " + why;
      return Took::Error;
    }
    fa.pointsFile = true;
    return Took::Yes;
  }
  if (a.size() > 1 && a[0] == '-') return Took::No;
  fa.files.push_back(a);
  return Took::Yes;
}

// The points given, with those the full file already holds.
std::set<int> PointsGiven(const jwhost::Points& points, const std::string& full) {
  std::set<int> given = jwhost::PointsIn(full);
  for (const auto& [n, p] : points) given.insert(n);
  return given;
}

// Reports what jwhost does not model of the batch file; true when there is nothing.
bool AllModelled(const std::vector<std::string>& notModelled) {
  for (const auto& n : notModelled) std::cerr << "jwhost: " << n << "\n";
  return notModelled.empty();
}

int Check(const std::vector<std::string>& args) {
  FileArgs fa;
  std::string why;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Took took = TakeFileArg(args, i, fa, why);
    if (took == Took::Error) return Usage(why);
    if (took == Took::No || !fa.out.empty() || fa.bat) return Usage("unknown option " + args[i]);
  }
  if (fa.files.size() != 1) return Usage("check takes one batch file");
  jwhost::BatFile bat;
  if (!ReadBatFile(fa.files[0], bat)) return kFailed;
  std::cout << "directives:";
  for (const auto& d : bat.directives) std::cout << " " << d;
  std::cout << "\n";
  for (const auto& d : bat.directives) {
    for (const auto& row : jwhost::DirectiveTable()) {
      if (!row.matches(d)) continue;
      std::cout << "  " << d << ": " << (row.modelled ? "" : "not modelled: ") << row.effect << "\n";
      break;
    }
  }
  std::set<int> given;
  for (const auto& [n, p] : fa.points) given.insert(n);
  const auto notModelled = jwhost::NotModelled(bat, given);
  AllModelled(notModelled);
  const int status = jwhost::BatStatus(bat, notModelled);
  if (status == 0) std::cout << "the host reads it as written, and jwhost plays all of it\n";
  return status;
}

int Directives(const std::vector<std::string>& args) {
  if (!args.empty()) return Usage("directives takes no arguments");
  for (const auto& row : jwhost::DirectiveTable())
    std::cout << row.family << "\t" << (row.modelled ? "modelled" : "not modelled") << "\t"
              << row.effect << "\n";
  return 0;
}

bool ReadExchange(const std::string& path, JwwGaibu::TJGdata& g) {
  if (!fs::is_regular_file(jwhost::PathOf(path))) {
    std::cerr << "jwhost: no such file: " << path << "\n";
    return false;
  }
  if (!g.OpenTempFile(U16(path))) {
    std::cerr << "jwhost: cannot read " << path << "\n";
    return false;
  }
  return true;
}

// The host's side before the run: the batch file read (its misreadings make status 4,
// what jwhost does not model status 5 and nothing written) and what the host writes into
// JWC_TEMP.TXT from the full exchange file.
bool HostWrites(const std::string& batPath, const std::string& fullPath,
                const jwhost::Points& points, jwhost::BatFile& bat, std::string& full,
                std::string& host, int& status, bool quiet = false) {
  if (!ReadBatFile(batPath, bat) ||
      !ReadFullFile(fullPath, full, (bat.writes & jwhost::kPaperUnits) != 0)) {
    status = kFailed;
    return false;
  }
  const auto notModelled = jwhost::NotModelled(bat, PointsGiven(points, full));
  status = jwhost::BatStatus(bat, notModelled);
  if (!AllModelled(notModelled)) return false;
  std::vector<std::string> notes;
  std::string error;
  host = jwhost::HostExchange(full, bat, points, notes, error);
  if (!error.empty()) {
    std::cerr << "jwhost: " << error << "\n";
    status = kFailed;
    return false;
  }
  if (!quiet)
    for (const auto& n : notes) std::cerr << "jwhost: host: " << n << "\n";
  return true;
}

// The host's side after the run: the commands it applies of the answer file (empty when
// the file still begins with "hq"); a command it ignores makes status 4.
bool HostApplies(const jwhost::BatFile& bat, const std::string& full,
                 const std::string& reply, std::string& applied, int& status) {
  int hostWidth = 0;
  const bool hasWidth = jwhost::FirstWidth(full, hostWidth);
  std::vector<std::string> notes;
  applied = jwhost::HostAnswer(reply, bat, hostWidth, hasWidth, notes);
  for (const auto& n : notes) {
    std::cerr << "jwhost: host: " << n << "\n";
    if (n.rfind("the host ignores", 0) == 0) status = kBatFault;
  }
  return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(jwhost::PathOf(path), std::ios::binary | std::ios::trunc);
  f << bytes;
  f.close();
  if (!f) std::cerr << "jwhost: cannot write " << path << "\n";
  return static_cast<bool>(f);
}

// host-write and host-read: the host's two halves on their own, so that a batch file can
// be run by a real command interpreter between them.
int HostHalf(const std::vector<std::string>& args, bool before) {
  FileArgs fa;
  std::string why;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Took took = TakeFileArg(args, i, fa, why);
    if (took == Took::Error) return Usage(why);
    if (took == Took::No) return Usage("unknown option " + args[i]);
  }
  const auto& files = fa.files;
  const auto& batPath = fa.bat;
  const std::string& out = fa.out;
  const char* cmd = before ? "host-write" : "host-read";
  if (!batPath) return Usage(std::string(cmd) + " needs --bat FILE");
  if (files.size() != (before ? 1u : 2u))
    return Usage(before ? "host-write takes the full exchange file"
                        : "host-read takes the full exchange file and the answer file");
  if (out.empty()) return Usage(std::string(cmd) + " needs -o FILE");
  int status = 0;
  jwhost::BatFile bat;
  std::string full, host;
  // host-read says only what the host does with the answer.
  if (!HostWrites(*batPath, files[0], fa.points, bat, full, host, status, !before)) return status;
  if (before) return WriteBytes(out, host) ? status : kFailed;
  std::string reply;
  if (!ReadFileBytes(files[1], reply)) return kFailed;
  std::vector<std::string> notes, shown, problems;
  const std::string after = jwhost::DrawingAfter(full, reply, bat, notes, shown, problems);
  for (const auto& n : notes) std::cerr << "jwhost: host: " << n << "\n";
  for (const auto& p : problems) std::cerr << "jwhost: " << p << "\n";
  for (const auto& s : shown) std::cout << s << "\n";
  if (!problems.empty()) status = kBatFault;
  return WriteBytes(out, after) ? status : kFailed;
}

int Render(const std::vector<std::string>& args) {
  FileArgs fa;
  std::string why;
  jwhost::RenderOptions opt;
  bool widthGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    const Took took = TakeFileArg(args, i, fa, why);
    if (took == Took::Error) return Usage(why);
    if (took == Took::Yes) continue;
    if (a == "--title") {
      if (!hasValue) return Usage("--title needs a text");
      opt.title = args[++i];
    } else if (a == "--width") {
      const auto v = hasValue ? ParseInt(args[++i]) : std::nullopt;
      if (!v || *v < 100 || *v > 10000)
        return Usage("--width needs a number of pixels, 100..10000");
      opt.width = *v;
      opt.maxHeight = *v;
      widthGiven = true;
    } else {
      return Usage("unknown option " + a);
    }
  }
  const auto& files = fa.files;
  const auto& batPath = fa.bat;
  const std::string& out = fa.out;
  if (files.empty()) return Usage("render needs an exchange file");
  if (files.size() > 2) return Usage("render takes an exchange file and at most one answer file");
  if (out.empty()) return Usage("render needs -o <out.svg>");
  // A whole drawing: an A3 sheet's size at 96 dpi unless a width is given.
  if (!widthGiven && jwhost::IsJwwFile(files[0])) opt.width = 1587, opt.maxHeight = 1123;

  JwwGaibu::TJGdata passed;
  std::optional<JwwGaibu::TJGdata> answer;
  int status = 0;
  std::string reply;
  if (files.size() == 2 && !ReadFileBytes(files[1], reply)) return kFailed;
  const jwhost::AnswerControl control = jwhost::ReadAnswerControl(reply);
  if (batPath) {
    jwhost::BatFile bat;
    std::string full, host;
    if (!HostWrites(*batPath, files[0], fa.points, bat, full, host, status)) return status;
    if (!ReadExchangeText(host, "passed.txt", passed)) return kFailed;
    if (files.size() == 2) {
      std::string applied;
      if (!HostApplies(bat, full, reply, applied, status)) return kFailed;
      if (!applied.empty()) {
        answer.emplace();
        if (!ReadExchangeText(applied, "answer.txt", *answer)) return kFailed;
      }
    }
  } else {
    if (jwhost::IsJwwFile(files[0])) {
      std::string full;
      if (!ReadFullFile(files[0], full, false, true) || !ReadExchangeText(full, "drawing.txt", passed))
        return kFailed;
    } else if (!ReadExchange(files[0], passed)) {
      return kFailed;
    }
    if (files.size() == 2) {
      // The answer as the host carries it out, every command allowed: control lines
      // ("hd", "h#", "he") are done, not drawn.
      jwhost::BatFile any;
      any.reads = ~0u;
      std::vector<std::string> notes;
      const std::string applied = jwhost::HostAnswer(reply, any, 0, false, notes);
      if (!applied.empty()) {
        answer.emplace();
        if (!ReadExchangeText(applied, "answer.txt", *answer)) return kFailed;
      }
    }
  }
  if (files.size() == 2) {
    const bool utf8 = reply.rfind("\xEF\xBB\xBF", 0) == 0;
    opt.passedErased = control.erase && !control.untouched && !control.hasError;
    if (control.hasError)
      opt.shown.push_back("error shown: " + jwhost::ExchangeTextToUtf8(control.error, utf8) +
                          " (nothing drawn) [reported]");
    else if (control.hasMessage && !control.untouched)
      opt.shown.push_back("message shown: " + jwhost::ExchangeTextToUtf8(control.message, utf8) +
                          " [reported]");
  }
  const std::string svg = jwhost::RenderSvg(passed, answer ? &*answer : nullptr, opt);
  if (out == "-") {
    std::cout << svg;
    return std::cout ? status : kFailed;
  }
  return WriteBytes(out, svg) ? status : kFailed;
}

// The run as the host carries it out through a batch file; the full exchange file is
// --input, or the folder's JWC_TEMP.TXT.
int RunBat(const std::string& folder, const std::optional<std::string>& input,
           const std::string& batPath, const jwhost::Points& points,
           const jwhost::DialogInput& in) {
  jwhost::BatFile bat;
  std::string batBytes, full;
  if (!ReadFileBytes(batPath, batBytes)) return kFailed;
  bat = jwhost::ReadBat(batBytes);
  const fs::path dir = jwhost::PathOf(folder);
  const std::string fullPath = input ? *input : jwhost::Utf8Of(dir / "JWC_TEMP.TXT");
  if (!ReadFullFile(fullPath, full, (bat.writes & jwhost::kPaperUnits) != 0)) return kFailed;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) {
    std::cerr << "jwhost: no such folder: " << folder << "\n";
    return kFailed;
  }
  const jwhost::HostRun r = jwhost::RunThroughBat(dir, full, bat, in, points);
  for (const auto& line : r.report) std::cout << line << "\n";
  for (const auto& p : r.problems) std::cerr << "jwhost: " << p << "\n";
  if (r.status == 0) std::cout << "answer in " << jwhost::Utf8Of(dir / "JWC_TEMP.TXT") << "\n";
  return r.status;
}

int Run(const std::vector<std::string>& args) {
  std::optional<std::string> folder, input, batPath;
  jwhost::DialogInput in;
  FileArgs fa;
  std::string why;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--point" || a == "--points") {
      if (TakeFileArg(args, i, fa, why) == Took::Error) return Usage(why);
      continue;
    }
    auto listIndex = [&](int last) -> std::optional<int> {
      const auto v = hasValue ? ParseInt(args[++i]) : std::nullopt;
      if (!v || *v < 0 || *v > last) return std::nullopt;
      return v;
    };
    if (a == "--col") {
      if (!(in.col = listIndex(265))) return Usage("--col needs a list index 0..265");
    } else if (a == "--ltp") {
      if (!(in.ltp = listIndex(50))) return Usage("--ltp needs a list index 0..50");
    } else if (a == "--wid") {
      if (!hasValue || !ParseInt(args[i + 1])) return Usage("--wid needs a whole number");
      in.wid = U16(args[++i]);
    } else if (a == "--dst") {
      if (!hasValue || !ParseNumber(args[i + 1])) return Usage("--dst needs a number");
      in.dst = U16(args[++i]);
    } else if (a == "--two") {
      in.twoLines = true;
    } else if (a == "--one") {
      in.twoLines = false;
    } else if (a == "--cancel") {
      in.cancel = true;
    } else if (a == "--input") {
      if (!hasValue) return Usage("--input needs an exchange file");
      input = args[++i];
    } else if (a == "--bat") {
      if (!hasValue) return Usage("--bat needs a batch file");
      batPath = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (!folder) {
      folder = a;
    } else {
      return Usage("run takes one folder");
    }
  }
  if (!folder) return Usage("run needs a folder");
  if (batPath) return RunBat(*folder, input, *batPath, fa.points, in);
  if (!fa.points.empty()) return Usage("--point and --points go with --bat");
  std::error_code ec;
  const fs::path dir = jwhost::PathOf(*folder);
  if (input) {
    fs::create_directories(dir, ec);
    if (!fs::is_regular_file(jwhost::PathOf(*input))) {
      std::cerr << "jwhost: no such file: " << *input << "\n";
      return kFailed;
    }
    fs::copy_file(jwhost::PathOf(*input), dir / "JWC_TEMP.TXT",
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::cerr << "jwhost: cannot copy " << *input << " into " << *folder << ": " << ec.message()
                << "\n";
      return kFailed;
    }
  }
  if (!fs::is_directory(dir)) {
    std::cerr << "jwhost: no such folder: " << *folder << "\n";
    return kFailed;
  }
  const fs::path exchange = dir / "JWC_TEMP.TXT";
  const std::string exchangeName = jwhost::Utf8Of(exchange);
  if (!fs::exists(exchange))
    std::cerr << "jwhost: note: no " << exchangeName << "; the dialog sees an empty drawing\n";

  const jwhost::DialogOutcome outcome =
      jwhost::RunDialog((fs::absolute(dir) / "t572.exe").u16string(), in);
  for (const auto& m : outcome.messages) std::cerr << "jwhost: the dialog says: " << U8(m) << "\n";
  if (in.cancel) {
    std::cout << "cancelled: " << exchangeName << " left as it was\n";
    return 0;
  }
  if (!outcome.confirmed) return kRefused;
  if (!fs::exists(exchange)) {
    std::cerr << "jwhost: the answer could not be written to " << exchangeName << "\n";
    return kFailed;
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
  if (cmd == "render") return Render(args);
  if (cmd == "run") return Run(args);
  if (cmd == "check") return Check(args);
  if (cmd == "directives") return Directives(args);
  if (cmd == "host-write") return HostHalf(args, true);
  if (cmd == "host-read") return HostHalf(args, false);
  if (cmd == "convert") return jwhost::Convert(args);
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
