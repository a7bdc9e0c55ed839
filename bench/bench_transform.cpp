// The whole transform at scale, through the same headless path as jwhost: show the dialog
// (read the exchange file), press OK with two lines (the run), close (write the answer).
//
//   bench_transform [--sizes N,N,...] [--runs R] [--one-line] [--kind circles|selection]
//                   [--utf8] [--dir DIR] [--keep DIR]
//
// Every run is a process of its own, so that its peak resident memory (VmHWM, which a new
// program image starts afresh) belongs to that run alone. Prints the median wall time, CPU
// time, time per entity, MB/s of input and the peak memory against the input size, and a
// hash of the answer so that two builds can be compared byte for byte. On circles it also
// runs the floor (bench/floor.h) on the same file, in turn with the run, gives the run's time
// as a multiple of the floor's, and counts the coordinates in which the two answers differ
// once cut to 15 significant digits (0: the same numbers). With --keep, each answer is kept in DIR
// and the next run counts the lines in which its answer differs from the kept one (the previous
// build's).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/exchange_gen.h"
#include "bench/floor.h"
#include "tools/jwhost/jwhost_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
  double wallMs = 0, cpuMs = 0;
  long hwmKb = 0;
  long long outBytes = 0;
  std::uint64_t outHash = 0;
  bool ok = false;
};

long PeakResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// FNV-1a of a whole file, and its size.
bool HashFile(const fs::path& p, std::uint64_t& hash, long long& size) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return false;
  hash = 1469598103934665603ull;
  size = 0;
  std::vector<unsigned char> buf(1 << 20);
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ buf[i]) * 1099511628211ull;
    size += static_cast<long long>(n);
  }
  std::fclose(f);
  return true;
}

// The child: one headless run of the dialog in dir, reported on stdout.
int Child(const fs::path& dir, bool twoLines) {
  const double cpu0 = CpuMs();
  const auto t0 = std::chrono::steady_clock::now();

  jwhost::DialogInput input;
  input.twoLines = twoLines;
  input.dst = u"1";
  const jwhost::DialogOutcome out = jwhost::RunDialog((dir / "t572.exe").u16string(), input);

  const auto t1 = std::chrono::steady_clock::now();
  const double cpu1 = CpuMs();
  const long hwm = PeakResidentKb();

  std::uint64_t hash = 0;
  long long size = 0;
  const bool ok = out.confirmed && HashFile(dir / "JWC_TEMP.TXT", hash, size);
  std::printf("%d %.3f %.3f %ld %lld %llu\n", ok ? 1 : 0,
              std::chrono::duration<double, std::milli>(t1 - t0).count(), cpu1 - cpu0, hwm, size,
              static_cast<unsigned long long>(hash));
  return ok ? 0 : 1;
}

// The child of a floor run: the same report. The spacing is the transform's: 1 mm on
// paper at the generated files' scale of 100.
int FloorChild(const fs::path& dir, bool twoLines) {
  const double cpu0 = CpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  const bool done = Floor::Run((dir / "JWC_TEMP.TXT").string(), 100.0, twoLines);
  const auto t1 = std::chrono::steady_clock::now();
  const double cpu1 = CpuMs();
  const long hwm = PeakResidentKb();
  std::uint64_t hash = 0;
  long long size = 0;
  const bool ok = done && HashFile(dir / "JWC_TEMP.TXT", hash, size);
  std::printf("%d %.3f %.3f %ld %lld %llu\n", ok ? 1 : 0,
              std::chrono::duration<double, std::milli>(t1 - t0).count(), cpu1 - cpu0, hwm, size,
              static_cast<unsigned long long>(hash));
  return ok ? 0 : 1;
}

// v's 15 significant digits and exponent as the answers write them: its 18 correctly
// rounded digits, rounded on the 16th.
std::string Cut15(double v, char* text, std::size_t size) {
  std::snprintf(text, size, "%+.17e", v);  // sign, digit, point, 17 digits, exponent
  std::string digits = std::string(1, text[1]) + std::string(text + 3, 17);
  int exp = std::atoi(text + 22);
  const bool up = digits[15] >= '5';
  digits.resize(15);
  for (int i = 14; up && i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      break;
    }
    digits[i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.resize(15);
      ++exp;
    }
  }
  return text[0] + digits + 'e' + std::to_string(exp);
}

// The coordinates of the line commands (lines that begin with a number) of two answers;
// the number of them that differ when both are cut to 15 significant digits (Cut15), or -1 when
// the answers hold different numbers of them.
long long DifferingNumbers(const fs::path& a, const fs::path& b) {
  const auto numbers = [](const fs::path& p) {
    std::vector<std::string> out;
    std::ifstream f(p, std::ios::binary);
    std::string line;
    char text[40];
    while (std::getline(f, line)) {
      if (line.empty() || !(line[0] == '-' || (line[0] >= '0' && line[0] <= '9'))) continue;
      const char* q = line.c_str();
      char* end = nullptr;
      for (double v = std::strtod(q, &end); end != q; v = std::strtod(q, &end)) {
        out.push_back(Cut15(v, text, sizeof text));
        q = end;
      }
    }
    return out;
  };
  const std::vector<std::string> na = numbers(a), nb = numbers(b);
  if (na.size() != nb.size()) return -1;
  long long n = 0;
  for (std::size_t i = 0; i < na.size(); ++i) n += na[i] != nb[i];
  return n;
}

// The number of lines in which two files differ (a line missing from one counts).
long long DifferingLines(const fs::path& a, const fs::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return -1;
  long long n = 0;
  std::string la, lb;
  for (;;) {
    const bool ga = static_cast<bool>(std::getline(fa, la));
    const bool gb = static_cast<bool>(std::getline(fb, lb));
    if (!ga && !gb) break;
    if (ga != gb || la != lb) ++n;
  }
  return n;
}

// Starts this program as a child on dir and collects its report.
RunResult Spawn(const fs::path& dir, bool twoLines, bool floor = false) {
  RunResult r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string d = dir.string();
  std::vector<char*> argv{const_cast<char*>(self.c_str()),
                          const_cast<char*>(floor ? "--floor-child" : "--child"),
                          const_cast<char*>(d.c_str())};
  if (!twoLines) argv.push_back(const_cast<char*>("--one-line"));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return r;
  }
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  int ok = 0;
  unsigned long long hash = 0;
  if (std::sscanf(text.c_str(), "%d %lf %lf %ld %lld %llu", &ok, &r.wallMs, &r.cpuMs, &r.hwmKb,
                  &r.outBytes, &hash) == 6) {
    r.ok = ok == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.outHash = hash;
  }
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::vector<int> ParseSizes(const char* s) {
  std::vector<int> out;
  for (const char* p = s; *p;) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || v < 0 || v > 50'000'000) return {};
    out.push_back(static_cast<int>(v));
    p = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return {};
  }
  return out;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_transform [--sizes N,N,...] [--runs R] [--one-line]\n"
               "                       [--kind circles|selection] [--utf8] [--dir DIR]\n"
               "                       [--keep DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && !std::strcmp(argv[1], "--child"))
    return Child(argv[2], !(argc >= 4 && !std::strcmp(argv[3], "--one-line")));
  if (argc >= 3 && !std::strcmp(argv[1], "--floor-child"))
    return FloorChild(argv[2], !(argc >= 4 && !std::strcmp(argv[3], "--one-line")));

  std::vector<int> sizes{10'000, 100'000, 1'000'000};
  int runs = 5;
  bool twoLines = true, utf8 = false;
  std::string kind = "circles";
  fs::path dir, keep;
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--sizes") && more) {
      sizes = ParseSizes(argv[++i]);
      if (sizes.empty()) return Usage();
    } else if (!std::strcmp(argv[i], "--runs") && more) {
      runs = std::atoi(argv[++i]);
      if (runs < 1) return Usage();
    } else if (!std::strcmp(argv[i], "--one-line")) {
      twoLines = false;
    } else if (!std::strcmp(argv[i], "--utf8")) {
      utf8 = true;
    } else if (!std::strcmp(argv[i], "--kind") && more) {
      kind = argv[++i];
      if (kind != "circles" && kind != "selection") return Usage();
    } else if (!std::strcmp(argv[i], "--dir") && more) {
      dir = argv[++i];
    } else if (!std::strcmp(argv[i], "--keep") && more) {
      keep = argv[++i];
    } else {
      return Usage();
    }
  }
  const bool ownDir = dir.empty();
  if (ownDir) dir = fs::temp_directory_path() / ("t572_bench_" + std::to_string(getpid()));
  std::error_code ec;
  fs::create_directories(dir, ec);

  // The memory of a run that reads nothing: the program itself.
  const fs::path empty = dir / "empty";
  fs::create_directories(empty, ec);
  const RunResult base = Spawn(empty, twoLines);

  std::printf("whole transform, %s, %s, %s; median of %d runs, one process per run\n", kind.c_str(),
              twoLines ? "two lines" : "one line", utf8 ? "UTF-8" : "Shift-JIS", runs);
  std::printf("baseline peak memory of a run without input: %.1f MB\n\n", base.hwmKb / 1024.0);
  if (!keep.empty()) fs::create_directories(keep, ec);
  const bool withFloor = kind == "circles";
  std::printf("%10s %9s %9s %9s %9s %7s %7s %8s %7s %8s %6s  %-16s %-13s %s\n", "entities",
              "input MB", "answer MB", "wall ms", "cpu ms", "ns/ent", "MB/s", "peak MB", "peak/in",
              "floor ms", "xfloor", "answer FNV-1a", "lines changed", "floor differs");

  bool allOk = true;
  double firstNs = 0, lastNs = 0;
  for (const int n : sizes) {
    const fs::path d = dir / fs::path("n").concat(std::to_string(n));
    fs::create_directories(d, ec);
    const fs::path input = d / "input.txt";
    int entities = n;
    long long inBytes = 0;
    {
      const std::string bytes = kind == "circles"
                                    ? ExchangeGen::CircleFile(n, 1, utf8)
                                    : ExchangeGen::SelectionFile(n, entities, 1, utf8);
      inBytes = static_cast<long long>(bytes.size());
      if (!ExchangeGen::WriteFile(input.string(), bytes)) {
        std::fprintf(stderr, "cannot write %s\n", input.c_str());
        return 1;
      }
    }
    std::vector<double> wall, cpu, floorWall;
    long hwm = 0;
    std::uint64_t hash = 0;
    long long outBytes = 0;
    bool ok = true;
    long long floorDiff = -1;
    // The transform and the floor in turn, so that neither always runs on a warmer machine.
    for (int r = 0; r < runs; ++r) {
      for (const bool floor : {r % 2 == 1, r % 2 == 0}) {
        if (floor && !withFloor) continue;
        fs::copy_file(input, d / "JWC_TEMP.TXT", fs::copy_options::overwrite_existing, ec);
        fs::remove(d / "t572.dat", ec);  // every run starts from the dialog's defaults
        const RunResult res = Spawn(d, twoLines, floor);
        if (!res.ok) ok = false;
        if (floor) {
          floorWall.push_back(res.wallMs);
          fs::copy_file(d / "JWC_TEMP.TXT", d / "floor.txt", fs::copy_options::overwrite_existing,
                        ec);
          continue;
        }
        if (r > 0 && res.outHash != hash) ok = false;
        wall.push_back(res.wallMs);
        cpu.push_back(res.cpuMs);
        hwm = std::max(hwm, res.hwmKb);
        hash = res.outHash;
        outBytes = res.outBytes;
        fs::copy_file(d / "JWC_TEMP.TXT", d / "answer.txt", fs::copy_options::overwrite_existing,
                      ec);
      }
    }
    if (withFloor) floorDiff = DifferingNumbers(d / "answer.txt", d / "floor.txt");
    // The last run's answer against the one kept from the previous build.
    std::string changed = "-";
    if (!keep.empty()) {
      fs::copy_file(input, d / "JWC_TEMP.TXT", fs::copy_options::overwrite_existing, ec);
      fs::remove(d / "t572.dat", ec);
      Spawn(d, twoLines);
      const fs::path kept = keep / (kind + (twoLines ? "-two-" : "-one-") +
                                    (utf8 ? "utf8-" : "sjis-") + std::to_string(n) + ".txt");
      if (fs::exists(kept))
        changed = std::to_string(DifferingLines(kept, d / "JWC_TEMP.TXT"));
      else
        changed = "new";
      fs::copy_file(d / "JWC_TEMP.TXT", kept, fs::copy_options::overwrite_existing, ec);
    }
    const double w = Median(wall), c = Median(cpu);
    const double fl = withFloor ? Median(floorWall) : 0;
    const double nsPer = entities > 0 ? w * 1e6 / entities : 0;
    if (n == sizes.front()) firstNs = nsPer;
    lastNs = nsPer;
    const double inMb = inBytes / 1e6;
    std::printf(
        "%10d %9.1f %9.1f %9.1f %9.1f %7.0f %7.1f %8.1f %7.2f %8.1f %6.2f  %016llx %-13s %s%s\n",
        entities, inMb, outBytes / 1e6, w, c, nsPer, inMb / (w / 1e3), hwm / 1024.0,
        hwm * 1024.0 / inBytes, fl, fl > 0 ? w / fl : 0.0, static_cast<unsigned long long>(hash),
        changed.c_str(), withFloor ? std::to_string(floorDiff).c_str() : "-", ok ? "" : "  FAILED");
    allOk = allOk && ok;
    fs::remove_all(d, ec);
  }
  if (sizes.size() > 1 && firstNs > 0)
    std::printf("\ncost per entity, largest size against smallest: %.2fx\n", lastNs / firstNs);
  if (ownDir) fs::remove_all(dir, ec);
  return allOk ? 0 : 1;
}
