// jwhost play: the whole host loop for any transform. The host's write into the batch
// file's folder, the transform run as the batch file says (or a native build of it), the
// host's read of the answer, and again for an "hr" or "h/" answer, bounded.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/jwhost/jwhost_exchange.h"
#include "tools/jwhost/jwhost_status.h"

namespace jwhost {

// The rounds of a chain or a repeat jwhost plays at most: a chained pair was seen to run
// twice and a 16-round "hr" loop crashed the host.
inline constexpr int kMaxRounds = 8;

struct PlayInput {
  std::string bat;                 // the batch file (UTF-8 path)
  std::string full;                // the whole drawing
  std::string out;                 // the drawing after: a .jww when it ends so (the full
                                   // drawing must then be one), else a full exchange file
  bool inPlace = false;            // out is the .jww played: replaced, kept as NAME.jww.bak
  std::optional<std::string> svg;  // the last round drawn: what was passed and what is drawn
  std::optional<Range> range;
  std::vector<std::pair<double, double>> points;  // in the order asked
  int menu = 0;                    // 0: none given
  std::vector<std::string> options;
  std::optional<std::string> exec;  // a program run in place of the batch file
};

// Whether the path names a .jww file by its extension (any case).
bool IsJwwName(const std::string& path);

// What came of a play, for a line of a batch's summary.
struct PlayReport {
  std::size_t erased = 0;  // entities "hd" erased, every round
  std::size_t added = 0;   // entities of the answers the host draws, every round
  bool written = false;    // the drawing after was written
  int exitCode = 0;        // the transform's, in the last round run
  std::string reason;      // why the status is not 0 (what went wrong, in order), or why
                           // the drawing did not change
};

Status Play(const PlayInput& in, std::ostream& out, std::ostream& err,
            PlayReport* report = nullptr);

}  // namespace jwhost
