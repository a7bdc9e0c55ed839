// jwhost: a transform's batch file, read as the host reads it.
#include "tools/jwhost/jwhost_bat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "tools/jwhost/jwhost_text.h"

namespace jwhost {

// The switch has no default, so a compiler can warn when an enumerator is added without its text.
// The empty string after it is reached only by a value outside the three cases.
std::string_view VerdictText(Verdict v) {
  switch (v) {
    case Verdict::kModelled: return "modelled";
    case Verdict::kReported: return "[reported]";
    case Verdict::kNotModelled: return "not modelled";
  }
  return "";
}

namespace {

std::string Where(const Directive& d) {
  return d.key + " (line " + std::to_string(d.line) + ")";
}

// The apply function of the rows whose effect cannot be played, #jw and #f. The message takes its
// reason from the row's effect text, so rewording the table rewords the finding. Needs d.row to be
// set, which ParseDirective does before it returns a directive.
void NotModelled(const Directive& d, Plan& p) {
  p.findings.push_back({Status::kNotModelled, "not modelled: " + Where(d) + ": " +
                                                  std::string(d.row->effect)});
}

// A later #h… line overwrites an earlier one, and as PlanFor applies a menu section after the main
// part, the section's choice wins. PlanFor reads a value below 0 as no #h… line at all.
void Selection(const Directive& d, Plan& p) {
  p.selection = d.number;
}

// Depends on p.selectionBlock as the directive before left it, so PlanFor has to update that flag
// after the call and not ahead of it. With #h1, #hc, #g1 the flag is still set; with #h1, #cd, #g1
// it is gone and a note is added.
void Group(const Directive& d, Plan& p) {
  if (d.number == 0) {
    p.allGroups = false;
    return;
  }
  // #g1 takes effect on the line right after the selection line [reported]. Reading taken:
  // the selection's own lines, #hc (also said to go right after #h…) and #ht…, may stand
  // between them.
  if (!p.selectionBlock) {
    // p.allGroups stays as it was here; a misplaced #g1 does not undo or change an earlier
    // setting.
    p.notes.push_back(Where(d) + " is not on the line right after the selection line: the host "
                      "ignores it, and only the current layer group can be selected [reported]");
    return;
  }
  p.allGroups = true;
}

// The digits end up as bits: kind 1 is bit 0, kind 4 is bit 3. So #ht24 sets bits 1 and 3, the
// value 10. Bits are added with |=, so several #ht lines add up and none takes a kind back.
void KeepOut(const Directive& d, Plan& p) {
  // Reading taken: every digit 1 to 4 of the directive names a kind kept out; other digits
  // (the 0 of #ht10) name none.
  for (const char c : d.key.substr(3) + d.text)
    if (c >= '1' && c <= '4') p.keptOut |= 1u << (c - '1');
}

// The one apply function of all five point rows, from #0 to #1ln. It keeps each number at most
// once in p.points: a row adds only numbers above the highest one asked, and a single point first
// removes an older request for its number.
void Point(const Directive& d, Plan& p) {
  // The last value marks the point as required, which is what MissingPoints looks at. Points of a
  // row are added with false instead, because the user may end the row early.
  PointAsk a{d.number, PointKind::kPlain, "", Where(d), true};
  if (d.Is(Row::kPointRow)) {
    // A row: the points after the last one asked, up to n, clicked in a row; the user may
    // end it early.
    int from = 1;
    // With #1 and #2 asked before, #5# gives from = 3 and adds the points 3, 4 and 5. If a point
    // numbered n or higher was already asked, the loop below adds nothing. The reference point 0
    // leaves from at 1.
    for (const auto& q : p.points) from = std::max(from, q.number + 1);
    for (int k = from; k <= d.number; ++k)
      p.points.push_back({k, PointKind::kRow, "", Where(d), false});
    return;
  }
  if (d.Is(Row::kPointRubber)) a.kind = PointKind::kRubber;
  if (d.Is(Row::kPointPick)) {
    a.kind = PointKind::kPick;
    // The key is '#', the number and the suffix, so the first character that is neither '#' nor a
    // digit starts the suffix: in "#12ln" that is index 3. ParseDirective gives this row only to
    // keys that have a suffix, so the search finds one.
    a.suffix = d.key.substr(d.key.find_first_not_of("#0123456789"));  // "ln", "ci", "ch"
  }
  // The newer request replaces the older one and moves to the end of the list. After #5#, a line
  // #3 thus turns the optional point 3 into a required one.
  p.points.erase(std::remove_if(p.points.begin(), p.points.end(),
                                [&](const PointAsk& q) { return q.number == a.number; }),
                 p.points.end());
  p.points.push_back(a);
}

// Splits "Width/_-w" into the prompt "Width" and the prefix "-w", which Parameters puts before the
// typed value. Without "/_" the whole text is the prompt and the prefix stays empty. The order of
// p.options is the order in which typed values are matched to them.
void Option(const Directive& d, Plan& p) {
  OptionAsk o{d.text, "", d.line};
  const auto cut = d.text.find("/_");
  if (cut != std::string::npos) {
    o.prompt = d.text.substr(0, cut);
    // The 2 skips the mark "/_" itself. Unlike the prompt, the prefix is not trimmed here.
    o.prefix = d.text.substr(cut + 2);
  }
  o.prompt = std::string(TrimLeft(o.prompt));
  p.options.push_back(o);
}

// After the verdict stand two bit masks, writes and reads, which PlanFor collects over the
// directives in force; #zw is the one row with a read bit. Then come the effect text and the apply
// function. A null apply means that the masks say it all, or that ReadBat handles the directive
// itself, as with #jww, #hm, #:n and #e.
constexpr std::array<DirectiveFamily, 27> kTable = {{
    {Row::kJww, "#jww", Verdict::kModelled, 0, 0,
     "required: declares a Windows-format transform; without it the host does not list the "
     "batch file [reported] (status 4)",
     nullptr},
    {Row::kDosFormat, "#jw", Verdict::kNotModelled, 0, 0,
     "the old DOS format: what the host writes for it is not documented", NotModelled},
    {Row::kCd, "#cd", Verdict::kModelled, 0, 0,
     "JWC_TEMP.TXT in the batch file's folder, which is the current folder of the run; "
     "without it both are the host's own folder (for jwhost: its current folder)",
     [](const Directive&, Plan& p) { p.cd = true; }},
    {Row::kSelection, "#h0 … #h4", Verdict::kReported, 0, 0,
     "the selection mode: #h0 nothing selected, #h1 inside the range, #h2 inside or crossing "
     "it, #h3 texts inside it, #h4 the whole drawing; with no #h… line nothing is selected "
     "[reported; #h0: one author says the range is written, not modelled]",
     Selection},
    {Row::kPrompt, "#hc", Verdict::kModelled, 0, 0,
     "the message shown while the user selects (anywhere among the directives)",
     [](const Directive& d, Plan& p) { p.prompt = std::string(TrimLeft(d.text)); }},
    {Row::kGroups, "#g0 #g1", Verdict::kReported, 0, 0,
     "#g0 (the default) only the current layer group can be selected; #g1 every group, "
     "only on the line right after #h… and not with #h0, #h4 or no #h… [reported]",
     Group},
    {Row::kKeepOut, "#ht…", Verdict::kReported, 0, 0,
     "digits 1 to 4 keep blocks, curves (polylines), dimensions, solids out of writing and "
     "erasing [reported]; reading taken: every digit 1 to 4 after #ht counts, so #ht10 keeps "
     "blocks out (the other reading, a kind and an on/off digit, would keep nothing out)",
     KeepOut},
    {Row::kPaperOrigin, "#hp", Verdict::kReported, 0, 0,
     "coordinates written from the paper's lower-left corner (half the sheet \"hzs\" at each "
     "group's scale added), and the answer's taken back from it; the transform needs #zs to "
     "turn them back [reported]",
     [](const Directive&, Plan& p) { p.hp = true; }},
    {Row::kWidths, "#zw", Verdict::kModelled, kWidths, kWidths,
     "the host's widths \"lw\" are written, and the answer's width commands are applied "
     "(without it they are ignored: status 4)",
     nullptr},
    {Row::kPaperUnits, "#bz", Verdict::kModelled, kPaperUnits, 0,
     "coordinates in paper units, the line \"bz\": the full file must be in paper units, and "
     "without #bz must not be; an answer with geometry must send \"bz\" too",
     nullptr},
    {Row::kSheetSize, "#zs", Verdict::kModelled, kSheetSize, 0, "the sheet size \"hzs\" is written",
     nullptr},
    {Row::kLayerTable, "#gn", Verdict::kModelled, kLayerTable, 0,
     "after the entities a second \"#\" and the layer table: group by group \"lgN SS\", "
     "\"lgn name\", each layer \"lyN SS\", \"lyn name\"",
     nullptr},
    {Row::kAttrBits, "#zz", Verdict::kModelled, kAttrBits, 0,
     "the attribute lines \"z1\" … \"z5\" are written", nullptr},
    {Row::kTextBase, "#zc", Verdict::kModelled, kTextBase, 0,
     "the text base points \"cc\" are written", nullptr},
    {Row::kFileName, "#hf", Verdict::kModelled, kFileName, 0,
     "the drawing's file name \"file=\" is written", nullptr},
    {Row::kReference, "#0", Verdict::kReported, 0, 0,
     "the reference point, written as \"hp0 x y\": the answer's coordinates are taken from "
     "it [reported]",
     Point},
    {Row::kPoint, "#1 … #99", Verdict::kModelled, 0, 0,
     "indicated point n, written as \"hpn x y\" (--point, --points, or an \"hpn\" line of the "
     "full file); not given: not modelled (status 5)",
     Point},
    {Row::kPointRow, "#2# … #99#", Verdict::kModelled, 0, 0,
     "the points after the last one asked, up to n, clicked in a row; those given are "
     "written, and the row may end early (reading taken)",
     Point},
    {Row::kPointRubber, "#1- … #99-", Verdict::kModelled, 0, 0,
     "a point with a rubber line shown to it while clicking (a display aid): written as "
     "\"hpn x y\"",
     Point},
    {Row::kPointPick, "#1ln #1ci #1ch …", Verdict::kReported, 0, 0,
     "a point taken on a line, a circle or arc, a text: written as \"hpnln x y\" (ci, ch), "
     "and the selected entity of that kind nearest to it is marked by \"hhpn\" [reported]",
     Point},
    {Row::kMenu, "#hm", Verdict::kReported, 0, 0,
     "a menu \"|item 1|item 2|…\": --menu N picks item N, whose #:N section applies, and N "
     "reaches the batch file as %1 [reported]",
     nullptr},
    {Row::kSection, "#:n", Verdict::kModelled, 0, 0,
     "the directives of menu item n, up to the next #e (labels in a row share them)", nullptr},
    {Row::kOption, "#c", Verdict::kReported, 0, 0,
     "asks the user to type a value (\"prompt/_prefix\"): --option TEXT, in the order asked, "
     "reaches the batch file as the next parameter after its prefix [reported]; a blank "
     "option sends none (inferred)",
     Option},
    {Row::kRepeat, "#hr", Verdict::kReported, 0, 0,
     "the host offers the transform again after the run; jwhost plays one round and says so",
     [](const Directive&, Plan& p) { p.repeat = true; }},
    {Row::kChain, "#h/NAME", Verdict::kReported, 0, 0,
     "after the run the host goes on to the transform NAME (beside this batch file), bounded "
     "as the answer's h/ is",
     [](const Directive& d, Plan& p) { p.chain = std::string(TrimLeft(d.text)); }},
    {Row::kStartOption, "#f", Verdict::kNotModelled, 0, 0,
     "a start option whose effect the sources do not describe", NotModelled},
    {Row::kEnd, "#e", Verdict::kModelled, 0, 0,
     "ends the directives (of a menu section: that section's); without it the host reads to "
     "the end of the file",
     nullptr},
}};

// Row r stands at index r, so that a row is found by its name.
constexpr bool RowsInOrder() {
  // A row left out of the initialiser would leave a zero-filled entry at the end of the array,
  // whose row value 0 does not match its index, so this loop catches that too.
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<std::size_t>(kTable[i].row) != i) return false;
  // The loop alone would accept a table that is cut short at its end. This ties the table's size
  // to the last name, so a new name has to come before kEnd and bring its own row.
  return static_cast<std::size_t>(Row::kEnd) + 1 == kTable.size();
}
static_assert(RowsInOrder(), "the directive table's rows are not in the order of Row");

// The index is not checked at run time; the static_assert above is what makes it hold. The pointer
// leads into a constant table that lives as long as the program, so a Directive may keep it.
constexpr const DirectiveFamily* RowOf(Row r) {
  return &kTable[static_cast<std::size_t>(r)];
}

// The keywords after '#', longest first where one begins another ("jww" before "jw"). A
// digit at the end of one (#h1, #g0) is the directive's number.
struct Key {
  // Written in lower case, as ParseDirective lowers the line's text before it compares, and at
  // most three characters long, as it compares no more than three. "c" is not in the list: it
  // would match "cd" as well, so it is tried after the list.
  std::string_view key;
  Row row;
};
// clang-format off
constexpr std::array<Key, 25> kKeys = {{
    {"jww", Row::kJww},
    {"jw", Row::kDosFormat},
    {"cd", Row::kCd},
    {"h0", Row::kSelection},
    {"h1", Row::kSelection},
    {"h2", Row::kSelection},
    {"h3", Row::kSelection},
    {"h4", Row::kSelection},
    {"hc", Row::kPrompt},
    {"g0", Row::kGroups},
    {"g1", Row::kGroups},
    {"ht", Row::kKeepOut},
    {"hp", Row::kPaperOrigin},
    {"zw", Row::kWidths},
    {"bz", Row::kPaperUnits},
    {"zs", Row::kSheetSize},
    {"gn", Row::kLayerTable},
    {"zz", Row::kAttrBits},
    {"zc", Row::kTextBase},
    {"hf", Row::kFileName},
    {"hm", Row::kMenu},
    {"hr", Row::kRepeat},
    {"h/", Row::kChain},
    {"f", Row::kStartOption},
    {"e", Row::kEnd},
}};
// clang-format on

// Valid UTF-8: plain ASCII, or UTF-8 holding multibyte characters.
bool Utf8Text(std::string_view s) {
  // An empty line passes as well, since all_of over nothing is true. ReadBat uses this line by
  // line to tell which lines do not fit the encoding chosen for the whole file.
  return LooksLikeUtf8(s) || std::all_of(s.begin(), s.end(), [](char c) {
           // char may be signed, and then a byte of 0x80 or above would be negative and pass the
           // comparison without the cast.
           return static_cast<unsigned char>(c) < 0x80;
         });
}

// Reads up to "most" digits from position i and moves i behind them; with no digit there it
// returns -1 and leaves i alone. For "123" and most = 2 the result is 12 and the 3 stays in the
// text. The callers pass 2, which also keeps v far from overflowing.
int Digits(std::string_view s, std::size_t& i, std::size_t most) {
  const std::size_t from = i;
  int v = 0;
  while (i < s.size() && i - from < most && std::isdigit(static_cast<unsigned char>(s[i])))
    v = v * 10 + (s[i++] - '0');
  return i == from ? -1 : v;
}

// Programs Windows itself brings, found on PATH wherever the batch file runs.
bool SystemProgram(std::string_view name) {
  static const std::array<std::string_view, 16> kNames = {
      "powershell", "pwsh", "notepad", "cmd", "where", "chcp", "timeout", "findstr",
      "xcopy", "robocopy", "certutil", "explorer", "wscript", "cscript", "taskkill", "choice"};
  // Case and a trailing ".exe" do not count, so "CMD.EXE" is found as "cmd". The test for more
  // than four characters keeps a bare ".exe" from becoming an empty name. Names in the list must
  // be lower case and without the ending.
  std::string n = Lower(name);
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".exe") == 0) n.resize(n.size() - 4);
  return std::find(kNames.begin(), kNames.end(), n) != kNames.end();
}

// Interpreters an author asks the user to install, found on PATH once installed.
bool Interpreter(std::string_view name) {
  static const std::array<std::string_view, 8> kNames = {"python", "py",   "pythonw", "node",
                                                         "ruby",   "perl", "java",    "rscript"};
  std::string n = Lower(name);
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".exe") == 0) n.resize(n.size() - 4);
  return std::find(kNames.begin(), kNames.end(), n) != kNames.end();
}

// Commands of cmd itself.
bool Builtin(std::string_view name) {
  static const std::array<std::string_view, 24> kNames = {
      "echo", "set",  "if",   "goto", "rem",  "copy",  "move",   "del",
      "erase", "mkdir", "md", "cd",   "chdir", "exit", "setlocal", "endlocal",
      "pause", "for", "type", "ren", "rename", "pushd", "popd",  "shift"};
  // Compares the whole word. Forms with something attached, such as "echo." or "if(", are cut down
  // by CheckCommandLine, which asks a second time with the shortened word.
  return std::find(kNames.begin(), kNames.end(), Lower(name)) != kNames.end();
}

// Sorts one command line for ReadBat. The program it starts goes into bat.programs, and into
// ownFolder or byName too when its place matters. Those two lists are judged later by PlanFor,
// because whether they are a problem depends on #cd, which may stand further down or in a menu
// section.
void CheckCommandLine(std::string_view line, int no, BatFile& bat) {
  std::string_view rest = TrimLeft(line);
  if (!rest.empty() && rest[0] == '@') rest = TrimLeft(rest.substr(1));
  // Labels, brackets and lines that begin with a redirection name no program in their first word,
  // so they are passed over.
  if (rest.empty() || rest[0] == ':' || rest[0] == '(' || rest[0] == ')' || rest[0] == '>' ||
      rest[0] == '<')
    return;
  auto t = Tokens(rest);
  if (t.empty()) return;
  std::string first = Lower(t[0]);
  // "call tool.exe" starts tool.exe, so the second word is the one to judge. A bare "call" stays
  // as it is.
  if (first == "call" && t.size() > 1) first = Lower(t[1]);
  const std::string where = "line " + std::to_string(no) + ": ";
  if (first == "start") {
    // Harmless once the answer is written (a log opened in Notepad); play sees an answer
    // written late.
    if (Lower(rest).find("/w") == std::string::npos)
      bat.notes.push_back(where + "\"start\" without /w: the host does not wait for the program; "
                                  "an answer it writes comes too late (play: exit status 9)");
    // The program behind "start" is not recorded, so it is not checked for its folder and
    // StartsT572 does not see it.
    return;
  }
  // "echo." and "echo:" are echo too.
  if (Builtin(first) || Builtin(first.substr(0, first.find_first_of(".:(")))) return;
  // The program as written, quotes dropped; a name of its own, without a folder.
  std::string prog;
  // first was lowered for comparing; this goes back to the word as the author wrote it, so that
  // messages show the original spelling. If first still equals the line's first word there was no
  // "call" to step over.
  const std::string_view word = first == Lower(t[0]) ? t[0] : t[1];
  if (!word.empty() && word[0] == '"') {
    const auto close = rest.find('"', rest.find('"') + 1);
    // A quoted name may hold blanks, so it is cut from the whole line between the quotes and not
    // from the word. From "%~dp0my tool.exe" in quotes followed by arguments, this takes %~dp0my
    // tool.exe. If the closing quote is missing, the rest of the line is taken.
    prog = std::string(rest.substr(rest.find('"') + 1, close == std::string_view::npos ? std::string_view::npos : close - rest.find('"') - 1));
  } else {
    prog = std::string(word);
  }
  bat.programs.push_back(prog);
  // %~dp0 is how cmd writes the drive and folder of the running batch file. Such a program is
  // found without #cd, but may look for JWC_TEMP.TXT beside itself, hence a list of its own.
  if (Lower(prog).starts_with("%~dp0")) bat.ownFolder.push_back(where + "starts " + prog);
  if (prog.find_first_of("\\/:%") != std::string::npos) return;  // a path or a variable
  if (SystemProgram(prog) || Interpreter(prog)) return;
  // What is left is a plain name that has to be found in the current folder or on PATH. PlanFor
  // turns these entries into findings when #cd is missing.
  bat.byName.push_back(where + "starts " + prog + " by name");
}

}  // namespace

std::span<const DirectiveFamily> DirectiveTable() {
  return kTable;
}

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers that hold on to it.
const std::vector<AnswerKeyword>& AnswerTable() {
  static const std::vector<AnswerKeyword> kAnswer = {
      {"hq (first line)", Verdict::kModelled,
       "the answer still begins with \"hq\", or is empty: the host draws and erases nothing"},
      {"attribute lines (lg ly lc lt cn cc z1…z5 pn …)", Verdict::kModelled,
       "set how the entity lines after them are drawn; the answer starts from the host's "
       "current attributes"},
      {"lw", Verdict::kModelled, "applied only with #zw; without it ignored (status 4)"},
      {"bz", Verdict::kModelled,
       "coordinates in paper units; an answer with geometry must send it exactly when the "
       "host passed paper units (#bz), else status 4"},
      {"layer states (lgN SS, lyN SS)", Verdict::kReported,
       "ignored: only the layer is taken, not its state [reported]"},
      {"entity lines", Verdict::kModelled,
       "drawn; with #0 or #hp their coordinates are taken from the reference point or the "
       "paper's lower-left corner [reported]"},
      {"hd", Verdict::kReported, "erases the entities the host passed before the answer is drawn"},
      {"h#text", Verdict::kReported,
       "shown to the user after the run, of several only the last; inside a polyline it ends "
       "the polyline there"},
      {"he text", Verdict::kReported,
       "shown as an error; the host carries out nothing else of the answer and shows only the "
       "first"},
      {"hr", Verdict::kReported,
       "the host runs the same transform again (jwhost: at most 8 rounds in all)"},
      {"h/NAME.BAT", Verdict::kReported,
       "the host goes on to the transform NAME.BAT, beside the batch file (jwhost: at most 8 "
       "rounds in all)"},
      {"a text without coordinates", Verdict::kNotModelled,
       "with #0 it lands on the reference point [reported], but where its direction comes "
       "from is not documented: drawn as sent"},
  };
  return kAnswer;
}

// Three outcomes: a directive; nothing with why filled, when the line was meant as a directive but
// the host would not read it; nothing with why untouched, for an ordinary line. The caller must
// pass an empty why, or it cannot tell the last two apart.
std::optional<Directive> ParseDirective(std::string_view line, int lineNo, std::string& why) {
  std::size_t lead = 0;
  while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t' || line[lead] == '@'))
    ++lead;
  // The fourth character is fetched to see that the word ends after "rem", so that a command such
  // as "remove" is not taken for a comment.
  const std::string head = Lower(line.substr(lead, 4));
  const bool rem = StartsWith(head, "rem") && (head.size() == 3 || head[3] == ' ' || head[3] == '\t');
  if (!rem) return std::nullopt;
  const std::size_t hash = line.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(hash + 1);
  Directive d;
  d.line = lineNo;
  std::size_t i = 0;
  if (!rest.empty() && rest[0] == ':') {
    i = 1;
    // "#:" without a number gives -1 and the key "#:". It is still returned as a section, and
    // ReadBat reports it.
    d.number = Digits(rest, i, 2);
    d.row = RowOf(Row::kSection);
    d.key = "#:" + (d.number < 0 ? std::string() : std::to_string(d.number));
  } else if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]))) {
    // At most two digits are read, so #123 is point 12 with "3" left as its text, and #07 becomes
    // point 7 with the key "#7".
    d.number = Digits(rest, i, 2);
    std::string suffix;
    if (i < rest.size() && (rest[i] == '#' || rest[i] == '-')) {
      suffix = rest.substr(i, 1);
      ++i;
    } else {
      const std::string two = Lower(rest.substr(i, 2));
      if (two == "ln" || two == "ci" || two == "ch") {
        suffix = two;
        i += 2;
      }
    }
    // Number 0 is tested before the suffix, so #0 is the reference point whatever follows it. The
    // suffix then picks the row: #3# a row of points, #3- a rubber line, #3ci a pick, #3 alone a
    // plain point.
    d.row = RowOf(d.number == 0     ? Row::kReference
                  : suffix == "#"   ? Row::kPointRow
                  : suffix == "-"   ? Row::kPointRubber
                  : !suffix.empty() ? Row::kPointPick
                                    : Row::kPoint);
    d.key = "#" + std::to_string(d.number) + suffix;
  } else {
    const std::string low = Lower(rest.substr(0, 3));
    for (const Key& k : kKeys) {
      // The first match wins, which is why the order of kKeys matters: with "jw" ahead of "jww",
      // #jww would be read as the old format.
      if (!StartsWith(low, k.key)) continue;
      d.row = RowOf(k.row);
      d.key = "#" + std::string(k.key);
      i = k.key.size();
      // For a key such as "h3" the digit is part of the keyword, and this makes it the directive's
      // number 3. Selection and Group work from that number, not from the key.
      if (std::isdigit(static_cast<unsigned char>(k.key.back()))) d.number = k.key.back() - '0';
      break;
    }
    if (d.row == nullptr && StartsWith(low, "c")) {
      d.row = RowOf(Row::kOption);
      d.key = "#c";
      i = 1;
    }
  }
  d.text = std::string(rest.substr(std::min(i, rest.size())));
  // A '#' further right is read only as a comment's text; said so when nothing but blanks
  // stands before it, where the author meant a directive.
  const bool meant = hash >= lead + 3 && TrimLeft(line.substr(lead + 3, hash - lead - 3)).empty();
  // hash counts from 0, so 10 is the eleventh byte. "REM", seven blanks and "#cd" put it there
  // with nothing but blanks before, and the line is reported below; in "REM see note #1" words
  // stand before it, so it is a plain comment. Within the first ten bytes words before the '#' do
  // not matter: "REM a #cd" is read as #cd.
  if (hash >= 10 && !meant) return std::nullopt;
  if (d.row == nullptr) {
    if (hash >= 10) return std::nullopt;
    const auto t = Tokens(rest);
    why = "\"#" + (t.empty() ? std::string() : std::string(t[0])) + "\" is no directive the host knows";
    return std::nullopt;
  }
  if (hash >= 10) {
    why = "\"" + d.key + "\" starts at byte " + std::to_string(hash + 1) +
          "; the host looks for '#' within the first 10 bytes";
    return std::nullopt;
  }
  return d;
}

// Works in passes: the byte-order mark, the line ends, the encoding of the whole and of each line,
// then the directives and commands. The encoding must be settled before the last pass, which
// converts each line to UTF-8 by it.
BatFile ReadBat(std::string_view bytes) {
  BatFile bat;
  if (StartsWith(bytes, kBom)) {
    bat.bom = bat.utf8 = true;
    // The mark goes before anything else is read; left in place, it would stand before the first
    // line's text and keep a leading REM from being recognised.
    bytes.remove_prefix(kBom.size());
  }
  // Line ends: the host's command interpreter expects CR LF throughout.
  int lfOnly = 0, firstLf = 0, no = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    // An LF as the very first byte has nothing before it and counts as a lone one. no is the
    // number of the line this LF ends, so firstLf names the first faulty line while lfOnly counts
    // them all for a single finding.
    if (i == 0 || bytes[i - 1] != '\r') {
      if (lfOnly++ == 0) firstLf = no;
    }
    ++no;
  }
  if (lfOnly > 0)
    bat.findings.push_back({Status::kMisread, "line " + std::to_string(firstLf) + ": ends in LF alone (" +
                                                  std::to_string(lfOnly) + " such lines); the host expects CR LF"});
  const auto raw = Lines(bytes);
  // The encoding. A byte-order mark makes it UTF-8 [reported]. Without one, text that is
  // UTF-8 and no Shift-JIS is UTF-8. Text valid both ways (it holds Japanese only where the
  // Shift-JIS bytes happen to form UTF-8) is read as Shift-JIS: that is the batch file's
  // documented encoding, and the mark is the only sign of UTF-8 the host is reported to
  // read. Anything else is Shift-JIS, with its faulty lines named.
  const bool sjis = ValidShiftJis(bytes), utf8 = LooksLikeUtf8(bytes);
  bat.utf8 = bat.bom || (utf8 && !sjis);
  if (!bat.bom && utf8 && sjis)
    bat.notes.push_back(
        "the batch file's text is Shift-JIS and UTF-8 alike: read as Shift-JIS, "
        "the batch file's own encoding (the reading taken); meant as UTF-8, it needs "
        "a byte-order mark, the sign of UTF-8 the host is reported to read");
  for (std::size_t k = 0; k < raw.size(); ++k) {
    const bool lineSjis = ValidShiftJis(raw[k]), lineUtf8 = Utf8Text(raw[k]);
    if (bat.utf8 ? lineUtf8 : lineSjis) continue;
    const std::string what = !lineSjis && !lineUtf8 ? "neither Shift-JIS nor UTF-8"
                             : bat.utf8
                                 ? "Shift-JIS in a file its byte-order mark makes UTF-8"
                                 : "UTF-8 in a file read as Shift-JIS (other lines are no UTF-8)";
    bat.findings.push_back({Status::kMisread, "line " + std::to_string(k + 1) + ": " + what +
                                                  ": the host misreads its text"});
  }
  if (bat.utf8)
    bat.notes.push_back(
        std::string("the batch file is UTF-8") +
        (bat.bom ? " (with a byte-order mark)"
                 : " (without a byte-order mark, read so because its text is no "
                   "Shift-JIS: the reading taken)") +
        ": the host writes and reads JWC_TEMP.TXT in UTF-8 [reported]; jwhost "
        "writes it with a byte-order mark, which the library needs (whether the host "
        "writes one is not known)");

  // Where the directives read go: the main part, the open menu sections (labels in a row
  // share what follows up to their #e), or nowhere after the last #e.
  enum { kMain, kSections, kClosed } state = kMain;
  // The numbers of the menu sections that take the directives now being read. It is emptied at #e,
  // and when a label opens a new group.
  std::vector<int> open;
  for (std::size_t k = 0; k < raw.size(); ++k) {
    const std::string text = ToUtf8(raw[k], bat.utf8);
    const int lineNo = static_cast<int>(k) + 1;
    // The first line is kept as the memo and still goes through the parsing below, so a directive
    // on it counts too.
    if (k == 0) bat.memo = text;
    std::string why;
    const auto d = ParseDirective(text, lineNo, why);
    if (!d) {
      if (!why.empty()) bat.findings.push_back({Status::kMisread, "line " + std::to_string(lineNo) + ": " + why});
      const std::string_view t = TrimLeft(text);
      // Comment lines were dealt with by ParseDirective; the rest are commands for cmd. They are
      // checked wherever they stand, also after #e, which ends the directives but not the batch
      // file.
      if (!StartsWithNoCase(t, "rem") && !StartsWithNoCase(t, "@rem")) CheckCommandLine(text, lineNo, bat);
      continue;
    }
    if (d->Is(Row::kJww)) bat.jww = true;
    if (d->Is(Row::kMenu)) {
      // "#hm[title] |item 1|item 2|…"
      const std::string& s = d->text;
      // From "#hmDraw |Line|Arc|" this gives the title "Draw" and the items "Line" and "Arc".
      // Without a bar the whole text is the title and the item loop does not run. A later #hm
      // replaces the items of an earlier one.
      const auto bar = s.find('|');
      bat.menuTitle = std::string(TrimLeft(s.substr(0, bar)));
      while (!bat.menuTitle.empty() && bat.menuTitle.back() == ' ') bat.menuTitle.pop_back();
      bat.menu.clear();
      for (std::size_t at = bar; at != std::string::npos && at + 1 < s.size();) {
        const auto next = s.find('|', at + 1);
        std::string item = s.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
        item = std::string(TrimLeft(item));
        // An empty item between two bars is kept, because items are known by their position: in
        // "|Line||Arc" Arc is item 3, and dropping the gap would send it to section #:2. Empty
        // items at the end shift nothing and are removed after the loop.
        if (!item.empty() || next != std::string::npos) bat.menu.push_back(item);
        at = next;
      }
      while (!bat.menu.empty() && bat.menu.back().empty()) bat.menu.pop_back();
    }
    if (d->Is(Row::kSection)) {
      if (d->number < 1) {
        // Covers "#:" alone and #:0, as items count from 1. The label is skipped and the state
        // stays, so the directives after it go where they went before.
        bat.findings.push_back({Status::kMisread, "line " + std::to_string(lineNo) + ": \"" + d->key +
                                                      "\" has no item number"});
        continue;
      }
      // A label met while sections are open joins them instead of closing them. After #:1 and #:2
      // in a row, both numbers are in open and a following #cd is stored under both.
      if (state != kSections) open.clear();
      state = kSections;
      open.push_back(d->number);
      // Creates the entry even if no directive follows, so that the check at the end does not
      // report the menu item as having no section.
      bat.sections[d->number];
      continue;
    }
    if (d->Is(Row::kEnd)) {
      // Listed with the directives it ends.
      if (state == kMain) bat.main.push_back(*d);
      // Outside a section open is empty and this does nothing. Afterwards a new #:n is needed
      // before directives are taken again.
      for (const int n : open) bat.sections[n].push_back(*d);
      state = kClosed;
      open.clear();
      continue;
    }
    if (state == kClosed) {
      bat.findings.push_back({Status::kMisread, "line " + std::to_string(lineNo) + ": \"" + d->key +
                                                    "\" after #e, outside a #:n section, is not read"});
      continue;
    }
    if (state == kMain) {
      bat.main.push_back(*d);
    } else {
      for (const int n : open) bat.sections[n].push_back(*d);
    }
  }
  if (!bat.jww)
    bat.findings.push_back({Status::kMisread, "no #jww: the host does not list this batch file "
                                              "in its file dialog [reported]"});
  if (!bat.menu.empty())
    for (std::size_t n = 1; n <= bat.menu.size(); ++n)
      if (!bat.sections.count(static_cast<int>(n)))
        bat.notes.push_back("menu item " + std::to_string(n) + " has no #:" + std::to_string(n) +
                            " section: only the main directives apply to it");
  return bat;
}

// Joins the main directives with those of one menu item and applies them in order. The plan keeps
// pointers into bat, so bat must outlive it and its lists must not change meanwhile.
Plan PlanFor(const BatFile& bat, int menuItem) {
  Plan p;
  p.menuItem = menuItem;
  p.findings = bat.findings;
  p.notes = bat.notes;
  std::vector<const Directive*> all;
  // The main part comes first, so a section's directive is applied on top of it and can override a
  // setting such as the selection mode. A menu item without a section is left with the main part
  // alone.
  for (const auto& d : bat.main) all.push_back(&d);
  const auto s = bat.sections.find(menuItem);
  if (s != bat.sections.end())
    for (const auto& d : s->second) all.push_back(&d);
  for (const Directive* d : all) {
    p.directives.push_back(d);
    p.writes |= d->row->writes;
    p.reads |= d->row->reads;
    // Runs before selectionBlock is updated below: Group has to see the state the previous
    // directive left. The other way round, #g1 would clear the flag itself and never take effect.
    if (d->row->apply != nullptr) d->row->apply(*d, p);
    // The selection's own lines: #h…, then #hc, #ht… and #g0.
    p.selectionBlock = d->Is(Row::kSelection) ||
                       (p.selectionBlock && (d->Is(Row::kPrompt) || d->Is(Row::kKeepOut) ||
                                             (d->Is(Row::kGroups) && d->number == 0)));
  }
  // Checked after the loop, since a later #h… line can still change the selection that #g1 was set
  // for.
  if (p.allGroups && (p.selection <= 0 || p.selection == 4))
    p.notes.push_back("#g1 has no effect with " +
                      std::string(p.selection < 0 ? "no #h… line" : p.selection == 0 ? "#h0" : "#h4") +
                      " [reported]");
  for (const auto& n : bat.byName)
    if (!p.cd)
      p.findings.push_back({Status::kMisread, n + " without #cd: the command interpreter runs in "
                                                  "the host's folder, where it is not; start it as "
                                                  "\"%~dp0...\" or add REM #cd"});
  // Started from its own folder, a program that opens JWC_TEMP.TXT beside itself finds it
  // only with #cd: without, the host writes it in its own folder.
  for (const auto& n : bat.ownFolder)
    if (!p.cd)
      p.notes.push_back(n +
                        " from the batch file's folder without #cd: the host writes "
                        "JWC_TEMP.TXT in its own folder (the current folder), not beside the "
                        "program; add REM #cd, or have the program open it in the current "
                        "folder");
  // Looks at the collected mask, so a #zs in the main part or in the chosen section will do, in
  // any order relative to #hp.
  if (p.hp && !(p.writes & kSheetSize))
    p.notes.push_back("#hp without #zs: the transform is not given the sheet size it needs to "
                      "turn the coordinates back");
  return p;
}

// Tells by the end of the name, without regard to case, whether a command line starts t572.exe.
// The character before the name must be a folder or drive separator, or the 0 that ends %~dp0. In
// "%~dp0t572.exe" that is index 13 - 8 - 1 = 4, the 0; "myt572.exe" has a y there and does not
// match.
bool StartsT572(const BatFile& bat) {
  for (const auto& prog : bat.programs) {
    const std::string low = Lower(prog);
    // "%~dp0t572.exe", "C:\\t572\\t572.exe", "t572.exe"
    const std::string_view name = "t572.exe";
    if (low.size() >= name.size() && low.compare(low.size() - name.size(), name.size(), name) == 0 &&
        (low.size() == name.size() ||
         std::string_view("\\/0:").find(low[low.size() - name.size() - 1]) != std::string_view::npos))
      return true;
  }
  return false;
}

// Accepts two numbers parted by a comma, tabs or blanks, as in "10, -2.5". p is written only on
// success, so a caller's value survives a failed call.
bool ParsePoint(std::string_view text, std::pair<double, double>& p) {
  std::string s(text);
  for (char& c : s)
    if (c == ',' || c == '\t') c = ' ';
  const char* at = s.c_str();
  char* end = nullptr;
  const double x = std::strtod(at, &end);
  // strtod leaves end at the start when it finds no number, which is how empty text or a word is
  // told from a real 0.
  if (end == at) return false;
  at = end;
  while (*at == ' ') ++at;
  const double y = std::strtod(at, &end);
  if (end == at) return false;
  while (*end == ' ') ++end;
  // Anything after the second number fails the point. The finite test rejects "inf" and "nan",
  // which strtod reads as numbers, and values too large for a double such as 1e999.
  if (*end != '\0' || !std::isfinite(x) || !std::isfinite(y)) return false;
  p = {x, y};
  return true;
}

// Adds to points without emptying it, and the limit of 100 counts what was there before. On
// failure the points read up to that line stay in the list, so callers should go by the return
// value.
bool ParsePointsFile(std::string_view text, std::vector<std::pair<double, double>>& points,
                     std::string& why) {
  int no = 0;
  for (const std::string_view line : Lines(text)) {
    ++no;
    const auto t = Tokens(line);
    // Blank lines and lines beginning with '#' are skipped but still counted, so that the number
    // in an error is the line's place in the file.
    if (t.empty() || t[0][0] == '#') continue;
    std::pair<double, double> p;
    if (!ParsePoint(line, p) || points.size() >= 100) {
      why = "line " + std::to_string(no) + ": " + (points.size() >= 100 ? "more than 100 points" : "not a point X,Y");
      return false;
    }
    points.push_back(p);
  }
  return true;
}

// Numbers the given points in the order they came, from 0 if the plan asks for the reference point
// and from 1 otherwise. Three points for a plan with #0 become 0, 1 and 2. The numbers asked do
// not steer this: a plan with #3 alone needs three points before number 3 exists.
Points NumberPoints(const Plan& plan, const std::vector<std::pair<double, double>>& given) {
  const bool zero = std::any_of(plan.points.begin(), plan.points.end(),
                                [](const PointAsk& a) { return a.number == 0; });
  Points out;
  int n = zero ? 0 : 1;
  for (const auto& p : given) {
    // 99 is the highest number a directive can ask for. Counting from 1, a hundredth point has no
    // number and is left out.
    if (n > 99) break;
    out[n++] = p;
  }
  return out;
}

// Reports the required points that have no value. Point keeps each number once in the plan, so a
// missing point gives one finding even if several directives asked for it.
Findings MissingPoints(const Plan& plan, const Points& given) {
  Findings out;
  for (const PointAsk& a : plan.points)
    if (a.required && !given.count(a.number))
      out.push_back({Status::kNotModelled, "not modelled: " + a.askedBy + ": indicated point " +
                                               std::to_string(a.number) +
                                               " is asked for and not given (--point X,Y or --points FILE)"});
  return out;
}

// Builds the batch file's parameters: the menu item's number first, if there is one, then the
// typed values with their prefixes. Item 2 and the value 5 for an option with the prefix "-w" give
// "2" and "-w5".
std::vector<std::string> Parameters(const Plan& plan, const std::vector<std::string>& typed,
                                    std::vector<std::string>& notes) {
  std::vector<std::string> out;
  if (plan.menuItem > 0) out.push_back(std::to_string(plan.menuItem));
  for (std::size_t k = 0; k < typed.size(); ++k) {
    if (k >= plan.options.size()) {
      notes.push_back("option " + std::to_string(k + 1) + " (\"" + typed[k] +
                      "\") is given but not asked for (#c): ignored");
      continue;
    }
    // Nothing takes the place of a blank value, so the parameters after it move up by one: with no
    // menu, a blank first option and 7 for the second, the 7 arrives as %1.
    if (typed[k].empty()) {
      notes.push_back("option " + std::to_string(k + 1) + " is blank: no parameter is sent (inferred)");
      continue;
    }
    out.push_back(plan.options[k].prefix + typed[k]);
  }
  return out;
}

}  // namespace jwhost
