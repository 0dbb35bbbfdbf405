#!/usr/bin/env bash
# File > Open of a named pipe nobody writes to and of the endless /dev/zero, through the
# real file dialog: each time a message names what it is, and the window goes on
# answering (the accessibility tree it serves from its main thread reads the message).
source "$(dirname "$0")/e2e.sh"
e2e_begin "$1"
pipe=$work/pipe
mkfifo "$pipe"

# message_says TEXT: a message box of the program shows TEXT (a label's text may run
# over several lines of the tree).
message_says() {
    accessible_tree | awk -v want="$1" '/\talert\t/ { box = 1; next } box && index($0, want) { found = 1 }
        END { exit !found }'
}

step "start"
start_quillstow

for target in "$pipe|named pipe" "/dev/zero|device"; do
    path=${target%%|*}
    reason=${target#*|}
    step "open $path"
    choose f o
    dialog=$(wait_for_window dialog)
    enter_file_name "$dialog" "$path"

    step "message for $path"
    box=$(wait_for_window dialog Quillstow)
    # Within seconds, while the message is up: a hung main thread serves no tree at all.
    wait_until 15 message_says "$reason" || fail "no message saying \"$reason\" for $path"
    message_says "$path" || fail "the message does not name $path"
    activate "$box"
    xdotool key Return
    wait_for_window_gone "$box"
done

step "still one empty document"
accessible_tree | awk -F'\t' '$2 == "frame" && $3 == "Document 1" { found = 1 } END { exit !found }' ||
    fail "the document window is gone or was retitled"

step "exit"
exit_quillstow
echo "PASS"
