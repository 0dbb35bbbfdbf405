#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QTextCharFormat;
class QTextDocument;

namespace quillstow::rtf {

// A footnote or endnote a document read from RTF keeps (Preserved.h), as a reader of the
// document sees it: its mark in the text and its text.
struct Note {
    int position = 0; // of its anchor in the document
    QString mark;     // what the text shows for it ("1"); empty when it shows none
    QString text;     // on one line
    QByteArray group; // the note's kept bytes
    bool endnote = false;
};

// An endnote is a footnote group whose own words, before its text, hold \ftnalt.
bool isEndnoteGroup(QByteArrayView group);

bool isNoteAnchor(const QTextCharFormat& format);

// The notes in the order their anchors stand in the document.
std::vector<Note> notesOf(const QTextDocument& document);

// True when the characters from `from` to `to` hold a note's anchor.
bool holdsNote(const QTextDocument& document, int from, int to);

} // namespace quillstow::rtf
