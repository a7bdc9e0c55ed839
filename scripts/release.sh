#!/usr/bin/env bash
# Builds the release zip for Jw_cad users: t572.exe, t572.bat and the Japanese user guide
# in one folder, zipped as build/release/t572-<version>.zip.
# T572_WINDOWS_BUILD: use an existing Windows build folder instead of the windows preset.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

./scripts/install-deps.sh
if [ -n "${T572_WINDOWS_BUILD:-}" ]; then
  WIN_BUILD=$T572_WINDOWS_BUILD
else
  WIN_BUILD=$ROOT/build/windows
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$(nproc)" --target t572 >/dev/null
fi
EXE=$WIN_BUILD/app/win32/t572.exe
[ -f "$EXE" ] || { echo "release: $EXE was not built" >&2; exit 1; }

# The program must run from a bare folder: it may import only Windows' own DLLs.
imports=$(x86_64-w64-mingw32-objdump -p "$EXE" | awk '/DLL Name:/ {print tolower($3)}')
for dll in $imports; do
  case "$dll" in
    kernel32.dll | user32.dll | gdi32.dll | imm32.dll | advapi32.dll | shell32.dll | \
      msvcrt.dll | ucrtbase.dll | api-ms-win-*) ;;
    *)
      echo "release: t572.exe needs $dll, which is not part of Windows" >&2
      exit 1
      ;;
  esac
done

version=$(sed -n 's/^project(t572 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=t572-$version
out=$ROOT/build/release
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name" "$out"
cp "$EXE" "$stage/$name/t572.exe"
cp app/win32/t572.bat "$stage/$name/t572.bat"
cp app/win32/readme_ja.txt "$stage/$name/readme_ja.txt"
# Same bytes for the same sources: fixed times, no extra attributes.
touch -d "@$(git log -1 --format=%ct 2>/dev/null || echo 0)" "$stage/$name" "$stage/$name"/*
rm -f "$out/$name.zip"
(cd "$stage" && zip -X -q -r "$out/$name.zip" "$name")
echo "release: $out/$name.zip"
zip -sf "$out/$name.zip" | sed "s/^/  /"
