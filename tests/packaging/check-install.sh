#!/usr/bin/env bash
# check-install.sh BUILD_DIR SOURCE_DIR VERSION WORK_DIR
# Installs the build into a DESTDIR, checks the desktop integration files with the
# desktop's own validators, starts the installed program from another folder, then
# uninstalls and checks that nothing is left.
set -euo pipefail
build=$1 source=$2 version=$3 work=$4
id=io.github.quillstow.Quillstow

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

bin=$root/usr/bin/quillstow
desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
icon=$root/usr/share/icons/hicolor/scalable/apps/$id.svg

[ -x "$bin" ] || fail "no executable $bin"
for file in "$desktop" "$metainfo" "$icon"; do
    [ -f "$file" ] || fail "not installed: ${file#"$root"}"
done

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
# Checks the metainfo against the installed desktop entry and icon together.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed tree"

# The desktop entry, the metainfo and the icon must name one another.
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = quillstow ] || fail "Exec is '$(entry Exec)', not the installed binary"
[ "$(entry Icon)" = "$id" ] || fail "Icon is '$(entry Icon)', not the installed icon $id"
[ "$(entry Name)" = Quillstow ] || fail "Name is '$(entry Name)'"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "the metainfo does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" \
    || fail "the metainfo has no release entry for version $version"

# The window icon and the menu icon are one file.
cmp -s "$icon" "$source/resources/icons/quillstow.svg" || fail "the installed icon differs from the window icon"
xmllint --noout "$icon" || fail "the icon is not well-formed XML"

# Started from another folder with a fresh home, the installed program must come up and
# stay up: no missing library, no path relative to the build.
if ldd "$bin" | grep -q 'not found'; then
    ldd "$bin" >&2
    fail "the installed program misses libraries"
fi
home=$work/home
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
status=0
(cd / && HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
    XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/runtime \
    timeout -s TERM 3 xvfb-run -a -s "-nolisten tcp" "$bin" >"$work/run.log" 2>&1) || status=$?
if [ "$status" -ne 124 ]; then
    cat "$work/run.log" >&2
    fail "the installed program ended with status $status instead of running"
fi

# Uninstalling removes every installed file (empty folders may stay).
DESTDIR=$root cmake --build "$build" --target uninstall >/dev/null
left=$(find "$root" -not -type d)
[ -z "$left" ] || fail "left after uninstall: $left"

echo "install, validation, start and uninstall: all good"
