#!/usr/bin/env bash
# Draws the program's icon, two circles joined by a line cut at their outlines, and writes
# t572.ico (16, 24, 32, 48 and 256 pixels) beside this script. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Drawn once at 256 pixels: circle A at (70, 176) r 48, circle B at (186, 80) r 48;
# the joining line runs between their outlines along the line of centres.
convert -size 256x256 xc:none \
  -fill '#c0dcc0' -stroke '#1f5f2f' -strokewidth 14 \
  -draw 'roundrectangle 6,6 249,249 40,40' \
  -fill white -stroke '#1a3c8c' -strokewidth 16 \
  -draw 'circle 70,176 70,128' -draw 'circle 186,80 186,32' \
  -stroke '#c81e1e' -strokewidth 18 \
  -draw 'stroke-linecap round line 107,145 149,111' \
  -depth 8 "$tmp/icon256.png"

sizes=()
for s in 16 24 32 48; do
  convert "$tmp/icon256.png" -filter Lanczos -resize "${s}x${s}" "$tmp/icon$s.png"
  sizes+=("$tmp/icon$s.png")
done
convert "${sizes[@]}" "$tmp/icon256.png" -depth 8 t572.ico
echo "wrote $(pwd)/t572.ico"
