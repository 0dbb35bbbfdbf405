#!/usr/bin/env bash
# Starts Quillstow on an X server of its own, waits for the main window, saves the screen
# as out/screenshot.png and quits the program. Uses a settings store of its own, so the
# user's stored placement is neither used nor changed.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${QUILLSTOW_BINARY:-build/bin/quillstow}
output=${1:-out/screenshot.png}
[ -x "$binary" ] || { echo "screenshot: build first ($binary is missing)" >&2; exit 1; }
mkdir -p "$(dirname "$output")"

work=$(mktemp -d)
server=""
program=""
cleanup() {
    for pid in $program $server; do
        if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The first free display number.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1024x700x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
server=$!
export DISPLAY=":$display"
for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

# A window placed in the middle of the screen, a little larger than on a first start.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/Quillstow"
cat >"$XDG_CONFIG_HOME/Quillstow/Quillstow.conf" <<'CONF'
[Settings]
MainLeft=600
MainTop=450
MainWidth=13800
MainHeight=9300
CONF

QT_QPA_PLATFORM=xcb "$binary" >"$work/quillstow.log" 2>&1 &
program=$!
window=$(timeout 90 xdotool search --sync --onlyvisible --name '^Quillstow$' | head -n 1) || {
    echo "screenshot: the main window did not appear" >&2
    cat "$work/quillstow.log" >&2
    exit 1
}
# Let the panes finish loading and painting.
sleep "${SCREENSHOT_DELAY:-4}"
import -window root "$output"
echo "screenshot: wrote $output"

xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key x
for _ in $(seq 1 40); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.25
done
