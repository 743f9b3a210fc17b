#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit tests
# (normal and ASan+UBSan builds) and the end-to-end suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_deps.sh
bash tools/install_ui_test_deps.sh

cmake --preset default >/dev/null
cmake --build --preset default
ctest --test-dir build/default --output-on-failure

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --test-dir build/asan --output-on-failure -L unit
