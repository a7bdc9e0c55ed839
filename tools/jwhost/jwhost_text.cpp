// jwhost: lines, tokens and encodings.
#include "tools/jwhost/jwhost_text.h"

#include <cctype>

#include "util/MyFunc.h"
#include "util/platform.h"

namespace jwhost {

// Splits text into lines and tokens, matches keywords and converts bytes between CP932 and UTF-8.
// The splitting functions return views into the caller's text, which must outlive them. The
// encoding checks only inspect bytes; ToUtf8 and FromUtf8 go by the flag they are given. A last
// line without an ending is kept, but an ending at the very end adds no empty line: "a\r\n\r\nb"
// gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    out.push_back(text.substr(start, i - start));
    // Without this skip the LF of a CR LF would count as a second ending and add an empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> t;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') {
      // The sign need not begin the token: "a b=c d" gives "a" and "b=c d", inner blanks kept.
      if (line[j] == '"' || line[j] == '=') {
        j = line.size();
        break;
      }
      ++j;
    }
    t.push_back(line.substr(i, j - i));
    i = j;
  }
  return t;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  // The cast matters because tolower is undefined for negative values, which bytes from 0x80 up
  // can be.
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool StartsWith(std::string_view s, std::string_view p) {
  // substr stops at the end of s, so a text shorter than p compares unequal.
  return s.substr(0, p.size()) == p;
}

bool StartsWithNoCase(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && Lower(s.substr(0, p.size())) == Lower(p);
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
  return s;
}

bool ValidShiftJis(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    // A lead byte with nothing after it makes the whole text invalid.
    if (!lead || i + 1 >= s.size()) return false;
    const auto d = static_cast<unsigned char>(s[++i]);
    if (d < 0x40 || d == 0x7F || d > 0xFC) return false;
  }
  return true;
}

// Japanese text in UTF-8 often passes as Shift-JIS byte by byte; text in Shift-JIS hardly
// ever passes as UTF-8.
bool LooksLikeUtf8(std::string_view s) {
  bool multi = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) continue;
    // The count of continuation bytes: E3 81 82 gives 2 at E3. A stray continuation byte gives -1
    // and fails the text.
    const int n = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
    if (n < 0) return false;
    for (int k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if (d < 0x80 || d > 0xBF) return false;
    }
    i += n;
    multi = true;
  }
  // Plain ASCII gives false, since it reads the same in both encodings.
  return multi;
}

std::string ToUtf8(std::string_view bytes, bool utf8) {
  // The mark goes whichever flag is given, so the CP932 conversion never sees it.
  if (StartsWith(bytes, kBom)) bytes.remove_prefix(kBom.size());
  if (utf8) return std::string(bytes);
  return Platform::Utf16ToUtf8(Platform::Cp932ToUtf16(bytes));
}

std::string FromUtf8(std::string_view text, bool utf8) {
  if (utf8) return std::string(kBom) + std::string(text);
  return Platform::Utf16ToCp932(Platform::Utf8ToUtf16(text));
}

std::string NumberText(double v) {
  return Platform::Utf16ToUtf8(MyFunc::FloatToText(v));
}

}  // namespace jwhost
