#!/usr/bin/env bash
# Builds Release and runs every benchmark: the whole transform on 10^4, 10^5 and 10^6
# selected circles through the headless dialog (one process per run), in turn with the floor
# (bench/floor.h: the same x87 cuts, each distinct turn once, with from_chars, to_chars and a
# streamed output) on the same files, the transform's time over the floor's and the cost per
# entity of 10^6 over 10^4, then the reader, writer and number-text benchmarks and the
# number texts against the standard library (bench/number_race); ends with the targets,
# met or missed. The Windows builds under Wine: scripts/bench-windows.sh. Each answer is kept in build/bench/answers, and the next run
# counts the lines in which its answer differs from the kept one (the previous build's).
#
#   ./scripts/bench.sh            # about five minutes
#   RUNS=3 ./scripts/bench.sh     # fewer runs per size
#
#   ./scripts/bench.sh --against [REV]
#       only the regression check: builds commit REV (git archive) in build/bench-base and
#       this tree in build/bench, runs jwhost's headless transform of both on the same
#       files (two lines, spacing 1), alternating base and this tree, and prints the median
#       times, their ratio and whether the answers are the same bytes. REV by default: the
#       last commit that changed the library (util/, gaibu/, app/ but its Windows view),
#       or, when the tree holds
#       no library change of its own, the commit before that one, so that the latest change
#       is measured. SIZES (default 1000000) and RUNS (default 5) as above.
#
# Timings are only as quiet as the machine: run it when nothing else is compiling.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

if [ "${1:-}" = --against ]; then
  library=(util gaibu app ':!app/win32')  # what the headless transform runs
  rev=${2:-}
  if [ -z "$rev" ]; then
    rev=$(git log -1 --format=%H -- "${library[@]}")
    git diff --quiet HEAD -- "${library[@]}" && rev=$(git rev-parse "$rev^")
  fi
  rev=$(git rev-parse --verify "$rev^{commit}")
  runs=${RUNS:-5}
  read -r -a sizes <<<"${SIZES:-1000000}"
  base=build/bench-base
  echo "== this tree ($(git describe --always --dirty)) against $(git log -1 --format='%h %s' "$rev")"
  if [ "$(cat "$base/rev" 2>/dev/null)" != "$rev" ]; then
    rm -rf "$base"
    mkdir -p "$base/src"
    git archive "$rev" | tar -x -C "$base/src"
  fi
  cmake -S "$base/src" -B "$base/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$base/build" -j "$(nproc)" --target jwhost >/dev/null
  echo "$rev" >"$base/rev"
  cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DT572_BENCH=ON >/dev/null
  cmake --build build/bench -j "$(nproc)" --target jwhost gen_exchange >/dev/null
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  declare -A exe=([base]=$base/build/tools/jwhost/jwhost [this]=build/bench/tools/jwhost/jwhost)
  # one WHO N K: one headless run on a fresh copy of the input; its seconds go to a list.
  one() {
    local dir=$out/run-$1
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$out/in-$2.txt" "$dir/JWC_TEMP.TXT"
    local t0 t1
    t0=$(date +%s.%N)
    "${exe[$1]}" run "$dir" --two --dst 1 >/dev/null
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }' >>"$out/times-$1-$2"
    sha256sum <"$dir/JWC_TEMP.TXT" | cut -c1-16 >"$out/hash-$1-$2"
  }
  median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  printf '%10s %10s %10s %12s  %s
' circles "base s" "this s" "this/base" answers
  for n in "${sizes[@]}"; do
    build/bench/bench/gen_exchange "$n" "$out/in-$n.txt" >/dev/null
    for k in $(seq 1 "$runs"); do
      # Alternating which goes first, so that neither always runs on a warmer machine.
      if [ $((k % 2)) = 1 ]; then one base "$n"; one this "$n"; else one this "$n"; one base "$n"; fi
    done
    b=$(median "$out/times-base-$n")
    t=$(median "$out/times-this-$n")
    same=different
    cmp -s "$out/hash-base-$n" "$out/hash-this-$n" && same=same
    awk -v n="$n" -v b="$b" -v t="$t" -v s="$same" \
      'BEGIN { printf "%10d %10.3f %10.3f %11.3fx  %s\n", n, b, t, t / b, s }'
  done
  echo "(median of $runs runs each, alternating; load $(cut -d' ' -f1-3 /proc/loadavg))"
  exit 0
fi

build=build/bench
runs=${RUNS:-5}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DT572_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" \
  --target bench_transform bench_reader bench_writer bench_numbers number_race gen_exchange \
  >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "== machine"
echo "cpus: $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "memory: $(awk '/MemTotal/ {printf "%.1f GB", $2 / 1048576}' /proc/meminfo)," \
  "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

echo "== whole transform"
keep=(--keep "$build/answers")
"$build/bench/bench_transform" --sizes 10000,100000,1000000 --runs "$runs" "${keep[@]}" |
  tee "$out/transform"
echo
"$build/bench/bench_transform" --sizes 1000000 --runs 1 --one-line "${keep[@]}" | tail -n +5
"$build/bench/bench_transform" --sizes 100000 --runs 1 --kind selection --utf8 "${keep[@]}" |
  tail -n +5
echo

gbench=(--benchmark_counters_tabular=true --benchmark_min_time=0.5)
echo "== reader"
"$build/bench/bench_reader" "${gbench[@]}" 2>/dev/null | tee "$out/reader"
echo "== writer"
"$build/bench/bench_writer" "${gbench[@]}" 2>/dev/null
echo "== number texts"
"$build/bench/bench_numbers" "${gbench[@]}" 2>/dev/null
echo "== number texts against std::from_chars and std::to_chars (same numbers, same results)"
"$build/bench/number_race" | tee "$out/race"
echo

echo "== targets"
# bench_transform columns: entities, input MB, answer MB, wall ms, cpu ms, ns/entity, MB/s,
# peak MB, peak/input, floor ms, times the floor, hash, lines changed, floor's numbers differing.
awk '
  $1 == 10000 { small = $6 }
  $1 == 1000000 { big = $6; wall = $4; ratio = $9; floor = $11; differ = $14 }
  function verdict(ok) { return ok ? "met" : "missed" }
  END {
    printf "cost per entity, 10^6 against 10^4: %.2fx (target <= 1.2x)  %s\n", big / small,
      verdict(big / small <= 1.2)
    printf "two lines on 10^6 circles: %.0f ms (target <= 1000 ms)  %s\n", wall,
      verdict(wall <= 1000)
    printf "two lines on 10^6 circles against the floor: %.2fx (target <= 1.2x)  %s\n", floor,
      verdict(floor <= 1.2)
    printf "the floor'"'"'s numbers, cut to 15 digits, against the answer: %s differ (target 0)  %s\n",
      differ, verdict(differ == "0")
    printf "peak memory on 10^6 circles: %.2fx the input (target <= 2.5x)  %s\n", ratio,
      verdict(ratio <= 2.5)
  }' "$out/transform"
awk '$1 == "read" {
    printf "reading numbers against std::from_chars: %.2fx (target <= 1x)  %s\n", $9,
      ($9 <= 1) ? "met" : "missed"
  }' "$out/race"
# Google Benchmark gives bytes per second in units of 2^20.
awk '/^BM_ReadCircles\/real_time/ {
    for (i = NF; i >= 1; i--) if ($i ~ /M\/s$/ && i < NF) v = $i
    sub(/M\/s$/, "", v)
    mb = v * 1048576 / 1e6
    printf "reader on circle lines: %.0f MB/s (target >= 100 MB/s)  %s\n", mb,
      (mb >= 100) ? "met" : "missed"
  }' "$out/reader"
