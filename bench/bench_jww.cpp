// Reading a .jww drawing against reading the same entities from an exchange file, and
// writing the drawing back against reading it, in one run. A drawing of N entities (default
// 10^6: lines, circles, arcs, points and texts in turn, in two layer groups) is made by the
// test writer, and its full exchange file by the reader's own conversion; then, alternating,
// the drawing is read from disk into a document and the exchange file into the library's
// model (TJGdata::OpenTempFile), each RUNS times (median). The document is written back as
// a .jww in memory three ways: unchanged, edited as a play edits it (one entity in a hundred
// erased, as many appended from their fields), and every entity from its fields (the worst
// case); and once to disk through the checked write (written, read back, compared, renamed).
// Each phase is timed on the clock and in the process's CPU time (which a busy machine
// disturbs less), with its minor page faults. Prints the cost per entity of each, and the
// ratios .jww / exchange file (reading) and write / read (the .jww).
//   bench_jww [N] [RUNS]    (Release build)
#include <sys/resource.h>
#include <time.h>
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
            Text{b, x, y, x + 6, y, 3, 2.5, 2.5, 0, 0, u"ＭＳ ゴシック",
                 u"W" + std::u16string(1, u'0' + i % 10)});
        break;
    }
  }
  return d;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One phase's cost: clock time, the process's CPU time, minor page faults.
struct Cost {
  double wall = 0, cpu = 0, faults = 0;
};

struct Mark {
  Clock::time_point wall;
  double cpu;
  long faults;
  static Mark Now() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return {Clock::now(), t.tv_sec + t.tv_nsec * 1e-9, u.ru_minflt};
  }
};

Cost Between(const Mark& a, const Mark& b) {
  return {std::chrono::duration<double>(b.wall - a.wall).count(), b.cpu - a.cpu,
          static_cast<double>(b.faults - a.faults)};
}

// The medians of a phase's runs, each field on its own.
struct Phase {
  std::vector<double> wall, cpu, faults;
  void Add(const Cost& c) {
    wall.push_back(c.wall), cpu.push_back(c.cpu), faults.push_back(c.faults);
  }
  Cost Median() const { return {::Median(wall), ::Median(cpu), ::Median(faults)}; }
};

void Print(const char* what, const Cost& c, double entities) {
  std::printf("%-44s %8.1f ms %7.1f ns/entity  cpu %7.1f ns/entity  %8.0f faults\n", what,
              c.wall * 1e3, c.wall / entities * 1e9, c.cpu / entities * 1e9, c.faults);
}

// A play's edit: every hundredth entity erased, as many appended as new (from its fields).
JwwFile::Document Edited(const JwwFile::Document& read) {
  JwwFile::Document d = read;
  JwwFile::EntityList& e = d.entities;
  std::vector<JwwFile::EntityList::Ref> kept;
  kept.reserve(e.refs.size());
  std::size_t erased = 0;
  for (std::size_t i = 0; i < e.refs.size(); ++i)
    if (i % 100 == 50)
      ++erased;
    else
      kept.push_back(e.refs[i]);
  for (std::size_t i = 0; i < erased; ++i) {
    JwwFile::EntityList::Ref r = e.refs[i * 100 + 50];
    r.at = r.size = 0;
    kept.push_back(r);
  }
  e.refs = std::move(kept);
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const JwwFile::Document doc = Drawing(n);
  const fs::path dir = fs::temp_directory_path();
  const std::string tag = std::to_string(::getpid());
  const fs::path jww = dir / ("t572_bench_" + tag + ".jww"),
                 txt = dir / ("t572_bench_" + tag + ".txt"),
                 out = dir / ("t572_bench_" + tag + "_out.jww");
  const std::string jwwBytes = JwwFile::testing::Write(doc, true);
  std::ofstream(jww, std::ios::binary) << jwwBytes;
  JwwFile::ExchangeReport rep;
  const std::string text = JwwFile::ExchangeFile(doc, {}, rep);
  std::ofstream(txt, std::ios::binary) << text;

  Phase pJww, pTxt, pConv, pWrite, pEdited, pFields, pFile;
  std::size_t entities = 0;
  int modelEntities = 0;
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "bench_jww: %s\n", what.c_str());
    fs::remove(jww), fs::remove(txt), fs::remove(out);
    return 1;
  };
  for (int r = 0; r < runs; ++r) {
    {
      const Mark a = Mark::Now();
      JwwFile::Document d;
      JwwFile::ReadError e;
      if (!JwwFile::ReadFile(jww, d, e)) return fail(e.Text());
      const Mark b = Mark::Now();
      JwwFile::ExchangeReport rr;
      const std::string t = JwwFile::ExchangeFile(d, {}, rr);
      const Mark c = Mark::Now();
      // Each write into a buffer of its own, as a play's write is; checked after its time.
      JwwFile::WriteError we;
      std::string back;
      if (!JwwFile::Write(d, back, we)) return fail("not written back: " + we.what);
      const Mark w = Mark::Now();
      if (back != jwwBytes) return fail("not written back as read");
      back = std::string();
      const JwwFile::Document edited = Edited(d);
      const Mark x = Mark::Now();
      if (!JwwFile::Write(edited, back, we))
        return fail("the edited drawing not written: " + we.what);
      const Mark y = Mark::Now();
      if (back.size() != jwwBytes.size()) return fail("the edited drawing not of the size meant");
      back = std::string();
      JwwFile::WriteOptions o;
      o.fromFields = true;
      const Mark y2 = Mark::Now();
      if (!JwwFile::Write(d, back, we, o)) return fail("not written from the fields: " + we.what);
      const Mark z = Mark::Now();
      if (back != jwwBytes) return fail("not written back from the fields as read");
      back = std::string();
      const Mark z2 = Mark::Now();
      if (!JwwFile::WriteFile(d, out, we, {.overwrite = true})) return fail(we.what);
      const Mark f = Mark::Now();
      entities = d.entities.size();
      pJww.Add(Between(a, b));
      pConv.Add(Between(b, c));
      pWrite.Add(Between(c, w));
      pEdited.Add(Between(x, y));
      pFields.Add(Between(y2, z));
      pFile.Add(Between(z2, f));
    }
    {
      const Mark a = Mark::Now();
      JwwGaibu::TJGdata g;
      g.OpenTempFile(txt.u16string());
      const Mark b = Mark::Now();
      modelEntities = g.EntN;
      pTxt.Add(Between(a, b));
    }
  }
  fs::remove(jww), fs::remove(txt), fs::remove(out);
  const Cost j = pJww.Median(), x = pTxt.Median(), w = pWrite.Median(), e = pEdited.Median(),
             f = pFields.Median();
  const double ne = static_cast<double>(entities);
  std::printf("entities: %zu in the drawing (%zu bytes), %d in the exchange file (%zu bytes)\n",
              entities, jwwBytes.size(), modelEntities, text.size());
  Print("read .jww (file to document)", j, ne);
  Print("read exchange file (file to model)", x, modelEntities);
  Print("convert document to exchange text", pConv.Median(), ne);
  Print("write .jww unchanged (in memory)", w, ne);
  Print("write .jww, 1 % erased + 1 % new (in memory)", e, ne);
  Print("write .jww, every entity from its fields", f, ne);
  Print("write .jww to disk (checked, renamed)", pFile.Median(), ne);
  const double ratio = (j.cpu / ne) / (x.cpu / modelEntities);
  std::printf("ratio .jww / exchange per entity (cpu): %.3f (target <= 1: %s)\n", ratio,
              ratio <= 1.0 ? "met" : "missed");
  // Writing against reading the same drawing, per entity; the target is the edited write.
  std::printf(
      "ratio write / read per entity (cpu): unchanged %.3f, edited %.3f, from fields %.3f"
      " (target <= 1 edited: %s)\n",
      w.cpu / j.cpu, e.cpu / j.cpu, f.cpu / j.cpu, e.cpu <= j.cpu ? "met" : "missed");
  std::printf(
      "ratio write / read per entity (clock): unchanged %.3f, edited %.3f, from fields %.3f;"
      " median of %d runs\n",
      w.wall / j.wall, e.wall / j.wall, f.wall / j.wall, runs);
  return 0;
}
