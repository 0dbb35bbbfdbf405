#pragma once

#include "rtf/ReaderState.h"
#include "rtf/Tokenizer.h"

#include <QByteArray>
#include <QString>

namespace quillstow::rtf {

class DocumentBuilder;
class NoteReader;
struct GroupState;

// What the reader keeps of the file beyond what it shows (Preserved.h): groups as their bytes
// on an anchor where they stood, section words, hidden text, and before the body the header's
// groups and words.
class KeptGroups final {
public:
    KeptGroups(DocumentBuilder& builder, const DocumentTables& tables, NoteReader& notes, bool wholeDocument)
        : m_builder(builder), m_tables(tables), m_notes(notes), m_wholeDocument(wholeDocument)
    {
    }

    // Kept groups open: what the reader shows inside them is shown only.
    int depth() const { return m_depth; }
    // Content has gone into the document: words after it are the text's, not the document's.
    bool bodyStarted() const { return m_bodyStarted; }
    void startBody() { m_bodyStarted = true; }

    // The group is kept as its bytes, from `keptStart` when the text before its word was
    // shown already, else from its brace.
    void open(GroupState& group, Word word, qsizetype keptStart = 0);
    // The group closes: its bytes go onto the anchor where it stood, or into the document's
    // header before the body. `parent` is the group it stands in.
    void close(const GroupState& closing, const GroupState& parent, const QByteArray& bytes);
    // A word the reader does not know: a section's is kept where it stood, one before the body
    // (`documentLevel`: in the document's own group) with the header.
    void word(const Token& token, bool documentLevel);
    // Text under \v, kept in the anchor of the hidden run.
    void hidden(QStringView text, const CharState& chr, const ParaState& para);
    // Puts the kept words and hidden text that wait for their anchor into the document.
    void flush(const ParaState& para)
    {
        if (m_pending)
            flushNow(para);
    }
    bool pending() const { return m_pending; }

    // The header's groups and words, kept before the body (kDocumentGroups).
    const QByteArray& documentGroups() const { return m_documentGroups; }

private:
    void flushNow(const ParaState& para);

    DocumentBuilder& m_builder;
    const DocumentTables& m_tables;
    NoteReader& m_notes;
    bool m_wholeDocument;
    int m_depth = 0;
    bool m_bodyStarted = false;
    bool m_pending = false;      // kept words or hidden text wait for their anchor
    QByteArray m_documentGroups; // kept before the body: header groups and words
    QByteArray m_pendingWords;   // section words since the last content
    QString m_hiddenText;
    CharState m_hiddenChr;
    ParaState m_hiddenPara;
    int m_shppictAt = -1; // the picture a \nonshppict that follows belongs to
    int m_shppictEnd = -1;
};

} // namespace quillstow::rtf
