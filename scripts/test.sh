#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite: the main build
# (widget tests offscreen, window and browser tests under Xvfb), the codec again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

echo "== build"
BUILD_DIR=build scripts/build.sh -DQUILLSTOW_WERROR=ON

echo "== tests"
xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp -noreset" \
    ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"

echo "== codec under sanitizers"
BUILD_DIR=build-sanitize BUILD_TYPE=Debug scripts/build.sh \
    -DCMAKE_CXX_COMPILER=clang++ -DQUILLSTOW_CODEC_ONLY=ON -DQUILLSTOW_SANITIZE=ON -DQUILLSTOW_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$jobs"

echo "== fuzzing"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
