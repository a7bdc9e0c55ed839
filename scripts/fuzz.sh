#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time, starting from its seed corpus. Fails on any crash,
# leak, sanitizer report or failed check.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true

build=${T572_FUZZ_BUILD:-$root/build/fuzz}
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DT572_FUZZ=ON -DBUILD_TESTING=OFF -DT572_BENCH=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets <"$build/fuzz/targets.txt"  # written by the configure
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# The targets write every input to a file; their scratch folders go when the run ends.
T572_FUZZ_SCRATCH=$(mktemp -d /dev/shm/t572fuzz-run.XXXXXX 2>/dev/null || mktemp -d)
export T572_FUZZ_SCRATCH
trap 'rm -rf "$T572_FUZZ_SCRATCH"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for t in "${targets[@]}"; do
  seeds="$root/fuzz/corpus/$t"
  work="$build/corpus/$t"       # grows while fuzzing; the committed seeds stay as they are
  artifacts="$build/artifacts/$t/"
  mkdir -p "$work" "$artifacts"
  dirs=("$work")
  [ -d "$seeds" ] && dirs+=("$seeds")
  echo "== $t: ${seconds}s"
  if ! (cd "$build" && "$build/fuzz/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts" -print_final_stats=1 "${dirs[@]}" >"$build/$t.log" 2>&1); then
    echo "FAILED: $t (log: $build/$t.log, inputs: $artifacts)"
    tail -n 40 "$build/$t.log"
    status=1
  else
    grep -E '^(stat::number_of_executed_units|Done)' "$build/$t.log" || true
  fi
done
exit $status
