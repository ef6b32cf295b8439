#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and only those that are missing.
#   tools/install-deps.sh [--test]   (--test adds what only the tests use)
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev
  libsdl2-dev liblua5.1-0-dev libfluidsynth-dev timgm6mb-soundfont
  libenet-dev libsodium-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth mesa-utils libgl1-mesa-dri xdotool
  fonts-liberation fonts-dejavu-core fonts-ipafont-gothic
)

# X files written by other programs, for the reader's tests; clang for the test that compiles the
# libraries with it (tools/clang_syntax.sh).
[ "${1:-}" = "--test" ] && packages+=(assimp-testmodels clang)
# A window manager for the tests of the window's place and keyboard focus (tests/gui_wm).
[ "${1:-}" = "--test" ] && packages+=(openbox)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
