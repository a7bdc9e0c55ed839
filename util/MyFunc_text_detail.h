// Unit MyFunc, inside: the number text built from either source of its digits, so that
// the tests run both. Not installed.
#pragma once

#include <cstddef>

namespace MyFunc::TextDetail {

enum class DigitSource {
  Fastest,   // exact integer arithmetic where the compiler has 128-bit integers
  Portable,  // std::to_chars alone, as on a compiler without them
};

// The text of v into text (room for 40), its length returned; ASCII only.
size_t FloatChars(double v, char* text, DigitSource source);

}  // namespace MyFunc::TextDetail
