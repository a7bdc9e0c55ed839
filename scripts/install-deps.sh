#!/usr/bin/env bash
# Installs the Debian packages the build, the Windows cross-build and the Wine tests need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev   # native build and tests
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64  # t572.exe
  wine64 fonts-wine xvfb xdotool imagemagick fonts-ipafont-gothic  # running t572.exe on Linux
  zip clang libclang-rt-14-dev                                # release zip, fuzzing and sanitizers
  locales                                    # ja_JP.UTF-8 for the Wine tests in Japanese folders
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
