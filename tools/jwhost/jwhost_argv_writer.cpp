// A transform for the tests of play --exec on Windows: writes its arguments, one
// [argument] a line, and its current folder into args.txt (UTF-8), and answers.
#include <windows.h>

#include <fstream>
#include <string>

#include "util/platform.h"

int wmain(int argc, wchar_t** argv) {
  std::u16string text;
  auto add = [&](const wchar_t* s, std::size_t n) {
    text.append(reinterpret_cast<const char16_t*>(s), n);
  };
  for (int i = 1; i < argc; ++i) {
    text += u"[";
    add(argv[i], wcslen(argv[i]));
    text += u"]\n";
  }
  wchar_t cwd[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
  add(cwd, n);
  text += u"\n";
  std::ofstream("args.txt", std::ios::binary) << Platform::Utf16ToUtf8(text);
  std::ofstream("JWC_TEMP.TXT", std::ios::binary) << "h#ok\r\n";
  return 0;
}
