// Helpers the jwhost tests share.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "tools/jwhost/jwhost_status.h"

namespace jwhost::testing {

// The lines, each ended by CR LF.
inline std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (const auto l : lines) (s += l) += "\r\n";
  return s;
}

// What the findings say.
inline std::vector<std::string> Texts(const Findings& f) {
  std::vector<std::string> out;
  for (const auto& x : f) out.push_back(x.text);
  return out;
}

// A whole file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A program for --exec: a shell script that runs as the batch file's program would.
inline std::filesystem::path Script(const std::filesystem::path& p, const std::string& body) {
  WriteAll(p, "#!/bin/sh\n" + body);
  std::filesystem::permissions(p, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  return p;
}

// Runs a command line through the shell; its exit status.
inline int Sh(const std::string& command) {
  const int rc = std::system(command.c_str());
#ifdef _WIN32
  return rc;
#else
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#endif
}

// A path or a word quoted for the shell, whatever it holds.
inline std::string Q(const std::filesystem::path& p) {
  std::string q = "'";
  for (const char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace jwhost::testing
