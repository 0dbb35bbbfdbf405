#!/usr/bin/env bash
# The date stamp selected with the mouse reaches the primary selection, as another program
# (xclip) reads it: a double click takes all of it, a drag part of it. Screen readers find
# the stamp, the address boxes and the pages by names they can say, only the stamp's one
# field, and only the windows a user sees.
source "$(dirname "$0")/e2e.sh"
e2e_begin "$@"

# The text of the stamp, as a screen reader reads it.
stamp_text() {
    timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" --texts Quillstow |
        awk -F'\t' '$2 == "text" && $3 == "Date stamp" && NF >= 4 { print $4; exit }'
}
stamp_filled() {
    stamp=$(stamp_text)
    [[ "$stamp" =~ ^[0-9]{8}-[0-9]{4}$ ]]
}
primary() {
    timeout 10 xclip -selection primary -o 2>/dev/null || true
}
primary_is() { [ "$(primary)" = "$1" ]; }
primary_is_part_of_stamp() {
    local part
    part=$(primary)
    [ -n "$part" ] && [ "${#part}" -lt "${#stamp}" ] && [ "${stamp#"$part"}" != "$stamp" ]
}

step "start"
start_quillstow
wait_until 30 stamp_filled || fail "the toolbar holds no stamp a screen reader can read"
read -r -a box <<<"$(timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" --where "Date stamp" Quillstow)"
[ "${#box[@]}" -eq 4 ] || fail "the stamp's place on the screen is unknown"
middle_y=$((box[1] + box[3] / 2))

step "names"
# The toolbar's text fields: the stamp alone, not the five that hold its parts.
toolbar_fields() {
    awk -F'\t' '$2 == "tool bar" && $3 == "Toolbar" { bar = $1; next }
        bar != "" && $1 <= bar { bar = "" }
        bar != "" && $2 == "text" { print $3 }' <<<"$tree"
}
address_boxes() {
    awk -F'\t' '$2 == "combo box" && $3 == "Address"' <<<"$tree" | wc -l
}
# The views that hold a web page (the parents of the "document web" objects), by name.
page_views() {
    awk -F'\t' '$2 == "document web" && $1 == depth + 1 { print name }
        { depth = $1; name = $3 }' <<<"$tree"
}
# The pages themselves, by name.
pages() {
    awk -F'\t' '$2 == "document web" { print $3 }' <<<"$tree"
}
# The program's windows, by name.
frames() {
    awk -F'\t' '$1 == 1 { print $3 }' <<<"$tree"
}
names_said() {
    tree=$(timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" --texts Quillstow)
    [ "$(toolbar_fields)" = "Date stamp" ] && [ "$(address_boxes)" -eq 2 ] &&
        [ "$(page_views | grep -cx 'Index of /')" -eq 2 ] && [ "$(pages | grep -cx 'Index of /')" -eq 2 ] &&
        [ "$(frames)" = "Quillstow" ]
}
wait_until 30 names_said || fail "the toolbar's text fields are named \"$(toolbar_fields)\", not just \"Date stamp\";
$(address_boxes) combo boxes are named Address, not one in each of the two panes;
the page views are named \"$(page_views | tr '\n' ',')\" and the pages \"$(pages | tr '\n' ',')\", not after
their title \"Index of /\"; the program's windows are \"$(frames | tr '\n' ',')\", not just the main window"

step "double click"
printf 'held before' | xclip -selection primary -i
wait_until 10 primary_is "held before" || fail "xclip did not take the primary selection"
xdotool mousemove --sync $((box[0] + 30)) "$middle_y" click --repeat 2 --delay 80 1
# The first click of the two renews the stamp (the minute may have turned).
wait_until 10 stamp_filled || fail "the stamp is gone after a double click"
wait_until 10 primary_is "$stamp" ||
    fail "a double click on the stamp \"$stamp\" put \"$(primary)\" in the primary selection"

step "drag"
xdotool mousemove --sync $((box[0] + 3)) "$middle_y" click 1
wait_until 10 stamp_filled || fail "the stamp is gone after a click"
printf 'held before' | xclip -selection primary -i
wait_until 10 primary_is "held before" || fail "xclip did not take the primary selection"
xdotool mousemove --sync $((box[0] + 3)) "$middle_y" mousedown 1
for x in 10 20 30 40; do xdotool mousemove --sync $((box[0] + x)) "$middle_y"; done
xdotool mouseup 1
wait_until 10 primary_is_part_of_stamp ||
    fail "a drag over the stamp \"$stamp\" put \"$(primary)\" in the primary selection"

step "exit"
exit_quillstow
echo "PASS"
