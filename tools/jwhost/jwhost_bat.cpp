// jwhost: the host's side of a transform's batch file.
#include "tools/jwhost/jwhost_bat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "gaibu/JwwGaibu_format.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace jwhost {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Lines as the host splits them: at CR LF, a lone CR or a lone LF.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    out.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool StartsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

// Tokens as the exchange-file reader splits them: blanks and tabs separate, and from the
// first double quote or equals sign on the rest of the line is one token. Shift-JIS trail
// bytes lie at 0x40 and above, so none of them is taken for a separator.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> t;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') {
      if (line[j] == '"' || line[j] == '=') {
        j = line.size();
        break;
      }
      ++j;
    }
    t.push_back(line.substr(i, j - i));
    i = j;
  }
  return t;
}

int LeadingInt(std::string_view s) {
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// The number of an "hp…" or "hhp…" token, without its suffix.
int PointNumber(std::string_view token, std::size_t from) {
  return LeadingInt(token.substr(std::min(from, token.size())));
}

bool ValidShiftJis(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (!lead || i + 1 >= s.size()) return false;
    const auto d = static_cast<unsigned char>(s[++i]);
    if (d < 0x40 || d == 0x7F || d > 0xFC) return false;
  }
  return true;
}

// Japanese text in UTF-8 often passes as Shift-JIS byte by byte; text in Shift-JIS hardly
// ever passes as UTF-8.
bool LooksLikeUtf8(std::string_view s) {
  bool multi = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) continue;
    const int n = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
    if (n < 0) return false;
    for (int k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if (d < 0x80 || d > 0xBF) return false;
    }
    i += n;
    multi = true;
  }
  return multi;
}

bool IsEntityKeyword(std::string_view t0, std::size_t count) {
  using JwwGaibu::Format::kEntityKeywords;
  if (std::find(kEntityKeywords.begin(), kEntityKeywords.end(), t0) != kEntityKeywords.end())
    return true;
  // A line segment: four numbers without a keyword.
  if (count != 4 || t0.empty()) return false;
  const char c = t0[0];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

int HexDigit(std::string_view token, std::size_t at) {
  if (at >= token.size()) return 0;
  const char c = token[at];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The number and suffix of a point directive: "#12ln" is 12 and "ln"; -1 when d does not
// begin with '#' and one or two digits.
int PointDirective(std::string_view d, std::string_view& suffix) {
  std::size_t i = 1;
  while (i < d.size() && std::isdigit(static_cast<unsigned char>(d[i]))) ++i;
  if (d.empty() || d[0] != '#' || i == 1 || i > 3) return -1;
  suffix = d.substr(i);
  return LeadingInt(d.substr(1, i - 1));
}

bool IsPointAsked(std::string_view d) {
  std::string_view suffix;
  const int n = PointDirective(d, suffix);
  return n >= 1 && n <= 99 && suffix.empty();
}
bool IsPointsInARow(std::string_view d) {
  std::string_view suffix;
  const int n = PointDirective(d, suffix);
  return n >= 2 && n <= 99 && suffix == "#";
}
bool IsPointZero(std::string_view d) {
  std::string_view suffix;
  return PointDirective(d, suffix) == 0 && (suffix.empty() || suffix == "#");
}
bool IsRubberLine(std::string_view d) {
  std::string_view suffix;
  const int n = PointDirective(d, suffix);
  return n >= 0 && n <= 99 && suffix == "-";
}
bool IsPick(std::string_view d) {
  std::string_view suffix;
  const int n = PointDirective(d, suffix);
  return n >= 0 && n <= 99 && (suffix == "ln" || suffix == "ci" || suffix == "ch");
}

const std::vector<DirectiveFamily> kTable = {
    {"#jww", [](std::string_view d) { return d == "#jww"; }, true, 0, 0,
     "required: the host writes the Windows format (fonts, free-size texts, blocks, "
     "dimensions); without it the batch file counts as misread (status 4)",
     [](std::string_view, BatFile& b) { b.jww = true; }},
    {"#jw", [](std::string_view d) { return d == "#jw"; }, false, 0, 0,
     "the old DOS format: the documentation does not describe what the host writes in it",
     nullptr},
    {"#cd", [](std::string_view d) { return d == "#cd"; }, true, 0, 0,
     "JWC_TEMP.TXT goes into the batch file's folder, which is the current folder of the "
     "run; without it run stops with status 4 (the program would not find the file)",
     [](std::string_view, BatFile& b) { b.cd = true; }},
    {"#h1", [](std::string_view d) { return d == "#h1"; }, true, kSelection, 0,
     "range selection: the full file's entities are the selection and are written (of the "
     "current layer group only, unless #g1), in the full file's order",
     [](std::string_view, BatFile& b) { b.selection = 1; }},
    {"#h0 #h2 #h3 #h4",
     [](std::string_view d) {
       return d.size() == 3 && d[1] == 'h' && (d[2] == '0' || (d[2] >= '2' && d[2] <= '4'));
     },
     false, 0, 0,
     "selection modes other than range selection: the documentation does not say what the "
     "host selects and writes for them",
     [](std::string_view d, BatFile& b) { b.selection = d[2] - '0'; }},
    {"#hc", [](std::string_view d) { return d == "#hc"; }, true, 0, 0,
     "the message shown while selecting; nothing is written for it. It counts as misread "
     "(status 4) when it is not on the line right after #h…",
     nullptr},
    {"#hp", [](std::string_view d) { return d == "#hp"; }, false, 0, 0,
     "a reference point of the selection: the documentation does not say how the exchange "
     "file carries it",
     [](std::string_view, BatFile& b) { b.hp = true; }},
    {"#g0", [](std::string_view d) { return d == "#g0"; }, true, 0, 0,
     "the default: only entities of the current write layer group (the full file's first "
     "\"lg\") are selected and written",
     [](std::string_view, BatFile& b) { b.allGroups = false; }},
    {"#g1", [](std::string_view d) { return d == "#g1"; }, true, kOtherGroups, 0,
     "entities of every layer group are selected and written",
     [](std::string_view, BatFile& b) { b.allGroups = true; }},
    {"#zw", [](std::string_view d) { return d == "#zw"; }, true, kWidths, kWidths,
     "the host's widths \"lw\" are written, and the answer's width commands are applied "
     "(without it they are ignored: status 4)",
     [](std::string_view, BatFile& b) { b.zw = true; }},
    {"#bz", [](std::string_view d) { return d == "#bz"; }, true, kPaperUnits, 0,
     "coordinates in paper units, the line \"bz\" (the full file must then be in paper "
     "units, and without it must not); the answer should send \"bz\" too",
     [](std::string_view, BatFile& b) { b.bz = true; }},
    {"#zs", [](std::string_view d) { return d == "#zs"; }, true, kSheetSize, 0,
     "the sheet size \"hzs\" is written",
     [](std::string_view, BatFile& b) { b.zs = true; }},
    {"#gn", [](std::string_view d) { return d == "#gn"; }, true, kLayerNames, 0,
     "layer group and layer names (\"lgn\", \"lyn\") and states (after \"lg\", \"ly\") are "
     "written",
     [](std::string_view, BatFile& b) { b.gn = true; }},
    {"#zz", [](std::string_view d) { return d == "#zz"; }, true, kAttrBits, 0,
     "the attribute lines \"z1\" … \"z5\" are written",
     [](std::string_view, BatFile& b) { b.zz = true; }},
    {"#zc", [](std::string_view d) { return d == "#zc"; }, true, kTextBase, 0,
     "the text base points \"cc\" are written",
     [](std::string_view, BatFile& b) { b.zc = true; }},
    {"#hf", [](std::string_view d) { return d == "#hf"; }, true, kFileName, 0,
     "the drawing's file name \"file=\" is written",
     [](std::string_view, BatFile& b) { b.hf = true; }},
    {"#1 … #99", IsPointAsked, true, kPoints, 0,
     "indicated point n, written as \"hpn x y\" when the caller gives it (--point, "
     "--points, or an \"hpn\" line of the full file); not given, it is not modelled",
     [](std::string_view d, BatFile& b) {
       std::string_view suffix;
       b.points.insert(PointDirective(d, suffix));
     }},
    {"#2# … #99#", IsPointsInARow, true, kPoints, 0,
     "points 1 to n in a row, each written as \"hpk x y\" when the caller gives it; one "
     "not given is not modelled",
     [](std::string_view d, BatFile& b) {
       std::string_view suffix;
       const int n = PointDirective(d, suffix);
       for (int k = 1; k <= n; ++k) b.points.insert(k);
     }},
    {"#0", IsPointZero, false, 0, 0,
     "point 0: the documentation numbers the written points from \"hp1\" and does not say "
     "what #0 asks for",
     nullptr},
    {"#1- … #99-", IsRubberLine, false, 0, 0,
     "a point with a rubber line shown to it: the documentation does not say how the point "
     "is written (the reader knows an \"hpn-\" form)",
     nullptr},
    {"#1ln #1ci #1ch …", IsPick, false, 0, 0,
     "a point taken on a line, circle or text: the documentation does not say which entity "
     "lines and \"hhp\" marks the host writes with it",
     nullptr},
    {"#ht…", [](std::string_view d) { return StartsWith(d, "#ht"); }, false, 0, 0,
     "keeps blocks, curves, dimensions or solids out of writing and erasing, but the "
     "documentation does not say which digit stands for which kind",
     nullptr},
    {"#hr #h/", [](std::string_view d) { return d == "#hr" || d == "#h/"; }, false, 0, 0,
     "repeating the transform, going on to another one: a further run jwhost does not play",
     nullptr},
    {"#c #f", [](std::string_view d) { return d == "#c" || d == "#f"; }, false, 0, 0,
     "start options: the documentation does not say what they change",
     nullptr},
    {"#hm #:n", [](std::string_view d) { return d == "#hm" || StartsWith(d, "#:"); }, false, 0,
     0, "menus: the documentation does not say what the host shows or passes for them",
     nullptr},
    {"#e", [](std::string_view d) { return d == "#e"; }, true, 0, 0,
     "ends the directives; a directive after it is not read (status 4)",
     [](std::string_view, BatFile& b) { b.end = true; }},
};

const DirectiveFamily* FindDirective(std::string_view d) {
  for (const auto& row : kTable)
    if (row.matches(d)) return &row;
  return nullptr;
}

void CheckCommandLine(std::string_view line, int no, BatFile& bat) {
  const auto t = Tokens(line);
  if (t.empty()) return;
  std::string first = Lower(t[0]);
  if (!first.empty() && first[0] == '@') first.erase(0, 1);
  const std::string where = "line " + std::to_string(no) + ": ";
  if (first == "start") {
    const std::string rest = Lower(line);
    if (rest.find("/w") == std::string::npos)
      bat.warnings.push_back(where + "\"start\" without /w: the host does not wait for the program");
    return;
  }
  std::string prog = first;
  prog.erase(std::remove(prog.begin(), prog.end(), '"'), prog.end());
  if (prog.size() > 4 && prog.compare(prog.size() - 4, 4, ".exe") == 0 &&
      prog.find_first_of("\\/:%") == std::string::npos) {
    bat.warnings.push_back(where + "starts " + std::string(t[0]) +
                           " by bare name: it is found only when the current folder is the batch "
                           "file's own; start it as \"%~dp0" + prog + "\"");
  }
}

}  // namespace

BatFile ReadBat(std::string_view bytes) {
  BatFile bat;
  if (StartsWith(bytes, kBom)) {
    bat.warnings.push_back("line 1: begins with a UTF-8 byte-order mark; the host reads Shift-JIS");
    bytes.remove_prefix(kBom.size());
  }
  // Line ends: the host expects CR LF throughout.
  int lfOnly = 0, firstLf = 0, no = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    if (i == 0 || bytes[i - 1] != '\r') {
      if (lfOnly++ == 0) firstLf = no;
    }
    ++no;
  }
  if (lfOnly > 0)
    bat.warnings.push_back("line " + std::to_string(firstLf) + ": ends in LF alone (" +
                           std::to_string(lfOnly) + " such lines); the host expects CR LF");

  int selectionLine = -1;
  const auto lines = Lines(bytes);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    const int lineNo = static_cast<int>(k) + 1;
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    if (!ValidShiftJis(line) || LooksLikeUtf8(line))
      bat.warnings.push_back(where + "not Shift-JIS" + (LooksLikeUtf8(line) ? " (UTF-8?)" : ""));

    std::size_t lead = 0;
    while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t' || line[lead] == '@'))
      ++lead;
    const std::string head = Lower(line.substr(lead, 4));
    const bool rem = StartsWith(head, "rem") && (head.size() == 3 || head[3] == ' ' || head[3] == '\t');
    if (!rem) {
      CheckCommandLine(line, lineNo, bat);
      continue;
    }
    const std::size_t hash = line.find('#');
    if (hash == std::string_view::npos) continue;
    std::size_t stop = hash;
    while (stop < line.size() && line[stop] != ' ' && line[stop] != '\t') ++stop;
    const std::string d = Lower(line.substr(hash, stop - hash));
    if (hash >= 10) {
      bat.warnings.push_back(where + "\"" + d + "\" starts at byte " + std::to_string(hash + 1) +
                             "; the host looks for '#' within the first 10 bytes");
      continue;
    }
    if (bat.end) {
      bat.warnings.push_back(where + "\"" + d + "\" after #e is not read");
      continue;
    }
    const DirectiveFamily* row = FindDirective(d);
    if (row == nullptr) {
      bat.warnings.push_back(where + "\"" + d + "\" is no directive the host knows");
      continue;
    }
    bat.directives.push_back(d);
    const std::set<int> before = bat.points;
    if (row->take != nullptr) row->take(d, bat);
    for (const int n : bat.points)
      if (!before.count(n)) bat.pointAskedBy.emplace(n, d + " (line " + std::to_string(lineNo) + ")");
    if (row->modelled) {
      bat.writes |= row->writes;
      bat.reads |= row->reads;
    } else {
      bat.notModelled.push_back("not modelled: " + d + " (line " + std::to_string(lineNo) +
                                "): " + std::string(row->effect));
    }
    if (d.size() == 3 && d[1] == 'h' && d[2] >= '0' && d[2] <= '4') selectionLine = lineNo;
    if (d == "#hc" && selectionLine != lineNo - 1)
      bat.warnings.push_back(where + "#hc is not on the line right after the selection directive "
                             "(#h0 … #h4); the host does not show its message");
  }
  if (!bat.jww)
    bat.warnings.push_back("no #jww: the host writes the old DOS format (no fonts, blocks, "
                           "dimensions or free-size texts)");
  if (!bat.end) bat.warnings.push_back("no #e: the end of the directives is not marked");
  return bat;
}

const std::vector<DirectiveFamily>& DirectiveTable() {
  return kTable;
}

bool ParsePoint(std::string_view text, std::pair<double, double>& p) {
  std::string s(text);
  for (char& c : s)
    if (c == ',' || c == '\t') c = ' ';
  const char* at = s.c_str();
  char* end = nullptr;
  const double x = std::strtod(at, &end);
  if (end == at) return false;
  at = end;
  while (*at == ' ') ++at;
  const double y = std::strtod(at, &end);
  if (end == at) return false;
  while (*end == ' ') ++end;
  if (*end != '\0' || !std::isfinite(x) || !std::isfinite(y)) return false;
  p = {x, y};
  return true;
}

bool ParsePointsFile(std::string_view text, Points& points, std::string& why) {
  int n = 0, no = 0;
  for (const std::string_view line : Lines(text)) {
    ++no;
    const auto t = Tokens(line);
    if (t.empty() || t[0][0] == '#') continue;
    std::pair<double, double> p;
    if (!ParsePoint(line, p) || n >= 99) {
      why = "line " + std::to_string(no) + ": " + (n >= 99 ? "more than 99 points" : "not a point X,Y");
      return false;
    }
    points[++n] = p;
  }
  return true;
}

std::set<int> PointsIn(std::string_view full) {
  std::set<int> out;
  for (const std::string_view line : Lines(full)) {
    const auto t = Tokens(line);
    if (t.size() < 3 || !StartsWith(t[0], "hp")) continue;
    const int n = PointNumber(t[0], 2);
    if (n >= 1 && n <= 99) out.insert(n);
  }
  return out;
}

std::vector<std::string> NotModelled(const BatFile& bat, const std::set<int>& pointsGiven) {
  std::vector<std::string> out = bat.notModelled;
  if (bat.selection < 0)
    out.push_back("not modelled: #h… is missing: without a selection directive the "
                  "documentation does not say what the host passes");
  for (const int n : bat.points) {
    if (pointsGiven.count(n)) continue;
    const auto by = bat.pointAskedBy.find(n);
    out.push_back("not modelled: " + (by == bat.pointAskedBy.end() ? "#" + std::to_string(n) : by->second) +
                  ": indicated point " + std::to_string(n) +
                  " is asked for and not given (--point X,Y or --points FILE)");
  }
  return out;
}

int BatStatus(const BatFile& bat, const std::vector<std::string>& notModelled) {
  if (!bat.warnings.empty()) return 4;
  return notModelled.empty() ? 0 : 5;
}

bool FirstWidth(std::string_view full, int& width) {
  for (const std::string_view line : Lines(full)) {
    const auto t = Tokens(line);
    if (!t.empty() && StartsWith(t[0], "lw")) {
      width = LeadingInt(t[0].substr(2));
      return true;
    }
  }
  return false;
}

namespace {

std::string Number(double v) {
  return Platform::Utf16ToUtf8(MyFunc::FloatToText(v));
}

bool IsAttrBits(std::string_view t0) {
  return t0 == "z1" || t0 == "z2" || t0 == "z3" || t0 == "z4" || t0 == "z5";
}

// Lines that belong to the entity after them: its marks, the "msg" of a dimension, the
// "pl" of a polyline, the "hhp" that ties a point to it.
bool GoesWithNext(std::string_view t0) {
  return IsAttrBits(t0) || t0 == "msg" || t0 == "pl" || StartsWith(t0, "hhp");
}

bool HasPaperUnits(const std::vector<std::string_view>& lines) {
  for (const std::string_view line : lines) {
    const auto t = Tokens(line);
    if (!t.empty() && t[0] == "bz") return true;
  }
  return false;
}

// Whether an entity of this layer group is part of the selection the host passed.
bool Selected(const BatFile& bat, int group, int currentGroup) {
  if (!(bat.writes & kSelection)) return false;
  return (bat.writes & kOtherGroups) || currentGroup < 0 || group == currentGroup;
}

// A line without the blanks and tabs before its first token.
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
  return line;
}

// The rest of a control line ("h#text", "he text") after its two bytes, blanks before it
// dropped.
std::string ControlText(std::string_view line) {
  line = Trimmed(line);
  std::string_view rest = line.substr(2);
  while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
  return std::string(rest);
}

// The answer's lines as the host carries them out, appended to out: control lines ("hq",
// "hd", "h#", "he") done rather than drawn, an "h#" inside a polyline ending it, width
// commands only with #zw (ignored: what the host drops of the answer).
void ApplyAnswerLines(const std::vector<std::string_view>& lines, const BatFile& bat, bool keepBz,
                      std::string& out, std::vector<std::string>& notes,
                      std::vector<std::string>& ignored) {
  bool inPolyline = false;
  for (const std::string_view line : lines) {
    const auto t = Tokens(line);
    if (t.empty()) continue;
    const std::string_view t0 = t[0];
    if (t0 == "hq" || t0 == "hd" || StartsWith(t0, "he") || (t0 == "bz" && !keepBz)) continue;
    if (StartsWith(t0, "h#")) {
      if (inPolyline) {
        out += "#\r\n";
        inPolyline = false;
        notes.push_back("an \"h#\" line inside a polyline ends the polyline there [reported]");
      }
      continue;
    }
    if (StartsWith(t0, "lw") && !(bat.reads & kWidths)) {
      ignored.push_back("the host ignores \"" + std::string(line) + "\": the batch file has no #zw");
      continue;
    }
    if (t0 == "pl") {
      inPolyline = true;
    } else if (t0 == "#" || t0 == "msg" || StartsWith(t0, "lg") || StartsWith(t0, "ly") ||
               StartsWith(t0, "lc") || StartsWith(t0, "lt") || StartsWith(t0, "lw") ||
               StartsWith(t0, "cn") || StartsWith(t0, "cc") || StartsWith(t0, "pn") ||
               (IsEntityKeyword(t0, t.size()) && t.size() != 4)) {
      inPolyline = false;
    }
    out += line;
    out += "\r\n";
  }
}

}  // namespace

std::string ExchangeTextToUtf8(std::string_view text, bool utf8) {
  if (utf8) return std::string(text);
  return Platform::Utf16ToUtf8(Platform::AnsiToUtf16(text));
}

std::string HostExchange(std::string_view full, const BatFile& bat, const Points& points,
                         std::vector<std::string>& notes, std::string& error) {
  std::string out;
  if (StartsWith(full, kBom)) {
    out += kBom;
    full.remove_prefix(kBom.size());
  }
  const auto lines = Lines(full);
  const bool paper = HasPaperUnits(lines);
  const bool wantPaper = (bat.writes & kPaperUnits) != 0;
  if (paper && !wantPaper) {
    error = "the exchange file is in paper units (\"bz\") but the batch file has no #bz: the "
            "host would write drawing units; give the file in drawing units";
    return "";
  }
  if (!paper && wantPaper) {
    error = "the batch file asks for paper units (#bz); give the exchange file in paper units, "
            "with its \"bz\" line";
    return "";
  }
  const bool givePoints = (bat.writes & kPoints) != 0;

  out += "hq\r\n";
  int group = 0, currentGroup = -1, leftOut = 0, unselected = 0;
  std::set<int> pointsGiven;
  bool pointsPlaced = false;
  // The caller's points go where the host puts its points: before the entities.
  auto placePoints = [&] {
    if (pointsPlaced) return;
    pointsPlaced = true;
    for (const auto& [n, p] : points) {
      if (!givePoints || !bat.points.count(n)) continue;
      out += "hp" + std::to_string(n) + " " + Number(p.first) + " " + Number(p.second) + "\r\n";
      pointsGiven.insert(n);
    }
  };
  // The lines that belong to the next entity go or stay with it.
  std::string withNext;
  std::vector<std::string> dropped;
  auto drop = [&](std::string_view why) {
    if (std::find(dropped.begin(), dropped.end(), why) == dropped.end())
      dropped.emplace_back(why);
  };
  for (const std::string_view line : lines) {
    const auto t = Tokens(line);
    if (t.empty()) continue;
    const std::string_view t0 = t[0];
    std::string keep(line);
    bool entity = false;
    if (t0 == "hq") continue;
    if (t0.find("file=") != std::string_view::npos) {
      if (!(bat.writes & kFileName)) { drop("\"file=\" (no #hf)"); continue; }
    } else if (t0 == "bz") {
      // Decided above.
    } else if (t0 == "hzs") {
      if (!(bat.writes & kSheetSize)) { drop("\"hzs\" (no #zs)"); continue; }
    } else if (StartsWith(t0, "lgn") || StartsWith(t0, "lyn")) {
      if (!(bat.writes & kLayerNames)) { drop("layer names \"lgn\", \"lyn\" (no #gn)"); continue; }
    } else if (StartsWith(t0, "lg") || StartsWith(t0, "ly")) {
      if (StartsWith(t0, "lg")) {
        group = HexDigit(t0, 2);
        if (currentGroup < 0) currentGroup = group;
      }
      if (t.size() >= 2 && !(bat.writes & kLayerNames)) {
        drop("layer states after \"lg\", \"ly\" (no #gn)");
        keep = std::string(t0);
      }
    } else if (StartsWith(t0, "lw")) {
      if (!(bat.writes & kWidths)) { drop("widths \"lw\" (no #zw)"); continue; }
    } else if (IsAttrBits(t0)) {
      if (!(bat.writes & kAttrBits)) { drop("attributes \"z1\" … \"z5\" (no #zz)"); continue; }
    } else if (StartsWith(t0, "cc")) {
      if (!(bat.writes & kTextBase)) { drop("text base points \"cc\" (no #zc)"); continue; }
    } else if (StartsWith(t0, "hhp")) {
      if (!givePoints || !bat.points.count(PointNumber(t0, 3))) { drop("\"hhp\" of points not asked for"); continue; }
    } else if (StartsWith(t0, "hp") && t.size() >= 3) {
      const int n = PointNumber(t0, 2);
      if (!givePoints || !bat.points.count(n)) { drop("indicated points \"hp\" not asked for (#1 … #99)"); continue; }
      if (points.count(n)) continue;  // the caller's point stands in its place
      pointsGiven.insert(n);
    } else if (IsEntityKeyword(t0, t.size())) {
      entity = true;
      if (!(bat.writes & kSelection)) {
        ++unselected;
        withNext.clear();
        continue;
      }
      if (!Selected(bat, group, currentGroup)) {
        ++leftOut;
        withNext.clear();
        continue;
      }
    }
    keep += "\r\n";
    if (GoesWithNext(t0)) {
      withNext += keep;
      continue;
    }
    if (entity) placePoints();
    out += withNext;
    withNext.clear();
    out += keep;
  }
  placePoints();
  out += withNext;
  for (const auto& d : dropped) notes.push_back("left out " + d);
  if (leftOut > 0)
    notes.push_back("left out " + std::to_string(leftOut) +
                    " entity line(s) outside the current layer group (#g0: only that group "
                    "can be selected)");
  if (unselected > 0)
    notes.push_back("left out " + std::to_string(unselected) +
                    " entity line(s): the batch file selects nothing the stand-in plays (#h1)");
  for (const auto& [n, p] : points)
    if (!givePoints || !bat.points.count(n))
      notes.push_back("point " + std::to_string(n) +
                      " is given but the batch file does not ask for it: not written");
  for (const int n : bat.points)
    if (!pointsGiven.count(n))
      notes.push_back("the batch file asks for point " + std::to_string(n) +
                      "; it is not given (no --point, and no \"hp" + std::to_string(n) +
                      "\" line in the exchange file)");
  return out;
}

AnswerControl ReadAnswerControl(std::string_view answer) {
  AnswerControl c;
  if (StartsWith(answer, kBom)) answer.remove_prefix(kBom.size());
  const auto lines = Lines(answer);
  bool first = true;
  c.untouched = true;
  for (const std::string_view line : lines) {
    const auto t = Tokens(line);
    if (t.empty()) continue;
    if (first) {
      first = false;
      if (t.size() == 1 && t[0] == "hq") return c;
      c.untouched = false;
    }
    if (t[0] == "hd") {
      c.erase = true;
    } else if (t[0] == "bz") {
      c.paperUnits = true;
    } else if (StartsWith(t[0], "he")) {
      if (!c.hasError) c.error = ControlText(line);
      c.hasError = true;
    } else if (StartsWith(t[0], "h#")) {
      c.message = ControlText(line);
      c.hasMessage = true;
    }
  }
  return c;
}

std::string HostAnswer(std::string_view answer, const BatFile& bat, int hostWidth,
                       bool hasHostWidth, std::vector<std::string>& notes) {
  std::string bom;
  if (StartsWith(answer, kBom)) {
    bom = kBom;
    answer.remove_prefix(kBom.size());
  }
  const AnswerControl control = ReadAnswerControl(answer);
  if (control.untouched) {
    notes.push_back("the file still begins with \"hq\" (or is empty): the host draws nothing");
    return "";
  }
  if (control.hasError) {
    notes.push_back("the answer holds \"he\": the host shows the error and draws nothing [reported]");
    return "";
  }
  std::string out = bom;
  if (hasHostWidth) out += "lw" + std::to_string(hostWidth) + "\r\n";
  std::vector<std::string> info;
  ApplyAnswerLines(Lines(answer), bat, true, out, info, notes);
  return out;
}

std::string DrawingAfter(std::string_view full, std::string_view answer, const BatFile& bat,
                         std::vector<std::string>& notes, std::vector<std::string>& shown,
                         std::vector<std::string>& problems) {
  const AnswerControl control = ReadAnswerControl(answer);
  const bool fullUtf8 = StartsWith(full, kBom), answerUtf8 = StartsWith(answer, kBom);
  if (control.untouched) {
    notes.push_back("the answer still begins with \"hq\" (or is empty): the host draws nothing "
                    "and erases nothing");
    return std::string(full);
  }
  if (control.hasError) {
    shown.push_back("error: " + ExchangeTextToUtf8(control.error, answerUtf8) +
                    "  [reported: with an \"he\" line the host shows the first \"he\" text "
                    "and carries out nothing else of the answer]");
    return std::string(full);
  }
  if (answerUtf8) answer.remove_prefix(kBom.size());
  std::string out;
  if (fullUtf8) {
    out += kBom;
    full.remove_prefix(kBom.size());
  }
  if (fullUtf8 != answerUtf8)
    problems.push_back(std::string("the answer is in ") + (answerUtf8 ? "UTF-8" : "Shift-JIS") +
                       " but the host wrote " + (fullUtf8 ? "UTF-8" : "Shift-JIS") +
                       ": its texts would be misread");
  const auto lines = Lines(full);
  const bool paper = HasPaperUnits(lines);
  if (paper != control.paperUnits)
    problems.push_back(paper ? "the drawing is in paper units but the answer sends no \"bz\": "
                               "the host would take its coordinates as drawing units"
                             : "the answer sends \"bz\" but the drawing was passed in drawing "
                               "units: the host would take its coordinates as paper units");

  // The full file, less the selection when the answer erases it; and the host's current
  // attributes (the first line of each kind) for the answer to start from.
  // (kind, line), in the order the kinds first appear.
  std::vector<std::pair<std::string, std::string>> current;
  auto firstOf = [&](std::string_view kind, std::string_view line, bool wholeLine) {
    for (const auto& c : current)
      if (c.first == kind) return;
    current.emplace_back(std::string(kind), std::string(wholeLine ? line : Tokens(line)[0]));
  };
  int group = 0, currentGroup = -1, erased = 0;
  std::string withNext;
  for (const std::string_view line : lines) {
    const auto t = Tokens(line);
    if (t.empty()) continue;
    const std::string_view t0 = t[0];
    if (t0 == "hq") continue;
    if (StartsWith(t0, "lgn") || StartsWith(t0, "lyn")) {
    } else if (StartsWith(t0, "lg")) {
      group = HexDigit(t0, 2);
      if (currentGroup < 0) currentGroup = group;
      firstOf("lg", line, false);
    } else if (StartsWith(t0, "ly")) {
      firstOf("ly", line, false);
    } else if (StartsWith(t0, "lc") || StartsWith(t0, "lt") || StartsWith(t0, "lw") ||
               StartsWith(t0, "pn") || StartsWith(t0, "cc")) {
      firstOf(t0.substr(0, 2), line, true);
    } else if (StartsWith(t0, "cn\"$") || StartsWith(t0, "cn$")) {
      firstOf("font", line, true);
    } else if (StartsWith(t0, "cn")) {
      firstOf("cn", line, true);
    }
    std::string keep(line);
    keep += "\r\n";
    if (GoesWithNext(t0)) {
      withNext += keep;
      continue;
    }
    if (IsEntityKeyword(t0, t.size()) && control.erase && Selected(bat, group, currentGroup)) {
      ++erased;
      withNext.clear();
      continue;
    }
    out += withNext;
    withNext.clear();
    out += keep;
  }
  out += withNext;
  if (control.erase)
    notes.push_back("erases the selection it passed (" + std::to_string(erased) +
                    " entity line(s), \"hd\") before drawing the answer [reported]");

  // The answer from the host's current attributes on, outside any polyline or dimension.
  out += "#\r\n";
  // The layer group before its layer, the font before the character kind.
  static constexpr std::string_view kOrder[] = {"lg", "ly", "lc", "lt", "lw", "font", "cn", "cc", "pn"};
  for (const std::string_view kind : kOrder)
    for (const auto& c : current)
      if (c.first == kind) out += c.second + "\r\n";
  ApplyAnswerLines(Lines(answer), bat, false, out, notes, problems);
  if (control.hasMessage)
    shown.push_back("message: " + ExchangeTextToUtf8(control.message, answerUtf8) +
                    "  [reported: the host shows an \"h#\" text after the run, of several only "
                    "the last]");
  return out;
}

}  // namespace jwhost
