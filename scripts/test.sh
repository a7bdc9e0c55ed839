#!/usr/bin/env bash
# Runs every test: installs what the machine lacks, builds natively and runs CTest, then
# the Windows builds (x86, shipped, and x64) under Wine, capture.bat, the release zip, the
# authors' kit, the installed library package, the sanitizers and the fuzz targets.
#
#   scripts/test.sh            everything (what CI runs)
#   scripts/test.sh --quick    the native build and CTest only, for the inner loop
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
./scripts/install-deps.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"
[ "$quick" = 1 ] && exit 0

# Every Windows target of both builds, so the Windows code is compiled on every change.
. scripts/windows-build.sh
windows_build --preset windows all
windows_build --preset windows-x64 all

# The shipped exe imports only what the program needs from Windows.
./scripts/check-imports.sh

# The Wine suite (tests/wine/) in one Wine session: end to end, the real t572.exe on a
# virtual display driven like a user would, on both builds, whose answers must be the same
# bytes (compare-builds.sh); random files, 10^5 entities among them, under Wine and in the
# Linux build alike (crossbuild-compare.sh); the dialog laid out for 96 and 144 dpi
# (dpi-wine.sh).
./scripts/wine-tests.sh --both

# capture.bat records what the host writes and leaves it untouched.
./scripts/test-capture.sh

# The release zip and the authors' kit (reproducible from one pair of clean builds,
# complete, working unzipped, the kit's examples giving the same bytes on Windows and
# Linux) are tests of the Wine suite above: tests/wine/test_release.py and test_kit.py.

# The installed library package, as a transform author would use it.
./scripts/test-install.sh

# Robustness: the suite under AddressSanitizer/UBSan, then each fuzz target for a bounded time.
./scripts/sanitize.sh
./scripts/fuzz.sh "${T572_FUZZ_SECONDS:-60}"
