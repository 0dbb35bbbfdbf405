#!/usr/bin/env bash
# startup_floor.sh FLOOR [QUILLSTOW] [measure.py options...]
# Start-up time, peak memory and idle CPU of Quillstow side by side with the floor
# program, under a private Xvfb display: first starts, then warm starts, unless options
# say otherwise. scripts/bench.sh passes the floor's path; the Quillstow of the same
# build folder is found beside it.
set -euo pipefail
floor=$1
shift
quillstow=$(dirname "$floor")/../bin/quillstow
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    quillstow=$1
    shift
fi
measure=$(dirname "$0")/measure.py
if [ $# -gt 0 ]; then
    exec python3 "$measure" "$@" quillstow="$quillstow" floor="$floor"
fi
python3 "$measure" quillstow="$quillstow" floor="$floor"
echo
python3 "$measure" --warm quillstow="$quillstow" floor="$floor"
