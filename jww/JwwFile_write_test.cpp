// The .jww writer: drawings of the test writer (every version, class and encoding) and the
// host's own drawings written back byte for byte, their entities serialised from their
// fields to the same bytes, an edited drawing with its tags renumbered, the drawings the
// writer refuses, and the file-level write that never leaves a half-written file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "jww/JwwFile.h"
#include "jww/JwwFile_testdocs.h"

namespace JwwFile {
namespace {

namespace fs = std::filesystem;
using testing::EveryClass;

Document MustRead(const std::string& bytes) {
  Document d;
  ReadError e;
  EXPECT_TRUE(Read(bytes, d, e)) << e.Text();
  return d;
}

std::string MustWrite(const Document& d, const WriteOptions& o = {}) {
  std::string out;
  WriteError e;
  EXPECT_TRUE(Write(d, out, e, o)) << e.what;
  return out;
}

struct Fixture {
  int version;
  bool unicode;
  bool bigCounts;
};

class WriteBack : public ::testing::TestWithParam<Fixture> {};

TEST_P(WriteBack, TheSameBytesKeptOrFromFields) {
  const Fixture f = GetParam();
  testing::Writer w(f.version, f.unicode);
  w.bigCounts = f.bigCounts;
  const std::string bytes = w.File(EveryClass(f.version));
  const Document doc = MustRead(bytes);
  EXPECT_EQ(MustWrite(doc), bytes);
  // Every body serialised from the fields read: what an appended entity gets.
  EXPECT_EQ(MustWrite(doc, {.fromFields = true}), bytes);
}

INSTANTIATE_TEST_SUITE_P(Versions, WriteBack,
                         ::testing::Values(Fixture{220, false, false}, Fixture{230, false, false},
                                           Fixture{252, true, false}, Fixture{300, false, false},
                                           Fixture{351, false, false}, Fixture{351, true, false},
                                           Fixture{420, false, false}, Fixture{420, true, false},
                                           Fixture{600, false, false}, Fixture{600, true, true},
                                           Fixture{700, false, true}, Fixture{700, true, false}));

TEST(JwwWrite, BigTagsAndLongCounts) {
  // Classes declared past index 0x7FFE take the big tag; the count the long form.
  const Document d = testing::PastTheShortIndex(20000);
  const std::string bytes = testing::Write(d, true);
  const Document got = MustRead(bytes);
  EXPECT_EQ(MustWrite(got), bytes);
  EXPECT_EQ(MustWrite(got, {.fromFields = true}), bytes);
}

TEST(JwwWrite, AnUntouchedBodyKeepsBytesItsFieldsWouldNotGive) {
  // A point's temporary flag stored as 2 (the reader takes any non-zero value as set): kept
  // as read; written from the fields it becomes 1, the same model.
  testing::Writer w(600, false);
  w.Header(testing::EmptyDrawing());
  w.Count(1);
  w.Tag("CDataTen"), w.Base(testing::MakeBase(0, 0, 1)), w.F64(3), w.F64(4), w.U32(2);
  w.Count(0);
  const Document doc = MustRead(w.bytes);
  ASSERT_TRUE(doc.entities.points.at(0).temporary);
  EXPECT_EQ(MustWrite(doc), w.bytes);
  const std::string fromFields = MustWrite(doc, {.fromFields = true});
  ASSERT_EQ(fromFields.size(), w.bytes.size());
  EXPECT_NE(fromFields, w.bytes);
  EXPECT_TRUE(testing::SameModel(MustRead(fromFields), doc));
}

TEST(JwwWrite, CorpusDrawingsGiveTheSameBytes) {
  for (const char* name : {"non_block.jww", "2blocks.jww"}) {
    SCOPED_TRACE(name);
    const fs::path p = fs::path(JWW_CORPUS_DIR) / name;
    if (!fs::exists(p)) GTEST_SKIP() << "corpus drawing " << name << " not there";
    Document doc;
    ReadError re;
    ASSERT_TRUE(ReadFile(p, doc, re)) << re.Text();
    const std::string_view source = doc.source.bytes;
    EXPECT_EQ(MustWrite(doc), source);
    EXPECT_EQ(MustWrite(doc, {.fromFields = true}), source);
  }
}

// The first entity erased (the one that declared its class), a line, a text and an arc
// appended in the main list and a point in a definition: read back, the edit is there, and
// the bytes are those the test writer gives the edited model, tags counted afresh.
TEST(JwwWrite, ErasedAndAppendedEntitiesReadBackWithTagsRenumbered) {
  for (const auto& [version, unicode] :
       {std::pair{351, false}, {420, true}, {600, false}, {700, true}}) {
    SCOPED_TRACE(version);
    const std::string source = testing::Write(EveryClass(version), unicode);
    Document doc = MustRead(source);
    EntityList& e = doc.entities;
    ASSERT_EQ(e.refs.front().kind, Kind::Line);
    e.refs.erase(e.refs.begin());
    testing::Add(e, e.lines, Kind::Line,
                 Line{testing::MakeBase(2, 3, 4, 1, version >= 351 ? 13 : 0), -1, -2, 3, 4});
    testing::Add(
        e, e.texts, Kind::Text,
        Text{testing::MakeBase(0, 5, 3), 0, 0, 6, 0, 1, 2, 2, 0, 0, u"MS Gothic", u"added"});
    testing::Add(e, e.arcs, Kind::Arc, Arc{testing::MakeBase(0, 0, 1), 1, 1, 2, 0, 1, 0, 1, false});
    EntityList& inner = doc.definitions.definitions[0].list;
    testing::Add(inner, inner.points, Kind::Point, Point{testing::MakeBase(0, 0, 5), 0.5, 0.5});
    const std::size_t n = e.size();

    const std::string bytes = MustWrite(doc);
    const Document got = MustRead(bytes);
    ASSERT_EQ(got.entities.size(), n);
    EXPECT_EQ(got.entities.lines.size(), e.lines.size() - 1);  // the erased one is not written
    EXPECT_EQ(got.entities.lines.front().x1, e.lines[1].x1);
    EXPECT_EQ(got.entities.lines.back().x1, -1);
    EXPECT_EQ(got.entities.lines.back().b.group, 2);
    EXPECT_EQ(got.entities.texts.back().text, u"added");
    EXPECT_EQ(got.definitions.definitions[0].list.points.at(0).x, 0.5);
    EXPECT_TRUE(testing::SameModel(got, doc));
    EXPECT_EQ(bytes, testing::Write(doc, unicode));
  }
}

// The writer copies what it keeps in runs of the source's bytes, tags and counts among them
// where they are unchanged: erasing any one entity (of the main list, or of a definition's
// list) breaks the runs in every place an edit can, and must still give the test writer's
// bytes for the edited model.
TEST(JwwWrite, AnyOneEntityErasedGivesTheBytesOfTheEditedModel) {
  for (const auto& f : {std::pair{300, false}, {700, true}}) {
    const int version = f.first;
    const bool unicode = f.second;  // named, not bound: a lambda below uses both
    const std::string source = testing::Write(EveryClass(version), unicode);
    const Document read = MustRead(source);
    auto check = [&](Document& doc, const char* list, std::size_t i) {
      SCOPED_TRACE(std::to_string(version) + " " + list + " " + std::to_string(i));
      const std::string bytes = MustWrite(doc);
      EXPECT_EQ(bytes, testing::Write(doc, unicode));
      EXPECT_TRUE(testing::SameModel(MustRead(bytes), doc));
    };
    for (std::size_t i = 0; i < read.entities.size(); ++i) {
      Document doc = read;
      doc.entities.refs.erase(doc.entities.refs.begin() + static_cast<std::ptrdiff_t>(i));
      check(doc, "main", i);
    }
    for (std::size_t i = 0; i < read.definitions.definitions.at(0).list.size(); ++i) {
      Document doc = read;
      auto& refs = doc.definitions.definitions[0].list.refs;
      refs.erase(refs.begin() + static_cast<std::ptrdiff_t>(i));
      check(doc, "definition", i);
    }
  }
}

struct Refusal {
  const char* name;
  void (*edit)(Document&);
  const char* because;
};

const Refusal kRefusals[] = {
    {"not read from a file", [](Document& d) { d = EveryClass(700); }, "read from a .jww file"},
    {"memo changed", [](Document& d) { d.memo = u"other"; }, "the memo was changed"},
    {"layer name changed", [](Document& d) { d.layerNames[7] = u"x"; }, "a layer name"},
    {"group scale changed", [](Document& d) { d.groups[1].scale = 1; }, "the layer groups"},
    {"layer 16",
     [](Document& d) {
       d.entities.refs.push_back({Kind::Line, 0});
       d.entities.lines[0].b.layer = 16;
     },
     "layers and layer groups 0..15"},
    {"marker without pen style 100",
     [](Document& d) {
       testing::Add(d.entities, d.entities.points, Kind::Point,
                    Point{testing::MakeBase(0, 0, 1, 1), 0, 0, false, true});
     },
     "a marker with pen style 100"},
    {"dimension without SXF members",
     [](Document& d) {
       Dimension dim = d.entities.dimensions[0];
       dim.sxf = false;
       testing::Add(d.entities, d.entities.dimensions, Kind::Dimension, dim);
     },
     "with its SXF members"},
    {"definition in the main list",
     [](Document& d) {
       testing::Add(d.entities, d.entities.definitions, Kind::Definition, Definition{});
     },
     "entities in the main list"},
    {"line in the definition list",
     [](Document& d) { testing::Add(d.definitions, d.definitions.lines, Kind::Line, Line{}); },
     "block definitions only"},
    {"not Shift-JIS",
     [](Document& d) {
       testing::Add(
           d.entities, d.entities.texts, Kind::Text,
           Text{testing::MakeBase(0, 0, 1), 0, 0, 1, 0, 1, 2, 2, 0, 0, u"", u"\u00e9\U0001F600"});
     },
     "Shift-JIS cannot"},
    {"long tag in the source",
     [](Document& d) {
       // Two lines, the second's tag in the long form the reader takes for index 1.
       testing::Writer w(600, false);
       const Document every = EveryClass(600);
       w.Header(every);
       w.Count(2);
       w.Tag("CDataSen"), w.LineFields(every.entities.lines[0]);
       w.U16(0x7FFF), w.U32(0x80000001u), w.LineFields(every.entities.lines[1]);
       w.Count(0);
       static std::string bytes;  // the document refers to them
       bytes = w.bytes;
       d = MustRead(bytes);
     },
     "the short form holds"},
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, NothingIsWrittenAndTheReasonIsGiven) {
  const Refusal r = GetParam();
  // A version-600 drawing in the ANSI form, read; the edit of the row applied.
  const std::string source = testing::Write(EveryClass(600), false);
  Document doc = MustRead(source);
  r.edit(doc);
  std::string out = "stale";
  WriteError e;
  EXPECT_FALSE(Write(doc, out, e));
  EXPECT_TRUE(out.empty());
  EXPECT_NE(e.what.find(r.because), std::string::npos) << e.what;
}

INSTANTIATE_TEST_SUITE_P(Rows, Refused, ::testing::ValuesIn(kRefusals), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

// ---- WriteFile ------------------------------------------------------------------------

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<fs::path> Listing(const fs::path& dir) {
  std::vector<fs::path> v;
  for (const auto& e : fs::recursive_directory_iterator(dir)) v.push_back(e.path());
  std::sort(v.begin(), v.end());
  return v;
}

class FileWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("jwwwrite-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    input_ = dir_ / "in.jww";
    bytes_ = testing::Write(EveryClass(700), true);
    std::ofstream(input_, std::ios::binary) << bytes_;
    ReadError re;
    ASSERT_TRUE(ReadFile(input_, doc_, re)) << re.Text();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, input_;
  std::string bytes_;
  Document doc_;
};

TEST_F(FileWrite, WritesTheDrawingAndLeavesNoTemporaryFile) {
  Document edited = doc_;
  edited.entities.refs.pop_back();
  WriteError e;
  ASSERT_TRUE(WriteFile(edited, dir_ / "out.jww", e)) << e.what;
  EXPECT_EQ(Listing(dir_), (std::vector<fs::path>{input_, dir_ / "out.jww"}));
  Document got;
  ReadError re;
  ASSERT_TRUE(ReadFile(dir_ / "out.jww", got, re)) << re.Text();
  EXPECT_EQ(got.entities.size(), doc_.entities.size() - 1);
  // Asked to, it replaces the drawing read.
  ASSERT_TRUE(WriteFile(edited, input_, e, {.replaceInput = true})) << e.what;
  EXPECT_EQ(Slurp(input_), Slurp(dir_ / "out.jww"));
  EXPECT_EQ(Listing(dir_).size(), 2u);
}

struct BadTarget {
  const char* name;
  fs::path (*target)(const fs::path& dir, const fs::path& input);
  const char* because;
};

const BadTarget kBadTargets[] = {
    {"no such folder", [](const fs::path& d, const fs::path&) { return d / "none" / "out.jww"; },
     "a folder to write in"},
    {"folder is a file", [](const fs::path&, const fs::path& in) { return in / "out.jww"; },
     "a folder to write in"},
    {"target is a folder",
     [](const fs::path& d, const fs::path&) {
       fs::create_directory(d / "sub.jww");
       return d / "sub.jww";
     },
     "not a regular file"},
    {"target is the input", [](const fs::path&, const fs::path& in) { return in; },
     "the drawing read"},
    {"target exists",
     [](const fs::path& d, const fs::path&) {
       std::ofstream(d / "other.jww") << "x";
       return d / "other.jww";
     },
     "exists"},
};

class FileWriteRefused : public FileWrite, public ::testing::WithParamInterface<BadTarget> {};

TEST_P(FileWriteRefused, NothingLeftBehindAndTheInputUnchanged) {
  const BadTarget b = GetParam();
  const fs::path target = b.target(dir_, input_);
  const auto before = Listing(dir_);
  const std::string targetBefore = fs::is_regular_file(target) ? Slurp(target) : "";
  WriteError e;
  EXPECT_FALSE(WriteFile(doc_, target, e));
  EXPECT_NE(e.what.find(b.because), std::string::npos) << e.what;
  EXPECT_EQ(Listing(dir_), before);
  EXPECT_EQ(Slurp(input_), bytes_);
  if (fs::is_regular_file(target)) {
    EXPECT_EQ(Slurp(target), targetBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FileWriteRefused, ::testing::ValuesIn(kBadTargets),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST_F(FileWrite, ARefusedDocumentWritesNothing) {
  Document edited = doc_;
  edited.memo = u"changed";
  WriteError e;
  EXPECT_FALSE(WriteFile(edited, dir_ / "out.jww", e));
  EXPECT_NE(e.what.find("the memo"), std::string::npos) << e.what;
  EXPECT_EQ(Listing(dir_), std::vector<fs::path>{input_});
}

}  // namespace
}  // namespace JwwFile
