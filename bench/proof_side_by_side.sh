#!/usr/bin/env bash
# The replay proof of the collector and of the Python peer on the same
# response file, back to back in one run (default: a generated maximal
# response). Usage: bench/proof_side_by_side.sh [RESPONSE_FILE] [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$here/../build/default}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
response=${1:-}
if [[ -z $response ]]; then
  response=$work/response.json
  "$build/bench/replay_payload_bench" --generate "$response"
fi
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/replay_payload_bench" "$response"
/usr/bin/python3 "$here/proof_peer.py" "$response"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
