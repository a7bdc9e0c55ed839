// jwhost: the host's side of a transform's batch file. The directive lines ("REM #…")
// decide what the host writes into JWC_TEMP.TXT before the run and what it takes from the
// answer after it; a batch file the host would misread is reported line by line, and a
// directive whose effect is not known is reported as not modelled rather than guessed.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jwhost {

// The families of lines of a full exchange file that a directive lets into the file the
// host writes (or, for widths, back from the answer).
enum LineFamily : unsigned {
  kFileName = 1u << 0,     // "file=…"
  kPaperUnits = 1u << 1,   // "bz": coordinates in paper units
  kSheetSize = 1u << 2,    // "hzs"
  kLayerNames = 1u << 3,   // "lgn…", "lyn…" and the states after "lg"/"ly"
  kWidths = 1u << 4,       // "lw"
  kAttrBits = 1u << 5,     // "z1" … "z5"
  kTextBase = 1u << 6,     // "cc"
  kOtherGroups = 1u << 7,  // entities of layer groups other than the current one
  kSelection = 1u << 8,    // the selected entities
  kPoints = 1u << 9,       // indicated points "hpN x y" (and "hhpN"), those asked for
};

struct BatFile;

// One row of the directive table: a directive family, what jwhost does for it, or why it
// does not model it.
struct DirectiveFamily {
  std::string_view family;   // as written in a batch file: "#zw", "#h0 #h2 #h3 #h4", …
  bool (*matches)(std::string_view d);  // d: the directive in lower case, "#3ln"
  bool modelled;
  unsigned writes;           // line families host-write writes because of it
  unsigned reads;            // line families host-read takes from the answer because of it
  std::string_view effect;   // modelled: what the host does, in words; else why not
  void (*take)(std::string_view d, BatFile& bat);  // records it in bat (nullptr: nothing)
};

// The table, one row per family, in the order a directive is matched against it.
const std::vector<DirectiveFamily>& DirectiveTable();

struct BatFile {
  bool jww = false;  // Windows format (#jww)
  bool end = false;  // #e seen: the directives end there
  bool cd = false;   // JWC_TEMP.TXT beside the batch file, run there
  int selection = -1;   // #h0 … #h4; -1: none
  bool allGroups = false;  // #g1: every layer group can be selected (#g0 the default)
  bool zw = false, bz = false, zs = false, gn = false, zz = false, zc = false, hf = false;
  bool hp = false;             // reference point of the selection
  unsigned writes = 0;         // line families the directives let into the written file
  unsigned reads = 0;          // line families the host takes back from the answer
  std::set<int> points;        // indicated points asked for (#1 … #99, #n#)
  std::map<int, std::string> pointAskedBy;  // the directive and line that asks for each
  std::vector<std::string> directives;  // as read, in order, without their text (#hc)
  std::vector<std::string> warnings;    // what the host would misread, "line N: …"
  std::vector<std::string> notModelled; // "not modelled: #h3 (line 5): why"
};

// Reads a batch file's bytes (Shift-JIS, CR LF) as the host does.
BatFile ReadBat(std::string_view bytes);

// Indicated points the caller gives, by number.
using Points = std::map<int, std::pair<double, double>>;

// Reads "X,Y" (or "X Y") into p; false when it is not two finite numbers.
bool ParsePoint(std::string_view text, std::pair<double, double>& p);
// Reads a points file: one point "X,Y" (or "X Y") a line, numbered from 1; blank lines
// and lines starting with '#' are skipped. false (why set) on a line that is no point.
bool ParsePointsFile(std::string_view text, Points& points, std::string& why);

// The points a full exchange file already holds ("hpN x y" lines).
std::set<int> PointsIn(std::string_view full);

// What jwhost does not model of this batch file, given the points the caller gives and
// those the full file holds: the directives the table marks so, and each indicated point
// asked for but not given. Empty when jwhost can play the whole batch file.
std::vector<std::string> NotModelled(const BatFile& bat, const std::set<int>& pointsGiven);

// The exit status for a batch file: 4 when the host would misread it, else 5 when part of
// it is not modelled (notModelled, from NotModelled), else 0.
int BatStatus(const BatFile& bat, const std::vector<std::string>& notModelled);

// What the host writes into JWC_TEMP.TXT, given the full exchange file (every section
// present, coordinates in drawing units unless it holds "bz"): "hq" first, then only the
// lines the directives ask for. Entities the selection could not have reached are left
// out. Points given by the caller replace the full file's "hp" lines. notes: what was
// left out and why. Sets error (and returns "") when the file cannot be given as the
// directives want it.
std::string HostExchange(std::string_view full, const BatFile& bat, const Points& points,
                         std::vector<std::string>& notes, std::string& error);
inline std::string HostExchange(std::string_view full, const BatFile& bat,
                                std::vector<std::string>& notes, std::string& error) {
  return HostExchange(full, bat, Points{}, notes, error);
}

// What the host carries out of the answer: nothing (empty) when the file still begins with
// "hq"; otherwise the commands it applies, width commands only with #zw, led by the host's
// own width (hostWidth, when it has one) so that entities without a width command of
// their own take it. notes: the commands the host ignores.
std::string HostAnswer(std::string_view answer, const BatFile& bat, int hostWidth,
                       bool hasHostWidth, std::vector<std::string>& notes);

// The host's current width in a full exchange file: the number of its first "lw" line.
bool FirstWidth(std::string_view full, int& width);

// The control lines of an answer: what the host does besides drawing.
struct AnswerControl {
  bool untouched = false;    // empty, or still "hq" first: the host does nothing
  bool erase = false;        // "hd": the selection is erased before the answer is drawn
  bool hasError = false;     // "he text": shown as an error, nothing else is done
  std::string error;         // the first "he" text, as bytes of the answer's encoding
  bool hasMessage = false;   // "h#text": shown to the user
  std::string message;       // the last "h#" text
  bool paperUnits = false;   // "bz"
};
AnswerControl ReadAnswerControl(std::string_view answer);

// The drawing after the run, as a full exchange file: the full file with the selection
// taken out when the answer sends "hd", then the host's current attributes and the
// answer's lines as the host applies them (widths only with #zw; "hd", "h#" and "he" lines
// are carried out, not drawn; an "h#" inside a polyline ends it). With "he", or an answer
// still beginning with "hq", the full file as it was. notes: what the host does, each
// marked "[reported]" when the rule is reported rather than confirmed; problems: what the host would
// lose or misread of the answer (status 4).
// shown: what the user sees after the run ("message: …", "error: …").
std::string DrawingAfter(std::string_view full, std::string_view answer, const BatFile& bat,
                         std::vector<std::string>& notes, std::vector<std::string>& shown,
                         std::vector<std::string>& problems);

// A text of an exchange file (Shift-JIS, or UTF-8 after a byte-order mark) as UTF-8.
std::string ExchangeTextToUtf8(std::string_view text, bool utf8);

}  // namespace jwhost
