// jwhost: files by UTF-8 name.
#include "tools/jwhost/jwhost_files.h"

#include <fstream>
#include <sstream>

namespace jwhost {

// Copying into char8_t marks the bytes as UTF-8 for std::filesystem::path; Utf8Of reverses it.
std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

bool ReadBytes(const std::filesystem::path& p, std::string& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  std::ifstream f(p, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  // An empty file sets failbit on s, not on f, so it still reads as true with out empty.
  s << f.rdbuf();
  out = s.str();
  return !f.bad();
}

bool WriteBytes(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a failure in that last write shows in the state returned below.
  f.close();
  return static_cast<bool>(f);
}

}  // namespace jwhost
