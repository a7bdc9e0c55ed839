// jwhost: the host's side of a transform's batch file.
#include "tools/jwhost/jwhost_bat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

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
  static constexpr std::array<std::string_view, 18> kKeywords = {
      "ci", "ch", "cv", "cs", "cr", "co", "cp", "ct", "ck",
      "cz", "c2", "pt", "BL", "sl", "sc", "se", "so", "sg"};
  if (std::find(kKeywords.begin(), kKeywords.end(), t0) != kKeywords.end()) return true;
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

// Takes one directive ("#zw", "#3ln", …) into bat; false when it is none the host knows.
bool TakeDirective(const std::string& d, BatFile& bat) {
  static const std::array<std::string_view, 7> kPlain = {"#jw", "#hr", "#h/", "#c", "#f", "#e", "#hc"};
  if (d == "#jww") return bat.jww = true;
  if (d == "#cd") return bat.cd = true;
  if (d == "#zw") return bat.zw = true;
  if (d == "#bz") return bat.bz = true;
  if (d == "#zs") return bat.zs = true;
  if (d == "#gn") return bat.gn = true;
  if (d == "#zz") return bat.zz = true;
  if (d == "#zc") return bat.zc = true;
  if (d == "#hf") return bat.hf = true;
  if (d == "#hp") return bat.hp = true;
  if (d == "#g0" || d == "#g1") {
    bat.allGroups = d == "#g1";
    return true;
  }
  if (d.size() == 3 && d[1] == 'h' && d[2] >= '0' && d[2] <= '4') {
    bat.selection = d[2] - '0';
    return true;
  }
  if (StartsWith(d, "#ht")) return true;
  if (std::find(kPlain.begin(), kPlain.end(), d) != kPlain.end()) return true;
  // Indicated points: "#n", "#n#" (points 1 to n in a row), "#n-", "#nln", "#nci", "#nch".
  std::size_t i = 1;
  while (i < d.size() && std::isdigit(static_cast<unsigned char>(d[i]))) ++i;
  if (i == 1 || i > 3) return false;
  const int n = LeadingInt(std::string_view(d).substr(1, i - 1));
  const std::string suffix = d.substr(i);
  if (n > 99) return false;
  if (suffix == "#") {
    if (n < 2) return false;
    for (int k = 1; k <= n; ++k) bat.points.insert(k);
    return true;
  }
  if (!suffix.empty() && suffix != "-" && suffix != "ln" && suffix != "ci" && suffix != "ch")
    return false;
  if (n >= 1) bat.points.insert(n);
  return true;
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
    if (!TakeDirective(d, bat)) {
      bat.warnings.push_back(where + "\"" + d + "\" is no directive the host knows");
      continue;
    }
    bat.directives.push_back(d);
    if (d == "#e") bat.end = true;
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

std::string HostExchange(std::string_view full, const BatFile& bat, std::vector<std::string>& notes,
                         std::string& error) {
  std::string out;
  if (StartsWith(full, kBom)) {
    out += kBom;
    full.remove_prefix(kBom.size());
  }
  const auto lines = Lines(full);
  bool paper = false;
  for (const std::string_view line : lines) {
    const auto t = Tokens(line);
    if (!t.empty() && t[0] == "bz") paper = true;
  }
  if (paper && !bat.bz) {
    error = "the exchange file is in paper units (\"bz\") but the batch file has no #bz: the "
            "host would write drawing units; give the file in drawing units";
    return "";
  }
  if (!paper && bat.bz) {
    error = "the batch file asks for paper units (#bz); give the exchange file in paper units, "
            "with its \"bz\" line";
    return "";
  }

  out += "hq\r\n";
  int group = 0, currentGroup = -1, leftOut = 0;
  std::set<int> pointsGiven;
  // The lines that belong to the next entity (its marks, the "msg" of a dimension, the "pl"
  // of a polyline) go or stay with it.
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
    const bool attr = t0 == "z1" || t0 == "z2" || t0 == "z3" || t0 == "z4" || t0 == "z5";
    if (t0 == "hq") continue;
    if (t0.find("file=") != std::string_view::npos) {
      if (!bat.hf) { drop("\"file=\" (no #hf)"); continue; }
    } else if (t0 == "bz") {
      // Decided above.
    } else if (t0 == "hzs") {
      if (!bat.zs) { drop("\"hzs\" (no #zs)"); continue; }
    } else if (StartsWith(t0, "lgn") || StartsWith(t0, "lyn")) {
      if (!bat.gn) { drop("layer names \"lgn\", \"lyn\" (no #gn)"); continue; }
    } else if (StartsWith(t0, "lg") || StartsWith(t0, "ly")) {
      if (StartsWith(t0, "lg")) {
        group = HexDigit(t0, 2);
        if (currentGroup < 0) currentGroup = group;
      }
      if (t.size() >= 2 && !bat.gn) {
        drop("layer states after \"lg\", \"ly\" (no #gn)");
        keep = std::string(t0);
      }
    } else if (StartsWith(t0, "lw")) {
      if (!bat.zw) { drop("widths \"lw\" (no #zw)"); continue; }
    } else if (attr) {
      if (!bat.zz) { drop("attributes \"z1\" … \"z5\" (no #zz)"); continue; }
    } else if (StartsWith(t0, "cc")) {
      if (!bat.zc) { drop("text base points \"cc\" (no #zc)"); continue; }
    } else if (StartsWith(t0, "hhp")) {
      if (!bat.points.count(PointNumber(t0, 3))) { drop("\"hhp\" of points not asked for"); continue; }
    } else if (StartsWith(t0, "hp") && t.size() >= 3) {
      const int n = PointNumber(t0, 2);
      if (!bat.points.count(n)) { drop("indicated points \"hp\" not asked for (#1 … #99)"); continue; }
      pointsGiven.insert(n);
    } else if (IsEntityKeyword(t0, t.size()) && !bat.allGroups && currentGroup >= 0 &&
               group != currentGroup) {
      ++leftOut;
      withNext.clear();
      continue;
    }
    keep += "\r\n";
    if (attr || t0 == "msg" || t0 == "pl" || StartsWith(t0, "hhp")) {
      withNext += keep;
      continue;
    }
    out += withNext;
    withNext.clear();
    out += keep;
  }
  out += withNext;
  for (const auto& d : dropped) notes.push_back("left out " + d);
  if (leftOut > 0)
    notes.push_back("left out " + std::to_string(leftOut) +
                    " entity line(s) outside the current layer group (#g0: only that group "
                    "can be selected)");
  for (const int n : bat.points)
    if (!pointsGiven.count(n))
      notes.push_back("the batch file asks for point " + std::to_string(n) +
                      "; the exchange file has no \"hp" + std::to_string(n) + "\" line");
  return out;
}

std::string HostAnswer(std::string_view answer, const BatFile& bat, int hostWidth,
                       bool hasHostWidth, std::vector<std::string>& notes) {
  std::string bom;
  if (StartsWith(answer, kBom)) {
    bom = kBom;
    answer.remove_prefix(kBom.size());
  }
  const auto lines = Lines(answer);
  std::size_t first = 0;
  while (first < lines.size() && Tokens(lines[first]).empty()) ++first;
  if (first == lines.size() || (Tokens(lines[first]).size() == 1 && Tokens(lines[first])[0] == "hq")) {
    notes.push_back("the file still begins with \"hq\" (or is empty): the host draws nothing");
    return "";
  }
  std::string out = bom;
  if (hasHostWidth) out += "lw" + std::to_string(hostWidth) + "\r\n";
  for (const std::string_view line : lines) {
    const auto t = Tokens(line);
    if (!t.empty() && StartsWith(t[0], "lw") && !bat.zw) {
      notes.push_back("the host ignores \"" + std::string(line) + "\": the batch file has no #zw");
      continue;
    }
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace jwhost
