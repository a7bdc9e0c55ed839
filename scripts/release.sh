#!/usr/bin/env bash
# Builds both zips from one Windows build, each with its SHA-256 beside it (.sha256), in
# build/release/:
#  - t572-<version>.zip for Jw_cad users: t572.exe (the x86 build), t572.bat, the Japanese
#    user guide, the licence and the runtime notices in one folder;
#  - t572-sdk-<version>.zip, the authors' kit: jwhost.exe (the x64 build, static: authors
#    write transforms on 64-bit Windows, and it is the build the Wine suite runs), the
#    transform library as source with its CMake build (library/), its API reference
#    (reference/, the build's target "reference"), the example transforms with their batch
#    files (example/), the template for an author's own (template/), the MinGW-w64
#    toolchain files (library/cmake/), capture.bat, the English guide README.txt (with the
#    directive table of the Linux "jwhost directives" and example/turn.cpp written into
#    it), the licence and the runtime notices.
# One commit gives the same zip bytes: the exes carry no link time, and the zips hold
# fixed dates (the commit's time, in UTC), fixed modes and their entries in sorted order.
#
# T572_WINDOWS_BUILD: use an existing Windows build folder instead of the windows preset
#                     (its t572 and reference targets are built here).
# T572_WINDOWS_X64_BUILD: an existing x64 build folder instead of the windows-x64 preset
#                     (its jwhost target is built here).
# T572_JWHOST:        an existing Linux jwhost (else the native preset's is built).
# T572_RELEASE_OUT:   folder for the zips (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

./scripts/install-deps.sh
. scripts/windows-build.sh
# The kit's jwhost.exe: the x64 build.
windows_build --preset windows-x64 jwhost ||
  { echo "release: the x64 build of jwhost failed" >&2; exit 1; }
[ "$T572_ARCH" = x64 ] ||
  { echo "release: $WIN_BUILD is a $T572_ARCH build; the kit's jwhost.exe is the x64 one" >&2; exit 1; }
# Built here also in a folder handed over.
cmake --build "$WIN_BUILD" -j "$(nproc)" --target jwhost >/dev/null ||
  { echo "release: the x64 build of jwhost failed" >&2; exit 1; }
KIT_JWHOST_EXE=$T572_JWHOST_EXE
[ -f "$KIT_JWHOST_EXE" ] || { echo "release: $KIT_JWHOST_EXE was not built" >&2; exit 1; }

# The program: the x86 build.
windows_build t572
# Built here also in a folder handed over: the API reference, from the headers as they are.
cmake --build "$WIN_BUILD" -j "$(nproc)" --target t572 reference >/dev/null ||
  { echo "release: the build of t572 or the reference failed" >&2; exit 1; }
for f in "$T572_EXE" "$WIN_BUILD/reference/index.html"; do
  [ -f "$f" ] || { echo "release: $f was not built" >&2; exit 1; }
done
[ "$T572_ARCH" = x86 ] || echo "release: warning: shipping a $T572_ARCH build" >&2
native_jwhost || { echo "release: the Linux jwhost was not built" >&2; exit 1; }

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

stamp=$(git log -1 --format=%ct 2>/dev/null || echo 946684800)
# zip_folder NAME: stage/NAME as out/NAME.zip and its .sha256, with fixed modes, dates
# and order. -X: no extra attributes (owner, access times); -D: no separate folder entries.
zip_folder() {
  find "$stage/$1" -type d -exec chmod 755 {} +
  find "$stage/$1" -type f -exec chmod 644 {} +
  find "$stage/$1" -exec env TZ=UTC touch -d "@$stamp" {} +
  rm -f "$out/$1.zip" "$out/$1.zip.sha256"
  (cd "$stage" && find "$1" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q "$out/$1.zip" -@)
  (cd "$out" && sha256sum "$1.zip" >"$1.zip.sha256")
}
zip_folder "$name"
echo "release: $out/$name.zip"
zip -sf "$out/$name.zip" | sed "s/^/  /"
echo "  SHA-256 $(cut -d' ' -f1 "$out/$name.zip.sha256") ($name.zip.sha256)"

# ---- The authors' kit, from the same build ------------------------------------------------

sdk=t572-sdk-$T572_VERSION
kit=$stage/$sdk
mkdir -p "$kit/library/cmake" "$kit/library/util" "$kit/library/gaibu" "$kit/example" \
  "$kit/template"
cp "$KIT_JWHOST_EXE" "$kit/jwhost.exe"
cp tools/capture/capture.bat "$kit/capture.bat"  # Shift-JIS, CR LF as it is
crlf LICENSE "$kit/LICENSE.txt"
crlf THIRD-PARTY.txt "$kit/THIRD-PARTY.txt"
cp -r "$WIN_BUILD/reference" "$kit/reference"

# The guide, UTF-8 with a byte order mark and CR LF for Notepad, with what it shows taken
# from the sources: the directive table as jwhost holds it, the first example whole.
"$JWHOST" directives >"$stage/directives" ||
  { echo "release: jwhost directives failed" >&2; exit 1; }
indent() { sed 's/\r$//; s/^/     /; s/[[:space:]]*$//' "$1"; }
indent "$stage/directives" >"$stage/directives.txt"
indent examples/transform/turn.cpp >"$stage/turn.cpp.txt"
indent examples/transform/turn.bat >"$stage/turn.bat.txt"
awk -v ver="$T572_VERSION" -v dir="$stage/directives.txt" -v cpp="$stage/turn.cpp.txt" \
  -v bat="$stage/turn.bat.txt" '
  function put(f,  l) { while ((getline l < f) > 0) print l; close(f) }
  $0 == "@JWHOST_DIRECTIVES@" { put(dir); next }
  $0 == "@TURN_CPP@" { put(cpp); next }
  $0 == "@TURN_BAT@" { put(bat); next }
  { gsub(/@PROJECT_VERSION@/, ver); print }' tools/sdk/README.txt >"$stage/guide"
if grep -q '@[A-Z_]*@' "$stage/guide"; then
  echo "release: the guide has a placeholder left: $(grep -o '@[A-Z_]*@' "$stage/guide" | head -1)" >&2
  exit 1
fi
{ printf '\357\273\277'; cat "$stage/guide"; } >"$stage/guide.bom"
crlf "$stage/guide.bom" "$kit/README.txt"

# The library: the units' sources and headers and their CMake files; the tests stay out.
sed "s/@PROJECT_VERSION@/$T572_VERSION/g" tools/sdk/CMakeLists.txt.in >"$kit/library/CMakeLists.txt"
cp cmake/install.cmake cmake/t572Config.cmake.in cmake/t572-compiler.cmake "$kit/library/cmake/"
# The MinGW-w64 toolchain files, for building a transform for Windows on Linux.
cp cmake/mingw-w64-common.cmake cmake/mingw-w64-i686.cmake cmake/mingw-w64-x86_64.cmake \
  "$kit/library/cmake/"
for unit in util gaibu; do
  for f in "$unit"/CMakeLists.txt "$unit"/*.h "$unit"/*.cpp; do
    case $f in
      *_test.cpp | *_testaccess.h | */testing_files.h) continue ;;
    esac
    cp "$f" "$kit/library/$f"
  done
done
cp examples/transform/CMakeLists.txt examples/transform/*.cpp examples/transform/*.bat \
  "$kit/example/"
cp examples/template/CMakeLists.txt examples/template/mytransform.cpp \
  examples/template/mytransform.bat "$kit/template/"
zip_folder "$sdk"
echo "release: $out/$sdk.zip"
echo "  $(zip -sf "$out/$sdk.zip" | grep -c "^  $sdk/") files," \
  "SHA-256 $(cut -d' ' -f1 "$out/$sdk.zip.sha256") ($sdk.zip.sha256)"
