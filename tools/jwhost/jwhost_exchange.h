// jwhost: the host's two halves around a run. Before it, what the host writes into
// JWC_TEMP.TXT from the whole drawing (a full exchange file), for the batch file's
// directives and the user's part (the range, the points); after it, the drawing the host
// makes of the answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/jwhost/jwhost_bat.h"
#include "tools/jwhost/jwhost_status.h"

namespace jwhost {

// The two corners the user clicks for a range selection.
struct Range {
  double x1, y1, x2, y2;
};
// Reads "X1,Y1,X2,Y2"; false when it is not four finite numbers.
bool ParseRange(std::string_view text, Range& r);

// What the user does besides the menu and the options.
struct UserPart {
  std::optional<Range> range;  // none: the whole file is the range
  Points points;               // by number
};

// One line of a full exchange file, or the lines of one entity, as the host's stand-in
// sees them.
struct Item {
  enum Kind { kHeader, kTable, kAttr, kEntity, kPoint, kPolyline, kClose, kOther } kind;
  std::vector<std::string> lines;  // UTF-8, as in the file
  std::string key;                 // kHeader, kAttr: the keyword ("hs", "lc", "font", …)
  bool head = false;               // kAttr before the first entity: the current attributes
  int group = 0;                   // the layer group in force
  char entity = 0;                 // 'L' line, 'C' circle or arc, 'T' text, 'P' point or
                                   // mark, 'B' block, 'D' dimension, 'S' solid
  int polyline = 0;                // kEntity, kPolyline, kClose: the polyline it belongs to
                                   // (a kClose of 0 separates the file's parts)
  int point = -1;                  // kPoint: its number
  std::vector<std::pair<double, double>> outline;  // kEntity: sampled, for the range
  bool closed = false;             // the outline closes on itself
};

// A full exchange file: the whole drawing, in the host's layout (header, current
// attributes, "#", entities, and after another "#" the layer table) or the older one
// (layer table first); both are read.
struct Drawing {
  std::string bytes;               // as given
  bool utf8 = false;               // stored in UTF-8 (with a byte-order mark)
  std::vector<Item> items;
  bool hostLayout = false;         // a "#" ends the current attributes
  bool paper = false;              // "bz"
  int currentGroup = 0;            // the first "lg" line
  double scales[16];               // "hs", 1 where missing
  std::optional<std::pair<double, double>> sheet;  // "hzs"
  std::size_t tableAt = 0;         // items from here on are the trailing layer table
};
Drawing ReadDrawing(std::string_view bytes);

// What the host writes into JWC_TEMP.TXT.
struct Written {
  std::string bytes;     // in the batch file's encoding
  int selected = 0;      // entities of the selection
  std::string rest;      // with withRest: the entities not written, in the same units and
                         // coordinates, as a full exchange file in UTF-8 (the drawing
                         // around them); else empty
  std::vector<std::string> notes;  // what was left out and why, readings taken
  Findings findings;     // what cannot be given as asked
};
// withRest: also the entities not written, for drawing them (a copy of the bulk of the
// drawing, so only when it is drawn).
Written HostWrite(const Drawing& d, const Plan& plan, bool utf8, const UserPart& user,
                  bool withRest = false);

// The control lines of an answer: what the host does besides drawing.
struct AnswerControl {
  bool untouched = true;     // empty, or still "hq" first: the host does nothing
  bool erase = false;        // "hd"
  bool hasError = false;     // "he text": shown as an error, nothing else is done
  std::string error;         // the first "he" text (UTF-8)
  bool hasMessage = false;   // "h#text"
  std::string message;       // the last "h#" text
  bool paperUnits = false;   // "bz"
  bool geometry = false;     // entity lines
  bool repeat = false;       // "hr"
  std::string chain;         // "h/NAME": the last one
};
// answer: UTF-8 text.
AnswerControl ReadAnswerControl(std::string_view answer);

// The drawing after the run.
struct After {
  std::string bytes;         // a full exchange file, in the full file's encoding
  std::string applied;       // the answer as the host carries it out (UTF-8), led by the
                             // host's current attributes: what it draws
  AnswerControl control;
  std::vector<std::size_t> erased;  // the entities "hd" erased, by their place among the
                                    // drawing's entities (0 the first), in drawing order
  std::vector<std::string> notes;  // what the host does, "[reported]" where so
  std::vector<std::string> shown;  // what the user sees: "message: …", "error: …"
  Findings findings;         // what the host would misread or lose (status 4)
};
// answerBytes: the file as the transform left it.
After HostRead(const Drawing& d, std::string_view answerBytes, const Plan& plan, bool utf8,
               const UserPart& user);

}  // namespace jwhost
