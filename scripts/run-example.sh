#!/usr/bin/env bash
# The main job. The transform program is not built yet: for now this installs what the
# machine lacks and builds everything (natively and for Windows), and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset native >/dev/null && cmake --build --preset native -j "$(nproc)"
cmake --preset windows >/dev/null && cmake --build --preset windows -j "$(nproc)"
echo "Built the library natively and for Windows; the transform itself is not there yet."
