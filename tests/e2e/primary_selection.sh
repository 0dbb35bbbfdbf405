#!/usr/bin/env bash
# On X11, text selected in a document is offered as the primary selection, which other
# programs paste with the middle button: Select All from the keyboard hands the whole
# text over, with its Rich Text Format, and a selection made with Shift and the arrows
# hands over just that part. Another program (xclip) reads it, and unrtf reads the RTF.
source "$(dirname "$0")/e2e.sh"
e2e_begin "$@"

# primary [TYPE]: the primary selection as another program reads it.
primary() {
    timeout 10 xclip -selection primary -o ${1:+-t "$1"} 2>/dev/null || true
}
primary_is() { [ "$(primary)" = "$1" ]; }

step "start"
start_quillstow
# Another program owns the primary selection: only the document can change that now.
printf 'held by another program' | xclip -selection primary -i
wait_until 10 primary_is "held by another program" || fail "xclip did not take the primary selection"

step "file new"
choose f n
has_document() {
    accessible_tree | awk -F'\t' '$2 == "frame" && $3 == "Document 1" { found = 1 } END { exit !found }'
}
wait_until 30 has_document || fail "no Document 1 after File > New"

step "type"
# Two paragraphs, the second with a bold word in it, typed key by key.
xdotool type --delay 15 "Primary selection, first line"
xdotool key --clearmodifiers Return
xdotool type --delay 15 "second line with "
xdotool key --clearmodifiers ctrl+b
xdotool type --delay 15 "bold"
xdotool key --clearmodifiers ctrl+b
xdotool type --delay 15 " words"
expected="Primary selection, first line
second line with bold words"
document_text() {
    timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" --texts Quillstow |
        awk -F'\t' '$2 == "text" && $3 == "Document 1" && NF >= 4 { print $4 }'
}
# The tree writes a paragraph break as \n.
text_typed() { [ "$(document_text)" = "${expected//$'\n'/\\n}" ]; }
wait_until 30 text_typed || fail "the document reads \"$(document_text)\""
# Typing selects nothing, so the other program still owns the selection.
primary_is "held by another program" || fail "typing changed the primary selection to \"$(primary)\""

step "select all"
xdotool key --clearmodifiers ctrl+a
wait_until 20 primary_is "$expected" || fail "after Ctrl+A another program reads \"$(primary)\""
primary TARGETS | grep -qx 'text/rtf' || fail "the primary selection offers no text/rtf: $(primary TARGETS | tr '\n' ' ')"
primary text/rtf >"$work/primary.rtf"
head -c 6 "$work/primary.rtf" | grep -q '^{\\rtf1' ||
    fail "the text/rtf flavour does not start like RTF: $(head -c 40 "$work/primary.rtf")"
html=$(unrtf --html "$work/primary.rtf" 2>/dev/null | tr -s ' \n' '  ') || fail "unrtf could not read the text/rtf flavour"
echo "$html" | grep -q 'Primary selection, first line' || fail "unrtf does not find the first line in: $html"
echo "$html" | grep -Eq '<b>[[:space:]]*bold[[:space:]]*</b>' || fail "unrtf does not read the bold word in: $html"

step "select a part"
# Shift+Home from the end selects the last paragraph alone.
xdotool key --clearmodifiers ctrl+End shift+Home
wait_until 20 primary_is "second line with bold words" ||
    fail "after Shift+Home another program reads \"$(primary)\""

# The document has changes that File > Exit would ask about; none of that is tested here.
step "end"
kill "$pid"
wait_until 30 process_gone || fail "quillstow did not end"
pid=""
echo "PASS"
