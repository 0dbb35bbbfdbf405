#!/usr/bin/env bash
# Ctrl+X, Ctrl+C and Ctrl+V do what Edit > Cut, Copy and Paste do, in a document and in a
# browser pane's address box: the same text stays in the window and the same text reaches
# the clipboard, as another program (xclip) reads it. Each case runs twice from the same
# start, once by keys and once through the menu from the keyboard, and the two must agree.
source "$(dirname "$0")/e2e.sh"
e2e_begin "$@"

# The clipboard as another program reads it: its plain text, then its Rich Text Format.
clipboard() {
    timeout 10 xclip -selection clipboard -o 2>/dev/null || true
    echo "|"
    timeout 10 xclip -selection clipboard -o -t application/rtf 2>/dev/null | md5sum
}
# set_clipboard TEXT: another program owns the clipboard with TEXT ("" for empty).
set_clipboard() {
    printf '%s' "$1" | xclip -selection clipboard -i
    wait_until 10 clipboard_holds "$1" || fail "xclip did not take the clipboard"
}
clipboard_holds() {
    [ "$(timeout 10 xclip -selection clipboard -o 2>/dev/null)" = "$1" ]
}

# The texts of the editable objects of ROLE [named NAME], as a screen reader reads them,
# one a line in tree order.
texts_of() {
    timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" --texts Quillstow |
        awk -F'\t' -v role="$1" -v name="${2-}" -v named=$# \
            '$2 == role && (named < 2 || $3 == name) && NF >= 4 { print $4 }'
}

# Everything sent before has been handled once a menu opened after it shows.
settle() {
    open_menu w
    close_menu
}

# run_case NAME PREPARE KEYS MENU-ITEM READ: PREPARE puts the window in the case's start,
# then KEYS (by xdotool) or Alt+E and MENU-ITEM; READ prints what the window then holds.
run_case() {
    local name=$1 prepare=$2 keys=$3 item=$4 read=$5 by_keys by_menu
    step "$name by keys"
    $prepare
    xdotool key --clearmodifiers "$keys"
    settle
    by_keys="$($read)
$(clipboard)"
    step "$name by the menu"
    $prepare
    choose e "$item"
    settle
    by_menu="$($read)
$(clipboard)"
    echo "--- by keys:"
    echo "$by_keys"
    [ "$by_keys" = "$by_menu" ] || fail "$keys and Edit > $item differ: by keys
$by_keys
by the menu
$by_menu"
}

# The panes are idle once none is captioned "Working..." or still without a caption; a
# load that ends later would write its address over what the test typed.
panes_idle() {
    accessible_tree | awk -F'\t' '$2 == "menu item" && $3 == "Window" { exit }
        $2 == "frame" && $1 > 1 { panes++; if ($3 == "" || $3 == "Working...") busy = 1 }
        END { exit !(panes >= 2 && !busy) }'
}

step "start"
start_quillstow
wait_until 30 panes_idle || fail "the panes did not finish loading"

# A pane's address box: Alt+A gives it the keyboard. The texts of
# both panes' boxes are compared, the active one's among them.
address_text() { texts_of text; }
address_selected() {
    activate "$main"
    xdotool key --clearmodifiers alt+a ctrl+a
    xdotool type --delay 15 "/usr/share"
    set_clipboard "held before"
    xdotool key --clearmodifiers End shift+ctrl+Left
}
address_selected_empty_clipboard() { address_selected; set_clipboard ""; }
run_case "pane copy" address_selected ctrl+c c address_text
run_case "pane cut" address_selected ctrl+x t address_text
run_case "pane paste" address_selected ctrl+v p address_text
run_case "pane paste, empty clipboard" address_selected_empty_clipboard ctrl+v p address_text

step "file new"
choose f n
has_document() {
    accessible_tree | awk -F'\t' '$2 == "frame" && $3 == "Document 1" { found = 1 } END { exit !found }' && echo yes
}
wait_until 30 has_document || fail "no Document 1 after File > New"

document_text() { texts_of text "Document 1"; }
text_is() { [ "$(document_text)" = "$1" ]; }
# The document holds "alpha beta gamma" and the keyboard is in it.
fresh_text() {
    activate "$main"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 15 "alpha beta gamma"
}
no_selection() { fresh_text; set_clipboard "held before"; xdotool key --clearmodifiers ctrl+End; }
word_selected() {
    fresh_text
    set_clipboard "held before"
    xdotool key --clearmodifiers ctrl+Home ctrl+Right shift+ctrl+Right
}
word_selected_empty_clipboard() { word_selected; set_clipboard ""; }

step "typed"
fresh_text
wait_until 30 text_is "alpha beta gamma" || fail "the document reads \"$(document_text)\""

run_case "copy, nothing selected" no_selection ctrl+c c document_text
run_case "cut, nothing selected" no_selection ctrl+x t document_text
run_case "copy, a word" word_selected ctrl+c c document_text
run_case "cut, a word" word_selected ctrl+x t document_text
run_case "paste, empty clipboard over a word" word_selected_empty_clipboard ctrl+v p document_text
run_case "paste over a word" word_selected ctrl+v p document_text

# The document has changes that File > Exit would ask about; none of that is tested here.
step "end"
kill "$pid"
wait_until 30 process_gone || fail "quillstow did not end"
pid=""
echo "PASS"
