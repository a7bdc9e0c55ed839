// jwhost on .jww drawings, as separate programs the way a user runs them: convert and render
// of drawings of every data version that matters and of the host's own (when the corpus is
// there), the host loop of the example transform on a drawing, and a broken drawing.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

namespace {

namespace fs = std::filesystem;
using jwhost::testing::Q;
using jwhost::testing::ReadAll;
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

}  // namespace
