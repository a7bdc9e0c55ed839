#!/usr/bin/env bash
# The program where users run it: the shipped x86 t572.exe and the x64 build under Wine,
# beside the Linux build (jwhost's headless run of the same dialog logic), in one run on
# the same generated files of circles: two lines, spacing 1, OK pressed as a user would
# (the test driver t572drive.exe, as in tests/wine/test_e2e.py).
#
#   ./scripts/bench-windows.sh                     # 10^5 and 10^6 circles, 3 runs each
#   SIZES=100000 RUNS=1 ./scripts/bench-windows.sh
#
# Each run is timed from the program's start to the end of its Windows process, whose peak
# resident memory (VmHWM) is sampled meanwhile; Linux runs under GNU time. A file of two
# circles is timed the same way and its median subtracted, which takes out Wine's start,
# the driver's and the dialog's waits.
# Prints the medians, x86/x64 and x64/Linux on those net times, the answers' hashes
# (SHA-256, which must be the same for all three builds), then the number-text race
# (bench/number_race) on each build. A machine that runs no 32-bit x86 code says so and
# measures the x64 build and Linux alone.
#
# Timings are only as quiet as the machine: the ratios are of runs taken in turn in one
# run of this script.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
./scripts/install-deps.sh

sizes=${SIZES:-100000,1000000}
runs=${RUNS:-3}
IFS=, read -r -a size_list <<<"$sizes"

# ---- Builds ---------------------------------------------------------------------------------

linux=$ROOT/build/bench
cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DT572_BENCH=ON >/dev/null
cmake --build "$linux" -j "$(nproc)" --target jwhost gen_exchange number_race >/dev/null
JWHOST=$linux/tools/jwhost/jwhost

. scripts/windows-build.sh
builds=(x64)
if windows_can_run_x86; then
  builds=(x86 x64)
else
  echo "bench-windows: NOTE this machine runs no 32-bit x86 code (its kernel's IA-32 emulation" \
    "is off): the shipped x86 t572.exe cannot be measured here; the x64 build and Linux are." \
    "Time the 32-bit paths with -DT572_FORCE_32BIT_PATHS=ON instead (doc/performance.md)."
fi
declare -A EXE DRIVE RACE
for b in "${builds[@]}"; do
  preset=windows
  [ "$b" = x64 ] && preset=windows-x64
  windows_build --preset "$preset" t572 t572drive myfunc || exit 1
  [ "$T572_ARCH" = "$b" ] || { echo "bench-windows: the $preset preset is not the $b build"; exit 1; }
  EXE[$b]=$T572_EXE
  DRIVE[$b]=$T572_DRIVE
  # The number race against the same library, with the flags of that build's toolchain.
  prefix=x86_64-w64-mingw32
  flags=()
  if [ "$b" = x86 ]; then
    prefix=i686-w64-mingw32
    flags=(-msse2 -mfpmath=sse)
  fi
  RACE[$b]=$WIN_BUILD/number_race.exe
  "$prefix-g++-win32" -O2 -std=c++20 "${flags[@]}" -I. bench/number_race.cpp \
    "$WIN_BUILD/util/libmyfunc.a" -static -o "${RACE[$b]}" -luser32
done

# ---- Inputs -----------------------------------------------------------------------------------

WORK=$(mktemp -d /tmp/t572-bench-windows.XXXXXX)
. scripts/wine-env.sh
cleanup() {
  wine_env_stop
  rm -rf "$WORK"
}
trap cleanup EXIT
"$linux/bench/gen_exchange" 2 "$WORK/in-tiny.txt"
for n in "${size_list[@]}"; do "$linux/bench/gen_exchange" "$n" "$WORK/in-$n.txt"; done

wine_env_start >/dev/null || { echo "bench-windows: Wine did not start"; exit 1; }
trap cleanup EXIT
# Wine closes its desktop (explorer.exe) a few seconds after the last Windows program has
# ended, and a program started meanwhile waits about 10 s for the next one: a window kept
# open for the whole run holds the desktop between the runs, as the host's own window
# does for a transform it starts.
wine_run_bg keeper notepad.exe

# ---- Runs -------------------------------------------------------------------------------------

# watch_program DIR OUT T0: finds the process of DIR's t572.exe (the x86 one is not the
# wine64 process started, nor its child) and
# samples its peak resident memory (VmHWM, which only grows) until it ends; writes
# "seconds-since-T0 peak-kB" to OUT.
watch_program() {
  local dir=$1 out=$2 t0=$3 p="" f="" hwm=0 h i
  local tag
  tag=$(basename "$dir")
  for i in $(seq 1 600); do
    # The process whose program name is this folder's t572.exe: the x64 one keeps the
    # path it was started by, the x86 one (a process of its own) has its Windows path.
    f=$(awk -v RS='\0' -v tag="$tag" 'FNR == 1 && $0 ~ ("[/\\\\]" tag "[/\\\\]t572[.]exe$") {
          print FILENAME; exit }' /proc/[0-9]*/cmdline 2>/dev/null) || true
    if [ -n "$f" ]; then
      p=${f#/proc/}
      p=${p%/cmdline}
      break
    fi
    sleep 0.05
  done
  [ -n "$p" ] || return 1
  while [ -e "/proc/$p" ]; do
    h=$(awk '/^State:/ && $2 == "Z" { exit } /^VmHWM:/ { print $2 }' "/proc/$p/status" 2>/dev/null) || true
    [ -n "$h" ] || break  # ended (a zombie has no memory left)
    hwm=$h
    sleep 0.05
  done
  awk -v a="$(date +%s.%N)" -v b="$t0" -v h="$hwm" 'BEGIN { printf "%.3f %d\n", a - b, h }' >"$out"
}

# run_one BUILD SIZE K: one run in a folder of its own; appends "build size secs peak_kb hash".
run_one() {
  local b=$1 n=$2 k=$3
  local dir=$WORK/run-$b-$n-$k
  mkdir -p "$dir"
  cp "$WORK/in-$n.txt" "$dir/JWC_TEMP.TXT"
  if [ "$b" = linux ]; then
    /usr/bin/time -f '%e %M' -o "$dir.time" "$JWHOST" run "$dir" --two --dst 1 >/dev/null
  else
    cp "${EXE[$b]}" "$dir/t572.exe"
    local prog t0
    t0=$(date +%s.%N)
    pushd "$dir" >/dev/null
    wine_run_bg prog "$dir/t572.exe"
    popd >/dev/null
    watch_program "$dir" "$dir.time" "$t0" &
    local watcher=$!
    wine_run 900 "${DRIVE[$b]}" wait-dialog 60 click RadioButton2 settext Edit2 1 \
      key ENTER wait-gone 800 >"$dir.drive" 2>&1 || true
    wine_wait_pid "$prog" 120 || { echo "bench-windows: the $b run on $n did not end well" >&2; return 1; }
    wait "$watcher" || { echo "bench-windows: the $b run on $n was not seen" >&2; return 1; }
  fi
  local hash
  hash=$(sha256sum "$dir/JWC_TEMP.TXT" | cut -c1-16)
  cmp -s "$dir/JWC_TEMP.TXT" "$WORK/in-$n.txt" && hash="unchanged"
  echo "$b $n $(cat "$dir.time") $hash" >>"$WORK/results"
  rm -rf "$dir"
}

all=(linux "${builds[@]}")
echo "bench-windows: ${runs} runs of two circles and ${sizes} circles on: ${all[*]}"
for k in $(seq 1 "$runs"); do
  for n in tiny "${size_list[@]}"; do
    for b in "${all[@]}"; do run_one "$b" "$n" "$k"; done
  done
done

# ---- Report -----------------------------------------------------------------------------------

echo
echo "== machine"
echo "cpus: $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')," \
  "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
for n in "${size_list[@]}"; do echo "$n $(stat -c %s "$WORK/in-$n.txt")"; done >"$WORK/inputs"
awk -v runs="$runs" -v can86="$([ "${builds[0]}" = x86 ] && echo 1 || echo 0)" '
  function median(key,   n, i, j, t, a) {
    n = split(times[key], a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  FNR == NR { input[$1] = $2; next }
  {
    key = $1 " " $2
    times[key] = times[key] " " $3
    if ($4 > peak[key]) peak[key] = $4
    if (hash[key] == "") hash[key] = $5
    else if (hash[key] != $5) hash[key] = "VARIES"
    if (!($2 in seen)) { seen[$2] = 1; if ($2 != "tiny") order[++ns] = $2 }
  }
  END {
    split("linux x64 x86", bl, " ")
    printf "%-6s %9s %9s %9s %9s %10s %8s  %s\n", "build", "circles", "input MB", "wall s",
      "net s", "peak MB", "xinput", "answer SHA-256"
    for (b = 1; b <= 3; b++) {
      if (!((bl[b] " tiny") in times)) continue
      base[bl[b]] = median(bl[b] " tiny")
      printf "%-6s %9s %9s %9.2f %9s %10.1f %8s  %s\n", bl[b], "2", "-", base[bl[b]], "-",
        peak[bl[b] " tiny"] / 1024, "-", hash[bl[b] " tiny"]
      for (s = 1; s <= ns; s++) {
        key = bl[b] " " order[s]
        net[key] = median(key) - base[bl[b]]
        printf "%-6s %9d %9.1f %9.2f %9.2f %10.1f %8.2f  %s\n", bl[b], order[s],
          input[order[s]] / 1e6, median(key), net[key], peak[key] / 1024,
          peak[key] * 1024 / input[order[s]], hash[key]
      }
    }
    print ""
    bad = 0
    for (s = 1; s <= ns; s++) {
      n = order[s]
      same = hash["x64 " n] == hash["linux " n] && (!can86 || hash["x86 " n] == hash["x64 " n]) &&
        hash["linux " n] != "VARIES" && hash["linux " n] != "unchanged"
      printf "%d circles: answers %s", n, same ? "byte-identical on every build" : "DIFFER"
      if (!same) bad = 1
      if (can86) printf "; x86/x64 %.2f (target <= 1.2) %s", net["x86 " n] / net["x64 " n],
        net["x86 " n] / net["x64 " n] <= 1.2 ? "met" : "missed"
      printf "; x64/Linux %.2f (target <= 1.3) %s\n", net["x64 " n] / net["linux " n],
        net["x64 " n] / net["linux " n] <= 1.3 ? "met" : "missed"
      for (b = 1; b <= 3; b++) {
        if (bl[b] == "linux" || !((bl[b] " " n) in peak)) continue
        r = peak[bl[b] " " n] * 1024 / input[n]
        printf "  %s peak memory %.2f x the input (target <= 3) %s\n", bl[b], r, r <= 3 ? "met" : "missed"
      }
    }
    if (!can86) print "x86: not measured, this machine runs no 32-bit x86 code"
    exit bad
  }' "$WORK/inputs" "$WORK/results" || status=1

echo "runs (build, circles, seconds, peak kB, answer):"
sed 's/^/  /' "$WORK/results"

echo
echo "== number texts (bench/number_race: the same numbers, results compared bit for bit)"
echo "-- linux"
"$linux/bench/number_race" || status=1
for b in "${builds[@]}"; do
  echo "-- $b (under Wine)"
  wine_run 300 "${RACE[$b]}" | tr -d '\r' || status=1
done
exit "${status:-0}"
