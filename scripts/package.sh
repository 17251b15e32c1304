#!/usr/bin/env bash
# Builds the Debian package, installs it with dpkg, starts the installed program by name on a
# virtual display from another folder, saves a screenshot and removes the package again (also
# when a step fails).
# Usage: scripts/package.sh [screenshot path, default out/installed.png]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
screenshot=$(realpath -m "${1:-out/installed.png}")
scripts/setup.sh build
install_packages dpkg-dev

echo "== Package"
(cd build && cpack -G DEB > /dev/null)
package=$(ls -t build/veldrane_*.deb | head -n 1)
dpkg-deb --info "$package" | grep -E '^ (Package|Version|Depends|Recommends|Installed-Size):'

elsewhere=$(mktemp -d)
installed=0
clean_up() {
  rm -rf "$elsewhere"
  [ "$installed" = 0 ] || as_root dpkg -r veldrane > /dev/null || true
}
trap clean_up EXIT

echo "== Install"
installed=1
as_root dpkg -i "$package" > /dev/null
echo "veldrane on the PATH: $(command -v veldrane)"
# The program imports its models through the helper beside it.
dpkg -L veldrane | grep -x /usr/share/veldrane/veldrane_importer

echo "== Run the installed program from ${elsewhere}"
status=0
scripts=$PWD/scripts
(cd "$elsewhere" && "$scripts/with-display.sh" "$scripts/preview.sh" 300 "$screenshot" veldrane 800 600 0 \
  2> "$elsewhere/errors.txt") || status=$?
echo "Exit status: $status"
cat "$elsewhere/errors.txt" >&2
if grep -q "ERROR ASSIMP" "$elsewhere/errors.txt"; then
  echo "the installed program refused a model"; status=1
fi

echo "== Remove"
as_root dpkg -r veldrane > /dev/null
installed=0
if dpkg-query -W -f='${Status}\n' veldrane 2> /dev/null | grep -q ' installed$'; then
  echo "still installed"; exit 1
fi
if [ -e /usr/share/veldrane ] || [ -e /usr/bin/veldrane ]; then
  echo "files left under /usr/share/veldrane or /usr/bin/veldrane"; exit 1
fi
echo "Removed: no files left under /usr/share/veldrane or /usr/bin/veldrane"
exit "$status"
