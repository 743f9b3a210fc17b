#!/usr/bin/env bash
# Installs what the fuzz preset needs besides the Linux build's packages (run
# as root): clang 16 and its runtime libraries (libFuzzer and the sanitizers).
set -euo pipefail
exec bash "$(dirname "$0")/install_deps.sh" clang-16 libclang-rt-16-dev
