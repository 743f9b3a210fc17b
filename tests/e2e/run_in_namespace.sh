#!/usr/bin/env bash
# Runs the end-to-end suite (pytest arguments as given) inside a private
# network and mount namespace, so that the collector under test binds the real
# 127.0.0.1:8765 without meeting anything of the host, and the suite may
# bind-mount files (/etc/hosts, a CA bundle) that only it sees. Needs root.
set -euo pipefail

if [[ "${COLLECTOR_E2E_NAMESPACE:-}" != 1 ]]; then
  exec unshare --net --mount env COLLECTOR_E2E_NAMESPACE=1 bash "$0" "$@"
fi

# Mounts made here stay in this namespace.
mount --make-rprivate /
ip link set lo up
exec /usr/bin/python3 -m pytest "$@"
