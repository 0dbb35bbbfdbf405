#!/usr/bin/env bash
# Starts quillstow with an empty settings store, waits for its main window, quits it
# through File > Exit with real key presses and checks that the placement was stored.
# Needs an X server: the suite's own, or one started here.
set -euo pipefail
binary=$1
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- program output" >&2
    cat "$work/output" >&2 || true
    exit 1
}

export XDG_CONFIG_HOME=$work/config
QT_QPA_PLATFORM=xcb "$binary" >"$work/output" 2>&1 &
pid=$!

window=$(timeout 90 xdotool search --sync --onlyvisible --name '^Quillstow$' | head -n 1) ||
    fail "no window titled Quillstow appeared"
echo "main window: $window"

# No window manager runs here, so focus the window ourselves; then Alt+F, X: File > Exit.
xdotool windowfocus --sync "$window"
sleep 1
xdotool key --clearmodifiers alt+f
sleep 1
xdotool key x

for _ in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then fail "quillstow did not end after File > Exit"; fi
wait "$pid" || fail "quillstow ended with status $?"
pid=""

store=$XDG_CONFIG_HOME/Quillstow/Quillstow.conf
[ -f "$store" ] || fail "no settings store at $store"
echo "--- $store"
cat "$store"
grep -qx '\[Settings\]' "$store" || fail "no [Settings] section"
for key in MainLeft MainTop MainWidth MainHeight; do
    grep -Eq "^$key=-?[0-9]+(\.[0-9]+)?$" "$store" || fail "$key missing or not a number"
done
# Without a window manager the frame is the window, so the first start's placement comes
# back as stored, rounded to whole pixels (15 twips at 96 dpi).
near() {
    awk -F= -v key="$1" -v want="$2" '$1 == key { found = 1; d = $2 - want; if (d < 0) d = -d; exit !(d <= 15) }
        END { if (!found) exit 1 }' "$store" || fail "$1 is not near $2"
}
near MainLeft 1000
near MainTop 1000
near MainWidth 6500
near MainHeight 6500
echo "PASS"
