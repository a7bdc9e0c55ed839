# Sourced by the scripts that use a Windows build of t572.
#
#   . scripts/windows-build.sh
#   windows_build [--preset NAME | --to-run] [TARGET ...]
#                              # default: preset windows (the shipped x86 build), t572 and
#                              # t572drive; --to-run: the build this machine can run
#   windows_can_run_x86        # whether this machine runs 32-bit x86 programs
#   native_jwhost              # JWHOST: the Linux jwhost the Windows answers are held to
#
# Configures and builds the targets with the preset (quietly; the output is shown when it
# fails), or, when T572_WINDOWS_BUILD (for the windows preset) or T572_WINDOWS_X64_BUILD
# (for windows-x64) names an existing build folder, takes that one as it is. Then
# WIN_BUILD is the build folder and the build's facts are set from CMake
# (app/win32/build-info.sh): T572_VERSION, T572_ARCH, T572_RELEASE_NAME, T572_EXE,
# T572_DRIVE, T572_GUIDE, T572_JWHOST_EXE, T572_OBJDUMP. Returns non-zero when
# the build fails.
#
# shellcheck shell=bash

# Wine starts an x86 program through its 32-bit loader, which only a kernel with IA-32
# emulation can run; some virtual machines boot without it, and the loader then fails to
# start with "exec format error" (126). Any other failure is left to the run to report.
windows_can_run_x86() {
  local rc=0
  /usr/lib/wine/wine --version >/dev/null 2>&1 || rc=$?
  [ "$rc" != 126 ]
}

windows_build() {
  local preset=windows
  if [ "${1:-}" = --preset ]; then
    preset=$2
    shift 2
  elif [ "${1:-}" = --to-run ]; then
    shift
    if [ -z "${T572_WINDOWS_BUILD:-}" ] && ! windows_can_run_x86; then
      # The same source built for x64, so the run is still the Windows program's.
      echo "windows-build: NOTE this machine runs no 32-bit x86 code (its kernel's IA-32" \
        "emulation is off): the x64 build runs here in place of the shipped x86 t572.exe" >&2
      preset=windows-x64
    fi
  fi
  local targets=("$@")
  [ ${#targets[@]} -gt 0 ] || targets=(t572 t572drive)
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local handed=""
  case $preset in
    windows) handed=${T572_WINDOWS_BUILD:-} ;;
    windows-x64) handed=${T572_WINDOWS_X64_BUILD:-} ;;
  esac
  if [ -n "$handed" ]; then
    WIN_BUILD=$handed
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
  T572_JWHOST_EXE=$WIN_BUILD/$T572_JWHOST_EXE
}

# The Linux jwhost: T572_JWHOST when given, else the native preset's, built quietly.
native_jwhost() {
  if [ -n "${T572_JWHOST:-}" ]; then
    JWHOST=$T572_JWHOST
    return 0
  fi
  JWHOST=$PWD/build/native/tools/jwhost/jwhost
  cmake --preset native >/dev/null && cmake --build --preset native -j "$(nproc)" \
    --target jwhost >/dev/null
}
