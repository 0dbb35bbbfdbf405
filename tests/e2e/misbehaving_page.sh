#!/usr/bin/env bash
# Pages that misbehave as real pages do, left with the keyboard: one that uses up its
# dialogs on load and then asks to be kept, and one whose script never ends. The page bar
# stays small, Leave is one key away, a page that does not answer is named and stopped, a
# named pipe is refused, and File > Exit ends the program at once though a page is stuck.
source "$(dirname "$0")/e2e.sh"
source "$(dirname "$0")/panes.sh"
e2e_begin "$@"

# A child window of the main window (a pane) titled TITLE.
pane_titled() {
    accessible_tree | awk -F'\t' -v want="$1" '$2 == "frame" && $1 > 1 && $3 == want { found = 1 } END { exit !found }'
}
# The labels on the screen whose text holds TEXT, one a line.
labels_with() {
    timeout 20 /usr/bin/python3 "$e2e_dir/accessible_tree.py" --showing Quillstow |
        awk -F'\t' -v want="$1" '$2 == "label" && index($3, want) { print $3 }'
}
has_label() {
    [ -n "$(labels_with "$1")" ]
}

site=$work/site
mkdir -p "$site"
cat >"$site/trap.html" <<'EOF'
<!DOCTYPE html><html><head><title>Trap</title></head><body style="height:2000px">
<script>
for (let i = 1; i <= 10; i++) alert('Stay here ' + i);
onbeforeunload = (event) => { event.preventDefault(); event.returnValue = ''; };
</script></body></html>
EOF
cat >"$site/busy.html" <<'EOF'
<!DOCTYPE html><html><head><title>Busy</title></head><body>
<script>setTimeout(() => { for (;;) {} }, 300);</script></body></html>
EOF
printf '<!DOCTYPE html><html><head><title>Elsewhere</title></head><body>elsewhere</body></html>\n' >"$site/elsewhere.html"
printf '<!DOCTYPE html><html><head><title>Other</title></head><body>other</body></html>\n' >"$site/other.html"

serve_folder "$site"
site_url=http://127.0.0.1:$port

step "start"
start_quillstow
wait_until 60 panes_idle || fail "the panes did not finish loading"

step "a page that uses up its dialogs"
go_to "$site_url/trap.html"
wait_until 30 shows_page "Trap" || fail "the trap page did not show"
wait_until 20 has_label "further ones are not shown" || fail "no line says the page's further dialogs are not shown"
# Five shown, three of them in sight, the rest folded into one line.
wait_until 10 has_label "3 more" || fail "the bar does not fold its lines: $(labels_with 'says:')"
shown=$(labels_with "says: Stay here" | wc -l)
[ "$shown" -le 3 ] || fail "$shown of the page's dialogs are in sight at once"
# The user works in the page, as users do before they leave one: a click in it.
read -r x y <<<"$(pages | awk -F'\t' '$1 == "page" && $2 == "Trap" { print $3, $4; exit }')"
[ -n "$y" ] || fail "the trap page has no place on the screen"
xdotool mousemove --sync $((x + 40)) $((y + 30)) click 1

step "leave it with the keyboard"
go_to "$site_url/elsewhere.html"
wait_until 20 has_label "Leave this page?" || fail "leaving was not asked about: $(labels_with '')"
shows_page "Trap" || fail "the page was left without the user's answer"
# The question has the keyboard: Enter answers Leave.
xdotool key --clearmodifiers Return
wait_until 20 shows_page "Elsewhere" || fail "Enter on the question did not leave the page"
! has_label "Stay here" || fail "the trap page's lines stayed after it was left"

step "a page whose script never ends"
go_to "$site_url/busy.html"
wait_until 30 shows_page "Busy" || fail "the busy page did not show"
sleep 1 # its script begins a moment after it has loaded
go_to "$site_url/other.html"
wait_until 15 pane_titled "The page is not responding" || fail "the pane does not say that the page is not responding"
# From the address box, Tab goes on to Stop page, and Space presses it.
xdotool key --clearmodifiers Tab space
wait_until 20 shows_page "Other" || fail "Stop page did not end the page and go on to the address asked for"

step "a named pipe typed"
mkfifo "$work/pipe"
go_to "$work/pipe"
wait_until 15 pane_titled "Not a file" || fail "the pane does not refuse the named pipe"
has_label "It is a named pipe, not a file." || fail "the pane does not say why: $(labels_with '')"

step "exit while a page is stuck"
go_to "$site_url/busy.html"
wait_until 30 shows_page "Busy" || fail "the busy page did not show again"
sleep 1
started=$(date +%s%N)
choose f x
wait_until 10 process_gone || fail "quillstow still runs 10 s after File > Exit"
took=$((($(date +%s%N) - started) / 1000000))
echo "File > Exit took $took ms"
[ "$took" -le 3500 ] || fail "File > Exit took $took ms"
wait "$pid" || true
pid=""
kill "$http"
echo "PASS"
