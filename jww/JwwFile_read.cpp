// Reading a .jww file: one MFC archive, little-endian and byte-packed. The header has no
// lengths, so every item is read in order; the entity records carry none either, so an
// unknown class stops the read. Every count and length is checked against the bytes left
// before anything is allocated for it, in arithmetic that cannot wrap on a 32-bit size_t.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "jww/JwwFile.h"
#include "jww/JwwFile_classes.h"
#include "util/platform.h"
#include "util/platform_codec.h"

namespace JwwFile {

namespace {

// A read that cannot go on: where, and what was expected there.
struct Stop {
  // Byte offset from the start of the input. ReadAll copies it with the text into the ReadError,
  // so a Stop does not leave Read.
  std::uint64_t offset;
  std::string what;
};

using detail::ClassId;
using detail::kClassNames;
using enum detail::ClassId;

// The smallest object record: a tag and the base record before version 351.
constexpr std::size_t kMinRecord = 2 + 13;

// A single forward pass over the bytes with one cursor, at_. Values go straight into doc_ as they
// are read, so a failed read leaves the document filled up to the point of the failure. The reader
// holds a pointer to the bytes and a reference to the document, so both must outlive it.
class Reader {
 public:
  Reader(std::string_view bytes, Document& doc, bool programItems)
      : p_(reinterpret_cast<const unsigned char*>(bytes.data())),
        n_(bytes.size()),
        doc_(doc),
        programItems_(programItems) {}

  void File() {
    Header();
    // The record readers test ver_, while Header tests the version it has just read itself. ver_
    // must therefore be set before the first List call; left at 0, records would be read in their
    // oldest, shortest form.
    ver_ = doc_.version;
    List(doc_.entities, ListKind::Main, 0);
    List(doc_.definitions, ListKind::Definitions, 0);
    doc_.source.tailAt = at_;
    if (ver_ >= 700) Images();
    // Leftover bytes are an error, not ignored: with no lengths in the format, a remainder is a
    // sign that some item was read with the wrong layout. Read relies on such failures to try the
    // other version-220 layout.
    if (at_ != n_)
      Fail(at_, std::string("the end of the file after the last item (") +
                    (ver_ >= 700 ? "the embedded images" : "the block-definition list") + "); " +
                    std::to_string(n_ - at_) + " byte(s) after the last item follow");
    doc_.bytes = at_;
  }

  // Gives ReadAll an offset for exceptions that carry none, such as a failed allocation.
  std::size_t at() const { return at_; }
  void HeaderOnly() { Header(); }

 private:
  const unsigned char* p_;
  // at_ never passes n_: each advance follows a check against the bytes left. That is why n_ - at_
  // can be used everywhere without wrapping.
  std::size_t n_, at_ = 0;
  Document& doc_;
  bool programItems_;
  std::uint32_t ver_ = 0;
  // Starts at 1, so 0 can mean "not declared" in classIndex_. Example: the first line in a file
  // declares its class as index 1 and is itself object 2; a second line, tagged 0x8001, is object
  // 3; a class first met after that gets index 4.
  std::uint32_t nextIndex_ = 1;  // the archive's map index, shared by classes and objects
  std::uint32_t classIndex_[kClassCount] = {};  // 0: not declared yet

  enum class ListKind { Main, Definitions, Nested };

  // Callers pass a phrase that reads on from "expected", and the offset of the item at fault,
  // which is often behind the cursor by then.
  [[noreturn]] void Fail(std::size_t offset, std::string what) {
    throw Stop{offset, "expected " + std::move(what)};
  }

  void Need(std::size_t k, const char* what) {
    // Compared with the remainder and not as at_ + k > n_, because that sum could wrap for a large
    // k.
    if (k > n_ - at_)
      Fail(at_, std::string(what) + " (" + std::to_string(k) +
                    " byte(s)); the file ends after " + std::to_string(n_ - at_));
  }
  std::uint8_t U8(const char* what) {
    Need(1, what);
    return p_[at_++];
  }
  std::uint16_t U16(const char* what) {
    Need(2, what);
    const std::uint16_t v = static_cast<std::uint16_t>(p_[at_] | p_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  std::uint32_t U32(const char* what) {
    Need(4, what);
    std::uint32_t v;
    // Copied with memcpy because the packed format gives no alignment, so a direct 32-bit load
    // from here would not be valid.
    std::memcpy(&v, p_ + at_, 4);
    at_ += 4;
    return FromLE(v);
  }
  double F64(const char* what) {
    Need(8, what);
    std::uint64_t u;
    std::memcpy(&u, p_ + at_, 8);
    at_ += 8;
    // The byte order is put right while the value is still an integer; it becomes a double only
    // once its bits are in native order.
    u = FromLE(u);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }
  // A number the exchange file carries from the header: NaN or infinity would reach it.
  double Finite(const char* what) {
    // F64 has already moved the cursor past the value, hence the at_ - 8 in the error.
    const double v = F64(what);
    if (!std::isfinite(v))
      Fail(at_ - 8, std::string(what) + " that is a finite number; found " +
                        (std::isnan(v) ? "NaN" : v > 0 ? "infinity" : "-infinity"));
    return v;
  }
  void Skip(std::size_t k, const char* what) {
    Need(k, what);
    at_ += k;
  }
  template <class T>
  static T FromLE(T v) {
    // On a big-endian host the loop reverses the bytes. Example: the file bytes 01 02 00 00 load
    // as 0x01020000, and taking them from the low end up gives 0x00000201, the value meant.
    if constexpr (std::endian::native == std::endian::little) return v;
    T r = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) r = static_cast<T>(r << 8 | ((v >> (8 * i)) & 0xFF));
    return r;
  }

  // The length of a string or the units after the Unicode marker: 1, 3 or 7 bytes.
  std::uint32_t Length(const char* what, bool& unicode, bool allowMarker) {
    // The forms by example: 05 is 5; FF 2C 01 is 300; FF FF FF is followed by a 32-bit length; FF
    // FE FF is the Unicode marker, after which a length in one of the other forms counts UTF-16
    // units, not bytes.
    const std::size_t start = at_;
    const std::uint8_t b = U8(what);
    if (b != 0xFF) return b;
    const std::uint16_t w = U16(what);
    if (w == 0xFFFE) {
      if (!allowMarker) Fail(start, std::string("a length after the Unicode marker of ") + what +
                                     "; found a second marker");
      unicode = true;
      // The recursion goes one level deep at most, since the inner call refuses another marker.
      return Length(what, unicode, false);
    }
    if (w != 0xFFFF) return w;
    const std::uint32_t d = U32(what);
    if (d == 0xFFFFFFFF)
      Fail(start, std::string("a 32-bit length of ") + what +
                      "; found the 64-bit form, which no host writes");
    return d;
  }

  std::u16string String(const char* what) {
    bool unicode = false;
    const std::size_t start = at_;
    const std::uint32_t n = Length(what, unicode, true);
    // Compared before doubling: 2 n wraps a 32-bit size_t from n = 2^31 on.
    const std::size_t left = n_ - at_;
    // The limit depends on the unit: with 10 bytes left, a Unicode string may have 5 units and a
    // byte string 10 bytes. Past this check the loops below index the buffer without further
    // tests.
    if (unicode ? n > left / 2 : n > left)
      Fail(start, std::string(what) + " of " + std::to_string(n) +
                      (unicode ? " UTF-16 unit(s)" : " byte(s)") + "; it cannot fit in the " +
                      std::to_string(n_ - at_) + " byte(s) left");
    std::u16string s;
    if (unicode) {
      // Set even for an empty string that carries the marker, whereas an empty string without it
      // sets neither flag.
      doc_.unicodeStrings = true;
      s.resize(n);
      for (std::uint32_t i = 0; i < n; ++i)
        s[i] = static_cast<char16_t>(p_[at_ + 2 * i] | p_[at_ + 2 * i + 1] << 8);
    } else if (n > 0) {
      doc_.ansiStrings = true;
      bool ascii = true;
      // Pure ASCII is widened byte by byte without the converter. One byte from 0x80 up sends the
      // whole string through code page 932, because a double-byte character cannot be converted in
      // isolation.
      for (std::uint32_t i = 0; i < n && ascii; ++i) ascii = p_[at_ + i] < 0x80;
      if (ascii)
        s.assign(p_ + at_, p_ + at_ + n);
      else
        s = Platform::Cp932ToUtf16(std::string_view(reinterpret_cast<const char*>(p_ + at_), n));
    }
    // n is widened before doubling so that the product is not computed in 32 bits where size_t is
    // larger.
    at_ += unicode ? 2 * std::size_t{n} : n;
    return s;
  }

  // ---- Header ----------------------------------------------------------------------

  void Header() {
    // The header is one fixed sequence whose layout varies with the version and programItems_.
    // Skipped items still have to be measured exactly: an error of one byte here shifts everything
    // that follows. Each sum is written as count times size to mirror the items it covers.
    static constexpr char kSignature[] = "JwwData.";
    Need(8, "the signature \"JwwData.\"");
    if (std::memcmp(p_, kSignature, 8) != 0) Fail(0, "the signature \"JwwData.\"; this is no .jww file");
    at_ = 8;
    doc_.version = U32("the data version");
    const std::uint32_t v = doc_.version;
    // Versions above 700 pass because the later tests are all of the form "at least", so 800 takes
    // the same branches as 700.
    if (v < 220 || v > 999)
      Fail(8, "a data version from 220 to 700 (later ones read as 700); found " + std::to_string(v));
    doc_.memo = String("the memo");
    doc_.sheet = U32("the sheet size");
    doc_.writeGroup = U32("the write layer group");
    if (doc_.writeGroup > 15)
      Fail(at_ - 4, "a write layer group 0..15; found " + std::to_string(doc_.writeGroup));
    for (Group& g : doc_.groups) {
      g.state = U32("a layer group's state");
      g.writeLayer = U32("a layer group's write layer");
      g.scale = Finite("a layer group's scale");
      g.protection = U32("a layer group's protection");
      for (int l = 0; l < 16; ++l) {
        g.layerState[l] = U32("a layer's state");
        g.layerProtection[l] = U32("a layer's protection");
      }
    }
    Skip(14 * 4 + 5 * 4 + 4, "the reserved words and dimension settings");
    // Stored as 32 raw bits and taken as signed: 0xFFFFFFFF becomes -1.
    doc_.maxDrawWidth = static_cast<std::int32_t>(U32("the maximum draw width"));
    Skip(3 * 8 + 4 + (4 + 5 * 8), "the print settings and the scale ruler");
    for (auto& name : doc_.layerNames) name = String("a layer name");
    for (auto& name : doc_.groupNames) name = String("a layer group name");
    Skip(8 + 8 + 4 + 8, "the sun-shadow settings");
    if (v >= 300) Skip(2 * 8, "the sky-map settings");
    Skip(4 + 3 * 8 + 3 * 8, "the 2.5D unit and the saved views");
    // 224 bytes from version 300 on, 96 before: there are more views, and each one has 4 extra
    // bytes.
    Skip(v >= 300 ? 8 * (3 * 8 + 4) : 4 * 3 * 8, "the mark-jump views");
    if (v >= 300) Skip(3 * 8 + 4 + 2 * 8 + 8 + 4, "the text-drawing settings");
    Skip(10 * 8 + 8, "the parallel-line distances");
    Skip(10 * 8 + 10 * 16, "the screen and printer pens");
    Skip(8 * 16 + 5 * 20 + 4 * 16, "the line-type tables");
    Skip(11 * 4, "the drawing and printing switches");
    // These 100 bytes are the whole difference between the two layouts that Read tries for version
    // 220.
    if (programItems_) Skip(4 + (4 + 3 * 4 + 5 * 8) + 4 * 8 + 2 * 4, "the drawing time, 2.5D views, last values and solid colour");
    if (v >= 420) {
      Skip(257 * 8, "the SXF screen colours");
      for (int i = 0; i < 257; ++i) {
        // The name is dropped, but it has to be parsed because its length is stored nowhere else.
        // It still counts towards the document's string-encoding flags.
        String("an SXF colour name");
        Skip(4 + 4 + 8, "an SXF printer colour");
      }
      Skip(33 * 16, "the SXF line types");
      for (int i = 0; i < 33; ++i) {
        String("an SXF line-type name");
        Skip(4 + 10 * 8, "an SXF line-type pattern");
      }
    }
    // Kinds are numbered from 1, so element 0 is left as the document was constructed.
    for (int k = 1; k <= 10; ++k) {
      CharKind& c = doc_.charKinds[k];
      c.width = Finite("a character kind's width");
      c.height = Finite("a character kind's height");
      c.spacing = Finite("a character kind's spacing");
      c.colour = U32("a character kind's colour");
    }
    doc_.currentText.width = Finite("the current text width");
    doc_.currentText.height = Finite("the current text height");
    doc_.currentText.spacing = Finite("the current text spacing");
    doc_.currentText.colour = U32("the current text colour");
    doc_.currentTextKind = U32("the current text kind");
    Skip(2 * 8 + 4 + 6 * 8, "the text tidy and base-offset settings");
    // The entity lists start here, so this offset separates the header from the first list's
    // count.
    doc_.source.headerEnd = at_;
  }

  // ---- Lists and object records ------------------------------------------------------

  std::uint32_t Count(const char* what) {
    // The short form is 2 bytes; 0xFFFF there means that the count follows in 4 more.
    const std::size_t start = at_;
    std::uint32_t n = U16(what);
    if (n == 0xFFFF) n = U32(what);
    // Dividing the bytes left avoids a product that could wrap. With 100 bytes left and a minimum
    // of 15 per record, a count of 7 is refused and 6 passes. This bound is what lets List reserve
    // n references at once.
    if (n > (n_ - at_) / kMinRecord)
      Fail(start, std::string(what) + " of " + std::to_string(n) + " element(s) of at least " +
                      std::to_string(kMinRecord) + " bytes; they cannot fit in the " +
                      std::to_string(n_ - at_) + " byte(s) left");
    return n;
  }

  // Room for the rest of a list's elements in the vector of the kind just met, at most as
  // many as the bytes left could hold: entities are appended without moving the earlier
  // ones (a million records would otherwise be copied again at every doubling), and a
  // hostile count reserves no more than the file could fill.
  template <class T>
  void Room(std::vector<T>& v, std::size_t minBytes) {
    // Acts on the first element of a kind only; later calls find the vector filled and return.
    // Other kinds in the same list may leave part of the reservation unused.
    if (!v.empty() || listLeft_ == 0) return;
    // The extra 1 stands for the element in hand, whose bytes some callers have already read.
    // Example: 90000 bytes left at 45 each give 2001, so with 5000 elements still to come 2001 are
    // reserved.
    const std::size_t fit = (n_ - at_) / minBytes + 1;
    const std::size_t want = std::min<std::size_t>(listLeft_, fit);
    // Short lists are left to the vector's normal growth, where moving elements costs little.
    if (want < 1024) return;
    v.reserve(want);
    Platform::detail::AdviseLargeBuffer(v.data(), want * sizeof(T));
  }
  std::size_t listLeft_ = 0;  // elements of the current list still to come, this one included

  void List(EntityList& list, ListKind kind, int depth) {
    const char* what = kind == ListKind::Main          ? "the main entity list's count"
                       : kind == ListKind::Definitions ? "the block-definition list's count"
                                                       : "a block definition's entity count";
    const std::size_t countAt = at_;
    const std::uint32_t n = Count(what);
    // Marks a count written in the 6-byte form although the 2-byte form could hold it. 0xFFFF
    // itself does not qualify, since in the short form that value is the escape.
    list.longCount = at_ - countAt == 6 && n < 0xFFFF;
    list.refs.reserve(n);
    // Object may come back here for a definition's nested list, which overwrites listLeft_; the
    // outer value is put back at the end so the field again describes the enclosing list.
    const std::size_t outer = listLeft_;
    for (std::uint32_t i = 0; i < n; ++i) {
      listLeft_ = n - i;
      Object(list, kind, depth);
    }
    listLeft_ = outer;
  }

  // The class of the next object record; the record takes its index.
  ClassId Tag() {
    // Three forms lead to a class: 0xFFFF declares a new one with schema and name, a word with the
    // high bit set refers to a declared one by index, and 0x7FFF says that a 32-bit tag follows.
    // The two special values are tested before the high bit, as 0xFFFF has that bit too.
    const std::size_t start = at_;
    const std::uint16_t tag = U16("an object tag");
    ClassId c;
    std::uint16_t schema = 0;
    if (tag == 0xFFFF) {
      schema = U16("a class schema");
      const std::uint16_t len = U16("a class name's length");
      Need(len, "a class name");
      const std::string_view name(reinterpret_cast<const char*>(p_ + at_), len);
      at_ += len;
      int found = -1;
      for (int k = 0; k < kClassCount; ++k)
        if (name == kClassNames[k]) found = k;
      if (found < 0) {
        std::string shown;
        // At most 40 characters are shown, with anything outside printable ASCII as '?', since the
        // name may be arbitrary bytes when the cursor is not really at a tag.
        for (char ch : name.substr(0, 40)) shown += (ch >= 0x20 && ch < 0x7F) ? ch : '?';
        Fail(start, "a known class (CDataSen … CDataList); found the class \"" + shown +
                        "\", whose records this reader cannot skip");
      }
      c = static_cast<ClassId>(found);
      if (classIndex_[c] != 0)
        Fail(start, "a class declared once; " + std::string(kClassNames[c]) +
                        " was declared before, with index " + std::to_string(classIndex_[c]));
      // The class takes its index before the object does; the increment at the end of this
      // function is the object's own. Swapping the two would make later class tags resolve
      // wrongly.
      classIndex_[c] = nextIndex_++;
      doc_.source.schema[c] = schema;
    } else {
      std::uint32_t index;
      if (tag == 0x7FFF) {
        const std::uint32_t big = U32("a big object tag");
        // The high bit plays the part that 0x8000 plays in a short tag: set for a class, clear for
        // a reference to an earlier object.
        if (!(big & 0x80000000u))
          Fail(start, "a class tag; found a reference to object " + std::to_string(big) +
                          " (each entity is stored once)");
        index = big & 0x7FFFFFFFu;
        // The long form is still read, but noted as a departure from what the writer would
        // produce. Only the first oddity is kept.
        if (index < 0x7FFF && doc_.source.odd.empty())
          doc_.source.odd = "the tag at offset " + std::to_string(start) +
                            " takes the long form for class index " + std::to_string(index) +
                            ", which the short form holds; the writer gives the short form";
      } else if (tag & 0x8000) {
        index = tag & 0x7FFFu;
      } else {
        Fail(start, tag == 0 ? std::string("an object; found a null pointer")
                             : "a class tag; found a reference to object " + std::to_string(tag) +
                                   " (each entity is stored once)");
      }
      int found = -1;
      // Index 0 would match each undeclared class, as their slots hold 0; the test for it below
      // rejects that case.
      for (int k = 0; k < kClassCount; ++k)
        if (classIndex_[k] == index) found = k;
      if (found < 0 || index == 0)
        Fail(start, "the index of a declared class; found index " + std::to_string(index) +
                        " (the archive's next index is " + std::to_string(nextIndex_) + ")");
      c = static_cast<ClassId>(found);
    }
    ++nextIndex_;
    ++doc_.records;
    return c;
  }

  // Offset of the tag, not of the body. BaseRecord copies it, so all parts of a dimension carry
  // the offset of the dimension itself. Objects in a nested list overwrite it, which is harmless
  // because a definition's base is read before its list.
  std::size_t record_ = 0;  // where the record being read starts

  void Object(EntityList& list, ListKind kind, int depth) {
    const std::size_t start = at_;
    record_ = start;
    const ClassId c = Tag();
    // Call it before the push_back: the size of the vector at that moment is the index the new
    // element will get. The refs keep the file's order across the separate vectors of each kind.
    auto ref = [&](Kind k, std::size_t index) {
      list.refs.push_back({k, static_cast<std::uint32_t>(index)});
    };
    if (kind == ListKind::Definitions && c != kList)
      Fail(start, "a block definition (CDataList) in the block-definition list; found " +
                      std::string(kClassNames[c]));
    const std::size_t body = at_;
    std::size_t bodyEnd = 0;  // a definition's body ends before its nested list
    switch (c) {
      case kSen:
        Room(list.lines, 13 + 32);
        ref(Kind::Line, list.lines.size());
        list.lines.push_back(LineRecord());
        break;
      case kEnko: {
        Arc a;
        a.b = BaseRecord();
        a.cx = F64("an arc's centre x");
        a.cy = F64("an arc's centre y");
        a.r = F64("an arc's radius");
        a.start = F64("an arc's start angle");
        a.sweep = F64("an arc's sweep");
        a.tilt = F64("an arc's tilt");
        a.flatness = F64("an arc's flatness");
        a.full = U32("an arc's full-circle flag") != 0;
        Room(list.arcs, 13 + 60);
        ref(Kind::Arc, list.arcs.size());
        list.arcs.push_back(a);
        break;
      }
      case kTen:
        Room(list.points, 13 + 20);
        ref(Kind::Point, list.points.size());
        list.points.push_back(PointRecord());
        break;
      case kMoji:
        Room(list.texts, 13 + 70);
        ref(Kind::Text, list.texts.size());
        list.texts.push_back(TextRecord());
        break;
      case kSolid: {
        Solid s;
        s.b = BaseRecord();
        for (double& v : s.v) v = F64("a solid's corner or parameter");
        // The colour field is followed by data only for this value, so the record is 4 bytes
        // longer then; whether those bytes exist is known from colour alone.
        if (s.b.colour == 10) s.rgb = U32("a solid's RGB colour");
        Room(list.solids, 13 + 64);
        ref(Kind::Solid, list.solids.size());
        list.solids.push_back(s);
        break;
      }
      case kBlock: {
        Insertion b;
        b.b = BaseRecord();
        b.x = F64("a block insertion's x");
        b.y = F64("a block insertion's y");
        b.scaleX = F64("a block insertion's x scale");
        b.scaleY = F64("a block insertion's y scale");
        b.rotation = F64("a block insertion's rotation");
        b.definition = U32("a block insertion's definition number");
        Room(list.insertions, 13 + 44);
        ref(Kind::Insertion, list.insertions.size());
        list.insertions.push_back(b);
        break;
      }
      case kSunpou: {
        Dimension d;
        d.b = BaseRecord();
        d.line = LineRecord();
        d.text = TextRecord();
        // From version 420 a dimension goes on with a mode word, two more lines and a run of
        // points, each a complete record with its own base but without a tag.
        if (ver_ >= 420) {
          d.sxf = true;
          d.sxfMode = U16("a dimension's SXF mode");
          d.ext1 = LineRecord();
          d.ext2 = LineRecord();
          for (Point& pt : d.points) pt = PointRecord();
        }
        ref(Kind::Dimension, list.dimensions.size());
        list.dimensions.push_back(std::move(d));
        break;
      }
      case kList: {
        if (kind == ListKind::Main)
          Fail(start, "an entity in the main list; found a block definition (CDataList)");
        // Checked before the body is read. Each level is a further Object and List call on the
        // stack, so this bounds the recursion whatever the file says. Definitions in the top list
        // have depth 0.
        if (depth >= kMaxNesting)
          Fail(start, "block definitions nested at most " + std::to_string(kMaxNesting) +
                          " deep; this one is nested deeper");
        Definition d;
        d.b = BaseRecord();
        d.number = U32("a block definition's number");
        d.referenced = U32("a block definition's referenced flag") != 0;
        d.time = U32("a block definition's time");
        d.name = String("a block definition's name");
        // Taken before the nested list, so the size recorded below covers the definition's own
        // fields; the nested entities have refs of their own in d.list.
        bodyEnd = at_;
        List(d.list, ListKind::Nested, depth + 1);
        ref(Kind::Definition, list.definitions.size());
        list.definitions.push_back(std::move(d));
        break;
      }
      default:
        break;
    }
    // Zero can stand for "not a definition" because a definition's body always ends after some
    // bytes.
    const std::size_t end = bodyEnd ? bodyEnd : at_;
    // Refs hold positions in 32 bits. Beyond that the entity is still kept, but its at and size
    // are not filled in.
    if (end > 0xFFFFFFFFu) {
      if (doc_.source.odd.empty()) doc_.source.odd = "the file holds 4 GiB or more";
      return;
    }
    // Still this object's ref even after a nested list, because nested objects add theirs to the
    // definition's own list.
    EntityList::Ref& r = list.refs.back();
    r.at = static_cast<std::uint32_t>(body);
    r.size = static_cast<std::uint32_t>(end - body);
  }

  Base BaseRecord() {
    // 13 bytes before version 351 and 15 from then on, when the pen width was added between colour
    // and layer. In older files width keeps its default.
    Base b;
    b.offset = record_;
    b.curve = U32("the curve number of a base record");
    b.penStyle = U8("the pen style of a base record");
    b.colour = U16("the pen colour of a base record");
    if (ver_ >= 351) b.width = U16("the pen width of a base record");
    const std::size_t layerAt = at_;
    b.layer = U16("the layer of a base record");
    b.group = U16("the layer group of a base record");
    // The header describes 16 groups of 16 layers, so a larger number would name a layer that has
    // no entry. It is also an early sign that the cursor has lost its place.
    if (b.layer > 15 || b.group > 15)
      Fail(layerAt, "a layer and a layer group 0..15; found layer " + std::to_string(b.layer) +
                        " of group " + std::to_string(b.group));
    b.flags = U16("the flags of a base record");
    return b;
  }

  Line LineRecord() {
    Line l;
    l.b = BaseRecord();
    l.x1 = F64("a line's start x");
    l.y1 = F64("a line's start y");
    l.x2 = F64("a line's end x");
    l.y2 = F64("a line's end y");
    return l;
  }

  Point PointRecord() {
    Point p;
    p.b = BaseRecord();
    p.x = F64("a point's x");
    p.y = F64("a point's y");
    p.temporary = U32("a point's temporary flag") != 0;
    // Both conditions decide the record's length: such a marker has 20 more bytes. Reading them
    // for a plain point, or missing them here, would put the next tag in the wrong place.
    if (p.b.penStyle == 100 && ver_ >= 252) {
      p.marker = true;
      p.code = U32("a marker's code");
      p.rotation = F64("a marker's rotation");
      p.scale = F64("a marker's scale");
    }
    return p;
  }

  Text TextRecord() {
    Text t;
    t.b = BaseRecord();
    t.x1 = F64("a text's start x");
    t.y1 = F64("a text's start y");
    t.x2 = F64("a text's end x");
    t.y2 = F64("a text's end y");
    t.kind = U32("a text's character kind");
    t.width = F64("a text's character width");
    t.height = F64("a text's character height");
    t.spacing = F64("a text's character spacing");
    t.angle = F64("a text's angle");
    // The two strings make the size of a text variable, so the end of the record is known only
    // after both are read.
    t.font = String("a text's font name");
    t.text = String("a text's string");
    return t;
  }

  void Images() {
    const std::size_t start = at_;
    const std::uint32_t n = U32("the count of embedded images");
    // An image takes at least 5 bytes: 1 for an empty name's length and 4 for the size. With 12
    // bytes left, a count of 3 is refused.
    if (n > (n_ - at_) / 5)
      Fail(start, "the count of embedded images; " + std::to_string(n) +
                      " of them cannot fit in the " + std::to_string(n_ - at_) + " byte(s) left");
    for (std::uint32_t i = 0; i < n; ++i) {
      Image im;
      im.name = String("an embedded image's file name");
      im.size = U32("an embedded image's size");
      // Only the position is kept, not a copy; the image's bytes stay in the source buffer.
      im.offset = at_;
      Skip(im.size, "an embedded image's bytes");
      doc_.images.push_back(std::move(im));
    }
  }
};

}  // namespace

std::string ReadError::Text() const {
  // A problem with the file as a whole has no meaningful offset, so the text stands alone.
  // Otherwise offset 255 gives "offset 255 (0xFF): " and the text.
  if (wholeFile) return what;
  char hex[24];
  std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(offset));
  return "offset " + std::to_string(offset) + " (" + hex + "): " + what;
}

namespace {

// One read of the whole file; whatever stops it becomes an error at the offset reached.
bool ReadAll(std::string_view bytes, Document& doc, bool programItems, ReadError& error) {
  // Set before reading, since detail::ReadHeader later parses the header again from these bytes
  // and needs the same layout choice.
  doc.source.bytes = bytes;
  doc.source.programItems = programItems;
  Reader r(bytes, doc, programItems);
  try {
    r.File();
    return true;
  } catch (const Stop& s) {
    // bad_alloc derives from std::exception, so its handler has to come before the general one.
    // Stop is unrelated to both.
    error = {s.offset, s.what};
  } catch (const std::bad_alloc&) {
    error = {r.at(), "expected what follows to fit in memory; the memory ran out"};
  } catch (const std::exception& x) {  // length_error among them
    error = {r.at(), std::string("expected what follows to be read; reading stopped: ") + x.what()};
  }
  return false;
}

ReadError WholeFile(std::string what) {
  return {0, std::move(what), true};
}

}  // namespace

bool Read(std::string_view bytes, Document& doc, ReadError& error) {
  // On success the document keeps a view of the caller's bytes, which must live as long as that
  // view is used; ReadFile sees to this by handing over its buffer.
  doc = Document{};
  if (ReadAll(bytes, doc, true, error)) return true;
  // A version-220 file may predate the items hosts from 2.23 on store: read without them.
  if (doc.version == 220) {
    // The second try fills a separate document and error, so if it fails too the caller gets the
    // partial document and the message of the first try.
    Document older;
    ReadError ignored;
    if (ReadAll(bytes, older, false, ignored)) {
      doc = std::move(older);
      return true;
    }
  }
  return false;
}

bool ReadFile(const std::filesystem::path& path, Document& doc, ReadError& error) {
  doc = Document{};
  // Passing an error code keeps status from throwing for a missing file, which is then reported as
  // a ReadError like the rest.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    error = WholeFile("expected a .jww file; there is no file of this name");
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = WholeFile("expected a .jww file; this is a folder");
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = WholeFile("expected a .jww file; this is not a regular file");
    return false;
  }
  // Opening at the end makes tellg return the size. A failed open or a failed tellg both come out
  // as -1 and share the message below.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = f ? static_cast<std::streamoff>(f.tellg()) : -1;
  if (size < 0) {
    error = WholeFile("expected a file that can be read; it cannot be opened");
    return false;
  }
  if (size == 0) {
    error = WholeFile("expected a .jww drawing; the file is empty");
    return false;
  }
  // One buffer of the file's size (and a byte), which a 32-bit size_t must hold.
  if (static_cast<std::uintmax_t>(size) >= std::numeric_limits<std::size_t>::max()) {
    error = WholeFile("expected a file of at most " +
                      std::to_string(std::numeric_limits<std::size_t>::max() - 1) +
                      " bytes; it has " + std::to_string(size));
    return false;
  }
  const std::size_t n = static_cast<std::size_t>(size);
  std::unique_ptr<char[]> buf;
  try {
    // Not written before the file is read into it.
    buf = std::make_unique_for_overwrite<char[]>(n + 1);
  } catch (const std::bad_alloc&) {
    error = WholeFile("expected memory for the file's " + std::to_string(n) +
                      " bytes; there is not enough");
    return false;
  }
  Platform::detail::AdviseLargeBuffer(buf.get(), n);
  // The stream still stands at the end after the size query; without this the read would get
  // nothing.
  f.seekg(0);
  if (!f.read(buf.get(), static_cast<std::streamsize>(n))) {
    error = WholeFile("expected " + std::to_string(n) + " bytes; the file could not be read");
    return false;
  }
  // Read starts by resetting the document, so the owner and the path can be set only after it.
  // Moving the pointer into the shared owner leaves the buffer at the same address, so the view
  // stays valid, also after a failed read.
  const bool ok = Read(std::string_view(buf.get(), n), doc, error);
  // The document's source view points into the buffer: the document keeps it.
  doc.source.owner = std::shared_ptr<const char[]>(std::move(buf));
  doc.source.file = path;
  return ok;
}

bool detail::ReadHeader(const Source& source, Document& doc) {
  // Takes bytes and programItems from an earlier read, so the header is parsed with the layout
  // that read settled on. The entity lists are not touched, and the reason for a failure is not
  // passed on.
  Reader r(source.bytes, doc, source.programItems);
  try {
    r.HeaderOnly();
    return true;
  } catch (...) {
    return false;
  }
}

bool IsSettingRecord(const Text& t) {
  // All three must match; the coordinates are compared exactly, as they come unchanged from the
  // file's doubles.
  return t.b.penStyle == 9 && t.x1 == 0.0 && t.y1 == -1000.0;
}

bool IsHostControl(const Text& t) {
  return t.text.size() >= 2 && t.text[0] == u'^' && t.text[1] == u'@';
}

std::u16string DisplayName(const std::u16string& name) {
  static constexpr std::u16string_view kMark = u"@@SfigorgFlag@@";
  // Searches from the end, so the last mark counts, and it is cut off with all that follows:
  // "door@@SfigorgFlag@@3" gives "door". A name that begins with its only mark gives an empty
  // string.
  const std::size_t at = name.rfind(kMark);
  if (at == std::u16string::npos) return name;
  return name.substr(0, at);
}

void SheetSize(std::uint32_t sheet, double& w, double& h) {
  // A0..A4, then 2A..5A (each twice the area of the one before), 10 m, 50 m, 100 m at the
  // A series' ratio.
  static constexpr double kA[][2] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};
  // Indexed by sheet - 8: sheet 9 is 2378 by 1682.
  static constexpr double kLarge[][2] = {{1682, 1189}, {2378, 1682}, {3364, 2378}, {4756, 3364}};
  static constexpr double kLong[] = {10000, 50000, 100000};
  if (sheet <= 4) {
    w = kA[sheet][0], h = kA[sheet][1];
  } else if (sheet >= 8 && sheet <= 11) {
    w = kLarge[sheet - 8][0], h = kLarge[sheet - 8][1];
  } else if (sheet >= 12 && sheet <= 14) {
    // Sheet 12 is 10000 wide and 10000 * 841 / 1189, about 7073, high.
    w = kLong[sheet - 12], h = kLong[sheet - 12] * 841.0 / 1189.0;
  } else {
    // Numbers 5 to 7 and those above 14 have no entry and get A0, so the caller always receives a
    // usable size; the header reader does not limit the value.
    w = kA[0][0], h = kA[0][1];
  }
}

}  // namespace JwwFile
