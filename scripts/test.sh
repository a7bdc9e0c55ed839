#!/usr/bin/env bash
# Runs every test: installs what the machine lacks, builds natively and runs CTest,
# then cross-builds the Windows targets so the Windows code is compiled on every change.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

# End to end: the real t572.exe under Wine on a virtual display, driven like a user would.
./scripts/e2e-wine.sh
./scripts/crossbuild-compare.sh  # random files, 10^5 entities among them: t572.exe and jwhost alike

# The installed library package, as a transform author would use it.
./scripts/test-install.sh

# Robustness: the suite under AddressSanitizer/UBSan, then each fuzz target for a bounded time.
./scripts/sanitize.sh
./scripts/fuzz.sh "${T572_FUZZ_SECONDS:-60}"
