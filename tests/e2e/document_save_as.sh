#!/usr/bin/env bash
# File > New, typing, then File > Save As through the file dialog: the file on disk is RTF
# that the codec's own tool reads back with the typed text.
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

# Saved, so closing asks nothing.
step "exit"
exit_quillstow
echo "PASS"
