#!/usr/bin/env bash
# End-to-end tests of t572.exe (tests/wine/test_e2e.py): the build this machine can run,
# under Wine on a virtual X display exactly as the host starts it (the exchange file
# JWC_TEMP.TXT and the settings file t572.dat beside it, no arguments), its dialog worked by
# t572drive.exe from the same Wine session; written answers compared byte for byte with
# what jwhost's headless run of the same dialog logic writes.
#
#   scripts/e2e-wine.sh [PYTEST-ARGS ...]
#
# Environment (all optional):
#   T572_WINDOWS_BUILD  folder of an existing Windows build (skips the preset build)
#   T572_JWHOST         path of an existing jwhost (skips building it)
#   T572_E2E_KEEP       1: keep the work folder for inspection
#   T572_E2E_ONLY       run only the scenarios whose names match (t_layout|t_keyboard)
cd "$(dirname "$0")/.." || exit 1
[ "${T572_E2E_KEEP:-0}" = 1 ] && export T572_WINE_KEEP=1
exec ./scripts/wine-tests.sh tests/wine/test_e2e.py "$@"
