// Unit MyFunc: number and text conversions in the exchange file's format, substring
// helpers counted from 0, the tokenizer's character tests, error-free file helpers,
// plane geometry, colour numbers and the Escape-key test.
#pragma once

#include <string>
#include <string_view>

namespace MyFunc {

// ---- Numbers and text -------------------------------------------------------------

int StrToIntSafe(std::u16string_view s);
std::u16string IntToText(int v);
double StrToFloatSafe(std::u16string_view s);
std::u16string FloatToText(double v);

// Appending forms of the two writers, for building a command line without temporaries.
void AppendIntText(std::u16string& out, int v);
void AppendFloatText(std::u16string& out, double v);
// The same text as bytes (it is ASCII), for building a file's bytes directly.
void AppendFloatText(std::string& out, double v);

int TextLength(const std::u16string& s);
std::u16string CharAt(const std::u16string& s, int i);
int PosZero(const std::u16string& sub, const std::u16string& s);
std::u16string SubstrFrom(const std::u16string& s, int i);
std::u16string Substr(const std::u16string& s, int i, int n);
std::u16string StripSpaces(const std::u16string& s);
bool IsHalfWidthChar(std::u16string_view c);
int SurrogateKind(std::u16string_view c);

// Code-unit forms of the two character tests, for the tokenizer's inner loop.
bool IsHalfWidthUnit(char16_t c);
int SurrogateKindOf(char16_t c);

bool FileExistsSafe(const std::u16string& fn);
bool DeleteFileSafe(const std::u16string& fn);

// ---- Tolerances -------------------------------------------------------------------
// The host compares against extended-precision constants. 1e-10L lies just below the
// double nearest 1e-10, 1e-12L and 1e-14L just above theirs; so for a double d,
// "d below the constant" (strictly or not: the constant is no double) is:
inline bool BelowTol10(double d) {
  return d < 1e-10;
}
inline bool BelowTol12(double d) {
  return d <= 1e-12;
}
inline bool BelowTol14(double d) {
  return d <= 1e-14;
}

// ---- Extended arithmetic ----------------------------------------------------------
// The x87 instructions on every build (fsin, fcos, fpatan, fsqrt), so that Linux and
// Windows compute the same digits. Angles of 2^63 and more are first reduced against the
// x87's own 80-bit 2*pi by fprem1.

long double ExtSin(long double x);
long double ExtCos(long double x);
long double ExtArcTan2(long double y, long double x);  // the angle of (x, y)
long double ExtSqrt(long double x);

// ---- Geometry ---------------------------------------------------------------------
// Pure functions: the same arguments always give the same result.

bool IsSameValue(double a, double b);
double PointDistance(double x1, double y1, double x2, double y2);
double AngleOf(double dx, double dy);
double RotateX(double px, double py, double cx, double cy, double a);
double RotateY(double px, double py, double cx, double cy, double a);
double RoundToPlaces(double x, int places, int mode);

int LineCircleCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                    double& ix1, double& iy1, double& ix2, double& iy2);
int LineEllipseCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                     double he, double ka, double& ix1, double& iy1, double& ix2, double& iy2);

// The extended cosine and sine of one angle.
struct TTurn {
  long double c, s;
};
TTurn TurnOf(long double a);

// What a run of many cuts may keep between them: the turns and direction angles it met
// last. A cut turns by the angle of its line and by the tilt of the shape, and a run of
// joins meets the same few again and again (parallel lines, circles all of one tilt);
// the extended sine and cosine are the dear part of a cut. The answers are those of the
// forms without it.
class TTurnCache {
 public:
  const TTurn& Turn(double a);
  double Angle(double dx, double dy);  // AngleOf

 private:
  struct TurnEntry {
    double a;
    TTurn turn;
  };
  struct AngleEntry {
    double dx, dy, angle;
  };
  static constexpr unsigned kTurns = 8, kAngles = 4;
  TurnEntry turns_[kTurns];
  AngleEntry angles_[kAngles];
  unsigned nTurns_ = 0, nAngles_ = 0;  // entries filled, counting on past the size
};

int LineCircleCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                    double& ix1, double& iy1, double& ix2, double& iy2, TTurnCache& cache);
int LineEllipseCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                     double he, double ka, double& ix1, double& iy1, double& ix2, double& iy2,
                     TTurnCache& cache);

// ---- Colours and keyboard ---------------------------------------------------------

int MakeRGB(int r, int g, int b);

// True while the Escape key is held down.
bool EscapePressed();

// Replaces the keyboard probe behind EscapePressed (for tests and embedding hosts);
// nullptr restores the platform's. Returns the previous probe.
using EscapeProbe = bool (*)();
EscapeProbe SetEscapeProbe(EscapeProbe probe);

}  // namespace MyFunc
