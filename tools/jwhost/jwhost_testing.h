// Helpers the jwhost tests share.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace jwhost::testing
