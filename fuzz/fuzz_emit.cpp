// Fuzz target: stored entities sent back. A model read from arbitrary bytes is re-emitted
// with S_EntAll or S_EntAllp under arbitrary overrides (and an Escape key that may be held),
// and the answer written. Every number field of every line must be a proper number text
// (never NAN or INF), and the answer must read back into a sound model.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "fuzz/fuzz_model.h"
#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace {

bool escapeHeld = false;
bool EscapeProbe() {
  return escapeHeld;
}

bool IsNumberText(const std::u16string& t) {
  return MyFunc::FloatToText(MyFunc::StrToFloatSafe(t)) == t;
}

// The part of a line before a quoted text holds a keyword and numbers, or four numbers.
void CheckNumberFields(const std::u16string& line) {
  const std::u16string head = line.substr(0, line.find(u'"'));
  std::vector<std::u16string> tok;
  for (size_t i = 0; i < head.size();) {
    const size_t j = std::min(head.find(u' ', i), head.size());
    if (j > i) tok.push_back(head.substr(i, j - i));
    i = j + 1;
  }
  for (size_t k = 0; k < tok.size(); ++k) {
    std::string lower = Platform::Utf16ToUtf8(tok[k]);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    FUZZ_CHECK(lower.find("nan") == std::string::npos);
    FUZZ_CHECK(lower.find("inf") == std::string::npos);
    const bool keyword =
        k == 0 && (std::isalpha(static_cast<unsigned char>(lower[0])) || lower[0] == '#');
    if (!keyword) FUZZ_CHECK(IsNumberText(tok[k]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = (MyFunc::SetEscapeProbe(EscapeProbe), true);
  (void)once;
  fuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  int a[8];
  for (int& v : a) {
    // Mostly small values, where the overrides mean something; sometimes any 32 bits.
    const uint8_t b = in.Byte();
    v = (b & 0x80) ? in.Pod<int32_t>() : static_cast<int>(b) - 2;
  }
  const auto path = fuzz::ScratchDir() / "JWC_TEMP.TXT";
  fuzz::WriteBytes(path, in.Rest());

  JwwGaibu::TJGdata g;
  FUZZ_CHECK(g.OpenTempFile(fuzz::U16Path(path)));
  g.S_Init();
  escapeHeld = mode & 2;
  if (mode & 1)
    g.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  else
    g.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  escapeHeld = false;

  FUZZ_CHECK(g.t_MemN >= 0 && static_cast<size_t>(g.t_MemN) <= g.t_Mem.size());
  for (int i = 0; i < g.t_MemN; ++i) {
    const std::u16string& line = g.t_Mem[i];
    FUZZ_CHECK(line.find_first_of(u"\r\n") == std::u16string::npos);
    CheckNumberFields(line);
  }

  FUZZ_CHECK(g.SaveTempFile(fuzz::U16Path(path)));
  JwwGaibu::TJGdata back;
  FUZZ_CHECK(back.OpenTempFile(fuzz::U16Path(path)));
  fuzz::CheckModelInvariants(back);
  FUZZ_CHECK(back.EntN <= g.EntN);
  return 0;
}
