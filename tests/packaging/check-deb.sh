#!/usr/bin/env bash
# check-deb.sh BUILD_DIR VERSION WORK_DIR
# Builds the Debian package from the build, checks its control fields and contents, then
# installs and purges it in a scratch dpkg root and checks that nothing is left.
set -euo pipefail
build=$1 version=$2 work=$3
id=io.github.quillstow.Quillstow

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quillstow ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"

# Nothing runs at install or removal and nothing is a conffile: dpkg alone owns every file.
control=$(dpkg-deb -I "$deb")
for script in preinst postinst prerm postrm conffiles; do
    if grep -qw "$script" <<<"$control"; then fail "the package carries $script"; fi
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/quillstow ./usr/share/applications/$id.desktop \
            ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
            ./usr/share/man/man1/quillstow.1.gz ./usr/bin/quillstow-rtf \
            ./usr/share/man/man1/quillstow-rtf.1.gz ./usr/share/doc/quillstow/copyright \
            ./usr/share/doc/quillstow/changelog.gz; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
places='^\./usr/((share/(icons/|doc/|man/)?)?$|(bin|share/(applications|metainfo|icons/hicolor|doc/quillstow|man/man1))/)'
stray=$(grep -vE "$places" <<<"$contents" || true)
[ -z "$stray" ] || fail "files outside the program's places: $stray"
built_files=$(grep -E '\.(a|h|cmake|o)$' <<<"$contents" || true)
[ -z "$built_files" ] || fail "build leftovers in the package: $built_files"

# Every library the program links is covered by Depends, and the program is stripped.
dpkg-deb -x "$deb" "$work/unpacked"
program=$work/unpacked/usr/bin/quillstow
depends=$(field Depends)
depended=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
while read -r soname path; do
    [ -n "$path" ] || fail "cannot resolve $soname"
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null) \
        || fail "no package owns $path"
    package=${owner%%:*}
    grep -qxF "$package" <<<"$depended" || fail "Depends lacks $package (for $soname): $depends"
done < <(ldd "$program" | awk '$2 == "=>" { print $1, $3 }' \
         | grep -F -f <(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'))
# The metric-compatible faces documents' fonts resolve to.
for package in fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea; do
    grep -qxF "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
done
if readelf -S "$program" | grep -q '\.debug_info'; then fail "the packaged program is not stripped"; fi

# The changelog's latest entry is this version, and Debian's own checker of packages finds
# nothing wrong: no error, no warning.
changelog_version=$(zcat "$work/unpacked/usr/share/doc/quillstow/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's latest entry is $changelog_version, not $version"
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian finds errors or warnings"; }

# Install and purge in a scratch dpkg root: every file goes again.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 \
    || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
[ -x "$root/usr/bin/quillstow" ] || fail "dpkg -i did not install the program"
dpkg --root="$root" --force-script-chrootless --purge quillstow >>"$work/dpkg.log" 2>&1 \
    || { cat "$work/dpkg.log" >&2; fail "dpkg --purge failed"; }
left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$root/var/lib/dpkg*")
[ -z "$left" ] || fail "left after purge: $left"

echo "package $(basename "$deb"): fields, contents, dependencies and removal all good"
