#!/usr/bin/env bash
# Runs every hostile input through a document window on an X server of its own, one
# process each, and prints a line of figures for each.
#   bench/hostile/hostile_inputs.sh build-bench/bench/hostile_inputs [SECONDS]
set -uo pipefail
binary=$1
limit=${2:-120}
cases=$(QT_QPA_PLATFORM=offscreen "$binary" 2>&1 | sed -n 's/.*cases://p')
for name in $cases; do
    xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp -noreset" \
        env QT_QPA_PLATFORM=xcb "$binary" "$name" "$limit" 2>/dev/null
done
