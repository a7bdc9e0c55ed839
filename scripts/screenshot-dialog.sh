#!/usr/bin/env bash
# Screenshots of the t572 dialog under Wine with Japanese fonts, for looking at the layout:
#   <out>/t572-dialog.png          the dialog as it opens on an example drawing
#   <out>/t572-dialog-message.png  the spacing message box over it
# Usage: scripts/screenshot-dialog.sh [OUT-FOLDER]   (default build/screenshots)
# T572_WINDOWS_BUILD: use an existing Windows build folder instead of the windows preset.
set -euo pipefail
cd "$(dirname "$0")/.."
OUTDIR=$(mkdir -p "${1:-build/screenshots}" && cd "${1:-build/screenshots}" && pwd)

./scripts/install-deps.sh
. scripts/windows-build.sh
windows_build --to-run
DRIVE=$T572_DRIVE

. scripts/wine-env.sh
WORK=$(mktemp -d /tmp/t572-shot.XXXXXX)
PID=""
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  wine_env_stop
  rm -rf "$WORK"
}
wine_env_start
trap cleanup EXIT

cp "$T572_EXE" "$WORK/"
cp examples/three_circles.txt "$WORK/JWC_TEMP.TXT"
cd "$WORK"
wine_run_bg PID "$WORK/t572.exe"
wine_run 60 "$DRIVE" wait-dialog 30 sleep 500 >/dev/null
# The window's outer rectangle: from its position and the client size plus the frame.
read -r left top < <(wine_run 30 "$DRIVE" pos | tr -d '\r' | awk '/^pos /{print $2, $3}')
# shot FILE [whole]: the dialog with a small margin, or every window on the screen (the
# empty screen of the virtual display is black and is trimmed away).
shot() {
  import -window root "$WORK/root.png"
  if [ "${2:-}" = whole ]; then
    convert "$WORK/root.png" -bordercolor black -border 1 -trim -bordercolor black -border 10 +repage "$1"
  else
    convert "$WORK/root.png" -crop "560x300+$((left > 10 ? left - 10 : 0))+$((top > 10 ? top - 10 : 0))" +repage "$1"
  fi
  echo "wrote $1"
}
shot "$OUTDIR/t572-dialog.png"
wine_run 60 "$DRIVE" click RadioButton2 settext Edit2 0 click Button1 msgbox 10 >/dev/null
sleep 0.5
shot "$OUTDIR/t572-dialog-message.png" whole
wine_run 60 "$DRIVE" msgbox-ok key ESC wait-gone 10 >/dev/null
wine_wait_pid "$PID" 10 || true
PID=""
