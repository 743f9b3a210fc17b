# Runs named stages of a script and sums them up; sourced by tools/test.sh.
#   stage NAME COMMAND...   runs COMMAND, records pass/fail and its time
#   stages_summary          prints one line per stage; returns 1 if any failed

STAGE_NAMES=()
STAGE_RESULTS=()
STAGE_SECONDS=()

stage() {
  local name=$1
  shift
  printf '\n=== %s\n' "$name"
  local start=$SECONDS result=pass
  "$@" || result=FAIL
  STAGE_NAMES+=("$name")
  STAGE_RESULTS+=("$result")
  STAGE_SECONDS+=($((SECONDS - start)))
  printf '=== %s: %s (%d s)\n' "$name" "$result" "${STAGE_SECONDS[-1]}"
}

stages_summary() {
  local failed=0 total=0 i
  printf '\n=== Summary\n'
  for i in "${!STAGE_NAMES[@]}"; do
    printf '%-6s %6d s  %s\n' "${STAGE_RESULTS[i]}" "${STAGE_SECONDS[i]}" "${STAGE_NAMES[i]}"
    total=$((total + STAGE_SECONDS[i]))
    [[ ${STAGE_RESULTS[i]} == pass ]] || failed=1
  done
  printf '%-6s %6d s  (%d min)\n' total "$total" $((total / 60))
  return "$failed"
}
