#!/usr/bin/env bash
# The shipped x86 t572.exe and the x64 build must write the same bytes. Under Wine, each
# build is run on every example file (examples/*.txt) with a few dialog settings, and the
# answers and settings files are compared byte for byte (tests/wine/test_examples.py); then
# the end-to-end scenarios run on each build and every file the program wrote there is
# compared between the two (tests/wine/test_e2e.py).
#
#   scripts/compare-builds.sh [--examples-only]
cd "$(dirname "$0")/.." || exit 1
tests=(tests/wine/test_examples.py tests/wine/test_e2e.py)
[ "${1:-}" = --examples-only ] && tests=(tests/wine/test_examples.py)

. scripts/windows-build.sh
if ! windows_can_run_x86; then
  echo "compare-builds: SKIPPED this machine runs no 32-bit x86 code (its kernel's IA-32" \
    "emulation is off), so the shipped x86 build cannot be run beside the x64 build here;" \
    "the end-to-end tests run on the x64 build alone"
  [ "${1:-}" = --examples-only ] && exit 0
  exec ./scripts/e2e-wine.sh
fi
exec ./scripts/wine-tests.sh --both "${tests[@]}"
