// Read and write access to TJGdata's private state, for tests only.
#pragma once

#include "gaibu/JwwGaibu.h"

namespace JwwGaibu {

struct TJGdataTestAccess {
  explicit TJGdataTestAccess(TJGdata& d) : g(d) {}
  TJGdata& g;

  bool& w_FlgLGrp() { return g.w_FlgLGrp; }
  bool& w_FlgLay() { return g.w_FlgLay; }
  bool& w_FlgCol() { return g.w_FlgCol; }
  bool& w_FlgLtp() { return g.w_FlgLtp; }
  bool& w_FlgWid() { return g.w_FlgWid; }
  bool& w_FlgMjs() { return g.w_FlgMjs; }
  bool& w_FlgMbs() { return g.w_FlgMbs; }
  bool& w_FlgFont() { return g.w_FlgFont; }
  bool& w_FlgPCol() { return g.w_FlgPCol; }
  bool& w_FlgSCol() { return g.w_FlgSCol; }
  int& w_IPNo() { return g.w_IPNo; }
  int& w_LGrp() { return g.w_LGrp; }
  int& w_Lay() { return g.w_Lay; }
  int& w_Col() { return g.w_Col; }
  int& w_Ltp() { return g.w_Ltp; }
  int& w_Wid() { return g.w_Wid; }
  int& w_Mjs() { return g.w_Mjs; }
  double& w_MjsW() { return g.w_MjsW; }
  double& w_MjsH() { return g.w_MjsH; }
  double& w_MjsD() { return g.w_MjsD; }
  int& w_MjsC() { return g.w_MjsC; }
  int& w_Mbs() { return g.w_Mbs; }
  std::u16string& w_Font() { return g.w_Font; }
  int& w_Attr() { return g.w_Attr; }
  int& w_CrvNo() { return g.w_CrvNo; }
  bool& w_CrvFl() { return g.w_CrvFl; }
  bool& w_DimFl() { return g.w_DimFl; }
  int& w_PtCol() { return g.w_PtCol; }
  int& w_SlCol() { return g.w_SlCol; }

  void ParseTempLine(std::u16string_view line) { g.ParseTempLine(line); }
};

}  // namespace JwwGaibu
