// jwhost play over many drawings: the same user's part on each, each drawing played by a
// jwhost of its own in a copy of the batch file's folder, several at once, and a summary.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/jwhost/jwhost_play.h"
#include "tools/jwhost/jwhost_status.h"

namespace jwhost {

struct BatchInput {
  PlayInput play;                     // the batch file and the user's part; full and out unused
  std::vector<std::string> drawings;  // drawings, and folders standing for their .jww files
  std::string outDir;                 // each drawing after, under the drawing's file name
  int jobs = 1;                       // drawings played at once
  bool overwrite = false;             // a drawing after may replace a file in outDir
  std::string self;                   // the jwhost that plays each drawing
};

// The drawings a batch plays, in order: each file as given, and each folder's .jww files
// (any case of the extension), sorted by name; subfolders are not entered.
std::vector<std::string> BatchDrawings(const std::vector<std::string>& given, std::ostream& err);

// The report a jwhost playing one drawing of a batch leaves:
// "status erased added written exit-code reason".
std::string ReportLine(Status status, const PlayReport& r);

// Plays every drawing; one line on out as each ends, then the summary in input order. The
// exit status is the first of the drawings' statuses in the order of Rank (that of a play
// of that one drawing); 2 before anything runs when names clash or the arguments are bad, 1
// when the output folder cannot be written.
Status PlayBatch(const BatchInput& in, std::ostream& out, std::ostream& err);

}  // namespace jwhost
