/// @file
/// Unit MyFunc: number and text conversions in the exchange file's format, substring
/// helpers counted from 0, the tokenizer's character tests, error-free file helpers,
/// plane geometry, colour numbers and the Escape-key test.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The helper unit: free functions, none of which raises an error or keeps state
/// (except the Escape probe). Texts are UTF-16 code units; lengths and indexes count code
/// units from 0.
namespace MyFunc {

// ---- Numbers and text -------------------------------------------------------------

/// The integer the whole of `s` spells, else 0. Leading blanks (U+0020) and one sign are
/// allowed; "$", "x", "0x" (either case) start hexadecimal digits, kept as a 32-bit pattern
/// ("$FFFFFFFF" is -1). Anything else, a trailing blank or a value out of range gives 0,
/// which the caller cannot tell from a written "0".
int StrToIntSafe(std::u16string_view s);
/// Decimal digits, "-" before a negative value, no grouping.
std::u16string IntToText(int v);
/// The decimal number the whole of `s` spells ("12.5", "+.5", "5.", "1e3"; "." always the
/// separator, whatever the locale), rounded once to a double; else 0.0. No hexadecimal,
/// no "INF" or "NAN"; a trailing blank gives 0.0.
double StrToFloatSafe(std::u16string_view s);
/// The exchange file's number text: at most 15 significant digits, fixed-point for
/// exponents -3 to 15 ("0.0001", "123.456"), else scientific ("1E-5", "1.5E20", no "+");
/// "0" for either zero; "NAN", "INF", "-INF" for what is not finite (never send those: the
/// library's commands drop such entities). The same bytes on every build.
std::u16string FloatToText(double v);

/// Appends IntToText(v) to `out`, for building a command line without temporaries.
void AppendIntText(std::u16string& out, int v);
/// Appends FloatToText(v) to `out`.
void AppendFloatText(std::u16string& out, double v);
/// Appends FloatToText(v) to `out` as bytes (the text is ASCII), for building a file's bytes.
void AppendFloatText(std::string& out, double v);
/// Room FloatChars needs.
constexpr std::size_t kFloatCharsRoom = 40;
/// Writes FloatToText(v) as ASCII bytes to `text`, which has room for kFloatCharsRoom of
/// them, and returns their count: for laying out many numbers before appending them at once.
std::size_t FloatChars(double v, char* text);

/// The number of code units of `s`.
int TextLength(const std::u16string& s);
/// The one code unit of `s` at index `i`, as a text; empty when `i` is outside `s`.
std::u16string CharAt(const std::u16string& s, int i);
/// Index of the first `sub` in `s` (the substring comes first); -1 when there is none or
/// either text is empty.
int PosZero(const std::u16string& sub, const std::u16string& s);
/// The tail of `s` from index `i` (0 when `i` < 0; empty past the end).
std::u16string SubstrFrom(const std::u16string& s, int i);
/// At most `n` code units of `s` from index `i`; `i` < 0 starts at 0 without shortening
/// the count, `n` < 0 gives an empty text.
std::u16string Substr(const std::u16string& s, int i, int n);
/// `s` without blanks, ideographic spaces (U+3000) and code units below U+0020.
std::u16string StripSpaces(const std::u16string& s);
/// True when the first code unit of `c` is printable ASCII (U+0020 to U+007E) or half-width
/// katakana (U+FF61 to U+FF9F): the characters the tokenizer splits and quotes on.
bool IsHalfWidthChar(std::u16string_view c);
/// 1 when the first code unit of `c` is a high surrogate, 2 a low one, else 0 (also for
/// an empty text).
int SurrogateKind(std::u16string_view c);

/// IsHalfWidthChar of one code unit, for the tokenizer's inner loop.
bool IsHalfWidthUnit(char16_t c);
/// SurrogateKind of one code unit.
int SurrogateKindOf(char16_t c);

/// True when `fn` names an existing file (not a folder); false for an empty name. Never
/// raises an error.
bool FileExistsSafe(const std::u16string& fn);
/// Deletes the file `fn`; true when it is gone by this call, false (nothing reported) when
/// the name is empty or malformed, the file is missing, in use or not allowed.
bool DeleteFileSafe(const std::u16string& fn);

// ---- Tolerances -------------------------------------------------------------------
// The host compares against extended-precision constants. 1e-10L lies just below the
// double nearest 1e-10, 1e-12L and 1e-14L just above theirs; so for a double d,
// "d below the constant" (strictly or not: the constant is no double) is:

/// True when `d` lies below the extended 1e-10 (the double nearest 1e-10 does not).
inline bool BelowTol10(double d) {
  return d < 1e-10;
}
/// True when `d` lies below the extended 1e-12 (the double nearest 1e-12 does).
inline bool BelowTol12(double d) {
  return d <= 1e-12;
}
/// True when `d` lies below the extended 1e-14 (the double nearest 1e-14 does).
inline bool BelowTol14(double d) {
  return d <= 1e-14;
}

// ---- Extended arithmetic ----------------------------------------------------------
// The x87 instructions on every build (fsin, fcos, fpatan, fsqrt), so that Linux and
// Windows compute the same digits. Angles of 2^63 and more are first reduced against the
// x87's own 80-bit 2*pi by fprem1. Use these, not std::sin and friends, where the bytes
// of an answer must be the same on Windows and Linux: the C runtimes' functions differ.

/// Sine of `x` radians, by the x87's fsin: the same digits on every build.
long double ExtSin(long double x);
/// Cosine of `x` radians, by the x87's fcos: the same digits on every build.
long double ExtCos(long double x);
/// The angle of the vector (x, y) in radians, -pi to pi, by the x87's fpatan.
long double ExtArcTan2(long double y, long double x);
/// Square root by the x87's fsqrt (correctly rounded).
long double ExtSqrt(long double x);

// ---- Geometry ---------------------------------------------------------------------
// Pure functions: the same arguments always give the same result. Angles are radians,
// counter-clockwise from +x; intermediates are extended and results doubles.

/// True when |a - b| <= 1e-10 (the bound itself counts as equal).
bool IsSameValue(double a, double b);
/// The distance from (x1, y1) to (x2, y2).
double PointDistance(double x1, double y1, double x2, double y2);
/// Direction of the vector (dx, dy) in radians, in [0, 6.28318530717958): 0 for a vector
/// shorter than 1e-14 in both parts and for an angle within 1e-10 of 0.
double AngleOf(double dx, double dy);
/// x of the point (px, py) turned counter-clockwise by `a` radians about (cx, cy).
double RotateX(double px, double py, double cx, double cy, double a);
/// y of the point (px, py) turned counter-clockwise by `a` radians about (cx, cy).
double RotateY(double px, double py, double cx, double cy, double a);
/// `x` cut to `places` decimals (1 to 14; any other value means 0). mode 0 truncates,
/// mode 1 raises any fraction of at least 0.1 of the last place, any other mode rounds
/// halves up; all on the magnitude, the sign kept (-1.375, 2, 2 gives -1.38).
double RoundToPlaces(double x, int places, int mode);

/// Where the unbounded line through (x1, y1) and (x2, y2) meets the circle about (cx, cy)
/// of radius r: the count, 0, 1 (touching; both outputs the foot of the perpendicular) or
/// 2 (the first ahead of the second from point 1 towards point 2). With 0 the outputs are
/// left as they were. A line of no length counts as horizontal.
int LineCircleCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                    double& ix1, double& iy1, double& ix2, double& iy2);
/// As LineCircleCross, for the ellipse about (cx, cy) whose semi-axis `r` lies at `ka`
/// **radians** (the host's arcs give degrees) and whose other semi-axis is r * he. With 0
/// (also for |r| < 1e-10) the outputs are the line's own two points.
int LineEllipseCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                     double he, double ka, double& ix1, double& iy1, double& ix2, double& iy2);

/// The extended cosine and sine of one angle.
struct TTurn {
  long double c;  ///< cosine
  long double s;  ///< sine
};
/// Cosine and sine of `a` radians, as ExtCos and ExtSin give them.
TTurn TurnOf(long double a);

/// What a run of many cuts may keep between them: the turns and direction angles it met
/// lately. A cut turns by the angle of its line and by the tilt of the shape, both ways;
/// a run of joins meets the same tilt on every cut (all circles, arcs of one tilt) and a
/// line's angle on its neighbouring cuts. The extended sine and cosine are the dear part of
/// a cut, so each turn met again is taken from here. Keys are compared bit for bit (-0 and
/// 0 are two keys); a NaN key is never kept. The answers are those of the forms without it.
///
/// One cache belongs to one chain of calls (a run keeps one on its stack for all its cuts):
/// it is not shared between threads.
class TTurnCache {
 public:
  /// The turns by a tilt and back by it.
  struct TTilt {
    TTurn by;    ///< TurnOf(ka)
    TTurn back;  ///< TurnOf(-ka)
  };
  /// TurnOf(a), from the cache when `a` was met lately; valid until the next call.
  const TTurn& Turn(double a);
  /// TurnOf(ka) and TurnOf(-ka), kept apart from the line angles so that a run of cuts
  /// computes each tilt once; valid until the next call of Tilt.
  const TTilt& Tilt(double ka);
  /// AngleOf(dx, dy), from the cache when the vector was met lately.
  double Angle(double dx, double dy);
  /// How many turns (fcos and fsin pairs) this cache has computed.
  unsigned long Computed() const { return computed_; }

 private:
  struct TurnEntry {
    double a;
    TTurn turn;
  };
  struct TiltEntry {
    double ka;
    TTilt tilt;
  };
  struct AngleEntry {
    double dx, dy, angle;
  };
  static constexpr unsigned kTurns = 8, kTilts = 4, kAngles = 4;
  TurnEntry turns_[kTurns];
  TiltEntry tilts_[kTilts];
  AngleEntry angles_[kAngles];
  TTurn looseTurn_;  // a NaN's turn, not kept
  TTilt looseTilt_;
  // entries filled, counting on past the size
  unsigned nTurns_ = 0, nTilts_ = 0, nAngles_ = 0;
  unsigned long computed_ = 0;
};

/// LineCircleCross, its turns taken through `cache`; the same results.
int LineCircleCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                    double& ix1, double& iy1, double& ix2, double& iy2, TTurnCache& cache);
/// LineEllipseCross, its turns taken through `cache`; the same results.
int LineEllipseCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                     double he, double ka, double& ix1, double& iy1, double& ix2, double& iy2,
                     TTurnCache& cache);

// ---- Colours and keyboard ---------------------------------------------------------

/// The RGB number of a colour, r + g * 256 + b * 65536, each part taken as given.
int MakeRGB(int r, int g, int b);

/// True while the Escape key is held down (on Windows; false where the platform cannot
/// tell). S_EntAll and S_EntAllp stop and drop the answer when it is.
bool EscapePressed();

/// A keyboard probe: true while Escape is held down.
using EscapeProbe = bool (*)();
/// Replaces the keyboard probe behind EscapePressed (for tests and embedding hosts);
/// nullptr restores the platform's. Returns the previous probe.
EscapeProbe SetEscapeProbe(EscapeProbe probe);

}  // namespace MyFunc
