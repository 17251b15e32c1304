#!/usr/bin/env bash
# Runs the GL tests (among them the pixel tests of every effect), the reference pictures and a
# short soak on a second OpenGL implementation: Mesa's zink, which turns OpenGL into Vulkan, here
# on lavapipe (Vulkan on the CPU). Same build and same display as the rest of the test run. The
# frame-by-frame comparison with the default driver is a test of the CTest suite
# (PictureTest/SecondImplementationTest.DrawsTheSameFrames).
# Usage: scripts/zink.sh [build dir, default build] [soak frames, default 224]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
soak_frames=${2:-224}
[ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh scripts/zink.sh "$@"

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

# Runs a test program in one process (one context for all its tests, much cheaper on zink than
# a process a test). Prints its whole output when a test fails; otherwise the reason of each
# skipped test and the summary.
run_tests() {
  local log status=0
  log=$(mktemp)
  "$@" > "$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    grep -h -A1 ': Skipped$' "$log" || true
    grep -E '^\[  (PASSED|SKIPPED) ' "$log" || true
  else
    cat "$log"
  fi
  rm -f "$log"
  return "$status"
}

echo "== GL tests on zink"
# A refused 4 GiB image leaves zink unable to draw the tests after it in the same process (it
# crashes in a later blit), so that test has a process of its own.
refused_image='ImageQualityTest.ShadowMapTheDriverRefusesKeepsTheOldOneAndSaysSo'
run_tests "$build_dir/tests/veldrane_gl_tests" --gtest_filter="-$refused_image"
run_tests "$build_dir/tests/veldrane_gl_tests" --gtest_filter="$refused_image"
run_tests "$build_dir/tests/veldrane_scene_tests"
echo "== Reference pictures on zink"
run_tests "$build_dir/tests/veldrane_e2e_tests" --gtest_filter='PictureTest.FramesMatchTheReferencePictures'
echo "== Soak on zink"
scripts/soak.sh "$soak_frames" "$build_dir"
