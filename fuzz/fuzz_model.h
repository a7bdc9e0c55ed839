// What the fuzz targets know about a TJGdata: a byte image of its whole state, to compare
// two models or to see whether a line changed one, and the invariants any model read from
// any file must keep.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_testaccess.h"

namespace fuzz {

class Image {
 public:
  template <class T>
  void Pod(const T& v) {
    static_assert(std::is_arithmetic_v<T>);
    const auto* p = reinterpret_cast<const char*>(&v);
    s_.append(p, sizeof v);
  }
  void Text(const std::u16string& t) {
    Pod(t.size());
    s_.append(reinterpret_cast<const char*>(t.data()), t.size() * sizeof(char16_t));
  }
  void Attr(const JwwGaibu::TJwwEntAttr& a) {
    for (int v : {a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr}) Pod(v);
  }
  template <class... T>
  void All(const T&... v) {
    (Pod(v), ...);
  }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

inline void ImageLine(Image& im, const JwwGaibu::TJwwEntLine& e) {
  im.Attr(e.att);
  im.All(e.CrvNo, e.x1, e.y1, e.x2, e.y2);
}

inline void ImageText(Image& im, const JwwGaibu::TJwwEntText& e) {
  im.Attr(e.att);
  im.All(e.no, e.cc, e.cn, e.mw, e.mh, e.md, e.x1, e.y1, e.x2, e.y2);
  im.Text(e.fo);
  im.Text(e.st);
}

// Every field that reading can set, in a fixed order; lists up to their counts.
inline std::string ModelImage(JwwGaibu::TJGdata& g) {
  using namespace JwwGaibu;
  TJGdataTestAccess w(g);
  Image im;
  im.All(g.Jikukaku, g.ZumenXsize, g.ZumenYsize, g.Zusun, g.AreaX1, g.AreaY1, g.AreaX2, g.AreaY2);
  im.Text(g.ZumenFile);
  for (double s : g.LGrpScale) im.Pod(s);
  for (const auto& m : g.Mojisyu) im.All(m.W, m.H, m.D, m.C);
  for (int c : g.RGB) im.Pod(c);
  im.All(g.CurLGrp, g.CurLay, g.CurCol, g.CurLtp, g.CurWid, g.CurMjs, g.CurMjsW, g.CurMjsH,
         g.CurMjsD, g.CurMjsC, g.IPointN, g.WidF);
  im.Text(g.CurFont);
  for (const auto& p : g.IPoints) im.All(p.flg, p.x, p.y, p.sta);
  for (int s : g.LGrpStat) im.Pod(s);
  for (const auto& n : g.LGrpName) im.Text(n);
  for (int s : g.LayStat) im.Pod(s);
  for (const auto& n : g.LayName) im.Text(n);
  im.All(w.w_FlgLGrp(), w.w_FlgLay(), w.w_FlgCol(), w.w_FlgLtp(), w.w_FlgWid(), w.w_FlgMjs(),
         w.w_FlgMbs(), w.w_FlgFont(), w.w_FlgPCol(), w.w_FlgSCol());
  im.All(w.w_IPNo(), w.w_LGrp(), w.w_Lay(), w.w_Col(), w.w_Ltp(), w.w_Wid(), w.w_Mjs(), w.w_MjsW(),
         w.w_MjsH(), w.w_MjsD(), w.w_MjsC(), w.w_Mbs(), w.w_Attr(), w.w_CrvNo(), w.w_CrvFl(),
         w.w_DimFl(), w.w_PtCol(), w.w_SlCol());
  im.Text(w.w_Font());
  ImageLine(im, g.EntSunLine);

  im.Pod(g.EntN);
  for (int i = 0; i < g.EntN; ++i) im.All(g.EntNo[i].yn, g.EntNo[i].no);
  im.Pod(g.EntLineN);
  for (int i = 0; i < g.EntLineN; ++i) ImageLine(im, g.EntLine[i]);
  im.Pod(g.EntCircN);
  for (int i = 0; i < g.EntCircN; ++i) {
    const auto& e = g.EntCirc[i];
    im.Attr(e.att);
    im.All(e.cx, e.cy, e.cr);
  }
  im.Pod(g.EntArcN);
  for (int i = 0; i < g.EntArcN; ++i) {
    const auto& e = g.EntArc[i];
    im.Attr(e.att);
    im.All(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka);
  }
  im.Pod(g.EntTextN);
  for (int i = 0; i < g.EntTextN; ++i) ImageText(im, g.EntText[i]);
  im.Pod(g.EntPntN);
  for (int i = 0; i < g.EntPntN; ++i) {
    const auto& e = g.EntPnt[i];
    im.Attr(e.att);
    im.All(e.px, e.py);
  }
  im.Pod(g.EntMarkN);
  for (int i = 0; i < g.EntMarkN; ++i) {
    const auto& e = g.EntMark[i];
    im.Attr(e.att);
    im.All(e.px, e.py, e.bai, e.ang, e.cod);
  }
  im.Pod(g.EntDimN);
  for (int i = 0; i < g.EntDimN; ++i) {
    const auto& e = g.EntDim[i];
    im.Attr(e.att);
    ImageLine(im, e.lin);
    ImageText(im, e.txt);
  }
  im.Pod(g.EntBlkN);
  for (int i = 0; i < g.EntBlkN; ++i) {
    const auto& e = g.EntBlk[i];
    im.Attr(e.att);
    im.All(e.px, e.py);
    im.Text(e.nam);
  }
  im.Pod(g.EntSld2N);
  for (int i = 0; i < g.EntSld2N; ++i) {
    const auto& e = g.EntSld2[i];
    im.Attr(e.att);
    im.All(e.Color, e.x1, e.y1, e.x2, e.y2);
  }
  im.Pod(g.EntSld3N);
  for (int i = 0; i < g.EntSld3N; ++i) {
    const auto& e = g.EntSld3[i];
    im.Attr(e.att);
    im.All(e.Color, e.x1, e.y1, e.x2, e.y2, e.x3, e.y3);
  }
  im.Pod(g.EntSld4N);
  for (int i = 0; i < g.EntSld4N; ++i) {
    const auto& e = g.EntSld4[i];
    im.Attr(e.att);
    im.All(e.Color, e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4);
  }
  for (const auto* list : {&g.EntSldC, &g.EntSldE}) {
    const int n = list == &g.EntSldC ? g.EntSldCN : g.EntSldEN;
    im.Pod(n);
    for (int i = 0; i < n; ++i) {
      const auto& e = (*list)[i];
      im.Attr(e.att);
      im.All(e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl);
    }
  }
  for (const auto* list : {&g.EntSldO, &g.EntSldG}) {
    const int n = list == &g.EntSldO ? g.EntSldON : g.EntSldGN;
    im.Pod(n);
    for (int i = 0; i < n; ++i) {
      const auto& e = (*list)[i];
      im.Attr(e.att);
      im.All(e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
    }
  }
  return im.str();
}

// The length a list must have for count entries under the 1000-entry growth rule.
inline size_t GrownLength(int count) {
  return count <= 0 ? 0 : static_cast<size_t>((count - 1) / 1000 * 1000 + 1000);
}

// What holds for a model read from any bytes whatsoever.
inline void CheckModelInvariants(JwwGaibu::TJGdata& g) {
  using namespace JwwGaibu;
  TJGdataTestAccess w(g);
  const int counts[16] = {0,          g.EntLineN, g.EntCircN, g.EntArcN,  g.EntTextN, g.EntPntN,
                          g.EntMarkN, g.EntDimN,  g.EntBlkN,  g.EntSld2N, g.EntSld3N, g.EntSld4N,
                          g.EntSldCN, g.EntSldEN, g.EntSldON, g.EntSldGN};
  const size_t lengths[16] = {0,
                              g.EntLine.size(),
                              g.EntCirc.size(),
                              g.EntArc.size(),
                              g.EntText.size(),
                              g.EntPnt.size(),
                              g.EntMark.size(),
                              g.EntDim.size(),
                              g.EntBlk.size(),
                              g.EntSld2.size(),
                              g.EntSld3.size(),
                              g.EntSld4.size(),
                              g.EntSldC.size(),
                              g.EntSldE.size(),
                              g.EntSldO.size(),
                              g.EntSldG.size()};
  // Every entity has exactly one selection-order entry, and each kind's entries number its
  // list from 0 in file order.
  int seen[16] = {};
  FUZZ_CHECK(g.EntN >= 0);
  FUZZ_CHECK(g.EntNo.size() == GrownLength(g.EntN));
  for (int i = 0; i < g.EntN; ++i) {
    const TJwwEntNo& e = g.EntNo[i];
    FUZZ_CHECK(e.yn >= 1 && e.yn <= 15);
    FUZZ_CHECK(e.no == seen[e.yn]);
    ++seen[e.yn];
  }
  int total = 0;
  for (int k = 1; k <= 15; ++k) {
    FUZZ_CHECK(seen[k] == counts[k]);
    FUZZ_CHECK(lengths[k] == GrownLength(counts[k]));
    total += counts[k];
  }
  FUZZ_CHECK(total == g.EntN);

  for (int i = 0; i < g.EntLineN; ++i)
    FUZZ_CHECK(g.EntLine[i].CrvNo >= 0 && g.EntLine[i].CrvNo <= w.w_CrvNo());

  FUZZ_CHECK(g.IPoints.size() == 100);
  FUZZ_CHECK(!g.IPoints[0].flg);
  int points = 0;
  for (const auto& p : g.IPoints) {
    points += p.flg;
    FUZZ_CHECK(p.sta >= 0 && p.sta <= 4);
  }
  FUZZ_CHECK(g.IPointN >= points);
  FUZZ_CHECK(g.LGrpStat.size() == 16 && g.LGrpName.size() == 16);
  FUZZ_CHECK(g.LayStat.size() == 256 && g.LayName.size() == 256);
  for (int v : {g.CurLGrp, g.CurLay, w.w_LGrp(), w.w_Lay()}) FUZZ_CHECK(v >= 0 && v <= 15);
  FUZZ_CHECK(w.w_Mbs() >= 0 && w.w_Mbs() <= 8);
  // Reading sends nothing.
  FUZZ_CHECK(g.t_MemN == 0);
}

}  // namespace fuzz
