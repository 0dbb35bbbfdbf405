#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite: the main build
# (widget tests offscreen, window and browser tests under Xvfb), the codec again under
# AddressSanitizer and UndefinedBehaviorSanitizer, a read stopped from another thread
# under ThreadSanitizer, and a bounded fuzzing run.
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

echo "== a read stopped from another thread, under ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQUILLSTOW_CODEC_ONLY=ON -DQUILLSTOW_TSAN=ON -DQUILLSTOW_BENCH=OFF -DQUILLSTOW_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target tst_reader_stop
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -R '^tst_reader_stop$'

echo "== fuzzing"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
