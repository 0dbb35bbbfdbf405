#pragma once

#include "rtf/BuilderFormats.h"
#include "rtf/ListBuilder.h"
#include "rtf/Lists.h"
#include "rtf/ReaderState.h"
#include "rtf/TableBuilder.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

namespace quillstow::rtf {

// Turns reader state into QTextDocument content at a cursor. Text is gathered into runs of
// one format and inserted run by run; paragraph, list and table structure follows the
// paragraph state handed in with each piece of content.
class DocumentBuilder final {
    friend class TableBuilder; // it builds between the blocks, with their cursor

public:
    DocumentBuilder(QTextCursor& cursor, const DocumentTables& tables, const ListTable& lists);

    void appendText(QStringView text, const CharState& chr, const ParaState& para);
    void appendText(QLatin1StringView text, const CharState& chr, const ParaState& para);
    void appendImage(const QString& resourceName, qreal width, qreal height, const ParaState& para,
                     bool shownOnly = false);
    // One object replacement character of that format: an anchor for kept bytes.
    void appendAnchor(const QTextCharFormat& format, const ParaState& para);
    // Where the next content goes, as a document position.
    int position();
    // When the content since `from` is one object character, it takes the kept bytes and
    // is no longer shown only; false when it is not.
    bool attachToObject(int from, const QByteArray& bytes);
    // Appends bytes to what the object character at `at` keeps.
    void extendKept(int at, const QByteArray& bytes);
    // Merges the format into the characters from `from` to `to`.
    void mergeRange(int from, int to, const QTextCharFormat& format);
    // Puts `text` in place of the characters from `from` to `to`, in the first one's format.
    void replaceText(int from, int to, const QString& text);
    // `end`: the word that ended the paragraph when it was not \par.
    void endParagraph(const ParaState& para, const CharState& chr, const char* end = nullptr);
    // \page: ends the paragraph; the next one starts on a new page. At the start of a
    // paragraph it ends none: that paragraph starts the new page.
    void pageBreak(const ParaState& para, const CharState& chr);
    // \column: the same, for a new column.
    void columnBreak(const ParaState& para, const CharState& chr);
    // \sect: the next paragraph starts a section, on a new page unless the section follows on
    // (\sbknone, \sbkcol). Its words come after the \sect and may still say so.
    void sectionStartsNext(bool newPage)
    {
        m_sectionPending = true;
        m_sectionNewPage = newPage;
    }
    void setSectionNewPage(bool newPage)
    {
        if (m_sectionPending)
            m_sectionNewPage = newPage;
    }
    // Closes the last paragraph; for a paste, the text after the cursor joins it.
    void finish(const ParaState& para, bool wholeDocument);

    // The tables the content goes into (TableBuilder.h).
    TableBuilder& tables() { return m_tableBuilder; }

private:
    void prepareRun(const CharState& chr, const ParaState& para);
    void flushText();
    void closeBlock(const ParaState& para);
    void markBlock(const CharState& chr);
    // Inserts the block that the last \par opened. With the paragraph state of the content
    // that goes in, the block is made in that format at once; without, in the last
    // paragraph's, as when it is made at its \par.
    void openBlock(const ParaState* para = nullptr)
    {
        if (m_blockPending)
            openPendingBlock(para);
    }
    void openPendingBlock(const ParaState* para);
    // Nothing has come since the last \par, outside tables: the next paragraph has not begun.
    bool startsParagraph() const
    {
        return m_blockPending && m_trailingBreak && !m_tableBuilder.inTable() && m_pending.isEmpty();
    }
    // A block made in its content's format that is left without being closed (a table
    // begins in it, or the cursor moves on) takes the last paragraph's format after all.
    void settleBlock();

    QTextCursor& m_cursor;

    QString m_pending;
    CharState m_pendingState;
    BuilderFormats m_formats;

    ParaState m_blockState; // the paragraph state the current block's format was made from
    bool m_blockStateValid = false;
    bool m_breakBefore = false;
    bool m_columnBreak = false;    // a \column comes before the next paragraph
    bool m_sectionPending = false; // the next paragraph starts a section
    bool m_sectionNewPage = true;
    // A \par's new block waits for its content, so that it is inserted in the format that
    // content gives it rather than inserted in one and changed to another.
    bool m_blockPending = false;
    QTextCharFormat m_pendingMark;
    ParaState m_lastParagraph; // the state the pending block takes when nothing says otherwise
    bool m_provisional = false; // the current block was made in its content's format
    bool m_trailingBreak = false; // the last thing added was a \par
    CharState m_markState;        // the state the current block's mark was made with
    bool m_markValid = false;

    ListBuilder m_listBuilder;

    TableBuilder m_tableBuilder;
};

} // namespace quillstow::rtf
