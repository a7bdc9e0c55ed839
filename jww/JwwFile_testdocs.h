// Tests only: drawings to write with the test writer.
#pragma once

#include <cmath>
#include <numbers>

#include "jww/JwwFile.h"
#include "jww/JwwFile_testwriter.h"

namespace JwwFile::testing {

inline Base MakeBase(int group, int layer, int colour, int style = 1, int width = 0) {
  Base b;
  b.group = static_cast<std::uint16_t>(group);
  b.layer = static_cast<std::uint16_t>(layer);
  b.colour = static_cast<std::uint16_t>(colour);
  b.penStyle = static_cast<std::uint8_t>(style);
  b.width = static_cast<std::uint16_t>(width);
  return b;
}

// A header like a new drawing's: A3, group 0 current at 1:50, group 1 at 1:200.
inline Document EmptyDrawing() {
  Document d;
  d.sheet = 3;
  d.writeGroup = 0;
  for (int g = 0; g < 16; ++g) {
    d.groups[g].scale = g == 1 ? 200 : 50;
    d.groups[g].state = g == 0 ? 3 : 2;
    d.groups[g].writeLayer = g == 0 ? 2 : 0;
    for (int l = 0; l < 16; ++l) d.groups[g].layerState[l] = l == 0 ? 3 : 2;
  }
  d.groups[0].layerState[2] = 3;
  d.groups[0].layerState[0] = 2;
  d.groups[1].protection = 1;
  d.groups[1].layerProtection[4] = 2;
  d.groups[1].layerState[5] = 0;
  d.maxDrawWidth = -101;
  d.layerNames[0 * 16 + 2] = u"walls";
  d.groupNames[1] = u"detail";
  for (int k = 1; k <= 10; ++k) d.charKinds[k] = {k * 1.0, k * 1.5, 0.5, static_cast<std::uint32_t>(k % 9 + 1)};
  d.currentText = {2.5, 3.0, 0.25, 7};
  d.currentTextKind = 0;
  return d;
}

template <class T>
void Add(EntityList& l, std::vector<T>& v, Kind k, T e) {
  l.refs.push_back({k, static_cast<std::uint32_t>(v.size())});
  v.push_back(std::move(e));
}

// One entity of every class, with the attributes each carries, and two block definitions
// (the second inserting the first). Strings are ASCII so that they read the same in both
// encodings; version-specific fields only where the version stores them.
inline Document EveryClass(std::uint32_t version) {
  Document d = EmptyDrawing();
  d.version = version;
  d.memo = u"memo\r\nline 2";
  EntityList& e = d.entities;
  Line l{MakeBase(0, 1, 2, 2, version >= 351 ? 25 : 0), 1, 2, 3, 4};
  l.b.flags = 0x0020;
  Add(e, e.lines, Kind::Line, l);
  Line p1{MakeBase(0, 1, 2), -10, 0, 0, 5}, p2{MakeBase(0, 1, 2), 0, 5, 10, 0};
  p1.b.curve = p2.b.curve = 7;
  Add(e, e.lines, Kind::Line, p1);
  Add(e, e.lines, Kind::Line, p2);
  Arc circle{MakeBase(1, 0, 3), 10, 20, 5, 1.0, 2 * std::numbers::pi, 0, 1, true};
  Add(e, e.arcs, Kind::Arc, circle);
  Arc arc{MakeBase(0, 0, 4), -1, -2, 3, std::numbers::pi / 2, std::numbers::pi, std::numbers::pi / 6, 0.5, false};
  Add(e, e.arcs, Kind::Arc, arc);
  Point pt{MakeBase(0, 3, 5), 7, 8};
  Add(e, e.points, Kind::Point, pt);
  if (version >= 252) {
    Point mk{MakeBase(0, 3, 6, 100), 9, 10, false, true, 4, std::numbers::pi, 2.0};
    Add(e, e.points, Kind::Point, mk);
  }
  Text t{MakeBase(0, 0, 2), 1, 1, 11, 1, 3, 2, 2, 0, 0, u"MS Gothic", u"A text"};
  Add(e, e.texts, Kind::Text, t);
  Text free{MakeBase(0, 0, 6, 2), 0, 0, 0, 4, 0, 2.5, 3.5, 0.5, 90, u"<Mincho>", u"vertical"};
  free.b.flags = 0x0020;
  Add(e, e.texts, Kind::Text, free);
  Solid quad{MakeBase(0, 0, 10, 1), {0, 0, 4, 0, 4, 4, 0, 4}, 0x00FF8040};
  Add(e, e.solids, Kind::Solid, quad);
  Solid disc{MakeBase(0, 0, 3, 101), {5, 5, 2, 1, 0, 0, 2 * std::numbers::pi, 100}, 0};
  Add(e, e.solids, Kind::Solid, disc);
  Solid ring{MakeBase(0, 0, 3, 105), {5, 5, 2, 1, 0, 0, std::numbers::pi, 1}, 0};
  Add(e, e.solids, Kind::Solid, ring);
  Solid band{MakeBase(0, 0, 3, 106), {5, 5, 2, 0.5, 0, 0, std::numbers::pi, 1}, 0};
  Add(e, e.solids, Kind::Solid, band);
  Solid rim{MakeBase(0, 0, 3, 111), {5, 5, 2, 1, 0, 0, 2 * std::numbers::pi, 0}, 0};
  Add(e, e.solids, Kind::Solid, rim);
  Insertion ins{MakeBase(0, 0, 1), 20, 30, 1, 1, 0, 1};
  Add(e, e.insertions, Kind::Insertion, ins);
  Dimension dim;
  dim.b = MakeBase(0, 0, 1);
  dim.line = {MakeBase(0, 0, 1), 0, -5, 20, -5};
  dim.text = {MakeBase(0, 0, 2), 8, -4, 12, -4, 2, 0, 0, 0, 0, u"MS Gothic", u"1000"};
  if (version >= 420) {
    dim.sxf = true;
    dim.sxfMode = 3;
    dim.ext1 = {MakeBase(0, 0, 1), 0, 0, 0, -6};
    dim.ext2 = {MakeBase(0, 0, 1), 20, 0, 20, -6};
    for (int i = 0; i < 4; ++i) dim.points[i] = {MakeBase(0, 0, 1, i < 2 ? 100 : 1), i * 1.0, -5, false, i < 2, 3, 0, 1};
  }
  Add(e, e.dimensions, Kind::Dimension, dim);

  EntityList& defs = d.definitions;
  Definition inner;
  inner.number = 0;
  inner.name = u"pair@@SfigorgFlag@@4";
  inner.time = 1700000000;
  Add(inner.list, inner.list.lines, Kind::Line, Line{MakeBase(0, 0, 2), 0, 0, 1, 0});
  Add(inner.list, inner.list.lines, Kind::Line, Line{MakeBase(0, 0, 2), 0, 1, 1, 1});
  Add(defs, defs.definitions, Kind::Definition, inner);
  Definition outer;
  outer.number = 1;
  outer.referenced = true;
  outer.name = u"with pair";
  Add(outer.list, outer.list.insertions, Kind::Insertion, Insertion{MakeBase(0, 0, 1), 2, 2, 1, 1, 0, 0});
  Add(outer.list, outer.list.arcs, Kind::Arc, Arc{MakeBase(0, 0, 2), 0, 0, 1, 0, 2 * std::numbers::pi, 0, 1, true});
  Add(defs, defs.definitions, Kind::Definition, outer);
  if (version >= 700) d.images.push_back({u"photo.jpg.gz", 0, 12});
  return d;
}

// 32,766 lines fill the short indices; then pairs of an arc and a point, whose classes are
// declared with indices past 0x7FFE and referred to by the big tag (and the list's count
// takes the long form once it passes 65,534).
inline Document PastTheShortIndex(int pairs) {
  Document d = EmptyDrawing();
  d.version = 700;
  auto& e = d.entities;
  for (int i = 0; i < 32766; ++i)
    Add(e, e.lines, Kind::Line, Line{MakeBase(0, 0, 1), 1.0 * i, 0, 0, 0});
  for (int i = 0; i < pairs; ++i) {
    Add(e, e.arcs, Kind::Arc, Arc{MakeBase(0, 0, 1), 1.0 * i, 0, 1, 0, 1, 0, 1, false});
    Add(e, e.points, Kind::Point, Point{MakeBase(0, 0, 1), 2.0 * i, 0});
  }
  return d;
}

inline std::string Write(const Document& d, bool unicode) {
  return Writer(d.version, unicode).File(d);
}

// Whether two documents hold the same model: the header fields and every entity's fields,
// in order (numbers bit for bit), compared through the test writer's serialisation.
inline bool SameModel(const Document& a, const Document& b) {
  if (a.version != b.version) return false;
  Writer wa(a.version, true), wb(b.version, true);
  return wa.File(a) == wb.File(b);
}

}  // namespace JwwFile::testing
