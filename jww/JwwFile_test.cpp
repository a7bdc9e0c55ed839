// The .jww reader on fixtures of the test writer (every class, every data version that
// matters, both string encodings), on the host's own drawings from the corpus when they are
// there, and the full exchange file it gives, read back by the library's own reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

#include "gaibu/JwwGaibu.h"
#include "jww/JwwFile.h"
#include "jww/JwwFile_testdocs.h"

namespace JwwFile {
namespace {

namespace fs = std::filesystem;
using testing::EveryClass;
using testing::Write;

Document MustRead(const std::string& bytes) {
  Document d;
  ReadError e;
  EXPECT_TRUE(Read(bytes, d, e)) << e.Text();
  EXPECT_EQ(d.bytes, bytes.size());
  return d;
}

// The exchange text read by the library's reader, as a transform would get it.
void ReadExchange(const std::string& text, JwwGaibu::TJGdata& g) {
  const fs::path p = fs::temp_directory_path() /
                     ("jwwfile-test-" + std::to_string(std::random_device{}()) + ".txt");
  std::ofstream(p, std::ios::binary) << text;
  ASSERT_TRUE(g.OpenTempFile(p.u16string()));
  fs::remove(p);
}

class EveryVersion : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(EveryVersion, EveryClassReadsBackAsWritten) {
  const auto [version, unicode] = GetParam();
  const Document doc = EveryClass(version);
  const std::string bytes = Write(doc, unicode);
  const Document got = MustRead(bytes);
  // Written again from what was read: the same bytes, so no field was lost or moved.
  EXPECT_EQ(Write(got, unicode), bytes);
  EXPECT_EQ(got.version, static_cast<std::uint32_t>(version));
  EXPECT_EQ(got.unicodeStrings, unicode);
  EXPECT_EQ(got.memo, u"memo\r\nline 2");
  EXPECT_EQ(got.layerNames[2], u"walls");
  EXPECT_EQ(got.groupNames[1], u"detail");
  EXPECT_EQ(got.groups[1].scale, 200);
  EXPECT_EQ(got.groups[1].layerProtection[4], 2u);
  EXPECT_EQ(got.entities.size(), doc.entities.size());
  EXPECT_EQ(got.entities.lines[0].b.width, version >= 351 ? 25 : 0);
  EXPECT_EQ(got.entities.points.size(), version >= 252 ? 2u : 1u);
  EXPECT_EQ(got.entities.solids[0].rgb, 0x00FF8040u);
  EXPECT_EQ(got.entities.dimensions[0].sxf, version >= 420);
  EXPECT_EQ(got.entities.dimensions[0].text.text, u"1000");
  ASSERT_EQ(got.definitions.definitions.size(), 2u);
  EXPECT_EQ(got.definitions.definitions[1].name, u"with pair");
  EXPECT_EQ(got.definitions.definitions[1].list.insertions[0].definition, 0u);
  EXPECT_EQ(got.images.size(), version >= 700 ? 1u : 0u);
  if (version >= 700) {
    EXPECT_EQ(got.images[0].size, 12u);
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, EveryVersion,
                         ::testing::Combine(::testing::Values(230, 252, 300, 351, 420, 600, 700),
                                            ::testing::Bool()));

TEST(JwwRead, ClassDeclaredPastTheShortIndexTakesTheBigTag) {
  const Document d = testing::PastTheShortIndex(40000);
  const std::string bytes = Write(d, true);
  const Document got = MustRead(bytes);
  ASSERT_EQ(got.entities.size(), 32766u + 80000u);
  EXPECT_EQ(got.entities.arcs.back().cx, 39999.0);
  EXPECT_EQ(got.entities.points.back().x, 79998.0);
  EXPECT_EQ(got.records, 32766u + 80000u);
}

TEST(JwwRead, LongCountsAndLongStrings) {
  Document d = EveryClass(600);
  d.memo = std::u16string(300, u'm');  // the three-byte length
  for (bool unicode : {false, true}) {
    testing::Writer w(600, unicode);
    w.bigCounts = true;
    const std::string bytes = w.File(d);
    const Document got = MustRead(bytes);
    EXPECT_EQ(got.memo.size(), 300u);
    EXPECT_EQ(got.entities.size(), d.entities.size());
  }
}

TEST(JwwRead, ShiftJisStringsAreDecoded) {
  Document d = EveryClass(420);
  // "図面" in CP932 bytes, written as the ANSI form.
  d.entities.texts[0].text = std::u16string{0x90, 0x7D, 0x96, 0xCA};
  const Document got = MustRead(Write(d, false));
  EXPECT_EQ(got.entities.texts[0].text, u"図面");
  EXPECT_TRUE(got.ansiStrings);
}

TEST(JwwRead, Version220WithoutTheLaterProgramItems) {
  // A version-220 file may lack the items of hosts 2.23 to 2.30: the reader tries both.
  Document d = EveryClass(220);
  const std::string with = Write(d, false);
  EXPECT_EQ(MustRead(with).entities.size(), d.entities.size());
  // The same drawing without those 100 bytes.
  testing::Writer w(220, false);
  w.programItems = false;
  const std::string without = w.File(d);
  EXPECT_EQ(without.size() + 100, with.size());
  EXPECT_EQ(MustRead(without).entities.size(), d.entities.size());
}

TEST(JwwRead, SettingRecordsAndHostControls) {
  Text setting{testing::MakeBase(0, 0, 9, 9), 0, -1000, 0, -1000, 1, 3, 3, 0.5, 0, u"", u"View_Direct2d = 1"};
  EXPECT_TRUE(IsSettingRecord(setting));
  Text moved = setting;
  moved.y1 = -999;
  EXPECT_FALSE(IsSettingRecord(moved));
  Text other = setting;
  other.b.penStyle = 1;  // a user's text at that point
  EXPECT_FALSE(IsSettingRecord(other));
  Text image = other;
  image.text = u"^@BMphoto.jpg,100,100";
  EXPECT_TRUE(IsHostControl(image));
  EXPECT_EQ(DisplayName(u"2lines@@SfigorgFlag@@4"), u"2lines");
  EXPECT_EQ(DisplayName(u"plain"), u"plain");
}

// ---- The full exchange file -------------------------------------------------------------

TEST(JwwExchange, EveryClassAsTheHostPassesIt) {
  const Document doc = MustRead(Write(EveryClass(700), true));
  ExchangeReport rep;
  const std::string text = ExchangeFile(doc, {}, rep);
  JwwGaibu::TJGdata g;
  ReadExchange(text, g);
  EXPECT_EQ(rep.entities, doc.entities.size());
  EXPECT_EQ(g.EntN, static_cast<int>(doc.entities.size()));
  EXPECT_EQ(g.CurLGrp, 0);
  EXPECT_EQ(g.CurLay, 2);  // the write group's write layer
  EXPECT_EQ(g.LGrpScale[1], 200);
  EXPECT_EQ(g.ZumenXsize, 420);
  EXPECT_EQ(g.ZumenYsize, 297);
  // Lines: paper mm times the group's scale; the two segments of curve 7 one polyline.
  ASSERT_EQ(g.EntLineN, 3);
  EXPECT_EQ(g.EntLine[0].x2, 150);
  EXPECT_EQ(g.EntLine[0].y2, 200);
  EXPECT_EQ(g.EntLine[0].att.Ltp, 2);
  EXPECT_EQ(g.EntLine[0].att.Wid, 25);
  EXPECT_EQ(g.EntLine[0].att.Lay, 1);
  EXPECT_EQ(g.EntLine[0].att.Attr, 1);  // hatch: z1
  EXPECT_EQ(g.EntLine[0].CrvNo, 0);
  EXPECT_NE(g.EntLine[1].CrvNo, 0);
  EXPECT_EQ(g.EntLine[1].CrvNo, g.EntLine[2].CrvNo);
  // A full circle in group 1 (1:200); an elliptic arc with its angles in degrees.
  ASSERT_EQ(g.EntCircN, 1);
  EXPECT_EQ(g.EntCirc[0].cx, 2000);
  EXPECT_EQ(g.EntCirc[0].cr, 1000);
  EXPECT_EQ(g.EntCirc[0].att.LGrp, 1);
  ASSERT_EQ(g.EntArcN, 1);
  EXPECT_DOUBLE_EQ(g.EntArc[0].sa, 90);
  EXPECT_DOUBLE_EQ(g.EntArc[0].ea, 270);
  EXPECT_DOUBLE_EQ(g.EntArc[0].ka, 30);
  EXPECT_EQ(g.EntArc[0].he, 0.5);
  EXPECT_EQ(g.EntArc[0].cr, 150);
  // A point in its colour; a marker with its code, rotation in degrees and size.
  ASSERT_EQ(g.EntPntN, 1);
  EXPECT_EQ(g.EntPnt[0].att.Col, 5);
  ASSERT_EQ(g.EntMarkN, 1);
  EXPECT_EQ(g.EntMark[0].cod, 4);
  EXPECT_DOUBLE_EQ(g.EntMark[0].ang, 180);
  EXPECT_EQ(g.EntMark[0].bai, 2);
  // Texts: kind 3 from the table; a free-size vertical text with its font in brackets.
  ASSERT_EQ(g.EntTextN, 2);
  EXPECT_EQ(g.EntText[0].st, u"A text");
  EXPECT_EQ(g.EntText[0].cn, 3);
  EXPECT_EQ(g.EntText[0].no, 0);
  EXPECT_EQ(g.EntText[0].x2, 500);  // the vector, scaled
  EXPECT_EQ(g.EntText[0].fo, u"<MS Gothic>");
  EXPECT_EQ(g.EntText[1].no, 1);
  EXPECT_EQ(g.EntText[1].cn, 0);
  EXPECT_EQ(g.EntText[1].mh, 3.5);
  EXPECT_EQ(g.EntText[1].att.Col, 6);
  EXPECT_EQ(g.EntText[1].fo, u"<Mincho>");
  EXPECT_EQ(g.EntText[1].cc, 1);  // base point 2
  // Solids: the quadrilateral in its RGB, and each circular solid in its own kind.
  ASSERT_EQ(g.EntSld4N, 1);
  EXPECT_EQ(g.EntSld4[0].Color, 0x00FF8040);
  EXPECT_EQ(g.EntSld4[0].att.Col, 10);
  EXPECT_EQ(g.EntSld4[0].x3, 200);
  ASSERT_EQ(g.EntSldCN, 1);
  EXPECT_EQ(g.EntSldC[0].fl, 100);
  EXPECT_EQ(g.EntSldC[0].cr, 100);
  EXPECT_DOUBLE_EQ(g.EntSldC[0].da, 360);
  EXPECT_EQ(g.EntSldON, 1);
  EXPECT_EQ(g.EntSldO[0].ri, 50);
  EXPECT_EQ(g.EntSldGN, 1);
  EXPECT_EQ(g.EntSldEN, 1);
  // The insertion by the name of its definition; the dimension's line and value.
  ASSERT_EQ(g.EntBlkN, 1);
  EXPECT_EQ(g.EntBlk[0].nam, u"with pair");
  EXPECT_EQ(g.EntBlk[0].px, 1000);
  ASSERT_EQ(g.EntDimN, 1);
  EXPECT_EQ(g.EntDim[0].lin.x2, 1000);
  EXPECT_EQ(g.EntDim[0].txt.st, u"1000");
  EXPECT_EQ(g.EntDim[0].txt.no, 2);
  // The layer table after the entities: names and two-digit states.
  EXPECT_EQ(g.LayName[2], u"walls");
  EXPECT_EQ(g.LGrpName[1], u"detail");
  EXPECT_EQ(g.LGrpStat[0], 3);
  EXPECT_EQ(g.LGrpStat[1], 22);       // editable, protected
  EXPECT_EQ(g.LayStat[16 + 4], 62);   // editable, protected with its display fixed
  EXPECT_EQ(g.LayStat[16 + 5], 0);    // hidden
}

TEST(JwwExchange, TheHostsLayout) {
  const Document doc = MustRead(Write(EveryClass(600), false));
  ExchangeReport rep;
  const std::string text = ExchangeFile(doc, {}, rep);
  // hq first; the current group and layer before the first "#"; the table after a second.
  EXPECT_EQ(text.rfind("hq\r\nfile=\r\nhk 0\r\nhs 50 200 50", 0), 0u) << text.substr(0, 80);
  const std::size_t first = text.find("\r\n#\r\n");
  ASSERT_NE(first, std::string::npos);
  const std::string head = text.substr(0, first);
  // The font line in Shift-JIS, as the host writes it.
  EXPECT_NE(head.find("\r\nlg0\r\nly2\r\nlc1\r\nlt1\r\nlw0\r\ncn0 2.5 3 0.25 7\r\n"
                      "cn\"$<\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E>"),
            std::string::npos);
  EXPECT_NE(head.find("hcc      2      3"), std::string::npos);
  const std::size_t table = text.find("\r\n#\r\nlg0 03\r\nlgn\r\nly0 02\r\nlyn\r\n");
  ASSERT_NE(table, std::string::npos);
  EXPECT_NE(text.find("ly2 03\r\nlynwalls\r\n"), std::string::npos);
  // A line segment as the host writes it: a blank before every number.
  EXPECT_NE(text.find("\r\n 50 100 150 200\r\n"), std::string::npos);
}

TEST(JwwExchange, PaperUnitsAndUtf8) {
  Document doc = MustRead(Write(EveryClass(700), true));
  doc.entities.texts[0].text = u"寸法 ✓";  // ✓ is not in Shift-JIS
  doc.entities.texts[1].text = u"two\r\nlines";  // a line break would end the line early
  ExchangeOptions o;
  o.paperUnits = true;
  o.fileName = u"C:\\jww\\図面.jww";
  ExchangeReport rep;
  JwwGaibu::TJGdata sj;
  ReadExchange(ExchangeFile(doc, o, rep), sj);
  EXPECT_EQ(rep.unencodable, 1u);
  EXPECT_TRUE(sj.Zusun);
  EXPECT_EQ(sj.EntLine[0].x2, 3);  // as stored
  EXPECT_EQ(sj.ZumenFile, u"C:\\jww\\図面.jww");
  EXPECT_EQ(sj.EntText[0].st, u"寸法 ?");
  EXPECT_EQ(sj.EntText[1].st, u"two  lines");
  EXPECT_EQ(sj.EntN, static_cast<int>(doc.entities.size()));
  o.utf8 = true;
  JwwGaibu::TJGdata u8;
  const std::string text = ExchangeFile(doc, o, rep);
  EXPECT_EQ(text.rfind("\xEF\xBB\xBFhq\r\n", 0), 0u);
  ReadExchange(text, u8);
  EXPECT_EQ(rep.unencodable, 0u);
  EXPECT_TRUE(u8.MojiCode);
  EXPECT_EQ(u8.EntText[0].st, u"寸法 ✓");
}

TEST(JwwExchange, SettingRecordsAndUnknownSolidsAreLeftOut) {
  Document doc = EveryClass(700);
  auto& e = doc.entities;
  for (int i = 0; i < 6; ++i)
    testing::Add(e, e.texts, Kind::Text, Text{testing::MakeBase(0, 0, 9, 9), 0, -1000, 0, -1000, 1, 3, 3, 0.5, 0, u"", u"View_x = 1"});
  testing::Add(e, e.texts, Kind::Text, Text{testing::MakeBase(0, 0, 2), 0, 0, 0, 0, 1, 3, 3, 0.5, 0, u"", u"^@BMa.jpg"});
  testing::Add(e, e.solids, Kind::Solid, Solid{testing::MakeBase(0, 0, 3, 120), {}, 0});
  const Document got = MustRead(Write(doc, true));
  ExchangeReport rep;
  JwwGaibu::TJGdata g;
  ReadExchange(ExchangeFile(got, {}, rep), g);
  EXPECT_EQ(rep.settingRecords, 6u);
  EXPECT_EQ(rep.hostControls, 1u);
  EXPECT_EQ(rep.unknownSolids, 1u);
  EXPECT_EQ(g.EntTextN, 2);
  EXPECT_EQ(static_cast<std::size_t>(g.EntN), got.entities.size() - 8);
}

// ---- The host's own drawings ----------------------------------------------------------

std::string CorpusFile(const char* name) {
  const char* env = std::getenv("T572_JWW_CORPUS");
  const fs::path p = fs::path(env ? env : JWW_CORPUS_DIR) / name;
  std::ifstream f(p, std::ios::binary);
  if (!f) return "";
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(JwwCorpus, NonBlock) {
  const std::string bytes = CorpusFile("non_block.jww");
  if (bytes.empty()) GTEST_SKIP() << "corpus drawing non_block.jww not there";
  const Document d = MustRead(bytes);
  EXPECT_EQ(d.version, 700u);
  EXPECT_EQ(d.bytes, 17858u);
  EXPECT_TRUE(d.unicodeStrings);
  EXPECT_FALSE(d.ansiStrings);
  EXPECT_EQ(d.sheet, 3u);
  EXPECT_EQ(d.writeGroup, 0u);
  EXPECT_EQ(d.groups[0].scale, 50);
  EXPECT_EQ(d.groups[1].scale, 200);
  EXPECT_EQ(d.entities.lines.size(), 4u);
  ASSERT_EQ(d.entities.arcs.size(), 2u);
  ASSERT_EQ(d.entities.texts.size(), 6u);
  for (const Text& t : d.entities.texts) EXPECT_TRUE(IsSettingRecord(t)) << std::string(t.text.begin(), t.text.end());
  for (const Arc& a : d.entities.arcs) {
    EXPECT_TRUE(a.full);
    EXPECT_DOUBLE_EQ(a.sweep, 2 * std::numbers::pi);
    EXPECT_NE(a.start, 0);
  }
  for (const Line& l : d.entities.lines) {
    EXPECT_EQ(l.b.colour, 2);
    EXPECT_EQ(l.b.penStyle, 1);
    EXPECT_EQ(l.b.width, 0);
    EXPECT_LE(std::abs(l.x1), 210);  // paper mm about the centre of an A3 sheet
    EXPECT_LE(std::abs(l.y1), 148.5);
  }
  EXPECT_TRUE(d.definitions.refs.empty());
  EXPECT_TRUE(d.images.empty());

  ExchangeReport rep;
  JwwGaibu::TJGdata g;
  ReadExchange(ExchangeFile(d, {}, rep), g);
  EXPECT_EQ(rep.settingRecords, 6u);
  EXPECT_EQ(g.EntLineN, 4);
  EXPECT_EQ(g.EntCircN, 2);
  EXPECT_EQ(g.EntN, 6);
  // Drawing units at 1:50, to the 15 digits of the number texts.
  EXPECT_NEAR(g.EntLine[0].x1, d.entities.lines[0].x1 * 50, 1e-9);
  EXPECT_NEAR(g.EntCirc[0].cr, d.entities.arcs[0].r * 50, 1e-9);
}

TEST(JwwCorpus, TwoBlocks) {
  const std::string bytes = CorpusFile("2blocks.jww");
  if (bytes.empty()) GTEST_SKIP() << "corpus drawing 2blocks.jww not there";
  const Document d = MustRead(bytes);
  EXPECT_EQ(d.bytes, 18071u);
  ASSERT_EQ(d.entities.insertions.size(), 2u);
  EXPECT_EQ(d.entities.texts.size(), 6u);
  EXPECT_EQ(d.entities.size(), 8u);
  for (const Insertion& b : d.entities.insertions) {
    EXPECT_EQ(b.scaleX, 1);
    EXPECT_EQ(b.scaleY, 1);
    EXPECT_EQ(b.rotation, 0);
  }
  EXPECT_EQ(d.entities.insertions[0].definition, 0u);
  EXPECT_EQ(d.entities.insertions[1].definition, 1u);
  ASSERT_EQ(d.definitions.definitions.size(), 2u);
  const Definition& d0 = d.definitions.definitions[0];
  const Definition& d1 = d.definitions.definitions[1];
  EXPECT_EQ(d0.number, 0u);
  EXPECT_EQ(d0.name, u"2lines@@SfigorgFlag@@4");
  EXPECT_EQ(d0.list.lines.size(), 2u);
  EXPECT_EQ(d0.list.size(), 2u);
  EXPECT_EQ(d1.number, 1u);
  EXPECT_EQ(d1.name, u"2circles@@SfigorgFlag@@4");
  EXPECT_EQ(d1.list.arcs.size(), 2u);
  EXPECT_EQ(d1.list.size(), 2u);

  ExchangeReport rep;
  JwwGaibu::TJGdata g;
  ReadExchange(ExchangeFile(d, {}, rep), g);
  ASSERT_EQ(g.EntBlkN, 2);
  EXPECT_EQ(g.EntN, 2);
  EXPECT_EQ(g.EntBlk[0].nam, u"2lines");
  EXPECT_EQ(g.EntBlk[1].nam, u"2circles");
  EXPECT_NEAR(g.EntBlk[0].px, d.entities.insertions[0].x * 50, 1e-9);
}

}  // namespace
}  // namespace JwwFile

namespace JwwFile {
namespace {

TEST(JwwExchange, BlocksExpandedForDrawing) {
  const Document doc = MustRead(Write(EveryClass(700), true));
  ExchangeOptions o;
  o.expandBlocks = true;
  ExchangeReport rep;
  JwwGaibu::TJGdata g;
  ReadExchange(ExchangeFile(doc, o, rep), g);
  // "with pair" at (20, 30): its circle, and "pair" inserted at (2, 2) in it; at 1:50.
  EXPECT_EQ(g.EntBlkN, 1);
  ASSERT_EQ(g.EntLineN, 3 + 2);
  EXPECT_EQ(g.EntLine[3].x1, 1100);
  EXPECT_EQ(g.EntLine[3].y1, 1600);
  EXPECT_EQ(g.EntLine[4].y2, 1650);
  ASSERT_EQ(g.EntCircN, 2);
  EXPECT_EQ(g.EntCirc[1].cx, 1000);
  EXPECT_EQ(g.EntCirc[1].cr, 50);
  EXPECT_EQ(rep.unexpanded, 0u);
}

TEST(JwwExchange, ExpandedBlocksTurnMirrorAndStopNesting) {
  Document d = testing::EmptyDrawing();
  d.version = 700;
  Definition def;
  def.number = 0;
  def.name = u"mark";
  testing::Add(def.list, def.list.lines, Kind::Line, Line{testing::MakeBase(0, 0, 1), 0, 0, 1, 0});
  testing::Add(def.list, def.list.arcs, Kind::Arc,
               Arc{testing::MakeBase(0, 0, 1), 1, 0, 1, 0, std::numbers::pi / 2, 0, 1, false});
  testing::Add(def.list, def.list.insertions, Kind::Insertion, Insertion{testing::MakeBase(0, 0, 1), 0, 0, 1, 1, 0, 0});
  testing::Add(d.definitions, d.definitions.definitions, Kind::Definition, def);
  auto& e = d.entities;
  // Turned a quarter and doubled at (10, 0); mirrored at the origin.
  testing::Add(e, e.insertions, Kind::Insertion, Insertion{testing::MakeBase(0, 0, 1), 10, 0, 2, 2, std::numbers::pi / 2, 0});
  testing::Add(e, e.insertions, Kind::Insertion, Insertion{testing::MakeBase(0, 0, 1), 0, 0, -1, 1, 0, 0});
  const Document got = MustRead(Write(d, true));
  ExchangeOptions o;
  o.expandBlocks = true;
  o.paperUnits = true;
  ExchangeReport rep;
  JwwGaibu::TJGdata g;
  ReadExchange(ExchangeFile(got, o, rep), g);
  // The definition inserts itself: expanded kMaxNesting deep, then stopped, for each.
  EXPECT_EQ(rep.unexpanded, 2u);
  ASSERT_GE(g.EntLineN, 2 * kMaxNesting);
  EXPECT_NEAR(g.EntLine[0].x1, 10, 1e-12);
  EXPECT_NEAR(g.EntLine[0].y2, 2, 1e-12);
  ASSERT_GE(g.EntArcN, 2);
  EXPECT_NEAR(g.EntArc[0].cx, 10, 1e-12);
  EXPECT_NEAR(g.EntArc[0].cy, 2, 1e-12);
  EXPECT_NEAR(g.EntArc[0].cr, 2, 1e-12);
  EXPECT_NEAR(g.EntArc[0].ka + g.EntArc[0].sa, 90, 1e-9);  // starts at 90°, on the tilted axis
  EXPECT_NEAR(g.EntArc[0].ea - g.EntArc[0].sa, 90, 1e-9);
  // Mirrored: the arc from (2, 0) to (1, 1) becomes the one from (-1, 1) to (-2, 0).
  const int m = kMaxNesting;  // the first arc of the second insertion
  EXPECT_NEAR(g.EntLine[m].x2, -1, 1e-12);
  EXPECT_NEAR(g.EntArc[m].cx, -1, 1e-12);
  EXPECT_NEAR(std::fmod(g.EntArc[m].ka + g.EntArc[m].sa + 720, 360), 90, 1e-9);
  EXPECT_NEAR(g.EntArc[m].ea - g.EntArc[m].sa, 90, 1e-9);
}

}  // namespace
}  // namespace JwwFile
