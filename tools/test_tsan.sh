#!/usr/bin/env bash
# Builds the collector and its core unit tests under ThreadSanitizer (the tsan
# preset) and runs the core unit tests, the common and analysis unit tests
# (the inflating streams and the analysis tool's three-thread pass), and the
# end-to-end cases of collection runs and discovery against the instrumented
# collector. Any data race or
# lock-order report fails the run; the reports are kept in build/tsan/reports.
set -euo pipefail
cd "$(dirname "$0")/.."

reports=$PWD/build/tsan/reports
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target replay_collector replay_collector_core_tests common_tests \
  collect_landings_tests
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 log_path=$reports/report"

status=0
for tests in replay_collector/replay_collector_core_tests common/common_tests \
  collect_landings/collect_landings_tests; do
  "build/tsan/$tests" --gtest_brief=1 || status=1
done
COLLECTOR_BUILD_DIR=$PWD/build/tsan bash tests/e2e/run_in_namespace.sh -q -p no:cacheprovider \
  tests/e2e/test_collection.py tests/e2e/test_discovery.py || status=1
if compgen -G "$reports/report*" >/dev/null; then
  cat "$reports"/report*
  echo "ThreadSanitizer reported the above"
  status=1
fi
exit "$status"
