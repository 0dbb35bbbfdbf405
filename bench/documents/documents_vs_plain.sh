#!/usr/bin/env bash
# Runs documents_vs_plain on an X server of its own, where selecting sets the primary
# selection as on a desktop.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp -noreset" "$1" "${@:2}"
