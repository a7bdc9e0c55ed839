// For tests of the platform layer and of everything that reads or writes files: the
// encoders on their own, a way to make the file system fail on purpose, and the size of the
// blocks files are decoded in. Not installed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/platform.h"

namespace Platform {

// Text in the ANSI code page, as written files hold it; unmappable -> "?".
std::string Utf16ToAnsi(std::u16string_view text);

// The bytes WriteTextFileAtomic writes for lines[0..count-1] (count clamped to
// 0..lines.size()), each followed by CR LF, in UTF-8 after a byte-order mark or in the ANSI
// code page.
std::string EncodeLines(const std::vector<std::u16string>& lines, int count, bool utf8Bom);

// Faults injected into the steps a file write takes on any system. Each kind counts down
// on its own: the next `times` calls of its step fail, then the step works again.
namespace Testing {

enum class WriteFault {
  None,
  OpenFails,          // the temporary file cannot be created
  WriteFailsHalfway,  // half of what one write hands over is written, then the write fails
  FlushFails,         // the content cannot be forced to disk
  RenameFails,        // the final replace of the target fails outright
  RenameLocked,       // the final replace finds the target held open by another program
  RemoveFails,        // a file (the temporary one, or RemoveFile's) cannot be removed
  ScratchOpenFails,   // a ScratchFile cannot be made
  ScratchWriteFails,  // an append to a ScratchFile fails
  ScratchReadFails,   // a read from a ScratchFile fails
};

constexpr int kEveryTime = -1;

// Of the pieces files are read in from now on, `after` are read and the next one fails,
// once; a negative count disarms it. A piece is at most a block (below).
void SetReadFault(int after);

class ScopedReadFault {
 public:
  explicit ScopedReadFault(int after) { SetReadFault(after); }
  ~ScopedReadFault() { SetReadFault(-1); }
  ScopedReadFault(const ScopedReadFault&) = delete;
  ScopedReadFault& operator=(const ScopedReadFault&) = delete;
};

// The size in bytes of the blocks a file is read and decoded in (ReadTextFileBlocks); 0
// restores the usual megabyte. Small blocks put block boundaries where a test wants them.
void SetTextBlockBytes(size_t bytes);

class ScopedTextBlockBytes {
 public:
  explicit ScopedTextBlockBytes(size_t bytes) { SetTextBlockBytes(bytes); }
  ~ScopedTextBlockBytes() { SetTextBlockBytes(0); }
  ScopedTextBlockBytes(const ScopedTextBlockBytes&) = delete;
  ScopedTextBlockBytes& operator=(const ScopedTextBlockBytes&) = delete;
};

// The milliseconds a replace has paused so far, waiting for a target held open, in all.
unsigned long PausedMilliseconds();

// Arms one kind of fault for the next `times` calls of its step (kEveryTime: until it is
// set again); None disarms every kind.
void SetWriteFault(WriteFault fault, int times = kEveryTime);

// Arms a fault for the life of the object.
class ScopedWriteFault {
 public:
  explicit ScopedWriteFault(WriteFault fault, int times = kEveryTime) : fault_(fault) {
    SetWriteFault(fault, times);
  }
  ~ScopedWriteFault() { SetWriteFault(fault_, 0); }
  ScopedWriteFault(const ScopedWriteFault&) = delete;
  ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

 private:
  WriteFault fault_;
};

}  // namespace Testing

}  // namespace Platform
