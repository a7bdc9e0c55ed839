#!/usr/bin/env bash
# Builds the authors' kit for Windows, build/release/t572-sdk-<version>.zip with its SHA-256
# beside it (.sha256): jwhost.exe (the x86 build, static), the transform library as source
# with its CMake build (library/), the example transform with its batch file (example/),
# capture.bat, the English guide README.txt, the licence and the runtime notices.
# Reproducible as the program's zip is: no link time in the exe, fixed dates (the commit's
# time, in UTC), fixed modes, entries in sorted order.
#
# T572_WINDOWS_BUILD: use an existing Windows build folder (with jwhost built) instead of
#                     the windows preset.
# T572_RELEASE_OUT:   folder for the zip (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

./scripts/install-deps.sh
. scripts/windows-build.sh
windows_build jwhost
[ -f "$T572_JWHOST_EXE" ] || { echo "release-sdk: $T572_JWHOST_EXE was not built" >&2; exit 1; }
[ "$T572_ARCH" = x86 ] || echo "release-sdk: warning: shipping a $T572_ARCH jwhost.exe" >&2

name=t572-sdk-$T572_VERSION
out=${T572_RELEASE_OUT:-$ROOT/build/release}
mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
kit=$stage/$name
mkdir -p "$kit/library/cmake" "$kit/library/util" "$kit/library/gaibu" "$kit/example"

cp "$T572_JWHOST_EXE" "$kit/jwhost.exe"
cp tools/capture/capture.bat "$kit/capture.bat"  # Shift-JIS, CR LF as it is
# Text files for Notepad: CR LF; the guide in UTF-8 with a byte order mark.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf LICENSE "$kit/LICENSE.txt"
crlf THIRD-PARTY.txt "$kit/THIRD-PARTY.txt"
{ printf '\357\273\277'; sed "s/@PROJECT_VERSION@/$T572_VERSION/g" tools/sdk/README.txt; } >"$stage/guide"
crlf "$stage/guide" "$kit/README.txt"
rm "$stage/guide"

# The library: the units' sources and headers and their CMake files; the tests stay out.
sed "s/@PROJECT_VERSION@/$T572_VERSION/g" tools/sdk/CMakeLists.txt.in >"$kit/library/CMakeLists.txt"
cp cmake/install.cmake cmake/t572Config.cmake.in "$kit/library/cmake/"
for unit in util gaibu; do
  for f in "$unit"/CMakeLists.txt "$unit"/*.h "$unit"/*.cpp; do
    case $f in
      *_test.cpp | *_testaccess.h | */testing_files.h) continue ;;
    esac
    cp "$f" "$kit/library/$f"
  done
done
cp examples/transform/CMakeLists.txt examples/transform/recolour.cpp \
  examples/transform/recolour.bat "$kit/example/"

find "$kit" -type d -exec chmod 755 {} +
find "$kit" -type f -exec chmod 644 {} +
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 946684800)
find "$kit" -exec env TZ=UTC touch -d "@$stamp" {} +
rm -f "$out/$name.zip" "$out/$name.zip.sha256"
# -X: no extra attributes (owner, access times); -D: no separate folder entries.
(cd "$stage" && find "$name" -type f | LC_ALL=C sort |
  TZ=UTC zip -X -D -q "$out/$name.zip" -@)
(cd "$out" && sha256sum "$name.zip" >"$name.zip.sha256")
echo "release-sdk: $out/$name.zip"
echo "  $(zip -sf "$out/$name.zip" | grep -c "^  $name/") files," \
  "SHA-256 $(cut -d' ' -f1 "$out/$name.zip.sha256") ($name.zip.sha256)"
