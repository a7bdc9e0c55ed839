// POSIX implementation of the platform layer. Paths arrive as UTF-16 and go to the system
// as UTF-8; the ANSI code page is CP932 through iconv, the system's as well as CP932 asked
// for by name.
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <limits.h>
#include <stdlib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "util/platform.h"
#include "util/platform_codec.h"
#include "util/platform_system.h"

namespace Platform {

namespace {

constexpr const char* kAnsiCharset = "CP932";
constexpr const char* kUtf16Native =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

std::string NativePath(const std::u16string& path) {
  return Utf16ToUtf8(path);
}

bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// One iconv conversion descriptor, closed when it goes out of scope.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts in[0..n) completely; false on any error (the descriptor is reset for reuse).
bool ConvertAll(iconv_t cd, const char* in, size_t n, char* out, size_t outCap, size_t& outLen) {
  char* src = const_cast<char*>(in);
  size_t srcLeft = n;
  char* dst = out;
  size_t dstLeft = outCap;
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  const bool ok = r != static_cast<size_t>(-1) && srcLeft == 0 && r == 0;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  outLen = outCap - dstLeft;
  return ok;
}

// Decodes a run of CP932 bytes that begins with a byte >= 0x80 into dst (one code unit per
// byte at most). Returns the number of code units written.
size_t DecodeAnsiRun(iconv_t cd, const unsigned char* s, size_t n, char16_t* dst) {
  size_t written = 0;
  size_t i = 0;
  while (i < n) {
    char* src = reinterpret_cast<char*>(const_cast<unsigned char*>(s + i));
    size_t srcLeft = n - i;
    char* out = reinterpret_cast<char*>(dst + written);
    size_t outLeft = (n - i) * sizeof(char16_t);
    const size_t r = iconv(cd, &src, &srcLeft, &out, &outLeft);
    written = static_cast<size_t>(reinterpret_cast<char16_t*>(out) - dst);
    i = n - srcLeft;
    if (r != static_cast<size_t>(-1)) break;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // An invalid or unmapped character: one U+FFFD for a well-formed pair, else per byte.
    dst[written++] = 0xFFFD;
    if (IsLeadByte(s[i]) && i + 1 < n && IsTrailByte(s[i + 1]))
      i += 2;
    else
      i += 1;
  }
  return written;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

// ---- Encodings ------------------------------------------------------------------------

size_t detail::DecodeAnsiPart(std::string_view bytes, size_t limit, std::u16string& out,
                              CodePage cp) {
  (void)cp;  // CP932 either way
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  limit = std::min(limit, n);
  const size_t start = out.size();
  out.resize(start + std::min(n, limit + 1));  // one code unit per byte at most
  char16_t* const d0 = out.data() + start;
  char16_t* d = d0;
  std::unique_ptr<Iconv> cd;  // opened at the first non-ASCII byte
  size_t i = 0;
  while (i < limit) {
    while (i < limit && s[i] < 0x80) *d++ = s[i++];
    if (i >= limit) break;
    // A run of non-ASCII characters; a double-byte character may have an ASCII trail byte,
    // and the last one may take the byte after limit.
    size_t j = i;
    while (j < limit && s[j] >= 0x80) j += (IsLeadByte(s[j]) && j + 1 < n) ? 2 : 1;
    if (!cd) cd = std::make_unique<Iconv>(kUtf16Native, kAnsiCharset);
    if (cd->ok()) {
      d += DecodeAnsiRun(cd->get(), s + i, j - i, d);
    } else {
      for (size_t k = i; k < j; ++k) *d++ = 0xFFFD;
    }
    i = j;
  }
  out.resize(start + static_cast<size_t>(d - d0));
  return i;
}

detail::AnsiWriter::~AnsiWriter() {
  if (to_) iconv_close(static_cast<iconv_t>(to_));
  if (back_) iconv_close(static_cast<iconv_t>(back_));
}

void detail::AnsiWriter::Append(std::string& out, std::u16string_view text) {
  (void)cp_;  // CP932 either way
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    i = AppendAsciiRun(out, text, i);
    if (i >= n) break;
    size_t j = i;
    while (j < n && text[j] >= 0x80) ++j;
    if (!to_) {
      iconv_t a = iconv_open(kAnsiCharset, kUtf16Native);
      iconv_t b = iconv_open(kUtf16Native, kAnsiCharset);
      if (a == reinterpret_cast<iconv_t>(-1) || b == reinterpret_cast<iconv_t>(-1)) {
        if (a != reinterpret_cast<iconv_t>(-1)) iconv_close(a);
        if (b != reinterpret_cast<iconv_t>(-1)) iconv_close(b);
        out.append(j - i, '?');
        i = j;
        continue;
      }
      to_ = a;
      back_ = b;
    }
    const auto to = static_cast<iconv_t>(to_);
    const auto back = static_cast<iconv_t>(back_);
    // Try the whole run; accept it only when it converts back to the same text, so that
    // no character silently turns into a different one (U+00A5 into a backslash, say).
    const std::u16string_view run = text.substr(i, j - i);
    std::string enc(run.size() * 2, '\0');
    std::u16string dec(run.size(), u'\0');
    size_t encLen = 0, decLen = 0;
    if (ConvertAll(to, reinterpret_cast<const char*>(run.data()), run.size() * 2, enc.data(),
                   enc.size(), encLen) &&
        ConvertAll(back, enc.data(), encLen, reinterpret_cast<char*>(dec.data()), dec.size() * 2,
                   decLen) &&
        decLen == run.size() * 2 && std::memcmp(dec.data(), run.data(), decLen) == 0) {
      out.append(enc.data(), encLen);
    } else {
      // Character by character; a surrogate pair is one character.
      size_t k = 0;
      while (k < run.size()) {
        size_t len = 1;
        if (run[k] >= 0xD800 && run[k] <= 0xDBFF && k + 1 < run.size() && run[k + 1] >= 0xDC00 &&
            run[k + 1] <= 0xDFFF)
          len = 2;
        char one[8];
        char16_t round[4];
        size_t oneLen = 0, roundLen = 0;
        if (ConvertAll(to, reinterpret_cast<const char*>(run.data() + k), len * 2, one, sizeof one,
                       oneLen) &&
            ConvertAll(back, one, oneLen, reinterpret_cast<char*>(round), sizeof round, roundLen) &&
            roundLen == len * 2 && std::memcmp(round, run.data() + k, roundLen) == 0) {
          out.append(one, oneLen);
        } else {
          out.push_back('?');
        }
        k += len;
      }
    }
    i = j;
  }
}

// ---- Files ----------------------------------------------------------------------------

// POSIX has no share modes; others may read the file while we do, which is all we need.
bool sys::OpenRead(const std::u16string& path, File& file, size_t& size) {
  file = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  struct stat st {};
  if (fstat(file, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(file);
    return false;
  }
  size = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  return true;
}

bool sys::Read(File file, char* data, size_t n, size_t& got) {
  for (;;) {
    const ssize_t r = read(file, data, n);
    if (r >= 0) {
      got = static_cast<size_t>(r);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

// ---- The steps of a replace ----------------------------------------------------------

bool sys::FindTarget(const std::u16string& path, Target& target) {
  target.path = NativePath(path);
  // Replace what a symbolic link points to, not the link itself.
  struct stat lst {};
  if (lstat(target.path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = realpath(target.path.c_str(), nullptr);
    if (real) {
      target.path = real;
      free(real);
    }
  }
  struct stat st {};
  target.exists = stat(target.path.c_str(), &st) == 0;
  if (!target.exists) return true;
  if (!S_ISREG(st.st_mode)) return false;  // a folder or a device
  target.mode = st.st_mode & 0777;
  // A file we may not write is not ours to replace (a rename would bypass its mode).
  return access(target.path.c_str(), W_OK) == 0;
}

bool sys::FindRemovable(const std::u16string& path, Path& out) {
  out = NativePath(path);
  struct stat st {};
  return lstat(out.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

unsigned long sys::ProcessId() {
  return static_cast<unsigned long>(getpid());
}

sys::Result sys::CreateNew(const Path& path, const Target& target, File& file) {
  // 0666 before the umask, as for any new file; an existing target keeps its mode.
  file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return errno == EEXIST ? Result::Exists : Result::Failed;
  if (target.exists) (void)fchmod(file, static_cast<mode_t>(target.mode));  // best effort
  return Result::Ok;
}

bool sys::Write(File file, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = write(file, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool sys::Flush(File file) {
  return fsync(file) == 0;
}

bool sys::Close(File file) {
  return close(file) == 0;
}

// Nobody holds a file here in a way that stops a rename: every failure is final.
sys::Result sys::Replace(const Path& from, const Path& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? Result::Ok : Result::Failed;
}

bool sys::Remove(const Path& path) {
  return unlink(path.c_str()) == 0;
}

void sys::SyncFolderOf(const Path& path) {
  const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

void sys::Pause(unsigned milliseconds) {
  struct timespec t {};
  t.tv_sec = static_cast<time_t>(milliseconds / 1000);
  t.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// ---- Scratch files ---------------------------------------------------------------------

// Unnamed where the system can (O_TMPFILE), else named and unlinked at once: either way no
// other program can open it, and it goes when closed.
bool sys::OpenScratch(File& file) {
  const char* env = getenv("TMPDIR");
  const std::string dir = env && *env ? env : "/tmp";
#ifdef O_TMPFILE
  file = open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (file >= 0) return true;
#endif
  std::string name = dir + "/t572-XXXXXX";
  file = mkostemp(name.data(), O_CLOEXEC);
  if (file < 0) return false;
  unlink(name.c_str());
  return true;
}

namespace {

// Moves all n bytes at offset at through io (pread or pwrite), or false.
template <class Byte, class Io>
bool AllAt(sys::File file, std::uint64_t at, Byte* data, size_t n, Io io) {
  // An offset off_t cannot hold (a 32-bit build without large files) is refused, not wrapped.
  if (at + n > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
  while (n > 0) {
    const ssize_t r = io(file, data, n, static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    data += r;
    at += static_cast<std::uint64_t>(r);
    n -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

bool sys::WriteAt(File file, std::uint64_t at, const char* data, size_t n) {
  return AllAt(file, at, data, n,
               [](File f, const char* d, size_t k, off_t o) { return pwrite(f, d, k, o); });
}

bool sys::ReadAt(File file, std::uint64_t at, char* data, size_t n) {
  return AllAt(file, at, data, n,
               [](File f, char* d, size_t k, off_t o) { return pread(f, d, k, o); });
}

// ---- Other file services ---------------------------------------------------------------

bool FileExists(const std::u16string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::u16string ExecutablePath() {
#ifdef __linux__
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    const ssize_t r = readlink("/proc/self/exe", buf.data(), buf.size());
    if (r < 0) return {};
    if (static_cast<size_t>(r) < buf.size()) {
      buf.resize(static_cast<size_t>(r));
      return Utf8ToUtf16(buf);
    }
    buf.resize(buf.size() * 2);
  }
#else
  return {};
#endif
}

bool EscapeKeyDown() {
  return false;
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Straight from mmap: glibc would raise its threshold for mapping at the first free of a
// mapped block, and the lists growing meanwhile would then come from the heap's own pages.
void* detail::AllocateLarge(size_t bytes) {
  constexpr size_t kHuge = size_t{1} << 21;
  // Mapped with a big page's slack, so that the buffer can start on one.
  const size_t mapped = bytes + kHuge;
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = (begin + kHuge - 1) & ~(kHuge - 1);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t end = (start + bytes + page - 1) & ~(uintptr_t{page} - 1);
  if (start > begin) munmap(p, start - begin);
  if (begin + mapped > end) munmap(reinterpret_cast<void*>(end), begin + mapped - end);
  AdviseLargeBuffer(reinterpret_cast<void*>(start), bytes);
  return reinterpret_cast<void*>(start);
}

void detail::FreeLarge(void* data, size_t bytes) {
  if (data) munmap(data, bytes);
}

void detail::AdviseLargeBuffer(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHuge = uintptr_t{1} << 21;
  if (bytes < 2 * kHuge) return;
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace Platform
