// The command buffer's storage. Internal to the library: not installed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "util/platform.h"

namespace JwwGaibu {

// The records of the lines, in blocks of slots, each block's records in one piece of memory
// (see JwwGaibu_mem.cpp for the record layout). Beyond a budget, the oldest blocks' records
// are set aside in a scratch file and read back when wanted, so that a large answer does not
// sit in memory beside the model it was computed from.
struct TMemLines::Store {
  struct Block;

  Store();
  ~Store();
  Store(const Store& o);
  Store& operator=(const Store&) = delete;

  void Set(std::size_t i, std::u16string_view line);
  void SetNumbers(std::size_t i, std::u16string_view keyword, const double* v, int n);
  // Appends the line at slot i to out; false, appending nothing, when its records could not
  // be read back.
  bool AppendTo(std::size_t i, std::u16string& out) const;
  // 1: the line appended as ASCII bytes; 0: not a line known to be ASCII, nothing appended;
  // -1: its records could not be read back.
  int AppendAsciiTo(std::size_t i, std::string& out) const;
  // Slots from n on read as empty lines.
  void Truncate(std::size_t n);
  // Whether a line was lost: records that could not be read back.
  bool Lost() const { return lost_.load(std::memory_order_relaxed); }

  // Room for the record of slot i, bytes long, at the end of its block.
  char* StartRecord(std::size_t i, std::size_t bytes);
  // Block bi's records back in memory.
  void Bring(std::size_t bi);
  // Sets the oldest blocks' records aside, but block keep's, while memory holds more than
  // the budget.
  void SetAside(std::size_t keep);
  // A copy of block b's records; none when they cannot be read back (the buffer is then
  // marked lost).
  std::unique_ptr<char[]> RecordsOf(const Block& b) const;
  // Calls use with block b's records, in memory or read back; false when they cannot be read.
  template <class Use>
  bool WithRecords(const Block& b, Use&& use) const;

  std::vector<std::unique_ptr<Block>> blocks_;  // slots i / kBlock; missing: all empty
  std::vector<std::u16string> long_;            // lines too long for a block
  std::size_t held_ = 0;                        // bytes of records in memory (capacity)
  std::deque<std::size_t> order_;  // blocks in the order their records came into memory
  std::unique_ptr<Platform::ScratchFile> aside_;  // made when the first block is set aside
  bool keepAll_ = false;  // no scratch file to be had, or a write to it failed
  mutable std::atomic<bool> lost_{false};
  std::string batch_;  // the records of the blocks being set aside together
  // The records last read back, from readFrom_ on, for reading lines in order; one reader at
  // a time uses them.
  mutable std::atomic_flag readBusy_;
  mutable std::string read_;
  mutable std::uint64_t readFrom_ = 0;
};

// The bytes of records a command buffer keeps in memory before setting the oldest aside;
// 0 restores the usual budget. For tests.
void SetMemLinesBudget(std::size_t bytes);

}  // namespace JwwGaibu
