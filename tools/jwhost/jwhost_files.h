// jwhost: files by UTF-8 name, read and written whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace jwhost {

// jwhost keeps file names as UTF-8 text. A path made from a std::string would take the
// ANSI code page on Windows, so every file name goes through these.
std::filesystem::path PathOf(std::string_view utf8);
std::string Utf8Of(const std::filesystem::path& path);

// The whole file; false when it is no regular file or cannot be read.
bool ReadBytes(const std::filesystem::path& p, std::string& out);
// Replaces the file; false when it cannot be written whole.
bool WriteBytes(const std::filesystem::path& p, std::string_view bytes);

}  // namespace jwhost
