#include "rtf/DocumentBuilder.h"

#include "rtf/Limits.h"
#include "rtf/Preserved.h"

#include <QPointer>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace quillstow::rtf {
namespace {

qint64 listKey(const ParaState& para) { return qint64(para.listOverride) * 16 + para.listLevel; }

} // namespace

DocumentBuilder::DocumentBuilder(QTextCursor& cursor, const DocumentTables& tables,
                                 const ListTable& lists)
    : cursor_(cursor), tables_(tables), listTable_(lists)
{
}

void DocumentBuilder::appendText(QStringView text, const CharState& chr, const ParaState& para)
{
    if (text.isEmpty())
        return;
    prepareRun(chr, para);
    pending_ += text;
}

void DocumentBuilder::appendText(QLatin1StringView text, const CharState& chr, const ParaState& para)
{
    if (text.isEmpty())
        return;
    prepareRun(chr, para);
    pending_ += text;
}

void DocumentBuilder::prepareRun(const CharState& chr, const ParaState& para)
{
    if (para.inTable != (table_ != nullptr) || rowEnded_ || cellOverflow_)
        syncTable(para);
    if (!pending_.isEmpty() && !(chr == pendingState_))
        flushText();
    if (pending_.isEmpty())
        pendingState_ = chr;
    trailingBreak_ = false;
}

void DocumentBuilder::appendImage(const QString& resourceName, qreal width, qreal height,
                                  const ParaState& para, bool shownOnly)
{
    syncTable(para);
    flushText();
    QTextImageFormat format;
    format.setName(resourceName);
    if (shownOnly)
        format.setProperty(preserved::kShownOnly, true);
    if (width > 0)
        format.setWidth(width);
    if (height > 0)
        format.setHeight(height);
    cursor_.insertImage(format);
    trailingBreak_ = false;
}

void DocumentBuilder::appendAnchor(const QTextCharFormat& format, const ParaState& para)
{
    syncTable(para);
    flushText();
    cursor_.insertText(QString(QChar::ObjectReplacementCharacter), format);
    trailingBreak_ = false;
}

int DocumentBuilder::position()
{
    flushText();
    return cursor_.position();
}

bool DocumentBuilder::attachToObject(int from, const QByteArray& bytes)
{
    flushText();
    const int to = cursor_.position();
    QTextDocument* document = cursor_.document();
    if (to != from + 1 || document->characterAt(from) != QChar::ObjectReplacementCharacter)
        return false;
    QTextCursor object(document);
    object.setPosition(from);
    object.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat format = object.charFormat();
    format.clearProperty(preserved::kShownOnly);
    format.setProperty(preserved::kVerbatim, bytes);
    object.setCharFormat(format);
    return true;
}

void DocumentBuilder::extendKept(int at, const QByteArray& bytes)
{
    flushText();
    QTextCursor object(cursor_.document());
    object.setPosition(at);
    object.setPosition(at + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format = object.charFormat();
    format.setProperty(preserved::kVerbatim, QByteArray(format.property(preserved::kVerbatim).toByteArray() + bytes));
    object.setCharFormat(format);
}

void DocumentBuilder::mergeRange(int from, int to, const QTextCharFormat& format)
{
    flushText();
    if (to <= from)
        return;
    QTextCursor range(cursor_.document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    range.mergeCharFormat(format);
}

void DocumentBuilder::flushText()
{
    if (pending_.isEmpty())
        return;
    cursor_.insertText(pending_, formatFor(pendingState_));
    pending_.resize(0);
}

const QTextCharFormat& DocumentBuilder::formatFor(const CharState& chr)
{
    // A run of hostile input could make every format different; the cache stays small.
    constexpr qsizetype kMaxCachedFormats = 1024;
    if (formatValid_ && chr == formatState_)
        return format_;
    auto it = formats_.find(chr);
    if (it == formats_.end()) {
        if (formats_.size() >= kMaxCachedFormats)
            formats_.clear();
        it = formats_.insert(chr, charFormat(chr, tables_));
    }
    format_ = *it;
    formatState_ = chr;
    formatValid_ = true;
    return format_;
}

void DocumentBuilder::closeBlock(const ParaState& para)
{
    if (!blockStateValid_ || !(para == blockState_) || breakBefore_) {
        QTextBlockFormat format = blockFormat(para);
        if (breakBefore_)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor_.setBlockFormat(format);
        breakBefore_ = false;
    }
    attachToList(para);
}

void DocumentBuilder::endParagraph(const ParaState& para, const CharState& chr, const char* end)
{
    syncTable(para);
    flushText();
    closeBlock(para);
    if (end || chr.shownOnly) {
        QTextBlockFormat mark;
        if (end)
            mark.setProperty(preserved::kParagraphEnd, QByteArray(end));
        if (chr.shownOnly)
            mark.setProperty(preserved::kShownOnly, true);
        cursor_.mergeBlockFormat(mark);
        blockStateValid_ = false;
    }
    // The paragraph mark takes the state at its own \par, not the one its block was opened
    // with: an empty paragraph shows it, typing at the end takes it.
    if (!markValid_ || !(chr == markState_)) {
        const QTextCharFormat& own = formatFor(chr);
        if (cursor_.blockCharFormat() != own)
            cursor_.setBlockCharFormat(own);
    }
    ParaState next = para;
    next.listOverride = 0; // list membership is given to each paragraph on its own
    if (!nextBlockValid_ || !(next == nextBlockState_)) {
        nextBlockFormat_ = blockFormat(next);
        nextBlockState_ = next;
        nextBlockValid_ = true;
    }
    cursor_.insertBlock(nextBlockFormat_, formatFor(chr));
    markState_ = chr;
    markValid_ = true;
    blockState_ = next;
    blockStateValid_ = true;
    trailingBreak_ = true;
}

void DocumentBuilder::pageBreak(const ParaState& para, const CharState& chr)
{
    endParagraph(para, chr);
    breakBefore_ = true;
}

void DocumentBuilder::finish(const ParaState& para, bool wholeDocument)
{
    flushText();
    if (table_)
        leaveTable();
    if (wholeDocument && trailingBreak_) {
        // The last \par ends the last paragraph; it does not open an empty one.
        cursor_.deletePreviousChar();
        return;
    }
    closeBlock(para);
}

void DocumentBuilder::attachToList(const ParaState& para)
{
    if (para.listOverride == 0) {
        // Older \pn lists are defined paragraph by paragraph: a paragraph outside them
        // ends them, and the next one starts its numbering afresh.
        oldLists_.clear();
        return;
    }
    auto& lists = para.listOverride < 0 ? oldLists_ : lists_;
    QPointer<QTextList>& list = lists[listKey(para)];
    if (list && list->count() < limits::kMaxListItems) {
        list->add(cursor_.block());
        return;
    }
    const QTextListFormat format = listTable_.format(para.listOverride, para.listLevel);
    if (format.style() != QTextListFormat::ListStyleUndefined)
        list = cursor_.createList(format);
}

void DocumentBuilder::addCellBoundary(int twips)
{
    if (cellRights_.size() < limits::kMaxTableColumns)
        cellRights_.append(twips);
}

void DocumentBuilder::syncTable(const ParaState& para)
{
    if (para.inTable) {
        if (!table_)
            enterTable();
        else if (rowEnded_)
            startNextRow();
        else if (cellOverflow_)
            openExtraCell();
    } else if (table_) {
        leaveTable();
    }
}

void DocumentBuilder::enterTable()
{
    flushText();
    // The \par before a table ended its paragraph; the empty block it opened would stand
    // as an extra paragraph before the table, so the table follows the paragraph instead.
    if (trailingBreak_ && cursor_.block().length() == 1 && cursor_.block().previous().isValid())
        cursor_.deletePreviousChar();
    trailingBreak_ = false;
    QTextTableFormat format;
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(1);
    format.setBorderCollapse(true);
    const int columns = std::max<int>(1, int(cellRights_.size()));
    table_ = cursor_.insertTable(1, columns, format);
    row_ = 0;
    column_ = 0;
    rowEnded_ = false;
    appliedRights_.clear();
    moveToCell(0, 0);
}

void DocumentBuilder::startNextRow()
{
    rowEnded_ = false;
    cellOverflow_ = false;
    if (row_ + 1 >= table_->rows() && table_->rows() < limits::kMaxTableRows) {
        // Qt rebuilds a table's whole grid after each change of its rows: rows are added
        // in growing batches, and those left unused go when the table ends.
        table_->appendRows(std::min(table_->rows(), limits::kMaxTableRows - table_->rows()));
    }
    if (row_ + 1 < table_->rows())
        ++row_;
    column_ = 0;
    if (table_->columns() < cellRights_.size())
        table_->appendColumns(int(cellRights_.size()) - table_->columns());
    moveToCell(row_, 0);
}

void DocumentBuilder::openExtraCell()
{
    cellOverflow_ = false;
    if (table_->columns() >= limits::kMaxTableColumns)
        return; // further cells share the last one
    table_->appendColumns(1);
    ++column_;
    moveToCell(row_, column_);
}

void DocumentBuilder::leaveTable()
{
    flushText();
    if (table_->rows() > row_ + 1)
        table_->removeRows(row_ + 1, table_->rows() - row_ - 1);
    cursor_ = table_->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    table_ = nullptr;
    rowEnded_ = false;
    cellOverflow_ = false;
    blockStateValid_ = false;
    markValid_ = false;
}

void DocumentBuilder::moveToCell(int row, int column)
{
    cursor_ = table_->cellAt(row, column).lastCursorPosition();
    blockStateValid_ = false;
    markValid_ = false;
}

void DocumentBuilder::endCell(const ParaState& para, const CharState& chr)
{
    Q_UNUSED(chr)
    ParaState cellPara = para;
    cellPara.inTable = true; // a \cell always belongs to a table, even without \intbl
    syncTable(cellPara);
    flushText();
    closeBlock(cellPara);
    trailingBreak_ = false;
    if (column_ + 1 < table_->columns()) {
        ++column_;
        moveToCell(row_, column_);
    } else {
        cellOverflow_ = true; // a column is added only if content follows before \row
    }
}

void DocumentBuilder::endRow()
{
    if (!table_)
        return;
    flushText();
    rowEnded_ = true;
    cellOverflow_ = false;
    trailingBreak_ = false;
    if (cellRights_.isEmpty() || cellRights_ == appliedRights_)
        return;
    QTextTableFormat format = table_->format();
    QList<QTextLength> widths;
    int left = 0;
    for (int right : cellRights_) {
        widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(std::max(right - left, 0))));
        left = right;
    }
    while (widths.size() < table_->columns())
        widths.append(QTextLength());
    widths.resize(table_->columns());
    format.setColumnWidthConstraints(widths);
    table_->setFormat(format);
    appliedRights_ = cellRights_;
}

} // namespace quillstow::rtf
