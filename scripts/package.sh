#!/usr/bin/env bash
# Builds the Debian package, installs it with dpkg, starts the installed program by name on a
# virtual display from another folder, saves a screenshot and removes the package again.
# Usage: scripts/package.sh [screenshot path, default out/installed.png]
set -euo pipefail
cd "$(dirname "$0")/.."
screenshot=$(realpath -m "${1:-out/installed.png}")
scripts/setup.sh build

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
dpkg-query -W -f='${Status}' dpkg-dev 2> /dev/null | grep -q "install ok installed" \
  || DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends dpkg-dev

echo "== Package"
(cd build && cpack -G DEB > /dev/null)
package=$(ls -t build/veldrane_*.deb | head -n 1)
dpkg-deb --info "$package" | grep -E '^ (Package|Version|Depends|Recommends|Installed-Size):'

echo "== Install"
"${sudo_cmd[@]}" dpkg -i "$package" > /dev/null
trap '"${sudo_cmd[@]}" dpkg -r veldrane > /dev/null' EXIT
echo "veldrane on the PATH: $(command -v veldrane)"
# The program imports its models through the helper beside it.
dpkg -L veldrane | grep -x /usr/share/veldrane/veldrane_importer

elsewhere=$(mktemp -d)
echo "== Run the installed program from ${elsewhere}"
source scripts/virtual-display.sh
source scripts/preview.sh
status=0
(cd "$elsewhere" && preview_program 300 "$screenshot" veldrane 800 600 0 2> "$elsewhere/errors.txt") || status=$?
echo "Exit status: $status"
cat "$elsewhere/errors.txt" >&2
if grep -q "ERROR ASSIMP" "$elsewhere/errors.txt"; then
  echo "the installed program refused a model"; status=1
fi

echo "== Remove"
"${sudo_cmd[@]}" dpkg -r veldrane > /dev/null
trap - EXIT
if dpkg-query -W veldrane > /dev/null 2>&1 && dpkg-query -W -f='${Status}' veldrane | grep -q installed; then
  echo "still installed"; exit 1
fi
[ ! -e /usr/share/veldrane ] && [ ! -e /usr/bin/veldrane ] && echo "Removed: no files left under /usr/share/veldrane or /usr/bin/veldrane"
exit "$status"
