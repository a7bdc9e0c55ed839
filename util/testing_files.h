// File helpers shared by the tests that check what lands on disk.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestFiles {

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Names in the folder, so that a stray temporary file shows up in a failure.
inline std::vector<std::string> Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Whether this process can be kept from creating files in a folder whose write permission
// is removed (root cannot): otherwise read-only cases prove nothing.
inline bool PermissionsBite(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const fs::path probe = dir / "probe";
  fs::create_directory(probe);
  fs::permissions(probe, fs::perms::owner_read | fs::perms::owner_exec);
  const bool bites = !std::ofstream(probe / "x").is_open();
  fs::permissions(probe, fs::perms::owner_all);
  fs::remove_all(probe);
  return bites;
}

}  // namespace TestFiles
