#!/usr/bin/env bash
# The main job: builds t572.exe and runs it under Wine on an example drawing, exactly as
# Jw_cad would start it (JWC_TEMP.TXT beside the program, no arguments), then shows the
# answer and draws the drawing before and after as SVG.
#
#   scripts/run-example.sh [EXAMPLE]      EXAMPLE: a file of examples/ (default three_circles.txt)
#
# With $DISPLAY set the dialog opens on your screen and waits for you; otherwise it runs on
# a virtual display and OK is pressed for you. Results go to build/example/.
# T572_WINDOWS_BUILD / T572_JWHOST: use existing builds instead of the presets.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

example=${1:-three_circles.txt}
[ -f "$example" ] || example=examples/$example
[ -f "$example" ] || { echo "run-example: no example $1 (see examples/)" >&2; exit 2; }
example=$(cd "$(dirname "$example")" && pwd)/$(basename "$example")

./scripts/install-deps.sh
echo "== Building t572.exe (MinGW-w64 cross-build)"
. scripts/windows-build.sh
windows_build --to-run
JWHOST=${T572_JWHOST:-}
if [ -z "$JWHOST" ] && [ -f tools/jwhost/CMakeLists.txt ] && grep -q add_executable tools/jwhost/CMakeLists.txt; then
  echo "== Building jwhost (the host stand-in, for drawing the result)"
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$(nproc)" --target jwhost >/dev/null
  JWHOST=$ROOT/build/native/tools/jwhost/jwhost
fi

out=$ROOT/build/example
rm -rf "$out"
mkdir -p "$out"
cp "$T572_EXE" "$out/t572.exe"
cp "$example" "$out/JWC_TEMP.TXT"
cp "$example" "$out/before.txt"

. scripts/wine-env.sh
PID=""
cleanup() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then kill "$PID" 2>/dev/null; fi
  wine_env_stop
}
if [ -n "${DISPLAY:-}" ]; then
  echo "== Starting Wine on your display $DISPLAY"
  wine_env_start --own-display
else
  echo "== Starting Wine on a virtual display"
  wine_env_start
fi
trap cleanup EXIT

echo "== Running t572.exe on $(basename "$example")"
pushd "$out" >/dev/null
wine_run_bg PID "$out/t572.exe"
popd >/dev/null
if [ -n "${DISPLAY:-}" ] && [ -z "${WINE_ENV_XVFB_PID:-}" ]; then
  echo "   The dialog is open: choose the values and press OK (or Cancel). Waiting up to 10 minutes."
  wine_wait_pid "$PID" 600 && rc=0 || rc=$?
else
  wine_run 300 "$T572_DRIVE" wait-dialog 120 dump click Button1 wait-gone 60 |
    tr -d '\r' | grep -E '^(control LabelM|clicked|dialog gone)' | sed 's/^/   /' || true
  wine_wait_pid "$PID" 120 && rc=0 || rc=$?
fi
PID=""
[ "$rc" = 0 ] || { echo "run-example: t572.exe ended with $rc" >&2; exit 1; }

if cmp -s "$out/before.txt" "$out/JWC_TEMP.TXT"; then
  echo "== The dialog was cancelled: JWC_TEMP.TXT is as the host wrote it."
else
  cp "$out/JWC_TEMP.TXT" "$out/answer.txt"
  echo "== The answer (build/example/answer.txt), as Jw_cad would read it:"
  if head -c 3 "$out/answer.txt" | grep -q $'\xef\xbb\xbf'; then
    tr -d '\r' <"$out/answer.txt" | sed '1s/^\xef\xbb\xbf//; s/^/   /'
  else
    iconv -f CP932 -t UTF-8 "$out/answer.txt" | tr -d '\r' | sed 's/^/   /'
  fi
fi
[ -f "$out/t572.dat" ] && echo "   settings saved beside the program: build/example/t572.dat"

if [ -n "$JWHOST" ] && [ -x "$JWHOST" ]; then
  "$JWHOST" render "$out/before.txt" -o "$out/before.svg" --title "before: $(basename "$example")"
  if [ -f "$out/answer.txt" ]; then
    "$JWHOST" render "$out/before.txt" "$out/answer.txt" -o "$out/after.svg" \
      --title "after: $(basename "$example") with the lines of t572"
  fi
  echo "== Drawings: build/example/before.svg$([ -f "$out/after.svg" ] && echo ", build/example/after.svg")"
else
  echo "== jwhost is not available, so no drawings were made."
fi
