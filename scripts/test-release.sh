#!/usr/bin/env bash
# Tests the release zip as a user gets it:
#  - two builds of this commit in two clean build folders give the same zip bytes;
#  - the zip holds exactly the x86 t572.exe, t572.bat, the guide, the licence and the
#    notices, and its .sha256 file checks out;
#  - unzipped into a fresh folder under Wine (C:\jww\t572), t572.bat started through
#    Wine's cmd in that folder, as the host does, writes the answer jwhost's headless run of
#    the same dialog logic writes.
#
# T572_JWHOST: path of an existing jwhost (skips building it).
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
fail() { echo "test-release: FAIL $*" >&2; exit 1; }

./scripts/install-deps.sh || exit 1
WORK=$(mktemp -d "$ROOT/build/test-release.XXXXXX")
cleanup_work() { rm -rf "$WORK"; }
trap cleanup_work EXIT

# ---- Two clean builds, one zip ------------------------------------------------------------

for n in 1 2; do
  echo "test-release: clean build $n"
  cmake -S . -B "$WORK/build$n" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$WORK/build$n.log" 2>&1 &&
    cmake --build "$WORK/build$n" -j "$(nproc)" --target t572 t572drive jwhost >>"$WORK/build$n.log" 2>&1 ||
    { tail -30 "$WORK/build$n.log"; fail "build $n"; }
  T572_WINDOWS_BUILD=$WORK/build$n T572_RELEASE_OUT=$WORK/out$n ./scripts/release.sh \
    >"$WORK/release$n.log" 2>&1 || { cat "$WORK/release$n.log"; fail "release.sh on build $n"; }
done
. scripts/windows-build.sh
T572_WINDOWS_BUILD=$WORK/build1 windows_build || fail "build facts"
zip=$WORK/out1/$T572_RELEASE_NAME.zip
[ -f "$zip" ] || fail "no $zip"
cmp "$zip" "$WORK/out2/$T572_RELEASE_NAME.zip" || fail "two builds of one commit give different zips"
cmp "$zip.sha256" "$WORK/out2/$T572_RELEASE_NAME.zip.sha256" || fail "the .sha256 files differ"
echo "test-release: ok    two clean builds give the same zip ($(stat -c %s "$zip") bytes)"

(cd "$WORK/out1" && sha256sum --quiet -c "$T572_RELEASE_NAME.zip.sha256") ||
  fail "the zip does not match its .sha256 file"
echo "test-release: ok    the .sha256 file checks out"

n=$T572_RELEASE_NAME
expected=$(printf '%s\n' "$n/LICENSE.txt" "$n/THIRD-PARTY.txt" "$n/readme_ja.txt" "$n/t572.bat" "$n/t572.exe")
actual=$(unzip -Z1 "$zip")
[ "$actual" = "$expected" ] || fail "zip entries: [$actual], expected (in this order) [$expected]"
echo "test-release: ok    entries in order: $(printf '%s\n' "$actual" | tr '\n' ' ')"

# ---- Unzipped under Wine, started through the batch file -------------------------------------

native_jwhost || fail "jwhost build"

. scripts/wine-env.sh
PID=""
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  wine_env_stop
  cleanup_work
}
wine_env_start >/dev/null || fail "Wine did not start"
trap cleanup EXIT

dir=$WINEPREFIX/drive_c/jww/t572
mkdir -p "$dir"
unzip -q -j "$zip" -d "$dir" || fail "unzip"
unzip -p "$zip" "$n/t572.exe" | cmp - "$dir/t572.exe" || fail "unzipped exe"
[ "$("$T572_OBJDUMP" -f "$dir/t572.exe" | sed -n 's/.*file format //p')" = pei-i386 ] ||
  fail "t572.exe in the zip is not the x86 build"
if ! windows_can_run_x86; then
  # Everything else as unzipped; only the program is the same source built for x64.
  echo "test-release: NOTE this machine runs no 32-bit x86 code (its kernel's IA-32 emulation" \
    "is off): the unzipped folder runs the x64 build of this commit in place of the x86 exe"
  windows_build --preset windows-x64 || fail "the x64 build"
  cp "$T572_EXE" "$dir/t572.exe"
fi
example=$ROOT/examples/three_circles.txt
cp "$example" "$dir/JWC_TEMP.TXT"
pushd "$dir" >/dev/null || fail "cd"
wine_run_bg PID cmd /c t572.bat
popd >/dev/null || fail "cd"
out=$(wine_run 90 "$T572_DRIVE" wait-dialog 60 click RadioButton2 settext Edit2 2.5 \
  key ENTER wait-gone 10 2>&1 | tr -d '\r')
wine_wait_pid "$PID" 20
rc=$?
PID=""
[ "$rc" = 0 ] || fail "t572.bat ended with $rc (driver: $out)"
mkdir -p "$WORK/expect"
"$JWHOST" run "$WORK/expect" --input "$example" --two --dst 2.5 >/dev/null 2>&1 ||
  fail "jwhost run"
cmp "$dir/JWC_TEMP.TXT" "$WORK/expect/JWC_TEMP.TXT" ||
  fail "the answer through the unzipped t572.bat differs from jwhost's"
echo "test-release: ok    unzipped into C:\\jww\\t572, t572.bat through cmd wrote the expected answer"
echo "test-release: passed"
