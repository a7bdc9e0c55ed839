// Unit1: the settings file beside the executable (position and last confirmed values).
#include <cmath>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace Unit1 {

namespace {

// Lines ended by CR LF, LF or CR; a break at the very end makes no empty last line.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string cur;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char16_t c = text[k];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(std::move(cur));
      cur.clear();
      if (c == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n') ++k;
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(std::move(cur));
  return lines;
}

}  // namespace

void TForm1::OpenDatFile() {
  Fmx = 50;
  Fmy = 50;
  col = 0;
  ltp = 0;
  wid = 0;
  typ = 0;
  dst = 10.0;
  if (!Platform::FileExists(DatFile)) return;

  std::u16string text;
  Platform::TextEncoding enc{};
  if (!Platform::ReadTextFile(DatFile, text, enc)) return;

  const std::vector<std::u16string> lines = SplitLines(text);
  int* const ints[] = {&Fmx, &Fmy, &col, &ltp, &wid, &typ};
  for (std::size_t k = 0; k < lines.size() && k < 7; ++k) {
    if (k < 6)
      *ints[k] = MyFunc::StrToIntSafe(lines[k]);
    else
      dst = std::fabs(MyFunc::StrToFloatSafe(lines[k]));
  }
}

void TForm1::SaveDatFile() {
  const std::vector<std::u16string> lines{MyFunc::IntToText(Fmx),  MyFunc::IntToText(Fmy),
                                          MyFunc::IntToText(col),  MyFunc::IntToText(ltp),
                                          MyFunc::IntToText(wid),  MyFunc::IntToText(typ),
                                          MyFunc::FloatToText(dst)};
  if (!Platform::WriteTextFileAtomic(DatFile, lines, static_cast<int>(lines.size()), true)) {
    // A half-written settings file would be read back as values; the defaults are safer.
    if (Platform::FileExists(DatFile)) Platform::RemoveFile(DatFile);
  }
}

}  // namespace Unit1
