// jwhost: .jww drawings, read through the jww/ unit and handed on as full exchange files.
#include "tools/jwhost/jwhost_jww.h"

#include <fstream>
#include <iostream>
#include <new>

#include "jww/JwwFile.h"
#include "tools/jwhost/jwhost_files.h"
#include "tools/jwhost/jwhost_status.h"
#include "util/platform.h"

namespace jwhost {

namespace {

constexpr int kFailed = Code(Status::kFileError);

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the drawing holds besides what the exchange file carries.
void Describe(const JwwFile::Document& d, const JwwFile::ExchangeReport& r,
              std::vector<std::string>& notes) {
  notes.push_back("data version " + std::to_string(d.version) + ", " +
                  (d.unicodeStrings && d.ansiStrings ? "Unicode and Shift-JIS"
                   : d.unicodeStrings                ? "Unicode"
                                                     : "Shift-JIS") +
                  " strings; read all " + std::to_string(d.bytes) + " bytes");
  if (d.version > 700)
    notes.push_back("data version " + std::to_string(d.version) +
                    " is newer than 700; read in the layout of 700");
  notes.push_back(Plural(d.entities.size(), "entity", "entities") + " in the main list, " +
                  Plural(r.entities, "entity", "entities") + " passed");
  if (r.settingRecords)
    notes.push_back("left out " + Plural(r.settingRecords, "setting text", "setting texts") +
                    " of the host at (0, -1000) (base-point code 9): not drawing content");
  if (r.hostControls)
    notes.push_back("left out " + Plural(r.hostControls, "host-control text", "host-control texts") +
                    " (\"^@…\", images among them)");
  if (r.unknownSolids)
    notes.push_back("left out " + Plural(r.unknownSolids, "circular solid", "circular solids") +
                    " of a kind the exchange file has no keyword for");
  if (r.unencodable)
    notes.push_back(Plural(r.unencodable, "text", "texts") +
                    " hold characters Shift-JIS cannot: written as \"?\" (--utf8 keeps them)");
  if (!d.definitions.definitions.empty())
    notes.push_back(Plural(d.definitions.definitions.size(), "block definition", "block definitions") +
                    ": insertions passed as \"BL\" with the name; their entities are not passed");
  if (r.unexpanded)
    notes.push_back(Plural(r.unexpanded, "insertion", "insertions") +
                    " (or their entities) not drawn: no such definition, nested too deep, or too many");
  for (const auto& im : d.images)
    notes.push_back("embedded image " + Platform::Utf16ToUtf8(im.name) + ", " +
                    std::to_string(im.size) + " bytes at offset " + std::to_string(im.offset) +
                    ": listed, not decoded");
}

}  // namespace

std::vector<std::string> LeftOutNotes(const std::vector<std::uint64_t>& offsets) {
  // One line each, up to a screenful: a damaged file may have thousands.
  constexpr std::size_t kShown = 20;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < offsets.size() && i < kShown; ++i)
    out.push_back("left out the entity at offset " + std::to_string(offsets[i]) +
                  ": a number of it is not finite (NaN or infinite, or too large once scaled), "
                  "which the host would read as 0");
  if (offsets.size() > kShown)
    out.push_back("left out " + std::to_string(offsets.size() - kShown) +
                  " more entities whose numbers are not finite");
  if (!offsets.empty())
    out.push_back("left out " + Plural(offsets.size(), "entity", "entities") + " in all");
  return out;
}


bool IsJwwFile(const std::string& path) {
  std::ifstream f(PathOf(path), std::ios::binary);
  char sig[8] = {};
  return f.read(sig, 8) && std::string_view(sig, 8) == "JwwData.";
}

bool ReadJwwAsFullFile(const std::string& path, std::string& bytes, std::string& error,
                       const JwwAsFullOptions& options, std::vector<std::string>* notes,
                       std::vector<std::uint64_t>* leftOut) {
  JwwFile::Document doc;
  JwwFile::ReadError e;
  if (!JwwFile::ReadFile(PathOf(path), doc, e)) {
    error = path + ": " + e.Text();
    return false;
  }
  JwwFile::ExchangeOptions o;
  o.paperUnits = options.paperUnits;
  o.utf8 = options.utf8;
  o.expandBlocks = options.expandBlocks;
  o.fileName = Platform::Utf8ToUtf16(path);
  JwwFile::ExchangeReport report;
  try {
    bytes = JwwFile::ExchangeFile(doc, o, report);
  } catch (const std::bad_alloc&) {
    error = path + ": the memory ran out writing it as an exchange file";
    return false;
  }
  if (notes) Describe(doc, report, *notes);
  if (leftOut) *leftOut = std::move(report.nonFinite);
  return true;
}

int Convert(const std::string& in, const std::string& out, const JwwAsFullOptions& o) {
  std::string bytes, error;
  std::vector<std::string> notes;
  std::vector<std::uint64_t> leftOut;
  if (!ReadJwwAsFullFile(in, bytes, error, o, &notes, &leftOut)) {
    std::cerr << "jwhost: " << error << "\n";
    return kFailed;
  }
  for (const auto& n : notes) std::cerr << "jwhost: " << n << "\n";
  for (const auto& n : LeftOutNotes(leftOut)) std::cerr << "jwhost: " << n << "\n";
  // The file is written all the same, but it is not the whole drawing.
  const int status = leftOut.empty() ? 0 : kFailed;
  if (out == "-") {
    std::cout << bytes;
    return std::cout ? status : kFailed;
  }
  if (!WriteBytes(PathOf(out), bytes)) {
    std::cerr << "jwhost: cannot write " << out << "\n";
    return kFailed;
  }
  return status;
}

}  // namespace jwhost
