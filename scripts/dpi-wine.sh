#!/usr/bin/env bash
# The dialog on a scaled screen (tests/wine/test_dpi.py): t572.exe under Wine at 96 and at
# 144 dpi, the test driver's dump checked against the 96-dpi layout in
# app/win32/test/dialog-layout.expected scaled by dpi/96 (every rectangle and the client
# size within a pixel, everything else unchanged); the font grows with the screen; each run
# also moves the dialog to a monitor of the other DPI and back. A screenshot of the dialog
# at each density is written for looking at.
#
# Environment (all optional):
#   T572_WINDOWS_BUILD  folder of an existing Windows build (skips the preset build)
#   T572_DPI_SHOTS      folder for the screenshots (default build/screenshots)
cd "$(dirname "$0")/.." || exit 1
exec ./scripts/wine-tests.sh tests/wine/test_dpi.py "$@"
