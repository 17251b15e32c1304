#!/usr/bin/env bash
# Runs the sanitizer build of the scene (load, five frames, shutdown) under LeakSanitizer and
# fails when a leaked block's allocation stack passes through this repository's code. Blocks
# that the GL driver and the X libraries keep for the process's life are listed, not failed:
# their library is often unloaded by the time of the check, so no module can be named for them.
# Usage: scripts/leak-check.sh [sanitizer build dir, default build-sanitize (built if missing)]
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh scripts/leak-check.sh "$@"
build_dir=${1:-build-sanitize}
# The check needs the sanitizer build of the capture tool: the default folder is built when it
# is missing; any other folder must hold a sanitizer build.
if [ "$build_dir" = build-sanitize ] && [ ! -x "$build_dir/tools/veldrane_capture" ]; then
  scripts/setup.sh build-sanitize -DVELDRANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
fi
if ! grep -q '^VELDRANE_SANITIZE:BOOL=ON$' "$build_dir/CMakeCache.txt" 2> /dev/null; then
  echo "leak check: '$build_dir' is not a sanitizer build (configure it with -DVELDRANE_SANITIZE=ON)" >&2
  exit 2
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT

status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build_dir/tools/veldrane_capture" --size 160x100 --frames 5 > /dev/null 2> "$report" || status=$?
if [ "$status" -ne 0 ] && ! grep -q "LeakSanitizer: detected memory leaks" "$report"; then
  echo "leak check: the run failed (status $status) before the leak check"
  cat "$report"
  exit 1
fi

# One block per leak: its heading line and its stack frames. A block is ours when a symbolized
# frame (" in FUNCTION FILE:LINE") lies in the repository; a bare module address does not count,
# since the build folders lie in the repository too and an unloaded library's block may be
# named by the address of a module loaded there since.
ours=$(awk -v root="$PWD/" '
  /^(Direct|Indirect) leak of/ { if (block != "" && mine) print block; block = $0; mine = 0; next }
  /^ +#[0-9]+ / && block != "" { block = block "\n" $0; if (index($0, " in ") && index($0, root)) mine = 1; next }
  END { if (block != "" && mine) print block }' "$report")
leaks=$(grep -c -E '^(Direct|Indirect) leak of' "$report" || true)
if [ -n "$ours" ]; then
  echo "leak check: blocks allocated through our code were never freed:"
  echo "$ours"
  exit 1
fi
echo "leak check: nothing leaked by our code ($leaks block(s) left by the libraries)"
