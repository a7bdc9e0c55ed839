// turn: turns the selection about the middle of its extents and draws a line from there to
// where the extents' upper-right corner went. turn [DEGREES [FOLDER]]: 30 degrees unless
// told otherwise, on JWC_TEMP.TXT in FOLDER (by default the program's own folder).
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace {

std::u16string FolderOf(const std::u16string& path) {
  const auto cut = path.find_last_of(u"/\\");
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

int Turn(const std::vector<std::u16string>& args) {
  const double deg = args.size() > 1 ? MyFunc::StrToFloatSafe(args[1]) : 30.0;
  const std::u16string folder =
      args.size() > 2 ? args[2] + u"/" : FolderOf(Platform::ExecutablePath());
  const std::u16string file = folder + u"JWC_TEMP.TXT";

  JwwGaibu::TJGdata jg;
  jg.OpenTempFile(file);
  double x1, y1, x2, y2;
  if (!jg.GetExtents(x1, y1, x2, y2)) return 0;  // nothing to turn: the file still says "hq"
  jg.S_Init();
  if (jg.EntBlkN > 0) {
    // A block insertion cannot be sent back: erasing the selection would lose it.
    jg.S_Error(u"turn: block insertions cannot be turned; nothing was changed");
    return jg.SaveTempFile(file) ? 0 : 1;
  }

  // The library turns every entity; the host erases the originals and draws the turned
  // ones ("bz" first when the host passed paper units).
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  jg.A_Transform(JwwGaibu::TAffine::Rotate(cx, cy, deg));
  jg.S_EraseSelection();
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);

  // Arithmetic of your own: the same bytes on every build, with the library's sine and
  // cosine (not std::sin and std::cos, which differ between Windows and Linux).
  const long double a = deg * 3.14159265358979323846L / 180;
  const double c = static_cast<double>(MyFunc::ExtCos(a));
  const double s = static_cast<double>(MyFunc::ExtSin(a));
  const double ex = cx + (x2 - cx) * c - (y2 - cy) * s;
  const double ey = cy + (x2 - cx) * s + (y2 - cy) * c;
  jg.S_Col(2, 0);
  jg.S_Line(cx, cy, ex, ey);
  jg.S_Comment(u"turn: " + MyFunc::FloatToText(deg) + u" degrees");
  return jg.SaveTempFile(file) ? 0 : 1;
}

}  // namespace

// The arguments as UTF-16 on every platform: on Windows from wmain (link with -municode),
// so that a folder named in any script arrives whole; elsewhere from UTF-8.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int i = 0; i < argc; ++i) {
    std::u16string arg;
    for (const wchar_t* c = argv[i]; *c; ++c) arg += static_cast<char16_t>(*c);
    args.push_back(arg);
  }
  return Turn(args);
}
#else
int main(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 0; i < argc; ++i) args.push_back(Platform::Utf8ToUtf16(argv[i]));
  return Turn(args);
}
#endif
