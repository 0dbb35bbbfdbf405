#!/usr/bin/env bash
# File > Open of a file with a page setup and indents, then File > Print through the real
# print dialog, filled in as an assistive tool does: the PDF that comes out has the file's
# paper, margins and indents, its header and numbered footer on every page, and only the
# pages chosen, in the order chosen.
source "$(dirname "$0")/e2e.sh"
e2e_begin "$1"
file=$work/pages.rtf
pdf=$work/printed.pdf
cat >"$file" <<'RTF'
{\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}}
\paperw12240\paperh15840\margl1440\margr1440\margt1440\margb1440
{\header\pard Running head\par}{\footer\pard Sheet {\field{\*\fldinst PAGE}{\fldrslt 1}} of {\field{\*\fldinst NUMPAGES}{\fldrslt 1}}\par}
\f0\fs24\pard Alpha sheet\par\pard\fi360 First line indent\par\pard\li720 Left indent\page
\pard Bravo sheet\par\pard\fi360 First line indent\par\pard\li720 Left indent\page
\pard Charlie sheet\par\pard\fi360 First line indent\par\pard\li720 Left indent\page
\pard Delta sheet\par}
RTF

has_frame() {
    accessible_tree | awk -F'\t' -v want="$1" '$2 == "frame" && $3 == want { found = 1 } END { exit !found }'
}
opened() { has_frame "$file"; }

step "start"
start_quillstow

step "open"
choose f o
dialog=$(wait_for_window dialog)
enter_file_name "$dialog" "$file"
wait_until 30 opened || fail "no window captioned $file after File > Open"

step "print pages 2 to 3, reverse"
choose f p
dialog=$(wait_for_window dialog)
activate "$dialog"
timeout 60 /usr/bin/python3 "$e2e_dir/print_dialog.py" Quillstow "$pdf" --from 2 --to 3 --reverse \
    || fail "the print dialog could not be filled in"
wait_for_window_gone "$dialog"
wait_until 30 test -s "$pdf" || fail "nothing printed to $pdf"

# What pdftotext reads off the paper: one line per page, its size, then each word with
# its left edge and top, in points.
words=$(pdftotext -bbox "$pdf" - | awk -F'"' '
    /<page / { printf "#page %.0f %.0f\n", $2, $4 }
    /<word / { w = $0; sub(/.*">/, "", w); sub(/<.*/, "", w); printf "%s %.1f %.1f\n", w, $2, $4 }')
echo "$words"

step "pages and order"
# The first word of each page's text, below its header.
order=$(awk '/^#page / { getline; while ($3 < 70 && (getline) > 0) {} printf "%s ", $1 }' <<<"$words")
[ "$order" = "Charlie Bravo " ] || fail "printed pages begin: $order, not Charlie Bravo"
sizes=$(awk '/^#page / { print $2 "x" $3 }' <<<"$words" | sort -u)
[ "$sizes" = "612x792" ] || fail "pages of $sizes points, not the file's 612x792 (letter)"

step "header and footer"
# Each printed page's words on one line: the header's and the footer's with them.
per_page=$(awk '/^#page / { if (n++) print ""; next } { printf "%s ", $1 }' <<<"$words")
echo "$per_page"
[ "$(sed -n 1p <<<"$per_page" | grep -c 'Running head .*Sheet 3 of 4')" = 1 ] \
    || fail "the first page printed (page 3) lacks its header or its footer \"Sheet 3 of 4\""
[ "$(sed -n 2p <<<"$per_page" | grep -c 'Running head .*Sheet 2 of 4')" = 1 ] \
    || fail "the second page printed (page 2) lacks its header or its footer \"Sheet 2 of 4\""

step "margins and indents"
# x of the first word: the 1 in margin (72 pt), 0.25 in (18 pt) more for the first-line
# indent, 0.5 in (36 pt) more for the left indent.
left_of() { awk -v w="$1" '$1 == w { print $2; exit }' <<<"$words"; }
near_point() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 1 && d > -1) }'; }
near_point "$(left_of Charlie)" 72 || fail "text starts at $(left_of Charlie) pt, not at the 72 pt margin"
near_point "$(left_of First)" 90 || fail "the first-line indent starts at $(left_of First) pt, not 90"
near_point "$(left_of Left)" 108 || fail "the left indent starts at $(left_of Left) pt, not 108"
top=$(awk '$1 == "Charlie" { print $3; exit }' <<<"$words")
awk -v t="$top" 'BEGIN { exit !(t >= 71.5 && t < 78) }' || fail "the first line's top is at $top pt, not at the 72 pt margin"

step "exit"
exit_quillstow
echo "PASS"
