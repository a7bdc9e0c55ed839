#!/usr/bin/env bash
# Drawings per second of jwhost play over many drawings: the corpus drawings
# (../shared/corpus/jww/) copied to a few hundred, the example transform (the native build
# of examples/transform/recolour.cpp, run by --exec beside its batch file) with a range
# around everything, played with -j 1 and with -j 2 into two folders.
#
#   ./scripts/bench-drawings.sh            # 300 drawings
#   COPIES=100 ./scripts/bench-drawings.sh
#
# Prints the machine's conditions (processors, load before and after, memory, commit), the
# seconds and drawings per second of each run, the summary line of each, and whether the
# two runs wrote the same files. Not part of the test run. Of the two corpus drawings the
# example redraws one (6 entities erased, 6 added) and refuses the other, which holds block
# insertions (it answers with an error, and the drawing after is the drawing): both cost
# the whole loop, the .jww read, written to the exchange file, the transform run and the
# .jww written and read back.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
CORPUS=$ROOT/../shared/corpus/jww
copies=${COPIES:-300}

ls "$CORPUS"/*.jww >/dev/null 2>&1 || { echo "bench-drawings: no drawings in $CORPUS" >&2; exit 1; }
./scripts/install-deps.sh --native

build=$ROOT/build/bench-drawings
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DT572_BENCH=OFF >/dev/null
cmake --build "$build" -j 2 --target jwhost jwhost_recolour >/dev/null
JWHOST=$build/tools/jwhost/jwhost

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-drawings.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/drawings"
cp examples/transform/recolour.bat "$work/run/"
cp "$build/tools/jwhost/jwhost_recolour" "$work/run/recolour"
drawings=("$CORPUS"/*.jww)
n=0
while [ "$n" -lt "$copies" ]; do
  for d in "${drawings[@]}"; do
    [ "$n" -lt "$copies" ] || break
    cp "$d" "$work/drawings/$(printf '%04d' "$n")-$(basename "$d")"
    n=$((n + 1))
  done
done

echo "machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')," \
  "$(awk '/MemTotal/ {printf "%.1f GB", $2 / 1048576}' /proc/meminfo), $(uname -sr)"
echo "commit: $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . 2>/dev/null || echo ' (with changes)');" \
  "$(date -u '+%Y-%m-%d %H:%M UTC')"
echo "drawings: $copies copies of $(cd "$CORPUS" && ls ./*.jww | sed 's|^\./||' | tr '\n' ' ')"
for jobs in 1 2; do
  echo "load before -j $jobs: $(cut -d' ' -f1-3 /proc/loadavg)"
  start=$(date +%s.%N)
  set +e
  "$JWHOST" play --bat "$work/run/recolour.bat" "$work/drawings" --out-dir "$work/out$jobs" \
    -j "$jobs" --range -1e6,-1e6,1e6,1e6 --exec "$work/run/recolour" >"$work/said$jobs.txt" 2>&1
  rc=$?
  set -e
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v n="$copies" -v j="$jobs" -v rc="$rc" \
    'BEGIN { printf "-j %d: %.2f s, %.1f drawings per second (exit status %d)\n", j, e - s, n / (e - s), rc }'
  grep '^summary:' "$work/said$jobs.txt" | sed 's/; the drawings after in .*//'
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
if diff -r "$work/out1" "$work/out2" >/dev/null; then
  echo "-j 1 and -j 2 wrote the same files"
else
  echo "-j 1 and -j 2 wrote different files" >&2
  exit 1
fi
