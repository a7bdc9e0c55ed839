/// @file
/// Unit JwwGaibu: the model of what the host CAD passes in the exchange file, its reader,
/// the drawing-command writer, re-emission of stored entities and editing of the model.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/platform.h"

/// The library unit: the model TJGdata of what the host passes, its records, and the
/// writer of the answer.
namespace JwwGaibu {

/// An indicated point: a point the user clicked in the host when the batch file asked for it ("hpN
/// x y").
struct TJwwIndPoint {
  /// The host passed this point.
  bool flg;
  ///@{
  /// Its coordinates, in drawing units.
  double x, y;
  ///@}
  /// Suffix of its "hp" line: 0 none, 1 "-", 2 "ln" (on a line), 3 "ci" (on a circle), 4 "ch" (on a
  /// text).
  int sta;  // suffix of the "hp" line: 0 none, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

/// One entry of the selection order (TJGdata::EntNo): which list, which record.
struct TJwwEntNo {
  /// Kind code, kEntLine (1) to kEntSldG (15): names the list.
  int yn;  // kind code, 1..15
  /// Index of the record in that kind's list, from 0.
  int no;  // index in the kind's list
};

/// The seven attributes at the head of every entity record.
struct TJwwEntAttr {
  /// The indicated point the host tied to the entity ("hhpN": N), 0 none.
  int IPNo;
  /// Layer group, 0 to 15: its scale, TJGdata::LGrpScale[LGrp], is the one the coordinates of
  /// the entity are in (unless TJGdata::Zusun: paper millimetres).
  int LGrp;
  /// Layer within the group, 0 to 15.
  int Lay;
  /// The host's colour number; for texts the character kind's colour, for points the point
  /// colour ("pn"); 10 on a solid: its RGB number is the record's Color.
  int Col;
  /// The host's line-type number.
  int Ltp;
  /// Line width in 1/100 mm (passed only with \#zw).
  int Wid;
  /// The lines "z1" to "z5" before the entity, as bits 1, 2, 4, 8 and 16.
  int Attr;
};

/// A line segment: a record of TJGdata::EntLine (kind 1), and the type of a dimension's own
/// line (TJwwEntDim::lin), which is not in EntLine.
struct TJwwEntLine {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  /// Number of the polyline ("pl" ... "#") it belongs to, from 1 in file order; 0 none.
  int CrvNo;
  ///@{
  /// The end points, in drawing units.
  double x1, y1, x2, y2;
  ///@}
};

/// A circle (kind 2).
struct TJwwEntCircle {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  ///@{
  /// Centre and radius, in drawing units.
  double cx, cy, cr;
  ///@}
};

/// An arc of a circle or an ellipse, or a whole ellipse (kind 3).
struct TJwwEntArc {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  ///@{
  /// The centre, in drawing units.
  double cx, cy;
  ///@}
  /// The radius along the tilt (the semi-axis at angle ka), in drawing units.
  double cr;
  /// Start angle in degrees, counter-clockwise from the tilted axis; on an ellipse the
  /// parameter angle. The arc runs from sa to ea counter-clockwise.
  double sa;
  /// End angle in degrees, as sa.
  double ea;
  /// Flatness: the other semi-axis divided by cr; 1 for a circular arc.
  double he;
  /// Tilt of the cr axis, in degrees counter-clockwise.
  double ka;
};

/// A text (kind 4), or the text of a dimension.
struct TJwwEntText {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  /// The keyword it came with, 0 "ch" ... 9 "c2" (2 is "cs", a dimension's text).
  int no;
  /// The "cc" value 0 to 8 (the text's base point) when it was made.
  int cc;
  /// Character kind: 0 free size (mw, mh, md and att.Col given), 1 to 10 an entry of
  /// TJGdata::Mojisyu.
  int cn;
  ///@{
  /// Character width, height and spacing, in paper millimetres.
  double mw, mh, md;
  ///@}
  ///@{
  /// The start point, in drawing units.
  double x1, y1;
  ///@}
  ///@{
  /// The text's direction: the vector from the start point to the text's end, not an end
  /// point; a text whose two components both lie within 1e-10 of 0 has no direction and is
  /// not sent.
  double x2, y2;
  ///@}
  /// The font's name ("<ＭＳ ゴシック>" and the like).
  std::u16string fo;
  /// The text itself.
  std::u16string st;
};

/// A point (kind 5).
struct TJwwEntPnt {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  ///@{
  /// The point, in drawing units.
  double px, py;
  ///@}
};

/// A mark, a point drawn as a symbol (kind 6).
struct TJwwEntMark {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  ///@{
  /// The position, in drawing units.
  double px, py;
  ///@}
  /// The size factor.
  double bai;
  /// The angle, in degrees counter-clockwise.
  double ang;
  /// The mark's code: which symbol.
  int cod;
};

/// A dimension: a record of TJGdata::EntDim (kind 7), its line and its text together, one
/// entry of the selection order. Neither is also in EntLine or EntText.
struct TJwwEntDim {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  /// The dimension line; its att gives colour, line type and width.
  TJwwEntLine lin;
  /// The dimension text ("cs", no 2); it gives the character settings.
  TJwwEntText txt;
};

/// A block insertion (kind 8). Its contents are not passed; the library cannot send it back.
struct TJwwEntBlk {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  ///@{
  /// The insertion point, in drawing units.
  double px, py;
  ///@}
  /// The block's name.
  std::u16string nam;
};

/// A solid of two points (kind 9), as the host passes it.
struct TJwwEntSld2 {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  /// The solid colour as an RGB number (r + g * 256 + b * 65536), used when att.Col is 10.
  int Color;
  ///@{
  /// Its two points, in drawing units.
  double x1, y1, x2, y2;
  ///@}
};

/// A solid triangle (kind 10).
struct TJwwEntSld3 {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  /// The solid colour as an RGB number (r + g * 256 + b * 65536), used when att.Col is 10.
  int Color;
  ///@{
  /// The three corners, in drawing units.
  double x1, y1, x2, y2, x3, y3;
  ///@}
};

/// A solid quadrilateral (kind 11).
struct TJwwEntSld4 {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  /// The solid colour as an RGB number (r + g * 256 + b * 65536), used when att.Col is 10.
  int Color;
  ///@{
  /// The four corners in order, in drawing units.
  double x1, y1, x2, y2, x3, y3, x4, y4;
  ///@}
};

/// A circular solid: a filled ellipse, sector or segment (kinds 12 "sc" and 13 "se").
struct TJwwEntSldC {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  /// The solid colour as an RGB number (r + g * 256 + b * 65536), used when att.Col is 10.
  int Color;
  ///@{
  /// Centre, radius along the tilt, flatness, tilt (degrees), start angle (degrees) and sweep
  /// (degrees, counter-clockwise).
  double cx, cy, cr, he, ka, sa, da;
  ///@}
  /// The solid's code ("sc": 100, 5, 0 or -1; "se": 100 or 0; 100 the whole ellipse).
  int fl;
};

/// A circular solid with an inner radius: a filled ring or band (kinds 14 "so" and 15 "sg").
struct TJwwEntSldD {
  /// Layer, colour, line type, width and marks.
  TJwwEntAttr att;
  /// The solid colour as an RGB number (r + g * 256 + b * 65536), used when att.Col is 10.
  int Color;
  ///@{
  /// As TJwwEntSldC, and ri the inner radius (below cr).
  double cx, cy, cr, he, ka, sa, da, ri;
  ///@}
};

/// One segment of the polyline being collected by S_PLineSet.
struct TJwwPLine {
  ///@{
  /// The segment's end points, in drawing units.
  double x1, y1, x2, y2;
  ///@}
};

// One entry of the character-kind table.
/// One entry of the host's character-kind table (TJGdata::Mojisyu).
struct TJwwMojisyu {
  ///@{
  /// Character width, height and spacing, in paper millimetres.
  double W, H, D;
  ///@}
  /// Colour number.
  int C;
};

// Kind codes of the selection-order list.
/// Kind codes of the selection order (TJwwEntNo::yn), one per entity list.
enum : int {
  /// line, EntLine
  kEntLine = 1,
  /// circle, EntCirc
  kEntCircle = 2,
  /// arc or ellipse, EntArc
  kEntArc = 3,
  /// text, EntText
  kEntText = 4,
  /// point, EntPnt
  kEntPnt = 5,
  /// mark, EntMark
  kEntMark = 6,
  /// dimension, EntDim
  kEntDim = 7,
  /// block insertion, EntBlk (cannot be sent back)
  kEntBlk = 8,
  /// solid of 2 points, EntSld2
  kEntSld2 = 9,
  /// solid of 3 points, EntSld3
  kEntSld3 = 10,
  /// solid of 4 points, EntSld4
  kEntSld4 = 11,
  /// circular solid "sc", EntSldC
  kEntSldC = 12,
  /// circular solid "se", EntSldE
  kEntSldE = 13,
  /// circular solid with inner radius "so", EntSldO
  kEntSldO = 14,
  /// circular solid with inner radius "sg", EntSldG
  kEntSldG = 15
};

// The command buffer's lines (the type of t_Mem): read like a list of texts, stored
// compactly. A million drawing commands would otherwise be a million heap strings of
// formatted numbers; a line of a keyword and numbers keeps the numbers (formatted when
// the line is read or written) and any other line its code units, narrow where they fit.
// size() is the list's length; slots never set read as empty lines. Beyond 16 MiB of
// records, the oldest are set aside in a scratch file (the system's temporary folder, no
// name, gone with the list or the process) and read back when a line is read or set again.
/// The command buffer's lines (the type of TJGdata::t_Mem): read like a list of texts, stored
/// compactly. Beyond 16 MiB of records the oldest are set aside in a scratch file in the
/// system's temporary folder, which no other program can open and which goes with the list
/// or the process, and are read back when wanted; where no such file can be written they stay
/// in memory. A line that cannot be read back reads as empty, and TJGdata::SaveTempFile then
/// writes no answer.
class TMemLines {
 public:
  /// An empty list.
  TMemLines();
  /// Frees the lines.
  ~TMemLines();
  /// A copy of `o`.
  TMemLines(const TMemLines& o);
  /// Takes the lines of `o`, which is left empty.
  TMemLines(TMemLines&& o) noexcept;
  /// Becomes a copy of `o`.
  TMemLines& operator=(const TMemLines& o);
  /// Takes the lines of `o`.
  TMemLines& operator=(TMemLines&& o) noexcept;
  /// Swaps the lines with `o`.
  void swap(TMemLines& o) noexcept;

  /// The list's length.
  std::size_t size() const { return size_; }
  /// Lines reserved (at least size()).
  std::size_t capacity() const { return std::max(size_, reserved_); }
  /// True when the list is empty.
  bool empty() const { return size_ == 0; }
  /// Reserves room for `n` lines.
  void reserve(std::size_t n) { reserved_ = std::max(reserved_, n); }
  /// Sets the length to `n`; new slots read as empty lines.
  void resize(std::size_t n);  // new slots read as empty lines
  /// Empties the list.
  void clear() { resize(0); }

  // The line at slot i (const: a copy, not a place to assign to).
  /// The line at slot `i` (a copy, not a place to assign to).
  const std::u16string operator[](std::size_t i) const;
  // Appends the line at slot i to out.
  /// Appends the line at slot `i` to `out`.
  void AppendTo(std::size_t i, std::u16string& out) const;
  // Appends the line at slot i to out as bytes when it is ASCII throughout and known to
  // be so without reading it (a line of numbers, say); false, appending nothing, else.
  /// Appends the line at slot `i` to `out` as bytes when it is known to be ASCII without reading it
  /// (a line of numbers); false, appending nothing, otherwise.
  bool AppendAsciiTo(std::size_t i, std::string& out) const;
  /// True when both hold the same lines.
  friend bool operator==(const TMemLines& a, const TMemLines& b);

  // Slot i (below size()) becomes the text line.
  /// Slot `i` (below size()) becomes `line`.
  void Set(std::size_t i, std::u16string_view line);
  // Slot i becomes the keyword followed by the numbers in the writer's format, each
  // after a blank (none before the first when the keyword is empty).
  /// Slot `i` becomes `keyword` followed by the `n` numbers of `v` in the writer's format, each
  /// after a blank (none before the first when the keyword is empty).
  void SetNumbers(std::size_t i, std::u16string_view keyword, const double* v, int n);

  // Random-access iteration over the lines (each read as operator[] reads it).
  /// Random-access iterator over the lines, each read as operator[] reads it.
  class const_iterator;
  /// The first line.
  const_iterator begin() const;
  /// Past the last line.
  const_iterator end() const;

 private:
  friend class TJGdata;
  // As AppendTo, but false when the line could not be read back (records set aside in a
  // scratch file that failed); it then appends nothing.
  bool ReadTo(std::size_t i, std::u16string& out) const;
  // As AppendAsciiTo: 1 appended, 0 not known to be ASCII (nothing appended), -1 the line
  // could not be read back.
  int ReadAsciiTo(std::size_t i, std::string& out) const;
  // Whether any line has been lost so far (it reads as empty).
  bool Lost() const;

  struct Store;                   // the records, in blocks (inside the library)
  std::unique_ptr<Store> store_;  // none until a line is set
  std::size_t size_ = 0, reserved_ = 0;
};

/// Random-access iterator over the lines of a TMemLines; each line is read as operator[] reads it.
class TMemLines::const_iterator {
 public:
  /// Random access.
  using iterator_category = std::random_access_iterator_tag;
  /// A line.
  using value_type = std::u16string;
  /// Distance between iterators.
  using difference_type = std::ptrdiff_t;
  /// No pointer: lines are read as copies.
  using pointer = void;
  /// A line, as a copy.
  using reference = const std::u16string;

  /// An iterator over nothing.
  const_iterator() = default;
  /// Slot `i` of `l`.
  const_iterator(const TMemLines* l, std::size_t i) : l_(l), i_(i) {}
  /// The line here.
  reference operator*() const { return (*l_)[i_]; }
  /// The line `k` slots on.
  reference operator[](difference_type k) const { return (*l_)[i_ + static_cast<std::size_t>(k)]; }
  /// Next line.
  const_iterator& operator++() { return ++i_, *this; }
  /// Next line; the iterator as it was.
  const_iterator operator++(int) { return const_iterator(l_, i_++); }
  /// Previous line.
  const_iterator& operator--() { return --i_, *this; }
  /// Previous line; the iterator as it was.
  const_iterator operator--(int) { return const_iterator(l_, i_--); }
  /// `k` lines on.
  const_iterator& operator+=(difference_type k) { return i_ += static_cast<std::size_t>(k), *this; }
  /// `k` lines back.
  const_iterator& operator-=(difference_type k) { return i_ -= static_cast<std::size_t>(k), *this; }
  /// `k` lines after `a`.
  friend const_iterator operator+(const_iterator a, difference_type k) { return a += k; }
  /// `k` lines after `a`.
  friend const_iterator operator+(difference_type k, const_iterator a) { return a += k; }
  /// `k` lines before `a`.
  friend const_iterator operator-(const_iterator a, difference_type k) { return a -= k; }
  /// Lines from `b` to `a`.
  friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
    return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
  }
  /// Same slot.
  friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
  /// Order of the slots.
  friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
    return a.i_ <=> b.i_;
  }

 private:
  const TMemLines* l_ = nullptr;
  std::size_t i_ = 0;
};

inline TMemLines::const_iterator TMemLines::begin() const {
  return const_iterator(this, 0);
}
inline TMemLines::const_iterator TMemLines::end() const {
  return const_iterator(this, size_);
}

/// A move, turn, scale or mirror of the plane, or several in turn (Then): what TJGdata::A_Transform
/// does to the selection. Extended arithmetic with the x87's sine and cosine, so every build moves
/// an entity to the same bytes; quarter turns are exact.
class TAffine {
 public:
  /// The identity: changes nothing.
  TAffine() = default;
  /// Moves by (dx, dy) drawing units.
  static TAffine Move(double dx, double dy);
  /// Turns by `deg` degrees counter-clockwise about (cx, cy).
  static TAffine Rotate(double cx, double cy, double deg);
  /// Scales by `k` about (cx, cy); a negative `k` also turns by 180 degrees; 0 or a value that is
  /// not finite gives the identity. Radii scale; sizes on paper (texts, marks) do not.
  static TAffine Scale(double cx, double cy, double k);
  /// Mirrors in the line through (x1, y1) and (x2, y2); a line of no length gives the identity.
  static TAffine Mirror(double x1, double y1, double x2, double y2);
  /// This map, then `next`.
  TAffine Then(const TAffine& next) const;

  /// Maps the point (x, y).
  void Apply(double& x, double& y) const;
  /// Turns (and mirrors) the vector (dx, dy) without scaling it: what a text's direction undergoes.
  void Turn(double& dx, double& dy) const;
  /// The direction angle `deg` (degrees) after the map: `deg` + the turn, or the turn - `deg` when
  /// the map mirrors.
  double Angle(double deg) const;
  /// A length after the map: `len` times the scale.
  double Length(double len) const;
  /// True when the map mirrors (reverses the sense of turning).
  bool Mirrors() const { return mirror_; }

  /// Maps a line's ends; its polyline number stays.
  void Apply(TJwwEntLine& e) const;
  /// Maps a circle: centre, radius times the scale.
  void Apply(TJwwEntCircle& e) const;
  /// Maps an arc: centre, radius, tilt; mirrored, the arc from sa to ea becomes the one from -ea to
  /// -sa about the new tilt.
  void Apply(TJwwEntArc& e) const;
  /// Maps a text's start point and turns its vector (its length kept); sizes, font and text stay.
  /// Mirrored, the text runs the mirrored way but reads normally.
  void Apply(TJwwEntText& e) const;
  /// Maps a point.
  void Apply(TJwwEntPnt& e) const;
  /// Maps a mark's position and angle; its size factor stays.
  void Apply(TJwwEntMark& e) const;
  /// Maps a dimension's line and text. Its text (the measured length) is not recomputed.
  void Apply(TJwwEntDim& e) const;
  /// Maps a solid's points.
  void Apply(TJwwEntSld2& e) const;
  /// Maps a solid triangle's corners.
  void Apply(TJwwEntSld3& e) const;
  /// Maps a solid quadrilateral's corners.
  void Apply(TJwwEntSld4& e) const;
  /// Maps a circular solid: centre, radius, tilt; mirrored, it sweeps the same angle from -(sa +
  /// da).
  void Apply(TJwwEntSldC& e) const;
  /// Maps a circular solid with inner radius, as TJwwEntSldC; both radii scale.
  void Apply(TJwwEntSldD& e) const;

 private:
  long double k_ = 1, c_ = 1, s_ = 0;
  double deg_ = 0;
  bool mirror_ = false;
  long double tx_ = 0, ty_ = 0;
};

/// The drawing the host passed in JWC_TEMP.TXT, its reader, and the writer of the answer. Create
/// one, OpenTempFile, S_Init, send commands (S_ operations) or edit the model (A_ operations),
/// SaveTempFile. It owns every list and buffer; one thread.
class TJGdata {
 public:
  /// An empty model with the host's defaults (DataInit).
  TJGdata();
  /// Frees the lists (DataFree).
  virtual ~TJGdata();
  /// Not copyable.
  TJGdata(const TJGdata&) = delete;
  /// Not copyable.
  TJGdata& operator=(const TJGdata&) = delete;

  // ---- Model ----------------------------------------------------------------------
  /// Every field back to its starting value (RGB excepted); every list emptied.
  void DataInit();
  /// Releases the lists' storage; the counts keep their values (call DataInit before using the
  /// model again).
  void DataFree();
  /// Appends (a_yn, a_no) to the selection order; nothing is checked. A_ operations do this for
  /// you.
  void SetEntNo(int a_yn, int a_no);
  /// Fills `at` from the current attribute state (what the A_ setters and the reader set).
  void SetEntAttr(TJwwEntAttr& at);

  // ---- Reader ---------------------------------------------------------------------
  // True when the file was there and read.
  /// Reads the exchange file `fn` (UTF-8 with a byte-order mark, UTF-16, else Shift-JIS) into the
  /// model; the entities are added in the host's order. False when the file is missing or
  /// unreadable; the model is then unchanged.
  bool OpenTempFile(const std::u16string& fn);
  /// Reads the bytes of an exchange file already in memory, as OpenTempFile reads a file
  /// (the same encodings, the same order). Bytes without a byte-order mark are in the code
  /// page `ansi`: by default the system's ANSI code page, as OpenTempFile reads them; a tool
  /// standing in for the host passes CP932, the code page of the host's own files, so that
  /// it reads them alike on every system. Always true: there is no file to be missing.
  bool ReadTempText(std::string_view bytes, Platform::CodePage ansi = Platform::CodePage::System);

  // ---- Command buffer and file ----------------------------------------------------
  /// Appends `s` as one line of the answer, as it is (no check: one line, no line break).
  void SendMem(const std::u16string& s);
  /// Appends `s` as one line of the answer, as it is.
  void SendMem(std::u16string&& s);
  /// Empties the answer: SaveTempFile then writes "hq" and the host does nothing.
  void StopJwwGaibu();
  /// Resets the writer: the next attribute commands are sent whatever their values. Call once after
  /// OpenTempFile, before sending.
  void S_Init();
  /// Sends "h#" and `s`: a message the host shows the user after the run (of several, the last)
  /// [reported by users]. A line break in `s` becomes a blank. Inside a polyline it ends the
  /// polyline.
  void S_Comment(const std::u16string& s);
  /// Sends "hn" with AreaX1, AreaY1, AreaX2, AreaY2.
  void S_Area();
  /// Sends "hd": the host erases the entities it passed before it draws the answer [reported by
  /// users]. Send it first when the answer gives back changed copies of the selection, or the user
  /// keeps both. Block insertions cannot be sent back: erasing a selection that holds them loses
  /// them.
  void S_EraseSelection();
  /// Sends "he " and `s`: the host shows `s` as an error and carries out nothing else of the answer
  /// (of several, the first) [reported by users]. Line breaks in `s` become blanks.
  void S_Error(const std::u16string& s);
  /// Sends "bz" when the host passed paper units (Zusun): the answer's coordinates are then paper
  /// units too. Send it before new geometry; S_EntAll and S_EntAllp send it themselves.
  void S_Zusun();
  // True only when the whole file was written.
  /// Replaces the file `fn` with the answer ("hq" alone when nothing was sent), CR LF, in the
  /// encoding it was read in (MojiCode). True only when the whole file was written; when
  /// writing fails, or a line set aside cannot be read back, the file is removed, so that the
  /// host never takes a partial answer.
  bool SaveTempFile(const std::u16string& fn);

  // ---- Attribute commands ---------------------------------------------------------
  /// Layer group 0 to 15 ("lg" and a hex digit) for what follows; also makes the next S_Lay send.
  void S_LGrp(int lgrp);
  /// Layer 0 to 15 within the group ("ly").
  void S_Lay(int lay);
  /// Line colour ("lc"): the host's colour number, or with `mode` 1 a position in the host's colour
  /// list (GetColorItems).
  void S_Col(int col, int mode);
  /// Line type ("lt"): the host's number, or with `mode` 1 a list position (GetLtypeItems).
  void S_Ltp(int ltp, int mode);
  /// Line width in 1/100 mm ("lw"): -1 the host's current width, outside 0 to 30000 becomes 0. Sent
  /// only when the host passed a width (WidF: the batch file has \#zw).
  void S_Wid(int wid);
  /// Character kind for texts ("cn"): 1 to 10 a kind of the host's table, 0 free size with width
  /// `mw`, height `mh`, spacing `md` (paper mm) and colour `col` (`mode` 1: a list position);
  /// outside 0 to 10 the host's current kind.
  void S_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  /// The "cc" value 0 to 8 for texts (other values become 0).
  void S_Mbs(int mbs);
  /// Font of texts ("cn$" and the name); empty or "<>" means the host's current font.
  void S_Font(const std::u16string& fnt);
  /// Colour of points and marks ("pn"); `mode` 1: a list position.
  void S_PCol(int col, int mode);
  /// Solid colour, an RGB number 0 to 16777215 (else 0): sends "lc10 " and the number, which also
  /// makes the line colour 10.
  void S_SCol(int col);
  /// Solid colour from its parts 0 to 255 (else 0), as S_SCol but without touching the line colour
  /// state.
  void S_SColRGB(int r, int g, int b);
  /// Marks "z1" to "z5" for the next entity, from the bits 1, 2, 4, 8, 16 of `att`.
  void S_Attr(int att);
  /// Marks "z1" to "z5", one flag each.
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  /// Marks "z1" to "z5", each sent when its argument is not 0.
  void S_Attr(int at1, int at2, int at3, int at4, int at5);
  /// The host's colour number at position `col` of its colour list; 0 or less: the host's current
  /// colour.
  int GetColorItems(int col);
  /// The host's line-type number at position `ltp` of its list; 0 or less: the current line type.
  int GetLtypeItems(int ltp);

  // ---- Entity commands ------------------------------------------------------------
  /// A line from (x1, y1) to (x2, y2); dropped when the ends are within 1e-10.
  void S_Line(double x1, double y1, double x2, double y2);
  /// Sends "pl": the lines up to S_PLineEnd form one polyline.
  void S_PLineStart();
  /// Sends "#": ends a polyline.
  void S_PLineEnd();
  /// Collects one segment of a polyline (sent by S_PLine).
  void S_PLineSet(double px1, double py1, double px2, double py2);
  /// Sends the collected segments as one polyline ("pl", the lines, "#"); a single segment
  /// goes as a plain line. The collection stays until S_PLineReset.
  void S_PLine();
  /// Drops the collected segments.
  void S_PLineReset();
  /// A point ("pt x y").
  void S_Ten(double x, double y);
  /// A mark at (x, y): size factor `bai`, angle `ang` in degrees, symbol `cod`.
  void S_Mark(double x, double y, double bai, double ang, int cod);
  /// A circle; dropped when `r` <= 1e-10.
  void S_Circle(double x, double y, double r);
  /// An arc from `sa` to `ea` degrees counter-clockwise, flatness `h`, tilt `ka` degrees
  /// (TJwwEntArc); dropped when `r` or |h| <= 1e-10.
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  /// A text `m` starting at (x1, y1) in the direction of the vector (x2, y2), keyword `no` 0 to 9
  /// ("ch" ... "c2"); dropped when the vector is null or `m` blank. Size and font from S_Mjs,
  /// S_Font.
  void S_Text(int no, double x1, double y1, double x2, double y2, const std::u16string& m);
  /// A dimension: its line (lx1, ly1)-(lx2, ly2) and its text starting at (tx1, ty1) in the
  /// direction of the vector (tx2, ty2), as S_Text; an empty `m` writes the line's length.
  /// Dropped when the line has no length or the vector is null.
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  /// A solid of two points; dropped when they coincide.
  void S_Solid2(double x1, double y1, double x2, double y2);
  /// A solid triangle; dropped when two corners coincide.
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  /// A solid quadrilateral (sent as a triangle when two corners coincide).
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);
  /// A circular solid "sc" (TJwwEntSldC): `cod` 100, 5, 0 or -1, else dropped.
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  /// A circular solid "se": `cod` 100 or 0, else dropped.
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  /// A circular solid with inner radius `ri` "so" (TJwwEntSldD); dropped unless 0 < ri < r.
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  /// A circular solid with inner radius "sg", as S_SolidO.
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);

  // ---- Re-emitting stored entities ------------------------------------------------
  /// Sends line `i` of EntLine with its attributes: `a1` layer group, `a2` layer, `a3` colour, `a4`
  /// line type, `a5` width. Overrides: a layer group or layer 0 to 15 replaces the stored one
  /// (other values keep it); -1 keeps any other stored value.
  void S_EntLine(int i, int a1, int a2, int a3, int a4, int a5);
  /// Sends line `i` inside its polyline: "pl" when its CrvNo starts one (`cn`, the caller's running
  /// polyline number, 0 at first), "#" unless position `j` + 1 of the selection order continues it.
  /// Used by S_EntAllp.
  void S_EntLine(int i, int j, int& cn, int a1, int a2, int a3, int a4, int a5);
  /// Sends circle `i` of EntCirc, overrides as S_EntLine.
  void S_EntCircle(int i, int a1, int a2, int a3, int a4, int a5);
  /// Sends arc `i` of EntArc, overrides as S_EntLine.
  void S_EntArc(int i, int a1, int a2, int a3, int a4, int a5);
  /// Sends point `i` of EntPnt: `a3` point colour, `a5` width.
  void S_EntTen(int i, int a1, int a2, int a3, int a5);
  /// Sends mark `i` of EntMark: `a3` point colour, `a5` width.
  void S_EntMark(int i, int a1, int a2, int a3, int a5);
  /// Sends text `i` of EntText: `a3` text colour (the text then goes as free size with its stored
  /// sizes), `a4` "cc" value; its font stays.
  void S_EntText(int i, int a1, int a2, int a3, int a4);
  /// Sends dimension `i` of EntDim: `a3`, `a4`, `a5` colour, line type, width of its line; `a6`
  /// text colour, `a7` "cc" value.
  void S_EntDim(int i, int a1, int a2, int a3, int a4, int a5, int a6, int a7);
  /// Sends solid `i` of EntSld2: `a3` colour number (10: the RGB colour `a4`), `a5` width.
  void S_EntSolid2(int i, int a1, int a2, int a3, int a4, int a5);
  /// Sends solid `i` of EntSld3: `a3` colour number (10: the RGB colour `a4`).
  void S_EntSolid3(int i, int a1, int a2, int a3, int a4);
  /// Sends solid `i` of EntSld4, colours as S_EntSolid3.
  void S_EntSolid4(int i, int a1, int a2, int a3, int a4);
  /// Sends solid `i` of EntSldC, colours as S_EntSolid3.
  void S_EntSolidC(int i, int a1, int a2, int a3, int a4);
  /// Sends solid `i` of EntSldE, colours as S_EntSolid3, `a5` width.
  void S_EntSolidD(int i, int a1, int a2, int a3, int a4, int a5);
  /// Sends solid `i` of EntSldO, colours as S_EntSolid3.
  void S_EntSolidO(int i, int a1, int a2, int a3, int a4);
  /// Sends solid `i` of EntSldG, colours as S_EntSolid3.
  void S_EntSolidG(int i, int a1, int a2, int a3, int a4);
  /// Sends every entity of the selection order ("bz" first when Zusun), then the host's layer group
  /// and layer again. `a1` layer group, `a2` layer, `a3` colour (points: point colour; solids:
  /// colour number, 10 meaning RGB `a8`), `a4` line type, `a5` width, `a6` text colour, `a7` "cc"
  /// value, `a8` solid RGB colour. Overrides: a layer group or layer 0 to 15 replaces the stored
  /// one (other values keep it); -1 keeps any other stored value. Lines go as single lines; block
  /// insertions are skipped. Holding Escape empties the answer (StopJwwGaibu).
  void S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
  /// As S_EntAll, but the lines of polylines go as polylines again: every other entity first in
  /// selection order, then each polyline by number ("pl", its lines, "#"). The order therefore
  /// changes.
  void S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);

  // ---- Attribute state for added entities -----------------------------------------
  /// The layer group of entities added next (the model only; nothing is sent).
  void A_LGrp(int lgrp);
  /// The layer of entities added next.
  void A_Lay(int lay);
  /// The line colour of entities added next; `mode` 1: a list position.
  void A_Col(int col, int mode);
  /// The line type of entities added next; `mode` 1: a list position.
  void A_Ltp(int ltp, int mode);
  /// The width (1/100 mm) of entities added next; -1 the host's current width.
  void A_Wid(int wid);
  /// The character kind of texts added next, as S_Mjs.
  void A_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  /// The "cc" value of texts added next.
  void A_Mbs(int mbs);
  /// The font of texts added next; empty or "<>": the host's current font.
  void A_Font(const std::u16string& fnt);
  /// The colour of points and marks added next.
  void A_PCol(int col, int mode);
  /// The RGB colour of solids added next, as S_SCol.
  void A_SCol(int col);
  /// The RGB colour of solids added next, from its parts.
  void A_SColRGB(int r, int g, int b);
  /// The "z1" to "z5" bits of the next entity added.
  void A_Attr(int att);
  /// The display colour (RGB number) of the host's colour number `col`; 0 for a number the
  /// table does not hold.
  int GetColorDisp(int col);
  /// Copies the attributes `a2` into `a1`.
  void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);

  // ---- Adding entities (current attribute state, or an explicit record) ------------
  /// Adds a line to the model (nothing is sent) with the current attribute state, or with `at`;
  /// appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  /// Adds a line to the model (nothing is sent) with the current attribute state, or with `at`;
  /// appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  /// Adds a point to the model (nothing is sent) with the current attribute state, or with `at`;
  /// appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Ten(double ax, double ay);
  /// Adds a point to the model (nothing is sent) with the current attribute state, or with `at`;
  /// appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Ten(const TJwwEntAttr& at, double ax, double ay);
  /// Adds a mark to the model (nothing is sent) with the current attribute state, or with `at`;
  /// appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Mark(double ax, double ay, double abai, double aang, int acod);
  /// Adds a mark to the model (nothing is sent) with the current attribute state, or with `at`;
  /// appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang, int acod);
  /// Adds a circle to the model (nothing is sent) with the current attribute state, or with `at`;
  /// appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Circle(double ax, double ay, double ar);
  /// Adds a circle to the model (nothing is sent) with the current attribute state, or with `at`;
  /// appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar);
  /// Adds an arc (angles in degrees; a flatness of 0 becomes 1) to the model (nothing is sent) with
  /// the current attribute state, or with `at`; appended to its list and to the selection order.
  /// Degenerate geometry is not added.
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  /// Adds an arc to the model (nothing is sent) with the current attribute state, or with `at`;
  /// appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
             double ah, double aka);
  /// Adds a text (start point, direction vector, text) to the model (nothing is sent) with the
  /// current attribute state, or with `at`; appended to its list and to the selection order.
  /// Degenerate geometry is not added.
  void A_Text(int ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am);
  /// Adds a text to the model (nothing is sent) with the current attribute state, or with `at`;
  /// appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Text(const TJwwEntAttr& at, int ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  /// Adds a dimension (its line, its text's start point and direction vector, the text) to the
  /// model (nothing is sent) with the current attribute state, or with `at`; appended to its
  /// list and to the selection order. Degenerate geometry is not added.
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  /// Adds a dimension to the model (nothing is sent) with the current attribute state, or with
  /// `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
             double ty1, double tx2, double ty2, const std::u16string& m);
  /// Adds a solid of two points to the model (nothing is sent) with the current attribute state, or
  /// with `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  /// Adds a solid of two points to the model (nothing is sent) with the current attribute state, or
  /// with `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  /// Adds a solid triangle to the model (nothing is sent) with the current attribute state, or with
  /// `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  /// Adds a solid triangle to the model (nothing is sent) with the current attribute state, or with
  /// `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3);
  /// Adds a solid quadrilateral to the model (nothing is sent) with the current attribute state, or
  /// with `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                double ay4);
  /// Adds a solid quadrilateral to the model (nothing is sent) with the current attribute state, or
  /// with `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3, double ax4, double ay4);
  /// Adds a circular solid "sc" to the model (nothing is sent) with the current attribute state, or
  /// with `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  /// Adds a circular solid "sc" to the model (nothing is sent) with the current attribute state, or
  /// with `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int acod);
  /// Adds a circular solid "se" to the model (nothing is sent) with the current attribute state, or
  /// with `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  /// Adds a circular solid "se" to the model (nothing is sent) with the current attribute state, or
  /// with `at`; appended to its list and to the selection order. Degenerate geometry is not added.
  void A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int acod);
  /// Adds a circular solid with inner radius "so" to the model (nothing is sent) with the current
  /// attribute state, or with `at`; appended to its list and to the selection order. Degenerate
  /// geometry is not added.
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  /// Adds a circular solid with inner radius "so" to the model (nothing is sent) with the current
  /// attribute state, or with `at`; appended to its list and to the selection order. Degenerate
  /// geometry is not added.
  void A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);
  /// Adds a circular solid with inner radius "sg" to the model (nothing is sent) with the current
  /// attribute state, or with `at`; appended to its list and to the selection order. Degenerate
  /// geometry is not added.
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  /// Adds a circular solid with inner radius "sg" to the model (nothing is sent) with the current
  /// attribute state, or with `at`; appended to its list and to the selection order. Degenerate
  /// geometry is not added.
  void A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);

  // ---- Moving the selection and its extents ---------------------------------------
  /// Moves, turns, scales or mirrors every entity of the model by `m` (TAffine::Apply on each
  /// record); block insertions stay where they are, since they cannot be sent back. Send the result
  /// with S_EntAll or S_EntAllp (after S_EraseSelection to replace the selection).
  void A_Transform(const TAffine& m);
  /// The extents of the entity at position `p` of the selection order: lower-left (x1, y1),
  /// upper-right (x2, y2), in drawing units. Curves by their true outline (arcs, ellipses, sectors
  /// with their centre); texts and marks by their position only (their size is on paper and their
  /// glyphs unknown); dimensions by their line and text position. False, the outputs untouched, for
  /// a block insertion, a position outside the list, or nothing finite.
  bool GetEntExtents(int p, double& x1, double& y1, double& x2, double& y2) const;
  /// The extents of the whole selection (GetEntExtents of every position); false when no entity has
  /// any.
  bool GetExtents(double& x1, double& y1, double& x2, double& y2) const;

  // ---- Public fields --------------------------------------------------------------
  /// The exchange file was UTF-8 with a byte-order mark; the answer is written so too, else in
  /// Shift-JIS.
  bool MojiCode = false;
  /// The value of the "hk" line.
  double Jikukaku = 0.0;
  /// The drawing's file name ("file=", with \#hf).
  std::u16string ZumenFile;
  ///@{
  /// Scale of each layer group ("hs"); 1 each by default. Paper mm times the scale gives drawing
  /// units.
  std::array<double, 16> LGrpScale{};
  ///@}
  ///@{
  /// Sheet width and height in mm ("hzs", with \#zs); A0 by default.
  double ZumenXsize = 0.0, ZumenYsize = 0.0;
  ///@}
  /// The host's character kinds 1 to 10 ("hcw", "hch", "hcd", "hcc"); entry 0 unused.
  std::array<TJwwMojisyu, 11> Mojisyu{};  // entries 1..10; entry 0 unused
  ///@{
  /// The values of the "hrgb" line, the n-th in entry n - 1.
  std::array<int, 356> RGB{};
  ///@}
  /// The host passed paper units ("bz", with \#bz): coordinates are paper mm; the answer must say
  /// "bz" too (S_Zusun).
  bool Zusun = false;
  ///@{
  /// The rectangle of the "hn" line.
  double AreaX1 = 0.0, AreaY1 = 0.0, AreaX2 = 0.0, AreaY2 = 0.0;
  ///@}
  ///@{
  /// The host's current (write) layer group and layer.
  int CurLGrp = 0, CurLay = 0;
  ///@}
  ///@{
  /// The host's current colour, line type and width (1/100 mm; with \#zw).
  int CurCol = 0, CurLtp = 0, CurWid = 0;
  ///@}
  /// The host's current character kind.
  int CurMjs = 0;
  ///@{
  /// The host's free-size character width, height, spacing (paper mm).
  double CurMjsW = 0.0, CurMjsH = 0.0, CurMjsD = 0.0;
  ///@}
  /// The host's free-size character colour.
  int CurMjsC = 0;
  /// The host's current font; empty when none was passed.
  std::u16string CurFont;
  /// The indicated points by number 1 to 99 (entry 0 unused); check flg.
  std::vector<TJwwIndPoint> IPoints;  // length 100 after DataInit
  /// How many "hp" lines were read.
  int IPointN = 0;
  /// The host passed its width ("lw", with \#zw); without it no width is sent back.
  bool WidF = false;
  /// State of each of the 16 layer groups (with \#gn).
  std::vector<int> LGrpStat;  // 16
  /// Name of each of the 16 layer groups (with \#gn).
  std::vector<std::u16string> LGrpName;  // 16
  /// State of each layer, at index group * 16 + layer.
  std::vector<int> LayStat;  // 256, index group * 16 + layer
  /// Name of each layer, at index group * 16 + layer.
  std::vector<std::u16string> LayName;  // 256

  /// Length of the selection order EntNo.
  int EntN = 0;
  /// The selection order: every entity once, in the order the host passed it, then those added.
  /// Entries 0 to EntN - 1 are valid (the vector may be longer).
  std::vector<TJwwEntNo> EntNo;
  /// Number of lines in EntLine.
  int EntLineN = 0;
  /// The selected line segments, a polyline's segments among them (CrvNo); entries 0 to
  /// EntLineN - 1 are valid. Dimensions' lines are not here: they are in EntDim.
  std::vector<TJwwEntLine> EntLine;
  /// The reader's pending dimension line.
  TJwwEntLine EntSunLine{};
  /// Number of circles in EntCirc.
  int EntCircN = 0;
  /// Circles; entries 0 to EntCircN - 1.
  std::vector<TJwwEntCircle> EntCirc;
  /// Number of arcs in EntArc.
  int EntArcN = 0;
  /// Arcs and ellipses; entries 0 to EntArcN - 1.
  std::vector<TJwwEntArc> EntArc;
  /// Number of texts in EntText.
  int EntTextN = 0;
  /// The selected texts, dimensions' texts not among them (those are in EntDim); entries 0 to
  /// EntTextN - 1.
  std::vector<TJwwEntText> EntText;
  /// Number of points in EntPnt.
  int EntPntN = 0;
  /// Points; entries 0 to EntPntN - 1.
  std::vector<TJwwEntPnt> EntPnt;
  /// Number of marks in EntMark.
  int EntMarkN = 0;
  /// Marks; entries 0 to EntMarkN - 1.
  std::vector<TJwwEntMark> EntMark;
  /// Number of dimensions in EntDim.
  int EntDimN = 0;
  /// The selected dimensions, each a line and a text (TJwwEntDim); entries 0 to EntDimN - 1.
  std::vector<TJwwEntDim> EntDim;
  /// Number of block insertions in EntBlk.
  int EntBlkN = 0;
  /// Block insertions; entries 0 to EntBlkN - 1.
  std::vector<TJwwEntBlk> EntBlk;
  /// Number of solids in EntSld2.
  int EntSld2N = 0;
  /// Solids of 2 points; entries 0 to EntSld2N - 1.
  std::vector<TJwwEntSld2> EntSld2;
  /// Number of solids in EntSld3.
  int EntSld3N = 0;
  /// Solid triangles; entries 0 to EntSld3N - 1.
  std::vector<TJwwEntSld3> EntSld3;
  /// Number of solids in EntSld4.
  int EntSld4N = 0;
  /// Solid quadrilaterals; entries 0 to EntSld4N - 1.
  std::vector<TJwwEntSld4> EntSld4;
  /// Number of solids in EntSldC.
  int EntSldCN = 0;
  /// Circular solids "sc"; entries 0 to EntSldCN - 1.
  std::vector<TJwwEntSldC> EntSldC;
  /// Number of solids in EntSldE.
  int EntSldEN = 0;
  /// Circular solids "se"; entries 0 to EntSldEN - 1.
  std::vector<TJwwEntSldC> EntSldE;
  /// Number of solids in EntSldO.
  int EntSldON = 0;
  /// Circular solids with inner radius "so"; entries 0 to EntSldON - 1.
  std::vector<TJwwEntSldD> EntSldO;
  /// Number of solids in EntSldG.
  int EntSldGN = 0;
  /// Circular solids with inner radius "sg"; entries 0 to EntSldGN - 1.
  std::vector<TJwwEntSldD> EntSldG;
  /// Number of answer lines in t_Mem.
  int t_MemN = 0;
  /// The answer: the command lines sent, in order.
  TMemLines t_Mem;
  /// Number of collected polyline segments.
  int t_PLineN = 0;
  /// The polyline segments collected by S_PLineSet.
  std::vector<TJwwPLine> t_PLine;
  ///@{
  /// aCol: the display colour (RGB) of the colour last set by A_Col, A_PCol or A_Mjs; aSCol:
  /// the solid colour (RGB) last set by A_SCol or A_SColRGB.
  int aCol = 0, aSCol = 0;
  ///@}

 private:
  friend struct TJGdataTestAccess;
  friend struct TempLineReader;  // the reader's rows, one family to a function

  // Send flags and the current attribute state, shared by reader, writer and setters.
  bool w_FlgLGrp = false, w_FlgLay = false, w_FlgCol = false, w_FlgLtp = false, w_FlgWid = false,
       w_FlgMjs = false, w_FlgMbs = false, w_FlgFont = false, w_FlgPCol = false, w_FlgSCol = false;
  int w_IPNo = 0;
  int w_LGrp = 0, w_Lay = 0, w_Col = 0, w_Ltp = 0, w_Wid = 0;
  int w_Mjs = 0;
  double w_MjsW = 0.0, w_MjsH = 0.0, w_MjsD = 0.0;
  int w_MjsC = 0;
  int w_Mbs = 0;
  std::u16string w_Font;
  int w_Attr = 0;
  int w_CrvNo = 0;
  bool w_CrvFl = false;
  bool w_DimFl = false;
  int w_PtCol = 0;
  int w_SlCol = 0;

  // Send flags set and the attribute state at its defaults; what DataInit and S_Init share.
  void ResetWriterState();

  // How the attribute commands (S_) and setters (A_) read their arguments: one rule each,
  // so that what is sent and what is stored never drift apart.
  int ColorArg(int col, int mode);
  int LtypeArg(int ltp, int mode);
  int WidArg(int wid) const;
  void MjsArgs(int& mjs, double& mw, double& mh, double& md, int& col, int mode);
  static int MbsArg(int mbs);
  const std::u16string& FontArg(const std::u16string& fnt) const;
  static int SColArg(int col);
  static int SColRGBArg(int r, int g, int b);

  void ParseTempLine(std::u16string_view line);

  // Appends a command line of a keyword and numbers, kept as numbers until written.
  void SendNumbers(std::u16string_view keyword, const double* v, int n);
  // Appends a line built by the writer: as numbers when it holds only those.
  template <class Line>
  void SendLine(const Line& l);
  std::u16string r_TokBuf;  // ParseTempLine's token characters, reused from line to line

  // Appends a new record of kind yn: selection-order entry, list growth, attribute stamp
  // (defined with the lists' growth rule, inside the library).
  template <class T>
  T& AppendEnt(int yn, std::vector<T>& list, int& count);
};

}  // namespace JwwGaibu
