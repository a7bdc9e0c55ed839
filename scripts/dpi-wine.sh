#!/usr/bin/env bash
# The dialog on a scaled screen: runs t572.exe under Wine at 96 and at 144 dpi (the
# LogPixels setting of a throw-away prefix) and checks the test driver's dump against the
# 96-dpi layout in app/win32/test/dialog-layout.expected scaled by dpi/96: every rectangle
# and the client size within a pixel, everything else (classes, parents, styles, texts)
# unchanged. The font must grow with the screen too (a list's item height). Each run also
# moves the dialog to a monitor of the other DPI and back (the messages Windows sends). A
# screenshot of the dialog at each density is written for looking at.
#
# Environment (all optional):
#   T572_WINDOWS_BUILD  folder of an existing Windows build (skips the preset build)
#   T572_DPI_SHOTS      folder for the screenshots (default build/screenshots)
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

./scripts/install-deps.sh || exit 1
. scripts/windows-build.sh
windows_build --to-run || { echo "dpi-wine: Windows build failed"; exit 1; }
EXE=$T572_EXE
DRIVE=$T572_DRIVE
for f in "$EXE" "$DRIVE"; do
  [ -f "$f" ] || { echo "dpi-wine: missing $f"; exit 1; }
done
SHOTS=$(mkdir -p "${T572_DPI_SHOTS:-build/screenshots}" && cd "${T572_DPI_SHOTS:-build/screenshots}" && pwd)
EXPECTED=$ROOT/app/win32/test/dialog-layout.expected

. "$ROOT/scripts/wine-env.sh"
WORK=$(mktemp -d /tmp/t572-dpi.XXXXXX)
PID=""
stop_program() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
  fi
  PID=""
}
cleanup() {
  stop_program
  wine_env_stop
  rm -rf "$WORK"
}
echo "dpi-wine: starting Wine"
wine_env_start || { echo "dpi-wine: Wine did not start"; echo "0 passed, 1 failed"; exit 1; }
trap cleanup EXIT

PASS=0
FAIL=0
ok() { echo "    ok    $1"; PASS=$((PASS + 1)); }
bad() { echo "    FAIL  $1"; FAIL=$((FAIL + 1)); }

# scaled_diff DPI DUMP [controls]: the lines where the dump is not the expected layout at
# DPI. Every rectangle number and the client size may be off by one pixel from the exact
# product. "controls": the form's line is left out (see the moves between DPIs below).
scaled_diff() {
  local pattern='^(form|control) '
  [ "${3:-}" = controls ] && pattern='^control '
  awk -v dpi="$1" '
    function near(got, want) { return got - want <= 1 && want - got <= 1 }
    # The line without its numbers, and the numbers in NUMS.
    function split_line(line, nums,   r, c) {
      delete nums
      if (match(line, / rect=[-0-9]+,[-0-9]+,[-0-9]+,[-0-9]+/)) {
        r = substr(line, RSTART + 6, RLENGTH - 6)
        split(r, nums, ",")
        line = substr(line, 1, RSTART) "rect=#" substr(line, RSTART + RLENGTH)
      } else if (match(line, / client=[0-9]+x[0-9]+/)) {
        c = substr(line, RSTART + 8, RLENGTH - 8)
        split(c, nums, "x")
        line = substr(line, 1, RSTART) "client=#" substr(line, RSTART + RLENGTH)
      }
      return line
    }
    FNR == NR { want[FNR] = $0; n = FNR; next }
    {
      line = $0
      sub(/ left=[-0-9]+ top=[-0-9]+/, "", line)
      got[++m] = line
    }
    END {
      if (m != n) print "expected " n " lines, got " m
      for (k = 1; k <= n && k <= m; ++k) {
        a = split_line(want[k], w)
        b = split_line(got[k], g)
        same = a == b && length(w) == length(g)
        for (i = 1; same && i <= length(w); ++i) same = near(g[i], w[i] * dpi / 96)
        if (!same) print substr(got[k], 1, 140) "\n    for " substr(want[k], 1, 140)
      }
    }' <(grep -E "$pattern" "$EXPECTED") <(printf '%s\n' "$2" | grep -E "$pattern")
}

# One start of the dialog at DPI: dump, font size, screenshot; sets ITEM_HEIGHT.
at_dpi() {
  local dpi=$1 out
  echo "  at $dpi dpi"
  wine_run 60 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1 || { bad "LogPixels not set to $dpi"; return; }
  local dir=$WORK/dpi$dpi
  mkdir -p "$dir"
  cp "$EXE" "$dir/t572.exe"
  cp "$ROOT/examples/three_circles.txt" "$dir/JWC_TEMP.TXT"
  pushd "$dir" >/dev/null || return
  wine_run_bg PID "$dir/t572.exe"
  popd >/dev/null || return
  out=$(wine_run 60 "$DRIVE" wait-dialog 30 dump itemheight ComboBox1 pos 2>/dev/null | tr -d '\r')
  if ! grep -q '^dialog found' <<<"$out"; then
    bad "dialog did not appear at $dpi dpi"
    stop_program
    return
  fi
  local diff
  diff=$(scaled_diff "$dpi" "$out")
  if [ -z "$diff" ]; then
    ok "form and nineteen controls at $dpi dpi: the 96-dpi layout x $dpi/96, within a pixel"
  else
    bad "layout at $dpi dpi"
    printf '          %s\n' "$diff"
  fi
  ITEM_HEIGHT=$(printf '%s\n' "$out" | awk '/^itemheight /{print $3}')
  # Moved to a monitor of the other DPI and back, as Windows tells a per-monitor window.
  # The window manager here draws the frame for the system DPI whatever the window's, so
  # after the first move the client is off by the frame's difference; the controls and the
  # font are compared there, and everything after the move back.
  local other=$((dpi == 96 ? 144 : 96)) moved back
  moved=$(wine_run 60 "$DRIVE" dpichange "$other" dump itemheight ComboBox1 2>/dev/null | tr -d '\r')
  back=$(wine_run 60 "$DRIVE" dpichange "$dpi" dump 2>/dev/null | tr -d '\r')
  diff=$(scaled_diff "$other" "$moved" controls)
  if grep -q "^dpi changed to $other" <<<"$moved" && [ -z "$diff" ]; then
    ok "moved to $other dpi: the nineteen controls laid out again for it"
  else
    bad "moved to $other dpi"
    printf '          %s\n' "$diff"
  fi
  MOVED_ITEM_HEIGHT=$(printf '%s\n' "$moved" | awk '/^itemheight /{print $3}')
  diff=$(scaled_diff "$dpi" "$back")
  if grep -q "^dpi changed to $dpi" <<<"$back" && [ -z "$diff" ]; then
    ok "moved back to $dpi dpi: the layout as it opened"
  else
    bad "moved back to $dpi dpi"
    printf '          %s\n' "$diff"
  fi
  local left top
  read -r left top < <(printf '%s\n' "$out" | awk '/^pos /{print $2, $3}')
  import -window root "$WORK/root.png" 2>/dev/null &&
    convert "$WORK/root.png" -crop "$((800 * dpi / 96))x$((300 * dpi / 96))+$((left > 10 ? left - 10 : 0))+$((top > 10 ? top - 10 : 0))" \
      +repage "$SHOTS/t572-dialog-${dpi}dpi.png" && echo "    wrote $SHOTS/t572-dialog-${dpi}dpi.png"
  wine_run 30 "$DRIVE" key ESC wait-gone 10 >/dev/null 2>&1
  wine_wait_pid "$PID" 10 >/dev/null
  PID=""
}

# font_scaled WHAT H96 H144: the list's items are as high as the font's cells, so 1.5
# times as high at 144 dpi, within a pixel for each of the two roundings.
font_scaled() {
  if [ -n "$2" ] && [ -n "$3" ] && ((2 * $3 - 3 * $2 <= 4 && 3 * $2 - 2 * $3 <= 4)); then
    ok "$1: the font follows the DPI (list items $2 then $3 pixels high)"
  else
    bad "$1: the font does not follow the DPI (list items [$2] then [$3] pixels high)"
  fi
}

ITEM_HEIGHT=""
MOVED_ITEM_HEIGHT=""
at_dpi 96
H96=$ITEM_HEIGHT
MOVED_TO_144=$MOVED_ITEM_HEIGHT
at_dpi 144
H144=$ITEM_HEIGHT
MOVED_TO_96=$MOVED_ITEM_HEIGHT
font_scaled "opened at 96 and at 144 dpi" "$H96" "$H144"
font_scaled "moved from 96 to 144 dpi" "$H96" "$MOVED_TO_144"
font_scaled "moved from 144 to 96 dpi" "$MOVED_TO_96" "$H144"

echo "$PASS passed, $FAIL failed"
[ "$FAIL" -eq 0 ]
