/// @file
/// The platform layer: the few services the units need from the operating system.
/// One header, two implementations (platform_posix.cpp, platform_windows.cpp) plus the
/// portable encoding code and the atomic replace in platform_common.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// The operating system's services the units use: files, encodings, the executable's
/// path and the keyboard. Paths are UTF-16 on every platform (UTF-8 to the system on Linux).
namespace Platform {

/// The code page of text without a byte-order mark.
enum class CodePage {
  System,  ///< the system's ANSI code page: Windows' GetACP(); CP932 elsewhere
  Cp932    ///< CP932 (Shift-JIS), whatever the system's code page
};

/// How a text file is encoded.
enum class TextEncoding {
  Ansi,     ///< no byte-order mark: the ANSI code page (CP932, Shift-JIS)
  Utf8Bom,  ///< UTF-8 with a byte-order mark
  Utf16LE,  ///< UTF-16 little-endian with its mark
  Utf16BE   ///< UTF-16 big-endian with its mark
};

/// Reads a whole text file, decoding by byte-order mark (UTF-8, UTF-16 LE/BE), else the
/// ANSI code page (CP932). Undecodable bytes become U+FFFD. Opens the file so that others
/// may read but not write it. False when the file cannot be opened or read.
bool ReadTextFile(const std::u16string& path, std::u16string& text, TextEncoding& encoding);

/// Takes the next block of a text; false to stop there (no further block is handed over).
using TextBlockSink = std::function<bool(std::u16string_view block)>;

/// Reads a text file as ReadTextFile does, but hands its text to take a block of about a
/// megabyte at a time, so that a large file is never all decoded at once. A block ends just
/// after a line break (CR LF, CR or LF) or at the end of the text: no line, and no CR LF,
/// is split between two blocks. The whole file is read before the first block is decoded:
/// when it cannot be opened or read, false, and take has not been called. encoding is set
/// before the first block.
bool ReadTextFileBlocks(const std::u16string& path, const TextBlockSink& take,
                        TextEncoding& encoding);

/// Sees the bytes of a file a piece at a time, in order: the piece's own bytes are the first
/// `own` of `piece`, and up to four bytes of what follows come after them.
using BytePeek = std::function<void(std::string_view piece, size_t own)>;

/// The same, with a look at all the file's bytes, once they are read and before the first
/// block is decoded (to size what the blocks will fill, say).
bool ReadTextFileBlocks(const std::u16string& path, const TextBlockSink& take,
                        TextEncoding& encoding, const BytePeek& peek);

/// Writes lines[0..count-1] (count clamped to 0..lines.size()), each followed by CR LF, as
/// UTF-8 with a byte-order mark or in the ANSI code page (a character the code page cannot
/// hold becomes "?"). The target is replaced atomically: a temporary file in the same
/// folder, then a rename over it; while another program holds the target open for a moment
/// (a virus scanner, an indexer), the rename is retried for about two seconds.
/// True only when the whole content reached the target; otherwise the target is as it was
/// and the temporary file is removed again.
bool WriteTextFileAtomic(const std::u16string& path, const std::vector<std::u16string>& lines,
                         int count, bool utf8Bom);

/// The lines of a file being written, handed over one at a time.
class LineSource {
 public:
  virtual ~LineSource() = default;  ///< Destroys the source.
  /// Replaces line with the next line (without its line break); false when there is none.
  virtual bool Next(std::u16string& line) = 0;

  /// What NextAscii handed over.
  enum class Got {
    End,    ///< no line is left
    Text,   ///< the line is in `line`
    Ascii,  ///< the line's ASCII bytes were appended to `bytes`
    Failed  ///< the line could not be had: the file is not written
  };
  /// The same, except that a source holding a line as ASCII bytes may append them to bytes
  /// directly (Ascii): they are the same in every encoding the files are written in.
  virtual Got NextAscii(std::string& bytes, std::u16string& line) {
    (void)bytes;
    return Next(line) ? Got::Text : Got::End;
  }
};

/// The same, the lines coming from a source: they are encoded and written a piece at a
/// time, so that the bytes of a large file are never all in memory at once.
bool WriteTextFileAtomic(const std::u16string& path, LineSource& lines, bool utf8Bom);

bool FileExists(const std::u16string& path);  ///< A regular file (not a folder) is there.
/// True when it was removed. (Not DeleteFile: <windows.h> makes that name a macro.)
bool RemoveFile(const std::u16string& path);

/// Full path of the running executable.
std::u16string ExecutablePath();

/// Whether the Escape key is held down now (false where the platform cannot tell).
bool EscapeKeyDown();

/// Gives the memory the heap holds free back to the system (glibc; nothing elsewhere). For a
/// program after a large step it will not repeat, such as reading its one exchange file:
/// the pages come back as faults if the process allocates them again.
void ReleaseFreeMemory();

/// A temporary file for what a program sets aside: no other program opens it, and the system
/// removes it when it is closed or the program ends. Appended to; read anywhere.
class ScratchFile {
 public:
  /// Makes the file; ok() says whether that worked.
  ScratchFile();
  /// Closes the file, which goes with it.
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;             ///< Not copied.
  ScratchFile& operator=(const ScratchFile&) = delete;  ///< Not copied.

  /// Whether the file was made.
  bool ok() const { return ok_; }
  /// The bytes appended so far.
  std::uint64_t size() const { return size_; }
  /// Appends data[0..n-1] and says where it starts; false when not all of it could be
  /// written (what was appended before stays readable).
  bool Append(const char* data, size_t n, std::uint64_t& at);
  /// Reads n bytes from at into data; false when not all of them could be read. Safe from
  /// several threads at once.
  bool Read(std::uint64_t at, char* data, size_t n) const;

 private:
  std::intptr_t file_ = 0;  // the system's handle or descriptor
  std::uint64_t size_ = 0;
  bool ok_ = false;
};

// Encodings, portable.

/// UTF-8 bytes as UTF-16; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);
/// UTF-16 as UTF-8 bytes; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
/// Bytes in the system's ANSI code page (CP932 but on Windows) as UTF-16; invalid bytes
/// become U+FFFD.
std::u16string AnsiToUtf16(std::string_view bytes);
/// CP932 (Shift-JIS) bytes as UTF-16 whatever the system's code page, as the host's own
/// files hold them; invalid bytes become U+FFFD.
std::u16string Cp932ToUtf16(std::string_view bytes);
/// UTF-16 as CP932 bytes whatever the system's code page; a character CP932 cannot hold
/// exactly becomes "?".
std::string Utf16ToCp932(std::u16string_view text);

/// The decoding half of ReadTextFile, which touches no file: the encoding is taken from a
/// byte-order mark, which is not part of the text; without one the bytes are in the code
/// page ansi. UTF-16 code units are kept as they are, unpaired surrogates included; an odd
/// last byte becomes U+FFFD.
std::u16string DecodeText(std::string_view bytes, TextEncoding& encoding,
                          CodePage ansi = CodePage::System);

/// The same text handed to take in blocks, as ReadTextFileBlocks does (from the bytes of the
/// whole file).
void DecodeTextBlocks(std::string_view bytes, TextEncoding& encoding, const TextBlockSink& take,
                      CodePage ansi = CodePage::System);

}  // namespace Platform
