#!/usr/bin/env bash
# Profiles the 32-bit x86 code of the shipped t572.exe on Linux: jwhost built with -m32 and
# the x86 toolchain file's floating-point flags has the exe's instruction mix (the same
# compiler, the same library). It runs the two-line transform on generated circles under
# callgrind (instruction counts: reproducible on a busy machine) and, where the kernel
# gives perf a clock, perf record -g (time shares). Its answer must be byte for byte the
# native build's.
#
#   ./scripts/profile-32.sh [N]     # N circles, default 100000; reports in build/profile-32
#
# A machine that runs no 32-bit code cannot run the -m32 build: the native build with
# T572_FORCE_32BIT_PATHS=ON (no 128-bit integer) is profiled in its place, and the -m32
# build's answer is checked under qemu-i386 (too slow and distorted to time).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
./scripts/install-deps.sh --profiling
n=${1:-100000}
out=$ROOT/build/profile-32
mkdir -p "$out"

native=$ROOT/build/bench
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DT572_BENCH=ON >/dev/null
cmake --build "$native" -j "$(nproc)" --target jwhost gen_exchange >/dev/null
flags="-m32 -msse2 -mfpmath=sse -g -fno-omit-frame-pointer"
m32=$ROOT/build/m32
cmake -S . -B "$m32" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DT572_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" >/dev/null
cmake --build "$m32" -j "$(nproc)" --target jwhost >/dev/null

work=$(mktemp -d /tmp/t572-profile.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$native/bench/gen_exchange" "$n" "$work/in.txt" >/dev/null

# run NAME COMMAND...: the transform in a fresh folder; prints the answer's SHA-256.
run() {
  local name=$1
  shift
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  cp "$work/in.txt" "$work/$name/JWC_TEMP.TXT"
  "$@" run "$work/$name" --two --dst 1 >/dev/null
  sha256sum "$work/$name/JWC_TEMP.TXT" | cut -d' ' -f1
}

want=$(run native "$native/tools/jwhost/jwhost")
if "$m32/tools/jwhost/jwhost" --help >/dev/null 2>&1 || [ $? -ne 126 ]; then
  subject=("$m32/tools/jwhost/jwhost")
  echo "profile-32: the -m32 build"
else
  echo "profile-32: NOTE this machine runs no 32-bit code: the -m32 answer is checked under" \
    "qemu-i386, and the native build with T572_FORCE_32BIT_PATHS=ON is profiled"
  got=$(run qemu qemu-i386 "$m32/tools/jwhost/jwhost")
  [ "$got" = "$want" ] || { echo "profile-32: the -m32 answer differs under qemu-i386"; exit 1; }
  forced=$ROOT/build/force32-release
  cmake -S . -B "$forced" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DT572_BENCH=OFF \
    -DT572_FORCE_32BIT_PATHS=ON -DCMAKE_CXX_FLAGS="-g -fno-omit-frame-pointer" >/dev/null
  cmake --build "$forced" -j "$(nproc)" --target jwhost >/dev/null
  subject=("$forced/tools/jwhost/jwhost")
fi
got=$(run subject "${subject[@]}")
if [ "$got" = "$want" ]; then
  echo "profile-32: answer byte-identical to the native build's ($n circles)"
else
  echo "profile-32: the answer DIFFERS from the native build's"
  exit 1
fi

# top FILE: the total and the 25 largest functions of a callgrind_annotate listing.
top() { awk '/PROGRAM TOTALS/ { print } /file:function/ { f = 1; n = 0; next } f && n < 27 { print; n++ }' "$1"; }
run callgrind valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
  "${subject[@]}" >/dev/null 2>&1 || true
callgrind_annotate --inclusive=yes "$out/callgrind.out" >"$out/callgrind-inclusive.txt" 2>/dev/null
callgrind_annotate "$out/callgrind.out" >"$out/callgrind-self.txt" 2>/dev/null
echo "== callgrind: instructions by function, inclusive"
top "$out/callgrind-inclusive.txt"
echo "== callgrind: instructions by function, self"
top "$out/callgrind-self.txt"

if perf stat -e cpu-clock true >/dev/null 2>&1; then
  echo "== perf record -g (cpu-clock), self time, top 25"
  run perf perf record -q -e cpu-clock -g -o "$out/perf.data" "${subject[@]}" >/dev/null 2>&1 || true
  perf report -i "$out/perf.data" --no-children --stdio --sort dso,symbol >"$out/perf.txt" 2>/dev/null
  grep -E '^ +[0-9.]+%' "$out/perf.txt" | awk 'NR <= 25'
  perf report -i "$out/perf.data" --stdio --header-only 2>/dev/null | grep -E '^# time of'
  echo "== perf: by library"
  perf report -i "$out/perf.data" --no-children --stdio --sort dso 2>/dev/null |
    grep -E '^ +[0-9.]+%' | awk 'NR <= 6'
else
  echo "profile-32: perf has no clock event here; the callgrind counts stand alone"
fi
