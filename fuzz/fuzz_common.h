// Helpers shared by the fuzz targets: a private scratch folder per process, whole-file
// reading and writing, and a check that stops the fuzzer with a message.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "util/platform.h"

namespace fuzz {

// Stops the run so that libFuzzer saves the input; abort() also works without a sanitizer.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, what);
  abort();
}

#define FUZZ_CHECK(cond)                                  \
  do {                                                    \
    if (!(cond)) ::fuzz::Fail(#cond, __FILE__, __LINE__); \
  } while (0)

// A folder of our own under T572_FUZZ_SCRATCH, else /dev/shm, TMPDIR or /tmp; removed when the
// process ends normally. Each process gets its own, so parallel jobs never share files.
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    // Memory-backed when there is one: every input is written to disk and read back.
    // The fuzz tests (fuzz/CMakeLists.txt) name a folder of the run's own, removed after it.
    const char* base = getenv("TMPDIR");
    std::string root = base && *base ? base : "/tmp";
    if (access("/dev/shm", W_OK) == 0) root = "/dev/shm";
    if (const char* own = getenv("T572_FUZZ_SCRATCH"); own && *own) root = own;
    std::string tmpl = root + "/t572fuzz.XXXXXX";
    if (!mkdtemp(tmpl.data())) Fail("mkdtemp", __FILE__, __LINE__);
    std::filesystem::path p(tmpl);
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return p;
  }();
  return dir;
}

inline void WriteBytes(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) Fail("writing a scratch file", __FILE__, __LINE__);
}

// The whole file; false when it cannot be opened.
inline bool ReadBytes(const std::filesystem::path& p, std::string& bytes) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

inline std::u16string U16Path(const std::filesystem::path& p) {
  return Platform::Utf8ToUtf16(p.string());
}

// Takes bytes from the front of a fuzz input; reads as 0 once it runs out.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), n_(size) {}
  size_t left() const { return n_; }
  uint8_t Byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  template <class T>
  T Pod() {
    T v{};
    unsigned char buf[sizeof(T)] = {};
    for (auto& b : buf) b = Byte();
    std::memcpy(&v, buf, sizeof(T));
    return v;
  }
  // A length-prefixed piece of at most max bytes.
  std::string_view Piece(size_t max) {
    size_t len = Byte();
    if (len > max) len = max;
    if (len > n_) len = n_;
    std::string_view s(reinterpret_cast<const char*>(p_), len);
    p_ += len;
    n_ -= len;
    return s;
  }
  std::string_view Rest() {
    std::string_view s(reinterpret_cast<const char*>(p_), n_);
    p_ += n_;
    n_ = 0;
    return s;
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

}  // namespace fuzz
