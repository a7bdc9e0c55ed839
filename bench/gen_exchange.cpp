// gen_exchange: writes a generated exchange file, for benchmarks and for trying a
// transform on a large selection.
//
//   gen_exchange [--kind circles|mixed|selection] [--seed S] [--utf8] N FILE
//
// The same arguments always give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/exchange_gen.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: gen_exchange [--kind circles|mixed|selection] [--seed S] [--utf8] N FILE\n"
               "  circles    a host header and N circle lines\n"
               "  mixed      about N entities of every common kind, attribute changes between\n"
               "  selection  about N entities to join: circles, arcs and ellipses, points with\n"
               "             indicated points, lines and texts, attribute changes between\n"
               "  --utf8     UTF-8 with a byte-order mark instead of Shift-JIS\n");
  // 2 marks bad arguments; main returns 1 when the file cannot be written.
  return 2;
}

// out changes only on success. Empty text, trailing characters and negative numbers are refused;
// on overflow strtoll returns the largest long long, which exceeds both limits used here.
bool ParseCount(const char* s, long long max, long long& out) {
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s || *end != '\0' || v < 0 || v > max) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kind = "circles";
  long long seed = 1;
  bool utf8 = false;
  int i = 1;
  // Options end at the first argument without two dashes, so they must precede N; --utf8 after
  // FILE leaves three arguments and gives the usage text.
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    // With no value after it, --kind fails this test and falls through to Usage.
    if (!std::strcmp(argv[i], "--kind") && i + 1 < argc) {
      kind = argv[++i];
    } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
      // The limit is the largest unsigned 32-bit value, so the later cast loses nothing.
      if (!ParseCount(argv[++i], 0xFFFFFFFFll, seed)) return Usage();
    } else if (!std::strcmp(argv[i], "--utf8")) {
      utf8 = true;
    } else {
      return Usage();
    }
  }
  long long n = 0;
  if (argc - i != 2 || !ParseCount(argv[i], 100'000'000, n)) return Usage();
  const char* path = argv[i + 1];

  const auto s = static_cast<std::uint32_t>(seed);
  // Starts as n because CircleFile reports no count; the other two overwrite it with the exact
  // number, which can exceed n by part of a round.
  int entities = static_cast<int>(n);
  std::string bytes;
  if (kind == "circles")
    bytes = ExchangeGen::CircleFile(entities, s, utf8);
  else if (kind == "mixed")
    bytes = ExchangeGen::MixedFile(static_cast<int>(n), entities, s, utf8);
  else if (kind == "selection")
    bytes = ExchangeGen::SelectionFile(static_cast<int>(n), entities, s, utf8);
  else
    return Usage();

  if (!ExchangeGen::WriteFile(path, bytes)) {
    std::fprintf(stderr, "gen_exchange: cannot write %s\n", path);
    return 1;
  }
  std::printf("%s: %d entities, %zu bytes\n", path, entities, bytes.size());
  return 0;
}
