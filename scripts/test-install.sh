#!/usr/bin/env bash
# Installs the transform library to a temporary prefix, builds examples/transform against
# the installed package alone, runs it on an example exchange file and checks its answer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)

cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DT572_BENCH=OFF -DT572_INSTALL=ON >/dev/null
cmake --build "$work/build" -j "$jobs" --target myfunc jwwgaibu >/dev/null
cmake --install "$work/build" --prefix "$work/prefix" --component t572_dev >/dev/null

for f in include/util/MyFunc.h include/util/platform.h include/gaibu/JwwGaibu.h; do
  [[ -f "$work/prefix/$f" ]] || { echo "not installed: $f" >&2; exit 1; }
done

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
