#!/usr/bin/env bash
# File > Open of a named pipe nobody writes to, of the endless /dev/zero, of a socket and
# of a picture, through the real file dialog: each time a message names what it is, and
# the window goes on answering (the accessibility tree it serves from its main thread
# reads the message). The settings store is a link to a device, as people make it to keep
# nothing: File > Exit leaves the device a device.
source "$(dirname "$0")/e2e.sh"
e2e_begin "$1"
pipe=$work/pipe
mkfifo "$pipe"
socket=$work/socket
/usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$socket"
picture=$work/x.png
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\10\6\0\0\0' >"$picture"

# A device of the test's own, never the system's /dev/null; only root may make one.
device=""
if [ "$(id -u)" -eq 0 ]; then
    device=$work/null
    mknod "$device" c 1 3
    mkdir -p "$(dirname "$store")"
    ln -s "$device" "$store"
fi

# message_says TEXT: a message box of the program shows TEXT (a label's text may run
# over several lines of the tree).
message_says() {
    accessible_tree | awk -v want="$1" '/\talert\t/ { box = 1; next } box && index($0, want) { found = 1 }
        END { exit !found }'
}

step "start"
start_quillstow

for target in "$pipe|named pipe" "/dev/zero|device" "$socket|It is a socket, not a file." \
              "$picture|x.png is a PNG image, not a document."; do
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
cmp -s "$picture" <(printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\10\6\0\0\0') ||
    fail "the picture was changed"
if [ -n "$device" ]; then
    [ -L "$store" ] || fail "the settings store is no longer a link"
    [ -c "$device" ] || fail "the device the settings store links to is now: $(stat -c %F "$device")"
fi
echo "PASS"
