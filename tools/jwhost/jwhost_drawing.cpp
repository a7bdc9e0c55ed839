// jwhost: the whole drawing a command starts from: today a full exchange file, read as is.
#include "tools/jwhost/jwhost_drawing.h"

#include "tools/jwhost/jwhost_files.h"

namespace jwhost {

bool LoadDrawing(const std::string& path, std::string& bytes, std::string& why) {
  if (!ReadBytes(PathOf(path), bytes)) {
    why = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace jwhost
