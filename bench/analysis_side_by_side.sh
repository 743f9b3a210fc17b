#!/usr/bin/env bash
# The analysis tool and the Python peer of its algorithm on the same response
# file, back to back in one run (default: the generated maximal response),
# with their times, the tool's peak memory (GNU time) and a byte comparison
# of the three outputs. Usage: bench/analysis_side_by_side.sh [RESPONSE_FILE] [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$here/../build/default}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
response=${1:-}
if [[ -z $response ]]; then
  response=$work/match.bench.json
  "$build/bench/replay_payload_bench" --generate "$response"
fi
response=$(realpath "$response")
mkdir "$work/tool" "$work/peer"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "response: $(stat -c %s "$response") bytes"
(cd "$work/tool" && /usr/bin/time -f "collect_landings: %e s wall, %U s user, peak RSS %M KiB" \
  "$build/collect_landings/collect_landings" "$response" --decoded replay_decoded.json \
  --csv landings.csv --aircraft-csv aircraft_path.csv >/dev/null)
/usr/bin/python3 "$here/analysis_peer.py" "$response" "$work/peer"
echo "decoded document: $(stat -c %s "$work/tool/replay_decoded.json") bytes"
for output in replay_decoded.json landings.csv aircraft_path.csv; do
  if cmp -s "$work/tool/$output" "$work/peer/$output"; then
    echo "$output: identical"
  else
    echo "$output: DIFFERS"
  fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
