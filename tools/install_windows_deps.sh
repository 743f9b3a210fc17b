#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under Wine need besides
# the Linux build's packages (run as root): the mingw-w64 cross compiler with
# POSIX threads, zlib for it, and wine64 with GnuTLS (Wine's TLS for
# WinHTTP, only recommended by Debian's package).
set -euo pipefail
exec bash "$(dirname "$0")/install_deps.sh" \
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 libgnutls30
