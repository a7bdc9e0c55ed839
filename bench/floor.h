// The floor a join-line run is measured against: the least work that gives the same cut
// lines for the same file. Read the file whole, parse the circle lines with from_chars, cut
// each pair's lines with the same x87 instructions the run needs (each distinct turn once,
// through one turn cache), write every coordinate with to_chars through a streamed buffer,
// replace the file through a temporary on disk. No dialog, no model, no attributes, no
// command buffer. Its numbers are the run's before they are cut to 15 digits.
#pragma once

#include <string>

namespace Floor {

// Replaces the exchange file at path by its join lines; spacing is the distance of the two
// lines in drawing units. False when the file could not be read or replaced.
bool Run(const std::string& path, double spacing, bool twoLines);

}  // namespace Floor
