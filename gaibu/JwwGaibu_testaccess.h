// Read access to TJGdata's private state, and its private line reader, for tests only.
// Tests set the state up through the public commands, setters and the reader.
#pragma once

#include <string>
#include <string_view>

#include "gaibu/JwwGaibu.h"

namespace JwwGaibu {

// Holds a reference and no copy, so getters show the state as it is at the call, including changes
// made after construction. The TJGdata must outlive this object.
struct TJGdataTestAccess {
  explicit TJGdataTestAccess(TJGdata& d) : g(d) {}
  TJGdata& g;

  bool w_FlgLGrp() const { return g.w_FlgLGrp; }
  // S_LGrp raises this again whenever it sends a group, so the next S_Lay is sent even with an
  // unchanged layer number.
  bool w_FlgLay() const { return g.w_FlgLay; }
  bool w_FlgCol() const { return g.w_FlgCol; }
  bool w_FlgLtp() const { return g.w_FlgLtp; }
  bool w_FlgWid() const { return g.w_FlgWid; }
  bool w_FlgMjs() const { return g.w_FlgMjs; }
  bool w_FlgMbs() const { return g.w_FlgMbs; }
  bool w_FlgFont() const { return g.w_FlgFont; }
  bool w_FlgPCol() const { return g.w_FlgPCol; }
  bool w_FlgSCol() const { return g.w_FlgSCol; }
  int w_IPNo() const { return g.w_IPNo; }
  int w_LGrp() const { return g.w_LGrp; }
  int w_Lay() const { return g.w_Lay; }
  // S_SCol changes this too, setting it to 10 along with the solid colour.
  int w_Col() const { return g.w_Col; }
  int w_Ltp() const { return g.w_Ltp; }
  int w_Wid() const { return g.w_Wid; }
  int w_Mjs() const { return g.w_Mjs; }
  // S_Mjs compares and stores width, height, spacing and colour only for kind 0; kinds 1 to 10
  // leave them as they were.
  double w_MjsW() const { return g.w_MjsW; }
  double w_MjsH() const { return g.w_MjsH; }
  double w_MjsD() const { return g.w_MjsD; }
  int w_MjsC() const { return g.w_MjsC; }
  int w_Mbs() const { return g.w_Mbs; }
  // Returns a reference into the object; copy it to compare values before and after a change.
  const std::u16string& w_Font() const { return g.w_Font; }
  int w_Attr() const { return g.w_Attr; }
  int w_CrvNo() const { return g.w_CrvNo; }
  bool w_CrvFl() const { return g.w_CrvFl; }
  bool w_DimFl() const { return g.w_DimFl; }
  int w_PtCol() const { return g.w_PtCol; }
  int w_SlCol() const { return g.w_SlCol; }

  void ParseTempLine(std::u16string_view line) { g.ParseTempLine(line); }
};

}  // namespace JwwGaibu
