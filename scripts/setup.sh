#!/usr/bin/env bash
# Installs the Debian packages VELDRANE needs (only those missing) and configures and builds
# the project incrementally. Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libglfw3-dev libglew-dev libglm-dev libassimp-dev
  libfreeimage-dev libfreeimageplus-dev libfreetype-dev libgtest-dev
  fonts-dejavu-core
  # a font without Latin letters, bitmap-only fonts and a font of colour bitmaps, for the tests
  fonts-droid-fallback xfonts-base fonts-noto-color-emoji
  # the image tests write PNG chunks with zlib
  zlib1g-dev
  # Collada files from other exporters, for the tests
  assimp-testmodels
  xvfb xauth x11-utils xdotool imagemagick mesa-utils
  # GL call traces, for the shutdown test
  apitrace
  libgl1-mesa-dri
  # a second OpenGL implementation for the tests: zink, on the Vulkan CPU driver
  mesa-vulkan-drivers
  clang libclang-rt-14-dev
  # the format and static checks of the test command (scripts/check-code.sh)
  clang-format clang-tidy
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" "$@" > /dev/null
cmake --build "$build_dir" -j "$(nproc)"
