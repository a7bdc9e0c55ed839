// Reading a .jww drawing against reading the same entities from an exchange file, in one run.
// A drawing of N entities (default 10^6: lines, circles, arcs, points and texts in turn, in
// two layer groups) is made by the test writer, and its full exchange file by the reader's
// own conversion; then, alternating, the drawing is read from disk into a document and the
// exchange file into the library's model (TJGdata::OpenTempFile), each RUNS times (median).
// Prints the cost per entity of each, their ratio, and the costs of the conversion and of
// writing the document back as a .jww (in memory).
//   bench_jww [N] [RUNS]    (Release build)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "jww/JwwFile.h"
#include "jww/JwwFile_testdocs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

JwwFile::Document Drawing(int n) {
  using namespace JwwFile;
  using testing::Add;
  using testing::MakeBase;
  Document d = testing::EmptyDrawing();
  d.version = 700;
  EntityList& e = d.entities;
  for (int i = 0; i < n; ++i) {
    const double x = (i % 1000) * 0.37 - 180, y = (i / 1000) * 0.29 - 140;
    const Base b = MakeBase(i % 7 == 0 ? 1 : 0, i % 16, 1 + i % 8, 1 + i % 3);
    switch (i % 5) {
      case 0:
      case 1:
        Add(e, e.lines, Kind::Line, Line{b, x, y, x + 1.25, y + 0.75});
        break;
      case 2:
        Add(e, e.arcs, Kind::Arc, Arc{b, x, y, 0.8, 0, 2 * std::numbers::pi, 0, 1, true});
        break;
      case 3:
        Add(e, e.arcs, Kind::Arc, Arc{b, x, y, 0.8, 0.5, 2.0, 0.25, 0.6, false});
        break;
      case 4:
        Add(e, e.texts, Kind::Text,
            Text{b, x, y, x + 6, y, 3, 2.5, 2.5, 0, 0, u"ＭＳ ゴシック", u"W" + std::u16string(1, u'0' + i % 10)});
        break;
    }
  }
  return d;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const JwwFile::Document doc = Drawing(n);
  const fs::path dir = fs::temp_directory_path();
  const std::string tag = std::to_string(::getpid());
  const fs::path jww = dir / ("t572_bench_" + tag + ".jww"), txt = dir / ("t572_bench_" + tag + ".txt");
  const std::string jwwBytes = JwwFile::testing::Write(doc, true);
  std::ofstream(jww, std::ios::binary) << jwwBytes;
  JwwFile::ExchangeReport rep;
  const std::string text = JwwFile::ExchangeFile(doc, {}, rep);
  std::ofstream(txt, std::ios::binary) << text;

  std::vector<double> tJww, tTxt, tConv, tWrite;
  std::size_t entities = 0;
  int modelEntities = 0;
  for (int r = 0; r < runs; ++r) {
    {
      const auto a = Clock::now();
      JwwFile::Document d;
      JwwFile::ReadError e;
      if (!JwwFile::ReadFile(jww, d, e)) {
        std::fprintf(stderr, "bench_jww: %s\n", e.Text().c_str());
        return 1;
      }
      const auto b = Clock::now();
      JwwFile::ExchangeReport rr;
      const std::string t = JwwFile::ExchangeFile(d, {}, rr);
      const auto c = Clock::now();
      std::string back;
      JwwFile::WriteError we;
      if (!JwwFile::Write(d, back, we) || back != jwwBytes) {
        std::fprintf(stderr, "bench_jww: not written back as read: %s\n", we.what.c_str());
        return 1;
      }
      const auto w = Clock::now();
      entities = d.entities.size();
      tJww.push_back(Seconds(a, b));
      tConv.push_back(Seconds(b, c));
      tWrite.push_back(Seconds(c, w));
    }
    {
      const auto a = Clock::now();
      JwwGaibu::TJGdata g;
      g.OpenTempFile(txt.u16string());
      const auto b = Clock::now();
      modelEntities = g.EntN;
      tTxt.push_back(Seconds(a, b));
    }
  }
  fs::remove(jww), fs::remove(txt);
  const double j = Median(tJww), x = Median(tTxt), c = Median(tConv), w = Median(tWrite);
  std::printf("entities: %zu in the drawing (%zu bytes), %d in the exchange file (%zu bytes)\n",
              entities, jwwBytes.size(), modelEntities, text.size());
  std::printf("read .jww (file to document):       %8.1f ms  %6.1f ns/entity\n", j * 1e3, j / entities * 1e9);
  std::printf("read exchange file (file to model): %8.1f ms  %6.1f ns/entity\n", x * 1e3, x / modelEntities * 1e9);
  std::printf("convert document to exchange text:  %8.1f ms  %6.1f ns/entity\n", c * 1e3, c / entities * 1e9);
  std::printf("write document as .jww (in memory):  %8.1f ms  %6.1f ns/entity\n", w * 1e3,
              w / entities * 1e9);
  const double ratio = (j / entities) / (x / modelEntities);
  std::printf("ratio .jww / exchange per entity: %.3f (target <= 1: %s); median of %d runs\n", ratio,
              ratio <= 1.0 ? "met" : "missed", runs);
  return 0;
}
