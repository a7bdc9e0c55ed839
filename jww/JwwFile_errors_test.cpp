// Broken and hostile .jww files: each gets one error naming the offset and what was
// expected there; none crashes or allocates for a count the file cannot hold, on a 32-bit
// size_t too. Numbers that are not finite never reach the exchange file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>

#include "jww/JwwFile.h"
#include "jww/JwwFile_testdocs.h"
#include "util/testing_files.h"

namespace JwwFile {
namespace {

using testing::Writer;
using TestFiles::ScratchDir;
using TestFiles::WriteAll;

// A small drawing's header, its bytes and where its main list starts.
struct Start {
  std::string bytes;
  std::size_t list;
};
Start HeaderOnly(std::uint32_t version = 700) {
  Document d = testing::EmptyDrawing();
  Writer w(version, true);
  w.Header(d);
  return {w.bytes, w.bytes.size()};
}

std::string U16(unsigned v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string U32(std::uint32_t v) {
  return U16(v & 0xFFFF) + U16(v >> 16);
}
std::string Declare(const std::string& name) {
  return U16(0xFFFF) + U16(700) + U16(static_cast<unsigned>(name.size())) + name;
}
// A base record of version 351 on: curve, style, colour, width, layer, group, flags.
std::string BaseBytes(unsigned layer = 0, unsigned group = 0) {
  return U32(0) + "\x01" + U16(2) + U16(0) + U16(layer) + U16(group) + U16(0);
}
std::string LineBytes(unsigned layer = 0) {
  return BaseBytes(layer) + std::string(32, '\0');
}
std::string DefinitionHead(unsigned number) {
  return BaseBytes() + U32(number) + U32(0) + U32(0) + "\x01" "b";
}

struct Broken {
  const char* name;
  std::string bytes;
  std::size_t offset;
  const char* says;
};

std::vector<Broken> Table() {
  const Start h = HeaderOnly();
  const std::size_t L = h.list;
  const std::string end = U16(0) + U32(0);  // an empty definition list, no images
  const std::string pad(64, '\0');           // room for the record the count announces
  std::string valid = h.bytes + U16(1) + Declare("CDataSen") + LineBytes() + end;
  // Definitions each nested in the one before: the one past kMaxNesting is refused.
  std::string deep = h.bytes + U16(0) + U16(1) + Declare("CDataList") + DefinitionHead(0) + U16(1);
  for (int i = 1; i < kMaxNesting; ++i) deep += U16(0x8001) + DefinitionHead(i) + U16(1);
  const std::size_t deepAt = deep.size();
  deep += U16(0x8001) + DefinitionHead(99) + U16(0) + U32(0);
  std::string sig = valid;
  sig[7] = 'x';
  std::string version = valid;
  version[8] = 100;
  version[9] = 0;
  std::string memo = h.bytes.substr(0, 12) + "\xFF\xFF\xFF" + U32(0x7FFFFFF0) + h.bytes.substr(13);
  // The memo (at 12) with a 32-bit length, after the Unicode marker or not: 2 n wraps a
  // 32-bit size_t from n = 2^31 on, to a length that would fit.
  auto memoOf = [&](bool unicode, std::uint32_t n) {
    return h.bytes.substr(0, 12) + std::string(unicode ? "\xFF\xFE\xFF" : "") + "\xFF\xFF\xFF" +
           U32(n) + h.bytes.substr(13);
  };
  // The first group's scale (after the signature, version, empty memo, sheet, write group,
  // state and write layer), and the first character kind's width (after the layer tables,
  // the same for every header of this version).
  constexpr std::size_t kScaleAt = 8 + 4 + 4 + 4 + 4 + 4 + 4;
  auto scaleOf = [&](double v) {
    Document d = testing::EmptyDrawing();
    d.groups[0].scale = v;
    Writer w(700, true);
    w.Header(d);
    return w.bytes;
  };
  Document kinds = testing::EmptyDrawing();
  kinds.charKinds[1].width = -std::numeric_limits<double>::infinity();
  Writer kw(700, true);
  kw.Header(kinds);
  // From the end: ten kinds of 28 bytes, the current text (28), its kind (4), the tidy (16)
  // and base-offset settings (52).
  const std::size_t kindAt = kw.bytes.size() - (10 * 28 + 28 + 4 + 16 + 52);
  return {
      {"a Unicode string of 2^31 units", memoOf(true, 0x80000000u), 12, "cannot fit"},
      {"a Unicode string of 2^31 - 1 units", memoOf(true, 0x7FFFFFFFu), 12, "cannot fit"},
      {"a Unicode string of 2^31 + 1 units", memoOf(true, 0x80000001u), 12, "cannot fit"},
      {"a Unicode string of 2^32 - 2 units", memoOf(true, 0xFFFFFFFEu), 12, "cannot fit"},
      {"a Shift-JIS string of 2^31 bytes", memoOf(false, 0x80000000u), 12, "cannot fit"},
      {"a group scale that is NaN", scaleOf(std::nan("")), kScaleAt, "finite number; found NaN"},
      {"a group scale that is infinite", scaleOf(std::numeric_limits<double>::infinity()), kScaleAt,
       "finite number; found infinity"},
      {"a character width that is -inf", kw.bytes, kindAt, "found -infinity"},
      {"not a drawing", sig, 0, "signature"},
      {"a data version from before any host", version, 8, "data version"},
      {"empty file", "", 0, "signature"},
      {"a string longer than the file", memo, 12, "cannot fit"},
      {"a list count beyond the file", h.bytes + U16(0xFFFF) + U32(1000000), L, "cannot fit"},
      {"an unknown class", h.bytes + U16(1) + Declare("CDataFoo") + LineBytes(), L + 2, "\"CDataFoo\""},
      {"a class index never declared", h.bytes + U16(2) + Declare("CDataSen") + LineBytes() + U16(0x8005),
       L + 2 + 14 + 47, "found index 5"},
      {"an object index used as a class", h.bytes + U16(2) + Declare("CDataSen") + LineBytes() + U16(0x8002),
       L + 2 + 14 + 47, "found index 2"},
      {"a reference to an object", h.bytes + U16(1) + U16(0x0003) + pad, L + 2, "reference to object 3"},
      {"a big reference to an object", h.bytes + U16(1) + U16(0x7FFF) + U32(5) + pad, L + 2,
       "reference to object 5"},
      {"a null pointer", h.bytes + U16(1) + U16(0) + pad, L + 2, "null"},
      {"a layer out of range", h.bytes + U16(1) + Declare("CDataSen") + LineBytes(16), L + 2 + 14 + 4 + 1 + 2 + 2,
       "layer 16"},
      {"a class declared twice", h.bytes + U16(2) + Declare("CDataSen") + LineBytes() + Declare("CDataSen"),
       L + 2 + 14 + 47, "declared before"},
      {"a definition in the main list", h.bytes + U16(1) + Declare("CDataList") + DefinitionHead(0) + U16(0),
       L + 2, "main list"},
      {"an entity in the definition list", h.bytes + U16(0) + U16(1) + Declare("CDataSen") + LineBytes(),
       L + 2 + 2, "block-definition list"},
      {"definitions nested too deep", deep, deepAt, "nested at most"},
      {"bytes after the end", valid + "zz", valid.size(), "end of the file"},
      {"more images than bytes", valid.substr(0, valid.size() - 4) + U32(100000), valid.size() - 4, "cannot fit"},
  };
}

TEST(JwwErrors, EachBrokenFileSaysWhereAndWhat) {
  for (const Broken& b : Table()) {
    Document d;
    ReadError e;
    EXPECT_FALSE(Read(b.bytes, d, e)) << b.name;
    EXPECT_EQ(e.offset, b.offset) << b.name << ": " << e.Text();
    EXPECT_NE(e.what.find(b.says), std::string::npos) << b.name << ": " << e.Text();
    EXPECT_EQ(e.Text().rfind("offset " + std::to_string(b.offset) + " (0x", 0), 0u) << e.Text();
  }
}

TEST(JwwErrors, TheTableRunsOnTheSizeItIsBuiltFor) {
  // The 2^31 rows exercise the 32-bit arithmetic where the build has it (T572_SIZE_T_BITS
  // comes from the build's own configuration, the 32-bit check's among them).
#ifdef T572_SIZE_T_BITS
  EXPECT_EQ(sizeof(std::size_t) * 8, static_cast<std::size_t>(T572_SIZE_T_BITS));
#endif
  EXPECT_TRUE(sizeof(std::size_t) == 4 || sizeof(std::size_t) == 8);
}

// A file that is no drawing at all: a message about the file, not a place in it.
TEST(JwwErrors, AFileThatCannotBeADrawing) {
  const ScratchDir scratch("jww_files");
  const auto& dir = scratch.path();
  WriteAll(dir / "empty.jww", "");
  std::filesystem::create_directory(dir / "folder.jww");
  const bool fifo = mkfifo((dir / "pipe.jww").c_str(), 0600) == 0;
  struct Row {
    const char* name;
    std::filesystem::path path;
    const char* says;
  };
  std::vector<Row> rows = {
      {"a folder", dir / "folder.jww", "this is a folder"},
      {"an empty file", dir / "empty.jww", "the file is empty"},
      {"no file", dir / "none.jww", "no file of this name"},
  };
  if (fifo) rows.push_back({"a pipe", dir / "pipe.jww", "not a regular file"});
  for (const Row& r : rows) {
    Document d;
    ReadError e;
    EXPECT_FALSE(ReadFile(r.path, d, e)) << r.name;
    EXPECT_TRUE(e.wholeFile) << r.name;
    EXPECT_EQ(e.Text(), e.what) << r.name;
    EXPECT_NE(e.what.find(r.says), std::string::npos) << r.name << ": " << e.what;
  }
}

// Lines only: the first record declares its class (14 bytes), every record is a tag and 47
// bytes; the offset kept with each entity is that of its tag.
TEST(JwwErrors, EachEntityKnowsItsOffset) {
  Document doc = testing::EmptyDrawing();
  doc.version = 700;
  for (int i = 0; i < 4; ++i)
    testing::Add(doc.entities, doc.entities.lines, Kind::Line, Line{testing::MakeBase(0, 0, 1), 0, 0, 1.0 * i, 1});
  const std::string bytes = testing::Write(doc, true);
  Document d;
  ReadError e;
  ASSERT_TRUE(Read(bytes, d, e)) << e.Text();
  const std::size_t list = HeaderOnly().list;
  std::size_t at = list + 2;
  for (const Line& l : d.entities.lines) {
    EXPECT_EQ(l.b.offset, at);
    at += (at == list + 2 ? 14 : 2) + 47;
  }
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An entity with a number that is not finite, or that overflows once scaled, between two
// good lines: it is left out with its offset, the rest is written, and no "nan" or "inf"
// reaches the file.
TEST(JwwErrors, NumbersThatAreNotFiniteAreLeftOut) {
  using testing::MakeBase;
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    std::function<void(Document&)> add;
    bool paperUnits = false;
  };
  const std::vector<Row> rows = {
      {"a line's x is NaN", [&](Document& d) { testing::Add(d.entities, d.entities.lines, Kind::Line, Line{MakeBase(0, 0, 1), nan, 0, 1, 1}); }},
      {"a line's end is infinite", [&](Document& d) { testing::Add(d.entities, d.entities.lines, Kind::Line, Line{MakeBase(0, 0, 1), 0, 0, 1, -inf}); }},
      {"a line overflows at 1:50", [&](Document& d) { testing::Add(d.entities, d.entities.lines, Kind::Line, Line{MakeBase(0, 0, 1), 1e307, 0, 1, 1}); }},
      {"a circle's radius is NaN", [&](Document& d) { testing::Add(d.entities, d.entities.arcs, Kind::Arc, Arc{MakeBase(0, 0, 1), 0, 0, nan, 0, 0, 0, 1, true}); }},
      {"an arc's tilt is infinite", [&](Document& d) { testing::Add(d.entities, d.entities.arcs, Kind::Arc, Arc{MakeBase(0, 0, 1), 0, 0, 1, 0, 1, inf, 1, false}); }},
      {"a point's y is NaN", [&](Document& d) { testing::Add(d.entities, d.entities.points, Kind::Point, Point{MakeBase(0, 0, 1), 0, nan}); }},
      {"a text's start is infinite", [&](Document& d) { testing::Add(d.entities, d.entities.texts, Kind::Text, Text{MakeBase(0, 0, 1), inf, 0, 1, 0, 1, 2, 2, 0, 0, u"", u"t"}); }},
      {"a free text's height is NaN", [&](Document& d) { testing::Add(d.entities, d.entities.texts, Kind::Text, Text{MakeBase(0, 0, 1), 0, 0, 1, 0, 0, 2, nan, 0, 0, u"", u"t"}); }},
      {"a solid's corner is NaN", [&](Document& d) { testing::Add(d.entities, d.entities.solids, Kind::Solid, Solid{MakeBase(0, 0, 1), {0, 0, 1, 0, nan, 1, 0, 1}, 0}); }},
      {"a disc's code is huge", [&](Document& d) { testing::Add(d.entities, d.entities.solids, Kind::Solid, Solid{MakeBase(0, 0, 3, 101), {5, 5, 2, 1, 0, 0, 1, 1e300}, 0}); }},
      {"an insertion's x is infinite", [&](Document& d) { testing::Add(d.entities, d.entities.insertions, Kind::Insertion, Insertion{MakeBase(0, 0, 1), inf, 0, 1, 1, 0, 0}); }},
      {"a dimension's line is NaN", [&](Document& d) {
         Dimension dim;
         dim.b = MakeBase(0, 0, 1);
         dim.line = {MakeBase(0, 0, 1), nan, 0, 1, 0};
         dim.text = {MakeBase(0, 0, 2), 0, 0, 1, 0, 2, 0, 0, 0, 0, u"", u"1"};
         testing::Add(d.entities, d.entities.dimensions, Kind::Dimension, dim);
       }},
      {"in paper units, NaN still", [&](Document& d) { testing::Add(d.entities, d.entities.lines, Kind::Line, Line{MakeBase(0, 0, 1), nan, 0, 1, 1}); }, true},
  };
  for (const Row& r : rows) {
    Document doc = testing::EmptyDrawing();
    doc.version = 700;
    auto good = [&] { testing::Add(doc.entities, doc.entities.lines, Kind::Line, Line{MakeBase(0, 0, 1), 1, 2, 3, 4}); };
    good();
    r.add(doc);
    good();
    Document d;
    ReadError e;
    ASSERT_TRUE(Read(testing::Write(doc, true), d, e)) << r.name << ": " << e.Text();
    // The bad entity is the second record: its offset as read.
    std::uint64_t badAt = 0;
    int i = 0;
    ForEach(d.entities, [&](const auto& x) {
      if (i++ == 1) badAt = x.b.offset;
    });
    ExchangeOptions o;
    o.paperUnits = r.paperUnits;
    ExchangeReport rep;
    const std::string text = Lower(ExchangeFile(d, o, rep));
    EXPECT_EQ(rep.nonFinite, std::vector<std::uint64_t>{badAt}) << r.name;
    EXPECT_EQ(rep.entities, 2u) << r.name;
    EXPECT_EQ(text.find("nan"), std::string::npos) << r.name;
    EXPECT_EQ(text.find("inf"), std::string::npos) << r.name;
  }
}

TEST(JwwErrors, TheValidBaseOfTheTableReads) {
  const Start h = HeaderOnly();
  const std::string valid = h.bytes + U16(1) + Declare("CDataSen") + LineBytes() + U16(0) + U32(0);
  Document d;
  ReadError e;
  EXPECT_TRUE(Read(valid, d, e)) << e.Text();
  EXPECT_EQ(d.entities.lines.size(), 1u);
}

TEST(JwwErrors, EveryCutOfAFileIsAnErrorWithinIt) {
  // Every prefix of a file of every class: an error at or before the cut, never a crash.
  for (int version : {351, 700}) {
    const std::string full = testing::Write(testing::EveryClass(version), version == 700);
    const std::size_t header = HeaderOnly(version).list;
    for (std::size_t n = 0; n < full.size(); n += n < header ? 97 : 1) {
      Document d;
      ReadError e;
      ASSERT_FALSE(Read(std::string_view(full).substr(0, n), d, e)) << n;
      EXPECT_LE(e.offset, n);
      EXPECT_NE(e.what.find("expected"), std::string::npos) << e.Text();
    }
  }
}

TEST(JwwErrors, FlippedBytesNeverCrash) {
  // Each byte of the entity part replaced by a few values: read or refused, and a read
  // that succeeds has consumed every byte.
  const std::string full = testing::Write(testing::EveryClass(700), true);
  const std::size_t from = HeaderOnly(700).list;
  for (std::size_t i = from; i < full.size(); ++i) {
    for (const unsigned char v : {0x00, 0x7F, 0x80, 0xFF}) {
      std::string s = full;
      s[i] = static_cast<char>(v);
      Document d;
      ReadError e;
      if (Read(s, d, e))
        EXPECT_EQ(d.bytes, s.size());
      else
        EXPECT_LE(e.offset, s.size());
    }
  }
}

}  // namespace
}  // namespace JwwFile
