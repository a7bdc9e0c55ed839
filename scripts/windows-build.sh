# Sourced by the scripts that use a Windows build of t572.
#
#   . scripts/windows-build.sh
#   windows_build [--preset NAME] [TARGET ...]   # default: preset windows, t572 and t572drive
#
# Configures and builds the targets with the preset (quietly; the output is shown when it
# fails), or, when T572_WINDOWS_BUILD names an existing build folder, takes that one as it
# is. Then WIN_BUILD is the build folder and the build's facts are set from CMake
# (app/win32/build-info.sh): T572_VERSION, T572_ARCH, T572_RELEASE_NAME, T572_EXE,
# T572_DRIVE, T572_GUIDE, T572_OBJDUMP. Returns non-zero when the build fails.
#
# shellcheck shell=bash

windows_build() {
  local preset=windows
  if [ "${1:-}" = --preset ]; then
    preset=$2
    shift 2
  fi
  local targets=("$@")
  [ ${#targets[@]} -gt 0 ] || targets=(t572 t572drive)
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [ -n "${T572_WINDOWS_BUILD:-}" ] && [ "$preset" = windows ]; then
    WIN_BUILD=$T572_WINDOWS_BUILD
  else
    WIN_BUILD=$root/build/$preset
    local log
    log=$(mktemp)
    if ! (cd "$root" && cmake --preset "$preset" && cmake --build --preset "$preset" \
          -j "$(nproc)" --target "${targets[@]}") >"$log" 2>&1; then
      tail -40 "$log" >&2
      rm -f "$log"
      echo "windows-build: the $preset build failed" >&2
      return 1
    fi
    rm -f "$log"
  fi
  local info=$WIN_BUILD/app/win32/build-info.sh
  if [ ! -f "$info" ]; then
    echo "windows-build: $info is missing (not a configured Windows build?)" >&2
    return 1
  fi
  # shellcheck source=/dev/null
  . "$info"
  T572_EXE=$WIN_BUILD/$T572_EXE
  T572_DRIVE=$WIN_BUILD/$T572_DRIVE
  T572_GUIDE=$WIN_BUILD/$T572_GUIDE
}
