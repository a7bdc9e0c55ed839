// Test oracle for number texts, shared by the text and digit tests.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace TestNumbers {

// The text from C's "%.17e" expansion (18 digits), then 15 by the 16th digit alone: an
// oracle that shares no code with the number text.
inline std::string ExpansionText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
  std::string dig = std::string(1, buf[0]) + std::string(buf + 2, 17);
  int e = std::atoi(buf + 20) + 1;  // |v| = 0.ddd... x 10^e
  const bool up = dig[15] >= '5';
  dig.resize(15);
  if (up) {
    int k = 14;
    while (k >= 0 && dig[k] == '9') dig[k--] = '0';
    if (k >= 0) {
      ++dig[k];
    } else {
      dig.insert(dig.begin(), '1');
      dig.pop_back();
      ++e;
    }
  }
  while (dig.size() > 1 && dig.back() == '0') dig.pop_back();
  const int k = static_cast<int>(dig.size());
  std::string out = v < 0 ? "-" : "";
  if (e < -3 || e > 15) {
    out += dig[0];
    if (k > 1) out.append(".").append(dig, 1);
    return out.append("E").append(std::to_string(e - 1));
  }
  if (e <= 0) return out + "0." + std::string(-e, '0') + dig;
  if (k <= e) return out + dig + std::string(e - k, '0');
  return out + dig.substr(0, e) + "." + dig.substr(e);
}

}  // namespace TestNumbers
