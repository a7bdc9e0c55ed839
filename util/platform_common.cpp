// Portable part of the platform layer: UTF-8 and UTF-16 conversions, decoding a file's
// bytes by byte-order mark, building a file's bytes from lines, and the atomic replace over
// the system's steps, with the hook that makes those steps fail for tests.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "util/platform.h"
#include "util/platform_codec.h"
#include "util/platform_system.h"
#include "util/platform_testing.h"

namespace Platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Widens bytes below 0x80 from src into dst until the first byte at or above 0x80 or the
// end; returns how many were done. Eight bytes at a time where all eight are ASCII.
size_t WidenAscii(const unsigned char* src, size_t n, char16_t* dst) {
  size_t i = 0;
  while (i + 8 <= n) {
    uint64_t chunk;
    std::memcpy(&chunk, src + i, 8);
    if (chunk & 0x8080808080808080ull) break;
    for (int k = 0; k < 8; ++k) dst[i + k] = src[i + k];
    i += 8;
  }
  while (i < n && src[i] < 0x80) {
    dst[i] = src[i];
    ++i;
  }
  return i;
}

void PutUtf8(char*& p, uint32_t cp) {
  if (cp < 0x80) {
    *p++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | (cp >> 6));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (cp >> 18));
    *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Appends the code units that begin in the first limit bytes (rounded up to a whole unit);
// an odd last byte of the file becomes U+FFFD. Returns the bytes taken.
size_t DecodeUtf16Part(std::string_view bytes, size_t limit, bool bigEndian, std::u16string& out) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t taken = std::min(bytes.size(), limit + (limit % 2));
  const size_t units = taken / 2;
  const size_t start = out.size();
  out.resize(start + units + (taken % 2));
  char16_t* d = out.data() + start;
  for (size_t i = 0; i < units; ++i) {
    const unsigned lo = b[2 * i + (bigEndian ? 1 : 0)];
    const unsigned hi = b[2 * i + (bigEndian ? 0 : 1)];
    d[i] = static_cast<char16_t>(lo | (hi << 8));
  }
  if (taken % 2) d[units] = kReplacement;  // half a code unit
  return taken;
}

}  // namespace

size_t detail::DecodeUtf8Part(std::string_view bytes, size_t limit, std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  limit = std::min(limit, n);
  // Every byte yields at most one code unit (a 4-byte sequence yields two); the last
  // sequence may take up to three bytes past limit.
  const size_t start = out.size();
  out.resize(start + std::min(n, limit + 3));
  char16_t* const d0 = out.data() + start;
  char16_t* d = d0;
  size_t i = 0;
  while (i < limit) {
    const size_t ascii = WidenAscii(s + i, limit - i, d);
    i += ascii;
    d += ascii;
    if (i >= limit) break;
    const unsigned lead = s[i++];
    // Allowed range of the first continuation byte excludes overlong forms, surrogates
    // and values above U+10FFFF; one U+FFFD replaces each maximal invalid prefix.
    int need;
    unsigned lo = 0x80, hi = 0xBF;
    uint32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      cp = lead & 0x0F;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      cp = lead & 0x07;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      *d++ = kReplacement;
      continue;
    }
    bool ok = true;
    for (int k = 0; k < need; ++k) {
      if (i >= n || s[i] < lo || s[i] > hi) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i] & 0x3F);
      ++i;
      lo = 0x80;
      hi = 0xBF;
    }
    if (!ok) {
      *d++ = kReplacement;
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      *d++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *d++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *d++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(start + static_cast<size_t>(d - d0));
  return i;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  detail::ReserveLarge(out, bytes.size());
  detail::DecodeUtf8Part(bytes, bytes.size(), out);
  return out;
}

namespace {

std::u16string DecodeAnsi(std::string_view bytes, CodePage cp) {
  std::u16string out;
  detail::ReserveLarge(out, bytes.size());
  detail::DecodeAnsiPart(bytes, bytes.size(), out, cp);
  return out;
}

std::string EncodeAnsi(std::u16string_view text, CodePage cp) {
  std::string out;
  detail::AnsiWriter writer(cp);
  writer.Append(out, text);
  return out;
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view bytes) {
  return DecodeAnsi(bytes, CodePage::System);
}

std::u16string Cp932ToUtf16(std::string_view bytes) {
  return DecodeAnsi(bytes, CodePage::Cp932);
}

void detail::AppendUtf8(std::string& out, std::u16string_view text) {
  const size_t start = out.size();
  const size_t n = text.size();
  // Exact size first, so that appending many lines to one buffer never over-allocates.
  size_t bytes = 0;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;  // a surrogate pair: 3 + 3 >= 4
  }
  out.resize(start + bytes);
  char* p = out.data() + start;
  size_t i = 0;
  while (i < n) {
    const char16_t c = text[i];
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      PutUtf8(p, cp);
      i += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      PutUtf8(p, kReplacement);
      ++i;
    } else {
      PutUtf8(p, c);
      ++i;
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  detail::AppendUtf8(out, text);
  return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
  return EncodeAnsi(text, CodePage::System);
}

std::string Utf16ToCp932(std::u16string_view text) {
  return EncodeAnsi(text, CodePage::Cp932);
}

namespace {

enum class Form { Ansi, Utf8, Utf16LE, Utf16BE };

// The encoding of bytes by their byte-order mark, and the mark's length.
Form FindForm(std::string_view bytes, TextEncoding& encoding, size_t& mark) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    encoding = TextEncoding::Utf8Bom;
    mark = 3;
    return Form::Utf8;
  }
  mark = 2;
  if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    encoding = TextEncoding::Utf16LE;
    return Form::Utf16LE;
  }
  if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    encoding = TextEncoding::Utf16BE;
    return Form::Utf16BE;
  }
  encoding = TextEncoding::Ansi;
  mark = 0;
  return Form::Ansi;
}

size_t DecodePart(Form form, std::string_view bytes, size_t limit, std::u16string& out,
                  CodePage ansi) {
  switch (form) {
    case Form::Utf8:
      return detail::DecodeUtf8Part(bytes, limit, out);
    case Form::Utf16LE:
      return DecodeUtf16Part(bytes, limit, false, out);
    case Form::Utf16BE:
      return DecodeUtf16Part(bytes, limit, true, out);
    case Form::Ansi:
      break;
  }
  return detail::DecodeAnsiPart(bytes, limit, out, ansi);
}

constexpr size_t kTextBlockBytes = size_t{1} << 20;
std::atomic<size_t> g_textBlockBytes{kTextBlockBytes};

}  // namespace

std::u16string DecodeText(std::string_view bytes, TextEncoding& encoding, CodePage ansi) {
  size_t mark = 0;
  const Form form = FindForm(bytes, encoding, mark);
  bytes.remove_prefix(mark);
  std::u16string out;
  const bool wide = form == Form::Utf16LE || form == Form::Utf16BE;
  detail::ReserveLarge(out, (wide ? bytes.size() / 2 : bytes.size()) + 1);
  DecodePart(form, bytes, bytes.size(), out, ansi);
  return out;
}

namespace {

// The text of a file's bytes in pieces, handed to take in blocks. Each piece is followed
// by a copy of the first bytes of those after it, so that a character that starts in one
// piece is decoded from that piece alone; a piece read from a file is released as soon as it
// is decoded, so that the bytes read and the model built from them are never all in memory
// together.
struct BytePieces {
  static constexpr size_t kAhead = 4;  // a character takes at most three bytes past a limit
  static constexpr size_t kBigPage = size_t{1} << 21;

  // The bytes of one piece read from a file; a large one straight from the system.
  class Piece {
   public:
    explicit Piece(size_t room)
        : cap_(room),
          big_(room >= 2 * kBigPage),
          data_(big_ ? static_cast<char*>(detail::AllocateLarge(room)) : new char[room]) {
      if (!data_) throw std::bad_alloc();
    }
    Piece(Piece&& o) noexcept
        : size(o.size),
          cap_(std::exchange(o.cap_, 0)),
          big_(o.big_),
          data_(std::exchange(o.data_, nullptr)) {}
    Piece& operator=(Piece&&) = delete;
    ~Piece() {
      if (!data_) return;
      if (big_)
        detail::FreeLarge(data_, cap_);
      else
        delete[] data_;
    }
    char* data() const { return data_; }
    size_t size = 0;  // bytes in it

   private:
    size_t cap_;
    bool big_;
    char* data_;
  };

  std::vector<Piece> owned;            // the pieces read from a file, if any
  std::vector<std::string_view> view;  // each: its own bytes, then up to kAhead that follow
  std::vector<size_t> own;             // the size of each piece's own bytes

  // Takes the pieces read, once all are there; each was made with kAhead bytes of room.
  void Own(std::vector<Piece> parts) {
    owned = std::move(parts);
    for (const Piece& part : owned) own.push_back(part.size);
    // The bytes after each piece go at its end.
    for (size_t k = owned.size(); k-- > 1;) {
      const size_t n = std::min(kAhead, owned[k].size);
      std::memcpy(owned[k - 1].data() + owned[k - 1].size, owned[k].data(), n);
      owned[k - 1].size += n;
    }
    for (const Piece& part : owned) view.emplace_back(part.data(), part.size);
  }
  void Release(size_t k) {
    if (k < owned.size()) Piece gone(std::move(owned[k]));
  }
};

void DecodePieces(BytePieces& bytes, TextEncoding& encoding, const TextBlockSink& take,
                  CodePage ansi) {
  size_t mark = 0;
  const Form form =
      FindForm(bytes.view.empty() ? std::string_view() : bytes.view[0], encoding, mark);
  const size_t block = std::max<size_t>(1, g_textBlockBytes.load(std::memory_order_relaxed));
  size_t left = 0;  // bytes not yet decoded
  for (const size_t n : bytes.own) left += n;
  left -= std::min(left, mark);
  size_t at = mark;  // in the current piece; may lie past its own bytes, in the next ones'
  // text: the unfinished line carried over from the blocks before (no line break in it but
  // a CR at its end, which may yet be followed by an LF), then the newly decoded block.
  std::u16string text;
  for (size_t k = 0; k < bytes.view.size(); ++k) {
    const std::string_view piece = bytes.view[k];
    const size_t own = bytes.own[k];
    while (at < own) {
      const size_t carried = text.size();
      const size_t used = DecodePart(form, piece.substr(at), std::min(block, own - at), text, ansi);
      at += used;
      left -= std::min(left, used);
      size_t end = text.size();
      if (left > 0) {
        // Up to the last line break in what is new (the carried text's only break can be a
        // CR at its end); a CR that ends the decoded text waits to see whether an LF follows.
        end = 0;
        for (size_t j = text.size(); j-- > (carried > 0 ? carried - 1 : 0);) {
          if (text[j] == u'\n' || (text[j] == u'\r' && j + 1 < text.size())) {
            end = j + 1;
            break;
          }
        }
      }
      if (end == 0) continue;
      if (!take(std::u16string_view(text.data(), end))) return;
      text.erase(0, end);
    }
    at -= own;
    bytes.Release(k);
  }
  if (!text.empty()) take(text);
}

}  // namespace

void DecodeTextBlocks(std::string_view bytes, TextEncoding& encoding, const TextBlockSink& take,
                      CodePage ansi) {
  BytePieces pieces;
  if (!bytes.empty()) {
    pieces.view.push_back(bytes);
    pieces.own.push_back(bytes.size());
  }
  DecodePieces(pieces, encoding, take, ansi);
}

detail::VectorLines::VectorLines(const std::vector<std::u16string>& lines, int count)
    : lines_(lines), n_(count < 0 ? 0 : std::min(static_cast<size_t>(count), lines.size())) {}

bool detail::VectorLines::Next(std::u16string& line) {
  if (i_ >= n_) return false;
  line = lines_[i_++];
  return true;
}

size_t detail::AppendAsciiRun(std::string& out, std::u16string_view text, size_t i) {
  size_t j = i;
  while (j < text.size() && text[j] < 0x80) ++j;
  const size_t start = out.size();
  out.resize(start + (j - i));
  for (size_t k = i; k < j; ++k) out[start + k - i] = static_cast<char>(text[k]);
  return j;
}

bool detail::LineEncoder::Next(std::string& piece, size_t want) {
  piece.clear();
  if (done_) return false;
  if (!started_) {
    started_ = true;
    if (utf8_) piece += "\xEF\xBB\xBF";
  }
  while (piece.size() < want) {
    const LineSource::Got got = lines_.NextAscii(piece, line_);
    if (got == LineSource::Got::Failed) {
      failed_ = done_ = true;
      piece.clear();
      return false;
    }
    if (got == LineSource::Got::End) {
      done_ = true;
      break;
    }
    if (got == LineSource::Got::Text) {
      if (utf8_)
        detail::AppendUtf8(piece, line_);
      else
        ansi_.Append(piece, line_);
    }
    piece.push_back('\r');
    piece.push_back('\n');
  }
  return !piece.empty() || !done_;
}

std::string EncodeLines(const std::vector<std::u16string>& lines, int count, bool utf8Bom) {
  size_t n = count < 0 ? 0 : static_cast<size_t>(count);
  if (n > lines.size()) n = lines.size();
  // An upper bound of the size, so that the buffer is allocated once: growing it near the
  // end would copy everything into fresh memory.
  size_t estimate = 3;
  for (size_t i = 0; i < n; ++i) {
    estimate += 2;
    for (const char16_t c : lines[i]) estimate += c < 0x80 ? 1 : c < 0x800 || !utf8Bom ? 2 : 3;
  }
  std::string out;
  detail::ReserveLarge(out, estimate);
  if (utf8Bom) {
    out += "\xEF\xBB\xBF";
    for (size_t i = 0; i < n; ++i) {
      detail::AppendUtf8(out, lines[i]);
      out += "\r\n";
    }
  } else {
    detail::AnsiWriter writer;
    for (size_t i = 0; i < n; ++i) {
      writer.Append(out, lines[i]);
      out += "\r\n";
    }
  }
  return out;
}

// ---- Writing files -------------------------------------------------------------------

namespace {

using Testing::WriteFault;

// Pieces of a file still to be read before a read fails; negative: none fails.
std::atomic<int> g_readFault{-1};

// ---- Reading files -------------------------------------------------------------------

bool Read(sys::File file, char* data, size_t n, size_t& got) {
  int left = g_readFault.load(std::memory_order_relaxed);
  while (left >= 0 && !g_readFault.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) return false;
  return sys::Read(file, data, n, got);
}

}  // namespace

bool ReadTextFile(const std::u16string& path, std::u16string& text, TextEncoding& encoding) {
  std::u16string whole;
  const bool read = ReadTextFileBlocks(
      path,
      [&whole](std::u16string_view block) {
        whole += block;
        return true;
      },
      encoding);
  if (read) text = std::move(whole);
  return read;
}

// The whole file first, in pieces, then the text a block at a time, each piece released once
// decoded: since decoding cannot fail, a failure never comes after the first block has been
// handed over, and the file's bytes are never all in memory beside what is built from them.
bool ReadTextFileBlocks(const std::u16string& path, const TextBlockSink& take,
                        TextEncoding& encoding) {
  return ReadTextFileBlocks(path, take, encoding, BytePeek());
}

bool ReadTextFileBlocks(const std::u16string& path, const TextBlockSink& take,
                        TextEncoding& encoding, const BytePeek& peek) {
  sys::File file{};
  size_t size = 0;
  if (path.empty() || !sys::OpenRead(path, file, size)) return false;
  // Pieces of a few blocks, each read a block at a time, with room for the bytes after it.
  const size_t block = std::max<size_t>(1, g_textBlockBytes.load(std::memory_order_relaxed));
  // A file smaller than that takes one piece of its size and one byte more, to see the end.
  // A piece and the bytes after it fill whole big pages.
  const size_t most = std::max<size_t>(1, 8 * block - BytePieces::kAhead);
  const size_t piece = size > 0 ? std::min(most, size + 1) : most;
  std::vector<BytePieces::Piece> parts;
  parts.reserve(size / piece + 2);
  bool ok = true;
  for (bool end = false; ok && !end;) {
    BytePieces::Piece part(piece + BytePieces::kAhead);
    while (part.size < piece) {
      size_t got = 0;
      if (!Read(file, part.data() + part.size, std::min(block, piece - part.size), got)) {
        ok = false;
        break;
      }
      if (got == 0) {
        end = true;
        break;
      }
      part.size += got;
    }
    if (part.size > 0) parts.push_back(std::move(part));
  }
  sys::Close(file);
  if (!ok) return false;
  BytePieces pieces;
  pieces.Own(std::move(parts));
  if (peek)
    for (size_t k = 0; k < pieces.view.size(); ++k) peek(pieces.view[k], pieces.own[k]);
  DecodePieces(pieces, encoding, take, CodePage::System);
  return true;
}

namespace {

// Calls left to fail, per kind of fault; negative: every call.
std::atomic<int> g_faults[static_cast<size_t>(WriteFault::ScratchReadFails) + 1];

// Whether the step this kind of fault stands for fails this time; counts the call.
bool Injected(WriteFault fault) {
  std::atomic<int>& left = g_faults[static_cast<size_t>(fault)];
  int n = left.load(std::memory_order_relaxed);
  while (n != 0) {
    if (n < 0 || left.compare_exchange_weak(n, n - 1)) return true;
  }
  return false;
}

// The system's steps as the replace sees them, each where its fault can strike.

bool CreateTemp(const sys::Target& target, sys::Path& temp, sys::File& file) {
  if (Injected(WriteFault::OpenFails)) return false;
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Beside the target, named after it, this process and a count: nobody else's name.
    temp = target.path;
    for (const unsigned long part : {sys::ProcessId(), static_cast<unsigned long>(counter++)}) {
      temp += '.';
      for (const char digit : std::to_string(part)) temp += digit;
    }
    for (const char c : std::string_view(".tmp")) temp += c;
    const sys::Result r = sys::CreateNew(temp, target, file);
    if (r != sys::Result::Exists) return r == sys::Result::Ok;
  }
  return false;
}

bool Write(sys::File file, const char* data, size_t n) {
  if (Injected(WriteFault::WriteFailsHalfway)) {
    sys::Write(file, data, n / 2);
    return false;
  }
  return sys::Write(file, data, n);
}

bool Flush(sys::File file) {
  return !Injected(WriteFault::FlushFails) && sys::Flush(file);
}

sys::Result Replace(const sys::Path& from, const sys::Path& to) {
  if (Injected(WriteFault::RenameFails)) return sys::Result::Failed;
  if (Injected(WriteFault::RenameLocked)) return sys::Result::Busy;
  return sys::Replace(from, to);
}

bool Remove(const sys::Path& path) {
  return !Injected(WriteFault::RemoveFails) && sys::Remove(path);
}

// Virus scanners, indexers and sync clients open a freshly written file for a moment; while
// the system answers that the file is in use, the replace is tried again after short
// pauses, about two seconds of them in all. Any other error ends it at once. The pauses
// are counted rather than a clock read: a clock would pull the runtime's time zone code
// into the Windows program for nothing.
std::atomic<unsigned long> g_pausedMs{0};  // all pauses so far, for the tests

bool ReplaceWhenFree(const sys::Path& from, const sys::Path& to) {
  constexpr unsigned kPatienceMs = 2000;
  constexpr unsigned kLongestPauseMs = 100;
  unsigned pauseMs = 5, waitedMs = 0;
  for (;;) {
    const sys::Result r = Replace(from, to);
    if (r != sys::Result::Busy) return r == sys::Result::Ok;
    if (waitedMs >= kPatienceMs) return false;
    sys::Pause(pauseMs);
    g_pausedMs.fetch_add(pauseMs, std::memory_order_relaxed);
    waitedMs += pauseMs;
    pauseMs = std::min(2 * pauseMs, kLongestPauseMs);
  }
}

}  // namespace

bool WriteTextFileAtomic(const std::u16string& path, LineSource& lines, bool utf8Bom) {
  sys::Target target;
  if (path.empty() || !sys::FindTarget(path, target)) return false;
  sys::Path temp;
  sys::File file{};
  if (!CreateTemp(target, temp, file)) return false;
  detail::LineEncoder encoder(lines, utf8Bom);
  bool ok = true;
  // A quarter of a megabyte at a time: the whole content of a large answer is never held at
  // once, and the piece has its room from the start rather than doubling into it.
  constexpr size_t kPiece = size_t{1} << 18;
  std::string piece;
  piece.reserve(kPiece + kPiece / 4);
  while (ok && encoder.Next(piece, kPiece)) ok = Write(file, piece.data(), piece.size());
  if (encoder.failed()) ok = false;
  // The data must be on disk before the rename makes it the target.
  if (ok) ok = Flush(file);
  if (!sys::Close(file)) ok = false;
  if (ok) ok = ReplaceWhenFree(temp, target.path);
  if (!ok) {
    Remove(temp);
    return false;
  }
  sys::SyncFolderOf(target.path);
  return true;
}

bool WriteTextFileAtomic(const std::u16string& path, const std::vector<std::u16string>& lines,
                         int count, bool utf8Bom) {
  detail::VectorLines source(lines, count);
  return WriteTextFileAtomic(path, source, utf8Bom);
}

bool RemoveFile(const std::u16string& path) {
  sys::Path p;
  return !path.empty() && sys::FindRemovable(path, p) && Remove(p);
}

// ---- Scratch files --------------------------------------------------------------------

namespace {

#ifdef _WIN32
sys::File FileOf(std::intptr_t h) {
  return reinterpret_cast<sys::File>(h);
}
std::intptr_t HandleOf(sys::File f) {
  return reinterpret_cast<std::intptr_t>(f);
}
#else
sys::File FileOf(std::intptr_t h) {
  return static_cast<sys::File>(h);
}
std::intptr_t HandleOf(sys::File f) {
  return f;
}
#endif

}  // namespace

ScratchFile::ScratchFile() {
  sys::File file{};
  if (Injected(WriteFault::ScratchOpenFails) || !sys::OpenScratch(file)) return;
  file_ = HandleOf(file);
  ok_ = true;
}

ScratchFile::~ScratchFile() {
  if (ok_) sys::Close(FileOf(file_));
}

bool ScratchFile::Append(const char* data, size_t n, std::uint64_t& at) {
  if (!ok_ || Injected(WriteFault::ScratchWriteFails) ||
      !sys::WriteAt(FileOf(file_), size_, data, n))
    return false;
  at = size_;
  size_ += n;
  return true;
}

bool ScratchFile::Read(std::uint64_t at, char* data, size_t n) const {
  return ok_ && at + n <= size_ && !Injected(WriteFault::ScratchReadFails) &&
         sys::ReadAt(FileOf(file_), at, data, n);
}

namespace Testing {

void SetReadFault(int after) {
  g_readFault.store(after < 0 ? -1 : after);
}

void SetTextBlockBytes(size_t bytes) {
  g_textBlockBytes.store(bytes == 0 ? kTextBlockBytes : bytes);
}

unsigned long PausedMilliseconds() {
  return g_pausedMs.load(std::memory_order_relaxed);
}

void SetWriteFault(WriteFault fault, int times) {
  if (fault == WriteFault::None) {
    for (std::atomic<int>& left : g_faults) left.store(0);
    return;
  }
  g_faults[static_cast<size_t>(fault)].store(times < 0 ? kEveryTime : times);
}

}  // namespace Testing

}  // namespace Platform
