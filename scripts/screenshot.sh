#!/usr/bin/env bash
# Starts Quillstow on an X server of its own, with Debian's openbox window manager drawing
# the window's frame as on a desktop, waits for the main window, saves the screen as
# out/screenshot.png and quits the program. Uses a settings store of its own, so the
# user's stored placement is neither used nor changed.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${QUILLSTOW_BINARY:-build/bin/quillstow}
output=${1:-out/screenshot.png}
[ -x "$binary" ] || { echo "screenshot: build first ($binary is missing)" >&2; exit 1; }
mkdir -p "$(dirname "$output")"

work=$(mktemp -d)
server=""
window_manager=""
program=""
cleanup() {
    for pid in $program $window_manager $server; do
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
# wait_for SECONDS COMMAND...: until COMMAND succeeds, or fails when the time is up.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
window_manager_runs() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '/window id/ { print $NF }')
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME | grep -q '"Openbox"'
}
wait_for 20 xdpyinfo || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
openbox --config-file /etc/xdg/openbox/rc.xml --sm-disable >"$work/openbox.log" 2>&1 &
window_manager=$!
wait_for 20 window_manager_runs || { echo "screenshot: openbox did not start" >&2; exit 1; }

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
# Asked again and again: a search fails when a short-lived window goes away under it.
main_window() {
    xdotool search --onlyvisible --pid "$program" --name '^Quillstow$' | head -n 1 | grep .
}
wait_for 90 main_window || {
    echo "screenshot: the main window did not appear" >&2
    cat "$work/quillstow.log" >&2
    exit 1
}
window=$(main_window)
# Let the panes finish loading and painting.
sleep "${SCREENSHOT_DELAY:-4}"
import -window root "$output"
echo "screenshot: wrote $output"

# File > Exit, once the window manager has made the window active.
xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers alt+f
# A menu is a window the window manager leaves alone (override-redirect).
menu_open() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$program"); do
        xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}
wait_for 10 menu_open || echo "screenshot: the File menu did not open" >&2
xdotool key x
program_gone() { ! kill -0 "$program"; }
wait_for 10 program_gone || echo "screenshot: quillstow did not end after File > Exit" >&2
