#!/usr/bin/env bash
# Installs what the lint stage needs (run as root): Debian's pyflakes3 and the
# locked ESLint of tools/lint (it runs on Node 18, Debian 12's, and later).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_deps.sh pyflakes3
if ! command -v npm >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends nodejs npm
fi
cd tools/lint
npm ci --engine-strict --prefer-offline --no-audit --no-fund
