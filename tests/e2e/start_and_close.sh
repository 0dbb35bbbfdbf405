#!/usr/bin/env bash
# The first start with an empty settings store puts the main window at the default
# placement; File > Exit stores where the user left it, and the next start brings it back.
source "$(dirname "$0")/e2e.sh"
e2e_begin "$@"

# expect_geometry X Y WIDTH HEIGHT: the main window's pixels, within one pixel of rounding.
expect_geometry() {
    local actual want=("$@") index
    read -r -a actual <<<"$(geometry_of "$main")"
    for index in 0 1 2 3; do
        near "${actual[$index]}" "${want[$index]}" 1 ||
            fail "the main window is at ${actual[*]}, not ${want[*]} (x y width height)"
    done
}
# expect_stored KEY TWIPS: within 15 twips, one pixel at 96 dpi.
expect_stored() {
    near "$(stored "$1")" "$2" 15 || fail "the store holds $1=$(stored "$1"), not about $2"
}

step "first start"
[ ! -e "$store" ] || fail "the settings store is not empty"
start_quillstow
[ "$(xdotool getwindowname "$main")" = "Quillstow" ] || fail "the main window is not titled Quillstow"
# 1000 and 6500 twips at 96 dpi, 15 twips a pixel. No window manager runs, so the frame
# is the window itself.
expect_geometry 67 67 433 433
# The icon is drawn from the program's own SVG; without the SVG image plugin the window
# would carry none.
xprop -id "$main" _NET_WM_ICON | awk 'NR == 1 && /Icon \(/ { found = 1 } END { exit !found }' ||
    fail "the main window has no icon"

step "move and exit"
xdotool windowmove --sync "$main" 200 150
xdotool windowsize --sync "$main" 640 480
expect_geometry 200 150 640 480
exit_quillstow
echo "--- $store"
cat "$store"
grep -qx '\[Settings\]' "$store" || fail "no [Settings] section in the store"
expect_stored MainLeft 3000
expect_stored MainTop 2250
expect_stored MainWidth 9600
expect_stored MainHeight 7200

step "second start"
start_quillstow
expect_geometry 200 150 640 480

step "exit again"
exit_quillstow
expect_stored MainLeft 3000
expect_stored MainWidth 9600

# On a screen scaled by two, twips still count logical pixels: the same placement takes
# twice the device pixels, and stays the same in the store.
step "scaled screen"
QT_SCALE_FACTOR=2 start_quillstow
expect_geometry 400 300 1280 960
exit_quillstow
expect_stored MainLeft 3000
expect_stored MainHeight 7200
echo "PASS"
