#pragma once

#include "rtf/ControlWords.h"

#include <QByteArrayView>
#include <QString>

class QTextCharFormat;

namespace quillstow::rtf {

class DocumentBuilder;
struct CharState;
struct DocumentTables;
struct ParaState;

// Footnotes and endnotes: the mark where a note stands (\chftn, \chatn), shown as its number,
// and the note's text, read for the mark's tool tip while the note's group is kept as it came.
class NoteReader final {
public:
    NoteReader(DocumentBuilder& builder, const DocumentTables& tables) : m_builder(builder), m_tables(tables) {}

    // \footnote: a note's text begins.
    void begin() { m_text.clear(); }
    void text(QStringView text);
    // The mark where a note stands: a footnote's shows its number, in the style the
    // document's words (`words`) give.
    void mark(Word word, const CharState& chr, const ParaState& para, QByteArrayView words);
    // The format of the anchor that keeps the note's group takes the note's text as tool tip
    // and the mark it shows; an endnote's mark counts apart from the footnotes'.
    void anchor(QTextCharFormat& format, QByteArrayView group, QByteArrayView words);
    // After the note's anchor: its mark takes the note's text as tool tip too.
    void finish();

private:
    DocumentBuilder& m_builder;
    const DocumentTables& m_tables;
    QString m_text;
    int m_footnotes = 0; // footnotes whose number shows
    int m_endnotes = 0;
    int m_footnoteStyle = -1; // their number styles, once looked up
    int m_endnoteStyle = -1;
    int m_markFrom = -1; // the last mark shown, which takes the note's text as tool tip
    int m_markTo = -1;
    QString m_markText;  // what that mark shows
};

} // namespace quillstow::rtf
