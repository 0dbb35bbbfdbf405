#!/bin/sh
# Makes the corpus's files written by other programs from their sources here: LibreOffice
# writes each .fodt as .rtf, pandoc each .md. The hand-*.rtf files are written by hand, in
# the manner of other word processors, and are their own sources. Written files are kept
# unedited.
set -eu
cd "$(dirname "$0")"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
soffice -env:UserInstallation="file://$profile" --headless --convert-to 'rtf:Rich Text Format' ./*.fodt >/dev/null
for source in *.md; do
    pandoc -s -f markdown -t rtf -o "${source%.md}.rtf" "$source"
done
