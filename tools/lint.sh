#!/usr/bin/env bash
# Lints the JavaScript with ESLint (tools/lint/eslintrc.js: the page's parts as
# the one scope they share in app.js, the extension's scripts as theirs, the
# Node tests and the browser scenarios) and the Python of the tests, the
# benchmarks and the tools with Debian's pyflakes3. Both run, so one's
# findings hide none of the other's; install with tools/install_lint_deps.sh.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
tools/lint/node_modules/.bin/eslint --no-eslintrc --config tools/lint/eslintrc.js \
  --ext .js,.mjs --ignore-pattern node_modules --max-warnings 0 \
  collector_ui/src collector_ui/tests companion_extension tests/ui tools/lint/eslintrc.js || status=1
pyflakes3 tests bench tools/*.py || status=1
exit "$status"
