// The dialog without a window, for the fuzz targets: a view that records what the form
// asks of it, and read access to the form's value fields.
#pragma once

#include <string>
#include <vector>

#include "app/Unit1.h"

namespace Unit1 {

struct TForm1TestAccess {
  static void SetDatFile(TForm1& f, std::u16string p) { f.DatFile = std::move(p); }
  static const std::u16string& DatFile(TForm1& f) { return f.DatFile; }
  static bool OKflag(TForm1& f) { return f.OKflag; }
  struct Values {
    int Fmx, Fmy, col, ltp, wid, typ;
    double dst;
  };
  static Values Get(TForm1& f) { return {f.Fmx, f.Fmy, f.col, f.ltp, f.wid, f.typ, f.dst}; }
};

}  // namespace Unit1

namespace fuzz {

class FakeView : public Unit1::IFormView {
 public:
  void ShowMessage(const std::u16string& text) override { messages.push_back(text); }
  void SetFocus(Unit1::ControlId) override {}
  void Close() override { ++closeRequests; }
  void Repaint(Unit1::ControlId) override {}
  void MoveTo(int l, int t) override {
    left = l;
    top = t;
  }
  void GetPosition(int& l, int& t) override {
    l = left;
    t = top;
  }

  std::vector<std::u16string> messages;
  int closeRequests = 0;
  int left = 0, top = 0;
};

}  // namespace fuzz
