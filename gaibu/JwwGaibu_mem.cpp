// The command buffer's lines: records in blocks of bytes, read back as texts.
#include "gaibu/JwwGaibu_mem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_format.h"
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
  // Numbers without a keyword (a line segment's four, the commonest line of all): the kind
  // is kBare plus their count, then the doubles.
  kBare = 0x80,
};

bool IsNumbers(unsigned char kind) {
  return kind == kNumbers || kind >= kBare;
}

// A line this long lives apart, so that a block's offsets always fit in 32 bits.
constexpr std::size_t kLongFrom = 65536;

// Records kept in memory before the oldest blocks are set aside: a run of a few hundred
// thousand lines never touches the disk.
constexpr std::size_t kBudget = std::size_t{16} << 20;
std::atomic<std::size_t> g_budget{kBudget};

// Records go to the scratch file and come back a megabyte at a time: a call to the system
// costs far more than copying a block's records (under Wine, tens of microseconds).
constexpr std::size_t kBatch = std::size_t{1} << 20;

std::size_t SizeBytes(std::size_t v) {
  std::size_t n = 1;
  for (; v >= 0x80; v >>= 7) ++n;
  return n;
}

char* PutSize(char* p, std::size_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<char>(0x80 | (v & 0x7F));
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  return p;
}

std::size_t GetSize(const unsigned char*& p) {
  std::size_t v = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char c = *p++;
    v |= static_cast<std::size_t>(c & 0x7F) << shift;
    if (!(c & 0x80)) return v;
  }
}

// Appends the line of a numbers record, p at its kind byte, to out (code units or bytes
// alike: the keyword is ASCII).
template <class Out>
void AppendNumbersRecord(const unsigned char* p, Out& out) {
  std::size_t kw = 0;
  const unsigned char* keyword = p + 1;
  int n;
  if (*p >= kBare) {
    n = *p++ - kBare;
  } else {
    kw = p[1];
    keyword = p + 2;
    p = keyword + kw;
    n = *p++;
  }
  double v[255];
  // A double at a time: a copy of known size is a move, not a call into the C runtime.
  for (int k = 0; k < n; ++k) std::memcpy(&v[k], p + 8 * k, sizeof v[k]);
  Format::AppendNumbersLine(out, keyword, keyword + kw, v, n);
}

}  // namespace

// A run fills its blocks slot after slot with records of one length (a line's four
// numbers, say); such a block needs no table of where each record starts, which for two
// million lines would be eight megabytes. The table is made the first time a record breaks
// the pattern. The table and counts stay in memory; the records may be set aside.
struct TMemLines::Store::Block {
  std::unique_ptr<char[]> data;  // the records in memory; none while set aside
  std::uint64_t aside = 0;       // where they are in the scratch file, while set aside
  std::uint32_t size = 0, cap = 0;
  // Without a table: slots [0, filled) hold records of stride bytes back to back, from the
  // start of data, and the slots after them are empty lines.
  std::uint32_t stride = 0, filled = 0;
  std::unique_ptr<std::uint32_t[]> at;  // offset + 1 of each slot's record; 0: an empty line

  bool SetAside() const { return !data && size > 0; }
  // Offset + 1 of slot k's record, 0 for an empty line.
  std::uint32_t Find(std::size_t k) const {
    if (at) return at[k];
    return k < filled ? static_cast<std::uint32_t>(k) * stride + 1 : 0;
  }
  void MakeTable() {
    if (at) return;
    at = std::make_unique<std::uint32_t[]>(kBlock);
    for (std::uint32_t k = 0; k < filled; ++k) at[k] = k * stride + 1;
  }
  // No records: every slot an empty line.
  void Clear() {
    data.reset();
    size = cap = filled = 0;
    if (at) std::memset(at.get(), 0, kBlock * sizeof at[0]);
  }
};

// ---- The lines ------------------------------------------------------------------------

TMemLines::TMemLines() = default;
TMemLines::~TMemLines() = default;

TMemLines::TMemLines(TMemLines&& o) noexcept {
  swap(o);
}

TMemLines& TMemLines::operator=(TMemLines&& o) noexcept {
  TMemLines moved(std::move(o));
  swap(moved);
  return *this;
}

TMemLines::TMemLines(const TMemLines& o)
    : store_(o.store_ ? std::make_unique<Store>(*o.store_) : nullptr),
      size_(o.size_),
      reserved_(o.reserved_) {}

TMemLines& TMemLines::operator=(const TMemLines& o) {
  if (this != &o) {
    TMemLines copy(o);
    swap(copy);
  }
  return *this;
}

void TMemLines::swap(TMemLines& o) noexcept {
  store_.swap(o.store_);
  std::swap(size_, o.size_);
  std::swap(reserved_, o.reserved_);
}

void TMemLines::resize(std::size_t n) {
  if (n == 0)
    store_.reset();  // everything goes, storage included
  else if (n < size_ && store_)
    store_->Truncate(n);
  size_ = n;
}

void TMemLines::Set(std::size_t i, std::u16string_view line) {
  if (!store_) store_ = std::make_unique<Store>();
  store_->Set(i, line);
}

void TMemLines::SetNumbers(std::size_t i, std::u16string_view keyword, const double* v, int n) {
  if (!store_) store_ = std::make_unique<Store>();
  store_->SetNumbers(i, keyword, v, n);
}

void TMemLines::AppendTo(std::size_t i, std::u16string& out) const {
  ReadTo(i, out);
}

bool TMemLines::AppendAsciiTo(std::size_t i, std::string& out) const {
  return ReadAsciiTo(i, out) == 1;
}

bool TMemLines::ReadTo(std::size_t i, std::u16string& out) const {
  return i >= size_ || !store_ || store_->AppendTo(i, out);
}

int TMemLines::ReadAsciiTo(std::size_t i, std::string& out) const {
  return i < size_ && store_ ? store_->AppendAsciiTo(i, out) : 0;
}

bool TMemLines::Lost() const {
  return store_ && store_->Lost();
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

// ---- Their storage --------------------------------------------------------------------

void SetMemLinesBudget(std::size_t bytes) {
  g_budget.store(bytes == 0 ? kBudget : bytes);
}

TMemLines::Store::Store() = default;
TMemLines::Store::~Store() = default;

TMemLines::Store::Store(const Store& o) : long_(o.long_) {
  blocks_.reserve(o.blocks_.size());
  for (std::size_t bi = 0; bi < o.blocks_.size(); ++bi) {
    const auto& b = o.blocks_[bi];
    if (!b) {
      blocks_.emplace_back();
      continue;
    }
    auto copy = std::make_unique<Block>();
    copy->stride = b->stride;
    copy->filled = b->filled;
    if (b->at) {
      copy->at = std::make_unique<std::uint32_t[]>(kBlock);
      std::memcpy(copy->at.get(), b->at.get(), kBlock * sizeof b->at[0]);
    }
    if (b->size > 0) {
      copy->data = o.RecordsOf(*b);
      copy->size = copy->cap = b->size;
      if (!copy->data) {
        copy->Clear();
        lost_ = true;
      }
    }
    blocks_.push_back(std::move(copy));
    if (blocks_.back()->data) {
      held_ += blocks_.back()->cap;
      order_.push_back(bi);
      SetAside(bi);
    }
  }
  if (o.Lost()) lost_ = true;
}

void TMemLines::Store::Truncate(std::size_t n) {
  const std::size_t keep = (n + kBlock - 1) / kBlock;
  for (std::size_t bi = keep; bi < blocks_.size(); ++bi)
    if (blocks_[bi] && blocks_[bi]->data) held_ -= blocks_[bi]->cap;
  if (blocks_.size() > keep) blocks_.resize(keep);
  // Slots past the end read as empty lines when the list grows again.
  if (n % kBlock != 0 && blocks_.size() == keep && blocks_[keep - 1]) {
    Block& b = *blocks_[keep - 1];
    const std::size_t k = n % kBlock;
    if (b.at) {
      std::memset(b.at.get() + k, 0, (kBlock - k) * sizeof b.at[0]);
    } else if (b.filled > k) {
      b.filled = static_cast<std::uint32_t>(k);
      b.size = b.filled * b.stride;  // the records after them are no one's
    }
  }
}

template <class Use>
bool TMemLines::Store::WithRecords(const Block& b, Use&& use) const {
  if (!b.SetAside()) {
    use(static_cast<const char*>(b.data.get()));
    return true;
  }
  bool read = false;
  if (!readBusy_.test_and_set(std::memory_order_acquire)) {
    // Lines are mostly read in order, and blocks were set aside in order: what is read back
    // with one block serves those after it.
    if (b.aside < readFrom_ || b.aside + b.size > readFrom_ + read_.size()) {
      const std::uint64_t left = aside_ ? aside_->size() - std::min(aside_->size(), b.aside) : 0;
      read_.resize(std::max<std::size_t>(b.size, std::min<std::uint64_t>(kBatch, left)));
      readFrom_ = b.aside;
      if (!aside_ || !aside_->Read(b.aside, read_.data(), read_.size())) read_.clear();
    }
    read = b.aside >= readFrom_ && b.aside + b.size <= readFrom_ + read_.size();
    if (read) use(static_cast<const char*>(read_.data() + (b.aside - readFrom_)));
    readBusy_.clear(std::memory_order_release);
  } else {
    // Another reader has them: this one reads its own copy.
    std::string own(b.size, '\0');
    read = aside_ && aside_->Read(b.aside, own.data(), b.size);
    if (read) use(static_cast<const char*>(own.data()));
  }
  if (!read) lost_ = true;
  return read;
}

std::unique_ptr<char[]> TMemLines::Store::RecordsOf(const Block& b) const {
  std::unique_ptr<char[]> copy;
  WithRecords(b, [&](const char* data) {
    copy = std::make_unique_for_overwrite<char[]>(b.size);
    std::memcpy(copy.get(), data, b.size);
  });
  return copy;
}

void TMemLines::Store::Bring(std::size_t bi) {
  Block& b = *blocks_[bi];
  b.data = RecordsOf(b);
  if (!b.data) {
    b.Clear();  // its lines are gone: they read as empty, and the buffer is marked lost
    return;
  }
  b.cap = b.size;
  held_ += b.cap;
  order_.push_back(bi);
}

void TMemLines::Store::SetAside(std::size_t keep) {
  const std::size_t budget = g_budget.load(std::memory_order_relaxed);
  if (held_ <= budget || keepAll_) return;
  // Down to the budget less a batch (or half of it), so that each write takes many blocks.
  const std::size_t goal = budget - std::min(budget / 2, kBatch);
  std::vector<std::size_t> taken;
  std::size_t freed = 0;
  batch_.clear();
  for (std::size_t turns = order_.size(); held_ - freed > goal && turns > 0; --turns) {
    const std::size_t bi = order_.front();
    order_.pop_front();
    if (bi == keep) {
      order_.push_back(bi);  // the block being written stays
      continue;
    }
    // An entry may be stale: the block set aside already, or gone with a shrink.
    if (bi >= blocks_.size() || !blocks_[bi] || !blocks_[bi]->data) continue;
    const Block& b = *blocks_[bi];
    batch_.append(b.data.get(), b.size);
    freed += b.cap;
    taken.push_back(bi);
  }
  if (taken.empty()) return;
  if (!aside_) aside_ = std::make_unique<Platform::ScratchFile>();
  std::uint64_t at = 0;
  if (!aside_->ok() || !aside_->Append(batch_.data(), batch_.size(), at)) {
    // Nowhere to put them: everything stays in memory, as it would without a budget.
    keepAll_ = true;
    order_.insert(order_.begin(), taken.begin(), taken.end());
    return;
  }
  for (const std::size_t bi : taken) {
    Block& b = *blocks_[bi];
    b.aside = at;
    at += b.size;
    held_ -= b.cap;
    b.data.reset();
    b.cap = 0;
  }
}

char* TMemLines::Store::StartRecord(std::size_t i, std::size_t bytes) {
  const std::size_t bi = i / kBlock;
  if (blocks_.size() <= bi) blocks_.resize(bi + 1);
  if (!blocks_[bi]) blocks_[bi] = std::make_unique<Block>();
  Block& b = *blocks_[bi];
  if (b.SetAside()) Bring(bi);
  const std::size_t k = i % kBlock;
  const bool next = !b.at && k == b.filled && (b.filled == 0 || bytes == b.stride);
  if (!next) b.MakeTable();
  if (b.size + bytes >= 0xFFFFFFF0u) {
    // Lines set again and again over the same slots: keep only the live records.
    b.MakeTable();
    std::vector<std::pair<std::size_t, std::u16string>> live;
    for (std::size_t j = 0; j < kBlock; ++j) {
      if (!b.at[j] || j == k) continue;
      std::u16string line;
      AppendTo(bi * kBlock + j, line);
      live.emplace_back(j, std::move(line));
    }
    b.size = 0;
    std::memset(b.at.get(), 0, kBlock * sizeof b.at[0]);
    for (const auto& [j, line] : live) Set(bi * kBlock + j, line);
  }
  if (b.size + bytes > b.cap) {
    // Blocks of one run hold lines alike: the previous block's size fits the next.
    std::size_t cap = std::max<std::size_t>(std::size_t{b.cap} * 2, 1024);
    if (b.cap == 0 && bi > 0 && blocks_[bi - 1])
      cap = std::max<std::size_t>(cap, blocks_[bi - 1]->size);
    cap = std::min<std::size_t>(std::max(cap, b.size + bytes), 0xFFFFFFF0u);
    auto data = std::make_unique_for_overwrite<char[]>(cap);
    if (b.size) std::memcpy(data.get(), b.data.get(), b.size);
    if (!b.data) order_.push_back(bi);
    held_ += cap - b.cap;
    b.data = std::move(data);
    b.cap = static_cast<std::uint32_t>(cap);
    SetAside(bi);
  }
  if (b.at) {
    b.at[k] = b.size + 1;
  } else {
    b.stride = static_cast<std::uint32_t>(bytes);
    ++b.filled;
  }
  char* p = b.data.get() + b.size;
  b.size += static_cast<std::uint32_t>(bytes);
  return p;
}

void TMemLines::Store::Set(std::size_t i, std::u16string_view line) {
  if (line.size() >= kLongFrom) {
    const std::size_t index = long_.size();
    long_.emplace_back(line);
    char* p = StartRecord(i, 1 + SizeBytes(index));
    *p++ = static_cast<char>(kLong);
    PutSize(p, index);
    return;
  }
  bool narrow = true;
  for (const char16_t c : line) narrow = narrow && c < 0x100;
  const std::size_t n = line.size();
  char* p = StartRecord(i, 1 + SizeBytes(n) + n * (narrow ? 1 : 2));
  *p++ = static_cast<char>(narrow ? kNarrow : kWide);
  p = PutSize(p, n);
  if (narrow) {
    for (std::size_t k = 0; k < n; ++k) p[k] = static_cast<char>(line[k]);
  } else {
    std::memcpy(p, line.data(), n * 2);
  }
}

void TMemLines::Store::SetNumbers(std::size_t i, std::u16string_view keyword, const double* v,
                                  int n) {
  const std::size_t kw = keyword.size(), bytes = 8 * static_cast<std::size_t>(n);
  if (kw == 0 && n < 0x80) {
    char* p = StartRecord(i, 1 + bytes);
    *p++ = static_cast<char>(kBare + n);
    std::memcpy(p, v, bytes);
    return;
  }
  char* p = StartRecord(i, 3 + kw + bytes);
  *p++ = static_cast<char>(kNumbers);
  *p++ = static_cast<char>(kw);
  for (const char16_t c : keyword) *p++ = static_cast<char>(c);
  *p++ = static_cast<char>(n);
  std::memcpy(p, v, bytes);
}

bool TMemLines::Store::AppendTo(std::size_t i, std::u16string& out) const {
  const std::size_t bi = i / kBlock;
  if (bi >= blocks_.size() || !blocks_[bi]) return true;
  const Block& b = *blocks_[bi];
  const std::uint32_t at = b.Find(i % kBlock);
  if (!at) return true;
  return WithRecords(b, [&](const char* data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data) + (at - 1);
    if (IsNumbers(*p)) {
      AppendNumbersRecord(p, out);
      return;
    }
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
      case kLong:
        out += long_[GetSize(p)];
        break;
      default:
        break;
    }
  });
}

int TMemLines::Store::AppendAsciiTo(std::size_t i, std::string& out) const {
  const std::size_t bi = i / kBlock;
  if (bi >= blocks_.size() || !blocks_[bi]) return 0;
  const Block& b = *blocks_[bi];
  const std::uint32_t at = b.Find(i % kBlock);
  if (!at) return 0;
  int got = 0;
  const bool read = WithRecords(b, [&](const char* data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data) + (at - 1);
    if (!IsNumbers(*p)) return;
    AppendNumbersRecord(p, out);
    got = 1;
  });
  return read ? got : -1;
}

}  // namespace JwwGaibu
