#!/usr/bin/env bash
# Installs what the browser tests of the collector page and of the companion
# extension need (run as root): Debian's chromium and the locked node
# packages of tests/ui.
set -euo pipefail
cd "$(dirname "$0")/.."

# fonts-noto-cjk: Korean glyphs for the screenshots. libnss3-tools: certutil,
# which makes the NSS database through which Chromium trusts the test CA.
packages=(chromium fonts-noto-cjk libnss3-tools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm usually come with the machine; Debian's own otherwise.
command -v npm >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locked packages run on Node 18 (Debian 12's) and later.
required=$(sed -n 's/.*"node": *">=\([0-9]*\)".*/\1/p' tests/ui/package.json | head -n 1)
major=$(node --version | sed 's/^v\([0-9]*\).*/\1/')
if ((major < required)); then
  echo "The browser tests need Node.js $required or later; this machine has $(node --version)." >&2
  exit 1
fi

# playwright-core never downloads a browser of its own; the tests use /usr/bin/chromium.
cd tests/ui
npm ci --prefer-offline --no-audit --no-fund
