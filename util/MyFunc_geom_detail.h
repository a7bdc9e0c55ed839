// Unit MyFunc, inside: the rule the line and circle cuts decide their crossings by, apart
// so that the tests reach its boundaries directly. Not installed.
#pragma once

namespace MyFunc::GeomDetail {

// The crossing count that LineCircleCross decides on d = r*r - h*h, the square of the half
// chord: 0 below the touching band, 1 within it (-1.5e-10 to 0.5e-10), 2 above it.
int ChordCrossCount(long double d);

}  // namespace MyFunc::GeomDetail
