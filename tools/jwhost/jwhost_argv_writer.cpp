// A transform for the tests of play --exec on Windows: writes its arguments, one
// [argument] a line, and its current folder into args.txt (UTF-8), and answers.
#include <windows.h>

#include <fstream>
#include <string>

namespace {

std::string Utf8(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring text;
  for (int i = 1; i < argc; ++i) text += L"[" + std::wstring(argv[i]) + L"]\n";
  wchar_t cwd[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
  text += std::wstring(cwd, n) + L"\n";
  std::ofstream("args.txt", std::ios::binary) << Utf8(text);
  std::ofstream("JWC_TEMP.TXT", std::ios::binary) << "h#ok\r\n";
  return 0;
}
