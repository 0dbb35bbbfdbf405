#!/usr/bin/env bash
# The menus open by their access keys, Help > About shows the version, View > Web Browser
# opens a third pane next to the two of every start.
source "$(dirname "$0")/e2e.sh"
e2e_begin "$@"

# The Window menu lists every child window after its commands, so its entries after the
# last separator are the open windows: one line each, as a screen reader says it, with
# " *" after the checked one.
window_list() {
    open_menu w
    timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" --checked Quillstow |
        awk -F'\t' '$2 == "menu item" && $3 == "Window" { inside = 1; depth = $1; next }
        inside && $1 <= depth { inside = 0 }
        inside && $2 == "separator" { entries = ""; next }
        inside && $2 == "menu item" { entries = entries $3 ($4 == "checked" ? " *" : "") "\n" }
        END { printf "%s", entries }'
    close_menu
}
about_reads_version() {
    accessible_tree | awk -F'\t' '$2 == "alert" && $3 == "Quillstow" { box = $1; next }
        box != "" && $1 <= box { box = "" }
        box != "" && $2 == "label" && $3 == "Version 1.0.0" { found = 1 }
        END { exit !found }'
}

# The panes are idle once none is captioned "Working..." or still without a caption; a
# load that ends later would write its address over what the user typed.
panes_idle() {
    accessible_tree | awk -F'\t' '$2 == "menu item" && $3 == "Window" { exit }
        $2 == "frame" && $1 > 1 { panes++; if ($3 == "" || $3 == "Working...") busy = 1 }
        END { exit !(panes >= 2 && !busy) }'
}
has_pane_titled() {
    accessible_tree | awk -F'\t' -v want="$1" '$2 == "frame" && $3 == want { found = 1 } END { exit !found }'
}
# An address box (a combo box named Address) whose field reads the text.
has_address_box_reading() {
    timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" --texts Quillstow |
        awk -F'\t' -v want="$1" '$2 == "combo box" { box = ($3 == "Address") ? $1 : ""; next }
            box != "" && $1 > box && $2 == "text" && $4 == want { found = 1 } END { exit !found }'
}

step "start"
start_quillstow

# Each menu's popup appears on Alt and its access key, and Escape closes it again.
for key in f e v w h; do
    step "menu alt+$key"
    open_menu "$key"
    close_menu
done

step "about box"
choose h a
about=$(wait_for_window dialog Quillstow)
wait_until 30 about_reads_version || fail "the About box does not read Version 1.0.0"
activate "$about"
xdotool key Return
wait_for_window_gone "$about"

step "two panes at start"
listed=$(window_list)
[ "$(wc -l <<<"$listed")" -eq 2 ] || fail "the Window menu lists at start: $listed; not two windows"

step "view web browser"
choose v w
# The new pane is captioned "Working..." until its page has loaded.
window_list_is() {
    listed=$(window_list)
    [ "$listed" = "$1" ]
}
wait_until 30 window_list_is "$(printf '1 /\n2 /\n3 / *')" ||
    fail "after View > Web Browser the Window menu lists: $listed; not three numbered panes, the new one active"

# The panes share one caption; their numbers tell them apart, and each digit reaches one.
step "window list digits"
for digit in 1 2; do
    choose w $digit
    listed=$(window_list)
    [ "$(grep -F ' *' <<<"$listed")" = "$digit / *" ] ||
        fail "Alt+W, $digit left the Window menu listing: $listed; not pane $digit active"
done

# Alt+A is the address label's access key: it hands the keyboard to the active pane's
# address box, where typing replaces the address.
step "alt+a address box"
wait_until 30 panes_idle || fail "the panes did not finish loading"
activate "$main"
xdotool key --clearmodifiers alt+a
xdotool type --delay 15 "typed into the address box"
wait_until 30 has_address_box_reading "typed into the address box" ||
    fail "the typed text is in no address box after Alt+A"

# Enter in the address box goes to the typed folder; the pane is then named after it.
step "enter navigates"
xdotool key --clearmodifiers alt+a ctrl+a
xdotool type --delay 15 "/usr"
xdotool key --clearmodifiers Return
wait_until 30 has_pane_titled "/usr" || fail "Enter in the address box did not go to /usr"

step "exit"
exit_quillstow

# File > My Computer on a desktop with the desktop's file opener and no file manager: the
# opener starts, finds nothing to open a folder with and ends at once (status 3). The user
# is told the explorer could not be started.
step "my computer without a file manager"
tools=$work/tools
mkdir -p "$tools"
for tool in xdg-open xdg-mime sed grep egrep cut basename readlink cat dirname uname id tr head tail which file sort awk; do
    ln -s "$(command -v "$tool")" "$tools/$tool" || fail "no $tool on this machine"
done
printf '#!/bin/sh\nPATH=%s XDG_DATA_DIRS=%s exec %s "$@"\n' "$tools" "$work/no-applications" "$binary" >"$work/quillstow-without-file-manager"
chmod +x "$work/quillstow-without-file-manager"
binary=$work/quillstow-without-file-manager
start_quillstow
open_menu f
xdotool key Down Return
wait_for_window_gone "$menu"
box=$(wait_for_window dialog Quillstow)
launch_failure_shown() {
    accessible_tree | awk -F'\t' '$2 == "alert" && $3 == "Quillstow" { box = $1; next }
        box != "" && $1 <= box { box = "" }
        box != "" && $2 == "label" && index($3, "The program \"explorer\" could not be started: it ended at once with exit status 3") { found = 1 }
        END { exit !found }'
}
wait_until 30 launch_failure_shown || fail "no message that the explorer could not be started"
activate "$box"
xdotool key Return
wait_for_window_gone "$box"
exit_quillstow
echo "PASS"
