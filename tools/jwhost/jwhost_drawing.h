// jwhost: the whole drawing a command starts from. Every command loads it here, so that
// another kind of drawing file can be taken in one place.
#pragma once

#include <string>

namespace jwhost {

// The drawing at path (UTF-8) as the bytes of a full exchange file; false, with why set,
// when it cannot be had.
bool LoadDrawing(const std::string& path, std::string& bytes, std::string& why);

}  // namespace jwhost
