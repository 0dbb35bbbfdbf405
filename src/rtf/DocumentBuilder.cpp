#include "rtf/DocumentBuilder.h"

#include "rtf/FormatProperties.h"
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
    if (para.inTable != (table_ != nullptr) || rowEnded_)
        syncTable(para);
    if (!pending_.isEmpty() && !(chr == pendingState_))
        flushText();
    if (pending_.isEmpty())
        pendingState_ = chr;
    trailingBreak_ = false;
    cellContent_ = true;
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
    cellContent_ = true;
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
        QTextBlockFormat format = blockFormat(para, tables_);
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
        nextBlockFormat_ = blockFormat(next, tables_);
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
    if (para.listContinuation)
        return; // a paragraph of a list item that shows no number of its own
    if (para.listOverride == 0) {
        // Older \pn lists are defined paragraph by paragraph: a paragraph outside them
        // ends them, and the next one starts its numbering afresh.
        oldLists_.clear();
        return;
    }
    auto& lists = para.listOverride < 0 ? oldLists_ : lists_;
    // An item ends the runs of the levels below it: their numbering starts again.
    for (int level = para.listLevel + 1; level < limits::kMaxListLevels; ++level) {
        ParaState deeper = para;
        deeper.listLevel = level;
        lists.remove(listKey(deeper));
    }
    const qint64 key = listKey(para);
    QPointer<QTextList>& list = lists[key];
    if (list && list->count() < limits::kMaxListItems) {
        list->add(cursor_.block());
        ++numbers_[key];
        return;
    }
    std::array<int, 9> numbers{};
    for (int level = 0; level < para.listLevel; ++level) {
        ParaState above = para;
        above.listLevel = level;
        numbers[std::size_t(level)] = numbers_.value(listKey(above), 0);
    }
    const QTextListFormat format = listTable_.format(para.listOverride, para.listLevel, numbers);
    if (format.style() == QTextListFormat::ListStyleUndefined)
        return;
    const bool continued = list != nullptr; // a long list goes on in a new one
    list = cursor_.createList(format);
    numbers_[key] = continued ? numbers_.value(key) + 1 : (format.hasProperty(kListStart) ? format.intProperty(kListStart) : 1);
}

void DocumentBuilder::syncTable(const ParaState& para, int cellsRead)
{
    if (para.inTable) {
        if (!table_)
            enterTable(cellsRead);
        else if (rowEnded_)
            startNextRow();
    } else if (table_) {
        leaveTable();
    }
}

namespace {

qreal borderPixels(const BorderLine& line)
{
    return line.width > 0 ? twipsToPixels(line.width) : 1.0; // a line without a width is a hairline
}

QColor colorAt(const DocumentTables& tables, int index, const QColor& fallback)
{
    if (index > 0 && index < tables.colors.size() && tables.colors.at(index).isValid())
        return tables.colors.at(index);
    return fallback;
}

// Column widths make a list-valued property, which Qt's format collection tells apart only
// by its length; a key of their own keeps tables with other widths from colliding there.
void setWidths(QTextTableFormat& format, const QList<QTextLength>& widths)
{
    size_t key = 0;
    for (const QTextLength& width : widths)
        key = qHashMulti(key, width.rawValue(), int(width.type()));
    format.setColumnWidthConstraints(widths);
    format.setProperty(kListValuesKey, int(uint(key)));
}

QTextTableFormat tableFormat(const TablePlan& plan)
{
    const RowDefinition& first = plan.definitionOf(0);
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setBorder(0); // cells draw the borders the file gives them, and only those
    format.setBorderCollapse(true);
    format.setCellPadding(first.gap >= 0 ? twipsToPixels(first.gap) : 0);
    if (first.alignment == 1)
        format.setAlignment(Qt::AlignHCenter);
    else if (first.alignment == 2)
        format.setAlignment(Qt::AlignRight);
    if (first.left > 0)
        format.setLeftMargin(twipsToPixels(first.left));
    QList<QTextLength> widths;
    int left = plan.leftEdge;
    for (const int right : plan.edges) {
        widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(std::max(right - left, 1))));
        left = right;
    }
    setWidths(format, widths);
    int header = 0;
    while (header < int(plan.rows.size()) && plan.definitionOf(header).header)
        ++header;
    if (header > 0 && header < int(plan.rows.size()))
        format.setHeaderRowCount(header);
    return format;
}

bool hasCellFormat(const RowDefinition& row)
{
    const auto styled = [](const BorderLine& line) { return line.present(); };
    if (std::any_of(row.borders.begin(), row.borders.end(), styled)
        || std::any_of(row.padding.begin(), row.padding.end(), [](int p) { return p >= 0; }))
        return true;
    return std::any_of(row.cells.begin(), row.cells.end(), [&styled](const CellDefinition& cell) {
        return cell.shading != 0 || cell.verticalAlignment != 0
            || std::any_of(cell.borders.begin(), cell.borders.end(), styled);
    });
}

} // namespace

void DocumentBuilder::enterTable(int cellsRead)
{
    flushText();
    // The \par before a table ended its paragraph; the empty block it opened would stand
    // as an extra paragraph before the table, so the table follows the paragraph instead.
    if (trailingBreak_ && cursor_.block().length() == 1 && cursor_.block().previous().isValid())
        cursor_.deletePreviousChar();
    trailingBreak_ = false;
    plan_ = planner_ ? planner_(cellsRead) : TablePlan{};
    if (plan_.rows.empty()) {
        plan_.definitions.emplace_back();
        plan_.startColumns.emplace_back();
        plan_.rows.push_back({});
        plan_.edges = {1440};
    }
    table_ = cursor_.insertTable(int(plan_.rows.size()), plan_.columns, tableFormat(plan_));
    for (const TablePlan::Span& span : plan_.merges)
        table_->mergeCells(span.row, span.column, span.rows, span.columns);
    formatCells();
    row_ = 0;
    cell_ = 0;
    rowEnded_ = false;
    moveToRowCell();
}

void DocumentBuilder::formatCells()
{
    const int rows = table_->rows();
    const int columns = table_->columns();
    std::vector<signed char> styled(plan_.definitions.size(), -1);
    for (int r = 0; r < rows; ++r) {
        const TablePlan::Row& planned = plan_.rows[std::size_t(r)];
        const RowDefinition& row = plan_.definitions[std::size_t(planned.definition)];
        signed char& known = styled[std::size_t(planned.definition)];
        if (known < 0)
            known = hasCellFormat(row) ? 1 : 0;
        if (!known)
            continue;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const QTextTableCell cell = table_->cellAt(r, plan_.column(r, int(i)));
            if (cell.row() != r || cell.column() != plan_.column(r, int(i)))
                continue;
            const CellDefinition& def = row.cells[i];
            const bool lastRow = cell.row() + cell.rowSpan() >= rows;
            const bool lastColumn = cell.column() + cell.columnSpan() >= columns;
            const std::array<BorderLine, 4> fallback{
                row.borders[r == 0 ? Top : InsideHorizontal],
                row.borders[cell.column() == 0 ? Left : InsideVertical],
                row.borders[lastRow ? Bottom : InsideHorizontal],
                row.borders[lastColumn ? Right : InsideVertical],
            };
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            for (int side = 0; side < 4; ++side) {
                const BorderLine& line = def.borders[std::size_t(side)].given ? def.borders[std::size_t(side)]
                                                                             : fallback[std::size_t(side)];
                if (!line.present())
                    continue;
                const QBrush brush(colorAt(tables_, line.color, Qt::black));
                const auto style = QTextFrameFormat::BorderStyle(line.style);
                switch (side) {
                case Top:
                    format.setTopBorder(borderPixels(line));
                    format.setTopBorderStyle(style);
                    format.setTopBorderBrush(brush);
                    break;
                case Left:
                    format.setLeftBorder(borderPixels(line));
                    format.setLeftBorderStyle(style);
                    format.setLeftBorderBrush(brush);
                    break;
                case Bottom:
                    format.setBottomBorder(borderPixels(line));
                    format.setBottomBorderStyle(style);
                    format.setBottomBorderBrush(brush);
                    break;
                default:
                    format.setRightBorder(borderPixels(line));
                    format.setRightBorderStyle(style);
                    format.setRightBorderBrush(brush);
                    break;
                }
            }
            if (const QColor shade = colorAt(tables_, def.shading, QColor()); shade.isValid())
                format.setBackground(shade);
            if (def.verticalAlignment == 1)
                format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            else if (def.verticalAlignment == 2)
                format.setVerticalAlignment(QTextCharFormat::AlignBottom);
            if (row.padding[Top] >= 0)
                format.setTopPadding(twipsToPixels(row.padding[Top]));
            if (row.padding[Left] >= 0)
                format.setLeftPadding(twipsToPixels(row.padding[Left]));
            if (row.padding[Bottom] >= 0)
                format.setBottomPadding(twipsToPixels(row.padding[Bottom]));
            if (row.padding[Right] >= 0)
                format.setRightPadding(twipsToPixels(row.padding[Right]));
            QTextTableCell(cell).setFormat(format);
        }
    }
}

void DocumentBuilder::startNextRow()
{
    rowEnded_ = false;
    if (row_ + 1 >= table_->rows() && table_->rows() < limits::kMaxTableRows)
        table_->appendRows(1); // more rows than reading ahead found: rare, so one at a time
    if (row_ + 1 < table_->rows())
        ++row_;
    cell_ = 0;
    moveToRowCell();
}

void DocumentBuilder::moveToRowCell()
{
    const int column = row_ < int(plan_.rows.size()) ? plan_.column(row_, cell_) : std::min(cell_, table_->columns() - 1);
    const QTextTableCell cell = table_->cellAt(row_, column);
    // Finding a cell's row and column costs a search: only merged tables need them.
    covered_ = !plan_.merges.empty() && (cell.row() != row_ || cell.column() != column);
    cellContent_ = false;
    cursor_ = cell.lastCursorPosition();
    blockStateValid_ = false;
    markValid_ = false;
}

void DocumentBuilder::leaveTable()
{
    flushText();
    const int used = row_ + 1;
    if (table_->rows() > used)
        table_->removeRows(used, table_->rows() - used);
    cursor_ = table_->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    table_ = nullptr;
    rowEnded_ = false;
    blockStateValid_ = false;
    markValid_ = false;
}

void DocumentBuilder::endCell(const ParaState& para, const CharState& chr)
{
    Q_UNUSED(chr)
    ParaState cellPara = para;
    cellPara.inTable = true; // a \cell always belongs to a table, even without \intbl
    syncTable(cellPara, 1);
    flushText();
    // A cell that a merged one covers holds nothing of its own: its paragraph properties
    // must not replace those of the cell it is part of.
    if (!covered_ || cellContent_)
        closeBlock(cellPara);
    trailingBreak_ = false;
    const int cells = int(plan_.definitionOf(std::min(row_, int(plan_.rows.size()) - 1)).cells.size());
    if (cell_ + 1 < cells) {
        ++cell_;
        moveToRowCell();
    } else {
        // Further cells than the row defines share its last one.
        covered_ = false;
        cellContent_ = false;
    }
}

void DocumentBuilder::endRow()
{
    if (!table_)
        return;
    flushText();
    rowEnded_ = true;
    trailingBreak_ = false;
}

} // namespace quillstow::rtf
