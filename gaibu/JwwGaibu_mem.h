// The command buffer's storage and its iterator. Internal to the library: not installed.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu.h"

namespace JwwGaibu {

// The records of the lines, in blocks of slots whose bytes are carved from large slabs
// (see JwwGaibu_mem.cpp for the record layout).
struct TMemLines::Store {
  struct Block;
  struct Slab;

  Store();
  ~Store();
  Store(const Store& o);
  Store& operator=(const Store&) = delete;

  void Set(std::size_t i, std::u16string_view line);
  void SetNumbers(std::size_t i, std::u16string_view keyword, const double* v, int n);
  void AppendTo(std::size_t i, std::u16string& out) const;
  bool AppendAsciiTo(std::size_t i, std::string& out) const;
  // Slots from n on read as empty lines.
  void Truncate(std::size_t n);

  // Room for the record of slot i, bytes long, at the end of its block.
  char* StartRecord(std::size_t i, std::size_t bytes);
  // Fresh storage from the slabs.
  char* Carve(std::size_t bytes);

  std::vector<std::unique_ptr<Block>> blocks_;  // slots i / kBlock; missing: all empty
  std::vector<std::u16string> long_;            // lines too long for a block
  std::vector<std::unique_ptr<Slab>> slabs_;    // the blocks' bytes, carved in order
  char* slabNext_ = nullptr;
  std::size_t slabLeft_ = 0;
};

class TMemLines::const_iterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = std::u16string;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = const std::u16string;

  const_iterator() = default;
  const_iterator(const TMemLines* l, std::size_t i) : l_(l), i_(i) {}
  reference operator*() const { return (*l_)[i_]; }
  reference operator[](difference_type k) const { return (*l_)[i_ + k]; }
  const_iterator& operator++() { return ++i_, *this; }
  const_iterator operator++(int) { return const_iterator(l_, i_++); }
  const_iterator& operator--() { return --i_, *this; }
  const_iterator operator--(int) { return const_iterator(l_, i_--); }
  const_iterator& operator+=(difference_type k) { return i_ += k, *this; }
  const_iterator& operator-=(difference_type k) { return i_ -= k, *this; }
  friend const_iterator operator+(const_iterator a, difference_type k) { return a += k; }
  friend const_iterator operator+(difference_type k, const_iterator a) { return a += k; }
  friend const_iterator operator-(const_iterator a, difference_type k) { return a -= k; }
  friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
    return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
  }
  friend bool operator==(const const_iterator& a, const const_iterator& b) {
    return a.i_ == b.i_;
  }
  friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
    return a.i_ <=> b.i_;
  }

 private:
  const TMemLines* l_ = nullptr;
  std::size_t i_ = 0;
};

inline TMemLines::const_iterator TMemLines::begin() const {
  return const_iterator(this, 0);
}
inline TMemLines::const_iterator TMemLines::end() const {
  return const_iterator(this, size_);
}

}  // namespace JwwGaibu
