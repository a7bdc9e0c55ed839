#!/usr/bin/env bash
# The installed library package, as a transform author uses it (the CTest test
# installed_package): installs the transform library of the build folder BUILD to a
# temporary prefix, builds examples/transform and examples/template against the installed
# package alone, runs them on exchange files and checks their answers.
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

# The template, as an author starts from it: built against the package alone without a
# warning, its program beside its batch file in the ready folder; on two lines of the
# current group (1:50), or in paper units, a tick 2 mm on paper across the middle of each.
cmake -S "$root/examples/template" -B "$work/template" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/template" -j "$jobs" >/dev/null
ready=$work/template/ready/mytransform
[[ "$(ls "$ready" | tr '\n' ' ')" == "mytransform mytransform.bat " ]] ||
  fail "the ready folder holds: $(ls "$ready" | tr '\n' ' ')"
cmp -s "$ready/mytransform.bat" "$root/examples/template/mytransform.bat" ||
  fail "the ready folder's batch file is not the template's"
hs="hs 50 200 50 50 50 50 50 50 50 50 50 50 50 50 50 50"
# (input lines, the answer's entity and message lines), | for a line break.
cases=(
  "hq|$hs|lg0|ly0|0 0 1000 0|0 0 0 500" "500 -50 500 50|50 250 -50 250|h#mytransform: 2 ticks"
  "hq|$hs|bz|lg0|ly0|0 0 20 0|0 0 0 10" "bz|10 -1 10 1|1 5 -1 5|h#mytransform: 2 ticks"
)
for ((k = 0; k < ${#cases[@]}; k += 2)); do
  tr '|' '\n' <<<"${cases[k]}" | sed 's/$/\r/' >"$ready/JWC_TEMP.TXT"
  "$ready/mytransform" || fail "the template ended with $?"
  got=$(tr -d '\r' <"$ready/JWC_TEMP.TXT" | grep -vE '^(lg|ly|lc)' | paste -sd '|')
  [[ "$got" == "${cases[k + 1]}" ]] || fail "the template answered '$got', not '${cases[k + 1]}'"
done
echo "test-install: installed package builds the example transform and the template; their answers check out"
