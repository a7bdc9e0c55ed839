// The model: construction, initial values, the selection-order list and attribute stamps.
#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwGaibu_lists.h"

#include "util/platform_codec.h"

namespace JwwGaibu {

namespace {
// "<ＭＳ ゴシック>": the host's default font name.
const std::u16string kDefaultFont = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";

// Swapping with an empty temporary hands the storage to that temporary, which frees it at the end
// of the statement; clear() on a vector would keep the capacity.
template <class List>
void Release(List& v) {
  List().swap(v);
}
}  // namespace

TJGdata::TJGdata() {
  DataInit();
}

TJGdata::~TJGdata() {
  DataFree();
}

// Flags and values are reset together: a raised flag makes the next attribute command go out even
// when its value equals the default set here, such as colour 1.
void TJGdata::ResetWriterState() {
  w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
  w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
  w_LGrp = 0;
  w_Lay = 0;
  w_Col = 1;
  w_Ltp = 1;
  w_Wid = 0;
  w_Mjs = 1;
  w_MjsW = 2.0;
  w_MjsH = 2.0;
  w_MjsD = 0.0;
  w_MjsC = 1;
  w_Mbs = 0;
  w_Font = kDefaultFont;
  w_PtCol = 1;
  w_SlCol = 0;
}

void TJGdata::DataInit() {
  ResetWriterState();
  // The model's own state, which S_Init leaves alone.
  w_IPNo = 0;
  w_Attr = 0;
  w_CrvNo = 0;
  w_CrvFl = false;
  w_DimFl = false;

  MojiCode = false;
  Jikukaku = 0.0;
  ZumenFile.clear();
  LGrpScale.fill(1.0);
  ZumenXsize = 1189.0;
  ZumenYsize = 841.0;
  Mojisyu.fill(TJwwMojisyu{3.0, 3.0, 0.0, 2});
  Zusun = false;
  AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;
  CurLGrp = 0;
  CurLay = 0;
  CurCol = 1;
  CurLtp = 1;
  CurWid = 0;
  CurMjs = 1;
  CurMjsW = 2.0;
  CurMjsH = 2.0;
  CurMjsD = 0.0;
  CurMjsC = 1;
  CurFont.clear();
  // 100 slots let point numbers 1 to 99 index the list directly.
  IPoints.assign(100, TJwwIndPoint{false, 0.0, 0.0, 0});
  IPointN = 0;
  WidF = false;
  LGrpStat.assign(16, 0);
  LGrpName.assign(16, std::u16string());
  // 16 groups of 16 layers: group 2, layer 3 is at 2 * 16 + 3 = 35.
  LayStat.assign(256, 0);
  LayName.assign(256, std::u16string());

  // Each count goes back to 0 along with its list, because the count, not the vector's size, says
  // how many entries are valid.
  EntN = 0;
  EntNo.clear();
  EntLineN = 0;
  EntLine.clear();
  // Colour and line type 1, no polyline, running from (0, 0) to (1, 0), so even the initial line
  // has a length.
  EntSunLine = TJwwEntLine{{0, 0, 0, 1, 1, 0, 0}, 0, 0.0, 0.0, 1.0, 0.0};
  EntCircN = 0;
  EntCirc.clear();
  EntArcN = 0;
  EntArc.clear();
  EntTextN = 0;
  EntText.clear();
  EntPntN = 0;
  EntPnt.clear();
  EntMarkN = 0;
  EntMark.clear();
  EntDimN = 0;
  EntDim.clear();
  EntBlkN = 0;
  EntBlk.clear();
  EntSld2N = 0;
  EntSld2.clear();
  EntSld3N = 0;
  EntSld3.clear();
  EntSld4N = 0;
  EntSld4.clear();
  EntSldCN = 0;
  EntSldC.clear();
  EntSldEN = 0;
  EntSldE.clear();
  EntSldON = 0;
  EntSldO.clear();
  EntSldGN = 0;
  EntSldG.clear();
  t_MemN = 0;
  t_Mem.clear();
  t_PLineN = 0;
  t_PLine.clear();
  aCol = 0;
  aSCol = 0;
}

// The fixed-length tables drop to length 0 as well, so indexing them is invalid until DataInit
// assigns their 16, 256 and 100 entries again.
void TJGdata::DataFree() {
  Release(LGrpStat);
  Release(LGrpName);
  Release(LayStat);
  Release(LayName);
  Release(IPoints);
  Release(EntNo);
  Release(EntLine);
  Release(EntCirc);
  Release(EntArc);
  Release(EntText);
  Release(EntPnt);
  Release(EntMark);
  Release(EntDim);
  Release(EntBlk);
  Release(EntSld2);
  Release(EntSld3);
  Release(EntSld4);
  Release(EntSldC);
  Release(EntSldE);
  Release(EntSldO);
  Release(EntSldG);
  Release(t_Mem);
  Release(t_PLine);
}

void AdviseLarge(void* data, std::size_t bytes) {
  Platform::detail::AdviseLargeBuffer(data, bytes);
}

void TJGdata::SetEntNo(int a_yn, int a_no) {
  ++EntN;
  // The list must grow before the write below. The slot comes from the count, since the vector may
  // be longer: with 4 entries, EntN becomes 5 and slot 4 is filled.
  GrowList(EntNo, EntN);
  EntNo[EntN - 1] = TJwwEntNo{a_yn, a_no};
}

// Col takes the line colour; the point and solid colours, w_PtCol and w_SlCol, are not consulted.
// The state is only read, so marks in w_Attr stay set afterwards.
void TJGdata::SetEntAttr(TJwwEntAttr& at) {
  at.IPNo = w_IPNo;
  at.LGrp = w_LGrp;
  at.Lay = w_Lay;
  at.Col = w_Col;
  at.Ltp = w_Ltp;
  at.Wid = w_Wid;
  at.Attr = w_Attr;
}

}  // namespace JwwGaibu
