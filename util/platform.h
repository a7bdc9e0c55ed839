// The platform layer: the few services the units need from the operating system.
// One header, two implementations (platform_posix.cpp, platform_windows.cpp) plus the
// portable encoding code in platform_common.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// <windows.h> maps DeleteFile to DeleteFileW; our own DeleteFile must keep its name.
#ifdef DeleteFile
#undef DeleteFile
#endif

namespace Platform {

enum class TextEncoding { Ansi, Utf8Bom, Utf16LE, Utf16BE };

// Reads a whole text file, decoding by byte-order mark (UTF-8, UTF-16 LE/BE), else the
// ANSI code page (CP932). Undecodable bytes become U+FFFD. Opens the file so that others
// may read but not write it. False when the file cannot be opened or read.
bool ReadTextFile(const std::u16string& path, std::u16string& text, TextEncoding& encoding);

// Writes lines[0..count-1], each followed by CR LF, as UTF-8 with a byte-order mark or in
// the ANSI code page (a character the code page cannot hold becomes "?"). The target is
// replaced atomically: a temporary file in the same folder, then a rename over it.
// True only when the whole content reached the target.
bool WriteTextFileAtomic(const std::u16string& path, const std::vector<std::u16string>& lines,
                         int count, bool utf8Bom);

// The lines of a file being written, handed over one at a time.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // Replaces line with the next line (without its line break); false when there is none.
  virtual bool Next(std::u16string& line) = 0;

  enum class Got { End, Text, Ascii };
  // The same, except that a source may append a line that is ASCII to bytes directly
  // (Ascii): its bytes are the same in every encoding the files are written in.
  virtual Got NextAscii(std::string& bytes, std::u16string& line) {
    (void)bytes;
    return Next(line) ? Got::Text : Got::End;
  }
};

// The same, the lines coming from a source: they are encoded and written a piece at a
// time, so that the bytes of a large file are never all in memory at once.
bool WriteTextFileAtomic(const std::u16string& path, LineSource& lines, bool utf8Bom);

bool FileExists(const std::u16string& path);  // a regular file (not a folder) is there
bool DeleteFile(const std::u16string& path);  // true when it was removed

// Full path of the running executable.
std::u16string ExecutablePath();

// Whether the Escape key is held down now (false where the platform cannot tell).
bool EscapeKeyDown();

// Encodings, portable.
std::u16string Utf8ToUtf16(std::string_view bytes);  // invalid sequences -> U+FFFD
std::string Utf16ToUtf8(std::u16string_view text);   // unpaired surrogates -> U+FFFD
std::u16string AnsiToUtf16(std::string_view bytes);  // CP932; invalid bytes -> U+FFFD
std::string Utf16ToAnsi(std::u16string_view text);   // unmappable -> "?"

// The two halves of ReadTextFile and WriteTextFileAtomic that touch no file.
// DecodeText: the encoding is taken from a byte-order mark, which is not part of the text;
// without one the bytes are ANSI. UTF-16 code units are kept as they are, unpaired
// surrogates included; an odd last byte becomes U+FFFD.
std::u16string DecodeText(std::string_view bytes, TextEncoding& encoding);
// EncodeLines: lines[0..count-1] (count clamped to 0..lines.size()), each followed by
// CR LF, in UTF-8 after a byte-order mark or in the ANSI code page.
std::string EncodeLines(const std::vector<std::u16string>& lines, int count, bool utf8Bom);

namespace detail {

// Converts text to the ANSI code page piece by piece, keeping the platform's converter
// open between pieces (a file of a million lines would otherwise open it a million times).
// A character without an exact round trip through the code page becomes "?".
class AnsiWriter {
 public:
  AnsiWriter() = default;
  ~AnsiWriter();
  AnsiWriter(const AnsiWriter&) = delete;
  AnsiWriter& operator=(const AnsiWriter&) = delete;
  void Append(std::string& out, std::u16string_view text);

 private:
  void* to_ = nullptr;    // converter into the code page, opened on first need
  void* back_ = nullptr;  // converter back, for the round-trip check
};

// Appends text as UTF-8; unpaired surrogates become U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text);
// Copies the run of ASCII code units of text from i on to out; returns where it stopped.
size_t AppendAsciiRun(std::string& out, std::u16string_view text, size_t i);

// Encodes the lines of a source as EncodeLines does, a piece at a time.
class LineEncoder {
 public:
  LineEncoder(LineSource& lines, bool utf8Bom) : lines_(lines), utf8_(utf8Bom) {}
  // Replaces piece with the next bytes, at least about want of them unless the lines run
  // out; false once everything has been handed out.
  bool Next(std::string& piece, size_t want);

 private:
  LineSource& lines_;
  bool utf8_;
  bool started_ = false, done_ = false;
  std::u16string line_;
  AnsiWriter ansi_;
};

// The lines[0..count-1] of a vector (count clamped to 0..lines.size()) as a source.
class VectorLines : public LineSource {
 public:
  VectorLines(const std::vector<std::u16string>& lines, int count);
  bool Next(std::u16string& line) override;

 private:
  const std::vector<std::u16string>& lines_;
  size_t n_, i_ = 0;
};

// Asks the system to back a large buffer with big pages before it is first touched: a file
// of a million lines means tens of megabytes, and faulting them in page by page can cost
// more than decoding them. A hint only; a no-op where it does not apply.
void AdviseLargeBuffer(void* data, size_t bytes);

// Gives s room for n elements, hinted as above, without writing to it.
template <class String>
void ReserveLarge(String& s, size_t n) {
  s.reserve(n);
  AdviseLargeBuffer(s.data(), s.capacity() * sizeof(typename String::value_type));
}

}  // namespace detail

// Fault injection for tests of everything that writes files: the next writes fail at the
// chosen step until the fault is set back to None.
namespace Testing {

enum class WriteFault {
  None,
  OpenFails,          // the temporary file cannot be created
  WriteFailsHalfway,  // half the content is written, then the write fails
  RenameFails,        // the content is complete, the final rename fails
};
void SetWriteFault(WriteFault fault);
WriteFault CurrentWriteFault();

// Sets a fault for the life of the object.
class ScopedWriteFault {
 public:
  explicit ScopedWriteFault(WriteFault fault) { SetWriteFault(fault); }
  ~ScopedWriteFault() { SetWriteFault(WriteFault::None); }
  ScopedWriteFault(const ScopedWriteFault&) = delete;
  ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

}  // namespace Testing

}  // namespace Platform
