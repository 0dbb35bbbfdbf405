#!/usr/bin/env bash
# The stored placement is the main window's outer frame, title bar and borders included,
# as the window manager draws it. The first start with an empty store puts the frame at
# the default placement; File > Exit stores where the user left it; the next starts bring
# it back to the pixel, run after run, with the title bar on the screen.
source "$(dirname "$0")/e2e.sh"
e2e_begin "$@"

# expect_frame X Y WIDTH HEIGHT [TOLERANCE]: the main window's frame, in pixels, within
# one pixel of rounding, once the window manager has framed the window and the program has
# sized it to fit (a moment after it first shows).
expect_frame() {
    wait_until 10 frame_is "$@" ||
        fail "the main window's frame is at $(frame_of "$main"), not ${*:1:4} (x y width height)"
}
frame_is() {
    local actual want=("${@:1:4}") tolerance=${5:-1} index
    read -r -a actual <<<"$(frame_of "$main")"
    for index in 0 1 2 3; do
        near "${actual[$index]}" "${want[$index]}" "$tolerance" || return 1
    done
}
corner_is() {
    local actual
    read -r -a actual <<<"$(frame_of "$main")"
    [ "${actual[0]}" = "$1" ] && [ "${actual[1]}" = "$2" ]
}
# expect_stored KEY TWIPS: within 15 twips, one pixel at 96 dpi.
expect_stored() {
    near "$(stored "$1")" "$2" 15 || fail "the store holds $1=$(stored "$1"), not about $2"
}
# expect_stored_frame X Y WIDTH HEIGHT: the store holds that frame, in pixels of 15 twips.
expect_stored_frame() {
    expect_stored MainLeft $(($1 * 15))
    expect_stored MainTop $(($2 * 15))
    expect_stored MainWidth $(($3 * 15))
    expect_stored MainHeight $(($4 * 15))
}
# The whole title bar on the screen, so the user can reach it to move the window.
expect_title_bar_on_screen() {
    local bar screen
    read -r -a bar <<<"$(title_bar_of "$main")"
    read -r -a screen <<<"$(xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }')"
    [ "${bar[3]}" -gt 0 ] || fail "the main window has no title bar (${bar[*]})"
    [ "${bar[0]}" -ge 0 ] && [ "${bar[1]}" -ge 0 ] &&
        [ $((bar[0] + bar[2])) -le "${screen[0]}" ] && [ $((bar[1] + bar[3])) -le "${screen[1]}" ] ||
        fail "the title bar at ${bar[*]} is not wholly on the ${screen[*]} screen"
}
# inside_at X Y WIDTH HEIGHT: the window itself, inside its frame, is there.
inside_at() {
    [ "$(geometry_of "$main")" = "$*" ]
}
maximized() {
    xprop -id "$main" _NET_WM_STATE | grep -q '_NET_WM_STATE_MAXIMIZED_VERT.*_NET_WM_STATE_MAXIMIZED_HORZ'
}
# Maximized, and the frame grown to the whole screen: the window manager has done all it
# does for a maximize, so keys sent after this reach the program after all of it.
maximized_to_screen() {
    maximized && [ "$(frame_of "$main")" = "0 0 $(xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }')" ]
}
write_store() {
    mkdir -p "$(dirname "$store")"
    printf '[Settings]\nMainLeft=%s\nMainTop=%s\nMainWidth=%s\nMainHeight=%s\n' "$@" >"$store"
}

step "first start"
[ ! -e "$store" ] || fail "the settings store is not empty"
start_quillstow
[ "$(xdotool getwindowname "$main")" = "Quillstow" ] || fail "the main window is not titled Quillstow"
# 1000 and 6500 twips at 96 dpi, 15 twips a pixel.
expect_frame 67 67 433 433
expect_title_bar_on_screen
# The icon is drawn from the program's own SVG; without the SVG image plugin the window
# would carry none.
xprop -id "$main" _NET_WM_ICON | awk 'NR == 1 && /Icon \(/ { found = 1 } END { exit !found }' ||
    fail "the main window has no icon"

step "move and exit"
# The window itself goes there, in its frame.
xdotool windowmove --sync "$main" 200 150
xdotool windowsize --sync "$main" 640 480
wait_until 10 inside_at 200 150 640 480 || fail "the window did not move to 200,150: $(geometry_of "$main")"
read -r -a left_at <<<"$(frame_of "$main")"
exit_quillstow
echo "--- $store"
cat "$store"
grep -qx '\[Settings\]' "$store" || fail "no [Settings] section in the store"
expect_stored_frame "${left_at[@]}"

# Untouched starts and exits keep the frame where it was, to the pixel, run after run.
for run in 1 2 3 4; do
    step "untouched restart $run"
    start_quillstow
    expect_frame "${left_at[@]}"
    expect_title_bar_on_screen
    exit_quillstow
    expect_stored_frame "${left_at[@]}"
done

# Maximized by a double click on the title bar, as a user does; closed so, the window
# stores the maximized frame and the next start shows that frame in the normal state,
# title bar on the screen.
step "maximized close"
start_quillstow
read -r -a bar <<<"$(title_bar_of "$main")"
xdotool mousemove --sync $((bar[0] + bar[2] / 2)) $((bar[1] + bar[3] / 2)) click --repeat 2 --delay 80 1
wait_until 10 maximized_to_screen ||
    fail "a double click on the title bar did not maximize the window: $(frame_of "$main")"
read -r -a maximized_at <<<"$(frame_of "$main")"
exit_quillstow
expect_stored_frame "${maximized_at[@]}"

step "start after a maximized close"
start_quillstow
maximized && fail "the window starts maximized"
expect_frame "${maximized_at[@]}"
expect_title_bar_on_screen
exit_quillstow

# A placement that no screen shows any part of (a screen since taken away) comes back on
# the screen, title bar and all.
step "off-screen rescue"
write_store -100000 -100000 6000 5000
start_quillstow
expect_frame 0 0 400 333
expect_title_bar_on_screen
exit_quillstow

# A stored size below the least the window takes grows right and down: the frame keeps
# the stored corner, and the next close stores that corner again.
for size in "1500 1500" "0 1"; do
    step "below the least size: $size"
    write_store 3000 3000 $size
    start_quillstow
    wait_until 10 corner_is 200 200 ||
        fail "a stored size of $size twips moved the frame to $(frame_of "$main"), not 200 200"
    expect_title_bar_on_screen
    exit_quillstow
    expect_stored MainLeft 3000
    expect_stored MainTop 3000
done

# A frame larger than the screen is cut to it and moved so that all of it shows; so is one
# whose maximized frame a window manager reported a few pixels past the screen's corner.
step "larger than the screen"
write_store 3000 3000 90000 90000
start_quillstow
expect_frame 0 0 1280 1024
exit_quillstow
step "maximized frame past the corner"
write_store -75 -75 19350 15510
start_quillstow
expect_frame 0 0 1280 1024
exit_quillstow

# On a screen scaled by two, twips still count logical pixels: the same placement takes
# twice the device pixels, and stays the same in the store. Frame edges that the window
# manager draws in device pixels round to half a logical pixel.
step "scaled screen"
write_store 1500 450 6000 6000
QT_SCALE_FACTOR=2 start_quillstow
expect_frame 200 60 800 800 2
exit_quillstow
expect_stored MainLeft 1500
expect_stored MainHeight 6000

# Two monitors of different sizes side by side: below the smaller one is a strip that no
# monitor shows. A frame stored partly there comes back wholly on the smaller monitor.
step "two monitors"
xrandr --setmonitor left 640/169x1024/271+0+0 screen >/dev/null
xrandr --setmonitor right 640/169x768/203+640+0 none >/dev/null
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || fail "no two monitors: $(xrandr --listmonitors)"
write_store 10500 7500 6000 6000
start_quillstow
expect_frame 700 368 400 400
exit_quillstow
echo "PASS"
