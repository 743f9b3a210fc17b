#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under Wine need besides
# the Linux build's packages (run as root): the mingw-w64 cross compiler with
# POSIX threads, zlib for it, wine64 with GnuTLS (Wine's TLS for WinHTTP,
# only recommended by Debian's package), and the Korean UTF-8 locale, under
# which Wine behaves as a Korean Windows (code page 949, Korean system
# messages) and still maps Korean file names.
set -euo pipefail
bash "$(dirname "$0")/install_deps.sh" \
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 libgnutls30 locales
if ! locale -a 2>/dev/null | grep -qix 'ko_KR\.utf-\?8'; then
  localedef -i ko_KR -f UTF-8 ko_KR.UTF-8
fi
