// jwhost: the whole drawing a command starts from, a full exchange file or the host's own
// .jww drawing. Every command loads it here, so both kinds are taken everywhere.
#pragma once

#include <string>

namespace jwhost {

struct DrawingOptions {
  bool paperUnits = false;    // a .jww in paper units, with "bz" (the batch file's #bz)
  bool expandBlocks = false;  // a .jww for drawing: each block's contents where it is placed
};

// The drawing at path (UTF-8) as the bytes of a full exchange file; false, with why set,
// when it cannot be had.
bool LoadDrawing(const std::string& path, std::string& bytes, std::string& why,
                 const DrawingOptions& options = {});

}  // namespace jwhost
