// Fuzz target: the settings file. Any bytes read by OpenDatFile give the fields that the
// line rules say; SaveDatFile then writes exactly those fields, and reading and writing
// again changes nothing.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "app/Unit1_headless.h"
#include "app/Unit1_testaccess.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace {

using Access = Unit1::TForm1TestAccess;
using Values = Access::Values;

// Lines at CR LF, LF or CR; a break at the very end makes no empty last line.
std::vector<std::u16string> Lines(const std::u16string& t) {
  std::vector<std::u16string> out;
  size_t start = 0;
  for (size_t k = 0; k <= t.size(); ++k) {
    if (k == t.size()) {
      if (k > start) out.push_back(t.substr(start));
      break;
    }
    if (t[k] == u'\r' || t[k] == u'\n') {
      out.push_back(t.substr(start, k - start));
      if (t[k] == u'\r' && k + 1 < t.size() && t[k + 1] == u'\n') ++k;
      start = k + 1;
    }
  }
  return out;
}

Values Expected(std::string_view bytes) {
  Values v{50, 50, 0, 0, 0, 0, 10.0};
  Platform::TextEncoding enc{};
  const auto lines = Lines(Platform::DecodeText(bytes, enc));
  int* ints[] = {&v.Fmx, &v.Fmy, &v.col, &v.ltp, &v.wid, &v.typ};
  for (size_t k = 0; k < lines.size() && k < 7; ++k) {
    if (k < 6)
      *ints[k] = MyFunc::StrToIntSafe(lines[k]);
    else
      v.dst = std::fabs(MyFunc::StrToFloatSafe(lines[k]));
  }
  return v;
}

std::string FileFor(const Values& v) {
  std::u16string t;
  for (int i : {v.Fmx, v.Fmy, v.col, v.ltp, v.wid, v.typ}) t += MyFunc::IntToText(i) + u"\r\n";
  t += MyFunc::FloatToText(v.dst) + u"\r\n";
  return "\xEF\xBB\xBF" + Platform::Utf16ToUtf8(t);
}

bool Same(const Values& a, const Values& b) {
  return a.Fmx == b.Fmx && a.Fmy == b.Fmy && a.col == b.col && a.ltp == b.ltp && a.wid == b.wid &&
         a.typ == b.typ && a.dst == b.dst;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto dat = fuzz::ScratchDir() / "t572.dat";
  fuzz::WriteBytes(dat, bytes);

  Unit1::THeadlessView view;
  // FormShow takes the settings file beside the executable; it is read again here on its
  // own, as a file read twice must give the same fields.
  Unit1::TForm1 form(view, fuzz::U16Path(fuzz::ScratchDir() / "t572.exe"));
  form.FormShow();
  FUZZ_CHECK(Access::DatFile(form) == fuzz::U16Path(dat));
  FUZZ_CHECK(Same(Access::Get(form), Expected(bytes)));
  form.OpenDatFile();
  const Values first = Access::Get(form);
  FUZZ_CHECK(Same(first, Expected(bytes)));
  FUZZ_CHECK(std::isfinite(first.dst) && first.dst >= 0);

  form.SaveDatFile();
  std::string saved;
  FUZZ_CHECK(fuzz::ReadBytes(dat, saved));
  FUZZ_CHECK(saved == FileFor(first));

  form.OpenDatFile();
  const Values second = Access::Get(form);
  FUZZ_CHECK(MyFunc::FloatToText(second.dst) == MyFunc::FloatToText(first.dst));
  form.SaveDatFile();
  std::string again;
  FUZZ_CHECK(fuzz::ReadBytes(dat, again));
  FUZZ_CHECK(again == saved);
  FUZZ_CHECK(view.messages.empty());
  return 0;
}
