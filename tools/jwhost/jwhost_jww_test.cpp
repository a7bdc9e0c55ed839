// jwhost on .jww drawings, as separate programs the way a user runs them: convert and render
// of drawings of every data version that matters and of the host's own (when the corpus is
// there), the host loop of the example transform on a drawing, and a broken drawing.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "gaibu/JwwGaibu.h"
#include "jww/JwwFile_testdocs.h"
#include "tools/jwhost/jwhost_jww.h"
#include "tools/jwhost/jwhost_testing.h"
#include "util/platform.h"

namespace {

namespace fs = std::filesystem;
using jwhost::testing::Q;
using jwhost::testing::ReadAll;
using jwhost::testing::Script;
using jwhost::testing::Sh;

class JwwJwhost : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("jwhost-jww-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path Drawing(int version, bool unicode) {
    const fs::path p = dir / ("v" + std::to_string(version) + (unicode ? "u" : "a") + ".jww");
    std::ofstream(p, std::ios::binary) << JwwFile::testing::Write(JwwFile::testing::EveryClass(version), unicode);
    return p;
  }
  // A drawing of lines, circles and texts: no insertion, which the example refuses.
  static JwwFile::Document WithoutInsertions() {
    JwwFile::Document doc = JwwFile::testing::EveryClass(600);
    doc.entities.insertions.clear();
    std::erase_if(doc.entities.refs, [](auto r) { return r.kind == JwwFile::Kind::Insertion; });
    return doc;
  }
  // #g0: the current group (0) was selected and redrawn in blue; group 1's circle stays.
  static void ExpectRecoloured(const fs::path& after, const JwwFile::Document& doc) {
    JwwGaibu::TJGdata g;
    ASSERT_TRUE(g.OpenTempFile(after.u16string()));
    EXPECT_EQ(static_cast<std::size_t>(g.EntN), doc.entities.size());
    ASSERT_EQ(g.EntCircN, 1);
    EXPECT_EQ(g.EntCirc[0].att.Col, 3);
    for (int i = 0; i < g.EntLineN; ++i) EXPECT_EQ(g.EntLine[i].att.Col, 6);
  }
  int Jwhost(const std::string& args) {
    return Sh(std::string(JWHOST_EXE) + " " + args + " >>" + Q(dir / "out.txt") + " 2>>" + Q(dir / "err.txt"));
  }
};

TEST_F(JwwJwhost, ConvertAndRenderEveryVersion) {
  for (const int version : {351, 420, 600, 700}) {
    for (const bool unicode : {false, true}) {
      const fs::path jww = Drawing(version, unicode), full = dir / "full.txt", svg = dir / "d.svg";
      ASSERT_EQ(Jwhost("convert " + Q(jww) + " -o " + Q(full)), 0) << ReadAll(dir / "err.txt");
      JwwGaibu::TJGdata g;
      ASSERT_TRUE(g.OpenTempFile(full.u16string()));
      const auto doc = JwwFile::testing::EveryClass(version);
      EXPECT_EQ(static_cast<std::size_t>(g.EntN), doc.entities.size()) << version;
      EXPECT_EQ(g.EntBlkN, 1);
      ASSERT_EQ(Jwhost("render " + Q(jww) + " -o " + Q(svg)), 0) << ReadAll(dir / "err.txt");
      const std::string s = ReadAll(svg);
      EXPECT_NE(s.find("width=\"1587.00\""), std::string::npos);  // an A3 sheet at 96 dpi
      EXPECT_NE(s.find("1 block"), std::string::npos);
      EXPECT_NE(s.find("class=\"text"), std::string::npos);
    }
  }
  EXPECT_NE(ReadAll(dir / "err.txt").find("read all"), std::string::npos);
}

TEST_F(JwwJwhost, TheHostsOwnDrawings) {
  const char* env = std::getenv("T572_JWW_CORPUS");
  const fs::path corpus = env ? env : JWW_CORPUS_DIR;
  for (const char* name : {"non_block.jww", "2blocks.jww"}) {
    const fs::path jww = corpus / name;
    if (!fs::exists(jww)) GTEST_SKIP() << "corpus drawing " << name << " not there";
    const fs::path full = dir / "full.txt";
    ASSERT_EQ(Jwhost("convert " + Q(jww) + " -o " + Q(full)), 0) << ReadAll(dir / "err.txt");
    ASSERT_EQ(Jwhost("render " + Q(jww) + " -o " + Q(dir / "d.svg")), 0);
    JwwGaibu::TJGdata g;
    ASSERT_TRUE(g.OpenTempFile(full.u16string()));
    EXPECT_EQ(g.EntN, std::string(name) == "2blocks.jww" ? 2 : 6);
    // The whole drawing: the blocks drawn with their contents.
    const bool blocks = std::string(name) == "2blocks.jww";
    EXPECT_NE(ReadAll(dir / "d.svg").find(blocks ? "passed: 2 blocks, 2 circles, 2 lines"
                                                 : "passed: 2 circles, 4 lines"),
              std::string::npos);
  }
  const std::string err = ReadAll(dir / "err.txt");
  EXPECT_NE(err.find("read all 17858 bytes"), std::string::npos) << err;
  EXPECT_NE(err.find("read all 18071 bytes"), std::string::npos) << err;
  EXPECT_NE(err.find("left out 6 setting texts"), std::string::npos) << err;
}

TEST_F(JwwJwhost, TheExampleTransformOnADrawing) {
  // The host's two halves around the example transform, on a drawing of lines, circles and
  // texts (no insertion, which the example refuses).
  const JwwFile::Document doc = WithoutInsertions();
  const fs::path jww = dir / "drawing.jww", run = dir / "run";
  std::ofstream(jww, std::ios::binary) << JwwFile::testing::Write(doc, false);
  fs::create_directories(run);
  const std::string bat = Q(RECOLOUR_BAT_FILE);
  ASSERT_EQ(Jwhost("host-write --bat " + bat + " " + Q(jww) + " -o " + Q(run / "JWC_TEMP.TXT")), 0)
      << ReadAll(dir / "err.txt");
  fs::copy_file(RECOLOUR_EXE, run / fs::path(RECOLOUR_EXE).filename());
  ASSERT_EQ(Sh(Q(run / fs::path(RECOLOUR_EXE).filename())), 0);
  const fs::path after = dir / "after.txt";
  ASSERT_EQ(Jwhost("host-read --bat " + bat + " " + Q(jww) + " " + Q(run / "JWC_TEMP.TXT") + " -o " + Q(after)),
            0)
      << ReadAll(dir / "err.txt");
  ExpectRecoloured(after, doc);
}

// play on a drawing: a range around everything redraws what the host's two halves do
// above; a range around nothing runs nothing and leaves the drawing as it was.
TEST_F(JwwJwhost, PlayTakesARangeOnADrawing) {
  const JwwFile::Document doc = WithoutInsertions();
  const fs::path jww = dir / "drawing.jww", run = dir / "run";
  std::ofstream(jww, std::ios::binary) << JwwFile::testing::Write(doc, false);
  fs::create_directories(run);
  fs::copy_file(RECOLOUR_BAT_FILE, run / "recolour.bat");
  const fs::path exe = run / fs::path(RECOLOUR_EXE).filename();
  fs::copy_file(RECOLOUR_EXE, exe);
  const fs::path after = dir / "after.txt", unchanged = dir / "unchanged.txt";
  auto play = [&](const std::string& range, const fs::path& out) {
    return Jwhost("play --bat " + Q(run / "recolour.bat") + " " + Q(jww) + " -o " + Q(out) +
                  " --range " + range + " --exec " + Q(exe));
  };
  ASSERT_EQ(play("-1e6,-1e6,1e6,1e6", after), 0) << ReadAll(dir / "err.txt");
  ExpectRecoloured(after, doc);

  ASSERT_EQ(play("1e6,1e6,2e6,2e6", unchanged), 0) << ReadAll(dir / "err.txt");
  EXPECT_NE(ReadAll(dir / "out.txt").find("nothing is selected"), std::string::npos);
  ASSERT_EQ(Jwhost("convert " + Q(jww) + " -o " + Q(dir / "converted.txt")), 0);
  EXPECT_EQ(ReadAll(unchanged), ReadAll(dir / "converted.txt"));
}

// run tries t572 on one of the host's own drawings in one command: its batch file, the
// drawing and a range. The corpus drawing holds a square of four lines and two circles.
TEST_F(JwwJwhost, RunTakesARangeOnTheHostsDrawing) {
  const char* env = std::getenv("T572_JWW_CORPUS");
  const fs::path jww = fs::path(env ? env : JWW_CORPUS_DIR) / "non_block.jww";
  if (!fs::exists(jww)) GTEST_SKIP() << "corpus drawing non_block.jww not there";
  struct Circle {
    double x, y, r;
  };
  const Circle c1{1014.80446927374, 161.312849162011, 1962.07192265586};
  const Circle c2{4525.55865921788, -2795.11173184358, 1587.53400349703};
  const struct {
    const char* range;
    const char* says;  // part of what run prints
    int lines;         // lines drawn; -1: the dialog is not shown, nothing is written
  } cases[] = {
      {"-1000,-4400,6200,2200", "draws 2 line(s)", 2},  // both circles: two lines join them
      {"-1000,-1900,3000,2200", "draws 0 line(s)", 0},  // one circle: nothing to join
      {"1e6,1e6,2e6,2e6", "nothing is selected", -1},
  };
  int k = 0;
  for (const auto& c : cases) {
    const fs::path run = dir / ("run" + std::to_string(++k));
    fs::remove(dir / "out.txt");
    ASSERT_EQ(Jwhost("run " + Q(run) + " --bat " + Q(T572_BAT_FILE) + " --input " + Q(jww) +
                     " --range " + c.range + " --two --dst 1"),
              0)
        << c.range << ": " << ReadAll(dir / "err.txt");
    EXPECT_NE(ReadAll(dir / "out.txt").find(c.says), std::string::npos)
        << c.range << ": " << ReadAll(dir / "out.txt");
    if (c.lines < 0) {
      EXPECT_FALSE(fs::exists(run / "JWC_TEMP.TXT")) << c.range;
      continue;
    }
    JwwGaibu::TJGdata g;
    ASSERT_TRUE(g.OpenTempFile((run / "JWC_TEMP.TXT").u16string())) << c.range;
    ASSERT_EQ(g.EntLineN, c.lines) << c.range;
    // Each line runs from the first circle's outline to the second's.
    for (int i = 0; i < g.EntLineN; ++i) {
      const auto& l = g.EntLine[i];
      EXPECT_NEAR(std::hypot(l.x1 - c1.x, l.y1 - c1.y), c1.r, 1e-6) << c.range;
      EXPECT_NEAR(std::hypot(l.x2 - c2.x, l.y2 - c2.y), c2.r, 1e-6) << c.range;
    }
  }
}

TEST_F(JwwJwhost, ABrokenDrawingSaysWhere) {
  std::string bytes = JwwFile::testing::Write(JwwFile::testing::EveryClass(700), true);
  bytes.resize(bytes.size() - 30);
  const fs::path jww = dir / "cut.jww";
  std::ofstream(jww, std::ios::binary) << bytes;
  EXPECT_EQ(Jwhost("convert " + Q(jww) + " -o " + Q(dir / "x.txt")), 1);
  EXPECT_EQ(Jwhost("render " + Q(jww) + " -o " + Q(dir / "x.svg")), 1);
  const std::string err = ReadAll(dir / "err.txt");
  EXPECT_NE(err.find("cut.jww: offset "), std::string::npos) << err;
  EXPECT_NE(err.find("expected"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "x.txt"));
  EXPECT_EQ(Jwhost("convert " + Q(dir / "none.jww") + " -o " + Q(dir / "x.txt")), 1);
  EXPECT_NE(ReadAll(dir / "err.txt").find("none.jww: expected a .jww file; there is no file"),
            std::string::npos);
}

// What convert says and its exit status: a folder or an empty file is no drawing; a drawing
// with numbers that are not finite is written without those entities, each named by its
// offset, and the status says it is not whole.
TEST_F(JwwJwhost, ConvertSaysWhatItCouldNotConvert) {
  JwwFile::Document doc = JwwFile::testing::EveryClass(700);
  doc.entities.lines[0].x1 = std::nan("");
  doc.entities.arcs[0].r = 1e307;  // overflows at 1:200
  const fs::path bad = dir / "damaged.jww";
  std::ofstream(bad, std::ios::binary) << JwwFile::testing::Write(doc, true);
  fs::create_directory(dir / "folder.jww");
  std::ofstream(dir / "empty.jww").close();
  struct Row {
    fs::path in;
    int status;
    std::vector<std::string> says;
    bool written;
  };
  const std::vector<Row> rows = {
      {dir / "folder.jww", 1, {"folder.jww: expected a .jww file; this is a folder"}, false},
      {dir / "empty.jww", 1, {"empty.jww: expected a .jww drawing; the file is empty"}, false},
      {bad, 1, {"left out the entity at offset ", "left out 2 entities in all"}, true},
      {Drawing(700, true), 0, {"passed"}, true},
  };
  for (const Row& r : rows) {
    fs::remove(dir / "err.txt");
    fs::remove(dir / "x.txt");
    EXPECT_EQ(Jwhost("convert " + Q(r.in) + " -o " + Q(dir / "x.txt")), r.status) << r.in;
    const std::string err = ReadAll(dir / "err.txt");
    for (const std::string& s : r.says) EXPECT_NE(err.find(s), std::string::npos) << r.in << ": " << err;
    EXPECT_EQ(fs::exists(dir / "x.txt"), r.written) << r.in;
    if (!r.written) continue;
    std::string text = ReadAll(dir / "x.txt");
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(text.find("nan"), std::string::npos) << r.in;
    EXPECT_EQ(text.find("inf"), std::string::npos) << r.in;
  }
}

// Each entity of an exchange file as a line of text: kind, layer, pen and its numbers to nine
// digits (a .jww stores paper millimetres, the exchange file drawing units: a division
// and a multiplication by the scale may differ in the last bits).
std::vector<std::string> EntitiesOf(const fs::path& file) {
  JwwGaibu::TJGdata g;
  EXPECT_TRUE(g.OpenTempFile(file.u16string())) << file;
  std::vector<std::string> out;
  auto row = [&](const JwwGaibu::TJwwEntAttr& a, std::initializer_list<double> v, int yn) {
    std::string s = std::to_string(yn) + ": " + std::to_string(a.LGrp) + "-" +
                    std::to_string(a.Lay) + " " + std::to_string(a.Col) + "/" +
                    std::to_string(a.Ltp) + "/" + std::to_string(a.Wid) + " z" +
                    std::to_string(a.Attr);
    for (const double x : v) {
      char b[32];
      std::snprintf(b, sizeof b, " %.9g", std::fabs(x) < 1e-9 ? 0.0 : x);
      s += b;
    }
    out.push_back(s);
  };
  for (int i = 0; i < g.EntN; ++i) {
    const auto n = g.EntNo[i];
    switch (n.yn) {
      case JwwGaibu::kEntLine: {
        const auto& e = g.EntLine[n.no];
        row(e.att, {e.x1, e.y1, e.x2, e.y2, double(e.CrvNo)}, n.yn);
        break;
      }
      case JwwGaibu::kEntCircle: {
        const auto& e = g.EntCirc[n.no];
        row(e.att, {e.cx, e.cy, e.cr}, n.yn);
        break;
      }
      case JwwGaibu::kEntArc: {
        const auto& e = g.EntArc[n.no];
        row(e.att, {e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka}, n.yn);
        break;
      }
      case JwwGaibu::kEntText: {
        const auto& e = g.EntText[n.no];
        row(e.att, {e.x1, e.y1, e.x2, e.y2, e.mw, e.mh, e.md, double(e.cn), double(e.cc)}, n.yn);
        out.back() += " " + Platform::Utf16ToUtf8(e.fo + u"|" + e.st);
        break;
      }
      case JwwGaibu::kEntPnt: {
        const auto& e = g.EntPnt[n.no];
        row(e.att, {e.px, e.py}, n.yn);
        break;
      }
      case JwwGaibu::kEntMark: {
        const auto& e = g.EntMark[n.no];
        row(e.att, {e.px, e.py, e.bai, e.ang, double(e.cod)}, n.yn);
        break;
      }
      case JwwGaibu::kEntDim: {
        const auto& e = g.EntDim[n.no];
        row(e.att, {e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2},
            n.yn);
        out.back() += " " + Platform::Utf16ToUtf8(e.txt.st);
        break;
      }
      case JwwGaibu::kEntBlk: {
        const auto& e = g.EntBlk[n.no];
        row(e.att, {e.px, e.py}, n.yn);
        out.back() += " " + Platform::Utf16ToUtf8(e.nam);
        break;
      }
      case JwwGaibu::kEntSld2: {
        const auto& e = g.EntSld2[n.no];
        row(e.att, {e.x1, e.y1, e.x2, e.y2, double(e.Color)}, n.yn);
        break;
      }
      case JwwGaibu::kEntSld3: {
        const auto& e = g.EntSld3[n.no];
        row(e.att, {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, double(e.Color)}, n.yn);
        break;
      }
      case JwwGaibu::kEntSld4: {
        const auto& e = g.EntSld4[n.no];
        row(e.att, {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4, double(e.Color)}, n.yn);
        break;
      }
      default:
        row({}, {}, n.yn);
        break;
    }
  }
  return out;
}

// The drawing after as a .jww: the corpus drawing played with a range around one circle
// (the recolour example erases what it took and redraws it in colour 6 on the current
// layer). The untouched entities keep their bytes, in order; convert of the .jww gives what
// the exchange file output of the same run holds.
TEST_F(JwwJwhost, PlayWritesTheDrawingAfterAsAJww) {
  const char* env = std::getenv("T572_JWW_CORPUS");
  const fs::path jww = fs::path(env ? env : JWW_CORPUS_DIR) / "non_block.jww";
  if (!fs::exists(jww)) GTEST_SKIP() << "corpus drawing non_block.jww not there";
  const fs::path run = dir / "run";
  fs::create_directories(run);
  fs::copy_file(RECOLOUR_BAT_FILE, run / "recolour.bat");
  const fs::path exe = run / fs::path(RECOLOUR_EXE).filename();
  fs::copy_file(RECOLOUR_EXE, exe);
  const std::string before = ReadAll(jww);
  auto play = [&](const std::string& range, const fs::path& out) {
    return Jwhost("play --bat " + Q(run / "recolour.bat") + " " + Q(jww) + " -o " + Q(out) +
                  " --range " + range + " --exec " + Q(exe));
  };
  const fs::path afterJww = dir / "after.jww", afterTxt = dir / "after.txt";
  ASSERT_EQ(play("-1000,-1900,3000,2200", afterJww), 0) << ReadAll(dir / "err.txt");
  ASSERT_EQ(play("-1000,-1900,3000,2200", afterTxt), 0) << ReadAll(dir / "err.txt");
  EXPECT_EQ(ReadAll(jww), before);

  JwwFile::Document in, out;
  JwwFile::ReadError e;
  ASSERT_TRUE(JwwFile::ReadFile(jww, in, e)) << e.Text();
  ASSERT_TRUE(JwwFile::ReadFile(afterJww, out, e)) << e.Text();
  auto body = [](const JwwFile::Document& d, const JwwFile::EntityList::Ref& r) {
    return std::string(d.source.bytes.substr(r.at, r.size));
  };
  // The untouched entities lead, in order and with the bytes they had; what the answer drew
  // follows, recoloured; as many as were erased.
  std::size_t kept = 0;
  for (const auto& r : in.entities.refs)
    if (kept < out.entities.size() && body(out, out.entities.refs[kept]) == body(in, r)) ++kept;
  const std::size_t erased = in.entities.size() - kept;
  EXPECT_GT(erased, 0u);
  ASSERT_EQ(out.entities.size(), kept + erased);
  JwwFile::EntityList drawn = out.entities;
  drawn.refs.erase(drawn.refs.begin(), drawn.refs.begin() + static_cast<std::ptrdiff_t>(kept));
  std::size_t recoloured = 0;
  JwwFile::ForEach(drawn, [&](const auto& x) {
    if (x.b.colour == 6 && x.b.group == in.writeGroup) ++recoloured;
  });
  EXPECT_EQ(recoloured, erased);
  EXPECT_EQ(out.source.bytes.substr(0, in.source.headerEnd),
            in.source.bytes.substr(0, in.source.headerEnd));

  const fs::path converted = dir / "converted.txt";
  ASSERT_EQ(Jwhost("convert " + Q(afterJww) + " -o " + Q(converted)), 0)
      << ReadAll(dir / "err.txt");
  const auto a = EntitiesOf(converted), b = EntitiesOf(afterTxt);
  EXPECT_EQ(a, b);
  JwwFile::ExchangeReport passed;
  JwwFile::ExchangeFile(in, {}, passed);
  EXPECT_EQ(a.size(), passed.entities);

  // A transform that answers nothing (JWC_TEMP.TXT left as written): the input's bytes.
  const fs::path same = dir / "same.jww";
  ASSERT_EQ(
      Jwhost("play --bat " + Q(run / "recolour.bat") + " " + Q(jww) + " -o " + Q(same) +
             " --range -1000,-1900,3000,2200 --exec " + Q(Script(run / "nothing.sh", "exit 0"))),
      8);
  EXPECT_EQ(ReadAll(same), before);
}

// What play refuses or cannot write: the drawing played never changes, and nothing is left
// behind in the folder written to.
TEST_F(JwwJwhost, PlayNeverPutsTheDrawingAtRisk) {
  const JwwFile::Document doc = WithoutInsertions();
  const fs::path jww = dir / "drawing.jww", run = dir / "run", out = dir / "out";
  std::ofstream(jww, std::ios::binary) << JwwFile::testing::Write(doc, false);
  const std::string before = ReadAll(jww);
  fs::create_directories(run);
  fs::create_directories(out);
  fs::copy_file(RECOLOUR_BAT_FILE, run / "recolour.bat");
  const fs::path exe = run / fs::path(RECOLOUR_EXE).filename();
  fs::copy_file(RECOLOUR_EXE, exe);
  std::ofstream(out / "plain").close();
  ASSERT_EQ(Jwhost("convert " + Q(jww) + " -o " + Q(dir / "full.txt")), 0);
  const struct {
    fs::path in, to;
    int status;
    const char* says;
  } rows[] = {
      {jww, jww, 2, "is the drawing played"},
      {dir / "full.txt", out / "a.jww", 2, "needs a .jww drawing"},
      {jww, out / "missing" / "a.jww", 1, "not written"},
      {jww, out / "plain" / "a.jww", 1, "not written"},
  };
  for (const auto& r : rows) {
    fs::remove(dir / "err.txt");
    EXPECT_EQ(Jwhost("play --bat " + Q(run / "recolour.bat") + " " + Q(r.in) + " -o " + Q(r.to) +
                     " --range -1e6,-1e6,1e6,1e6 --exec " + Q(exe)),
              r.status)
        << r.to;
    EXPECT_NE(ReadAll(dir / "err.txt").find(r.says), std::string::npos)
        << r.to << ": " << ReadAll(dir / "err.txt");
    EXPECT_EQ(ReadAll(jww), before) << r.to;
    std::vector<fs::path> left;
    for (const auto& f : fs::directory_iterator(out)) left.push_back(f.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"plain"}) << r.to;
  }
}

// An answer of every kind the drawing after can hold, in layer group 1 (1:200) layer 2:
// each appended in the order sent, in paper millimetres; a block insertion of a name the
// drawing defines no block for is named as not carried over (status 1: not the whole drawing after), and convert gives back what the exchange file output holds.
TEST_F(JwwJwhost, PlayAppendsEachKindOfTheAnswer) {
  const JwwFile::Document doc = WithoutInsertions();
  const fs::path jww = dir / "drawing.jww", run = dir / "run";
  std::ofstream(jww, std::ios::binary) << JwwFile::testing::Write(doc, false);
  fs::create_directories(run);
  fs::copy_file(RECOLOUR_BAT_FILE, run / "recolour.bat");
  const std::string answer = jwhost::testing::Crlf(
      {"lg1", "ly2", "lc3", "lt2", " 0 0 100 200", "pl", " 0 0 20 0", " 20 0 20 40", "#",
       "ci 200 400 20", "ci 200 400 20 0 90 1 0", "pn4", "pt 40 60", "pt 40 60 2 90 3", "cn1",
       "ch 200 0 100 0 \"new", "sl 0 0 200 0 200 200 0 200", "BL 0 0 \"b\""});
  jwhost::testing::WriteAll(run / "answer.txt", answer);
  const fs::path exe =
      Script(run / "answer.sh", "cp \"$(dirname \"$0\")/answer.txt\" JWC_TEMP.TXT\n");
  auto play = [&](const fs::path& out) {
    return Jwhost("play --bat " + Q(run / "recolour.bat") + " " + Q(jww) + " -o " + Q(out) +
                  " --range -1e6,-1e6,1e6,1e6 --exec " + Q(exe));
  };
  ASSERT_EQ(play(dir / "after.jww"), 1) << ReadAll(dir / "err.txt");
  ASSERT_EQ(play(dir / "after.txt"), 0) << ReadAll(dir / "err.txt");
  EXPECT_NE(ReadAll(dir / "err.txt").find("not carried into the .jww: 1 x block insertion"),
            std::string::npos)
      << ReadAll(dir / "err.txt");

  JwwFile::Document out;
  JwwFile::ReadError e;
  ASSERT_TRUE(JwwFile::ReadFile(dir / "after.jww", out, e)) << e.Text();
  ASSERT_EQ(out.entities.size(), doc.entities.size() + 9);
  using K = JwwFile::Kind;
  const std::vector<K> kinds = {K::Line,  K::Line,  K::Line, K::Arc,  K::Arc,
                                K::Point, K::Point, K::Text, K::Solid};
  for (std::size_t k = 0; k < kinds.size(); ++k)
    EXPECT_EQ(out.entities.refs[doc.entities.size() + k].kind, kinds[k]) << k;
  const auto& line = out.entities.lines[out.entities.refs[doc.entities.size()].index];
  EXPECT_EQ(line.b.group, 1);
  EXPECT_EQ(line.b.layer, 2);
  EXPECT_EQ(line.b.colour, 3);
  EXPECT_EQ(line.b.penStyle, 2);
  EXPECT_DOUBLE_EQ(line.x2, 0.5);  // 100 at 1:200
  EXPECT_DOUBLE_EQ(line.y2, 1.0);
  const auto& seg1 = out.entities.lines[out.entities.refs[doc.entities.size() + 1].index];
  const auto& seg2 = out.entities.lines[out.entities.refs[doc.entities.size() + 2].index];
  EXPECT_NE(seg1.b.curve, 0u);
  EXPECT_EQ(seg1.b.curve, seg2.b.curve);
  const auto& mark = out.entities.points[out.entities.refs[doc.entities.size() + 6].index];
  EXPECT_TRUE(mark.marker);
  EXPECT_EQ(mark.code, 3u);
  EXPECT_EQ(mark.b.colour, 4);
  const auto& text = out.entities.texts[out.entities.refs[doc.entities.size() + 7].index];
  EXPECT_EQ(text.text, u"new");
  EXPECT_EQ(text.kind, 1u);
  EXPECT_DOUBLE_EQ(text.x2, 1.5);

  ASSERT_EQ(Jwhost("convert " + Q(dir / "after.jww") + " -o " + Q(dir / "converted.txt")), 0)
      << ReadAll(dir / "err.txt");
  auto drawn = EntitiesOf(dir / "after.txt");
  std::erase_if(drawn, [](const std::string& r) { return r.rfind("8:", 0) == 0; });  // the block
  EXPECT_EQ(EntitiesOf(dir / "converted.txt"), drawn);

  // In place: the drawing becomes what -o wrote, the original kept as NAME.jww.bak; a
  // second run would replace that backup, and is refused.
  const std::string before = ReadAll(jww), after = ReadAll(dir / "after.jww");
  auto inPlace = [&](const fs::path& program) {
    return Jwhost("play --bat " + Q(run / "recolour.bat") + " " + Q(jww) +
                  " --in-place --range -1e6,-1e6,1e6,1e6 --exec " + Q(program));
  };
  // An answer of nothing changes nothing: no backup either.
  ASSERT_EQ(inPlace(Script(run / "nothing.sh", "exit 0")), 8) << ReadAll(dir / "err.txt");
  EXPECT_EQ(ReadAll(jww), before);
  EXPECT_FALSE(fs::exists(dir / "drawing.jww.bak"));
  ASSERT_EQ(inPlace(exe), 1) << ReadAll(dir / "err.txt");
  EXPECT_EQ(ReadAll(jww), after);
  EXPECT_EQ(ReadAll(dir / "drawing.jww.bak"), before);
  EXPECT_EQ(inPlace(exe), 2);
  EXPECT_NE(ReadAll(dir / "err.txt").find("drawing.jww.bak, which exists"), std::string::npos);
  EXPECT_EQ(ReadAll(jww), after);
  EXPECT_EQ(ReadAll(dir / "drawing.jww.bak"), before);
}

// Each kind of answer the drawing after can hold beside the commonest ones, in layer group
// 1 (1:200) layer 2, played into a version-600 drawing: the entity appended last has the
// fields meant (paper millimetres, radians, the flag bit of its attribute mark), and
// convert of the .jww gives what the exchange file output of the same run holds. What it
// cannot hold is named with its count (status 1), the rest written all the same.
TEST_F(JwwJwhost, PlayCarriesDimensionsBlocksSolidsAndMarks) {
  using K = JwwFile::Kind;
  using D = JwwFile::Document;
  constexpr double kPi = 3.141592653589793;
  const JwwFile::Document doc = WithoutInsertions();
  const fs::path jww = dir / "drawing.jww", run = dir / "run";
  std::ofstream(jww, std::ios::binary) << JwwFile::testing::Write(doc, false);
  fs::create_directories(run);
  fs::copy_file(RECOLOUR_BAT_FILE, run / "recolour.bat");
  const fs::path exe =
      Script(run / "answer.sh", "cp \"$(dirname \"$0\")/answer.txt\" JWC_TEMP.TXT\n");
  auto solid = [](const D& d) { return d.entities.solids.back(); };
  const struct {
    const char* name;
    std::initializer_list<std::string_view> lines;
    K kind;
    const char* notCarried;  // what the notes name, or nullptr: the whole answer carried
    std::function<void(const D&)> check;
  } rows[] = {
      {"dimension",
       {"lc2", "z3", "msg", " 0 -200 400 -200", "cn2", "cs 160 -180 80 0 \"1000"},
       K::Dimension,
       nullptr,
       [](const D& d) {
         const auto& m = d.entities.dimensions.back();
         EXPECT_EQ(m.b.group, 1);
         EXPECT_EQ(m.b.layer, 2);
         EXPECT_EQ(m.b.flags, 0x2000);
         EXPECT_EQ(m.line.b.colour, 2);
         EXPECT_EQ(m.line.b.flags, 0);
         EXPECT_DOUBLE_EQ(m.line.y1, -1.0);
         EXPECT_DOUBLE_EQ(m.line.x2, 2.0);
         EXPECT_EQ(m.text.text, u"1000");
         EXPECT_EQ(m.text.kind, 2u);
         EXPECT_DOUBLE_EQ(m.text.x1, 0.8);
         EXPECT_DOUBLE_EQ(m.text.x2, 1.2);
         EXPECT_TRUE(m.sxf);  // version 600 stores the SXF members
       }},
      {"block by name",
       {"BL 400 600 pair"},
       K::Insertion,
       nullptr,
       [](const D& d) {
         const auto& b = d.entities.insertions.back();
         EXPECT_EQ(b.definition, 0u);
         EXPECT_DOUBLE_EQ(b.x, 2.0);
         EXPECT_DOUBLE_EQ(b.y, 3.0);
         EXPECT_EQ(b.scaleX, 1.0);
         EXPECT_EQ(b.scaleY, 1.0);
         EXPECT_EQ(b.rotation, 0.0);
       }},
      {"block of a name with a blank, marked",
       {"z2", "BL 0 -200 \"with pair"},
       K::Insertion,
       nullptr,
       [](const D& d) {
         EXPECT_EQ(d.entities.insertions.back().definition, 1u);
         EXPECT_EQ(d.entities.insertions.back().b.flags, 0x0800);
       }},
      {"solid of two points",
       {"sl 0 0 200 100"},
       K::Solid,
       nullptr,
       [&](const D& d) {
         EXPECT_EQ(solid(d).b.penStyle, 1);
         EXPECT_EQ(solid(d).v, (std::array<double, 8>{0, 0, 1, 0.5, 1, 0.5, 1, 0.5}));
       }},
      {"circle solid in RGB",
       {"lc10 4227327", "sc 200 400 100 1 30 0 90 0"},
       K::Solid,
       nullptr,
       [&](const D& d) {
         const auto s = solid(d);
         EXPECT_EQ(s.b.penStyle, 101);
         EXPECT_EQ(s.b.colour, 10);
         EXPECT_EQ(s.rgb, 4227327u);
         EXPECT_DOUBLE_EQ(s.v[0], 1.0);
         EXPECT_DOUBLE_EQ(s.v[2], 0.5);
         EXPECT_EQ(s.v[3], 1.0);
         EXPECT_DOUBLE_EQ(s.v[4], kPi / 6);
         EXPECT_DOUBLE_EQ(s.v[6], kPi / 2);
         EXPECT_EQ(s.v[7], 0.0);
       }},
      {"circumference solid",
       {"lc5", "se 200 400 100 0.5 0 0 360 100"},
       K::Solid,
       nullptr,
       [&](const D& d) {
         EXPECT_EQ(solid(d).b.penStyle, 111);
         EXPECT_EQ(solid(d).b.colour, 5);
         EXPECT_DOUBLE_EQ(solid(d).v[6], 2 * kPi);
         EXPECT_EQ(solid(d).v[7], 100.0);
       }},
      {"ring solid, hatched",
       {"z1", "so 0 0 200 1 0 0 360 100"},
       K::Solid,
       nullptr,
       [&](const D& d) {
         EXPECT_EQ(solid(d).b.penStyle, 105);
         EXPECT_EQ(solid(d).b.flags, 0x0020);
         EXPECT_DOUBLE_EQ(solid(d).v[7], 0.5);  // the inner radius, 100 at 1:200
       }},
      {"ring solid of kind 2",
       {"sg 0 0 200 0.5 45 0 180 40"},
       K::Solid,
       nullptr,
       [&](const D& d) {
         EXPECT_EQ(solid(d).b.penStyle, 106);
         EXPECT_DOUBLE_EQ(solid(d).v[3], 0.5);
         EXPECT_DOUBLE_EQ(solid(d).v[4], kPi / 4);
         EXPECT_DOUBLE_EQ(solid(d).v[7], 0.2);
       }},
      {"line of every mark",
       {"z1", "z2", "z3", "z5", " 0 0 100 0"},
       K::Line,
       nullptr,
       [](const D& d) {
         EXPECT_EQ(d.entities.lines.back().b.flags, 0x0020 | 0x0800 | 0x2000 | 0x8000);
       }},
      {"arc fitting",
       {"z4", "ci 0 0 100 0 90 1 0"},
       K::Arc,
       nullptr,
       [](const D& d) { EXPECT_EQ(d.entities.arcs.back().b.flags, 0x0080); }},
      {"text figure",
       {"z2", "ch 0 0 100 0 \"t"},
       K::Text,
       nullptr,
       [](const D& d) { EXPECT_EQ(d.entities.texts.back().b.flags, 0x0800); }},
      {"text hatched: no such flag",
       {"z1", "ch 0 0 100 0 \"t"},
       K::Text,
       "1 x attribute mark \"z1\" of a text",
       [](const D& d) { EXPECT_EQ(d.entities.texts.back().b.flags, 0); }},
      {"block of no definition",
       {"pt 0 0", "BL 0 0 nosuch"},
       K::Point,
       "1 x block insertion (\"BL\") of a name the drawing has no definition of",
       [&](const D& d) { EXPECT_EQ(d.entities.size(), doc.entities.size() + 1); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string_view> lines = {"lg1", "ly2"};
    lines.insert(lines.end(), r.lines.begin(), r.lines.end());
    std::string answer;
    for (const auto l : lines) answer += std::string(l) + "\r\n";
    jwhost::testing::WriteAll(run / "answer.txt", answer);
    fs::remove(dir / "err.txt");
    auto play = [&](const fs::path& out) {
      return Jwhost("play --bat " + Q(run / "recolour.bat") + " " + Q(jww) + " -o " + Q(out) +
                    " --range -1e6,-1e6,1e6,1e6 --exec " + Q(exe));
    };
    ASSERT_EQ(play(dir / "after.jww"), r.notCarried ? 1 : 0) << ReadAll(dir / "err.txt");
    ASSERT_EQ(play(dir / "after.txt"), 0) << ReadAll(dir / "err.txt");
    if (r.notCarried)
      EXPECT_NE(
          ReadAll(dir / "err.txt").find(std::string("not carried into the .jww: ") + r.notCarried),
          std::string::npos)
          << ReadAll(dir / "err.txt");
    else
      EXPECT_EQ(ReadAll(dir / "err.txt").find("not carried"), std::string::npos)
          << ReadAll(dir / "err.txt");
    JwwFile::Document out;
    JwwFile::ReadError e;
    ASSERT_TRUE(JwwFile::ReadFile(dir / "after.jww", out, e)) << e.Text();
    ASSERT_GT(out.entities.size(), doc.entities.size());
    EXPECT_EQ(out.entities.refs.back().kind, r.kind);
    r.check(out);
    if (r.notCarried) continue;
    ASSERT_EQ(Jwhost("convert " + Q(dir / "after.jww") + " -o " + Q(dir / "converted.txt")), 0)
        << ReadAll(dir / "err.txt");
    EXPECT_EQ(EntitiesOf(dir / "converted.txt"), EntitiesOf(dir / "after.txt"));
  }
}

}  // namespace
