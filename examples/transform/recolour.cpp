// recolour: a small external transform. It reads JWC_TEMP.TXT beside the executable and
// answers with the selected entities again, moved to the host's current layer group and
// layer and drawn in colour 6 (blue), polylines kept as polylines. The answer begins with
// "hd", so that the host erases the selection before it draws the recoloured entities:
// without it the user would keep the originals under the copies.
#include <string>

#include "gaibu/JwwGaibu.h"
#include "util/platform.h"

namespace {

constexpr int kColour = 6;

std::u16string FolderOf(const std::u16string& path) {
  const auto cut = path.find_last_of(u"/\\");
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

}  // namespace

int main() {
  const std::u16string file = FolderOf(Platform::ExecutablePath()) + u"JWC_TEMP.TXT";

  JwwGaibu::TJGdata jg;
  jg.OpenTempFile(file);
  if (jg.EntN == 0) return 0;  // nothing selected: the file still says "hq", nothing happens
  jg.S_Init();
  if (jg.EntBlkN > 0) {
    // A block insertion cannot be sent back, so erasing the selection would lose it: the
    // host shows this instead and changes nothing.
    jg.S_Error(u"recolour: block insertions cannot be recoloured; nothing was changed");
    return jg.SaveTempFile(file) ? 0 : 1;
  }
  jg.S_EraseSelection();
  // Layer group and layer, line colour (also of points and solids), line type, width,
  // text colour, "cc" value, solid RGB colour; -1 keeps what the entity has.
  jg.S_EntAllp(jg.CurLGrp, jg.CurLay, kColour, -1, -1, kColour, -1, -1);
  return jg.SaveTempFile(file) ? 0 : 1;
}
