// The command buffer's lines: records in blocks of bytes, read back as texts.
#include <cstdint>
#include <cstring>
#include <utility>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"

namespace JwwGaibu {

namespace {

constexpr std::size_t kBlock = 1024;  // slots per block

// Record kinds, the first byte of a record.
enum : unsigned char {
  kNarrow = 1,   // length, then one byte per code unit (all below U+0100)
  kWide = 2,     // length, then two bytes per code unit
  kNumbers = 3,  // keyword length (one byte), keyword (ASCII), count (one byte), doubles
  kLong = 4,     // index into the list of long lines
};

// A line this long lives apart, so that a block's offsets always fit in 32 bits.
constexpr std::size_t kLongFrom = 65536;

void PutSize(std::string& b, std::size_t v) {
  while (v >= 0x80) {
    b.push_back(static_cast<char>(0x80 | (v & 0x7F)));
    v >>= 7;
  }
  b.push_back(static_cast<char>(v));
}

std::size_t GetSize(const unsigned char*& p) {
  std::size_t v = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char c = *p++;
    v |= static_cast<std::size_t>(c & 0x7F) << shift;
    if (!(c & 0x80)) return v;
  }
}

}  // namespace

struct TMemLines::Block {
  std::string bytes;
  std::uint32_t at[kBlock] = {};  // offset + 1 of each slot's record; 0: an empty line
};

TMemLines::TMemLines() = default;
TMemLines::~TMemLines() = default;
TMemLines::TMemLines(TMemLines&& o) noexcept = default;
TMemLines& TMemLines::operator=(TMemLines&& o) noexcept = default;

TMemLines::TMemLines(const TMemLines& o) : long_(o.long_), size_(o.size_), reserved_(o.reserved_) {
  blocks_.reserve(o.blocks_.size());
  for (const auto& b : o.blocks_)
    blocks_.push_back(b ? std::make_unique<Block>(*b) : std::unique_ptr<Block>());
}

TMemLines& TMemLines::operator=(const TMemLines& o) {
  if (this != &o) {
    TMemLines copy(o);
    swap(copy);
  }
  return *this;
}

void TMemLines::swap(TMemLines& o) noexcept {
  blocks_.swap(o.blocks_);
  long_.swap(o.long_);
  std::swap(size_, o.size_);
  std::swap(reserved_, o.reserved_);
}

void TMemLines::resize(std::size_t n) {
  if (n < size_) {
    const std::size_t keep = (n + kBlock - 1) / kBlock;
    if (blocks_.size() > keep) blocks_.resize(keep);
    // Slots past the end read as empty lines when the list grows again.
    if (n % kBlock != 0 && keep > 0 && blocks_[keep - 1]) {
      Block& b = *blocks_[keep - 1];
      std::memset(b.at + n % kBlock, 0, (kBlock - n % kBlock) * sizeof b.at[0]);
    }
    if (n == 0) std::vector<std::u16string>().swap(long_);
  }
  size_ = n;
}

std::string& TMemLines::StartRecord(std::size_t i, std::size_t bytes) {
  const std::size_t bi = i / kBlock;
  if (blocks_.size() <= bi) blocks_.resize(bi + 1);
  if (!blocks_[bi]) {
    blocks_[bi] = std::make_unique<Block>();
    // Blocks of one run hold lines alike: the previous block's size fits the next.
    if (bi > 0 && blocks_[bi - 1]) blocks_[bi]->bytes.reserve(blocks_[bi - 1]->bytes.size());
  }
  Block& b = *blocks_[bi];
  if (b.bytes.size() + bytes >= 0xFFFFFFF0u) {
    // Lines set again and again over the same slots: keep only the live records.
    std::vector<std::pair<std::size_t, std::u16string>> live;
    for (std::size_t k = 0; k < kBlock; ++k)
      if (b.at[k] && k != i % kBlock) live.emplace_back(k, (*this)[bi * kBlock + k]);
    std::string().swap(b.bytes);
    std::memset(b.at, 0, sizeof b.at);
    for (const auto& [k, line] : live) Set(bi * kBlock + k, line);
  }
  b.at[i % kBlock] = static_cast<std::uint32_t>(b.bytes.size() + 1);
  return b.bytes;
}

void TMemLines::Set(std::size_t i, std::u16string_view line) {
  if (line.size() >= kLongFrom) {
    std::string& b = StartRecord(i, 12);
    b.push_back(static_cast<char>(kLong));
    PutSize(b, long_.size());
    long_.emplace_back(line);
    return;
  }
  bool narrow = true;
  for (const char16_t c : line) narrow = narrow && c < 0x100;
  std::string& b = StartRecord(i, 4 + line.size() * (narrow ? 1 : 2));
  b.push_back(static_cast<char>(narrow ? kNarrow : kWide));
  PutSize(b, line.size());
  if (narrow) {
    const std::size_t at = b.size();
    b.resize(at + line.size());
    for (std::size_t k = 0; k < line.size(); ++k) b[at + k] = static_cast<char>(line[k]);
  } else {
    b.append(reinterpret_cast<const char*>(line.data()), line.size() * 2);
  }
}

void TMemLines::SetNumbers(std::size_t i, std::u16string_view keyword, const double* v, int n) {
  std::string& b = StartRecord(i, 3 + keyword.size() + 8 * static_cast<std::size_t>(n));
  b.push_back(static_cast<char>(kNumbers));
  b.push_back(static_cast<char>(keyword.size()));
  for (const char16_t c : keyword) b.push_back(static_cast<char>(c));
  b.push_back(static_cast<char>(n));
  b.append(reinterpret_cast<const char*>(v), 8 * static_cast<std::size_t>(n));
}

void TMemLines::AppendTo(std::size_t i, std::u16string& out) const {
  if (i >= size_) return;
  const std::size_t bi = i / kBlock;
  if (bi >= blocks_.size() || !blocks_[bi]) return;
  const Block& b = *blocks_[bi];
  const std::uint32_t at = b.at[i % kBlock];
  if (!at) return;
  const auto* p = reinterpret_cast<const unsigned char*>(b.bytes.data()) + (at - 1);
  switch (*p++) {
    case kNarrow: {
      const std::size_t n = GetSize(p);
      const std::size_t start = out.size();
      out.resize(start + n);
      for (std::size_t k = 0; k < n; ++k) out[start + k] = p[k];
      break;
    }
    case kWide: {
      const std::size_t n = GetSize(p);
      const std::size_t start = out.size();
      out.resize(start + n);
      std::memcpy(out.data() + start, p, n * 2);
      break;
    }
    case kNumbers: {
      const std::size_t start = out.size();
      const std::size_t kw = *p++;
      for (std::size_t k = 0; k < kw; ++k) out.push_back(p[k]);
      p += kw;
      const int n = *p++;
      for (int k = 0; k < n; ++k) {
        double v;
        std::memcpy(&v, p + 8 * k, sizeof v);
        if (out.size() != start) out.push_back(u' ');
        MyFunc::AppendFloatText(out, v);
      }
      break;
    }
    case kLong:
      out += long_[GetSize(p)];
      break;
    default:
      break;
  }
}

bool TMemLines::AppendAsciiTo(std::size_t i, std::string& out) const {
  if (i >= size_) return false;
  const std::size_t bi = i / kBlock;
  if (bi >= blocks_.size() || !blocks_[bi]) return false;
  const Block& b = *blocks_[bi];
  const std::uint32_t at = b.at[i % kBlock];
  if (!at || static_cast<unsigned char>(b.bytes[at - 1]) != kNumbers) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(b.bytes.data()) + at;
  const std::size_t start = out.size();
  const std::size_t kw = *p++;
  out.append(reinterpret_cast<const char*>(p), kw);
  p += kw;
  const int n = *p++;
  for (int k = 0; k < n; ++k) {
    double v;
    std::memcpy(&v, p + 8 * k, sizeof v);
    if (out.size() != start) out.push_back(' ');
    MyFunc::AppendFloatText(out, v);
  }
  return true;
}

const std::u16string TMemLines::operator[](std::size_t i) const {
  std::u16string line;
  AppendTo(i, line);
  return line;
}

bool operator==(const TMemLines& a, const TMemLines& b) {
  if (a.size_ != b.size_) return false;
  std::u16string x, y;
  for (std::size_t i = 0; i < a.size_; ++i) {
    x.clear();
    y.clear();
    a.AppendTo(i, x);
    b.AppendTo(i, y);
    if (x != y) return false;
  }
  return true;
}

}  // namespace JwwGaibu
