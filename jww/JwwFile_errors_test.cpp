// Broken and hostile .jww files: each gets one error naming the offset and what was
// expected there; none crashes or allocates for a count the file cannot hold.
#include <gtest/gtest.h>

#include "jww/JwwFile.h"
#include "jww/JwwFile_testdocs.h"

namespace JwwFile {
namespace {

using testing::Writer;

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
  return {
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
