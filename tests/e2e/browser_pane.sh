#!/usr/bin/env bash
# A browser pane used as a file browser and a web browser, with the mouse: a folder
# clicked in the root listing shows that folder's listing, an RTF file clicked in a
# listing opens in a document window with its text, a file dragged from a listing onto the
# workspace opens as a document, and a file linked from a page served on 127.0.0.1 is
# saved into the download folder, which the pane says.
source "$(dirname "$0")/e2e.sh"
source "$(dirname "$0")/panes.sh"
e2e_begin "$@"

# click_link PAGE-TITLE LINK-NAME: a mouse click in the middle of the link, on that page.
click_link() {
    local at
    at=$(pages | awk -F'\t' -v page="$1" -v want="$2" '$1 == "page" { inside = ($2 == page) }
        inside && $1 == "link" && $2 == want && !found { print $3, $4; found = 1 }')
    [ -n "$at" ] || fail "no link \"$2\" on the page \"$1\""
    # shellcheck disable=SC2086
    xdotool mousemove --sync $at click 1
}
# The text of the document window titled TITLE, as a screen reader reads it.
document_text() {
    timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" --texts Quillstow |
        awk -F'\t' -v title="$1" '$2 == "frame" { inside = ($3 == title) }
            inside && NF >= 4 && $2 == "text" { print $4; exit }'
}
document_reads() {
    [ "$(document_text "$1")" = "$2" ]
}
has_label() {
    accessible_tree | awk -F'\t' -v want="$1" '$2 == "label" && index($3, want) == 1 { found = 1 } END { exit !found }'
}

files=$work/files
site=$work/site
downloads=$work/downloads
mkdir -p "$files" "$site" "$downloads" "$XDG_CONFIG_HOME"
printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 A letter from the folder.\\par}\n' >"$files/letter.rtf"
printf 'Notes dropped on the workspace.' >"$files/notes.txt"
head -c 30000 /dev/urandom >"$site/report.zip"
printf '<!DOCTYPE html><html><head><title>Reports</title></head><body><a href="report.zip">report</a></body></html>\n' >"$site/index.html"
# The desktop's download folder, as the user's folder settings name it.
echo "XDG_DOWNLOAD_DIR=\"$downloads\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"

serve_folder "$site"

step "start"
start_quillstow
wait_until 60 panes_idle || fail "the panes did not finish loading"
wait_until 30 shows_page "Index of /" || fail "no pane shows the root listing"

step "click a folder"
click_link "Index of /" "etc/"
wait_until 30 shows_page "Index of /etc/" || fail "clicking etc/ did not show the listing of /etc"
wait_until 30 has_link "Index of /etc/" "passwd" || fail "the listing of /etc shows no passwd"

# The keys of the pane with the focus, here in its page after the click.
step "alt+left and alt+right"
no_etc_page() {
    ! shows_page "Index of /etc/"
}
xdotool key --clearmodifiers alt+Left
wait_until 30 no_etc_page || fail "Alt+Left did not go back from /etc"
xdotool key --clearmodifiers alt+Right
wait_until 30 shows_page "Index of /etc/" || fail "Alt+Right did not go forward to /etc"

step "click an rtf file"
go_to "$files"
wait_until 30 shows_page "Index of $files/" || fail "the pane did not go to $files"
click_link "Index of $files/" "letter.rtf"
wait_until 30 document_reads "$files/letter.rtf" "A letter from the folder." ||
    fail "no document window titled $files/letter.rtf reads the letter: $(document_text "$files/letter.rtf")"
# The pane keeps its listing.
shows_page "Index of $files/" || fail "the pane left its listing for the document"
# Ctrl+W closes the document again, and the pane is the active window once more.
activate "$main"
xdotool key --clearmodifiers ctrl+w
document_gone() {
    ! accessible_tree | awk -F'\t' -v title="$files/letter.rtf" '$2 == "frame" && $3 == title { found = 1 } END { exit !found }'
}
wait_until 20 document_gone || fail "Ctrl+W did not close the document"

step "drag a file onto the workspace"
# Room beside the panes, where no window is.
xdotool windowsize "$main" 1100 700
workspace_wide() {
    read -r _ _ w _ <<<"$(geometry_of "$main")"
    [ "$w" -ge 1000 ]
}
wait_until 10 workspace_wide || fail "the main window did not grow"
read -r wx wy _ _ <<<"$(geometry_of "$main")"
# The pane in front shows the listing (the one behind it may show it too, in the same place).
go_to "$files"
front_shows_files() {
    accessible_tree | awk -F'\t' -v want="$files" '$2 == "frame" && $1 > 1 { print $3; exit }' | grep -qxF "$files"
}
wait_until 30 front_shows_files || fail "the pane in front does not show $files"
wait_until 30 has_link "Index of $files/" "notes.txt" || fail "the listing of $files shows no notes.txt"
at=$(pages | awk -F'\t' -v page="Index of $files/" '$1 == "page" { inside = ($2 == page) }
    inside && $1 == "link" && $2 == "notes.txt" && !found { print $3, $4; found = 1 }')
[ -n "$at" ] || fail "no link notes.txt in the listing"
read -r lx ly <<<"$at"
# Pressed on the link, moved in steps as a hand moves, let go far to the right.
xdotool mousemove --sync "$lx" "$ly" mousedown 1
for step_x in 10 30 60 120 250 400 550; do
    xdotool mousemove --sync $((lx + step_x)) "$ly"
    sleep 0.05
done
xdotool mousemove --sync $((wx + 900)) $((wy + 500))
sleep 0.2
xdotool mousemove --sync $((wx + 905)) $((wy + 505)) mouseup 1
wait_until 30 document_reads "$files/notes.txt" "Notes dropped on the workspace." ||
    fail "no document window titled $files/notes.txt reads the notes: $(document_text "$files/notes.txt")"
activate "$main"
xdotool key --clearmodifiers ctrl+w

step "download from a web page"
go_to "http://127.0.0.1:$port/"
wait_until 30 shows_page "Reports" || fail "the served page did not show"
click_link "Reports" "report"
wait_until 30 cmp -s "$site/report.zip" "$downloads/report.zip" || fail "report.zip did not arrive in $downloads"
wait_until 30 has_label "Saved \"report.zip\" in $downloads" || fail "the pane does not say where report.zip went"
kill "$http"

step "exit"
exit_quillstow
echo "PASS"
