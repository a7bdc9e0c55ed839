// jwhost: the host's write before the run and its read of the answer after it.
#include "tools/jwhost/jwhost_exchange.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "gaibu/JwwGaibu_format.h"
#include "tools/jwhost/jwhost_text.h"

namespace jwhost {

namespace F = JwwGaibu::Format;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A string_view has no terminating zero and strtod needs one, hence the copy. Text that is no
// number reads as 0.
double Num(std::string_view t) {
  const std::string s(t);
  return std::strtod(s.c_str(), nullptr);
}

// The digit's value at a place in the token, as in "lgA" read at 2, which gives 10. A missing or
// non-hex digit gives 0, so the result stays within 0 to 15 and can index the sixteen group
// scales.
int HexDigit(std::string_view token, std::size_t at) {
  if (at >= token.size()) return 0;
  const char c = token[at];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Looks at the first character only. The cast matters: isdigit is undefined for a negative char,
// and bytes of Japanese text can be negative.
bool NumberToken(std::string_view t) {
  if (t.empty()) return false;
  const char c = t[0];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

bool IsEntityKeyword(std::string_view t0) {
  return std::find(F::kEntityKeywords.begin(), F::kEntityKeywords.end(), t0) !=
         F::kEntityKeywords.end();
}

// A line segment: four numbers without a keyword.
bool IsSegment(const std::vector<std::string_view>& t) {
  // Only the first token is tested; the other three are taken for numbers unchecked, and Num makes
  // 0 of one that is not.
  return t.size() == 4 && NumberToken(t[0]);
}

bool IsEntityLine(const std::vector<std::string_view>& t) {
  return !t.empty() && (IsEntityKeyword(t[0]) || IsSegment(t));
}

bool IsText(std::string_view t0) {
  return std::find(F::kTextKeywords.begin(), F::kTextKeywords.end(), t0) != F::kTextKeywords.end();
}

// The whole token must be two characters long, so a longer token that begins the same way is not
// taken for a mark.
bool IsMark(std::string_view t0) {
  return t0.size() == 2 && F::kAttrMark.StartOf(t0) && t0[1] >= '1' && t0[1] <= '5';
}

bool IsFont(std::string_view t0) {
  return F::kFont.StartOf(t0) || StartsWith(t0, "cn\"$");
}

// The attribute a line sets, by the keyword of its first token; "" for none. Order matters
// where one keyword begins another (lgn before lg, the font before cn).
std::string AttrKey(std::string_view t0) {
  // Names give no key here, so they neither change the group nor end a polyline. ReadDrawing
  // stores them as table lines before it asks for a key.
  if (F::kLayerGroupName.StartOf(t0) || F::kLayerName.StartOf(t0)) return "";
  if (F::kLayerGroup.StartOf(t0)) return "lg";
  if (F::kLayer.StartOf(t0)) return "ly";
  if (F::kColour.StartOf(t0)) return "lc";
  if (F::kLineType.StartOf(t0)) return "lt";
  if (F::kWidth.StartOf(t0)) return "lw";
  if (IsFont(t0)) return "font";
  if (F::kTextKind.StartOf(t0)) return "cn";
  if (F::kSpacingKind.StartOf(t0)) return "cc";
  if (F::kPointColour.StartOf(t0)) return "pn";
  return "";
}

// The header keywords, in the order the host writes them.
std::string HeaderKey(std::string_view t0) {
  // The file keyword may stand anywhere in the token; the keywords below must equal the whole
  // token.
  if (t0.find(F::kDrawingFile.bytes()) != std::string_view::npos) return "file";
  for (const F::Keyword* k : {&F::kAxisAngle, &F::kGroupScales, &F::kDrawingSize, &F::kKindWidths,
                              &F::kKindHeights, &F::kKindSpacings, &F::kKindColours, &F::kArea,
                              &F::kColourTable, &F::kPaperUnits})
    if (*k == t0) return std::string(k->bytes());
  return "";
}

// The coordinate pairs of a line, by token index: entities, and indicated points.
std::vector<std::size_t> CoordinateTokens(const std::vector<std::string_view>& t) {
  // Each index returned is that of an x; its y is the token after it. An empty result means the
  // line has nothing to move.
  if (t.empty()) return {};
  if (IsSegment(t)) return {0, 2};
  const std::string_view t0 = t[0];
  if (F::kSolid == t0) {
    std::vector<std::size_t> out;
    // At most four corners: nine tokens give 1, 3, 5, 7 and seven give 1, 3, 5. The test on i + 1
    // drops an x left without its y.
    for (std::size_t i = 1; i + 1 < t.size() && i <= 7; i += 2) out.push_back(i);
    return out;
  }
  // Just the first pair is a position. A text's tokens 3 and 4 are an offset from it and a
  // circle's token 3 is a radius, so none of these may move.
  if (IsEntityKeyword(t0) || (F::kIndPoint.StartOf(t0) && !F::kPickedPoint.StartOf(t0)))
    return t.size() >= 3 ? std::vector<std::size_t>{1} : std::vector<std::size_t>{};
  return {};
}

// The line with every coordinate moved by (dx, dy); only the numbers moved change.
std::string Shifted(std::string_view line, double dx, double dy) {
  const auto t = Tokens(line);
  const auto at = CoordinateTokens(t);
  // With nothing to move the line goes back character for character, so its numbers are not
  // rewritten in another form.
  if (at.empty() || (dx == 0 && dy == 0)) return std::string(line);
  std::string out;
  std::size_t done = 0;
  for (const std::size_t i : at) {
    for (std::size_t k = i; k <= i + 1; ++k) {
      // The tokens are views into the line, so the pointer difference is the token's offset. What
      // lies between the numbers is copied as it stands, and done marks how far the copy has come.
      // Moved by (100, 50), "0 0 10 5" gets the values 100, 50, 110, 55.
      const std::size_t from = static_cast<std::size_t>(t[k].data() - line.data());
      out.append(line.substr(done, from - done));
      out += NumberText(Num(t[k]) + (k == i ? dx : dy));
      done = from + t[k].size();
    }
  }
  out.append(line.substr(done));
  return out;
}

// The outline of an entity line, sampled.
void AddOutline(const std::vector<std::string_view>& t, Item& e) {
  auto& o = e.outline;
  // Samples an ellipse: radius r, its second axis flattened by he, turned by ka degrees, from
  // angle sa to ea. The angles count before the flattening and the tilt.
  auto circle = [&](double cx, double cy, double r, double he, double ka, double sa, double ea, bool whole) {
    const double tilt = ka * kPi / 180;
    double span = whole ? 360 : std::fmod(ea - sa, 360.0);
    // An arc runs counterclockwise from sa to ea. From 350 to 10, fmod gives -340 and this makes
    // it 20; equal angles give a full turn.
    if (!whole && span <= 0) span += 360;
    const int n = 48;
    // An arc gets 49 points, both ends included. A whole circle gets 48, as the last would repeat
    // the first; its closing edge is implied by e.closed.
    for (int k = 0; k <= n - (whole ? 1 : 0); ++k) {
      const double a = (sa + span * k / n) * kPi / 180;
      const double u = r * std::cos(a), v = r * he * std::sin(a);
      o.emplace_back(cx + u * std::cos(tilt) - v * std::sin(tilt), cy + u * std::sin(tilt) + v * std::cos(tilt));
    }
    e.closed = whole;
  };
  const std::string_view t0 = t[0];
  // A token the line lacks reads as 0, so short lines never index past the end.
  auto n = [&](std::size_t i) { return i < t.size() ? Num(t[i]) : 0.0; };
  if (IsSegment(t)) {
    o = {{n(0), n(1)}, {n(2), n(3)}};
    e.entity = 'L';
  } else if (F::kCircle == t0) {
    e.entity = 'C';
    // The long form holds start and end angle in tokens 4 and 5, flatness and tilt in 6 and 7; a
    // shorter line is drawn as a full circle.
    if (t.size() >= 8) circle(n(1), n(2), n(3), n(6), n(7), n(4), n(5), false);
    else circle(n(1), n(2), n(3), 1, 0, 0, 360, true);
  } else if (IsText(t0)) {
    e.entity = 'T';
    // Tokens 3 and 4 are the offset to the text's other end, not a second position.
    o = {{n(1), n(2)}, {n(1) + n(3), n(2) + n(4)}};
  } else if (F::kPoint == t0) {
    e.entity = 'P';
    o = {{n(1), n(2)}};
  } else if (F::kBlock == t0) {
    e.entity = 'B';
    o = {{n(1), n(2)}};
  } else if (F::kSolid == t0) {
    e.entity = 'S';
    for (std::size_t i = 1; i + 1 < t.size() && i <= 7; i += 2) o.emplace_back(n(i), n(i + 1));
    e.closed = o.size() > 2;
  } else {
    e.entity = 'S';  // sc, se, so, sg: centre, radius, flatness, tilt
    // A flatness of 0, which is also what a missing token reads as, is taken as 1, a round shape.
    circle(n(1), n(2), n(3), n(4) == 0 ? 1 : n(4), n(5), 0, 360, true);
  }
}

// The corners may be given in any order, and a point on the edge counts as inside.
bool Inside(const Range& r, double x, double y) {
  return x >= std::min(r.x1, r.x2) && x <= std::max(r.x1, r.x2) && y >= std::min(r.y1, r.y2) &&
         y <= std::max(r.y1, r.y2);
}

// Whether the segment from a to b meets the rectangle.
bool Meets(const Range& r, std::pair<double, double> a, std::pair<double, double> b) {
  // Liang–Barsky clipping.
  const double x0 = std::min(r.x1, r.x2), x1 = std::max(r.x1, r.x2);
  const double y0 = std::min(r.y1, r.y2), y1 = std::max(r.y1, r.y2);
  // The segment is a + s * (b - a) with s from 0 to 1; each of the four edges narrows the span lo
  // to hi that lies inside. For a rectangle from 0 to 10 both ways and a segment from (-5, 5) to
  // (15, 5), the left edge gives lo = 0.25 and the right one hi = 0.75, so they meet.
  const double dx = b.first - a.first, dy = b.second - a.second;
  double lo = 0, hi = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.first - x0, x1 - a.first, a.second - y0, y1 - a.second};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either wholly on the outer side, or the edge
    // sets no limit. This also avoids a division by zero.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double v = q[i] / p[i];
    if (p[i] < 0) lo = std::max(lo, v);
    else hi = std::min(hi, v);
    if (lo > hi) return false;
  }
  return true;
}

// The one test of what the selection takes. HostWrite uses it to choose what is passed and
// HostRead to choose what is erased, so both must call it with the same plan and user part.
bool Selected(const Item& e, const Drawing& d, const Plan& p, const UserPart& u) {
  if (e.kind != Item::kEntity || p.selection <= 0) return false;
  // What #ht keeps out is tested first, so it holds even for selection 4, which otherwise takes
  // entities of any group and place.
  if (((p.keptOut & kBlocks) && e.entity == 'B') || ((p.keptOut & kCurves) && e.polyline != 0) ||
      ((p.keptOut & kDimensions) && e.entity == 'D') || ((p.keptOut & kSolids) && e.entity == 'S'))
    return false;
  if (p.selection == 4) return true;
  if (!p.allGroups && e.group != d.currentGroup) return false;
  if (p.selection == 3 && e.entity != 'T') return false;
  if (!u.range) return true;
  const Range& r = *u.range;
  // An entity with an empty outline passes this test, as all_of over nothing is true.
  const bool all = std::all_of(e.outline.begin(), e.outline.end(),
                               [&](const auto& q) { return Inside(r, q.first, q.second); });
  // Only selection 2 also takes an entity the range merely touches; the others need every outline
  // point inside.
  if (all || p.selection != 2) return all;
  for (std::size_t k = 0; k + 1 < e.outline.size(); ++k)
    if (Meets(r, e.outline[k], e.outline[k + 1])) return true;
  // The outline does not repeat its first point, so a closed shape's last edge has to be tested on
  // its own.
  if (e.closed && e.outline.size() > 2 && Meets(r, e.outline.back(), e.outline.front())) return true;
  return e.outline.size() == 1 && Inside(r, e.outline[0].first, e.outline[0].second);
}

// The shortest distance from the point to the outline's edges. An empty outline gives infinity,
// which HostWrite's search can never choose as nearest.
double Distance(const Item& e, std::pair<double, double> p) {
  double best = INFINITY;
  auto seg = [&](std::pair<double, double> a, std::pair<double, double> b) {
    const double dx = b.first - a.first, dy = b.second - a.second, l = dx * dx + dy * dy;
    // The point's projection on the segment, clamped to its ends. For (0, 0) to (10, 0) and the
    // point (13, 4), s is 1.3, clamped to 1, and the distance is 5. A zero length gives s = 0,
    // which makes single points work.
    double s = l > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / l : 0;
    s = std::clamp(s, 0.0, 1.0);
    best = std::min(best, std::hypot(a.first + s * dx - p.first, a.second + s * dy - p.second));
  };
  // The last point is paired with itself, so an outline of a single point is still measured.
  for (std::size_t k = 0; k < e.outline.size(); ++k)
    seg(e.outline[k], e.outline[k + 1 < e.outline.size() ? k + 1 : k]);
  return best;
}

// The current attributes: the first line of each kind.
std::map<std::string, std::string> Current(const Drawing& d) {
  std::map<std::string, std::string> cur;
  for (const Item& it : d.items) {
    if (it.kind != Item::kAttr && !(it.kind == Item::kTable && (it.key == "lg" || it.key == "ly")))
      continue;
    // Later lines of the same kind belong to the entities after them and must not replace the
    // current value.
    if (cur.count(it.key)) continue;
    const std::string_view line = it.lines.front();
    // A layer group or layer as the bare keyword and digit, without a state.
    cur[it.key] = (it.key == "lg" || it.key == "ly") ? std::string(Tokens(line)[0]) : std::string(TrimLeft(line));
  }
  return cur;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) (out += l) += "\r\n";
  return out;
}

// An item of one kind, with its first line and key.
Item MakeItem(Item::Kind kind, std::string line = {}, std::string key = {}) {
  // An empty line leaves the item without lines. Whoever asks for that must fill them before
  // storing the item, as later code takes lines.front() unchecked.
  Item it;
  it.kind = kind;
  if (!line.empty()) it.lines.push_back(std::move(line));
  it.key = std::move(key);
  return it;
}

}  // namespace

// Commas and blanks both separate, so "0,0,100,50" and "0 0 100 50" read alike. On failure r is
// left as it was.
bool ParseRange(std::string_view text, Range& r) {
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = ' ';
  const char* at = s.c_str();
  double v[4];
  for (double& x : v) {
    char* end = nullptr;
    x = std::strtod(at, &end);
    // strtod also accepts "inf" and "nan", which would make the comparisons with the range
    // meaningless.
    if (end == at || !std::isfinite(x)) return false;
    at = end;
  }
  while (*at == ' ') ++at;
  // Anything after the fourth number, a fifth number included, refuses the whole text.
  if (*at != '\0') return false;
  r = {v[0], v[1], v[2], v[3]};
  return true;
}

// Reads the drawing in one pass into items that keep their lines in file order. Group, open
// polyline, open dimension and waiting marks carry over from line to line; the order of the tests
// below decides what a line is taken for. At the end the layer table is split off by its index,
// tableAt.
Drawing ReadDrawing(std::string_view bytes) {
  Drawing d;
  d.utf8 = StartsWith(bytes, kBom);
  // Kept untouched, because HostRead hands these very bytes back when the answer changes nothing.
  d.bytes = std::string(bytes);
  std::fill(std::begin(d.scales), std::end(d.scales), 1.0);
  const std::string text = ToUtf8(bytes, d.utf8);
  int group = 0, polyline = 0;
  bool head = true, inPolyline = false, inDim = false, seenGroup = false;
  std::vector<std::string> marks;  // lines that go with the next entity
  Item dim = MakeItem(Item::kEntity);
  // Each item gets the layer group in force when it is stored, which later decides its scale and
  // whether it can be selected.
  auto push = [&](Item it) {
    it.group = group;
    d.items.push_back(std::move(it));
  };
  // A dimension that never got its text is stored as other lines, so nothing of it is lost, but it
  // cannot be selected as an entity.
  auto endDim = [&] {
    if (!inDim) return;
    inDim = false;
    Item other = MakeItem(Item::kOther);
    other.lines = dim.lines;
    push(other);
  };
  for (const std::string_view line : Lines(text)) {
    const auto t = Tokens(line);
    if (t.empty()) continue;
    const std::string_view t0 = t[0];
    const std::string s(line);
    if (F::kNoAnswer == t0 && t.size() == 1) continue;
    if (const std::string key = HeaderKey(t0); !key.empty()) {
      Item h = MakeItem(Item::kHeader, s, key);
      if (key == "bz") d.paper = true;
      // The keyword and sixteen scales make 17 tokens. A shorter line is kept but leaves the
      // scales at 1.
      if (key == "hs" && t.size() >= 17)
        for (int k = 0; k < 16; ++k) d.scales[k] = Num(t[static_cast<std::size_t>(k) + 1]);
      if (key == "hzs" && t.size() >= 3) d.sheet = std::make_pair(Num(t[1]), Num(t[2]));
      push(h);
      continue;
    }
    if (F::kLayerGroupName.StartOf(t0) || F::kLayerName.StartOf(t0)) {
      push(MakeItem(Item::kTable, s, "name"));
      continue;
    }
    if (const std::string key = AttrKey(t0); !key.empty()) {
      if (key == "lg") {
        group = HexDigit(t0, 2);
        // The first group line of the file names the current group, the same line that Current
        // picks for "lg".
        if (!seenGroup) d.currentGroup = group;
        seenGroup = true;
      }
      inPolyline = false;  // every attribute line ends a polyline
      // A group or layer line with a second token carries a state and goes to the table; with the
      // keyword alone it is a change of attribute.
      const bool state = (key == "lg" || key == "ly") && t.size() >= 2;  // a table line
      Item a = MakeItem(state ? Item::kTable : Item::kAttr, s, key);
      a.head = head;
      push(a);
      continue;
    }
    if (IsMark(t0)) {
      marks.push_back(s);
      continue;
    }
    if (F::kPickedPoint.StartOf(t0)) continue;  // the host marks its own picks
    // The three tokens are a promise to HostWrite, which reads t[1] and t[2] of a stored point
    // without checking.
    if (F::kIndPoint.StartOf(t0) && t.size() >= 3) {
      Item p = MakeItem(Item::kPoint, s);
      // atoi stops at the first character that is no digit, so letters after the number do not
      // disturb it.
      p.point = std::atoi(std::string(t0.substr(2)).c_str());
      push(p);
      continue;
    }
    if (F::kPolyline == t0) {
      endDim();
      head = false;
      Item p = MakeItem(Item::kPolyline, s);
      // Polylines are numbered from 1; 0 means an entity belongs to none.
      p.polyline = ++polyline;
      inPolyline = true;
      push(p);
      continue;
    }
    if (F::kDimension == t0) {
      endDim();
      head = false;
      inPolyline = false;
      inDim = true;
      dim = MakeItem(Item::kEntity);
      // The waiting marks belong to this dimension, and are cleared so that the next entity does
      // not get them too.
      dim.lines = marks;
      dim.lines.push_back(s);
      marks.clear();
      continue;
    }
    if (F::kPolylineEnd == t0) {
      Item c = MakeItem(Item::kClose, s);
      // The end line takes the number of the polyline it closes, so HostWrite can drop it along
      // with a polyline it did not write. An end line before any entity, after header or attribute
      // lines, is the sign of the host's own layout.
      if (inPolyline) c.polyline = polyline;
      else if (!inDim && head && !d.items.empty()) d.hostLayout = true;
      endDim();
      inPolyline = false;
      head = false;
      push(c);
      continue;
    }
    if (IsEntityLine(t)) {
      head = false;
      if (inDim && IsSegment(t)) {
        dim.lines.push_back(s);
        AddOutline(t, dim);
        continue;
      }
      if (inDim && F::kTextKeywords[F::kDimTextVariant] == t0) {
        dim.lines.push_back(s);
        // AddOutline replaces the outline and sets the entity to 'T'. So the segment's points are
        // saved and put back in front of the text's, and the entity becomes 'D' after the call.
        const auto line0 = dim.outline;
        AddOutline(t, dim);
        dim.outline.insert(dim.outline.begin(), line0.begin(), line0.end());
        dim.entity = 'D';
        dim.closed = false;
        inDim = false;
        push(dim);
        continue;
      }
      // Any other entity breaks off an unfinished dimension, whose lines must be stored before
      // this one to keep the file's order.
      endDim();
      Item e = MakeItem(Item::kEntity);
      e.lines = marks;
      e.lines.push_back(s);
      marks.clear();
      // Only segments can be members of a polyline; any other entity ends it.
      if (!IsSegment(t)) inPolyline = false;
      if (inPolyline) e.polyline = polyline;
      AddOutline(t, e);
      push(e);
      continue;
    }
    push(MakeItem(Item::kOther, s));
  }
  endDim();
  // Marks with no entity after them are still kept, each as a line of its own.
  for (const auto& m : marks) push(MakeItem(Item::kOther, m));
  // The layer table after the entities, with the "#" before it.
  std::size_t at = d.items.size();
  while (at > 0 && d.items[at - 1].kind == Item::kTable) --at;
  // An end line that closes no polyline belongs to the table after it; one that closes a polyline
  // stays with the entities.
  if (at < d.items.size() && at > 0 && d.items[at - 1].kind == Item::kClose &&
      d.items[at - 1].polyline == 0)
    --at;
  bool entities = false;
  for (std::size_t k = 0; k < at; ++k) entities = entities || d.items[k].kind == Item::kEntity;
  // Table lines at the end count as the table only after an entity or in the host's layout.
  // Otherwise they are part of the drawing's start, and tableAt past the last item means there is
  // no table.
  d.tableAt = (at < d.items.size() && (entities || d.hostLayout)) ? at : d.items.size();
  return d;
}

// Builds the file in a fixed order: "hq", header, current attributes, points, an end line, the
// selected entities with their attributes, and the table if asked for. A drawing that does not fit
// the batch file returns early with a finding and no bytes.
Written HostWrite(const Drawing& d, const Plan& plan, bool utf8, const UserPart& user,
                  bool withRest) {
  Written w;
  const bool wantPaper = (plan.writes & kPaperUnits) != 0;
  if (d.paper && !wantPaper) {
    w.findings.push_back({Status::kMisread, "the drawing is in paper units (\"bz\") and the batch "
                                            "file has no #bz: the host would pass drawing units, "
                                            "which this drawing does not hold; add REM #bz"});
    return w;
  }
  if (!d.paper && wantPaper) {
    w.findings.push_back({Status::kUsage, "the batch file asks for paper units (#bz): give the "
                                          "drawing in paper units, with its \"bz\" line"});
    return w;
  }
  // Without this return, shift below would read a sheet size that is not there.
  if (plan.hp && !d.sheet) {
    w.findings.push_back({Status::kNotModelled, "not modelled: #hp on a drawing without its sheet "
                                                "size (\"hzs\"): the paper's lower-left corner is "
                                                "not known"});
    return w;
  }
  // #hp: coordinates from the paper's lower-left corner, at each layer group's scale.
  auto shift = [&](int group) {
    if (!plan.hp) return std::make_pair(0.0, 0.0);
    // Half the sheet is added because the drawing's origin is the middle of the paper. A sheet of
    // 420 by 297 at scale 100 moves by (21000, 14850), in paper units by (210, 148.5).
    const double s = d.paper ? 1.0 : d.scales[group];
    return std::make_pair(d.sheet->first / 2 * s, d.sheet->second / 2 * s);
  };
  const auto cur = Current(d);

  // The first line is the sign of no answer: if it is still there after the run, ReadAnswerControl
  // reports the file as untouched.
  std::vector<std::string> out{std::string(F::kNoAnswer.bytes())};
  for (const Item& it : d.items) {
    if (it.kind != Item::kHeader) continue;
    if ((it.key == "file" && !(plan.writes & kFileName)) ||
        (it.key == "hzs" && !(plan.writes & kSheetSize)))
      continue;
    out.push_back(it.lines.front());
  }
  // The list fixes the order of the lines, as the map would give them alphabetically.
  for (const char* key : {"lg", "ly", "lc", "lt", "lw", "cn", "font", "cc"}) {
    const std::string k = key;
    if ((k == "lw" && !(plan.writes & kWidths)) || (k == "cc" && !(plan.writes & kTextBase))) continue;
    const auto c = cur.find(k);
    if (c != cur.end()) out.push_back(c->second);
  }
  // Marks where header and attributes end, so that the rest can copy them without the points that
  // follow.
  const std::size_t head = out.size();
  // The points, given or as the full file holds them.
  Points given;
  for (const Item& it : d.items)
    if (it.kind == Item::kPoint && it.point >= 0 && it.point <= 99) {
      const auto t = Tokens(it.lines.front());
      given[it.point] = {Num(t[1]), Num(t[2])};
    }
  // A point the user gives replaces the drawing's point of the same number.
  for (const auto& [n, p] : user.points) given[n] = p;
  std::vector<PointAsk> asked = plan.points;
  std::sort(asked.begin(), asked.end(), [](const PointAsk& a, const PointAsk& b) { return a.number < b.number; });
  std::map<std::size_t, std::vector<std::string>> picks;  // item index -> "hhpN" lines
  std::set<int> written;
  for (const PointAsk& a : asked) {
    const auto g = given.find(a.number);
    if (g == given.end()) continue;
    // A point belongs to no entity, so it takes the current group's scale. The distances below use
    // the unmoved point, as the outlines are unmoved too.
    const auto [dx, dy] = shift(d.currentGroup);
    out.push_back(std::string(F::kIndPoint.bytes()) + std::to_string(a.number) + a.suffix + " " +
                  NumberText(g->second.first + dx) + " " + NumberText(g->second.second + dy));
    written.insert(a.number);
    if (a.kind != PointKind::kPick) continue;
    const char want = a.suffix == "ln" ? 'L' : a.suffix == "ci" ? 'C' : 'T';
    std::size_t best = d.items.size();
    double bestD = INFINITY;
    for (std::size_t k = 0; k < d.items.size(); ++k) {
      const Item& e = d.items[k];
      // Only an entity that will be written can be picked, since the mark goes on a line before
      // it.
      if (e.kind != Item::kEntity || e.entity != want || !Selected(e, d, plan, user)) continue;
      const double dist = Distance(e, g->second);
      // Strictly nearer, so of two equally near entities the first in the file wins.
      if (dist < bestD) bestD = dist, best = k;
    }
    if (best == d.items.size()) {
      w.notes.push_back(a.askedBy + ": no selected entity of that kind to pick: no \"hhp" +
                        std::to_string(a.number) + "\" written");
      continue;
    }
    picks[best].push_back(std::string(F::kPickedPoint.bytes()) + std::to_string(a.number));
    w.notes.push_back(a.askedBy + ": the selected entity nearest to the point is marked \"hhp" +
                      std::to_string(a.number) + "\" [reported]");
  }
  for (const auto& [n, p] : user.points)
    if (!written.count(n))
      w.notes.push_back("point " + std::to_string(n) + " is given but not asked for: not written");
  // Only the first optional point that is missing is noted. With points 2 and 3 optional and just
  // 1 written, 2 gives the note, and 3 is passed over because 2 was not written.
  for (const PointAsk& a : asked)
    if (!a.required && !written.count(a.number) && (a.number == 1 || written.count(a.number - 1)))
      w.notes.push_back(a.askedBy + ": the row ends after point " + std::to_string(a.number - 1));
  out.push_back(std::string(F::kPolylineEnd.bytes()));
  // The rest has the header and current attributes, none of the points. It is the bulk of
  // a large drawing: built in place as one text (in UTF-8: it is only drawn), each line
  // looked at no more than it must be.
  std::string rest;
  if (withRest) {
    rest = kBom;
    // The added eighth leaves room for numbers that grow when moved, to spare copying a large text
    // again.
    rest.reserve(d.bytes.size() + d.bytes.size() / 8);
    for (std::size_t k = 0; k < head; ++k) (rest += out[k]) += "\r\n";
    (rest += out.back()) += "\r\n";
  }

  std::set<int> opened;
  int keptOut = 0, otherGroups = 0, outside = 0;
  // The attributes before the first entity that only say again what the current ones
  // above say are left out; from the first that differs on, they are written.
  bool restating = true;
  Plan noKeepOut;  // the selection without #ht, to tell why an entity is left out
  noKeepOut.selection = plan.selection;
  noKeepOut.allGroups = plan.allGroups;
  // Stops at tableAt, so the layer table is not mixed in with the entities.
  for (std::size_t k = 0; k < d.tableAt; ++k) {
    const Item& it = d.items[k];
    switch (it.kind) {
      case Item::kAttr: {
        if (it.head && restating) {
          const auto c = cur.find(it.key);
          const std::string_view line = it.lines.front();
          const std::string same = (it.key == "lg" || it.key == "ly") ? std::string(Tokens(line)[0])
                                                                      : std::string(TrimLeft(line));
          if (c != cur.end() && c->second == same) break;
        }
        // From here on even a line equal to the current attribute is written. With colour 1
        // current, then 2, then 1 again, leaving out the last would draw what follows in colour 2.
        restating = false;
        if ((it.key == "lw" && !(plan.writes & kWidths)) || (it.key == "cc" && !(plan.writes & kTextBase)))
          break;
        out.push_back(it.lines.front());
        if (withRest) (rest += it.lines.front()) += "\r\n";
        break;
      }
      case Item::kEntity: {
        restating = false;
        // The entity's own group counts here, as groups can have different scales.
        const auto [dx, dy] = shift(it.group);
        if (!Selected(it, d, plan, user)) {
          // Each entity left out is counted once: for its group first, then for #ht if it would be
          // selected without it, else for the range.
          if (plan.selection > 0 && plan.selection < 4 && !plan.allGroups && it.group != d.currentGroup)
            ++otherGroups;
          else if (plan.selection > 0)
            ++(Selected(it, d, noKeepOut, user) ? keptOut : outside);
          // Entities not selected go to the rest alone, and lines are taken apart for moving only
          // under #hp, to keep this quick.
          for (const auto& l : it.lines) {
            if (!withRest) break;
            const std::string_view t = TrimLeft(l);
            if (!(plan.writes & kAttrBits) && IsMark(t.substr(0, t.find_first_of(" \t")))) continue;
            (rest += plan.hp ? Shifted(l, dx, dy) : l) += "\r\n";
          }
          break;
        }
        ++w.selected;
        // The polyline's start is written before its first selected member, not where it stood, so
        // a polyline with none selected leaves no empty start behind.
        if (it.polyline != 0 && opened.insert(it.polyline).second)
          out.push_back(std::string(F::kPolyline.bytes()));
        const auto pk = picks.find(k);
        // The pick marks must stand directly before the entity they mark.
        if (pk != picks.end()) out.insert(out.end(), pk->second.begin(), pk->second.end());
        for (const auto& l : it.lines) {
          if (IsMark(Tokens(l)[0]) && !(plan.writes & kAttrBits)) continue;
          out.push_back(Shifted(l, dx, dy));
        }
        break;
      }
      case Item::kClose:
        // An end line is written only for a polyline that was started above; a bare one is
        // dropped.
        if (it.polyline != 0 && opened.count(it.polyline)) out.push_back(it.lines.front());
        break;
      case Item::kOther:
        out.push_back(it.lines.front());
        break;
      default:
        break;
    }
  }
  if (plan.writes & kLayerTable) {
    out.push_back(std::string(F::kPolylineEnd.bytes()));
    for (const Item& it : d.items)
      if (it.kind == Item::kTable) out.push_back(it.lines.front());
  }
  if (plan.selection < 0)
    w.notes.push_back("no #h… line: nothing is selected and no entity is written [reported]");
  else if (plan.selection == 0)
    w.notes.push_back("#h0: nothing is selected and no entity is written [reported]");
  if (otherGroups > 0)
    w.notes.push_back("left out " + std::to_string(otherGroups) +
                      " entities outside the current layer group (only it can be selected)");
  if (keptOut > 0)
    w.notes.push_back("left out " + std::to_string(keptOut) + " entities kept out by #ht [reported]");
  if (outside > 0)
    w.notes.push_back("left out " + std::to_string(outside) + " entities the range does not take (#h" +
                      std::to_string(plan.selection) + ")");
  if (plan.selection >= 1 && plan.selection <= 3 && w.selected == 0)
    w.notes.push_back("nothing is selected: the host runs nothing [reported]");
  // The lines are UTF-8 up to here; converting last means the code above handles one encoding
  // only.
  w.bytes = FromUtf8(Join(out), utf8);
  w.rest = std::move(rest);
  return w;
}

// Gathers what the answer asks of the host, apart from its drawing lines. Except for the first
// line that is not blank, the order of the lines matters only where one kind is repeated.
AnswerControl ReadAnswerControl(std::string_view answer) {
  AnswerControl c;
  bool first = true;
  for (const std::string_view line : Lines(answer)) {
    const auto t = Tokens(line);
    if (t.empty()) continue;
    const std::string_view t0 = t[0];
    if (first) {
      first = false;
      // "hq" alone on the first line settles it, and nothing after it is read.
      if (t.size() == 1 && F::kNoAnswer == t0) return c;
      c.untouched = false;
    }
    // The text after the two letters of "h#", "he", "h/", blanks around it dropped.
    std::string_view rest = TrimLeft(line);
    // The min keeps substr from throwing on a line shorter than two characters.
    rest = TrimLeft(rest.substr(std::min<std::size_t>(2, rest.size())));
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    if (F::kEraseSelection == t0) {
      c.erase = true;
    } else if (F::kPaperUnits == t0) {
      c.paperUnits = true;
    } else if (F::kRepeat == t0) {
      c.repeat = true;
    } else if (F::kChain.StartOf(t0)) {
      c.chain = std::string(rest);
    } else if (F::kError.StartOf(t0)) {
      // Of several errors the first is kept, while of messages and chains the last one wins.
      if (!c.hasError) c.error = std::string(rest);
      c.hasError = true;
    } else if (F::kComment.StartOf(t0)) {
      c.message = std::string(rest);
      c.hasMessage = true;
    } else if (IsEntityLine(t)) {
      c.geometry = true;
    }
  }
  return c;
}

// Works out the drawing as it stands after the answer. An untouched answer or an error returns the
// original bytes; otherwise the selection is erased if asked, and the answer's lines are moved to
// drawing coordinates and put after the entities, before the layer table.
After HostRead(const Drawing& d, std::string_view answerBytes, const Plan& plan, bool utf8,
               const UserPart& user) {
  After a;
  const bool bom = StartsWith(answerBytes, kBom);
  if (!utf8 && bom)
    a.findings.push_back({Status::kMisread, "the answer is in UTF-8 but the host wrote Shift-JIS: "
                                            "its texts would be misread"});
  if (utf8 && !bom) {
    // Bytes all below 0x80 are valid UTF-8 already, so such an answer needs no further test.
    bool ascii = std::all_of(answerBytes.begin(), answerBytes.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && !LooksLikeUtf8(answerBytes))
      a.findings.push_back({Status::kMisread, "the answer is not UTF-8 but the host wrote UTF-8 "
                                              "(the batch file is UTF-8): its texts would be misread"});
  }
  // A byte order mark in the answer decides how it is read, whatever the host wrote; the mismatch
  // has been reported above.
  const std::string answer = ToUtf8(answerBytes, utf8 || bom);
  a.control = ReadAnswerControl(answer);
  const AnswerControl& c = a.control;
  auto asItWas = [&] { return d.bytes; };
  if (c.untouched) {
    a.notes.push_back("the answer still begins with \"hq\" (or is empty): the host draws nothing "
                      "and erases nothing");
    a.bytes = asItWas();
    return a;
  }
  if (c.hasError) {
    a.shown.push_back("error: " + c.error + "  [reported: with an \"he\" line the host shows the "
                      "first \"he\" text and carries out nothing else of the answer]");
    a.bytes = asItWas();
    return a;
  }
  // An answer without geometry has no coordinates to misread, so its units are not compared.
  if (c.geometry && d.paper != c.paperUnits)
    a.findings.push_back({Status::kMisread,
                          d.paper ? "the host passed paper units (#bz) but the answer sends "
                                    "geometry without \"bz\": the host would take its coordinates "
                                    "as drawing units"
                                  : "the answer sends \"bz\" but the host passed drawing units: "
                                    "it would take its coordinates as paper units"});

  // The reference the answer's coordinates are taken from.
  double dx = 0, dy = 0;
  const bool zeroAsked = std::any_of(plan.points.begin(), plan.points.end(),
                                     [](const PointAsk& p) { return p.number == 0; });
  // Point 0 must be both asked for and given, and it goes before the paper's corner. With point 0
  // at (100, 50), a line "0 0 10 0" lands on 100, 50 to 110, 50.
  if (zeroAsked && user.points.count(0)) {
    dx = user.points.at(0).first, dy = user.points.at(0).second;
    a.notes.push_back("the answer's coordinates are taken from point 0 (#0) [reported]");
  } else if (plan.hp && d.sheet) {
    const double s = d.paper ? 1.0 : d.scales[d.currentGroup];
    // The reverse of the shift in HostWrite: at scale 100 on a sheet of 420 by 297, the answer's
    // (21000, 14850) comes back to (0, 0).
    dx = -d.sheet->first / 2 * s, dy = -d.sheet->second / 2 * s;
    a.notes.push_back("the answer's coordinates are taken from the paper's lower-left corner "
                      "(#hp) [reported]");
  }

  // The answer's lines as the host carries them out.
  std::vector<std::string> applied;
  bool inPolyline = false, states = false, textNoXY = false;
  for (const std::string_view line : Lines(answer)) {
    const auto t = Tokens(line);
    if (t.empty()) continue;
    const std::string_view t0 = t[0];
    // These lines steer the host and have been read by ReadAnswerControl; they are not part of the
    // drawing.
    if ((F::kNoAnswer == t0 && t.size() == 1) || F::kEraseSelection == t0 || F::kRepeat == t0 ||
        F::kChain.StartOf(t0) || F::kError.StartOf(t0) || F::kPaperUnits == t0)
      continue;
    if (F::kComment.StartOf(t0)) {
      if (inPolyline) {
        // Dropping the comment alone would let the segments after it join the polyline, so an end
        // line takes its place.
        applied.push_back(std::string(F::kPolylineEnd.bytes()));
        inPolyline = false;
        a.notes.push_back("an \"h#\" line inside a polyline ends the polyline there [reported]");
      }
      continue;
    }
    const std::string key = AttrKey(t0);
    if (key == "lw" && !(plan.reads & kWidths)) {
      a.findings.push_back({Status::kMisread, "the host ignores \"" + std::string(line) +
                                                  "\": the batch file has no #zw"});
      continue;
    }
    std::string keep(line);
    if ((key == "lg" || key == "ly") && t.size() >= 2) {
      // Cut to the bare keyword and digit, the line is read back as a change of layer and not as a
      // line of the layer table.
      keep = std::string(t0);
      states = true;
    }
    if (F::kPolyline == t0) {
      inPolyline = true;
    } else if (F::kPolylineEnd == t0 || F::kDimension == t0 || !key.empty() ||
               (IsEntityLine(t) && !IsSegment(t))) {
      // The same things end a polyline here as in ReadDrawing: an attribute, a dimension, an end
      // line or any entity but a segment.
      inPolyline = false;
    }
    if (IsEntityLine(t)) {
      if (IsText(t0) && (t.size() < 3 || !NumberToken(t[1]))) textNoXY = true;
      keep = Shifted(keep, dx, dy);
    }
    applied.push_back(keep);
  }
  if (states)
    a.notes.push_back("the host ignores the layer states the answer sends; only the layer is taken "
                      "[reported]");
  if (textNoXY)
    a.notes.push_back("a text without coordinates lands on the reference point [reported]; where "
                      "its direction comes from is not documented: not modelled, drawn as sent");

  // The drawing: less the selection when the answer erases it, then the answer from the
  // host's current attributes on, outside any polyline or dimension.
  std::vector<std::string> out;
  int erased = 0;
  std::size_t entity = 0;  // the place of the next entity among the drawing's
  for (std::size_t k = 0; k < d.tableAt; ++k) {
    const Item& it = d.items[k];
    // Counted for every entity, kept or erased, so the places stored below refer to the drawing as
    // it was. The count is already one ahead, hence the - 1: the third entity is stored as 2.
    if (it.kind == Item::kEntity) ++entity;
    if (c.erase && Selected(it, d, plan, user)) {
      ++erased;
      a.erased.push_back(entity - 1);
      continue;
    }
    out.insert(out.end(), it.lines.begin(), it.lines.end());
  }
  if (c.erase)
    a.notes.push_back("erases the selection it passed (" + std::to_string(erased) +
                      " entities, \"hd\") before drawing the answer [reported]");
  // Closes a polyline the drawing may have left open, so that the answer's first segments do not
  // join it.
  out.push_back(std::string(F::kPolylineEnd.bytes()));
  const auto cur = Current(d);
  std::vector<std::string> lead;
  // The last entities may have left other attributes in force; these lines bring back the current
  // ones before the answer is drawn.
  for (const char* key : {"lg", "ly", "lc", "lt", "lw", "font", "cn", "cc", "pn"}) {
    const auto it = cur.find(key);
    if (it != cur.end()) lead.push_back(it->second);
  }
  out.insert(out.end(), lead.begin(), lead.end());
  out.insert(out.end(), applied.begin(), applied.end());
  // The table has to stay last, where ReadDrawing looks for it.
  for (std::size_t k = d.tableAt; k < d.items.size(); ++k)
    out.insert(out.end(), d.items[k].lines.begin(), d.items[k].lines.end());
  // The answer alone, with the attributes it starts from, so it can be drawn without the rest of
  // the drawing.
  lead.insert(lead.end(), applied.begin(), applied.end());
  a.applied = Join(lead);
  if (c.hasMessage)
    a.shown.push_back("message: " + c.message + "  [reported: the host shows an \"h#\" text after "
                      "the run, of several only the last]");
  if (c.repeat) a.notes.push_back("\"hr\": the host runs the transform again [reported]");
  if (!c.chain.empty())
    a.notes.push_back("\"h/" + c.chain + "\": the host goes on to that transform [reported]");
  // Written back in the drawing's own encoding, which can differ from the answer's.
  a.bytes = FromUtf8(Join(out), d.utf8);
  return a;
}

}  // namespace jwhost
