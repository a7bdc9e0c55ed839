// For tests of the platform layer and of everything that writes files: the encoders on
// their own, and a way to make the file system fail on purpose. Not installed.
#pragma once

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
  RemoveFails,        // a file (the temporary one, or DeleteFile's) cannot be removed
};

constexpr int kEveryTime = -1;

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
