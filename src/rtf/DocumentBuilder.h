#pragma once

#include "rtf/Lists.h"
#include "rtf/NestedRows.h"
#include "rtf/ReaderState.h"
#include "rtf/Tables.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>

#include <QTextList>

#include <array>
#include <functional>
#include <vector>

class QTextTable;
class QTextTableCell;
class QTextTableCellFormat;

namespace quillstow::rtf {

// Turns reader state into QTextDocument content at a cursor. Text is gathered into runs of
// one format and inserted run by run; paragraph, list and table structure follows the
// paragraph state handed in with each piece of content.
class DocumentBuilder final {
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

    // Reads ahead for the shape of the table that starts here; the argument is the
    // number of the first row's \cell words already read.
    void setTablePlanner(std::function<TablePlan(int)> planner) { m_planner = std::move(planner); }
    // Reads ahead for the size of the table inside a cell that starts here, at this depth.
    void setNestedTableMeasure(std::function<NestedTableSize(int)> measure) { m_nestedMeasure = std::move(measure); }
    void endCell(const ParaState& para, const CharState& chr);
    void endRow();
    // \nestcell and \nestrow: the ends of a cell and a row of a table inside a cell. The
    // file gives an inner row's definition at the row's end, with \nestrow.
    void endNestedCell(const ParaState& para, const CharState& chr);
    void endNestedRow(const RowDefinition& row);

private:
    void prepareRun(const CharState& chr, const ParaState& para);
    void flushText();
    struct RecentFormat;
    RecentFormat& recentFormatFor(const CharState& chr);
    // Takes the document's copy of a format just inserted for the first time in its place.
    void settleFormat(RecentFormat& recent);
    void syncTable(const ParaState& para, int cellsRead = 0);
    void enterTable(int cellsRead);
    void formatCells();
    void startNextRow();
    void moveToRowCell();
    void leaveTable();
    QTextTableCellFormat cellFormat(const CellDefinition& def, const RowDefinition& row,
                                    const std::array<BorderLine, 4>& fallback) const;
    // Tables inside cells, built row by row as the file gives them.
    static std::size_t innerDepth(const ParaState& para);
    bool nestingOutOfStep(const ParaState& para) const;
    void syncNesting(const ParaState& para);
    QTextTable* currentTable() const;
    void keepCellFormat(QTextCharFormat& mark) const;
    void enterInner();
    struct InnerTable;
    void growInner(InnerTable& inner);
    void leaveInner();
    void moveToInnerCell();
    void closeBlock(const ParaState& para);
    void markBlock(const CharState& chr);
    void attachToList(const ParaState& para);
    const QTextBlockFormat& blockFormatFor(const ParaState& para);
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
    bool startsParagraph() const { return m_blockPending && m_trailingBreak && !m_table && m_pending.isEmpty(); }
    // A block made in its content's format that is left without being closed (a table
    // begins in it, or the cursor moves on) takes the last paragraph's format after all.
    void settleBlock();

    QTextCursor& m_cursor;
    const DocumentTables& m_tables;
    const ListTable& m_listTable;

    QString m_pending;
    CharState m_pendingState;
    struct CachedFormat {
        QTextCharFormat format;
        bool settled = false; // the document's own copy, hash worked out
    };
    struct RecentFormat {
        CharState state;
        CachedFormat cached;
        bool valid = false;
    };
    std::array<RecentFormat, 64> m_recent; // formats used lately, by a few fields of their state
    // Formats already made, so each keeps its computed hash when the document looks it up.
    QHash<CharState, CachedFormat> m_formats;

    ParaState m_blockState; // the paragraph state the current block's format was made from
    bool m_blockStateValid = false;
    QHash<ParaState, QTextBlockFormat> m_blockFormats; // formats made, by the state they come from
    ParaState m_nextBlockState; // the last format asked for, reused while it fits
    QTextBlockFormat m_nextBlockFormat;
    bool m_nextBlockValid = false;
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

    QHash<qint64, QPointer<QTextList>> m_lists;
    QHash<qint64, QPointer<QTextList>> m_oldLists; // \pn lists, which end at a paragraph outside them
    QHash<int, int> m_identities;    // \ls to the identity its lists count under (kListIdentity)
    QHash<int, int> m_oldIdentities; // the same for \pn lists, while they run
    int m_nextIdentity = 1;

    std::function<TablePlan(int)> m_planner;
    std::function<NestedTableSize(int)> m_nestedMeasure;
    TablePlan m_plan;
    QTextTable* m_table = nullptr;
    int m_row = 0;
    int m_cell = 0;           // the row's \cell words read so far
    bool m_rowEnded = false;
    bool m_covered = false;   // the cursor is in a cell that a merged cell covers
    bool m_cellContent = false; // something went into the current cell
    bool m_shared = false;      // the current cell held text of an earlier one when entered
    struct InnerTable {
        QTextTable* table = nullptr;
        int row = 0;
        int cell = 0; // the row's \nestcell words read so far
        bool rowEnded = false;
    };
    std::vector<InnerTable> m_inner; // the tables inside the current cell, outermost first
};

} // namespace quillstow::rtf
