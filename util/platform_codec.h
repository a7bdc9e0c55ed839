// The interface between util/ and gaibu/: the text encoders and decoders of the exchange
// file and the large-buffer hint, which the platform layer implements per system
// (platform_posix.cpp, platform_windows.cpp) and JwwGaibu's reader and writer use. Not
// installed: a transform reaches them only through TJGdata.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/platform.h"

namespace Platform::detail {

// Converts text to an ANSI code page piece by piece, keeping the platform's converter
// open between pieces (a file of a million lines would otherwise open it a million times).
// A character without an exact round trip through the code page becomes "?".
class AnsiWriter {
 public:
  explicit AnsiWriter(CodePage cp = CodePage::System) : cp_(cp) {}
  ~AnsiWriter();
  AnsiWriter(const AnsiWriter&) = delete;
  AnsiWriter& operator=(const AnsiWriter&) = delete;
  void Append(std::string& out, std::u16string_view text);

 private:
  CodePage cp_;
  void* to_ = nullptr;    // converter into the code page, opened on first need
  void* back_ = nullptr;  // converter back, for the round-trip check
};

// Decoding a piece of a file: the characters that begin in the first limit bytes of bytes
// (the last of them may take bytes past limit) are appended to out; returns how many bytes
// they took. Where a piece ends, a character ends, so that pieces decoded one after the
// other give the same text as the whole at once.
size_t DecodeUtf8Part(std::string_view bytes, size_t limit, std::u16string& out);
size_t DecodeAnsiPart(std::string_view bytes, size_t limit, std::u16string& out,
                      CodePage cp = CodePage::System);  // per system

// Appends text as UTF-8; unpaired surrogates become U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text);
// Copies the run of ASCII code units of text from i on to out; returns where it stopped.
size_t AppendAsciiRun(std::string& out, std::u16string_view text, size_t i);

// Encodes the lines of a source, each followed by CR LF, in UTF-8 after a byte-order mark
// or in the ANSI code page, a piece at a time.
class LineEncoder {
 public:
  LineEncoder(LineSource& lines, bool utf8Bom) : lines_(lines), utf8_(utf8Bom) {}
  // Replaces piece with the next bytes, at least about want of them unless the lines run
  // out; false once everything has been handed out.
  bool Next(std::string& piece, size_t want);
  // Whether a line could not be had: what was handed out is not the whole content.
  bool failed() const { return failed_; }

 private:
  LineSource& lines_;
  bool utf8_;
  bool started_ = false, done_ = false, failed_ = false;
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

// Fresh memory for a large buffer of bytes that is to be freed early: it comes straight from
// the system (on big pages where they are to be had) and goes straight back, so that freeing
// it changes nothing in how the heap serves later requests. Null when there is none.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* data, size_t bytes);

// Gives s room for n elements, hinted as above, without writing to it.
template <class String>
void ReserveLarge(String& s, size_t n) {
  s.reserve(n);
  AdviseLargeBuffer(s.data(), s.capacity() * sizeof(typename String::value_type));
}

}  // namespace Platform::detail
