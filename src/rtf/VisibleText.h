#pragma once

#include <QByteArray>
#include <QString>

class QTextBlock;
class QTextDocument;

namespace quillstow::rtf {

class ListNumbering;
struct Note;

// The marker a list paragraph shows before its first line: the number we count
// (ListNumbering.h), Qt's own number, or the bullet Qt draws. Empty outside lists and for
// lists that show no marker.
QString listMarker(const QTextBlock& block, const ListNumbering& numbering);

// A note as the document window lists it under the text: its mark, two spaces, its text.
QString noteLine(const Note& note);

// The document as a reader of its window sees it, as plain text, each line ending in a
// newline: a paragraph per line; a list paragraph indented four spaces per level with its
// marker and a space before the text; a table row per line with its cells apart by tabs
// (a merged cell's text in its first column, the columns it covers empty; what a cell
// holds on one line); pictures, hidden text and the anchors of what the file keeps left
// out; then, after an empty line, the footnotes and endnotes as the window lists them.
QString visibleText(const QTextDocument& document);

// The document as HTML, with what its window draws beside the text made part of it, so
// that a browser shows what visibleText gives: list markers as the window draws them, at
// the list's indent; the notes after a rule at the end; pictures as data the page holds;
// no hidden text, no anchors of kept groups. Changes the document to get there.
QByteArray visibleHtml(QTextDocument& document);

} // namespace quillstow::rtf
