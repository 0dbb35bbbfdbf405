#!/usr/bin/env bash
# Builds in release mode and runs every benchmark in build-bench/bench. Figures go to
# stdout and to out/bench/<name>.json (or <name>.txt for one with its own runner).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-bench BUILD_TYPE=Release scripts/build.sh -DQUILLSTOW_BENCH=ON
mkdir -p out/bench
# The codec benchmarks' independent input: LibreOffice's RTF of bench/rtf/inputs, a few
# megabytes each, made here rather than kept in the tree.
python3 bench/rtf/inputs/make-inputs.py build-bench/bench-inputs \
    || echo "bench: LibreOffice made no input; the benchmarks that read it are skipped"
for bench in build-bench/bench/*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    name=$(basename "$bench")
    echo "== $name"
    # A benchmark that is not Google Benchmark brings its runner: bench/<name>.sh, or
    # bench/<folder>/<name>.sh beside its sources.
    script=bench/$name.sh
    if [ ! -f "$script" ]; then
        for candidate in bench/*/"$name".sh; do script=$candidate; done
    fi
    if [ -f "$script" ]; then
        "$script" "$bench" | tee "out/bench/$name.txt"
    else
        "$bench" --benchmark_out="out/bench/$name.json" --benchmark_out_format=json
    fi
done
