// Tests only: a small writer of .jww files, made from the format's description item by item
// (not from the reader), so that fixtures of every class in every data version can be
// made and read back. Header items the reader skips are filled with a pattern, not zeros,
// so that a reader slipping by a few bytes reads nonsense rather than zeros.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "jww/JwwFile.h"

namespace JwwFile::testing {

class Writer {
 public:
  Writer(std::uint32_t version, bool unicode) : v_(version), unicode_(unicode) {}

  std::string bytes;
  bool bigCounts = false;  // every count in the u32 form after FFFF
  bool programItems = true;  // the items of hosts 2.23 to 2.30 (a version-220 file may lack them)

  void U8(unsigned v) { bytes.push_back(static_cast<char>(v)); }
  void U16(unsigned v) { U8(v & 0xFF), U8(v >> 8 & 0xFF); }
  void U32(std::uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  void F64(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    U32(static_cast<std::uint32_t>(u)), U32(static_cast<std::uint32_t>(u >> 32));
  }
  void Fill(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) U8(0x11 + i % 7);
  }
  void Len(std::size_t n) {
    if (n < 0xFF) {
      U8(static_cast<unsigned>(n));
    } else if (n < 0xFFFE) {
      U8(0xFF), U16(static_cast<unsigned>(n));
    } else {
      U8(0xFF), U16(0xFFFF), U32(static_cast<std::uint32_t>(n));
    }
  }
  // A string in the file's form: UTF-16 after the marker, or ASCII/CP932 bytes (the tests
  // give ANSI strings as code units below 0x100 holding the bytes).
  void Str(const std::u16string& s) {
    if (unicode_) {
      U8(0xFF), U16(0xFFFE), Len(s.size());
      for (char16_t c : s) U16(c);
    } else {
      Len(s.size());
      for (char16_t c : s) U8(c & 0xFF);
    }
  }
  void Count(std::size_t n) {
    if (n < 0xFFFF && !bigCounts) {
      U16(static_cast<unsigned>(n));
    } else {
      U16(0xFFFF), U32(static_cast<std::uint32_t>(n));
    }
  }

  // The object tag of a record of class name: the declaration the first time, then the
  // class's index (the big form for an index past 0x7FFE).
  void Tag(const char* name) {
    for (const auto& [n, index] : classes_) {
      if (n == name) {
        if (index < 0x7FFF) {
          U16(0x8000 | index);
        } else {
          U16(0x7FFF), U32(0x80000000u | index);
        }
        ++next_;
        return;
      }
    }
    U16(0xFFFF), U16(v_), U16(static_cast<unsigned>(std::strlen(name)));
    bytes += name;
    classes_.push_back({name, next_++});
    ++next_;
  }

  void Header(const Document& d) {
    bytes += "JwwData.";
    U32(v_);
    Str(d.memo);
    U32(d.sheet);
    U32(d.writeGroup);
    for (const Group& g : d.groups) {
      U32(g.state), U32(g.writeLayer), F64(g.scale), U32(g.protection);
      for (int l = 0; l < 16; ++l) U32(g.layerState[l]), U32(g.layerProtection[l]);
    }
    Fill(14 * 4);  // reserved
    Fill(5 * 4);   // dimension settings
    Fill(4);       // reserved
    U32(static_cast<std::uint32_t>(d.maxDrawWidth));
    Fill(8 + 8 + 8);   // print origin, scale
    Fill(4);           // print options
    Fill(4 + 8 * 5);   // scale ruler
    for (const auto& n : d.layerNames) Str(n);
    for (const auto& n : d.groupNames) Str(n);
    Fill(8 + 8 + 4 + 8);               // sun shadow
    if (v_ >= 300) Fill(8 + 8);        // sky map
    Fill(4);                           // 2.5D unit
    Fill(24), Fill(24);                // views
    if (v_ >= 300) {
      for (int i = 0; i < 8; ++i) Fill(8 * 3), Fill(4);  // mark-jump views with group
      Fill(8 * 3), Fill(4), Fill(8 * 2), Fill(8), Fill(4);  // text drawing
    } else {
      for (int i = 0; i < 4; ++i) Fill(8 * 3);
    }
    Fill(10 * 8), Fill(8);                   // parallel lines
    for (int i = 0; i < 10; ++i) Fill(4 + 4);      // screen pens
    for (int i = 0; i < 10; ++i) Fill(4 + 4 + 8);  // printer pens
    for (int i = 0; i < 8; ++i) Fill(16);          // line types 2..9
    for (int i = 0; i < 5; ++i) Fill(20);          // random lines
    for (int i = 0; i < 4; ++i) Fill(16);          // double-length types
    Fill(11 * 4);                                  // switches
    if (programItems) {
      Fill(4);                                      // drawing time
      Fill(4), Fill(3 * 4), Fill(2 * 8), Fill(2 * 8), Fill(8);  // 2.5D views
      Fill(8), Fill(2 * 8), Fill(8);                // last values
      Fill(4), Fill(4);                             // solid colour
    }
    if (v_ >= 420) {
      for (int i = 0; i < 257; ++i) Fill(8);
      for (int i = 0; i < 257; ++i) Str(u"SXF" + std::u16string(1, u'a' + i % 26)), Fill(16);
      for (int i = 0; i < 33; ++i) Fill(16);
      for (int i = 0; i < 33; ++i) Str(u"LT"), Fill(4), Fill(80);
    }
    for (int k = 1; k <= 10; ++k) {
      const CharKind& c = d.charKinds[k];
      F64(c.width), F64(c.height), F64(c.spacing), U32(c.colour);
    }
    F64(d.currentText.width), F64(d.currentText.height), F64(d.currentText.spacing);
    U32(d.currentText.colour), U32(d.currentTextKind);
    Fill(8 + 8);                      // text tidy
    Fill(4), Fill(3 * 8), Fill(3 * 8);  // base offsets
  }

  void Base(const JwwFile::Base& b) {
    U32(b.curve), U8(b.penStyle), U16(b.colour);
    if (v_ >= 351) U16(b.width);
    U16(b.layer), U16(b.group), U16(b.flags);
  }
  void LineFields(const Line& l) { Base(l.b), F64(l.x1), F64(l.y1), F64(l.x2), F64(l.y2); }
  void TextFields(const Text& t) {
    Base(t.b), F64(t.x1), F64(t.y1), F64(t.x2), F64(t.y2), U32(t.kind);
    F64(t.width), F64(t.height), F64(t.spacing), F64(t.angle), Str(t.font), Str(t.text);
  }
  void PointFields(const Point& p) {
    Base(p.b), F64(p.x), F64(p.y), U32(p.temporary);
    if (p.b.penStyle == 100) U32(p.code), F64(p.rotation), F64(p.scale);
  }

  void List(const EntityList& l) {
    Count(l.refs.size());
    for (const auto& r : l.refs) {
      switch (r.kind) {
        case Kind::Line:
          Tag("CDataSen"), LineFields(l.lines[r.index]);
          break;
        case Kind::Arc: {
          const Arc& a = l.arcs[r.index];
          Tag("CDataEnko"), Base(a.b), F64(a.cx), F64(a.cy), F64(a.r), F64(a.start), F64(a.sweep);
          F64(a.tilt), F64(a.flatness), U32(a.full);
          break;
        }
        case Kind::Point:
          Tag("CDataTen"), PointFields(l.points[r.index]);
          break;
        case Kind::Text:
          Tag("CDataMoji"), TextFields(l.texts[r.index]);
          break;
        case Kind::Solid: {
          const Solid& s = l.solids[r.index];
          Tag("CDataSolid"), Base(s.b);
          for (double v : s.v) F64(v);
          if (s.b.colour == 10) U32(s.rgb);
          break;
        }
        case Kind::Insertion: {
          const Insertion& b = l.insertions[r.index];
          Tag("CDataBlock"), Base(b.b), F64(b.x), F64(b.y), F64(b.scaleX), F64(b.scaleY);
          F64(b.rotation), U32(b.definition);
          break;
        }
        case Kind::Dimension: {
          const Dimension& d = l.dimensions[r.index];
          Tag("CDataSunpou"), Base(d.b), LineFields(d.line), TextFields(d.text);
          if (v_ >= 420) {
            U16(d.sxfMode), LineFields(d.ext1), LineFields(d.ext2);
            for (const Point& p : d.points) PointFields(p);
          }
          break;
        }
        case Kind::Definition: {
          const Definition& d = l.definitions[r.index];
          Tag("CDataList"), Base(d.b), U32(d.number), U32(d.referenced), U32(d.time), Str(d.name);
          List(d.list);
          break;
        }
      }
    }
  }

  std::string File(const Document& d) {
    Header(d);
    List(d.entities);
    List(d.definitions);
    if (v_ >= 700) {
      U32(static_cast<std::uint32_t>(d.images.size()));
      for (const Image& im : d.images) Str(im.name), U32(im.size), Fill(im.size);
    }
    return bytes;
  }

 private:
  std::uint32_t v_;
  bool unicode_;
  std::uint32_t next_ = 1;
  std::vector<std::pair<std::string, std::uint32_t>> classes_;
};

}  // namespace JwwFile::testing
