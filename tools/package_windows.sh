#!/usr/bin/env bash
# Builds the two Windows executables (mingw-w64 cross build, windows preset)
# and writes dist/vantrel-replay-collector-<version>-windows-x64.zip: the
# executables, the companion extension folder when the build has one, and
# the users' read-me in Korean; dist/SHA256SUMS then lists the zips of dist/.
# Installs the cross compiler when missing (as root).
#
#   BRIDGE_HOST=<host> bash tools/package_windows.sh   # a package for users
#   bash tools/package_windows.sh --test-package       # for tests only
#
# A package for users needs the real Bridge host: built for a placeholder
# host it can download nothing and its extension matches no real site, so
# it is refused. --test-package builds one anyway (for the placeholder host
# unless BRIDGE_HOST names another), with "TEST" in the zip's name.
set -euo pipefail
cd "$(dirname "$0")/.."

test_package=false
case "${1:-}" in
  "") ;;
  --test-package) test_package=true ;;
  *)
    echo "usage: BRIDGE_HOST=<host> $0 | $0 --test-package" >&2
    exit 2
    ;;
esac

host=${BRIDGE_HOST:-}
# Names that no real site has: example domains and reserved top-level ones.
is_placeholder() {
  local name=${1,,}
  [[ -z $name || $name == localhost || $name =~ (^|\.)example(\.(com|net|org))?$ ||
    $name =~ \.(invalid|test|example|localhost)$ ]]
}
if is_placeholder "$host"; then
  if ! $test_package; then
    echo "package_windows.sh: refused: BRIDGE_HOST is ${host:-not set}, not a real Bridge host." >&2
    echo "Set BRIDGE_HOST=<host> for a package for users, or pass --test-package." >&2
    exit 1
  fi
  host=${host:-bridge.example.invalid}
fi

bash tools/install_windows_deps.sh

cmake --preset windows -DBRIDGE_HOST="$host" >/dev/null
cmake --build --preset windows --target replay_collector collect_landings_tool

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
name=vantrel-replay-collector-$version
if $test_package; then
  name=$name-TEST
fi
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
# The checksums that users compare with (Get-FileHash on Windows).
(cd dist && sha256sum -- *.zip >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)
echo "$zip"
