// jwhost: the whole drawing a command starts from: a full exchange file read as is, or a
// .jww drawing as the full exchange file the host would write from it.
#include "tools/jwhost/jwhost_drawing.h"

#include <iostream>

#include "tools/jwhost/jwhost_files.h"
#include "tools/jwhost/jwhost_jww.h"

namespace jwhost {

bool LoadDrawing(const std::string& path, std::string& bytes, std::string& why,
                 const DrawingOptions& options) {
  if (IsJwwFile(path)) {
    std::vector<std::uint64_t> leftOut;
    if (!ReadJwwAsFullFile(path, bytes, why, {options.paperUnits, false, options.expandBlocks},
                           nullptr, &leftOut))
      return false;
    for (const auto& n : LeftOutNotes(leftOut)) std::cerr << "jwhost: " << path << ": " << n << "\n";
    return true;
  }
  if (!ReadBytes(PathOf(path), bytes)) {
    why = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace jwhost
