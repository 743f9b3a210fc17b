#!/usr/bin/env bash
# Builds the two Windows executables (mingw-w64 cross build, windows preset)
# and writes dist/vantrel-replay-collector-<version>-windows-x64.zip: the
# executables, the companion extension folder when the build has one, and
# the users' read-me in Korean. A packager sets the real Bridge host with
# BRIDGE_HOST=<host>. Installs the cross compiler when missing (as root).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_windows_deps.sh

cmake --preset windows ${BRIDGE_HOST:+-DBRIDGE_HOST=$BRIDGE_HOST} >/dev/null
cmake --build --preset windows --target replay_collector collect_landings_tool

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
name=vantrel-replay-collector-$version
build=build/windows
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT

mkdir "$staging/$name"
cp "$build/replay_collector/replay_collector.exe" "$build/collect_landings/collect_landings.exe" \
  "$staging/$name/"
extension="$build/replay_collector/bridge_companion_extension"
if [[ -d $extension ]]; then
  cp -r "$extension" "$staging/$name/"
fi
# Notepad reads UTF-8 surely with a byte-order mark; Windows text ends lines with CR LF.
{
  printf '\xef\xbb\xbf'
  sed -e "s/@VERSION@/$version/" -e 's/$/\r/' tools/windows_readme_ko.txt
} >"$staging/$name/README.txt"

mkdir -p dist
zip="$PWD/dist/$name-windows-x64.zip"
rm -f "$zip"
(cd "$staging" && python3 -m zipfile -c "$zip" "$name")
echo "$zip"
