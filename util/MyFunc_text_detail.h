// Unit MyFunc, inside: the number text built from either source of its digits, so that
// the tests run both and hold the fast one to the portable one. Not installed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace MyFunc::TextDetail {

enum class DigitSource {
  Fastest,   // exact integer arithmetic for the values a drawing holds, the converter beyond
  Portable,  // std::to_chars alone
};

// The 18 significant digits of a finite a > 0, correctly rounded (ties to even):
// d18 in [10^17, 10^18), a about d18 x 10^(e10 - 17). True when the exact integer
// generator gave them, false when the converter did.
bool Digits18(double a, std::uint64_t& d18, int& e10, DigitSource source);

// The text of v into text (room for 40), its length returned; ASCII only.
size_t FloatChars(double v, char* text, DigitSource source);

}  // namespace MyFunc::TextDetail
