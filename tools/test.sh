#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test stage. Every
# stage runs even when an earlier one failed, so one failure hides no other
# result; a summary of each stage (result and time) ends the run, and the exit
# status is non-zero when any stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/stages.sh

# Unit test executables: what the sanitizer builds compile (not the programs,
# benchmarks or page files, which they do not check).
unit_targets() {
  cmake --build --preset "$1" --target help | sed -n 's/^\([a-z_]*_tests\):.*/\1/p'
}

sanitizer_unit_tests() {
  cmake --preset "$1" >/dev/null &&
    cmake --build --preset "$1" --target $(unit_targets "$1") &&
    ctest --test-dir "build/$1" --output-on-failure -j2 -L unit
}

stage "install" bash -c 'bash tools/install_deps.sh && bash tools/install_ui_test_deps.sh && bash tools/install_lint_deps.sh'
stage "format" bash tools/check_format.sh
stage "lint" bash tools/lint.sh
stage "build" bash -c 'cmake --preset default >/dev/null && cmake --build --preset default'
stage "unit tests" ctest --test-dir build/default --output-on-failure -j2 -L unit
stage "end-to-end and browser" ctest --test-dir build/default --output-on-failure -L e2e
stage "unit tests, ASan+UBSan" sanitizer_unit_tests asan
stage "Windows build, unit tests and end-to-end under Wine" bash tools/test_windows.sh
stage "fuzzing, 30 s per target" bash tools/test_fuzz.sh
stage "ThreadSanitizer: core, common and analysis tests, run and discovery end-to-end" bash tools/test_tsan.sh
stages_summary
