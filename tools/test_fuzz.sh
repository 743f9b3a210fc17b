#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang-16, ASan+UBSan) and
# runs each one for a short time on its seed corpus (fuzz/corpus/<target>),
# one after the other at the lowest priority, on one core. Fails when a target finds a
# crash, a leak, undefined behaviour or a broken invariant; the input that
# did it is kept as build/fuzz/findings/<target>/crash-*.
#   FUZZ_SECONDS   seconds per target (default 30)
#   FUZZ_RUNS      stop a target after this many executions instead (0: no limit)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
runs=${FUZZ_RUNS:-0}

bash tools/install_fuzz_deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_targets

failed=0
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  # New inputs go to the build tree; the committed seeds stay as they are.
  corpus=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  printf '\n--- %s\n' "$target"
  run=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
       -artifact_prefix="$findings/")
  ((runs > 0)) && run+=(-runs="$runs")
  # The real match of the tests seeds the targets that read replay responses.
  extra=()
  case $target in
    fuzz_replay_payload | fuzz_analysis_decoding) extra=(tests/data/replays) ;;
  esac
  log=build/fuzz/$target.log
  status=0
  nice -n 19 "build/fuzz/fuzz/$target" "${run[@]}" "$corpus" "$seeds" "${extra[@]}" >"$log" 2>&1 || status=$?
  # Executions, coverage and speed; the whole output stays in the log.
  grep -E '^(#[0-9]+ +DONE|stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb))' \
    "$log" || true
  if ((status != 0)); then
    tail -n 60 "$log"
    echo "FAILED: $target (inputs in $findings)"
    failed=1
  fi
done
exit "$failed"
