// Windows implementation of the platform layer: wide (W) functions throughout, the ANSI
// code pages (the system's, or CP932 whatever the system's is) through MultiByteToWideChar /
// WideCharToMultiByte.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <new>
#include <string>

#include "util/platform.h"
#include "util/platform_codec.h"
#include "util/platform_system.h"

namespace Platform {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

const wchar_t* W(const std::u16string& s) {
  return reinterpret_cast<const wchar_t*>(s.c_str());
}
wchar_t* W(char16_t* s) {
  return reinterpret_cast<wchar_t*>(s);
}
const wchar_t* W(const char16_t* s) {
  return reinterpret_cast<const wchar_t*>(s);
}

// Paths near or above MAX_PATH go to the system in the "\\?\" form, which lifts the limit
// but takes only full paths with backslashes; the margin leaves room for a temporary name.
std::u16string SystemPath(const std::u16string& path) {
  if (path.size() + 32 < MAX_PATH || path.rfind(u"\\\\?\\", 0) == 0) return path;
  const DWORD need = GetFullPathNameW(W(path), 0, nullptr, nullptr);
  if (need == 0) return path;
  std::u16string full(need, u'\0');
  const DWORD got = GetFullPathNameW(W(path), need, W(full.data()), nullptr);
  if (got == 0 || got >= need) return path;
  full.resize(got);
  if (full.rfind(u"\\\\", 0) == 0) return u"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
  return u"\\\\?\\" + full;
}

// Trail bytes of CP932 exactly; of the other double-byte code pages, roughly.
bool IsTrailByte(UINT cp, unsigned char b) {
  if (cp == 932) return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
  return b >= 0x40 && b != 0x7F && b != 0xFF;
}

UINT Windows(CodePage cp) {
  return cp == CodePage::Cp932 ? 932 : GetACP();
}

bool IsSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// Converts a run of non-ASCII bytes [s, s + n) in code page cp into dst; one code unit per
// byte at most. Undecodable characters become U+FFFD.
size_t DecodeAnsiRun(UINT cp, const char* s, int n, char16_t* dst) {
  const int all = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, s, n, W(dst), n);
  if (all > 0) return static_cast<size_t>(all);
  size_t written = 0;
  int i = 0;
  while (i < n) {
    const int len = (IsDBCSLeadByteEx(cp, static_cast<BYTE>(s[i])) && i + 1 < n) ? 2 : 1;
    const int one = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, s + i, len, W(dst + written),
                                        n - static_cast<int>(written));
    if (one > 0) {
      written += static_cast<size_t>(one);
      i += len;
    } else {
      dst[written++] = 0xFFFD;
      // A well-formed but unmapped pair is one character; a byte that cannot be a trail
      // byte is read on its own.
      i += (len == 2 && IsTrailByte(cp, static_cast<unsigned char>(s[i + 1]))) ? 2 : 1;
    }
  }
  return written;
}

}  // namespace

// ---- Encodings ------------------------------------------------------------------------

size_t detail::DecodeAnsiPart(std::string_view bytes, size_t limit, std::u16string& out,
                              CodePage page) {
  const UINT cp = Windows(page);
  if (cp == CP_UTF8) return DecodeUtf8Part(bytes, limit, out);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  limit = std::min(limit, n);
  const size_t start = out.size();
  out.resize(start + std::min(n, limit + 1));  // one code unit per byte at most
  char16_t* const d0 = out.data() + start;
  char16_t* d = d0;
  size_t i = 0;
  while (i < limit) {
    while (i < limit && s[i] < 0x80) *d++ = s[i++];
    if (i >= limit) break;
    // A run of non-ASCII characters; a double-byte character may have an ASCII trail byte,
    // and the last one may take the byte after limit.
    size_t j = i;
    while (j < limit && s[j] >= 0x80) j += (IsDBCSLeadByteEx(cp, s[j]) && j + 1 < n) ? 2 : 1;
    d += DecodeAnsiRun(cp, bytes.data() + i, static_cast<int>(j - i), d);
    i = j;
  }
  out.resize(start + static_cast<size_t>(d - d0));
  return i;
}

detail::AnsiWriter::~AnsiWriter() = default;

void detail::AnsiWriter::Append(std::string& out, std::u16string_view text) {
  const UINT cp = Windows(cp_);
  if (cp == CP_UTF8) {
    AppendUtf8(out, text);
    return;
  }
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    i = AppendAsciiRun(out, text, i);
    if (i >= n) break;
    size_t j = i;
    // No ANSI code page holds a character outside the BMP: a pair is one "?", and so is
    // an unpaired surrogate.
    if (IsSurrogate(text[i])) {
      const bool pair =
          text[i] <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      out.push_back('?');
      i += pair ? 2 : 1;
      continue;
    }
    while (j < n && text[j] >= 0x80 && !IsSurrogate(text[j])) ++j;
    const int len = static_cast<int>(j - i);
    const size_t start = out.size();
    out.resize(start + 4 * static_cast<size_t>(len));
    // Without best fit, a character the code page cannot hold exactly becomes the default
    // character instead of a look-alike (U+00A5 would otherwise turn into a backslash).
    const int got = WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, W(text.data() + i), len,
                                        out.data() + start, 4 * len, "?", nullptr);
    out.resize(start + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got <= 0) out.append(static_cast<size_t>(len), '?');
    i = j;
  }
}

void ReleaseFreeMemory() {}

// The heap hands blocks this large to the system and back as they are.
void* detail::AllocateLarge(size_t bytes) {
  return ::operator new(bytes, std::nothrow);
}

void detail::FreeLarge(void* data, size_t bytes) {
  (void)bytes;
  ::operator delete(data);
}

void detail::AdviseLargeBuffer(void* data, size_t bytes) {
  (void)data;
  (void)bytes;
}

// ---- Files ----------------------------------------------------------------------------

// Others may read the file meanwhile, nobody may write it.
bool sys::OpenRead(const std::u16string& path, File& file, size_t& size) {
  file = CreateFileW(W(SystemPath(path)), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER bytes{};
  size =
      GetFileSizeEx(file, &bytes) && bytes.QuadPart > 0 ? static_cast<size_t>(bytes.QuadPart) : 0;
  return true;
}

bool sys::Read(File file, char* data, size_t n, size_t& got) {
  const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
  DWORD done = 0;
  if (!ReadFile(file, data, chunk, &done, nullptr)) return false;
  got = done;
  return true;
}

// ---- The steps of a replace ----------------------------------------------------------

bool sys::FindTarget(const std::u16string& path, Target& target) {
  target.path = SystemPath(path);
  const DWORD attrs = GetFileAttributesW(W(target.path));
  target.exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (!target.exists) return true;
  // A read-only file is not ours to replace (a rename would bypass the attribute).
  return !(attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

bool sys::FindRemovable(const std::u16string& path, Path& out) {
  out = SystemPath(path);
  return true;  // DeleteFileW itself refuses a folder
}

unsigned long sys::ProcessId() {
  return GetCurrentProcessId();
}

sys::Result sys::CreateNew(const Path& path, const Target& target, File& file) {
  (void)target;  // a new file's attributes are the normal ones
  HANDLE h =
      CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  file = h;
  if (h != INVALID_HANDLE_VALUE) return Result::Ok;
  return GetLastError() == ERROR_FILE_EXISTS ? Result::Exists : Result::Failed;
}

bool sys::Write(File file, const char* data, size_t n) {
  while (n > 0) {
    const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    n -= written;
  }
  return true;
}

bool sys::Flush(File file) {
  return FlushFileBuffers(file) != 0;
}

bool sys::Close(File file) {
  return CloseHandle(file) != 0;
}

// A scanner, indexer or sync client that has either file open makes the rename fail with
// a sharing violation or "access denied" (the target is known not to be read-only).
sys::Result sys::Replace(const Path& from, const Path& to) {
  if (MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Result::Ok;
  switch (GetLastError()) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:
      return Result::Busy;
    default:
      return Result::Failed;
  }
}

bool sys::Remove(const Path& path) {
  return DeleteFileW(W(path)) != 0;
}

void sys::SyncFolderOf(const Path& path) {
  (void)path;  // MOVEFILE_WRITE_THROUGH has done it
}

void sys::Pause(unsigned milliseconds) {
  Sleep(milliseconds);
}

// ---- Scratch files ---------------------------------------------------------------------

// In the user's temporary folder, shared with no one, deleted by the system when the handle
// closes, also when the process ends without closing it.
bool sys::OpenScratch(File& file) {
  std::u16string dir(MAX_PATH + 1, u'\0');
  const DWORD n = GetTempPathW(MAX_PATH + 1, W(dir.data()));
  if (n == 0 || n > MAX_PATH) return false;
  dir.resize(n);
  static LONG counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::u16string name = dir + u"t572-";
    for (const unsigned long part : {static_cast<unsigned long>(GetCurrentProcessId()),
                                     static_cast<unsigned long>(InterlockedIncrement(&counter))}) {
      for (const char digit : std::to_string(part)) name += static_cast<char16_t>(digit);
      name += u'-';
    }
    name += u"scratch.tmp";
    file = CreateFileW(W(SystemPath(name)), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) return true;
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

namespace {

// Moves all n bytes at offset at through io (ReadFile or WriteFile), or false.
template <class Byte, class Io>
bool AllAt(sys::File file, std::uint64_t at, Byte* data, size_t n, Io io) {
  while (n > 0) {
    const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(at);
    o.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD done = 0;
    if (!io(file, data, chunk, &done, &o) || done == 0) return false;
    data += done;
    at += done;
    n -= done;
  }
  return true;
}

}  // namespace

bool sys::WriteAt(File file, std::uint64_t at, const char* data, size_t n) {
  return AllAt(file, at, data, n, WriteFile);
}

bool sys::ReadAt(File file, std::uint64_t at, char* data, size_t n) {
  return AllAt(file, at, data, n, ReadFile);
}

// ---- Other file services ---------------------------------------------------------------

bool FileExists(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attrs = GetFileAttributesW(W(SystemPath(path)));
  return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string ExecutablePath() {
  std::u16string buf(MAX_PATH, u'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buf.size());
    const DWORD got = GetModuleFileNameW(nullptr, W(buf.data()), size);
    if (got == 0) return {};
    if (got < size) {
      buf.resize(got);
      return buf;
    }
    if (buf.size() >= 65536) return {};  // longer than any path the system allows
    buf.resize(buf.size() * 2);          // truncated: a long path
  }
}

bool EscapeKeyDown() {
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

}  // namespace Platform
