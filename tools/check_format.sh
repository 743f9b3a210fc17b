#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format (Debian's,
# with the root .clang-format) makes of it, and names those files. In a git
# checkout the tracked files are checked; in a tree without .git (a downloaded
# source archive) every C++ file outside build/ and node_modules/.
set -euo pipefail
cd "$(dirname "$0")/.."

# The project's own checkout, not a source archive unpacked inside another one.
if [[ "$(git rev-parse --show-toplevel 2>/dev/null)" == "$(pwd -P)" ]]; then
  git ls-files -z '*.cpp' '*.h'
else
  find . \( -name build -o -name node_modules -o -name .git \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run -Werror
