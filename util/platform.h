// The platform layer: the few services the units need from the operating system.
// One header, two implementations (platform_posix.cpp, platform_windows.cpp) plus the
// portable encoding code in platform_common.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

bool FileExists(const std::u16string& path);    // a regular file (not a folder) is there
bool DeleteFile(const std::u16string& path);    // true when it was removed

// Full path of the running executable.
std::u16string ExecutablePath();

// Whether the Escape key is held down now (false where the platform cannot tell).
bool EscapeKeyDown();

// Encodings, portable.
std::u16string Utf8ToUtf16(std::string_view bytes);     // invalid sequences -> U+FFFD
std::string Utf16ToUtf8(std::u16string_view text);      // unpaired surrogates -> U+FFFD
std::u16string AnsiToUtf16(std::string_view bytes);     // CP932; invalid bytes -> U+FFFD
std::string Utf16ToAnsi(std::u16string_view text);      // unmappable -> "?"

}  // namespace Platform
