// Unit JwwFile: the host's own drawing file (.jww), read whole into a plain document, that
// document written back as a .jww (edited or not), and written as the full exchange file the
// host would pass a transform. Used by jwhost; a transform never needs it, so it stays out
// of the transform library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace JwwFile {

// The part every entity record begins with.
struct Base {
  std::uint32_t curve = 0;  // curve number shared by the segments of one curve, or 0
  std::uint8_t penStyle = 1;  // line type; texts, points and solids give it other meanings
  std::uint16_t colour = 1;
  std::uint16_t width = 0;    // stored from data version 351 on
  std::uint16_t layer = 0, group = 0;
  std::uint16_t flags = 0;
  std::uint64_t offset = 0;  // of the entity's record in the file, for messages
};

struct Line {
  Base b;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Circle, arc, ellipse or elliptic arc; angles in radians.
struct Arc {
  Base b;
  double cx = 0, cy = 0, r = 0, start = 0, sweep = 0, tilt = 0, flatness = 1;
  bool full = false;
};

// A point; a marker when the pen style is 100 (code, rotation in radians, scale).
struct Point {
  Base b;
  double x = 0, y = 0;
  bool temporary = false;
  bool marker = false;
  std::uint32_t code = 0;
  double rotation = 0, scale = 0;
};

// A text; the pen style is its base-point position, the width its dimension-value flags.
struct Text {
  Base b;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // first and last character of the baseline
  std::uint32_t kind = 0;                 // 0 free, 1..10, plus 10000/20000 style offsets
  double width = 0, height = 0, spacing = 0, angle = 0;  // paper mm; angle in degrees
  std::u16string font, text;
};

// A filled area: a quadrilateral A, B, C, D (pen style below 101) or a circular solid
// reusing the eight numbers; rgb is there only for colour 10.
struct Solid {
  Base b;
  std::array<double, 8> v{};
  std::uint32_t rgb = 0;
};

struct Insertion {
  Base b;
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
  std::uint32_t definition = 0;  // the number of a block definition
};

struct Dimension {
  Base b;
  Line line;
  Text text;
  bool sxf = false;  // data version 420 on: the members below were stored
  std::uint16_t sxfMode = 0;
  Line ext1, ext2;
  Point points[4];
};

enum class Kind : std::uint8_t { Line, Arc, Point, Text, Solid, Insertion, Dimension, Definition };

struct Definition;

// A list of entities in drawing order: each kind in its own vector, the order in refs.
struct EntityList {
  struct Ref {
    Kind kind;
    std::uint32_t index;  // into the vector of its kind
    // The record's body (after its tag; a definition's up to its nested list) in the bytes
    // the document was read from (32 bits keep a place in the list at 16 bytes; a file of
    // 4 GiB or more is not written back). size 0: written from the fields (a new entity, or
    // one whose fields were changed).
    std::uint32_t at = 0, size = 0;
  };
  std::vector<Ref> refs;
  std::vector<Line> lines;
  std::vector<Arc> arcs;
  std::vector<Point> points;
  std::vector<Text> texts;
  std::vector<Solid> solids;
  std::vector<Insertion> insertions;
  std::vector<Dimension> dimensions;
  std::vector<Definition> definitions;  // only inside the definition list
  bool longCount = false;  // the count was stored in the u32 form although it fits a u16
  std::size_t size() const { return refs.size(); }
};

struct Definition {
  Base b;
  std::uint32_t number = 0;
  bool referenced = false;
  std::uint32_t time = 0;  // seconds since 1970
  std::u16string name;     // as stored, "@@SfigorgFlag@@n" included
  EntityList list;
};

// Calls f with each entity of the list in drawing order, as its own type.
template <class F>
void ForEach(const EntityList& l, F&& f) {
  for (const EntityList::Ref r : l.refs) {
    switch (r.kind) {
      case Kind::Line: f(l.lines[r.index]); break;
      case Kind::Arc: f(l.arcs[r.index]); break;
      case Kind::Point: f(l.points[r.index]); break;
      case Kind::Text: f(l.texts[r.index]); break;
      case Kind::Solid: f(l.solids[r.index]); break;
      case Kind::Insertion: f(l.insertions[r.index]); break;
      case Kind::Dimension: f(l.dimensions[r.index]); break;
      case Kind::Definition: f(l.definitions[r.index]); break;
    }
  }
}

// An embedded file after the definition list (version 700): listed, not decoded.
struct Image {
  std::u16string name;
  std::uint64_t offset = 0;  // of its bytes in the file
  std::uint32_t size = 0;
};

struct Group {
  std::uint32_t state = 0, writeLayer = 0, protection = 0;
  double scale = 1;  // denominator: 50 is 1:50
  std::array<std::uint32_t, 16> layerState{}, layerProtection{};
  bool operator==(const Group&) const = default;
};

struct CharKind {
  double width = 0, height = 0, spacing = 0;
  std::uint32_t colour = 0;
  bool operator==(const CharKind&) const = default;
};

// What the writer keeps of the file a document was read from: the bytes themselves are
// not copied, only where its parts lie in them.
struct Source {
  std::string_view bytes;                 // as read; Read's caller keeps them alive
  std::shared_ptr<const void> owner;      // ReadFile's buffer, shared by copies of the document
  std::filesystem::path file;             // ReadFile's path
  std::uint64_t headerEnd = 0;            // the header is bytes [0, headerEnd)
  std::uint64_t tailAt = 0;               // after the definition list: the images (version 700)
  bool programItems = true;               // the header holds the items of hosts 2.23 to 2.30
  std::array<std::uint16_t, 8> schema{};  // per class (CDataSen … CDataList) as declared
  std::string odd;  // why the writer could not give the same bytes back, if it could not
};

struct Document {
  std::uint32_t version = 0;
  std::u16string memo;
  std::uint32_t sheet = 0;       // 0..4 A0..A4, 8..11 2A..5A, 12..14 10 m, 50 m, 100 m
  std::uint32_t writeGroup = 0;
  std::array<Group, 16> groups{};
  std::int32_t maxDrawWidth = 0;  // negative: widths in 1/100 mm
  std::array<std::u16string, 256> layerNames;  // group * 16 + layer
  std::array<std::u16string, 16> groupNames;
  std::array<CharKind, 11> charKinds{};  // 1..10
  CharKind currentText;
  std::uint32_t currentTextKind = 0;
  EntityList entities;     // the main list
  EntityList definitions;  // the block-definition list (definitions only)
  std::vector<Image> images;
  bool unicodeStrings = false;  // at least one string was in the Unicode form
  bool ansiStrings = false;     // at least one string was in the ANSI (CP932) form
  std::uint32_t records = 0;    // objects read through a tag, every list
  std::uint64_t bytes = 0;      // bytes read: the whole file when the read succeeded
  Source source;
};

// Why a read stopped: where, and what was expected there.
struct ReadError {
  std::uint64_t offset = 0;
  std::string what;
  bool wholeFile = false;    // about the file, not a place in it: no file, a folder, empty
  std::string Text() const;  // "offset N (0x…): what", or what alone for the whole file
};

// Reads the whole file. False (error set, doc holding what was read) when the bytes are not
// a drawing this reader knows, are cut short, go on after the last item, or need more
// memory than there is; the header's scales and text sizes must be finite numbers.
// The document refers to bytes (for Write): keep them while it may be written.
bool Read(std::string_view bytes, Document& doc, ReadError& error);
// The same for the file at path, read whole first: false with a whole-file error when there
// is no regular file there (a folder, say), it cannot be read, or it is empty.
bool ReadFile(const std::filesystem::path& path, Document& doc, ReadError& error);

// ---- Writing ----------------------------------------------------------------------------

// Why a write was refused; nothing was written.
struct WriteError {
  std::string what;
};

struct WriteOptions {
  // Every entity written from its fields, none from the bytes kept (to test the fields'
  // serialisation, which new and changed entities get).
  bool fromFields = false;
};

// The drawing as a .jww file in the version and layout it was read in: the header and the
// images as read, each entity's body as read unless it has none (then from its fields),
// the counts of the lists and every class/object tag rebuilt from the order of the lists.
// Unchanged, the bytes read. False, out empty, when the document cannot be written so: not
// read from a file, its header fields changed, a tag the source held in a form this writer
// does not give back, or an entity the file's layout cannot hold.
bool Write(const Document& doc, std::string& out, WriteError& error,
           const WriteOptions& options = {});

struct WriteFileOptions {
  bool overwrite = false;     // replace an existing file that is not the drawing read
  bool replaceInput = false;  // replace the drawing the document was read from
};

// Writes the drawing to path safely: into a temporary file in the target's folder, read
// back and compared (the same bytes, the same entity counts), then renamed over path. On
// any failure nothing is left behind and path is as it was.
bool WriteFile(const Document& doc, const std::filesystem::path& path, WriteError& error,
               const WriteFileOptions& options = {});

namespace detail {
// The header alone, read again from a document's source (the writer's check that the
// header fields were not changed). False when it does not read.
bool ReadHeader(const Source& source, Document& doc);
}  // namespace detail

// Block definitions nest at most this deep (a definition inside a definition's list).
inline constexpr int kMaxNesting = 16;

// A text the host keeps in the main list for its own settings, not drawing content: a text
// with base-point code 9 whose start is exactly (0, -1000) ("View_Direct2d = 1" …).
bool IsSettingRecord(const Text& t);
// A text carrying a host control ("^@BM…" places an image), not a text to draw.
bool IsHostControl(const Text& t);
// A definition's name for display: without "@@SfigorgFlag@@n".
std::u16string DisplayName(const std::u16string& name);
// The sheet's width and height in mm for a sheet code (A0 for a code not in the table).
void SheetSize(std::uint32_t sheet, double& w, double& h);

// ---- As the host passes it ------------------------------------------------------------

// The flag bit in which entities of a kind keep an attribute mark of the exchange file (mark
// 0 … 4: "z1" hatch, "z2" figure, "z3" dimension, "z4" fitting, "z5" fitting outside the
// envelope), or 0 when the kind has none for it.
std::uint16_t MarkFlag(Kind kind, int mark);

struct ExchangeOptions {
  bool paperUnits = false;   // coordinates as stored, with a "bz" line (#bz)
  bool utf8 = false;         // UTF-8 with a byte-order mark; else Shift-JIS (CP932)
  std::u16string fileName;   // for the "file=" line
  // For drawing the whole drawing, not what the host passes: after each insertion's "BL"
  // line, the entities of its definition placed, scaled and turned as the insertion puts
  // them (insertions inside definitions too, at most kMaxNesting deep).
  bool expandBlocks = false;
};

// What the conversion left out or had to approximate.
struct ExchangeReport {
  std::size_t entities = 0;       // entity lines written (a dimension counts once)
  std::size_t settingRecords = 0;
  std::size_t hostControls = 0;   // "^@" texts
  std::size_t unknownSolids = 0;  // circular solids of a pen style without an exchange kind
  std::size_t unencodable = 0;    // texts holding characters Shift-JIS cannot (written "?")
  std::size_t unexpanded = 0;     // insertions or block entities not drawn: no such definition,
                                  // nested too deep, or past the budget
  // Entities left out because a number to be written is not finite (NaN or infinite in the
  // file, or overflowing once scaled): the host's reader would take it as 0. Their offsets.
  std::vector<std::uint64_t> nonFinite;
  // Where each entity written lies in the main list (its index in refs), in the order
  // written: what an answer's erasing of the passed entities erases (blocks' contents drawn
  // with expandBlocks are not in it).
  std::vector<std::uint32_t> written;
};

// The drawing as a full exchange file in the host's layout: header, the current layer
// group and layer, pen and text, "#", every entity of the main list with the attribute
// lines it needs, then "#" and the layer table with names and two-digit states.
std::string ExchangeFile(const Document& doc, const ExchangeOptions& options,
                         ExchangeReport& report);

}  // namespace JwwFile
