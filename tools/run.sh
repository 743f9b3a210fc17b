#!/usr/bin/env bash
# Installs what is missing, builds the collector and starts it on
# 127.0.0.1:8765. Extra arguments go to the collector (--no-open, --output ...).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target replay_collector
exec build/default/replay_collector/replay_collector "$@"
