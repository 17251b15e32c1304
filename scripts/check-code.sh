#!/usr/bin/env bash
# Checks the C++ sources without running them: the formatting .clang-format states, and a
# clang-tidy run (.clang-tidy) over the program's and the tools' sources with the compile
# commands of a configured build. Fails on any unformatted file or any clang-tidy warning.
# Usage: scripts/check-code.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

echo "== Formatting (clang-format)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== clang-tidy"
if [ ! -f "$build_dir/compile_commands.json" ]; then
  echo "no $build_dir/compile_commands.json: configure $build_dir first (scripts/setup.sh $build_dir)" >&2
  exit 1
fi
# Headers are checked through the sources that include them (HeaderFilterRegex). clang-tidy
# also counts the warnings it hides in outside headers; only the findings are shown.
log="$build_dir/clang-tidy.log"
if ! git ls-files -z 'app/*.cpp' 'core/*.cpp' 'effects/*.cpp' 'render/*.cpp' 'resources/*.cpp' 'scene/*.cpp' 'tools/*.cpp' |
  xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build_dir" --quiet > "$log" 2>&1; then
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" >&2
  echo "clang-tidy: the findings above fail the check (.clang-tidy names the checks)" >&2
  exit 1
fi
