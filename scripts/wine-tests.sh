#!/usr/bin/env bash
# Runs the Wine test suite (tests/wine/, pytest): t572.exe under Wine on a private virtual
# display with a window manager and a throw-away prefix, one of each for the whole run.
# Builds what the suite needs first; prints the count of passed, failed and skipped tests
# and fails when any failed or none ran.
#
#   scripts/wine-tests.sh [--both] [PYTEST-ARGS ...]
#       --both: the shipped x86 build and the x64 build, where this machine runs x86 code
#       (the end-to-end scenarios run on each and their files are compared); else the
#       build this machine can run. PYTEST-ARGS: test files, -k, -x, ... (default: all).
#
# Environment: T572_WINDOWS_BUILD (an existing x86 build folder), T572_JWHOST and
# T572_NATIVE_BUILD (an existing native build), and those of tests/wine/conftest.py.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
ROOT=$(pwd)
both=0
[ "${1:-}" = --both ] && { both=1; shift; }

./scripts/install-deps.sh || exit 1
. scripts/windows-build.sh
builds=""
if [ "$both" = 1 ] && windows_can_run_x86; then
  windows_build --preset windows || exit 1
  builds="x86=$WIN_BUILD"
  windows_build --preset windows-x64 || exit 1
  builds="$builds x64=$WIN_BUILD"
else
  [ "$both" = 1 ] && echo "wine-tests: SKIPPED this machine runs no 32-bit x86 code (its" \
    "kernel's IA-32 emulation is off), so the shipped x86 build cannot be run beside the x64" \
    "build here; the scenarios run on the x64 build alone"
  windows_build --to-run || { echo "wine-tests: Windows build failed"; exit 1; }
  builds="$T572_ARCH=$WIN_BUILD"
fi
NATIVE=${T572_NATIVE_BUILD:-$ROOT/build/native}
if [ -z "${T572_NATIVE_BUILD:-}" ]; then
  { cmake --preset native >/dev/null && cmake --build --preset native -j "$(nproc)" \
      --target jwhost gen_exchange >/dev/null; } || { echo "wine-tests: native build failed"; exit 1; }
fi
export T572_WINE_BUILDS=$builds
export T572_JWHOST=${T572_JWHOST:-$NATIVE/tools/jwhost/jwhost}
export T572_GEN_EXCHANGE=$NATIVE/bench/gen_exchange

[ $# -gt 0 ] || set -- tests/wine
report=$(mktemp /tmp/t572-wine-tests.XXXXXX.xml)
start=$SECONDS
# Debian's python3-pytest belongs to the system Python, whatever python3 comes first in PATH.
/usr/bin/python3 -B -m pytest -c tests/wine/pytest.ini --rootdir . --junitxml="$report" "$@"
rc=$?
# pytest's own exit statuses: 5 means that no test was collected, which here is a failure.
/usr/bin/python3 - "$report" "$rc" "$((SECONDS - start))" <<'PY'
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
status=$?
rm -f "$report"
exit $status
