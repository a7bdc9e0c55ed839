// Read access to the form's private fields and a way into its private SendJoinLine, for the
// tests and fuzz targets only. Tests set the form up through its public surface.
#pragma once

#include <array>
#include <string>

#include "app/Unit1.h"

namespace Unit1 {

struct TForm1TestAccess {
  static int Fmx(const TForm1& f) { return f.Fmx; }
  static int Fmy(const TForm1& f) { return f.Fmy; }
  static int col(const TForm1& f) { return f.col; }
  static int ltp(const TForm1& f) { return f.ltp; }
  static int wid(const TForm1& f) { return f.wid; }
  static int typ(const TForm1& f) { return f.typ; }
  static double dst(const TForm1& f) { return f.dst; }
  static bool OKflag(const TForm1& f) { return f.OKflag; }
  static const std::u16string& DatFile(const TForm1& f) { return f.DatFile; }

  // The seven settings fields at once.
  struct Values {
    int Fmx, Fmy, col, ltp, wid, typ;
    double dst;
  };
  static Values Get(const TForm1& f) { return {f.Fmx, f.Fmy, f.col, f.ltp, f.wid, f.typ, f.dst}; }

  static void SendJoinLine(TForm1& f, const std::array<double, 14>& a) {
    f.SendJoinLine(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
                   a[13]);
  }
};

}  // namespace Unit1
