// jwhost: the host's side of a transform's batch file. The directive lines ("REM #…")
// decide what the host writes into JWC_TEMP.TXT before the run and what it takes from the
// answer after it; a batch file the host would misread is reported line by line.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace jwhost {

struct BatFile {
  bool jww = false;  // Windows format (#jww)
  bool end = false;  // #e seen: the directives end there
  bool cd = false;   // JWC_TEMP.TXT beside the batch file, run there
  int selection = -1;   // #h0 … #h4; -1: none
  bool allGroups = false;  // #g1: every layer group can be selected (#g0 the default)
  bool zw = false, bz = false, zs = false, gn = false, zz = false, zc = false, hf = false;
  bool hp = false;             // reference point of the selection
  std::set<int> points;        // indicated points asked for (#1 … #99, #n#, #n-, #nln …)
  std::vector<std::string> directives;  // as read, in order, without their text (#hc)
  std::vector<std::string> warnings;    // what the host would misread, "line N: …"
};

// Reads a batch file's bytes (Shift-JIS, CR LF) as the host does.
BatFile ReadBat(std::string_view bytes);

// What the host writes into JWC_TEMP.TXT, given the full exchange file (every section
// present, coordinates in drawing units unless it holds "bz"): "hq" first, then only the
// lines the directives ask for. Entities the selection could not have reached are left
// out. notes: what was left out and why. Sets error (and returns "") when the file cannot
// be given as the directives want it.
std::string HostExchange(std::string_view full, const BatFile& bat, std::vector<std::string>& notes,
                         std::string& error);

// What the host carries out of the answer: nothing (empty) when the file still begins with
// "hq"; otherwise the commands it applies, width commands only with #zw, led by the host's
// own width (hostWidth, when it has one) so that entities without a width command of
// their own take it. notes: the commands the host ignores.
std::string HostAnswer(std::string_view answer, const BatFile& bat, int hostWidth,
                       bool hasHostWidth, std::vector<std::string>& notes);

// The host's current width in a full exchange file: the number of its first "lw" line.
bool FirstWidth(std::string_view full, int& width);

}  // namespace jwhost
