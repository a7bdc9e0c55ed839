#!/usr/bin/env bash
# The Windows and Linux builds compute the same answers (tests/wine/test_crossbuild.py):
# random exchange files (circles; a selection of circles, arcs and tilted ellipses, points
# with indicated points, lines and texts; Shift-JIS and UTF-8; one and two lines) go
# through t572.exe under Wine, confirmed with OK as a user does, and through jwhost's
# headless run of the same dialog; the two answers must be the same bytes. One large file
# (10^5 entities) is among them.
#
# Environment (all optional):
#   T572_WINDOWS_BUILD  folder of an existing Windows build (skips the preset build)
#   T572_NATIVE_BUILD   folder of an existing native build with jwhost and gen_exchange
#   T572_CROSS_SEED     seed of the first file (default: random, in each case's name)
#   T572_CROSS_SIZE     entities of the small files (default 5000)
#   T572_CROSS_LARGE    entities of the large file (default 100000; 0 skips it)
#   T572_CROSS_KEEP     1: keep the work folder for inspection
cd "$(dirname "$0")/.." || exit 1
[ "${T572_CROSS_KEEP:-0}" = 1 ] && export T572_WINE_KEEP=1
exec ./scripts/wine-tests.sh tests/wine/test_crossbuild.py "$@"
