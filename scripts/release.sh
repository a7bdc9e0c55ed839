#!/usr/bin/env bash
# Builds the release zip for Jw_cad users: t572.exe (the x86 build), t572.bat, the Japanese
# user guide, the licence and the runtime notices in one folder, zipped as
# build/release/t572-<version>.zip with its SHA-256 beside it (t572-<version>.zip.sha256).
# Then scripts/release-sdk.sh makes the authors' kit, t572-sdk-<version>.zip, beside it.
# One commit gives the same zip bytes: the exe carries no link time, and the zip holds
# fixed dates (the commit's time, in UTC), fixed modes and its entries in sorted order.
#
# T572_WINDOWS_BUILD: use an existing Windows build folder instead of the windows preset.
# T572_RELEASE_OUT:   folder for the zip (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

./scripts/install-deps.sh
. scripts/windows-build.sh
windows_build t572
[ -f "$T572_EXE" ] || { echo "release: $T572_EXE was not built" >&2; exit 1; }
[ "$T572_ARCH" = x86 ] || echo "release: warning: shipping a $T572_ARCH build" >&2

# Only Windows' own DLLs, and only the functions the program needs.
T572_WINDOWS_BUILD=$WIN_BUILD ./scripts/check-imports.sh "$T572_EXE" >/dev/null ||
  { T572_WINDOWS_BUILD=$WIN_BUILD ./scripts/check-imports.sh "$T572_EXE" >&2; exit 1; }

name=$T572_RELEASE_NAME
out=${T572_RELEASE_OUT:-$ROOT/build/release}
mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name"
cp "$T572_EXE" "$stage/$name/t572.exe"
cp app/win32/t572.bat "$stage/$name/t572.bat"
cp "$T572_GUIDE" "$stage/$name/readme_ja.txt"
# Text files for Notepad: CR LF.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf LICENSE "$stage/$name/LICENSE.txt"
crlf THIRD-PARTY.txt "$stage/$name/THIRD-PARTY.txt"

chmod 755 "$stage/$name"
chmod 644 "$stage/$name"/*
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 946684800)
TZ=UTC touch -d "@$stamp" "$stage/$name" "$stage/$name"/*
rm -f "$out/$name.zip" "$out/$name.zip.sha256"
# -X: no extra attributes (owner, access times); -D: no separate folder entry.
(cd "$stage" && find "$name" -type f | LC_ALL=C sort |
  TZ=UTC zip -X -D -q "$out/$name.zip" -@)
(cd "$out" && sha256sum "$name.zip" >"$name.zip.sha256")
echo "release: $out/$name.zip"
zip -sf "$out/$name.zip" | sed "s/^/  /"
echo "  SHA-256 $(cut -d' ' -f1 "$out/$name.zip.sha256") ($name.zip.sha256)"

# The authors' kit from the same build.
./scripts/release-sdk.sh
