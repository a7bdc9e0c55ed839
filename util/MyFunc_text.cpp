// Unit MyFunc: substrings counted from 0, the tokenizer's character tests, error-free file
// helpers, colours and the Escape key. The number texts are in MyFunc_number.cpp.
#include <atomic>
#include <exception>
#include <system_error>

#include "util/MyFunc.h"
#include "util/platform.h"

namespace MyFunc {

// ---- Substrings -------------------------------------------------------------------

int TextLength(const std::u16string& s) {
  // Counts UTF-16 code units, so a character outside the basic plane counts as two.
  return static_cast<int>(s.size());
}

std::u16string CharAt(const std::u16string& s, int i) {
  // Outside the text: empty rather than undefined.
  if (i < 0 || static_cast<size_t>(i) >= s.size()) return std::u16string();
  return std::u16string(1, s[static_cast<size_t>(i)]);
}

int PosZero(const std::u16string& sub, const std::u16string& s) {
  // find would report an empty sub at 0; here an empty text on either side counts as not found.
  if (sub.empty() || s.empty()) return -1;
  const size_t p = s.find(sub);
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

// A start below 0 moves to 0 without shortening the count: ("abc", -1, 2) gives "ab". Start ends
// up within 0..len, so substr cannot throw for its position.
std::u16string Substr(const std::u16string& s, int i, int n) {
  const long long len = static_cast<long long>(s.size());
  const long long start = i < 0 ? 0 : (i < len ? i : len);
  long long count = n < 0 ? 0 : n;
  // Compared with what is left after start, so start and count are never added up.
  if (count > len - start) count = len - start;
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

std::u16string SubstrFrom(const std::u16string& s, int i) {
  // The whole length is at least what remains from any start; Substr cuts it down.
  return Substr(s, i, TextLength(s));
}

std::u16string StripSpaces(const std::u16string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    // The second test drops the control characters below U+0020 along with the blank.
    if (c == u'\u3000' || c <= u' ') continue;
    out.push_back(c);
  }
  return out;
}

bool IsHalfWidthUnit(char16_t c) {
  return (c >= 0x0020 && c <= 0x007E) || (c >= 0xFF61 && c <= 0xFF9F);
}

int SurrogateKindOf(char16_t c) {
  if (c >= 0xD800 && c <= 0xDBFF) return 1;
  if (c >= 0xDC00 && c <= 0xDFFF) return 2;
  return 0;
}

bool IsHalfWidthChar(std::u16string_view c) {
  return !c.empty() && IsHalfWidthUnit(c[0]);
}

int SurrogateKind(std::u16string_view c) {
  return c.empty() ? 0 : SurrogateKindOf(c[0]);
}

// ---- Files ------------------------------------------------------------------------

bool FileExistsSafe(const std::u16string& fn) {
  if (fn.empty()) return false;
  try {
    return Platform::FileExists(fn);
  } catch (...) {
    return false;
  }
}

bool DeleteFileSafe(const std::u16string& fn) {
  if (fn.empty()) return false;
  try {
    return Platform::RemoveFile(fn);
  } catch (...) {
    return false;
  }
}

// ---- Colours and keyboard ---------------------------------------------------------

int MakeRGB(int r, int g, int b) {
  // Unsigned so that out-of-range components spill into their neighbours without overflow.
  const std::uint32_t v = static_cast<std::uint32_t>(r) + (static_cast<std::uint32_t>(g) << 8) +
                          (static_cast<std::uint32_t>(b) << 16);
  // MakeRGB(-1, 0, 0) has all 32 bits set and comes back as -1.
  return static_cast<int>(v);
}

namespace {
// Null means that no probe is installed and the platform is asked.
std::atomic<EscapeProbe> g_escapeProbe{nullptr};
}  // namespace

bool EscapePressed() {
  // Loaded once, so the pointer tested is the pointer called even if another thread exchanges it
  // in between.
  const EscapeProbe probe = g_escapeProbe.load(std::memory_order_acquire);
  if (probe) return probe();
  try {
    return Platform::EscapeKeyDown();
  } catch (...) {
    return false;
  }
}

EscapeProbe SetEscapeProbe(EscapeProbe probe) {
  // The former probe is handed back so that the caller can reinstall it later.
  return g_escapeProbe.exchange(probe, std::memory_order_acq_rel);
}

}  // namespace MyFunc
