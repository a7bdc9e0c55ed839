// jwhost: a transform's batch file, read as the host reads it. The directive lines
// ("REM #…") decide what the host writes into JWC_TEMP.TXT before the run, what the user
// is asked for (a selection, points, a menu item, typed options) and what the host takes
// from the answer after it. Every directive family is one row of a table; a directive
// whose effect is not known is reported as not modelled rather than guessed.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/jwhost/jwhost_status.h"

namespace jwhost {

// The families of lines of a full exchange file that a directive lets into the file the
// host writes (writes), or back from the answer (reads).
enum LineFamily : unsigned {
  kFileName = 1u << 0,     // "file=…"
  kPaperUnits = 1u << 1,   // "bz": coordinates in paper units
  kSheetSize = 1u << 2,    // "hzs"
  kLayerTable = 1u << 3,   // the layer table after the entities: states and names
  kWidths = 1u << 4,       // "lw"
  kAttrBits = 1u << 5,     // "z1" … "z5"
  kTextBase = 1u << 6,     // "cc"
};

// Kinds of entity #ht… keeps out of writing and erasing, by its digits 1 to 4.
enum KeptOut : unsigned {
  kBlocks = 1u << 0,
  kCurves = 1u << 1,
  kDimensions = 1u << 2,
  kSolids = 1u << 3,
};

enum class Verdict { kModelled, kReported, kNotModelled };
std::string_view VerdictText(Verdict v);  // "modelled", "[reported]", "not modelled"

struct Plan;
struct Directive;

// The rows of the directive table, in the order jwhost directives lists them.
enum class Row {
  kJww,          // #jww
  kDosFormat,    // #jw
  kCd,           // #cd
  kSelection,    // #h0 … #h4
  kPrompt,       // #hc
  kGroups,       // #g0 #g1
  kKeepOut,      // #ht…
  kPaperOrigin,  // #hp
  kWidths,       // #zw
  kPaperUnits,   // #bz
  kSheetSize,    // #zs
  kLayerTable,   // #gn
  kAttrBits,     // #zz
  kTextBase,     // #zc
  kFileName,     // #hf
  kReference,    // #0
  kPoint,        // #1 … #99
  kPointRow,     // #2# … #99#
  kPointRubber,  // #1- … #99-
  kPointPick,    // #1ln #1ci #1ch …
  kMenu,         // #hm
  kSection,      // #:n
  kOption,       // #c
  kRepeat,       // #hr
  kChain,        // #h/NAME
  kStartOption,  // #f
  kEnd,          // #e
};

// One row of the directive table: a directive family, what jwhost does for it (or why it
// does not model it), and what it sets in the plan of a run.
struct DirectiveFamily {
  Row row;
  std::string_view family;   // as written in a batch file: "#zw", "#h0 … #h4", …
  Verdict verdict;
  unsigned writes;           // line families host-write writes because of it
  unsigned reads;            // line families host-read takes from the answer because of it
  std::string_view effect;   // what the host does, in words; or why it is not modelled
  void (*apply)(const Directive& d, Plan& plan);  // nullptr: nothing to set
};

// The directive table, in the order jwhost directives lists it: row r at index r.
std::span<const DirectiveFamily> DirectiveTable();

// The answer's control lines and what the host does with each.
struct AnswerKeyword {
  std::string_view line;     // "hq", "hd", "h#text", …
  Verdict verdict;
  std::string_view effect;
};
const std::vector<AnswerKeyword>& AnswerTable();

// A directive as read from its line: the keyword (longest match, lower case, with the
// number of a point) and the rest of the line, its text.
struct Directive {
  const DirectiveFamily* row = nullptr;
  std::string key;    // "#hc", "#12ln", "#:2"
  std::string text;   // UTF-8, as written after the keyword
  int line = 0;
  int number = -1;  // a point's or a menu section's number; the digit of #h0 … #h4, #g0, #g1
  bool Is(Row r) const { return row != nullptr && row->row == r; }
};

// Reads the directive on one line ("REM #hc text"); nullopt when the line holds none.
// why is set when the line looks like one but the host would not read it.
std::optional<Directive> ParseDirective(std::string_view line, int lineNo, std::string& why);

enum class PointKind { kPlain, kRow, kRubber, kPick };
struct PointAsk {
  int number;
  PointKind kind;
  std::string suffix;  // of a pick: "ln", "ci", "ch"
  std::string askedBy; // "#3 (line 7)"
  bool required;       // a point of a row (#n#) may be left out: the user ends the row
};

struct OptionAsk {
  std::string prompt;  // what the user is asked
  std::string prefix;  // what goes before the typed text in the parameter ("/R0:")
  int line;
};

// What the host does for one run of the batch file: the main directives with those of the
// chosen menu item.
struct Plan {
  int menuItem = 0;          // 0: no menu
  unsigned writes = 0, reads = 0;
  int selection = -1;        // #h0 … #h4; -1: no #h… line
  bool allGroups = false;    // #g1 where it takes effect
  unsigned keptOut = 0;      // KeptOut bits
  bool cd = false, hp = false, repeat = false;
  std::string chain;         // #h/NAME
  std::string prompt;        // #hc
  std::vector<PointAsk> points;
  std::vector<OptionAsk> options;
  std::vector<const Directive*> directives;  // in the order the host reads them
  Findings findings;         // misread (4), not modelled (5)
  std::vector<std::string> notes;  // readings taken, reported rules that apply
  bool selectionBlock = false;  // the directives read so far end with the selection's lines
};

struct BatFile {
  bool utf8 = false;         // read as UTF-8: the exchange file is then UTF-8 [reported]
  bool bom = false;
  bool jww = false;
  std::string memo;          // the first line, shown in the host's file dialog
  std::vector<std::string> menu;  // #hm items
  std::string menuTitle;
  std::vector<Directive> main;    // before the first menu section
  std::map<int, std::vector<Directive>> sections;  // #:n: the directives item n reads
  Findings findings;         // of the whole file
  std::vector<std::string> notes;
  std::vector<std::string> programs;  // programs its command lines start, as written
  std::vector<std::string> byName;    // "line N: starts X by name", X neither Windows' own
                                      // nor an interpreter installed on PATH
  std::vector<std::string> ownFolder;  // "line N: starts %~dp0X": from the batch file's folder
};

// Reads a batch file's bytes (Shift-JIS or UTF-8, CR LF) as the host does.
BatFile ReadBat(std::string_view bytes);

// The plan of one run: menuItem 1 … n picks a menu item (0 when there is no menu).
Plan PlanFor(const BatFile& bat, int menuItem);

// Whether its command lines start t572's program.
bool StartsT572(const BatFile& bat);

// Indicated points the caller gives, by number.
using Points = std::map<int, std::pair<double, double>>;

// Reads "X,Y" (or "X Y") into p; false when it is not two finite numbers.
bool ParsePoint(std::string_view text, std::pair<double, double>& p);
// Reads a points file: one point "X,Y" (or "X Y") a line; blank lines and lines starting
// with '#' are skipped. false (why set) on a line that is no point.
bool ParsePointsFile(std::string_view text, std::vector<std::pair<double, double>>& points,
                     std::string& why);

// The points given in order, numbered as the plan asks for them: from 0 when it asks for
// point 0 (#0), else from 1.
Points NumberPoints(const Plan& plan, const std::vector<std::pair<double, double>>& given);

// What of the plan jwhost cannot play with these points: a required point not given.
Findings MissingPoints(const Plan& plan, const Points& given);

// The parameters the batch file is started with: the menu item's number (%1), then each
// option typed, after its prefix; a blank option sends none. notes: options given but not
// asked for, and the readings taken.
std::vector<std::string> Parameters(const Plan& plan, const std::vector<std::string>& typed,
                                    std::vector<std::string>& notes);

}  // namespace jwhost
