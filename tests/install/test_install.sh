#!/usr/bin/env bash
# The installed library package, as a transform author uses it (the CTest test
# installed_package): installs the transform library of the build folder BUILD to a
# temporary prefix, builds examples/transform against the installed package alone, runs it
# on an example exchange file and checks its answer.
#   tests/install/test_install.sh BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)

cmake --install "$build" --prefix "$work/prefix" --component t572_dev >/dev/null

headers=(util/MyFunc.h util/platform.h gaibu/JwwGaibu.h)
for f in "${headers[@]}"; do
  [[ -f "$work/prefix/include/$f" ]] || { echo "not installed: $f" >&2; exit 1; }
done

# The installed headers are the whole surface: each compiles on its own from the prefix,
# what they declare can be used (the command buffer walked with begin and end), and none
# takes a name away from the file that includes it (a DeleteFile macro of <windows.h>).
cxx=${CXX:-c++}
for f in "${headers[@]}"; do
  printf '#include "%s"\n' "$f" | "$cxx" -std=c++20 -fsyntax-only -I"$work/prefix/include" -x c++ - ||
    { echo "test-install: $f does not compile on its own" >&2; exit 1; }
done
cat >"$work/surface.cpp" <<'EOF'
#define DeleteFile DeleteFileW
#include "util/platform.h"
#ifndef DeleteFile
#error "util/platform.h took the includer's DeleteFile macro away"
#endif
#include <iterator>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"

static_assert(std::random_access_iterator<JwwGaibu::TMemLines::const_iterator>);
std::vector<std::u16string> Lines(const JwwGaibu::TJGdata& g) {
  return {g.t_Mem.begin(), g.t_Mem.end()};
}
EOF
"$cxx" -std=c++20 -fsyntax-only -I"$work/prefix/include" "$work/surface.cpp" ||
  { echo "test-install: the installed headers cannot be used as declared" >&2; exit 1; }

# Only the prefix is visible to the example: no source tree, no package registry.
cmake -S "$root/examples/transform" -B "$work/example" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$work/example" -j "$jobs" >/dev/null

input="$root/examples/ellipse_two_lines.txt"
cp "$input" "$work/example/JWC_TEMP.TXT"
"$work/example/recolour"
answer="$work/example/JWC_TEMP.TXT"

# Entity lines: circles, arcs, points and lines (four numbers), CR LF stripped.
entities() { tr -d '\r' <"$1" | grep -E '^(ci|pt) |^-?[0-9.]+ -?[0-9.]+ -?[0-9.]+ -?[0-9.]+$' || true; }
fail() { echo "test-install: $*" >&2; exit 1; }

[[ -n "$(entities "$input")" ]] || fail "the example file holds no entity"
diff <(entities "$input") <(entities "$answer") >/dev/null ||
  fail "the answer does not repeat the selection in order"
# The host's current layer group and layer are the first "lg" and "ly" lines it passed.
lg=$(tr -d '\r' <"$input" | grep -m1 -oE '^lg[0-9A-F]\b' || true)
ly=$(tr -d '\r' <"$input" | grep -m1 -oE '^ly[0-9A-F]\b' || true)
body=$(tr -d '\r' <"$answer")
[[ "$(grep -E '^lg' <<<"$body" | sort -u)" == "$lg" ]] || fail "layer group is not $lg"
[[ "$(grep -E '^ly' <<<"$body" | sort -u)" == "$ly" ]] || fail "layer is not $ly"
[[ "$(grep -E '^lc' <<<"$body" | sort -u)" == "lc6" ]] || fail "colour is not 6"
echo "test-install: installed package builds the example transform; its answer checks out"
