// Round trip: read an exchange file, re-emit every entity, write the answer, read it back.
// The answer carries what the commands can carry; the comparison is over exactly that:
// - every attribute that an entity's commands send (a text sends no line type or width, a
//   solid no line type, only two solid kinds a width; the RGB colour of a solid only
//   matters when its colour number is 10);
// - attribute bits as the "z" lines send them: bit 8 beside bit 16 is not sent;
// - not the indicated-point numbers ("hhp" is never sent) and not block insertions, which
//   cannot be sent;
// - a dimension's attribute bits, read onto its line part or itself, must all come back;
// - S_EntAll sends polyline lines as single lines; S_EntAllp sends everything else first,
//   then the polylines by ascending number, which the reader numbers 1, 2, ... again.
// The drawings hold no degenerate geometry, which the entity commands drop by design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"
#include "util/platform.h"
#include "util/platform_testing.h"
#include "util/testing_files.h"

namespace JwwGaibu {
namespace {

namespace fs = std::filesystem;

std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}
std::string Utf8(const std::u16string& s) {
  return Platform::Utf16ToUtf8(s);
}

std::string Att(const TJwwEntAttr& a, bool ltp, bool wid) {
  std::string s =
      "g" + std::to_string(a.LGrp) + " y" + std::to_string(a.Lay) + " c" + std::to_string(a.Col);
  if (ltp) s += " t" + std::to_string(a.Ltp);
  if (wid) s += " w" + std::to_string(a.Wid);
  // "z5" stands for bit 16 and overrides "z4", so bit 8 beside bit 16 is never sent.
  const int z = (a.Attr & 16) != 0 ? a.Attr & ~8 : a.Attr;
  return s + " z" + std::to_string(z);
}

std::string Nums(std::initializer_list<double> vs) {
  std::string s;
  for (double v : vs) s += " " + Num(v);
  return s;
}

std::string Text(const TJwwEntText& t) {
  return " cc" + std::to_string(t.cc) + " cn" + std::to_string(t.cn) +
         Nums({t.mw, t.mh, t.md, t.x1, t.y1, t.x2, t.y2}) + " [" + Utf8(t.fo) + "] [" + Utf8(t.st) +
         "]";
}

std::string SolidColour(const TJwwEntAttr& a, int color) {
  return a.Col == 10 ? " rgb" + std::to_string(color) : std::string();
}

// What the exchange file carries of one entity; crv is the polyline number to show.
std::string Describe(const TJGdata& g, const TJwwEntNo& n, int crv) {
  const auto i = static_cast<std::size_t>(n.no);
  switch (n.yn) {
    case kEntLine: {
      const auto& e = g.EntLine[i];
      return "line " + Att(e.att, true, true) + " crv" + std::to_string(crv) +
             Nums({e.x1, e.y1, e.x2, e.y2});
    }
    case kEntCircle: {
      const auto& e = g.EntCirc[i];
      return "circle " + Att(e.att, true, true) + Nums({e.cx, e.cy, e.cr});
    }
    case kEntArc: {
      const auto& e = g.EntArc[i];
      return "arc " + Att(e.att, true, true) + Nums({e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka});
    }
    case kEntText: {
      const auto& e = g.EntText[i];
      return "text " + Att(e.att, false, false) + " no" + std::to_string(e.no) + Text(e);
    }
    case kEntPnt: {
      const auto& e = g.EntPnt[i];
      return "point " + Att(e.att, false, true) + Nums({e.px, e.py});
    }
    case kEntMark: {
      const auto& e = g.EntMark[i];
      return "mark " + Att(e.att, false, true) + Nums({e.px, e.py, e.bai, e.ang}) + " " +
             std::to_string(e.cod);
    }
    case kEntDim: {
      const auto& e = g.EntDim[i];
      TJwwEntAttr a = e.lin.att;
      a.LGrp = e.att.LGrp;
      a.Lay = e.att.Lay;
      a.Attr = e.att.Attr | e.lin.att.Attr;  // the file's bits, on whichever part they were read
      return "dim " + Att(a, true, true) + Nums({e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2}) +
             " text c" + std::to_string(e.txt.att.Col) + Text(e.txt);
    }
    case kEntBlk:
      return "block";
    case kEntSld2: {
      const auto& e = g.EntSld2[i];
      return "solid2 " + Att(e.att, false, true) + SolidColour(e.att, e.Color) +
             Nums({e.x1, e.y1, e.x2, e.y2});
    }
    case kEntSld3: {
      const auto& e = g.EntSld3[i];
      return "solid3 " + Att(e.att, false, false) + SolidColour(e.att, e.Color) +
             Nums({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3});
    }
    case kEntSld4: {
      const auto& e = g.EntSld4[i];
      return "solid4 " + Att(e.att, false, false) + SolidColour(e.att, e.Color) +
             Nums({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4});
    }
    case kEntSldC:
    case kEntSldE: {
      const bool e13 = n.yn == kEntSldE;
      const auto& e = e13 ? g.EntSldE[i] : g.EntSldC[i];
      return (e13 ? "solidE " : "solidC ") + Att(e.att, false, e13) + SolidColour(e.att, e.Color) +
             Nums({e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da}) + " " + std::to_string(e.fl);
    }
    case kEntSldO:
    case kEntSldG: {
      const bool g15 = n.yn == kEntSldG;
      const auto& e = g15 ? g.EntSldG[i] : g.EntSldO[i];
      return (g15 ? "solidG " : "solidO ") + Att(e.att, false, false) +
             SolidColour(e.att, e.Color) + Nums({e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri});
    }
    default:
      return "kind " + std::to_string(n.yn);
  }
}

int CrvOf(const TJGdata& g, const TJwwEntNo& n) {
  return n.yn == kEntLine ? g.EntLine[static_cast<std::size_t>(n.no)].CrvNo : 0;
}

// The model as read back: every entity in order, with its own polyline number.
std::vector<std::string> Actual(const TJGdata& g) {
  std::vector<std::string> out;
  for (int p = 0; p < g.EntN; ++p) {
    const TJwwEntNo& n = g.EntNo[static_cast<std::size_t>(p)];
    out.push_back(Describe(g, n, CrvOf(g, n)));
  }
  return out;
}

// What reading the answer must give for the original model.
std::vector<std::string> Expected(const TJGdata& g, bool polylines) {
  std::vector<std::string> out;
  std::map<int, std::vector<int>> held;  // polyline number -> positions
  for (int p = 0; p < g.EntN; ++p) {
    const TJwwEntNo& n = g.EntNo[static_cast<std::size_t>(p)];
    if (n.yn == kEntBlk) continue;
    if (polylines && CrvOf(g, n) > 0)
      held[CrvOf(g, n)].push_back(p);
    else
      out.push_back(Describe(g, n, 0));
  }
  int rank = 0;
  for (const auto& [crv, positions] : held) {
    ++rank;
    for (int p : positions) out.push_back(Describe(g, g.EntNo[static_cast<std::size_t>(p)], rank));
  }
  return out;
}

// ---- A generated exchange file with every kind --------------------------------------------

class Generator {
 public:
  explicit Generator(unsigned seed) : rnd_(seed) {}

  std::vector<std::u16string> File(int groups) {
    Add("file=C:\\jww\\test.jww");
    Add("hs 1 2 1 1 1 1 1 1 1 1 1 1 1 1 1 1");
    Add("hzs 420 297");
    std::string w = "hcw", h = "hch", d = "hcd", c = "hcc";
    for (int k = 1; k <= 10; ++k) {
      w += " " + Coord(1, 20);
      h += " " + Coord(1, 20);
      d += " " + Coord(0, 3);
      c += " " + std::to_string(Int(1, 9));
    }
    for (const auto& l : {w, h, d, c}) Add(l);
    if (Int(0, 1) == 1) Add("bz");
    Add("hn -100 -100 1000 800");
    if (Int(0, 3) != 0) Add("lw" + std::to_string(Int(0, 50)));
    for (int k = 0; k < groups; ++k) Group();
    return lines_;
  }

 private:
  std::mt19937 rnd_;
  std::vector<std::u16string> lines_;

  void Add(const std::string& utf8) { lines_.push_back(Platform::Utf8ToUtf16(utf8)); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd_); }
  // A short decimal, so that its text is exact.
  double Val(int lo, int hi) { return Int(lo * 4, hi * 4) / 4.0; }
  std::string Coord(int lo, int hi) { return Num(Val(lo, hi)); }
  std::string NonZero(int hi) {
    const double v = Val(1, hi);
    return Num(Int(0, 1) ? v : -v);
  }
  std::string Pt() { return Coord(-500, 500) + " " + Coord(-500, 500); }

  void AttributeLines() {
    static const char* const kHex = "0123456789ABCDEF";
    for (int n = Int(0, 3); n > 0; --n) {
      switch (Int(0, 10)) {
        case 0:
          Add(std::string("lg") + kHex[Int(0, 15)]);
          break;
        case 1:
          Add(std::string("ly") + kHex[Int(0, 15)]);
          break;
        case 2:
          Add("lc" + std::to_string(Int(0, 1) ? Int(1, 9) : Int(101, 116)));
          break;
        case 3:
          Add("lc10 " + std::to_string(Int(0, 16777215)));
          break;
        case 4:
          Add("lt" + std::to_string(Int(1, 9)));
          break;
        case 5:
          Add("lw" + std::to_string(Int(0, 100)));
          break;
        case 6:
          Add("cn" + std::to_string(Int(1, 10)));
          break;
        case 7:
          Add("cn0 " + Coord(1, 9) + " " + Coord(1, 9) + " " + Coord(0, 2) + " " +
              std::to_string(Int(1, 9)));
          break;
        case 8:
          Add("cc" + std::to_string(Int(0, 8)));
          break;
        case 9:
          Add(Int(0, 1) ? "cn\"$<ＭＳ 明朝>" : "cn\"$<Arial Narrow>");
          break;
        default:
          Add("pn" + std::to_string(Int(1, 9)));
          break;
      }
    }
  }

  void Marks() {
    if (Int(0, 4) == 0) Add("hhp" + std::to_string(Int(1, 9)));
    for (int n = Int(0, 2); n > 0; --n) Add("z" + std::to_string(Int(1, 5)));
  }

  std::string TextBody() {
    static const char* const kTexts[] = {
        "abc", " lead",  "trail ",     "日本語 テキスト", "a \"quoted\" b",
        "x=1", "１２３", "two  blanks"};
    return " \"" + std::string(kTexts[Int(0, 7)]);
  }
  std::string Vector() {
    return Int(0, 1) ? NonZero(30) + " 0" : Coord(-30, 30) + " " + NonZero(30);
  }

  void Group() {
    AttributeLines();
    Marks();
    const std::string p = Pt();
    const double x = Val(-500, 500), y = Val(-500, 500);
    const double a = Val(1, 50), b = Val(1, 50);
    switch (Int(0, 16)) {
      case 0:
        Add(Num(x) + " " + Num(y) + " " + Num(x + a) + " " + Num(Int(0, 1) ? y + b : y - b));
        break;
      case 1:
        Add("ci " + p + " " + Coord(1, 100));
        break;
      case 2: {
        static const char* const kFlat[] = {"1", "0.5", "2", "-1"};
        Add("ci " + p + " " + Coord(1, 100) + " " + Coord(0, 360) + " " + Coord(0, 360) + " " +
            kFlat[Int(0, 3)] + " " + Coord(-90, 90));
        break;
      }
      case 3: {
        static const char* const kKeys[] = {"ch", "cv", "cs", "cr", "co",
                                            "cp", "ct", "ck", "cz", "c2"};
        Add(std::string(kKeys[Int(0, 9)]) + " " + p + " " + Vector() + TextBody());
        break;
      }
      case 4:
        Add("pt " + p);
        break;
      case 5:
        Add("pt " + p + " " + NonZero(5) + " " + Coord(0, 360) + " " + std::to_string(Int(-7, 11)));
        break;
      case 6:
        Add("msg");
        Add(Num(x) + " " + Num(y) + " " + Num(x + a) + " " + Num(y - b));
        Add("cs " + Pt() + " " + Vector() + TextBody());
        break;
      case 7:
        Add("BL " + p + " block" + std::to_string(Int(0, 9)));
        break;
      case 8:
        Add("sl " + Num(x) + " " + Num(y) + " " + Num(x + a) + " " + Num(y + b));
        break;
      case 9:
        Add("sl " + Num(x) + " " + Num(y) + " " + Num(x + a) + " " + Num(y) + " " + Num(x) + " " +
            Num(y + b));
        break;
      case 10:
        Add("sl " + Num(x) + " " + Num(y) + " " + Num(x + a) + " " + Num(y) + " " + Num(x + a) +
            " " + Num(y + b) + " " + Num(x - a) + " " + Num(y + b));
        break;
      case 11: {
        static const int kCodes[] = {0, 5, 100, -1};
        Add("sc " + p + " " + Coord(1, 50) + " " + NonZero(2) + " " + Coord(0, 90) + " " +
            Coord(0, 360) + " " + Coord(0, 360) + " " + std::to_string(kCodes[Int(0, 3)]));
        break;
      }
      case 12:
        Add("se " + p + " " + Coord(1, 50) + " " + NonZero(2) + " " + Coord(0, 90) + " " +
            Coord(0, 360) + " " + Coord(0, 360) + " " + (Int(0, 1) ? "0" : "100"));
        break;
      case 13:
      case 14: {
        const double r = Val(10, 50);
        Add(std::string(Int(0, 1) ? "so " : "sg ") + p + " " + Num(r) + " " + NonZero(2) + " " +
            Coord(0, 90) + " " + Coord(0, 360) + " " + Coord(0, 360) + " " + Num(r - Val(1, 9)));
        break;
      }
      default: {  // a polyline; the reader ends it at "#" or at the next attribute line
        Add("pl");
        double px = x, py = y;
        for (int n = Int(1, 4); n > 0; --n) {
          Marks();
          const double qx = px + Val(1, 20), qy = py - Val(0, 20);
          Add(Num(px) + " " + Num(py) + " " + Num(qx) + " " + Num(qy));
          px = qx;
          py = qy;
        }
        if (Int(0, 1)) Add("#");
        break;
      }
    }
  }
};

// ---- The round trip ------------------------------------------------------------------------

class EmitRoundTrip : public ::testing::Test {
 protected:
  TestFiles::ScratchDir scratch{"t572_roundtrip"};
  const fs::path dir = scratch.path();

  std::u16string WriteLines(const std::vector<std::u16string>& lines, bool utf8) {
    const fs::path p = dir / "JWC_TEMP.TXT";
    const std::string bytes = Platform::EncodeLines(lines, static_cast<int>(lines.size()), utf8);
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.u16string();
  }

  // Reads fn, re-emits everything, writes the answer, reads it back and compares.
  void Check(const std::u16string& fn, bool polylines, const std::string& what) {
    TJGdata in;
    ASSERT_TRUE(in.OpenTempFile(fn)) << what;
    ASSERT_GT(in.EntN, 0) << what;
    in.S_Init();
    if (polylines)
      in.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    else
      in.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
    const std::u16string answer = (dir / "answer.txt").u16string();
    ASSERT_TRUE(in.SaveTempFile(answer)) << what;

    TJGdata back;
    back.Mojisyu = in.Mojisyu;  // the host's character kinds, which the answer does not repeat
    ASSERT_TRUE(back.OpenTempFile(answer)) << what;
    EXPECT_EQ(back.MojiCode, in.MojiCode) << what;
    EXPECT_EQ(back.Zusun, in.Zusun) << what;
    const auto want = Expected(in, polylines);
    const auto got = Actual(back);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < want.size(); ++k)
      ASSERT_EQ(got[k], want[k]) << what << ", entity " << k;
  }
};

TEST_F(EmitRoundTrip, GeneratedDrawingsOfEveryKind) {
  for (unsigned seed = 1; seed <= 24; ++seed) {
    Generator gen(seed);
    const auto lines = gen.File(150);
    const std::u16string fn = WriteLines(lines, seed % 2 == 0);
    for (bool polylines : {false, true})
      Check(fn, polylines,
            "seed " + std::to_string(seed) + (polylines ? " S_EntAllp" : " S_EntAll"));
    if (HasFatalFailure()) return;
  }
}

TEST_F(EmitRoundTrip, GeneratedDrawingsHoldEveryKind) {
  // Guards the generator: a round trip over drawings that miss a kind would prove little.
  std::vector<int> seen(16, 0);
  int polylines = 0;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    Generator gen(seed);
    TJGdata g;
    ASSERT_TRUE(g.OpenTempFile(WriteLines(gen.File(150), false)));
    for (int p = 0; p < g.EntN; ++p) ++seen[static_cast<std::size_t>(g.EntNo[p].yn)];
    for (int k = 0; k < g.EntLineN; ++k) polylines += g.EntLine[k].CrvNo > 0;
  }
  for (int kind = 1; kind <= 15; ++kind) EXPECT_GT(seen[static_cast<std::size_t>(kind)], 0) << kind;
  EXPECT_GT(polylines, 0);
}

// Blocks of a few bytes cut the file's lines and characters everywhere; the model read in
// them must be the one read in the usual megabyte blocks.
TEST_F(EmitRoundTrip, SmallBlocksReadTheSameModel) {
  auto header = [](const TJGdata& g) {
    std::string s = Utf8(g.ZumenFile) + "|" + Utf8(g.CurFont) + "|" + std::to_string(g.CurCol) +
                    "|" + std::to_string(g.IPointN) + "|" + std::to_string(g.MojiCode);
    for (const auto& n : g.LGrpName) s += "|" + Utf8(n);
    for (const auto& n : g.LayName) s += "|" + Utf8(n);
    return s;
  };
  for (unsigned seed = 1; seed <= 6; ++seed) {
    Generator gen(seed);
    auto lines = gen.File(40);
    lines.push_back(u"lgn\u58c1\u3000\u5916 \uFF71");
    lines.push_back(u"lyn" + std::u16string(3000, u'\u58c1'));  // longer than the blocks
    const std::u16string fn = WriteLines(lines, seed % 2 == 0);
    TJGdata whole;
    ASSERT_TRUE(whole.OpenTempFile(fn));
    for (const std::size_t block : {1, 2, 3, 7, 500}) {
      Platform::Testing::ScopedTextBlockBytes small(block);
      TJGdata g;
      ASSERT_TRUE(g.OpenTempFile(fn));
      const std::string what =
          "seed " + std::to_string(seed) + ", blocks of " + std::to_string(block);
      EXPECT_EQ(header(g), header(whole)) << what;
      EXPECT_EQ(Actual(g), Actual(whole)) << what;
    }
  }
}

TEST_F(EmitRoundTrip, ExampleExchangeFiles) {
  const fs::path examples = fs::path(__FILE__).parent_path().parent_path() / "examples";
  std::vector<fs::path> files;
  if (fs::is_directory(examples))
    for (const auto& e : fs::directory_iterator(examples))
      if (e.path().extension() == ".txt") files.push_back(e.path());
  if (files.empty()) GTEST_SKIP() << "no example exchange files in " << examples;
  std::sort(files.begin(), files.end());
  for (const auto& f : files)
    for (bool polylines : {false, true}) Check(f.u16string(), polylines, f.filename().string());
}

}  // namespace
}  // namespace JwwGaibu
