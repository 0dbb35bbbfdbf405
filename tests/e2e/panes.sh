# Sourced after e2e.sh by the tests that use browser panes: what the pages show, as a
# screen reader reads them (see page_links.py), and going somewhere with the keyboard.

pages() {
    timeout 30 /usr/bin/python3 "$e2e_dir/page_links.py" Quillstow
}
shows_page() {
    pages | awk -F'\t' -v want="$1" '$1 == "page" && $2 == want { found = 1 } END { exit !found }'
}
has_link() {
    pages | awk -F'\t' -v page="$1" -v want="$2" '$1 == "page" { inside = ($2 == page) }
        inside && $1 == "link" && $2 == want { found = 1 } END { exit !found }'
}
# Both start-up panes are there, and neither is still loading.
panes_idle() {
    accessible_tree | awk -F'\t' '$2 == "menu item" && $3 == "Window" { exit }
        $2 == "frame" && $1 > 1 { panes++; if ($3 == "" || $3 == "Working...") busy = 1 }
        END { exit !(panes >= 2 && !busy) }'
}
# go_to ADDRESS: typed into the active pane's address box, then Enter.
go_to() {
    activate "$main"
    xdotool key --clearmodifiers alt+a ctrl+a
    xdotool type --delay 10 "$1"
    xdotool key --clearmodifiers Return
}
