// A small deterministic generator of exchange files, for benchmarks: the header a host
// writes, then entity and attribute lines with realistic coordinates.
#pragma once

#include <cstdint>
#include <string>

namespace ExchangeGen {

// Builds the bytes of an exchange file line by line, each ended by CR LF. Text is
// ASCII except the few Japanese names, written in Shift-JIS or, with utf8, in UTF-8
// after a byte-order mark.
class Builder {
 public:
  explicit Builder(std::uint32_t seed = 1, bool utf8 = false);

  void Header();                // settings, layer tables, current attributes, font
  void Circle();                // "ci x y r"
  void Arc();                   // "ci x y r sa ea he ka"
  void Line();                  // "x1 y1 x2 y2"
  void Point();                 // "pt x y"
  void Mark();                  // "pt x y bai ang cod"
  void Text();                  // "ch x y dx dy "text"
  void Solid();                 // "sl" with four corners
  void Polyline(int segments);  // "pl", the segments, "#"
  void Dimension();             // "msg", its line, "cs" text
  void Attributes();            // a change of layer, colour, line type and width
  void IndicatedPoint(int no);  // "hp<no> x y", with a suffix for some numbers
  void IndicatedMark(int no);   // "hhp<no>": ties indicated point no to the next entity

  const std::string& bytes() const { return out_; }
  int entities() const { return entities_; }
  int lines() const { return lines_; }

 private:
  double Coord();      // in [-50000, 50000), short or full-precision
  double Unit();       // in [0, 1)
  void Raw(double v);  // a number text
  void Num(double v);  // a blank, then the number text
  void Int(int v);
  void End();

  std::uint64_t state_;
  bool utf8_;
  std::string out_;
  int entities_ = 0;
  int lines_ = 0;
};

// A host header followed by n circle lines.
std::string CircleFile(int n, std::uint32_t seed = 1, bool utf8 = false);

// A host header followed by a mix of every common entity line and attribute changes,
// about n entities in all; entities receives the exact number.
std::string MixedFile(int n, int& entities, std::uint32_t seed = 1, bool utf8 = false);

// What a user selects for the join-line transform: a host header with 99 indicated
// points, then circles, arcs (tilted ellipses among them), points tied to indicated
// points, lines and texts, with attribute changes between them; about n entities, of
// which entities receives the exact number.
std::string SelectionFile(int n, int& entities, std::uint32_t seed = 1, bool utf8 = false);

// Writes bytes to path, replacing it; false when the file could not be written whole.
bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace ExchangeGen
