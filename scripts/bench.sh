#!/usr/bin/env bash
# Builds in release mode and runs every benchmark in build-bench/bench. Figures go to
# stdout and to out/bench/<name>.json.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-bench BUILD_TYPE=Release scripts/build.sh -DQUILLSTOW_BENCH=ON
mkdir -p out/bench
for bench in build-bench/bench/*; do
    [ -x "$bench" ] || continue
    name=$(basename "$bench")
    echo "== $name"
    if [ -f "bench/$name.sh" ]; then
        "bench/$name.sh" "$bench" | tee "out/bench/$name.txt"
    else
        "$bench" --benchmark_out="out/bench/$name.json" --benchmark_out_format=json
    fi
done
