#!/usr/bin/env bash
# Runs every test: installs what the machine lacks, builds natively and runs CTest, then
# the unit tests built for 32-bit x86, the Windows builds (x86, shipped, and x64) and the
# Wine suite, the release zip, the authors' kit, and the sanitizer and fuzz runs. Says what
# each part cost.
#
#   scripts/test.sh            everything (what CI runs)
#   scripts/test.sh --quick    the native build and CTest only, for the inner loop
#   scripts/test.sh --wine [--both] [PYTEST-ARGS ...]
#                              only the Wine suite (tests/wine/, pytest) in one Wine session:
#                              PYTEST-ARGS are test files, -k, -x, ... (default: all);
#                              --both: on the shipped x86 build and the x64 build, where this
#                              machine runs x86 code, else on the build it can run
#
# Environment: T572_KEEP=1 keeps the Wine suite's work folder; T572_FUZZ_SECONDS, the time
# each fuzz target runs (default 30); T572_WINDOWS_BUILD (an existing x86 build folder),
# T572_NATIVE_BUILD (an existing native build) and those of tests/wine/conftest.py.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
# New build folders with Ninja, which compiles every target's files as soon as their
# headers allow: Make goes target by target and left a core idle for a third of the native
# build. Folders configured before keep their generator.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
mode=all
case "${1:-}" in
  --quick) mode=quick ;;
  --wine) mode=wine; shift ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick | --wine [--both] [PYTEST-ARGS ...]]" >&2; exit 2 ;;
esac

# part NAME COMMAND ...: runs one part and says how long it took.
part() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

# The Wine suite: builds what it needs, runs pytest, prints the count of passed, failed and
# skipped tests and fails when any failed or none ran.
wine_suite() {
  local both=0
  [ "${1:-}" = --both ] && { both=1; shift; }
  . scripts/windows-build.sh
  local builds=""
  if [ "$both" = 1 ] && windows_can_run_x86; then
    windows_build --preset windows || return 1
    builds="x86=$WIN_BUILD"
    windows_build --preset windows-x64 || return 1
    builds="$builds x64=$WIN_BUILD"
  else
    [ "$both" = 1 ] && echo "wine-tests: SKIPPED this machine runs no 32-bit x86 code (its" \
      "kernel's IA-32 emulation is off), so the shipped x86 build cannot be run beside the x64" \
      "build here; the scenarios run on the x64 build alone"
    windows_build --to-run || { echo "wine-tests: Windows build failed"; return 1; }
    builds="$T572_ARCH=$WIN_BUILD"
  fi
  local native=${T572_NATIVE_BUILD:-$ROOT/build/native}
  if [ -z "${T572_NATIVE_BUILD:-}" ]; then
    { cmake --preset native >/dev/null && cmake --build --preset native -j "$(nproc)" \
        --target jwhost gen_exchange >/dev/null; } || { echo "wine-tests: native build failed"; return 1; }
  fi
  [ $# -gt 0 ] || set -- tests/wine
  local report rc=0 start=$SECONDS
  report=$(mktemp /tmp/t572-wine-tests.XXXXXX.xml)
  # Debian's python3-pytest belongs to the system Python, whatever python3 comes first in PATH.
  T572_WINE_BUILDS=$builds T572_JWHOST=${T572_JWHOST:-$native/tools/jwhost/jwhost} \
    T572_GEN_EXCHANGE=$native/bench/gen_exchange \
    /usr/bin/python3 -B -m pytest -c tests/wine/pytest.ini --rootdir . --junitxml="$report" "$@" || rc=$?
  # pytest's own exit statuses: 5 means that no test was collected, which here is a failure.
  /usr/bin/python3 - "$report" "$rc" "$((SECONDS - start))" <<'PY' || rc=1
import sys
import xml.etree.ElementTree as ET
report, rc, secs = sys.argv[1], int(sys.argv[2]), sys.argv[3]
try:
    root = ET.parse(report).getroot()
    suite = root if root.tag == "testsuite" else root.find("testsuite")
    n = {k: int(suite.get(k, 0)) for k in ("tests", "failures", "errors", "skipped")}
except (OSError, ET.ParseError, AttributeError):
    n = dict(tests=0, failures=0, errors=0, skipped=0)
failed = n["failures"] + n["errors"]
passed = n["tests"] - failed - n["skipped"]
print(f"wine-tests: {passed} passed, {failed} failed, {n['skipped']} skipped in {secs} s")
if rc == 5 or n["tests"] == 0:
    print("wine-tests: FAIL no tests ran")
    sys.exit(1)
sys.exit(1 if rc != 0 or failed else 0)
PY
  rm -f "$report"
  return $rc
}

if [ "$mode" = wine ]; then
  part "packages (scripts/install-deps.sh)" ./scripts/install-deps.sh
  wine_suite "$@"
  exit
fi
part "packages of the native build (scripts/install-deps.sh --native)" ./scripts/install-deps.sh --native
if [ "$mode" = all ]; then
  # The others (cross-compilers, Wine, clang ...) install while the native build runs: apt
  # waits mostly on the network and the disk, the build on the cores. Not stopped if this
  # script ends early: an install cut short would leave dpkg half done.
  mkdir -p build
  ./scripts/install-deps.sh >build/install-deps.log 2>&1 &
  deps=$!
fi

jobs=$(nproc)
# --quick leaves out the installed package's test (label package): it builds a project of
# its own.
native() {
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$jobs"
  ctest --preset native -j "$jobs" $([ "$mode" = quick ] && echo -LE package)
}
part "native build and CTest" native
[ "$mode" = quick ] && exit 0

others() {
  wait "$deps" || { cat build/install-deps.log; echo "scripts/install-deps.sh failed"; return 1; }
}
part "the other packages (scripts/install-deps.sh, beside the native build)" others

# The unit tests of the library, jww/ and jwhost built -m32 with the shipped x86 build's
# flags (preset linux-x86): sizes and offsets on a 32-bit size_t. Where the machine runs no
# 32-bit code they run under qemu-i386 (CMake finds that out), which computes the x87's
# fsin, fcos and fpatan in double precision: the few tests whose bytes need the real
# instructions skip there, and the count and names of the skipped ones are printed.
x86() {
  local log=build/linux-x86/Testing/Temporary/LastTest.log rc=0
  cmake --preset linux-x86 >/dev/null
  cmake --build --preset linux-x86 -j "$jobs"
  ctest --preset linux-x86 -j "$jobs" || rc=1
  # Each skip's message follows the test's "[ RUN      ]" line; the emulator's are those that
  # name the x87 (util/testing_x87.h). Others skip as in the native run (root, say).
  local skipped others
  skipped=$(awk '/^\[ RUN      \]/ { name = $4 } /need the x87.s own fsin/ { print name }' "$log" | sort -u)
  others=$(grep -c '^\[  SKIPPED \] [A-Za-z_0-9/]*\.[A-Za-z_0-9/]* ([0-9]* ms)$' "$log" || true)
  others=$((others - $(printf '%s' "$skipped" | grep -c . || true)))
  if [ -n "$skipped" ]; then
    echo "x86 tests: $(echo "$skipped" | wc -l) skipped under the emulator: their expected bytes" \
      "need the x87's own fsin, fcos and fpatan, which qemu-i386 computes in double precision:"
    echo "$skipped" | sed 's/^/  /'
  else
    echo "x86 tests: none skipped for the emulator"
  fi
  [ "$others" -gt 0 ] && echo "x86 tests: $others more skipped for reasons of their own, as natively"
  return $rc
}
part "32-bit x86 unit tests (preset linux-x86)" x86

# Every Windows target of both builds, so the Windows code is compiled on every change.
. scripts/windows-build.sh
windows() {
  # Side by side: each fills the other's single-threaded configure and link steps.
  local x86 x64 rc=0
  windows_build --preset windows all &
  x86=$!
  windows_build --preset windows-x64 all &
  x64=$!
  wait "$x86" || rc=1
  wait "$x64" || rc=1
  [ "$rc" = 0 ] || return 1
  # The shipped exe imports only what the program needs from Windows.
  ./scripts/check-imports.sh
}
part "Windows builds (x86 and x64) and the x86 exe's imports" windows

# The Wine suite (tests/wine/) in one Wine session: end to end, the real t572.exe on a
# virtual display driven like a user would, on both builds, whose answers must be the same
# bytes; random files, 10^5 entities among them, under Wine and in the Linux build alike;
# the dialog laid out for 96 and 144 dpi; capture.bat through Wine's cmd.
part "Wine suite" wine_suite --both

# The release zip and the authors' kit (reproducible from the x86 build above and a clean
# one, complete, working unzipped, the kit's examples giving the same bytes on Windows and
# Linux) are tests of the Wine suite above: tests/wine/test_release.py and test_kit.py.

# Robustness: the unit tests under AddressSanitizer and UBSan, then each fuzz target for a
# bounded time from its seed corpus (the asan preset, clang).
sanitizers() {
  cmake --preset asan -DT572_FUZZ_SECONDS="${T572_FUZZ_SECONDS:-30}" >/dev/null
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs"
}
part "sanitizers and fuzzing" sanitizers
