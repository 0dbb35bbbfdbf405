#!/usr/bin/env bash
# The menus open by their access keys, Help > About shows the version, View > Web Browser
# opens a third pane next to the two of every start.
source "$(dirname "$0")/e2e.sh"
e2e_begin "$@"

# The Window menu lists every child window after its commands, so its entries after the
# last separator are the open panes.
window_list() {
    open_menu w
    accessible_tree | awk -F'\t' '$2 == "menu item" && $3 == "Window" { inside = 1; depth = $1; next }
        inside && $1 <= depth { inside = 0 }
        inside && $2 == "separator" { n = 0; next }
        inside && $2 == "menu item" { n++ }
        END { print n + 0 }'
    xdotool key Escape
    wait_for_window_gone "$menu"
}
about_reads_version() {
    accessible_tree | awk -F'\t' '$2 == "alert" && $3 == "Quillstow" { box = $1; next }
        box != "" && $1 <= box { box = "" }
        box != "" && $2 == "label" && $3 == "Version 1.0.0" { found = 1 }
        END { exit !found }'
}


step "start"
start_quillstow

# Each menu's popup appears on Alt and its access key, and Escape closes it again.
for key in f e v w h; do
    step "menu alt+$key"
    open_menu "$key"
    xdotool key Escape
    wait_for_window_gone "$menu"
done

step "about box"
choose h a
about=$(wait_for_window dialog Quillstow)
wait_until 30 about_reads_version || fail "the About box does not read Version 1.0.0"
xdotool windowfocus --sync "$about"
xdotool key Return
wait_for_window_gone "$about"

step "two panes at start"
count=$(window_list)
[ "$count" -eq 2 ] || fail "the Window menu lists $count windows at start, not 2"

step "view web browser"
choose v w
count=$(window_list)
[ "$count" -eq 3 ] || fail "the Window menu lists $count windows after View > Web Browser, not 3"

step "exit"
exit_quillstow
echo "PASS"
