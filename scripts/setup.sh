#!/usr/bin/env bash
# Installs the Debian packages VELDRANE needs (only those missing, with apt-get: as root or
# through sudo, from the package network) and configures and builds the project incrementally.
# Usage: scripts/setup.sh [--program] [build-dir] [extra cmake args...]
# --program: only what running the program needs: its packages, and the program and its data
# built (the tests and tools are left out, and a new build folder is configured without them).
set -euo pipefail
cd "$(dirname "$0")/.."

program_only=0
if [ "${1:-}" = --program ]; then
  program_only=1
  shift
fi

program_packages=(
  build-essential cmake pkg-config
  libglfw3-dev libglew-dev libglm-dev libassimp-dev
  libfreeimage-dev libfreeimageplus-dev libfreetype-dev
  # the settings panel (Dear ImGui, whose font code uses stb)
  libimgui-dev libstb-dev
  fonts-dejavu-core
  libgl1-mesa-dri
  # the tools' settings and batch files, and their command lines (header-only; every configure
  # of the build looks for them)
  nlohmann-json3-dev libcli11-dev
  # the private virtual display and the preview's screenshot (scripts/run.sh)
  xvfb xauth x11-utils xdotool imagemagick
)
test_packages=(
  libgtest-dev
  # a font without Latin letters, bitmap-only fonts and a font of colour bitmaps, for the tests
  fonts-droid-fallback xfonts-base fonts-noto-color-emoji
  # the image tests write PNG chunks with zlib
  zlib1g-dev
  # Collada files from other exporters, for the tests
  assimp-testmodels
  mesa-utils
  # GL call traces, for the shutdown test
  apitrace
  # a second OpenGL implementation for the tests: zink, on the Vulkan CPU driver
  mesa-vulkan-drivers
  clang libclang-rt-14-dev
  # the format and static checks of the test command (scripts/check-code.sh)
  clang-format clang-tidy
)
packages=("${program_packages[@]}")
[ "$program_only" = 1 ] || packages+=("${test_packages[@]}")
source scripts/packages.sh
install_packages "${packages[@]}"

build_dir=${1:-build}
shift || true
if [ "$program_only" = 1 ]; then
  # A build folder configured before keeps its choice; a new one needs no GoogleTest.
  [ -f "$build_dir/CMakeCache.txt" ] || set -- -DVELDRANE_BUILD_TESTS=OFF "$@"
  cmake -S . -B "$build_dir" "$@" > /dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target veldrane assets
else
  cmake -S . -B "$build_dir" -DVELDRANE_BUILD_TESTS=ON "$@" > /dev/null
  cmake --build "$build_dir" -j "$(nproc)"
fi
