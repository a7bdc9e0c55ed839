#!/usr/bin/env bash
# Installs the Debian packages the build, the Windows cross-builds and the Wine tests need;
# --native: only those of the native build and its tests; --profiling: also the profiling
# tools of scripts/profile-32.sh, which no test uses.
# Safe to run again: it installs only what is missing.
set -euo pipefail

native=(
  cmake g++ make ninja-build libgtest-dev libgmock-dev libbenchmark-dev  # native build and tests
  doxygen                                       # the API reference in the authors' kit
  libcli11-dev       # jwhost's command line (header-only; the Windows builds take it from here)
)
packages=(
  "${native[@]}"
  g++-mingw-w64-i686-win32 mingw-w64-i686-dev binutils-mingw-w64-i686        # t572.exe (x86)
  g++-mingw-w64-x86-64-win32 mingw-w64-x86-64-dev binutils-mingw-w64-x86-64  # the x64 build
  wine64 wine32:i386 fonts-wine xvfb xdotool imagemagick fonts-ipafont-gothic  # running it on Linux
  zip unzip clang libclang-rt-14-dev                          # release zip, fuzzing and sanitizers
  locales                                    # ja_JP.UTF-8 for the Wine tests in Japanese folders
  python3-pytest                                             # the Wine test suite, tests/wine/
  time                                          # peak memory in scripts/bench-windows.sh
  g++-multilib qemu-user           # the 32-bit x86 unit tests (-m32), under qemu-i386 if need be
)
case "${1:-}" in
  --native) packages=("${native[@]}") ;;
  --profiling) packages+=(valgrind linux-perf) ;;  # the 32-bit code's profile
  "") ;;
  *) echo "usage: scripts/install-deps.sh [--native | --profiling]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt=(apt-get -o DPkg::Lock::Timeout=600)
# Wine runs the 32-bit program through its i386 loader.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture (for wine32)"
  $sudo dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}"
$sudo "${apt[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo "${apt[@]}" install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
