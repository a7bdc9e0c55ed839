// Fuzz target: the .jww reader and the full exchange file it gives. The first byte chooses:
// the input as a whole file, or the input after a valid header of one of four data
// versions (the header is long and has no lengths, so random bytes rarely get past it; this
// way the entity lists, block definitions and images are fuzzed directly). A read either
// consumes every byte or names an offset within the file; what it reads converts to an
// exchange file that the library reads back with one entity per entity written; and written
// as a .jww it gives the input's bytes back (or is refused for a reason the reader noted),
// and with every entity serialised from its fields it reads back as the same model.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_common.h"
#include "fuzz/fuzz_model.h"
#include "gaibu/JwwGaibu.h"
#include "jww/JwwFile.h"
#include "jww/JwwFile_testdocs.h"

namespace {

const std::string& Header(int which) {
  static const std::array<std::string, 4> headers = [] {
    std::array<std::string, 4> h;
    const std::uint32_t versions[4] = {351, 420, 600, 700};
    for (int i = 0; i < 4; ++i) {
      JwwFile::testing::Writer w(versions[i], i % 2 == 1);
      w.Header(JwwFile::testing::EmptyDrawing());
      h[i] = w.bytes;
    }
    return h;
  }();
  return headers[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t mode = in.Byte();
  std::string bytes = mode < 0x40 ? std::string() : Header(mode % 4);
  bytes += in.Rest();

  JwwFile::Document doc;
  JwwFile::ReadError error;
  if (!JwwFile::Read(bytes, doc, error)) {
    FUZZ_CHECK(error.offset <= bytes.size());
    FUZZ_CHECK(error.what.rfind("expected ", 0) == 0);
    return 0;
  }
  FUZZ_CHECK(doc.bytes == bytes.size());

  std::string written;
  JwwFile::WriteError refused;
  if (JwwFile::Write(doc, written, refused)) {
    FUZZ_CHECK(written == bytes);
  } else {
    FUZZ_CHECK(!doc.source.odd.empty() && written.empty());
  }
  if (doc.source.odd.empty() && JwwFile::Write(doc, written, refused, {.fromFields = true})) {
    JwwFile::Document back;
    FUZZ_CHECK(JwwFile::Read(written, back, error));
    FUZZ_CHECK(JwwFile::testing::SameModel(back, doc));
  }
  // One entity erased: the kept bytes go out in runs around it, the tags and counts that
  // changed made afresh; read back, the edited model.
  if (doc.source.odd.empty() && !doc.entities.refs.empty()) {
    JwwFile::Document edited = doc;
    auto& refs = edited.entities.refs;
    refs.erase(refs.begin() + static_cast<std::ptrdiff_t>(bytes.size() % refs.size()));
    if (JwwFile::Write(edited, written, refused)) {
      JwwFile::Document back;
      FUZZ_CHECK(JwwFile::Read(written, back, error));
      FUZZ_CHECK(JwwFile::testing::SameModel(back, edited));
    }
  }

  JwwFile::ExchangeOptions o;
  o.paperUnits = (mode & 1) != 0;
  o.utf8 = (mode & 2) != 0;
  o.expandBlocks = (mode & 4) != 0;
  JwwFile::ExchangeReport report;
  const std::string text = JwwFile::ExchangeFile(doc, o, report);
  if (!o.expandBlocks)
    FUZZ_CHECK(report.entities + report.settingRecords + report.hostControls +
                   report.unknownSolids + report.nonFinite.size() ==
               doc.entities.size());
  const auto path = fuzz::ScratchDir() / "JWC_TEMP.TXT";
  fuzz::WriteBytes(path, text);
  JwwGaibu::TJGdata g;
  FUZZ_CHECK(g.OpenTempFile(fuzz::U16Path(path)));
  fuzz::CheckModelInvariants(g);
  FUZZ_CHECK(static_cast<std::size_t>(g.EntN) == report.entities);
  return 0;
}
