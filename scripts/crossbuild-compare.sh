#!/usr/bin/env bash
# The Windows and Linux builds compute the same answers: random exchange files (circles; a
# selection of circles, arcs and tilted ellipses, points with indicated points, lines and
# texts; Shift-JIS and UTF-8; one and two lines) go through t572.exe under Wine, confirmed
# with OK as a user does, and through jwhost's headless run of the same dialog; the two
# answers must be the same bytes. One large file (10^5 entities) is among them.
#
# Environment (all optional):
#   T572_WINDOWS_BUILD  folder of an existing Windows build (skips the preset build)
#   T572_NATIVE_BUILD   folder of an existing native build with jwhost and gen_exchange
#   T572_CROSS_SEED     seed of the first file (default: random, printed)
#   T572_CROSS_SIZE     entities of the small files (default 5000)
#   T572_CROSS_LARGE    entities of the large file (default 100000; 0 skips it)
#   T572_CROSS_KEEP     1: keep the work folder for inspection
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

SEED=${T572_CROSS_SEED:-$((RANDOM * 32768 + RANDOM))}
SMALL=${T572_CROSS_SIZE:-5000}
LARGE=${T572_CROSS_LARGE:-100000}

# ---- Build ------------------------------------------------------------------------------

./scripts/install-deps.sh || exit 1
. scripts/windows-build.sh
windows_build --to-run || { echo "crossbuild: Windows build failed"; exit 1; }
if [ -n "${T572_NATIVE_BUILD:-}" ]; then
  NATIVE=$T572_NATIVE_BUILD
else
  NATIVE=$ROOT/build/native
  { cmake --preset native >/dev/null && cmake --build --preset native -j "$(nproc)" \
      --target jwhost gen_exchange >/dev/null; } || { echo "crossbuild: native build failed"; exit 1; }
fi
EXE=$T572_EXE
DRIVE=$T572_DRIVE
JWHOST=$NATIVE/tools/jwhost/jwhost
GEN=$NATIVE/bench/gen_exchange
for f in "$EXE" "$DRIVE" "$JWHOST" "$GEN"; do
  [ -f "$f" ] || { echo "crossbuild: missing $f"; exit 1; }
done

# ---- Wine session -------------------------------------------------------------------------

. "$ROOT/scripts/wine-env.sh"
WORK=$(mktemp -d /tmp/t572-cross.XXXXXX)
PID=""
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  wine_env_stop
  if [ "${T572_CROSS_KEEP:-0}" = 1 ]; then echo "work folder kept: $WORK"; else rm -rf "$WORK"; fi
}
echo "crossbuild: starting Wine"
wine_env_start || { echo "crossbuild: Wine did not start"; exit 1; }
trap cleanup EXIT

# ---- Cases ----------------------------------------------------------------------------------

PASS=0
FAIL=0

# compare NAME KIND N SEED ENCODING LINES SPACING
compare() {
  local name=$1 kind=$2 n=$3 seed=$4 enc=$5 lines=$6 dst=$7
  local dir=$WORK/$name input=$WORK/$name.txt
  local utf8=() typ=0 how=--one
  [ "$enc" = utf8 ] && utf8=(--utf8)
  [ "$lines" = 2 ] && { typ=1; how=--two; }
  "$GEN" --kind "$kind" --seed "$seed" "${utf8[@]}" "$n" "$input" >/dev/null || {
    echo "  FAIL  $name: cannot generate"; FAIL=$((FAIL + 1)); return; }

  # The shipped program, as the host starts it, with its settings file beside it.
  mkdir -p "$dir"
  cp "$EXE" "$dir/t572.exe"
  cp "$input" "$dir/JWC_TEMP.TXT"
  printf '\xef\xbb\xbf10\r\n20\r\n0\r\n0\r\n0\r\n%s\r\n%s\r\n' "$typ" "$dst" >"$dir/t572.dat"
  pushd "$dir" >/dev/null || return
  wine_run_bg PID "$dir/t572.exe"
  popd >/dev/null || return
  local rc=0
  wine_run 400 "$DRIVE" wait-dialog 60 click Button1 wait-gone 300 >>"$WORK/drive.log" 2>&1 || rc=$?
  wine_wait_pid "$PID" 300 || rc=$?
  PID=""

  # The Linux build on the same input and values.
  local host=$WORK/$name-host
  mkdir -p "$host"
  "$JWHOST" run "$host" --input "$input" --col 0 --ltp 0 --wid 0 "$how" --dst "$dst" \
    >>"$WORK/jwhost.log" 2>&1 || rc=$?

  local joins
  joins=$(tr -d '\r' <"$host/JWC_TEMP.TXT" 2>/dev/null | grep -cE '^-?[0-9]' || true)
  if [ "$rc" = 0 ] && [ "$joins" -gt 0 ] && cmp -s "$dir/JWC_TEMP.TXT" "$host/JWC_TEMP.TXT"; then
    echo "  ok    $name ($kind, $n entities, seed $seed, $enc, $lines line(s)): $joins lines alike"
    PASS=$((PASS + 1))
  else
    echo "  FAIL  $name ($kind, $n entities, seed $seed, $enc, $lines line(s)): status $rc," \
      "$joins lines from jwhost"
    diff <(tr -d '\r' <"$dir/JWC_TEMP.TXT") <(tr -d '\r' <"$host/JWC_TEMP.TXT") | head -6
    FAIL=$((FAIL + 1))
  fi
  rm -f "$input"
}

echo "crossbuild: first seed $SEED"
compare circles-sjis-two circles "$SMALL" "$SEED" sjis 2 1
compare circles-utf8-one circles "$SMALL" $((SEED + 1)) utf8 1 1
compare selection-sjis-one selection "$SMALL" $((SEED + 2)) sjis 1 1
compare selection-utf8-two selection "$SMALL" $((SEED + 3)) utf8 2 0.35
if [ "$LARGE" -gt 0 ]; then
  compare large-selection-sjis-two selection "$LARGE" $((SEED + 4)) sjis 2 2.5
fi

echo "crossbuild: $PASS passed, $FAIL failed"
[ "$FAIL" -eq 0 ]
