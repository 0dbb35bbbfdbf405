#!/usr/bin/env bash
# File > New, typing, then File > Save As through the file dialog: the file on disk is RTF
# that the codec's own tool reads back with the typed text. Save As over a hard-linked file
# keeps it one file with its mode and attributes.
source "$(dirname "$0")/e2e.sh"
e2e_begin "$1"
rtf_tool=$2
[ -x "$rtf_tool" ] || fail "no quillstow-rtf at $rtf_tool"
text="Typed in a real window, 42 times."
file=$work/saved/letter.rtf
mkdir -p "$(dirname "$file")"

# The document windows, found by their captions in the accessibility tree.
has_frame() {
    accessible_tree | awk -F'\t' -v want="$1" '$2 == "frame" && $3 == want { found = 1 } END { exit !found }'
}
document_open() { has_frame "Document 1"; }
document_titled_with_path() { has_frame "$file"; }
# second_dialog DIALOG: another dialog stands above DIALOG; sets $confirm to it.
second_dialog() {
    local id
    for id in $(visible_windows); do
        if [ "$id" != "$1" ] && [ "$(window_kind "$id")" = dialog ]; then
            confirm=$id
            return 0
        fi
    done
    return 1
}

step "start"
start_quillstow

step "file new"
choose f n
wait_until 30 document_open || fail "no Document 1 after File > New"

step "type text"
# The new document has the keyboard; type as a person would, key by key.
xdotool type --delay 15 "$text"

step "save as dialog"
choose f a
dialog=$(wait_for_window dialog)
# The file name field has the focus when the dialog opens; a full path goes there.
enter_file_name "$dialog" "$file"

step "file written"
wait_until 10 test -s "$file" || fail "Save As wrote nothing at $file"
head -c 5 "$file" | grep -q '^{\\rtf' || fail "$file does not start like RTF: $(head -c 40 "$file")"
read_back=$("$rtf_tool" text "$file") || fail "quillstow-rtf could not read $file"
[ "$read_back" = "$text" ] || fail "quillstow-rtf reads \"$read_back\", not \"$text\""

step "caption is the path"
wait_until 30 document_titled_with_path || fail "the document window is not captioned $file"

# Save As over a file that has a second name and an attribute of its own: both names
# show the new text, and the file keeps its attribute, its mode and its one inode.
step "save as over a linked file"
shared=$work/saved/shared.rtf
printf '{\\rtf1 old text}' >"$shared"
chmod 640 "$shared"
ln "$shared" "$work/saved/second name.rtf"
/usr/bin/python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.project", b"letters")' "$shared"
inode=$(stat -c %i "$shared")
choose f a
dialog=$(wait_for_window dialog)
activate "$dialog"
xdotool type --delay 15 "$shared"
xdotool key Return
# The file dialog asks before it lets a file be replaced.
wait_until 10 second_dialog "$dialog" || fail "no question whether to replace $shared"
activate "$confirm"
xdotool key alt+y
wait_for_window_gone "$dialog"
wait_until 10 grep -q "Typed in" "$work/saved/second name.rtf" || fail "the second name still shows the old text"
[ "$(stat -c %i "$shared")" = "$inode" ] || fail "the file was replaced by another (inode $inode)"
[ "$(stat -c %a "$shared")" = 640 ] || fail "the mode changed to $(stat -c %a "$shared")"
attribute=$(/usr/bin/python3 -c 'import os, sys; print(os.getxattr(sys.argv[1], "user.project").decode())' "$shared") ||
    fail "the attribute is gone"
[ "$attribute" = letters ] || fail "the attribute reads \"$attribute\""

# Saved, so closing asks nothing.
step "exit"
exit_quillstow
echo "PASS"
