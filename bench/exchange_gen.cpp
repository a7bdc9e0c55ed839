/*
 * Appends one exchange line after another to a byte string, taking its random values from a single
 * generator state. The same seed and the same order of calls therefore give the same bytes, and an
 * added or moved draw changes the random numbers after it. The file functions call Header first,
 * then add entities until the count reaches n, the mixed kinds in fixed rounds. WriteFile stores
 * the finished bytes unchanged.
 */
#include "bench/exchange_gen.h"

#include <charconv>
#include <cstdio>

#include "util/MyFunc.h"

namespace ExchangeGen {

namespace {
// "外壁" and "壁 A" in the two encodings.
const char kGroupSjis[] = "\x8a\x4f\x95\xc7";
const char kGroupUtf8[] = "\xe5\xa4\x96\xe5\xa3\x81";
// The blank before A also ends the hex escape; \xc7A would be read as one escape, since A is a hex
// digit.
const char kTextSjis[] = "\x95\xc7 A";
const char kTextUtf8[] = "\xe5\xa3\x81 A";
// "ＭＳ ゴシック".
const char kFontSjis[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
const char kFontUtf8[] =
    "\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
}  // namespace

Builder::Builder(std::uint32_t seed, bool utf8)
    : state_(seed * 0x9E3779B97F4A7C15ull + 1), utf8_(utf8) {
  if (utf8_) out_ = "\xEF\xBB\xBF";
}

double Builder::Unit() {
  // 64-bit linear congruential generator; the high 53 bits make the fraction.
  state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
  // The largest result is 1 - 2^-53, never 1, so a cast of Unit() * 16 stays within 0 to 15.
  return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
}

// The choice uses bit 7 of the state, one of the eleven low bits that Unit drops, so it needs no
// second draw. The cast cuts toward zero: -12.3456 becomes -12345, then -12.345.
double Builder::Coord() {
  const double v = Unit() * 100000.0 - 50000.0;
  // Half the values as a user types them (three decimals), half as computed.
  if ((state_ >> 7) & 1) return static_cast<double>(static_cast<long long>(v * 1000.0)) / 1000.0;
  return v;
}

void Builder::Raw(double v) {
  // Number texts are ASCII, so narrowing the code units is exact.
  std::u16string t;
  MyFunc::AppendFloatText(t, v);
  for (char16_t c : t) out_ += static_cast<char>(c);
}

void Builder::Num(double v) {
  out_ += ' ';
  Raw(v);
}

void Builder::Int(int v) {
  char buf[16];
  char* e = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out_ += ' ';
  out_.append(buf, static_cast<std::size_t>(e - buf));
}

void Builder::End() {
  out_ += "\r\n";
  ++lines_;
}

void Builder::Header() {
  out_ += "file=C:\\jww\\bench drawing.jww";
  End();
  out_ += "hk 0";
  End();
  out_ += "hs";
  for (int k = 0; k < 16; ++k) Num(k < 2 ? 100 : 1);
  End();
  out_ += "hzs 841 594";
  End();
  const char* rows[] = {"hcw", "hch", "hcd", "hcc"};
  for (int r = 0; r < 4; ++r) {
    out_ += rows[r];
    for (int k = 1; k <= 10; ++k) Num(r == 2 ? 0 : r == 3 ? (k + 1) / 2 : k * 0.5 + 1.5);
    End();
  }
  out_ += "hn -1000 -1000 1000 1000";
  End();
  out_ += "lg0 2";
  End();
  out_ += "lgn";
  out_ += utf8_ ? kGroupUtf8 : kGroupSjis;
  End();
  out_ += "ly0 2";
  End();
  out_ += "lc1";
  End();
  out_ += "lt1";
  End();
  out_ += "lw0";
  End();
  out_ += "cn1";
  End();
  out_ += "cn\"$";
  out_ += utf8_ ? kFontUtf8 : kFontSjis;
  End();
}

void Builder::Circle() {
  out_ += "ci";
  // Each draw has its own statement: within one argument list compilers may evaluate them in
  // different orders and so give different bytes.
  Num(Coord());
  Num(Coord());
  Num(Unit() * 500.0);
  End();
  ++entities_;
}

void Builder::Arc() {
  out_ += "ci";
  Num(Coord());
  Num(Coord());
  Num(Unit() * 500.0);
  Num(Unit() * 360.0);
  Num(Unit() * 360.0);
  Num(0.5 + Unit() * 0.5);
  Num(Unit() * 90.0);
  End();
  ++entities_;
}

void Builder::Line() {
  // A line segment has no keyword: its first number starts the line.
  const double x = Coord(), y = Coord();
  Raw(x);
  Num(y);
  Num(x + Unit() * 1000.0);
  Num(y + Unit() * 1000.0);
  End();
  ++entities_;
}

void Builder::Point() {
  out_ += "pt";
  Num(Coord());
  Num(Coord());
  End();
  ++entities_;
}

void Builder::Mark() {
  out_ += "pt";
  Num(Coord());
  Num(Coord());
  Num(1);
  Num(Unit() * 360.0);
  Int(static_cast<int>(Unit() * 9) + 1);
  End();
  ++entities_;
}

void Builder::Text() {
  out_ += "ch";
  Num(Coord());
  Num(Coord());
  Num(5);
  Num(0);
  out_ += " \"";
  out_ += utf8_ ? kTextUtf8 : kTextSjis;
  End();
  ++entities_;
}

void Builder::Solid() {
  const double x = Coord(), y = Coord(), s = Unit() * 100.0;
  out_ += "sl";
  Num(x);
  Num(y);
  Num(x + s);
  Num(y);
  Num(x + s);
  Num(y + s);
  Num(x);
  Num(y + s);
  End();
  ++entities_;
}

// Each segment goes through Line, so it draws its own start and counts as one entity; the pl and #
// lines count none.
void Builder::Polyline(int segments) {
  out_ += "pl";
  End();
  for (int i = 0; i < segments; ++i) Line();
  out_ += "#";
  End();
}

void Builder::Dimension() {
  const double x = Coord(), y = Coord(), len = Unit() * 1000.0;
  out_ += "msg";
  End();
  Raw(x);
  Num(y);
  Num(x + len);
  Num(y);
  End();
  out_ += "cs";
  Num(x + len / 2);
  Num(y + 5);
  Num(3);
  Num(0);
  out_ += " \"";
  Raw(static_cast<int>(len));
  End();
  ++entities_;
}

void Builder::Attributes() {
  // One draw sets all five attributes. With n = 10 the lines are lgA, ly5, lc2, lt1 and lw26.
  const int n = static_cast<int>(Unit() * 16);
  static const char kHex[] = "0123456789ABCDEF";
  out_ += "lg";
  out_ += kHex[n];
  End();
  out_ += "ly";
  out_ += kHex[15 - n];
  End();
  out_ += "lc";
  out_ += std::to_string(1 + n % 9);
  End();
  out_ += "lt";
  out_ += std::to_string(1 + n % 5);
  End();
  out_ += "lw";
  out_ += std::to_string(n % 4 * 13);
  End();
}

void Builder::IndicatedPoint(int no) {
  // The suffixes a host writes after the number: none, "-", "ln", "ci", "ch".
  static const char* const kSuffix[] = {"", "-", "ln", "ci", "ch"};
  out_ += "hp";
  out_ += std::to_string(no);
  // The remainder picks the suffix, so no must not be negative: 7 gives hp7ln, 10 gives plain
  // hp10.
  out_ += kSuffix[no % 5];
  Num(Coord());
  Num(Coord());
  End();
}

void Builder::IndicatedMark(int no) {
  out_ += "hhp";
  out_ += std::to_string(no);
  End();
}

std::string CircleFile(int n, std::uint32_t seed, bool utf8) {
  Builder b(seed, utf8);
  b.Header();
  for (int i = 0; i < n; ++i) b.Circle();
  return b.bytes();
}

std::string MixedFile(int n, int& entities, std::uint32_t seed, bool utf8) {
  Builder b(seed, utf8);
  b.Header();
  // The count is tested only between rounds, so the last round is finished. A dimension's line and
  // text count as one, which makes 23 per round: n = 100 takes five rounds and gives 115.
  while (b.entities() < n) {
    // A round of 24 entities in the proportions of a typical selection.
    b.Attributes();
    for (int i = 0; i < 6; ++i) b.Line();
    b.Polyline(4);
    for (int i = 0; i < 4; ++i) b.Circle();
    b.Arc();
    b.Arc();
    b.Text();
    b.Point();
    b.Mark();
    b.Solid();
    b.Dimension();
    b.Line();
    b.Line();
  }
  entities = b.entities();
  return b.bytes();
}

std::string SelectionFile(int n, int& entities, std::uint32_t seed, bool utf8) {
  Builder b(seed, utf8);
  b.Header();
  for (int no = 1; no <= 99; ++no) b.IndicatedPoint(no);
  int round = 0;
  while (b.entities() < n) {
    // A round of 12 entities, mostly what the transform joins.
    b.Attributes();
    for (int i = 0; i < 5; ++i) b.Circle();
    b.Arc();
    b.Arc();
    // Must come directly before the point it ties. The number stays within the 99 points written
    // above: round 98 gives 99, round 99 starts again at 1.
    b.IndicatedMark(1 + round % 99);
    b.Point();
    b.Line();
    b.Text();
    b.Circle();
    b.Mark();
    ++round;
  }
  entities = b.entities();
  return b.bytes();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps CR LF intact on Windows, where text mode would add another CR.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; it also reports
  // buffered bytes that could not be written.
  return std::fclose(f) == 0 && ok;
}

}  // namespace ExchangeGen
