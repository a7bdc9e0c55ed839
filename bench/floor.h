// The floor a join-line run is measured against: the least work that takes the same file
// in and gives an answer of the same form. Read the file whole, parse the circle lines,
// compute each pair's cut lines in plain doubles, write every coordinate in the same number
// text, replace the file through a temporary on disk. No dialog, no model, no attributes,
// no extended precision.
#pragma once

#include <string>

namespace Floor {

// Replaces the exchange file at path by its join lines; spacing is the distance of the two
// lines in drawing units. False when the file could not be read or replaced.
bool Run(const std::string& path, double spacing, bool twoLines);

}  // namespace Floor
