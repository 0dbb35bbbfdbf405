#!/usr/bin/env bash
# Runs documents_vs_plain on an X server of its own under the openbox window manager, which
# hands the editors the keyboard focus as a desktop does.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp -noreset" \
    sh -c 'openbox >/dev/null 2>&1 & wm=$!; "$@"; status=$?; kill $wm; exit $status' sh "$@"
