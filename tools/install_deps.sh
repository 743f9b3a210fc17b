#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (run as root).
# Skips apt entirely when everything is already there. Extra package names
# given as arguments are installed too (tools/install_windows_deps.sh,
# tools/install_fuzz_deps.sh).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang-format git
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev zlib1g-dev libasio-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pytest openssl ca-certificates util-linux iproute2
  unicode-data strace
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
