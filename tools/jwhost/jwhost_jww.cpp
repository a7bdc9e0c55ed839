// jwhost: .jww drawings, read through the jww/ unit and handed on as full exchange files.
#include "tools/jwhost/jwhost_jww.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <new>
#include <numbers>

#include "gaibu/JwwGaibu.h"
#include "jww/JwwFile.h"
#include "tools/jwhost/jwhost_files.h"
#include "tools/jwhost/jwhost_status.h"
#include "tools/jwhost/jwhost_text.h"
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

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;

// The answer's entities appended to the main list, converted back to what the file stores:
// paper millimetres (the reader multiplies by the group's scale), angles in radians.
class Appender {
 public:
  Appender(JwwFile::Document& doc, bool paperUnits) : d_(doc), paper_(paperUnits) {
    for (const auto& l : doc.entities.lines) curveBase_ = std::max(curveBase_, l.b.curve);
  }
  std::map<std::string, std::size_t> skipped;  // what was not carried over, by kind
  std::size_t added = 0;

  void Add(const JwwGaibu::TJGdata& g) {
    using namespace JwwGaibu;
    for (int i = 0; i < g.EntN; ++i) {
      const TJwwEntNo n = g.EntNo[i];
      switch (n.yn) {
        case kEntLine:
          Line(g.EntLine[n.no]);
          break;
        case kEntCircle:
          Circle(g.EntCirc[n.no]);
          break;
        case kEntArc:
          Arc(g.EntArc[n.no]);
          break;
        case kEntText:
          Text(g.EntText[n.no]);
          break;
        case kEntPnt:
          Point(g.EntPnt[n.no]);
          break;
        case kEntMark:
          Mark(g.EntMark[n.no]);
          break;
        case kEntSld3: {
          const auto& e = g.EntSld3[n.no];
          Solid(e.att, e.Color, {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x3, e.y3});
          break;
        }
        case kEntSld4: {
          const auto& e = g.EntSld4[n.no];
          Solid(e.att, e.Color, {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4});
          break;
        }
        case kEntSld2: {
          // Its second corner repeated: the corners the exchange file's reader keeps.
          const auto& e = g.EntSld2[n.no];
          Solid(e.att, e.Color, {e.x1, e.y1, e.x2, e.y2, e.x2, e.y2, e.x2, e.y2});
          break;
        }
        case kEntSldC:
          Circular(g.EntSldC[n.no], 101);
          break;
        case kEntSldE:
          Circular(g.EntSldE[n.no], 111);
          break;
        case kEntSldO:
          Circular(g.EntSldO[n.no], 105);
          break;
        case kEntSldG:
          Circular(g.EntSldG[n.no], 106);
          break;
        case kEntDim:
          Dimension(g.EntDim[n.no]);
          break;
        case kEntBlk:
          Block(g.EntBlk[n.no]);
          break;
        default:
          ++skipped["entity of kind " + std::to_string(n.yn)];
          break;
      }
    }
  }

 private:
  JwwFile::Document& d_;
  bool paper_;
  std::uint32_t curveBase_ = 0;

  // The base record of an entity of that kind: its attribute marks in the flag bits the
  // kind keeps them in; a mark the kind has no bit for is counted as not carried.
  JwwFile::Base BaseOf(const JwwGaibu::TJwwEntAttr& a, JwwFile::Kind kind, const char* what) {
    JwwFile::Base b;
    b.group = static_cast<std::uint16_t>(a.LGrp & 15);
    b.layer = static_cast<std::uint16_t>(a.Lay & 15);
    b.colour = static_cast<std::uint16_t>(a.Col);
    b.penStyle = static_cast<std::uint8_t>(a.Ltp);
    b.width = static_cast<std::uint16_t>(a.Wid);
    for (int k = 0; k < 5; ++k) {
      if ((a.Attr & (1 << k)) == 0) continue;
      if (const std::uint16_t f = JwwFile::MarkFlag(kind, k))
        b.flags |= f;
      else
        ++skipped["attribute mark \"z" + std::to_string(k + 1) + "\" of " + what +
                  " (the .jww keeps none for it)"];
    }
    return b;
  }
  double K(const JwwFile::Base& b) const { return paper_ ? 1.0 : d_.groups[b.group].scale; }
  template <class T>
  void Push(JwwFile::Kind kind, std::vector<T>& list, T e) {
    d_.entities.refs.push_back({kind, static_cast<std::uint32_t>(list.size())});
    list.push_back(std::move(e));
    ++added;
  }

  void Line(const JwwGaibu::TJwwEntLine& s) {
    JwwFile::Line e;
    e.b = BaseOf(s.att, JwwFile::Kind::Line, "a line");
    // A polyline's segments share a curve number of their own.
    if (s.CrvNo != 0) e.b.curve = curveBase_ + static_cast<std::uint32_t>(s.CrvNo);
    const double k = K(e.b);
    e.x1 = s.x1 / k, e.y1 = s.y1 / k, e.x2 = s.x2 / k, e.y2 = s.y2 / k;
    Push(JwwFile::Kind::Line, d_.entities.lines, e);
  }
  void Circle(const JwwGaibu::TJwwEntCircle& s) {
    JwwFile::Arc e;
    e.b = BaseOf(s.att, JwwFile::Kind::Arc, "a circle");
    const double k = K(e.b);
    e.cx = s.cx / k, e.cy = s.cy / k, e.r = s.cr / k;
    e.sweep = 2 * std::numbers::pi;
    e.full = true;
    Push(JwwFile::Kind::Arc, d_.entities.arcs, e);
  }
  void Arc(const JwwGaibu::TJwwEntArc& s) {
    JwwFile::Arc e;
    e.b = BaseOf(s.att, JwwFile::Kind::Arc, "an arc");
    const double k = K(e.b);
    e.cx = s.cx / k, e.cy = s.cy / k, e.r = s.cr / k;
    e.flatness = s.he, e.tilt = s.ka * kRadians;
    double sweep = s.ea - s.sa;
    if (sweep <= 0) sweep += 360;
    e.full = sweep >= 360;
    e.start = e.full ? 0 : s.sa * kRadians;
    e.sweep = e.full ? 2 * std::numbers::pi : sweep * kRadians;
    Push(JwwFile::Kind::Arc, d_.entities.arcs, e);
  }
  void Point(const JwwGaibu::TJwwEntPnt& s) {
    JwwFile::Point e;
    e.b = BaseOf(s.att, JwwFile::Kind::Point, "a point");
    const double k = K(e.b);
    e.x = s.px / k, e.y = s.py / k;
    Push(JwwFile::Kind::Point, d_.entities.points, e);
  }
  void Mark(const JwwGaibu::TJwwEntMark& s) {
    JwwFile::Point e;
    e.b = BaseOf(s.att, JwwFile::Kind::Point, "a mark");
    e.b.penStyle = 100;  // a marker
    const double k = K(e.b);
    e.x = s.px / k, e.y = s.py / k;
    e.marker = true;
    e.code = static_cast<std::uint32_t>(s.cod);
    e.rotation = s.ang * kRadians, e.scale = s.bai;
    Push(JwwFile::Kind::Point, d_.entities.points, e);
  }
  void Text(const JwwGaibu::TJwwEntText& s) {
    Push(JwwFile::Kind::Text, d_.entities.texts,
         TextOf(s, BaseOf(s.att, JwwFile::Kind::Text, "a text")));
  }
  JwwFile::Text TextOf(const JwwGaibu::TJwwEntText& s, const JwwFile::Base& base) {
    JwwFile::Text e;
    e.b = base;
    e.b.penStyle = static_cast<std::uint8_t>(std::clamp(s.cc, 0, 8) + 1);  // the base point
    e.b.width = 0;                       // a text's width field holds dimension flags
    if (s.no == 1) e.b.flags |= 0x0020;  // "cv": vertical
    const double k = K(e.b);
    e.x1 = s.x1 / k, e.y1 = s.y1 / k;
    e.x2 = (s.x1 + s.x2) / k, e.y2 = (s.y1 + s.y2) / k;  // x2, y2 are the direction sent
    e.angle = std::atan2(s.y2, s.x2) / kRadians;
    e.kind = static_cast<std::uint32_t>(s.cn);
    if (s.cn >= 1 && s.cn <= 10) {
      const JwwFile::CharKind& c = d_.charKinds[s.cn];
      e.width = c.width, e.height = c.height, e.spacing = c.spacing;
      e.b.colour = static_cast<std::uint16_t>(c.colour);
    } else {
      e.kind = 0;
      e.width = s.mw, e.height = s.mh, e.spacing = s.md;
    }
    // Stored without the angle brackets the exchange file puts round it.
    std::u16string font = s.fo;
    if (font.size() >= 2 && font.front() == u'<' && font.back() == u'>')
      font = font.substr(1, font.size() - 2);
    e.font = font;
    e.text = s.st;
    return e;
  }
  void Solid(const JwwGaibu::TJwwEntAttr& a, int rgb, std::array<double, 8> v) {
    JwwFile::Solid e;
    e.b = BaseOf(a, JwwFile::Kind::Solid, "a solid");
    e.b.penStyle = 1;  // a quadrilateral (below 101)
    const double k = K(e.b);
    for (double& x : v) x /= k;
    e.v = v;
    e.rgb = static_cast<std::uint32_t>(rgb);
    Push(JwwFile::Kind::Solid, d_.entities.solids, e);
  }
  // Centre, radius, flatness, tilt, start, sweep, then the code or the inner radius: the
  // exchange file's order, which is the file's (pen style: the kind of circular solid).
  template <class Sld>
  void Circular(const Sld& s, std::uint8_t style) {
    JwwFile::Solid e;
    e.b = BaseOf(s.att, JwwFile::Kind::Solid, "a circular solid");
    e.b.penStyle = style;
    const double k = K(e.b);
    double last;
    if constexpr (requires { s.ri; })
      last = s.ri / k;
    else
      last = s.fl;
    e.v = {s.cx / k,        s.cy / k,        s.cr / k,        s.he,
           s.ka * kRadians, s.sa * kRadians, s.da * kRadians, last};
    e.rgb = static_cast<std::uint32_t>(s.Color);
    Push(JwwFile::Kind::Solid, d_.entities.solids, e);
  }
  // Its line and its text, each in its own layer and pen, as the host's reader took them;
  // the dimension's own record in the layer of its "cs" line, with the line's pen. From
  // version 420 the SXF members are stored too: the exchange file has none, so mode 0 and
  // empty extension lines and points in the dimension's layer.
  void Dimension(const JwwGaibu::TJwwEntDim& s) {
    JwwFile::Dimension e;
    e.b = BaseOf(s.att, JwwFile::Kind::Dimension, "a dimension");
    e.b.colour = static_cast<std::uint16_t>(s.lin.att.Col);
    e.b.penStyle = static_cast<std::uint8_t>(s.lin.att.Ltp);
    e.b.width = static_cast<std::uint16_t>(s.lin.att.Wid);
    JwwGaibu::TJwwEntAttr plain = s.lin.att;
    plain.Attr = 0;  // the marks are the dimension's own
    e.line.b = BaseOf(plain, JwwFile::Kind::Line, "a dimension's line");
    const double k = K(e.line.b);
    e.line.x1 = s.lin.x1 / k, e.line.y1 = s.lin.y1 / k;
    e.line.x2 = s.lin.x2 / k, e.line.y2 = s.lin.y2 / k;
    plain = s.txt.att;
    plain.Attr = 0;
    e.text = TextOf(s.txt, BaseOf(plain, JwwFile::Kind::Text, "a dimension's text"));
    e.sxf = d_.version >= 420;
    JwwFile::Base empty;
    empty.group = e.b.group, empty.layer = e.b.layer;
    e.ext1.b = e.ext2.b = empty;
    for (auto& p : e.points) p.b = empty;
    Push(JwwFile::Kind::Dimension, d_.entities.dimensions, e);
  }
  // An insertion of the definition the name names (the first of that name, as the
  // conversion names an insertion by the first definition of its number); scale 1 and no
  // rotation, which the exchange file has no field for. A name the drawing defines no block
  // for cannot be carried.
  void Block(const JwwGaibu::TJwwEntBlk& s) {
    const JwwFile::Definition* def = Named(d_.definitions, s.nam);
    if (!def) {
      ++skipped["block insertion (\"BL\") of a name the drawing has no definition of"];
      return;
    }
    JwwFile::Insertion e;
    e.b = BaseOf(s.att, JwwFile::Kind::Insertion, "a block insertion");
    const double k = K(e.b);
    e.x = s.px / k, e.y = s.py / k;
    e.definition = def->number;
    Push(JwwFile::Kind::Insertion, d_.entities.insertions, e);
  }
  static const JwwFile::Definition* Named(const JwwFile::EntityList& l,
                                          const std::u16string& name) {
    for (const JwwFile::Definition& def : l.definitions) {
      if (JwwFile::DisplayName(def.name) == name) return &def;
      if (const JwwFile::Definition* inner = Named(def.list, name)) return inner;
    }
    return nullptr;
  }
};

}  // namespace

bool WriteJwwAfter(const std::string& in, const std::string& out, const JwwAfter& after,
                   std::vector<std::string>& notes, bool& complete, std::string& error,
                   bool inPlace) {
  complete = false;
  JwwFile::Document doc;
  JwwFile::ReadError re;
  if (!JwwFile::ReadFile(PathOf(in), doc, re)) {
    error = in + ": " + re.Text();
    return false;
  }
  // The entities' places are those of the exchange file the play started from: the same
  // file written again must give the same bytes, or the places would name other entities.
  JwwFile::ExchangeOptions o;
  o.paperUnits = after.paperUnits;
  o.fileName = Platform::Utf8ToUtf16(in);
  JwwFile::ExchangeReport report;
  if (JwwFile::ExchangeFile(doc, o, report) != after.passedFrom) {
    error =
        in + " changed while the transform ran: its entities cannot be matched to what was passed";
    return false;
  }
  if (report.written.size() != after.passed) {
    error = in + ": " + std::to_string(report.written.size()) + " entities written for the transform, " +
            std::to_string(after.passed) + " read back: the erased ones cannot be told";
    return false;
  }
  std::vector<bool> erase(doc.entities.refs.size(), false);
  for (const std::size_t place : after.erased) {
    if (place >= report.written.size()) {
      error = "an erased entity (the " + std::to_string(place + 1) + "th passed) is not in " + in;
      return false;
    }
    erase[report.written[place]] = true;
  }
  std::size_t k = 0;
  std::erase_if(doc.entities.refs, [&](const JwwFile::EntityList::Ref&) { return erase[k++]; });
  if (!after.erased.empty())
    notes.push_back("erased " + Plural(after.erased.size(), "entity", "entities") + " (\"hd\")");
  Appender add(doc, after.paperUnits);
  if (!after.applied.empty()) {
    JwwGaibu::TJGdata g;
    g.ReadTempText(FromUtf8(after.applied, true), Platform::CodePage::Cp932);
    add.Add(g);
  }
  notes.push_back("appended " + Plural(add.added, "entity", "entities") + " of the answer");
  for (const auto& [kind, n] : add.skipped)
    notes.push_back("not carried into the .jww: " + std::to_string(n) + " x " + kind +
                    " of the answer (not modelled by the writer)");
  complete = add.skipped.empty();
  if (inPlace && after.erased.empty() && add.added == 0) {
    notes.push_back("nothing to change: " + in + " is left as it was");
    return true;
  }
  JwwFile::WriteError we;
  JwwFile::WriteFileOptions wo;
  wo.overwrite = true;  // as -o replaces an exchange file; the drawing read only in place
  wo.replaceInput = inPlace;
  const std::filesystem::path bak = PathOf(in + ".bak");
  if (inPlace) {
    // The drawing as it was, copied and read back before anything replaces it.
    std::error_code ec;
    std::string copy;
    if (std::filesystem::exists(bak, ec)) {
      error = in + ".bak exists: the drawing was not replaced";
      return false;
    }
    if (!WriteBytes(bak, doc.source.bytes) || !ReadBytes(bak, copy) || copy != doc.source.bytes) {
      std::filesystem::remove(bak, ec);
      error = "cannot keep the drawing as " + in + ".bak: it was not replaced";
      return false;
    }
  }
  if (!JwwFile::WriteFile(doc, PathOf(out), we, wo)) {
    std::error_code ec;
    if (inPlace) std::filesystem::remove(bak, ec);
    error = "the drawing after was not written: " + we.what;
    return false;
  }
  if (inPlace) notes.push_back("kept the drawing as it was in " + in + ".bak");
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
