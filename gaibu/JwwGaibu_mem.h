// The command buffer's storage. Internal to the library: not installed.
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace JwwGaibu
