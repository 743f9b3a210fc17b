#!/usr/bin/env bash
# Builds the Windows executables with mingw-w64 and tests them under Wine
# (run as root): the unit tests through `ctest --preset windows`, then the
# end-to-end cases of tests/e2e/wine in the suite's private namespace, which
# compare the analysis tool with the Linux build's. Installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_windows_deps.sh

cmake --preset windows >/dev/null
cmake --build --preset windows
# Under full load Wine has now and then left a socket operation unfinished
# after its close, and a server test then waits for ever: the preset stops a
# test after 300 s and runs a timed-out one once more.
ctest --preset windows

# The Linux analysis tool that the Windows one must match byte for byte.
if [[ ! -f build/default/CMakeCache.txt ]]; then
  cmake --preset default >/dev/null
fi
cmake --build --preset default --target collect_landings_tool

# The fake Bridge must serve the host that the Windows build was made for.
bridge_host=$(sed -n 's/^BRIDGE_HOST:STRING=//p' build/windows/CMakeCache.txt)
COLLECTOR_WINDOWS_BUILD_DIR=$PWD/build/windows COLLECTOR_BUILD_DIR=$PWD/build/default \
  BRIDGE_HOST=$bridge_host \
  bash tests/e2e/run_in_namespace.sh -q -p no:cacheprovider tests/e2e/wine
