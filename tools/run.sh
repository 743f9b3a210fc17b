#!/usr/bin/env bash
# Installs what is missing, builds both programs and starts the collector on
# 127.0.0.1:8765 from the program folder app/ at the repository's root. The
# programs are copied there, so archives, settings and .private/ stay out of
# build/ and survive a rebuild or `rm -rf build`. Extra arguments go to the
# collector (--no-open, --output ...).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target replay_collector collect_landings_tool

mkdir -p app
# Copied beside and renamed over, so that a collector still running from app/
# keeps its own executable.
for program in build/default/replay_collector/replay_collector \
               build/default/collect_landings/collect_landings; do
  cp "$program" "app/.$(basename "$program").new"
  mv -f "app/.$(basename "$program").new" "app/$(basename "$program")"
done
extension=build/default/replay_collector/bridge_companion_extension
if [[ -d $extension ]]; then
  rm -rf app/bridge_companion_extension
  cp -r "$extension" app/
fi

exec app/replay_collector "$@"
