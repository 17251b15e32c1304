#!/usr/bin/env bash
# Runs the GL tests (among them the pixel tests of every effect), the picture tests and a short
# soak on a second OpenGL implementation: Mesa's zink, which turns OpenGL into Vulkan, here on
# lavapipe (Vulkan on the CPU). Same build and same display as the rest of the test run. The
# frame-by-frame comparison with the default driver is a test of the CTest suite
# (PictureTest.SecondImplementationDrawsTheSameFrames).
# Usage: scripts/zink.sh [build dir, default build] [soak frames, default 120]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
soak_frames=${2:-120}
source scripts/virtual-display.sh

# Mesa's loader takes zink in place of llvmpipe; the Vulkan side wants a private runtime folder.
export MESA_LOADER_DRIVER_OVERRIDE=zink LIBGL_ALWAYS_SOFTWARE=1
export XDG_RUNTIME_DIR="$PWD/$build_dir/zink-runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
renderer=$(glxinfo -B 2>&1 | sed -n 's/^OpenGL renderer string: //p')
case "$renderer" in
  zink*) echo "Renderer: $renderer" ;;
  *) echo "zink did not start (renderer '$renderer'); scripts/setup.sh installs mesa-vulkan-drivers"; exit 1 ;;
esac

# CTest prints the output of failed tests only; a skipped test's reason is in its log.
skip_reasons() {
  grep -h -A1 ': Skipped$' "$build_dir/Testing/Temporary/LastTest.log" || true
}
echo "== GL tests on zink"
ctest --test-dir "$build_dir" --output-on-failure -j 2 -L '^gl$'
skip_reasons
echo "== Picture tests on zink"
ctest --test-dir "$build_dir" --output-on-failure -R '^PictureTest\.'
skip_reasons
echo "== Soak on zink"
scripts/soak.sh "$soak_frames" "$build_dir"
