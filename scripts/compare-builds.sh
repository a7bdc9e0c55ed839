#!/usr/bin/env bash
# The shipped x86 t572.exe and the x64 build must write the same bytes. Under Wine, each
# build is run on every example file (examples/*.txt) with a few dialog settings, and the
# answers and settings files are compared byte for byte; then the end-to-end tests run on
# each build (scripts/e2e-wine.sh, kept work folders) and every file the program wrote
# there is compared between the two runs.
#
#   scripts/compare-builds.sh [--examples-only]
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
examples_only=0
[ "${1:-}" = --examples-only ] && examples_only=1

./scripts/install-deps.sh || exit 1
. scripts/windows-build.sh
if ! windows_can_run_x86; then
  echo "compare-builds: SKIPPED this machine runs no 32-bit x86 code (its kernel's IA-32" \
    "emulation is off), so the shipped x86 build cannot be run beside the x64 build here;" \
    "the end-to-end tests run on the x64 build alone"
  [ "$examples_only" = 1 ] && exit 0
  exec ./scripts/e2e-wine.sh
fi
windows_build --preset windows || exit 1
X86=$WIN_BUILD
EXE86=$T572_EXE
DRIVE86=$T572_DRIVE
[ "$T572_ARCH" = x86 ] || { echo "compare-builds: the windows preset is not the x86 build"; exit 1; }
windows_build --preset windows-x64 || exit 1
X64=$WIN_BUILD
EXE64=$T572_EXE
DRIVE64=$T572_DRIVE
[ "$T572_ARCH" = x64 ] || { echo "compare-builds: the windows-x64 preset is not the x64 build"; exit 1; }

PASS=0
FAIL=0
check() {  # description, then a command that succeeds when the check holds
  local what=$1
  shift
  if "$@"; then PASS=$((PASS + 1)); else echo "  FAIL  $what"; FAIL=$((FAIL + 1)); fi
}

# ---- Examples, both builds in one Wine session ----------------------------------------------

. scripts/wine-env.sh
WORK=$(mktemp -d /tmp/t572-compare.XXXXXX)
PID=""
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  wine_env_stop
  rm -rf "$WORK"
}
wine_env_start >/dev/null || { echo "compare-builds: Wine did not start"; exit 1; }
trap cleanup EXIT

# Dialog settings: the defaults; two lines at a spacing with a colour, type and width;
# one line at the first SXF colour and a wide pen.
settings=(
  ""
  "select ComboBox1 3 select ComboBox2 12 settext Edit1 35 click RadioButton2 settext Edit2 2.5"
  "select ComboBox1 10 settext Edit1 140 click RadioButton1"
)

differs() { [ -f "$2" ] && ! cmp -s "$1" "$2"; }

# run_one EXE DRIVE FOLDER EXAMPLE SETTING: the program's answer on EXAMPLE in FOLDER.
run_one() {
  local exe=$1 drive=$2 dir=$3 example=$4 setting=$5
  mkdir -p "$dir"
  cp "$exe" "$dir/t572.exe"
  cp "$example" "$dir/JWC_TEMP.TXT"
  pushd "$dir" >/dev/null || return 1
  wine_run_bg PID "$dir/t572.exe"
  popd >/dev/null || return 1
  # shellcheck disable=SC2086
  wine_run 60 "$drive" wait-dialog 30 $setting key ENTER wait-gone 10 >"$dir.drive" 2>&1
  wine_wait_pid "$PID" 20
  local rc=$?
  PID=""
  return $rc
}

echo "compare-builds: examples"
for example in examples/*.txt; do
  for k in "${!settings[@]}"; do
    name=$(basename "$example" .txt)-$k
    check "$name: the x86 run ended well" \
      run_one "$EXE86" "$DRIVE86" "$WORK/x86/$name" "$ROOT/$example" "${settings[$k]}"
    check "$name: the x64 run ended well" \
      run_one "$EXE64" "$DRIVE64" "$WORK/x64/$name" "$ROOT/$example" "${settings[$k]}"
    # Both files kept as copied would compare equal too.
    check "$name: the answer was written" \
      differs "$ROOT/$example" "$WORK/x86/$name/JWC_TEMP.TXT"
    check "$name: same answer bytes" cmp "$WORK/x86/$name/JWC_TEMP.TXT" "$WORK/x64/$name/JWC_TEMP.TXT"
    check "$name: same settings file" cmp "$WORK/x86/$name/t572.dat" "$WORK/x64/$name/t572.dat"
  done
done
cleanup
trap - EXIT

# ---- End-to-end scenarios on both builds --------------------------------------------------

if [ "$examples_only" = 0 ]; then
  declare -A kept
  e2e_ok=1
  for arch in x86 x64; do
    build=$X86
    [ "$arch" = x64 ] && build=$X64
    echo "compare-builds: end-to-end tests on the $arch build"
    T572_WINDOWS_BUILD=$build T572_E2E_KEEP=1 ./scripts/e2e-wine.sh >"/tmp/t572-compare-e2e-$arch.log" 2>&1 ||
      e2e_ok=0
    tail -1 "/tmp/t572-compare-e2e-$arch.log" | sed "s/^/  $arch: /"
    kept[$arch]=$(sed -n 's/^work folder kept: //p' "/tmp/t572-compare-e2e-$arch.log" | tail -1)
  done
  check "end-to-end tests pass on both builds (logs /tmp/t572-compare-e2e-*.log)" test "$e2e_ok" = 1
  if [ -d "${kept[x86]}" ] && [ -d "${kept[x64]}" ]; then
    files() { (cd "$1" && find . -type f \( -name JWC_TEMP.TXT -o -name t572.dat \) | LC_ALL=C sort); }
    check "end-to-end: the same files written" diff <(files "${kept[x86]}") <(files "${kept[x64]}")
    n=0
    while read -r f; do
      n=$((n + 1))
      check "end-to-end: same bytes in $f" cmp "${kept[x86]}/$f" "${kept[x64]}/$f"
    done < <(files "${kept[x86]}")
    echo "  compared $n files of the end-to-end scenarios"
    check "end-to-end: answers to compare" test "$n" -gt 0
  else
    check "end-to-end: work folders kept by both runs" false
  fi
  rm -rf "${kept[x86]}" "${kept[x64]}"
fi

echo "compare-builds: $PASS passed, $FAIL failed"
[ "$FAIL" -eq 0 ]
