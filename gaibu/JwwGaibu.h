// Unit JwwGaibu: the model of what the host CAD passes in the exchange file, its reader,
// the drawing-command writer, re-emission of stored entities and editing of the model.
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

namespace JwwGaibu {

struct TJwwIndPoint {
  bool flg;
  double x, y;
  int sta;  // suffix of the "hp" line: 0 none, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

struct TJwwEntNo {
  int yn;  // kind code, 1..15
  int no;  // index in the kind's list
};

struct TJwwEntAttr {
  int IPNo, LGrp, Lay, Col, Ltp, Wid, Attr;
};

struct TJwwEntLine {
  TJwwEntAttr att;
  int CrvNo;
  double x1, y1, x2, y2;
};

struct TJwwEntCircle {
  TJwwEntAttr att;
  double cx, cy, cr;
};

struct TJwwEntArc {
  TJwwEntAttr att;
  double cx, cy, cr, sa, ea, he, ka;
};

struct TJwwEntText {
  TJwwEntAttr att;
  int no, cc, cn;
  double mw, mh, md;
  double x1, y1, x2, y2;
  std::u16string fo, st;
};

struct TJwwEntPnt {
  TJwwEntAttr att;
  double px, py;
};

struct TJwwEntMark {
  TJwwEntAttr att;
  double px, py, bai, ang;
  int cod;
};

struct TJwwEntDim {
  TJwwEntAttr att;
  TJwwEntLine lin;
  TJwwEntText txt;
};

struct TJwwEntBlk {
  TJwwEntAttr att;
  double px, py;
  std::u16string nam;
};

struct TJwwEntSld2 {
  TJwwEntAttr att;
  int Color;
  double x1, y1, x2, y2;
};

struct TJwwEntSld3 {
  TJwwEntAttr att;
  int Color;
  double x1, y1, x2, y2, x3, y3;
};

struct TJwwEntSld4 {
  TJwwEntAttr att;
  int Color;
  double x1, y1, x2, y2, x3, y3, x4, y4;
};

struct TJwwEntSldC {
  TJwwEntAttr att;
  int Color;
  double cx, cy, cr, he, ka, sa, da;
  int fl;
};

struct TJwwEntSldD {
  TJwwEntAttr att;
  int Color;
  double cx, cy, cr, he, ka, sa, da, ri;
};

struct TJwwPLine {
  double x1, y1, x2, y2;
};

// One entry of the character-kind table.
struct TJwwMojisyu {
  double W, H, D;
  int C;
};

// Kind codes of the selection-order list.
enum : int {
  kEntLine = 1,
  kEntCircle = 2,
  kEntArc = 3,
  kEntText = 4,
  kEntPnt = 5,
  kEntMark = 6,
  kEntDim = 7,
  kEntBlk = 8,
  kEntSld2 = 9,
  kEntSld3 = 10,
  kEntSld4 = 11,
  kEntSldC = 12,
  kEntSldE = 13,
  kEntSldO = 14,
  kEntSldG = 15
};

// The command buffer's lines (the type of t_Mem): read like a list of texts, stored
// compactly. A million drawing commands would otherwise be a million heap strings of
// formatted numbers; a line of a keyword and numbers keeps the numbers (formatted when
// the line is read or written) and any other line its code units, narrow where they fit.
// size() is the list's length; slots never set read as empty lines.
class TMemLines {
 public:
  TMemLines();
  ~TMemLines();
  TMemLines(const TMemLines& o);
  TMemLines(TMemLines&& o) noexcept;
  TMemLines& operator=(const TMemLines& o);
  TMemLines& operator=(TMemLines&& o) noexcept;
  void swap(TMemLines& o) noexcept;

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return std::max(size_, reserved_); }
  bool empty() const { return size_ == 0; }
  void reserve(std::size_t n) { reserved_ = std::max(reserved_, n); }
  void resize(std::size_t n);  // new slots read as empty lines
  void clear() { resize(0); }

  // The line at slot i (const: a copy, not a place to assign to).
  const std::u16string operator[](std::size_t i) const;
  // Appends the line at slot i to out.
  void AppendTo(std::size_t i, std::u16string& out) const;
  // Appends the line at slot i to out as bytes when it is ASCII throughout and known to
  // be so without reading it (a line of numbers, say); false, appending nothing, else.
  bool AppendAsciiTo(std::size_t i, std::string& out) const;
  friend bool operator==(const TMemLines& a, const TMemLines& b);

  // Slot i (below size()) becomes the text line.
  void Set(std::size_t i, std::u16string_view line);
  // Slot i becomes the keyword followed by the numbers in the writer's format, each
  // after a blank (none before the first when the keyword is empty).
  void SetNumbers(std::size_t i, std::u16string_view keyword, const double* v, int n);

  // Random-access iteration over the lines (each read as operator[] reads it).
  class const_iterator;
  const_iterator begin() const;
  const_iterator end() const;

 private:
  struct Store;                   // the records, in slabs (inside the library)
  std::unique_ptr<Store> store_;  // none until a line is set
  std::size_t size_ = 0, reserved_ = 0;
};

class TMemLines::const_iterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = std::u16string;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = const std::u16string;

  const_iterator() = default;
  const_iterator(const TMemLines* l, std::size_t i) : l_(l), i_(i) {}
  reference operator*() const { return (*l_)[i_]; }
  reference operator[](difference_type k) const { return (*l_)[i_ + k]; }
  const_iterator& operator++() { return ++i_, *this; }
  const_iterator operator++(int) { return const_iterator(l_, i_++); }
  const_iterator& operator--() { return --i_, *this; }
  const_iterator operator--(int) { return const_iterator(l_, i_--); }
  const_iterator& operator+=(difference_type k) { return i_ += k, *this; }
  const_iterator& operator-=(difference_type k) { return i_ -= k, *this; }
  friend const_iterator operator+(const_iterator a, difference_type k) { return a += k; }
  friend const_iterator operator+(difference_type k, const_iterator a) { return a += k; }
  friend const_iterator operator-(const_iterator a, difference_type k) { return a -= k; }
  friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
    return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
  }
  friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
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

class TJGdata {
 public:
  TJGdata();
  virtual ~TJGdata();
  TJGdata(const TJGdata&) = delete;
  TJGdata& operator=(const TJGdata&) = delete;

  // ---- Model ----------------------------------------------------------------------
  void DataInit();
  void DataFree();
  void SetEntNo(int a_yn, int a_no);
  void SetEntAttr(TJwwEntAttr& at);

  // ---- Reader ---------------------------------------------------------------------
  // True when the file was there and read.
  bool OpenTempFile(const std::u16string& fn);
  // The same for the bytes of an exchange file already in memory.
  bool ReadTempText(std::string_view bytes);

  // ---- Command buffer and file ----------------------------------------------------
  void SendMem(const std::u16string& s);
  void SendMem(std::u16string&& s);
  void StopJwwGaibu();
  void S_Init();
  void S_Comment(const std::u16string& s);
  void S_Area();
  // True only when the whole file was written.
  bool SaveTempFile(const std::u16string& fn);

  // ---- Attribute commands ---------------------------------------------------------
  void S_LGrp(int lgrp);
  void S_Lay(int lay);
  void S_Col(int col, int mode);
  void S_Ltp(int ltp, int mode);
  void S_Wid(int wid);
  void S_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  void S_Mbs(int mbs);
  void S_Font(const std::u16string& fnt);
  void S_PCol(int col, int mode);
  void S_SCol(int col);
  void S_SColRGB(int r, int g, int b);
  void S_Attr(int att);
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  void S_Attr(int at1, int at2, int at3, int at4, int at5);
  int GetColorItems(int col);
  int GetLtypeItems(int ltp);

  // ---- Entity commands ------------------------------------------------------------
  void S_Line(double x1, double y1, double x2, double y2);
  void S_PLineStart();
  void S_PLineEnd();
  void S_PLineSet(double px1, double py1, double px2, double py2);
  void S_PLine();
  void S_PLineReset();
  void S_Ten(double x, double y);
  void S_Mark(double x, double y, double bai, double ang, int cod);
  void S_Circle(double x, double y, double r);
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  void S_Text(int no, double x1, double y1, double x2, double y2, const std::u16string& m);
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void S_Solid2(double x1, double y1, double x2, double y2);
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);

  // ---- Re-emitting stored entities ------------------------------------------------
  void S_EntLine(int i, int a1, int a2, int a3, int a4, int a5);
  void S_EntLine(int i, int j, int& cn, int a1, int a2, int a3, int a4, int a5);
  void S_EntCircle(int i, int a1, int a2, int a3, int a4, int a5);
  void S_EntArc(int i, int a1, int a2, int a3, int a4, int a5);
  void S_EntTen(int i, int a1, int a2, int a3, int a5);
  void S_EntMark(int i, int a1, int a2, int a3, int a5);
  void S_EntText(int i, int a1, int a2, int a3, int a4);
  void S_EntDim(int i, int a1, int a2, int a3, int a4, int a5, int a6, int a7);
  void S_EntSolid2(int i, int a1, int a2, int a3, int a4, int a5);
  void S_EntSolid3(int i, int a1, int a2, int a3, int a4);
  void S_EntSolid4(int i, int a1, int a2, int a3, int a4);
  void S_EntSolidC(int i, int a1, int a2, int a3, int a4);
  void S_EntSolidD(int i, int a1, int a2, int a3, int a4, int a5);
  void S_EntSolidO(int i, int a1, int a2, int a3, int a4);
  void S_EntSolidG(int i, int a1, int a2, int a3, int a4);
  void S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
  void S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);

  // ---- Attribute state for added entities -----------------------------------------
  void A_LGrp(int lgrp);
  void A_Lay(int lay);
  void A_Col(int col, int mode);
  void A_Ltp(int ltp, int mode);
  void A_Wid(int wid);
  void A_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  void A_Mbs(int mbs);
  void A_Font(const std::u16string& fnt);
  void A_PCol(int col, int mode);
  void A_SCol(int col);
  void A_SColRGB(int r, int g, int b);
  void A_Attr(int att);
  int GetColorDisp(int col);
  void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);

  // ---- Adding entities (current attribute state, or an explicit record) ------------
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  void A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Ten(double ax, double ay);
  void A_Ten(const TJwwEntAttr& at, double ax, double ay);
  void A_Mark(double ax, double ay, double abai, double aang, int acod);
  void A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang, int acod);
  void A_Circle(double ax, double ay, double ar);
  void A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar);
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
             double ah, double aka);
  void A_Text(int ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am);
  void A_Text(const TJwwEntAttr& at, int ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
             double ty1, double tx2, double ty2, const std::u16string& m);
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                double ay4);
  void A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3, double ax4, double ay4);
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  void A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  void A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);

  // ---- Public fields --------------------------------------------------------------
  bool MojiCode = false;
  double Jikukaku = 0.0;
  std::u16string ZumenFile;
  std::array<double, 16> LGrpScale{};
  double ZumenXsize = 0.0, ZumenYsize = 0.0;
  std::array<TJwwMojisyu, 11> Mojisyu{};  // entries 1..10; entry 0 unused
  std::array<int, 356> RGB{};
  bool Zusun = false;
  double AreaX1 = 0.0, AreaY1 = 0.0, AreaX2 = 0.0, AreaY2 = 0.0;
  int CurLGrp = 0, CurLay = 0;
  int CurCol = 0, CurLtp = 0, CurWid = 0;
  int CurMjs = 0;
  double CurMjsW = 0.0, CurMjsH = 0.0, CurMjsD = 0.0;
  int CurMjsC = 0;
  std::u16string CurFont;
  std::vector<TJwwIndPoint> IPoints;  // length 100 after DataInit
  int IPointN = 0;
  bool WidF = false;
  std::vector<int> LGrpStat;             // 16
  std::vector<std::u16string> LGrpName;  // 16
  std::vector<int> LayStat;              // 256, index group * 16 + layer
  std::vector<std::u16string> LayName;   // 256

  int EntN = 0;
  std::vector<TJwwEntNo> EntNo;
  int EntLineN = 0;
  std::vector<TJwwEntLine> EntLine;
  TJwwEntLine EntSunLine{};
  int EntCircN = 0;
  std::vector<TJwwEntCircle> EntCirc;
  int EntArcN = 0;
  std::vector<TJwwEntArc> EntArc;
  int EntTextN = 0;
  std::vector<TJwwEntText> EntText;
  int EntPntN = 0;
  std::vector<TJwwEntPnt> EntPnt;
  int EntMarkN = 0;
  std::vector<TJwwEntMark> EntMark;
  int EntDimN = 0;
  std::vector<TJwwEntDim> EntDim;
  int EntBlkN = 0;
  std::vector<TJwwEntBlk> EntBlk;
  int EntSld2N = 0;
  std::vector<TJwwEntSld2> EntSld2;
  int EntSld3N = 0;
  std::vector<TJwwEntSld3> EntSld3;
  int EntSld4N = 0;
  std::vector<TJwwEntSld4> EntSld4;
  int EntSldCN = 0;
  std::vector<TJwwEntSldC> EntSldC;
  int EntSldEN = 0;
  std::vector<TJwwEntSldC> EntSldE;
  int EntSldON = 0;
  std::vector<TJwwEntSldD> EntSldO;
  int EntSldGN = 0;
  std::vector<TJwwEntSldD> EntSldG;
  int t_MemN = 0;
  TMemLines t_Mem;
  int t_PLineN = 0;
  std::vector<TJwwPLine> t_PLine;
  int aCol = 0, aSCol = 0;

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
