// recolour: a small external transform. It reads JWC_TEMP.TXT beside the executable and
// answers with the selected entities again, moved to the host's current layer group and
// layer and drawn in colour 6 (blue), polylines kept as polylines. The host then replaces
// nothing by itself: the answer adds the recoloured copies.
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
  jg.S_Init();
  // Layer group and layer, line colour (also of points and solids), line type, width,
  // text colour, "cc" value, solid RGB colour; -1 keeps what the entity has.
  jg.S_EntAllp(jg.CurLGrp, jg.CurLay, kColour, -1, -1, kColour, -1, -1);
  return jg.SaveTempFile(file) ? 0 : 1;
}
