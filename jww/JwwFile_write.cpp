// Writing a .jww file: the header and the images as read, then the lists again with every
// count and class/object tag rebuilt from the order of the lists (an entity's tag depends on
// everything before it), each body as read or, for a new or changed entity, from its fields
// in the layout the reader reads. Every check is made before the first byte goes out.
// Bytes the source holds in the same order (the header, runs of kept bodies and their tags,
// the images) go out as one copy per run rather than record by record.
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "jww/JwwFile.h"
#include "jww/JwwFile_classes.h"
#include "util/platform.h"
#include "util/platform_codec.h"

namespace JwwFile {

namespace {

struct Refuse {
  std::string what;
};

using detail::ClassId;
using detail::kClassNames;
using enum detail::ClassId;

ClassId ClassOf(Kind k) {
  switch (k) {
    case Kind::Line:
      return kSen;
    case Kind::Arc:
      return kEnko;
    case Kind::Point:
      return kTen;
    case Kind::Text:
      return kMoji;
    case Kind::Solid:
      return kSolid;
    case Kind::Insertion:
      return kBlock;
    case Kind::Dimension:
      return kSunpou;
    case Kind::Definition:
      return kList;
  }
  return kSen;
}

bool IsAscii(const std::u16string& s) {
  for (char16_t c : s)
    if (c >= 0x80) return false;
  return true;
}

class Writer {
 public:
  Writer(const Document& doc, std::string& out, bool fromFields)
      : doc_(doc),
        out_(out),
        src_(doc.source.bytes),
        ver_(doc.version),
        unicode_(doc.unicodeStrings),
        fromFields_(fromFields) {}

  void File() {
    const Source& s = doc_.source;
    if (s.bytes.data() == nullptr || s.headerEnd == 0)
      throw Refuse{
          "a document read from a .jww file; this one was not (the header's items "
          "the document does not hold would be unknown)"};
    if (s.bytes.size() != doc_.bytes || s.tailAt < s.headerEnd || s.tailAt > s.bytes.size())
      throw Refuse{"the bytes the document was read from; its source does not match it"};
    if (!s.odd.empty()) throw Refuse{"a file this writer gives back byte for byte; " + s.odd};
    CheckHeader();
    // Room for the whole file at once, in big pages: faulting tens of megabytes in page by
    // page costs more than copying them.
    Platform::detail::ReserveLarge(
        out_, src_.size() + 128 * (New(doc_.entities) + New(doc_.definitions)));
    Copy(0, s.headerEnd);
    List(doc_.entities, ListKind::Main, 0);
    List(doc_.definitions, ListKind::Definitions, 0);
    Copy(s.tailAt, src_.size() - s.tailAt);
    Flush();
  }

 private:
  enum class ListKind { Main, Definitions, Nested };

  const Document& doc_;
  std::string& out_;
  std::string_view src_;
  std::uint32_t ver_;
  bool unicode_;
  bool fromFields_;
  std::uint32_t nextIndex_ = 1;
  std::uint32_t classIndex_[kClassCount] = {};
  // The source's bytes [runAt_, runEnd_) still to be copied.
  std::size_t runAt_ = 0, runEnd_ = 0;

  // The entities written from their fields, every list (for the room to reserve).
  static std::size_t New(const EntityList& l) {
    std::size_t n = 0;
    for (const EntityList::Ref& r : l.refs) n += r.size == 0;
    for (const Definition& d : l.definitions) n += New(d.list);
    return n;
  }

  // The source's bytes at [at, at + n) to be written next: joined to the run when it ends
  // there.
  void Copy(std::size_t at, std::size_t n) {
    if (n == 0) return;
    if (runEnd_ != at || runEnd_ == runAt_) Flush(), runAt_ = at;
    runEnd_ = at + n;
  }
  void Flush() {
    if (runEnd_ != runAt_) out_.append(src_.data() + runAt_, runEnd_ - runAt_);
    runAt_ = runEnd_ = 0;
  }
  // Bytes made here (a count, a tag) that the source may hold at `at`: copied from there
  // when it does, so that a run goes on; written otherwise.
  void Made(const char* b, std::size_t n, std::size_t at) {
    if (at <= src_.size() && n <= src_.size() - at && std::memcmp(src_.data() + at, b, n) == 0)
      Copy(at, n);
    else
      Put(b, n);
  }
  void Put(const char* b, std::size_t n) {
    if (runEnd_ != runAt_) Flush();
    out_.append(b, n);
  }

  // The header is written as read: its fields in the document must not have changed.
  void CheckHeader() {
    Document h;
    if (!detail::ReadHeader(doc_.source, h))
      throw Refuse{"a header that reads again from the source; it does not"};
    const char* changed = nullptr;
    if (h.version != doc_.version)
      changed = "the data version";
    else if (h.memo != doc_.memo)
      changed = "the memo";
    else if (h.sheet != doc_.sheet)
      changed = "the sheet size";
    else if (h.writeGroup != doc_.writeGroup)
      changed = "the write layer group";
    else if (h.groups != doc_.groups)
      changed = "the layer groups (states, scales, protection)";
    else if (h.maxDrawWidth != doc_.maxDrawWidth)
      changed = "the maximum draw width";
    else if (h.layerNames != doc_.layerNames)
      changed = "a layer name";
    else if (h.groupNames != doc_.groupNames)
      changed = "a layer group name";
    else if (h.charKinds != doc_.charKinds)
      changed = "the character kinds";
    else if (!(h.currentText == doc_.currentText) || h.currentTextKind != doc_.currentTextKind)
      changed = "the current text";
    if (changed)
      throw Refuse{std::string("a header as read; ") + changed +
                   " was changed, and the header is only written as read"};
  }

  void U8(unsigned v) {
    const char b = static_cast<char>(v);
    Put(&b, 1);
  }
  void U16(unsigned v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
    Put(b, 2);
  }
  void U32(std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                       static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24)};
    Put(b, 4);
  }
  void F64(double d) {
    const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
    U32(static_cast<std::uint32_t>(u)), U32(static_cast<std::uint32_t>(u >> 32));
  }
  void Bool(bool b) { U32(b ? 1 : 0); }
  void Length(std::size_t n) {
    if (n < 0xFF) {
      U8(static_cast<unsigned>(n));
    } else if (n < 0xFFFE) {
      U8(0xFF), U16(static_cast<unsigned>(n));
    } else {
      U8(0xFF), U16(0xFFFF), U32(static_cast<std::uint32_t>(n));
    }
  }
  // In the form the drawing's strings take: UTF-16 after the marker when it holds any,
  // else CP932 bytes, which must give the same text back.
  void String(const std::u16string& s, const char* what) {
    if (s.size() >= 0xFFFFFFFFu) throw Refuse{std::string(what) + " shorter than 2^32 units"};
    if (unicode_) {
      U8(0xFF), U16(0xFFFE), Length(s.size());
      for (char16_t c : s) U16(c);
      return;
    }
    if (IsAscii(s)) {
      Length(s.size());
      for (char16_t c : s) U8(c);
      return;
    }
    const std::string bytes = Platform::Utf16ToCp932(s);
    if (Platform::Cp932ToUtf16(bytes) != s)
      throw Refuse{std::string(what) +
                   " that Shift-JIS can hold, as this drawing's strings "
                   "are stored in it; it holds a character Shift-JIS cannot"};
    Length(bytes.size());
    Put(bytes.data(), bytes.size());
  }

  // A count or a tag, made before it is written.
  struct Small {
    char b[32];
    std::size_t n = 0;
    void U16(unsigned v) {
      b[n++] = static_cast<char>(v & 0xFF), b[n++] = static_cast<char>(v >> 8 & 0xFF);
    }
    void U32(std::uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  };

  // The list's count, where the source may hold it: right after the bytes copied last (the
  // header, a definition's own fields).
  void Count(const EntityList& l) {
    const std::size_t n = l.refs.size();
    if (n > 0xFFFFFFFFu) throw Refuse{"a list of fewer than 2^32 entities"};
    Small c;
    if (n < 0xFFFF && !l.longCount) {
      c.U16(static_cast<unsigned>(n));
    } else {
      c.U16(0xFFFF), c.U32(static_cast<std::uint32_t>(n));
    }
    if (runEnd_ != runAt_)
      Made(c.b, c.n, runEnd_);
    else
      Put(c.b, c.n);
  }

  // The object's tag; a kept body's source holds a tag just before it.
  void Tag(ClassId c, const EntityList::Ref& r, bool kept) {
    Small t;
    const std::uint32_t i = classIndex_[c];
    if (i == 0) {
      const std::uint16_t schema =
          doc_.source.schema[c] ? doc_.source.schema[c] : static_cast<std::uint16_t>(ver_);
      t.U16(0xFFFF), t.U16(schema), t.U16(static_cast<unsigned>(kClassNames[c].size()));
      std::memcpy(t.b + t.n, kClassNames[c].data(), kClassNames[c].size());
      t.n += kClassNames[c].size();
      classIndex_[c] = nextIndex_++;
    } else if (i < 0x7FFF) {
      t.U16(0x8000 | i);
    } else {
      t.U16(0x7FFF), t.U32(0x80000000u | i);
    }
    if (nextIndex_ >= 0x7FFFFFFFu) throw Refuse{"fewer than 2^31 records in the archive"};
    ++nextIndex_;
    if (kept && r.at >= t.n)
      Made(t.b, t.n, r.at - t.n);
    else
      Put(t.b, t.n);
  }

  void List(const EntityList& l, ListKind kind, int depth) {
    Count(l);
    for (const EntityList::Ref& r : l.refs) {
      if (kind == ListKind::Main && r.kind == Kind::Definition)
        throw Refuse{"entities in the main list; it holds a block definition"};
      if (kind == ListKind::Definitions && r.kind != Kind::Definition)
        throw Refuse{
            "block definitions only in the block-definition list; it holds another "
            "entity"};
      const bool kept = r.size != 0 && !fromFields_;
      if (kept && (r.at < doc_.source.headerEnd || r.at > doc_.source.tailAt ||
                   r.size > doc_.source.tailAt - r.at))
        throw Refuse{"entity bodies within the source's lists; one lies outside them"};
      Tag(ClassOf(r.kind), r, kept);
      if (kept) Copy(r.at, r.size);
      switch (r.kind) {
        case Kind::Line:
          if (!kept) LineFields(At(l.lines, r));
          break;
        case Kind::Arc:
          if (!kept) ArcFields(At(l.arcs, r));
          break;
        case Kind::Point:
          if (!kept) PointFields(At(l.points, r));
          break;
        case Kind::Text:
          if (!kept) TextFields(At(l.texts, r));
          break;
        case Kind::Solid:
          if (!kept) SolidFields(At(l.solids, r));
          break;
        case Kind::Insertion:
          if (!kept) InsertionFields(At(l.insertions, r));
          break;
        case Kind::Dimension:
          if (!kept) DimensionFields(At(l.dimensions, r));
          break;
        case Kind::Definition: {
          const Definition& d = At(l.definitions, r);
          if (depth >= kMaxNesting)
            throw Refuse{"block definitions nested at most " + std::to_string(kMaxNesting) +
                         " deep; one is nested deeper"};
          if (!kept) {
            BaseFields(d.b);
            U32(d.number), Bool(d.referenced), U32(d.time);
            String(d.name, "a block definition's name");
          }
          List(d.list, ListKind::Nested, depth + 1);
          break;
        }
      }
    }
  }

  template <class T>
  static const T& At(const std::vector<T>& v, const EntityList::Ref& r) {
    if (r.index >= v.size()) throw Refuse{"entity references within their lists; one is not"};
    return v[r.index];
  }

  void BaseFields(const Base& b) {
    if (b.layer > 15 || b.group > 15)
      throw Refuse{"layers and layer groups 0..15; an entity has layer " + std::to_string(b.layer) +
                   " of group " + std::to_string(b.group)};
    U32(b.curve), U8(b.penStyle), U16(b.colour);
    if (ver_ >= 351) {
      U16(b.width);
    } else if (b.width != 0) {
      throw Refuse{"pen widths only from data version 351; this drawing is version " +
                   std::to_string(ver_) + " and an entity has width " + std::to_string(b.width)};
    }
    U16(b.layer), U16(b.group), U16(b.flags);
  }
  void LineFields(const Line& l) {
    BaseFields(l.b);
    F64(l.x1), F64(l.y1), F64(l.x2), F64(l.y2);
  }
  void ArcFields(const Arc& a) {
    BaseFields(a.b);
    F64(a.cx), F64(a.cy), F64(a.r), F64(a.start), F64(a.sweep), F64(a.tilt), F64(a.flatness);
    Bool(a.full);
  }
  void PointFields(const Point& p) {
    const bool marker = p.b.penStyle == 100 && ver_ >= 252;
    if (p.marker != marker)
      throw Refuse{p.marker
                       ? "a marker with pen style 100 in a drawing of version 252 on; "
                         "this one has pen style " +
                             std::to_string(p.b.penStyle) + " in version " + std::to_string(ver_)
                       : std::string("a point with pen style 100 to be a marker")};
    BaseFields(p.b);
    F64(p.x), F64(p.y), Bool(p.temporary);
    if (marker) U32(p.code), F64(p.rotation), F64(p.scale);
  }
  void TextFields(const Text& t) {
    BaseFields(t.b);
    F64(t.x1), F64(t.y1), F64(t.x2), F64(t.y2), U32(t.kind);
    F64(t.width), F64(t.height), F64(t.spacing), F64(t.angle);
    String(t.font, "a text's font name");
    String(t.text, "a text's string");
  }
  void SolidFields(const Solid& s) {
    BaseFields(s.b);
    for (double v : s.v) F64(v);
    if (s.b.colour == 10) U32(s.rgb);
  }
  void InsertionFields(const Insertion& b) {
    BaseFields(b.b);
    F64(b.x), F64(b.y), F64(b.scaleX), F64(b.scaleY), F64(b.rotation), U32(b.definition);
  }
  void DimensionFields(const Dimension& d) {
    if (d.sxf != (ver_ >= 420))
      throw Refuse{std::string("a dimension ") +
                   (ver_ >= 420 ? "with its SXF members, which version 420 on stores"
                                : "without SXF members, which versions before 420 lack")};
    BaseFields(d.b);
    LineFields(d.line);
    TextFields(d.text);
    if (d.sxf) {
      U16(d.sxfMode);
      LineFields(d.ext1), LineFields(d.ext2);
      for (const Point& p : d.points) PointFields(p);
    }
  }
};

// A path for a message, as UTF-8 whatever the system's code page (path::string() throws on
// Windows for a name the code page cannot hold).
std::string Shown(const std::filesystem::path& p) {
  return Platform::Utf16ToUtf8(p.u16string());
}

// The entity counts of two lists and of every nested list agree.
bool SameCounts(const EntityList& a, const EntityList& b) {
  if (a.refs.size() != b.refs.size() || a.definitions.size() != b.definitions.size()) return false;
  for (std::size_t i = 0; i < a.refs.size(); ++i)
    if (a.refs[i].kind != b.refs[i].kind) return false;
  for (std::size_t i = 0; i < a.definitions.size(); ++i)
    if (!SameCounts(a.definitions[i].list, b.definitions[i].list)) return false;
  return true;
}

}  // namespace

bool Write(const Document& doc, std::string& out, WriteError& error, const WriteOptions& options) {
  out.clear();
  try {
    Writer(doc, out, options.fromFields).File();
    return true;
  } catch (const Refuse& r) {
    error = {"expected " + r.what};
  } catch (const std::bad_alloc&) {
    error = {"expected memory for the file to be written; the memory ran out"};
  }
  out.clear();
  return false;
}

bool WriteFile(const Document& doc, const std::filesystem::path& path, WriteError& error,
               const WriteFileOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) {
    error = {"expected a folder to write in; " + Shown(folder) + " is none"};
    return false;
  }
  const auto status = fs::status(path, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      error = {"expected a file name to write to; " + Shown(path) + " is not a regular file"};
      return false;
    }
    const bool input = !doc.source.file.empty() && fs::equivalent(path, doc.source.file, ec);
    if (input ? !options.replaceInput : !options.overwrite) {
      error = {std::string("expected a file name that is free; ") + Shown(path) +
               (input ? " is the drawing read, replaced only when asked"
                      : " exists, replaced only when asked")};
      return false;
    }
  }
  std::string bytes;
  if (!Write(doc, bytes, error)) return false;

  // A name of its own beside the target, so that the rename stays in one file system.
  fs::path temp;
  std::random_device rd;
  for (int tries = 0; tries < 16 && temp.empty(); ++tries) {
    char name[32];
    std::snprintf(name, sizeof name, ".%08x.jww-tmp", static_cast<unsigned>(rd()));
    fs::path p = folder / path.filename();
    p += name;
    if (!fs::exists(p, ec)) temp = std::move(p);
  }
  if (temp.empty()) {
    error = {"expected a free temporary name in " + Shown(folder)};
    return false;
  }
  auto fail = [&](std::string what) {
    fs::remove(temp, ec);
    error = {std::move(what)};
    return false;
  };
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return fail("expected a folder that can be written; " + Shown(folder) + " cannot");
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f)
      return fail("expected " + std::to_string(bytes.size()) + " bytes written to " + Shown(temp) +
                  "; writing failed");
  }
  Document back;
  ReadError re;
  if (!ReadFile(temp, back, re))
    return fail("expected the file written to read back; " + re.Text());
  if (back.source.bytes != std::string_view(bytes))
    return fail("expected the file written to hold the bytes meant; it differs");
  if (!SameCounts(back.entities, doc.entities) || !SameCounts(back.definitions, doc.definitions))
    return fail("expected the file written to hold the entities meant; the counts differ");
  fs::rename(temp, path, ec);
  if (ec) return fail("expected " + Shown(path) + " to be replaced; " + ec.message());
  return true;
}

}  // namespace JwwFile
