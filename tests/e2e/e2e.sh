# Sourced by the end-to-end tests: drives the built quillstow on an X server of its own
# with real key presses, as a user would.
#
#   source "$(dirname "$0")/e2e.sh"
#   e2e_begin "$@"             # $1 is the quillstow binary; sets up display, bus, store
#   step "about box"           # names the step for messages and the failure screenshot
#   start_quillstow            # sets $pid and $main
#   ...
#
# Every test runs on its own Xvfb with Debian's openbox window manager, as on a desktop:
# windows get frames and title bars, and the focus follows what the window manager does.
# Tests that run side by side, or other window tests on the suite's shared display, never
# take each other's keyboard focus. The program's
# accessibility tree (over AT-SPI, on a session bus of the test's own) lets a test read
# what a window shows without comparing pictures.
set -euo pipefail

# The session bus comes first: the program and the accessibility bus must share it. The
# accessibility bus puts its socket in XDG_RUNTIME_DIR and announces itself on the root
# window of DISPLAY, so each test brings its own runtime folder and starts the bus with no
# display at all: tests side by side on the suite's display would take each other's bus.
if [ -z "${E2E_WORK:-}" ]; then
    E2E_WORK=$(mktemp -d)
    export E2E_WORK XDG_RUNTIME_DIR=$E2E_WORK/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    exec env -u DISPLAY dbus-run-session -- bash "$0" "$@"
fi

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
test_name=$(basename "$0" .sh)
current_step="setup"
work=""
server=""
window_manager=""
pid=""
main=""
http=""

step() {
    current_step=$1
    echo "== $current_step"
}

# Saves the screen as <test>-<step>.png in the working folder (where ctest keeps the
# test's output), shows what the program printed and ends the test.
fail() {
    echo "FAIL ($current_step): $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        local shot
        shot=$PWD/$test_name-$(echo "$current_step" | tr -c 'A-Za-z0-9\n' '-').png
        import -display "$DISPLAY" -window root "$shot" 2>/dev/null && echo "screenshot: $shot" >&2
    fi
    if [ -n "$pid" ]; then
        if kill -0 "$pid" 2>/dev/null; then echo "quillstow ($pid) still runs" >&2
        else echo "quillstow ($pid) has ended" >&2; fi
    fi
    if [ -n "${DISPLAY:-}" ]; then
        echo "--- windows on $DISPLAY" >&2
        xwininfo -root -tree 2>&1 | grep '"' | head -n 20 >&2 || true
    fi
    if [ -n "$work" ] && [ -f "$work/output" ]; then
        echo "--- program output" >&2
        cat "$work/output" >&2 || true
    fi
    exit 1
}

e2e_cleanup() {
    for process in $pid $http $window_manager $server; do
        if kill -0 "$process" 2>/dev/null; then kill "$process" 2>/dev/null || true; fi
    done
    wait 2>/dev/null || true
    if [ -n "$work" ]; then rm -rf "$work"; fi
}

# wait_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds;
# fails when the deadline passes first, and at once when the program has ended meanwhile.
wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        if [ -n "$pid" ] && [ "$1" != process_gone ] && ! kill -0 "$pid" 2>/dev/null; then
            fail "quillstow ended while the test waited for: $*"
        fi
        sleep 0.1
    done
}

xdpyinfo_answers() {
    xdpyinfo >/dev/null 2>&1
}
# The window manager announces itself on the root window once it manages the screen.
window_manager_runs() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'
}
registry_answers() {
    timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" --wait-for-registry >/dev/null 2>&1
}

e2e_begin() {
    binary=$1
    [ -x "$binary" ] || fail "no program at $binary"
    work=$E2E_WORK
    trap e2e_cleanup EXIT

    # -displayfd picks a free display number and reports it once the server listens.
    # -noreset: an X server resets when its last client leaves and refuses whoever
    # connects meanwhile, such as the program started again right after it quit.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    server=$!
    wait_until 20 test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=:$(head -n 1 "$work/display")
    wait_until 20 xdpyinfo_answers || fail "Xvfb on $DISPLAY does not answer"
    # Debian's own configuration, whatever the user keeps in theirs; no session manager.
    openbox --config-file /etc/xdg/openbox/rc.xml --sm-disable >"$work/openbox.log" 2>&1 &
    window_manager=$!
    wait_until 20 window_manager_runs || fail "openbox did not start: $(cat "$work/openbox.log")"

    # Asking the session bus for the accessibility bus starts it, once: a launcher of our
    # own would race the one the bus starts.
    wait_until 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1 || fail "the accessibility bus did not start"
    # On a busy machine the bus may take a moment more to answer a first client.
    wait_until 30 registry_answers || fail "the accessibility registry did not start"

    # An empty settings store: the first start of a new user. The web engine's profile and
    # cache go to the test's folder too, apart from any Quillstow the user runs.
    export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
    store=$XDG_CONFIG_HOME/Quillstow/Quillstow.conf
}

# serve_folder DIR: serves DIR over HTTP on 127.0.0.1 at the first free port; sets $http
# (the server's process, ended with the test) and $port.
serve_folder() {
    (cd "$1" && exec /usr/bin/python3 -m http.server --bind 127.0.0.1 0) >"$work/http.log" 2>&1 &
    http=$!
    wait_until 20 port_known || fail "the HTTP server did not start: $(cat "$work/http.log")"
}
port_known() {
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/http.log" | head -n 1)
    [ -n "$port" ]
}

# The program's windows that are mapped, one id a line (menus and dialogs included).
visible_windows() {
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true
}

# window_kind ID: "popup" for a menu (an override-redirect window), "dialog" for a window
# kept above another one, "window" otherwise. Qt recreates a menu's window when it shows
# again and does not always repeat its window type, so the type property is not used.
window_kind() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 0
    if grep -q 'Override Redirect State: yes' <<<"$info"; then
        echo popup
    elif xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id'; then
        echo dialog
    else
        echo window
    fi
}

# find_window KIND [TITLE]: prints the id of a mapped window of ours of that kind (and
# title), returns 1 when there is none.
find_window() {
    local id
    for id in $(visible_windows); do
        [ "$(window_kind "$id")" = "$1" ] || continue
        if [ $# -lt 2 ] || [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$2" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# wait_for_window KIND [TITLE]: the window's id, once it is mapped (within 10 seconds).
wait_for_window() {
    local id deadline=$((SECONDS + 10))
    until id=$(find_window "$@"); do
        [ "$SECONDS" -lt "$deadline" ] || fail "no $1 ${2:+titled \"$2\" }appeared"
        sleep 0.1
    done
    echo "$id"
}

# wait_for_window_gone ID
wait_for_window_gone() {
    wait_until 10 window_gone "$1" || fail "window $1 is still shown"
}
window_gone() {
    ! visible_windows | grep -qx "$1"
}

start_quillstow() {
    # The accessibility bridge is on only when a reader asks for it or this says so.
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$binary" >>"$work/output" 2>&1 &
    pid=$!
    # A search fails outright when a window goes away under it, as the program's first
    # short-lived windows do, so it is asked again rather than left waiting (--sync).
    wait_until 60 main_window_shown || fail "no window titled Quillstow appeared"
    activate "$main"
}

# activate ID: asks the window manager to make the window active, as a click on it would,
# and waits until it is (asked again should a busy window manager drop the request).
activate() {
    wait_until 20 window_is_active "$1" || fail "window $1 did not become active"
}
window_is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$(printf '%d' "$1")" ] && return 0
    xdotool windowactivate "$1" 2>/dev/null || true
    return 1
}

# enter_file_name DIALOG PATH: types PATH into a file dialog's name field and presses
# Enter, as a person would. A dialog still listing its folder may drop what was typed;
# then, as a person would, the field is selected and the name typed again.
enter_file_name() {
    local dialog=$1 path=$2 try
    for try in 1 2 3; do
        activate "$dialog"
        [ "$try" -eq 1 ] || xdotool key ctrl+a
        xdotool type --delay 15 "$path"
        xdotool key Return
        wait_until 5 window_gone "$dialog" && return 0
    done
    fail "window $dialog is still shown"
}

main_window_shown() {
    main=$(xdotool search --onlyvisible --pid "$pid" --name '^Quillstow$' 2>/dev/null | head -n 1)
    [ -n "$main" ]
}

# open_menu KEY: Alt+KEY on the main window; waits until the menu's popup is shown.
open_menu() {
    activate "$main"
    xdotool key --clearmodifiers "alt+$1"
    menu=$(wait_for_window popup)
}

# close_menu: Escape closes the open menu; the menu bar keeps the keyboard, with the
# menu's title marked, until a second Escape, as a user presses it.
close_menu() {
    xdotool key Escape
    wait_for_window_gone "$menu"
    xdotool key Escape
}

# choose MENU-KEY ITEM-KEY: a menu command by its access keys, as Alt+F, X is File > Exit.
choose() {
    open_menu "$1"
    xdotool key "$2"
    wait_for_window_gone "$menu"
}

# The program's accessibility tree, one "depth<TAB>role<TAB>name" line per object. Read it
# to the end (awk, not grep -q): with pipefail a reader that stops early fails the pipe.
accessible_tree() {
    timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" Quillstow
}

# geometry_of ID: "X Y WIDTH HEIGHT" of the window itself (its inside), in pixels.
geometry_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}

# frame_of ID: "X Y WIDTH HEIGHT" of the frame the window manager drew around the window,
# title bar and borders included, as the user sees it: the root window's child that holds it.
frame_of() {
    local id=$1 tree parent root
    while tree=$(xwininfo -tree -id "$id" 2>/dev/null); do
        parent=$(awk '/Parent window id:/ { print $4 }' <<<"$tree")
        root=$(awk '/Root window id:/ { print $4 }' <<<"$tree")
        [ -n "$parent" ] && [ "$parent" != "$root" ] || break
        id=$parent
    done
    geometry_of "$id"
}

# title_bar_of ID: "X Y WIDTH HEIGHT" of the strip of the frame above the window.
title_bar_of() {
    local frame inside
    read -r -a frame <<<"$(frame_of "$1")"
    read -r -a inside <<<"$(geometry_of "$1")"
    echo "${frame[0]} ${frame[1]} ${frame[2]} $((inside[1] - frame[1]))"
}

# exit_quillstow: File > Exit, then waits for the program to end with status 0.
exit_quillstow() {
    choose f x
    wait_until 30 process_gone || fail "quillstow did not end after File > Exit"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "quillstow ended with status $status"
}
process_gone() {
    ! kill -0 "$pid" 2>/dev/null
}

# stored KEY: the value the settings store holds for KEY, or nothing.
stored() {
    [ -f "$store" ] || return 0
    sed -n "s/^$1=//p" "$store"
}

# near ACTUAL WANT TOLERANCE
near() {
    awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && d <= t) }'
}
