// mytransform: the template for a transform of your own. It draws a short tick across the
// middle of every selected line, kTickMm long on paper whatever the layer group's scale,
// on the host's current layer, and tells the user how many it drew. To start your own,
// copy this folder and rename "mytransform" in the three files (README.txt, section 1).
#include <cmath>
#include <string>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace {

constexpr double kTickMm = 2.0;  // the tick's length on paper, in millimetres

std::u16string FolderOf(const std::u16string& path) {
  const auto cut = path.find_last_of(u"/\\");
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

}  // namespace

int main() {
  // The host writes JWC_TEMP.TXT beside the program (the batch file's REM #cd).
  const std::u16string file = FolderOf(Platform::ExecutablePath()) + u"JWC_TEMP.TXT";

  JwwGaibu::TJGdata jg;
  jg.OpenTempFile(file);
  if (jg.EntLineN == 0) return 0;  // no line selected: the file still says "hq", nothing happens
  jg.S_Init();

  // New geometry: "bz" first when the host passed paper units, and every size in the units
  // of the coordinates: paper millimetres, else drawing units of the current layer group.
  jg.S_Zusun();
  const double perMm = jg.Zusun ? 1.0 : jg.LGrpScale[static_cast<std::size_t>(jg.CurLGrp)];
  const double half = kTickMm / 2 * perMm;
  jg.S_LGrp(jg.CurLGrp);  // on the host's current layer group and layer
  jg.S_Lay(jg.CurLay);

  int ticks = 0;
  for (int i = 0; i < jg.EntLineN; ++i) {
    const JwwGaibu::TJwwEntLine& l = jg.EntLine[static_cast<std::size_t>(i)];
    const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
    const double length = std::sqrt(dx * dx + dy * dy);  // the same bytes on every build
    if (!(length > 0)) continue;
    const double mx = (l.x1 + l.x2) / 2, my = (l.y1 + l.y2) / 2;
    const double nx = -dy / length * half, ny = dx / length * half;
    jg.S_Line(mx - nx, my - ny, mx + nx, my + ny);
    ++ticks;
  }
  jg.S_Comment(u"mytransform: " + MyFunc::IntToText(ticks) + u" ticks");
  return jg.SaveTempFile(file) ? 0 : 1;
}
