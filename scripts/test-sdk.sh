#!/usr/bin/env bash
# Tests the authors' kit, t572-sdk-<version>.zip, as an author gets it:
#  - two clean builds of this commit give the same zip bytes, and its .sha256 checks out;
#  - it holds jwhost.exe (x86, importing only Windows' own DLLs), capture.bat as in the
#    repository, the guide, the licence files, the library as source (no tests) and the
#    example transform;
#  - from the unzipped files alone, the example builds with MinGW-w64 both ways the guide
#    shows (add_subdirectory; install + find_package), and natively with g++;
#  - under Wine's cmd, jwhost.exe gives the Linux jwhost's answers and drawings byte for
#    byte on examples/three_circles.txt: check (three batch files), render, run, and a
#    replay of the example transform through its batch file (host-write, recolour.bat,
#    host-read, render), the kit's recolour.exe against the native recolour.
#
# On a machine that runs no 32-bit x86 code, the x64 builds of jwhost.exe and of the
# example run in their place (a NOTE says so); the x86 jwhost.exe is still zipped and
# checked.
#
# T572_JWHOST: path of an existing Linux jwhost (skips building it).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
ROOT=$(pwd)
fail() { echo "test-sdk: FAIL $*" >&2; exit 1; }
ok() { echo "test-sdk: ok    $*"; }

./scripts/install-deps.sh || exit 1
mkdir -p build
WORK=$(mktemp -d "$ROOT/build/test-sdk.XXXXXX")
cleanup_work() { rm -rf "$WORK"; }
trap cleanup_work EXIT
jobs=$(nproc)

# ---- Two clean builds, one zip --------------------------------------------------------------

for n in 1 2; do
  echo "test-sdk: clean build $n"
  cmake -S . -B "$WORK/build$n" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$WORK/build$n.log" 2>&1 &&
    cmake --build "$WORK/build$n" -j "$jobs" --target jwhost >>"$WORK/build$n.log" 2>&1 ||
    { tail -30 "$WORK/build$n.log"; fail "build $n"; }
  T572_WINDOWS_BUILD=$WORK/build$n T572_RELEASE_OUT=$WORK/out$n ./scripts/release-sdk.sh \
    >"$WORK/release$n.log" 2>&1 || { cat "$WORK/release$n.log"; fail "release-sdk.sh on build $n"; }
done
. scripts/windows-build.sh
T572_WINDOWS_BUILD=$WORK/build1 windows_build || fail "build facts"
name=t572-sdk-$T572_VERSION
zip=$WORK/out1/$name.zip
[ -f "$zip" ] || fail "no $zip"
cmp "$zip" "$WORK/out2/$name.zip" || fail "two builds of one commit give different zips"
cmp "$zip.sha256" "$WORK/out2/$name.zip.sha256" || fail "the .sha256 files differ"
(cd "$WORK/out1" && sha256sum --quiet -c "$name.zip.sha256") || fail "the zip does not match its .sha256"
ok "two clean builds give the same zip ($(stat -c %s "$zip") bytes), its .sha256 checks out"

# ---- What it holds --------------------------------------------------------------------------

entries=$(unzip -Z1 "$zip")
[ "$entries" = "$(LC_ALL=C sort <<<"$entries")" ] || fail "entries not in sorted order"
for f in LICENSE.txt README.txt THIRD-PARTY.txt capture.bat jwhost.exe \
  example/CMakeLists.txt example/recolour.bat example/recolour.cpp \
  library/CMakeLists.txt library/cmake/install.cmake library/cmake/t572Config.cmake.in \
  library/util/MyFunc.h library/util/platform.h library/gaibu/JwwGaibu.h; do
  grep -qxF "$name/$f" <<<"$entries" || fail "no $f in the zip"
done
! grep -E '_test\.cpp$|testaccess|testing_files' <<<"$entries" || fail "tests in the zip"
grep -vE "^$name/(library|example)/|^$name/[^/]+$" <<<"$entries" && fail "entries outside the layout"
KIT=$WORK/kit
mkdir -p "$KIT"
unzip -q "$zip" -d "$KIT" || fail "unzip"
K=$KIT/$name
cmp -s "$K/capture.bat" tools/capture/capture.bat || fail "capture.bat differs from the repository's"
for f in recolour.cpp recolour.bat CMakeLists.txt; do
  cmp -s "$K/example/$f" "examples/transform/$f" || fail "example/$f differs from the repository's"
done
[ "$("$T572_OBJDUMP" -f "$K/jwhost.exe" | sed -n 's/.*file format //p')" = pei-i386 ] ||
  fail "jwhost.exe in the zip is not the x86 build"
# A developer's tool: no DLL from outside Windows (the function list is t572.exe's concern).
dlls=$("$T572_OBJDUMP" -p "$K/jwhost.exe" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
windlls=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' scripts/windows-imports.allowed |
  awk '{ print tolower($1) }' | sort -u)
extra=$(comm -23 <(printf '%s\n' "$dlls") <(printf '%s\n' "$windlls"))
[ -z "$extra" ] || fail "jwhost.exe imports DLLs from outside Windows: $extra"
ok "entries sorted, all there, no tests; jwhost.exe x86, imports only $(tr '\n' ' ' <<<"$dlls")"

# ---- The example from the kit's files alone ------------------------------------------------

if windows_can_run_x86; then
  ARCH=x86
  CXX_WIN=i686-w64-mingw32-g++-win32
  JWHOST_EXE=$K/jwhost.exe
else
  ARCH=x64
  CXX_WIN=x86_64-w64-mingw32-g++-win32
  echo "test-sdk: NOTE this machine runs no 32-bit x86 code (its kernel's IA-32 emulation is" \
    "off): the x64 builds of jwhost.exe and of the example run here in place of the x86 ones"
  windows_build --preset windows-x64 jwhost || fail "the x64 jwhost.exe"
  JWHOST_EXE=$T572_JWHOST_EXE
fi
# The MinGW-w64 compiler named on the command line; no toolchain file of the repository.
mingw=(-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER="$CXX_WIN" -DCMAKE_BUILD_TYPE=Release)
build_log=$WORK/kit-build.log

# The guide's parent project, word for word.
sed -n '/^     cmake_minimum_required/,/^     add_subdirectory(example)/p' "$K/README.txt" |
  sed 's/\r$//; s/^     //' >"$K/CMakeLists.txt"
grep -qx 'add_subdirectory(library)' "$K/CMakeLists.txt" || fail "no parent project in the guide"
{ cmake -S "$K" -B "$WORK/ex-sub" "${mingw[@]}" && cmake --build "$WORK/ex-sub" -j "$jobs"; } \
  >"$build_log" 2>&1 || { tail -30 "$build_log"; fail "add_subdirectory build with $CXX_WIN"; }
EX_SUB=$WORK/ex-sub/example/recolour.exe
[ -f "$EX_SUB" ] || fail "no recolour.exe from the add_subdirectory build"
ok "example built with $CXX_WIN through add_subdirectory(library)"

{ cmake -S "$K/library" -B "$WORK/lib" "${mingw[@]}" && cmake --build "$WORK/lib" -j "$jobs" &&
  cmake --install "$WORK/lib" --prefix "$WORK/prefix" &&
  cmake -S "$K/example" -B "$WORK/ex-pkg" "${mingw[@]}" -DCMAKE_PREFIX_PATH="$WORK/prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF &&
  cmake --build "$WORK/ex-pkg" -j "$jobs"; } >"$build_log" 2>&1 ||
  { tail -30 "$build_log"; fail "install + find_package build with $CXX_WIN"; }
[ -f "$WORK/ex-pkg/recolour.exe" ] || fail "no recolour.exe from the find_package build"
ok "example built with $CXX_WIN against the installed library (find_package)"

{ cmake -S "$K" -B "$WORK/ex-native" -DCMAKE_BUILD_TYPE=Release &&
  cmake --build "$WORK/ex-native" -j "$jobs"; } >"$build_log" 2>&1 ||
  { tail -30 "$build_log"; fail "native build of the kit"; }
ok "example built natively with g++ from the kit"

# ---- jwhost.exe under Wine against the Linux jwhost -------------------------------------------

native_jwhost || fail "Linux jwhost build"

# One folder each, laid out alike; the commands use the same relative names.
lay_out() {  # DIR RECOLOUR
  mkdir -p "$1/ex"
  cp examples/three_circles.txt "$1/full.txt"
  cp app/win32/t572.bat "$1/t572.bat"
  cp "$K/capture.bat" "$1/capture.bat"
  cp "$K/example/recolour.bat" "$1/ex/recolour.bat"
  cp "$2" "$1/ex/"
}
LIN=$WORK/linux
lay_out "$LIN" "$WORK/ex-native/example/recolour"

. scripts/wine-env.sh
cleanup() { wine_env_stop; cleanup_work; }
wine_env_start >/dev/null || fail "Wine did not start"
# After wine_env_start, which sets its own trap.
trap cleanup EXIT
WIN=$WINEPREFIX/drive_c/kit
lay_out "$WIN" "$EX_SUB"
cp "$JWHOST_EXE" "$WIN/jwhost.exe"

# step NAME ARGS...: the same jwhost command in both folders (paths with "/"; Wine's get
# "\"); its exit status and standard output are kept per side.
step() {
  local id=$1
  shift
  (cd "$LIN" && "$JWHOST" "$@") >"$LIN/$id.out" 2>"$LIN/$id.err"
  echo $? >"$LIN/$id.rc"
  local a winargs=()
  for a in "$@"; do winargs+=("${a//\//\\}"); done
  (cd "$WIN" && wine_run 60 cmd /c jwhost.exe "${winargs[@]}") >"$WIN/$id.out" 2>"$WIN/$id.err"
  echo $? >"$WIN/$id.rc"
  cmp -s "$LIN/$id.rc" "$WIN/$id.rc" ||
    fail "$id: exit status $(cat "$WIN/$id.rc") under Wine [$(tr -d '\r' <"$WIN/$id.err")]," \
      "$(cat "$LIN/$id.rc") on Linux [$(cat "$LIN/$id.err")]"
}
same_file() {  # WHAT RELATIVE-PATH
  [ -s "$LIN/$2" ] || fail "$1: Linux wrote no $2"
  cmp -s "$LIN/$2" "$WIN/$2" || fail "$1: $2 differs between jwhost.exe and the Linux jwhost"
}
same_output() {  # ID: standard output, line ends and path separators aside
  diff <(tr -d '\r' <"$LIN/$1.out" | tr '\\' /) <(tr -d '\r' <"$WIN/$1.out" | tr '\\' /) >/dev/null ||
    fail "$1: output differs: $(tr -d '\r' <"$WIN/$1.out") | $(cat "$LIN/$1.out")"
}

for bat in t572.bat capture.bat ex/recolour.bat; do
  step "check-${bat##*/}" check "$bat"
  same_output "check-${bat##*/}"
done
ok "check: the same verdicts on t572.bat, capture.bat and recolour.bat"

step render-full render full.txt -o full.svg
same_file render full.svg
step run run r --input full.txt --two --dst 2.5 --wid 35
same_file run r/JWC_TEMP.TXT
step render-run render full.txt r/JWC_TEMP.TXT -o run.svg
same_file "render of the answer" run.svg
step run-bat render full.txt r/JWC_TEMP.TXT --bat t572.bat -o run-bat.svg
same_file "render through t572.bat" run-bat.svg
# File names that the ANSI code page cannot hold (the folder's 한 and ü) or whose
# Shift-JIS second byte is 0x5C (ソ), given on the command line.
step run-names run "ソフト 한ü" --input full.txt --two --dst 2.5 --wid 35
same_file "run into a folder named in Unicode" "ソフト 한ü/JWC_TEMP.TXT"
ok "render and run ($ARCH jwhost.exe): the same answer and drawings"

# The example transform replayed as the host runs it: host-write, its batch file through
# cmd in its folder, host-read, render.
step host-write host-write --bat ex/recolour.bat full.txt -o ex/JWC_TEMP.TXT
same_file host-write ex/JWC_TEMP.TXT
cp "$LIN/ex/JWC_TEMP.TXT" "$WORK/written.txt"
(cd "$LIN/ex" && ./recolour) || fail "native recolour ended with $?"
(cd "$WIN/ex" && wine_run 60 cmd /c recolour.bat) >/dev/null 2>&1 || fail "recolour.bat under Wine ended with $?"
same_file "recolour's answer ($ARCH, built through add_subdirectory)" ex/JWC_TEMP.TXT
# The build against the installed library, on the same file the host wrote.
cp "$LIN/ex/JWC_TEMP.TXT" "$WORK/answer.txt"
cp "$WORK/ex-pkg/recolour.exe" "$WIN/ex/recolour.exe"
cp "$WORK/written.txt" "$WIN/ex/JWC_TEMP.TXT"
(cd "$WIN/ex" && wine_run 60 cmd /c recolour.bat) >/dev/null 2>&1 || fail "recolour.bat (find_package build) ended with $?"
cmp -s "$WIN/ex/JWC_TEMP.TXT" "$WORK/answer.txt" ||
  fail "recolour's answer ($ARCH, built against the installed library) differs from Linux's"
step host-read host-read --bat ex/recolour.bat full.txt ex/JWC_TEMP.TXT -o applied.txt
same_file host-read applied.txt
step render-ex render full.txt ex/JWC_TEMP.TXT --bat ex/recolour.bat -o recolour.svg
same_file "render of recolour's answer" recolour.svg
ok "recolour replayed through recolour.bat: the same answer, applied file and drawing"
echo "test-sdk: passed"
