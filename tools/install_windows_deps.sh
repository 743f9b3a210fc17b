#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under Wine need besides
# tools/install_deps.sh (run as root): the mingw-w64 cross compiler with POSIX
# threads, zlib for it, and wine64 with GnuTLS (Wine's TLS for WinHTTP, only
# recommended by Debian's package). Skips apt entirely when all are there.
set -euo pipefail

packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 libgnutls30)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
