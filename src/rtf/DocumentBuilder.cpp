#include "rtf/DocumentBuilder.h"

#include "rtf/FormatKey.h"
#include "rtf/FormatProperties.h"
#include "rtf/Limits.h"
#include "rtf/ListNumbering.h"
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

// A cursor holding [from, to) of the document, for the few edits made behind the build.
QTextCursor rangeOf(QTextDocument* document, int from, int to)
{
    QTextCursor range(document);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    return range;
}

} // namespace

DocumentBuilder::DocumentBuilder(QTextCursor& cursor, const DocumentTables& tables,
                                 const ListTable& lists)
    : m_cursor(cursor), m_tables(tables), m_listTable(lists)
{
}

void DocumentBuilder::appendText(QStringView text, const CharState& chr, const ParaState& para)
{
    if (text.isEmpty())
        return;
    prepareRun(chr, para);
    // Most pieces that come this way are one character (\u, a symbol): appending a QChar
    // costs a fraction of the general append.
    if (text.size() == 1)
        m_pending += text.front();
    else
        m_pending += text;
}

void DocumentBuilder::appendText(QLatin1StringView text, const CharState& chr, const ParaState& para)
{
    if (text.isEmpty())
        return;
    prepareRun(chr, para);
    m_pending += text;
}

void DocumentBuilder::prepareRun(const CharState& chr, const ParaState& para)
{
    if (para.inTable != (m_table != nullptr) || m_rowEnded || (m_table && nestingOutOfStep(para)))
        syncTable(para);
    openBlock(&para);
    if (!m_pending.isEmpty() && !(chr == m_pendingState))
        flushText();
    if (m_pending.isEmpty())
        m_pendingState = chr;
    m_trailingBreak = false;
    m_cellContent = true;
}

void DocumentBuilder::appendImage(const QString& resourceName, qreal width, qreal height,
                                  const ParaState& para, bool shownOnly)
{
    syncTable(para);
    flushText();
    openBlock(&para);
    QTextImageFormat format;
    format.setName(resourceName);
    if (shownOnly)
        format.setProperty(preserved::kShownOnly, true);
    if (width > 0)
        format.setWidth(width);
    if (height > 0)
        format.setHeight(height);
    m_cursor.insertImage(format);
    m_trailingBreak = false;
    m_cellContent = true;
}

void DocumentBuilder::appendAnchor(const QTextCharFormat& format, const ParaState& para)
{
    syncTable(para);
    flushText();
    openBlock(&para);
    QTextCharFormat keyed = format; // its kept bytes
    keyContents(keyed);
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), keyed);
    m_trailingBreak = false;
}

int DocumentBuilder::position()
{
    flushText();
    openBlock();
    return m_cursor.position();
}

bool DocumentBuilder::attachToObject(int from, const QByteArray& bytes)
{
    flushText();
    openBlock();
    const int to = m_cursor.position();
    QTextDocument* document = m_cursor.document();
    if (to != from + 1 || document->characterAt(from) != QChar::ObjectReplacementCharacter)
        return false;
    QTextCursor object = rangeOf(document, from, to);
    QTextCharFormat format = object.charFormat();
    format.clearProperty(preserved::kShownOnly);
    format.setProperty(preserved::kVerbatim, bytes);
    keyContents(format);
    object.setCharFormat(format);
    return true;
}

void DocumentBuilder::extendKept(int at, const QByteArray& bytes)
{
    flushText();
    openBlock();
    QTextCursor object = rangeOf(m_cursor.document(), at, at + 1);
    QTextCharFormat format = object.charFormat();
    format.setProperty(preserved::kVerbatim, QByteArray(format.property(preserved::kVerbatim).toByteArray() + bytes));
    keyContents(format);
    object.setCharFormat(format);
}

void DocumentBuilder::replaceText(int from, int to, const QString& text)
{
    flushText();
    openBlock();
    if (to <= from)
        return;
    QTextCursor range = rangeOf(m_cursor.document(), from, to);
    QTextCursor first(m_cursor.document());
    first.setPosition(from + 1); // the format of the character before the cursor
    range.insertText(text, first.charFormat());
}

void DocumentBuilder::mergeRange(int from, int to, const QTextCharFormat& format)
{
    flushText();
    openBlock();
    if (to <= from)
        return;
    rangeOf(m_cursor.document(), from, to).mergeCharFormat(format);
}

void DocumentBuilder::flushText()
{
    if (m_pending.isEmpty())
        return;
    RecentFormat& recent = recentFormatFor(m_pendingState);
    m_cursor.insertText(m_pending, recent.cached.format);
    m_pending.resize(0);
    if (!recent.cached.settled)
        settleFormat(recent);
}

void DocumentBuilder::settleFormat(RecentFormat& recent)
{
    // The document keeps the format with its hash worked out, while the copy made here has
    // none: each further run inserted with it would work the hash out again. From now on the
    // document's own copy is used.
    const QTextCharFormat stored = m_cursor.charFormat();
    if (stored == recent.cached.format)
        recent.cached.format = stored;
    recent.cached.settled = true;
    if (const auto it = m_formats.find(recent.state); it != m_formats.end())
        *it = recent.cached;
}

DocumentBuilder::RecentFormat& DocumentBuilder::recentFormatFor(const CharState& chr)
{
    // Formats are asked for run after run: a small table on a few of the state's fields
    // finds most of them without hashing the whole state.
    const std::size_t slotIndex = (std::size_t(unsigned(chr.font)) * 31 + std::size_t(unsigned(chr.halfPoints)) * 7
                                   + std::size_t(unsigned(chr.foreground)) * 3 + std::size_t(unsigned(chr.background)) * 11
                                   + std::size_t(chr.underline) * 5 + std::size_t(chr.bold) + std::size_t(chr.italic) * 2)
        % m_recent.size();
    RecentFormat& slot = m_recent[slotIndex];
    if (slot.valid && slot.state == chr)
        return slot;
    auto it = m_formats.find(chr);
    if (it == m_formats.end()) {
        if (m_formats.size() >= limits::kMaxCachedFormats) {
            m_formats.clear();
            for (RecentFormat& recent : m_recent)
                recent.valid = false;
        }
        it = m_formats.insert(chr, {charFormat(chr, m_tables), false});
    }
    slot.state = chr;
    slot.cached = *it;
    slot.valid = true;
    return slot;
}

const QTextBlockFormat& DocumentBuilder::blockFormatFor(const ParaState& para)
{
    if (m_nextBlockValid && para == m_nextBlockState)
        return m_nextBlockFormat;
    // Paragraphs take turns among a few states (body text, headings, a first paragraph, list
    // items): each one's format is made once.
    auto it = m_blockFormats.constFind(para);
    if (it == m_blockFormats.cend()) {
        if (m_blockFormats.size() >= limits::kMaxCachedFormats)
            m_blockFormats.clear();
        std::optional<ListPlacement> list;
        if (para.listOverride != 0 && !para.listContinuation)
            list = m_listTable.placement(para.listOverride, para.listLevel);
        it = m_blockFormats.insert(para, blockFormat(para, m_tables, list ? &*list : nullptr));
    }
    m_nextBlockFormat = *it;
    m_nextBlockState = para;
    m_nextBlockValid = true;
    return m_nextBlockFormat;
}

void DocumentBuilder::openPendingBlock(const ParaState* para)
{
    m_blockPending = false;
    const ParaState& state = para ? *para : m_lastParagraph;
    m_cursor.insertBlock(blockFormatFor(state), m_pendingMark);
    m_provisional = para && !(state == m_lastParagraph);
    m_blockState = state;
    m_blockStateValid = true;
}

void DocumentBuilder::settleBlock()
{
    if (!m_provisional)
        return;
    m_provisional = false;
    m_cursor.setBlockFormat(blockFormatFor(m_lastParagraph));
}

void DocumentBuilder::closeBlock(const ParaState& para)
{
    openBlock(&para);
    m_provisional = false;
    const bool sectionPage = m_sectionPending && m_sectionNewPage;
    if (m_breakBefore || m_columnBreak || sectionPage) {
        QTextBlockFormat format = blockFormatFor(para);
        if (m_breakBefore || sectionPage)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (sectionPage && !m_breakBefore)
            format.setProperty(kSectionStart, true);
        if (m_columnBreak)
            format.setProperty(kColumnBreakBefore, true);
        m_cursor.setBlockFormat(format);
    } else if (!m_blockStateValid || !(para == m_blockState)) {
        m_cursor.setBlockFormat(blockFormatFor(para));
    }
    m_breakBefore = m_columnBreak = m_sectionPending = false;
    attachToList(para);
}

void DocumentBuilder::markBlock(const CharState& chr)
{
    // The paragraph mark takes the state at its own \par, not the one its block was opened
    // with: an empty paragraph shows it, typing at the end takes it.
    if (m_markValid && chr == m_markState)
        return;
    QTextCharFormat own = recentFormatFor(chr).cached.format;
    if (m_table)
        keepCellFormat(own);
    if (m_cursor.blockCharFormat() != own)
        m_cursor.setBlockCharFormat(own);
}

void DocumentBuilder::endParagraph(const ParaState& para, const CharState& chr, const char* end)
{
    if (end && startsParagraph() && !para.inTable) {
        // Right after a \par: the paragraph that ended there ends in this word instead,
        // rather than an empty one made for it.
        QTextBlockFormat mark;
        mark.setProperty(preserved::kParagraphEnd, QByteArray(end));
        m_cursor.mergeBlockFormat(mark);
        return;
    }
    syncTable(para);
    flushText();
    openBlock(&para);
    closeBlock(para);
    if (end || chr.shownOnly) {
        QTextBlockFormat mark;
        if (end)
            mark.setProperty(preserved::kParagraphEnd, QByteArray(end));
        if (chr.shownOnly)
            mark.setProperty(preserved::kShownOnly, true);
        m_cursor.mergeBlockFormat(mark);
        m_blockStateValid = false;
    }
    markBlock(chr);
    m_lastParagraph = para;
    m_lastParagraph.listOverride = 0; // list membership is given to each paragraph on its own
    m_pendingMark = recentFormatFor(chr).cached.format;
    m_blockPending = true;
    m_markState = chr;
    m_markValid = true;
    m_trailingBreak = true;
}

void DocumentBuilder::pageBreak(const ParaState& para, const CharState& chr)
{
    if (!startsParagraph())
        endParagraph(para, chr);
    m_breakBefore = true;
}

void DocumentBuilder::columnBreak(const ParaState& para, const CharState& chr)
{
    if (!startsParagraph())
        endParagraph(para, chr);
    m_columnBreak = true;
}

void DocumentBuilder::finish(const ParaState& para, bool wholeDocument)
{
    flushText();
    if (m_table)
        leaveTable();
    if (wholeDocument && m_trailingBreak) {
        // The last \par ends the last paragraph; it does not open an empty one.
        if (m_blockPending)
            m_blockPending = false;
        else
            m_cursor.deletePreviousChar();
        return;
    }
    openBlock(&para);
    closeBlock(para);
}

void DocumentBuilder::attachToList(const ParaState& para)
{
    if (para.listContinuation)
        return; // a paragraph of a list item that shows no number of its own
    if (para.listOverride == 0) {
        // Older \pn lists are defined paragraph by paragraph: a paragraph outside them
        // ends them, and the next one starts its numbering afresh.
        m_oldLists.clear();
        m_oldIdentities.clear();
        return;
    }
    const bool old = para.listOverride < 0;
    auto& lists = old ? m_oldLists : m_lists;
    // An item ends the runs of the levels below it: their numbering starts again.
    for (int level = para.listLevel + 1; level < limits::kMaxListLevels; ++level) {
        ParaState deeper = para;
        deeper.listLevel = level;
        lists.remove(listKey(deeper));
    }
    QPointer<QTextList>& list = lists[listKey(para)];
    if (list && list->count() < limits::kMaxListItems) {
        list->add(m_cursor.block());
        return;
    }
    QTextListFormat format = m_listTable.format(para.listOverride, para.listLevel);
    const bool keepsNumber = !old && m_listTable.keepsNumbers();
    if (format.style() == QTextListFormat::ListStyleUndefined) {
        if (keepsNumber) {
            // A level without a marker: in no list of Qt's, but the file's all the same.
            QTextBlockFormat membership;
            membership.setProperty(kListOverride, para.listOverride);
            membership.setProperty(kListLevel, para.listLevel);
            m_cursor.mergeBlockFormat(membership);
            m_blockStateValid = false;
        }
        return;
    }
    if (keepsNumber)
        format.setProperty(kListOverride, para.listOverride);
    // All levels of a list, and the pieces a long one is read in, count as one.
    auto& identities = old ? m_oldIdentities : m_identities;
    auto identity = identities.find(para.listOverride);
    if (identity == identities.end())
        identity = identities.insert(para.listOverride, m_nextIdentity++);
    list = m_cursor.createList(numberedByUs(format, *identity));
}

void DocumentBuilder::syncTable(const ParaState& para, int cellsRead)
{
    if (para.inTable) {
        if (!m_table)
            enterTable(cellsRead);
        else if (m_rowEnded)
            startNextRow();
        syncNesting(para);
    } else if (m_table) {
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
    format.setColumnWidthConstraints(widths);
    keyContents(format);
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
    // \trleft places the first cell's left edge, into the margin when it is less than
    // nothing (a table whose text lines up with the paragraphs' has -\trgaph).
    if (first.left != 0)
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

void trimRows(QTextTable& table, int lastRow)
{
    if (table.rows() > lastRow + 1)
        table.removeRows(lastRow + 1, table.rows() - lastRow - 1);
}

bool hasCellFormat(const RowDefinition& row)
{
    const auto styled = [](const BorderLine& line) { return line.present(); };
    if (row.gap > 0 || row.keepTogether || std::any_of(row.borders.begin(), row.borders.end(), styled)
        || std::any_of(row.padding.begin(), row.padding.end(), [](int p) { return p >= 0; }))
        return true;
    return std::any_of(row.cells.begin(), row.cells.end(), [&styled](const CellDefinition& cell) {
        return cell.shading != 0 || cell.verticalAlignment != 0 || cell.textFlow != kTextAcross
            || std::any_of(cell.padding.begin(), cell.padding.end(), [](int p) { return p >= 0; })
            || std::any_of(cell.borders.begin(), cell.borders.end(), styled);
    });
}

} // namespace

void DocumentBuilder::enterTable(int cellsRead)
{
    flushText();
    // The \par before a table ended its paragraph; the empty block it opened would stand
    // as an extra paragraph before the table, so the table follows the paragraph instead.
    if (m_blockPending && m_trailingBreak) {
        m_blockPending = false;
    } else {
        openBlock();
        settleBlock();
        if (m_trailingBreak && m_cursor.block().length() == 1 && m_cursor.block().previous().isValid())
            m_cursor.deletePreviousChar();
    }
    m_trailingBreak = false;
    m_plan = m_planner ? m_planner(cellsRead) : TablePlan{};
    if (m_plan.rows.empty()) {
        m_plan.definitions.emplace_back();
        m_plan.startColumns.emplace_back();
        m_plan.rows.push_back({});
        m_plan.edges = {1440};
    }
    m_table = m_cursor.insertTable(int(m_plan.rows.size()), m_plan.columns, tableFormat(m_plan));
    for (const TablePlan::Span& span : m_plan.merges)
        m_table->mergeCells(span.row, span.column, span.rows, span.columns);
    formatCells();
    m_row = 0;
    m_cell = 0;
    m_rowEnded = false;
    moveToRowCell();
}

void DocumentBuilder::formatCells()
{
    const int rows = m_table->rows();
    const int columns = m_table->columns();
    // Finding a cell's row, column and spans costs a search: only merged tables need them.
    const bool merged = !m_plan.merges.empty();
    std::vector<signed char> styled(m_plan.definitions.size(), -1);
    // Rows that repeat a definition at the same kind of place share their cells' formats,
    // each made once: a long table has thousands of cells and only a few kinds of them.
    QHash<qint64, QTextTableCellFormat> made;
    for (int r = 0; r < rows; ++r) {
        const TablePlan::Row& planned = m_plan.rows[std::size_t(r)];
        const RowDefinition& row = m_plan.definitions[std::size_t(planned.definition)];
        signed char& known = styled[std::size_t(planned.definition)];
        if (known < 0)
            known = hasCellFormat(row) ? 1 : 0;
        if (!known)
            continue;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const int column = m_plan.column(r, int(i));
            QTextTableCell cell = m_table->cellAt(r, column);
            int rowSpan = 1;
            int columnSpan = 1;
            if (merged) {
                if (cell.row() != r || cell.column() != column)
                    continue;
                rowSpan = cell.rowSpan();
                columnSpan = cell.columnSpan();
            }
            const bool lastRow = r + rowSpan >= rows;
            const bool lastColumn = column + columnSpan >= columns;
            const qint64 key = (qint64(planned.definition) * limits::kMaxTableColumns + qint64(i)) * 16
                + (r == 0 ? 1 : 0) + (lastRow ? 2 : 0) + (column == 0 ? 4 : 0) + (lastColumn ? 8 : 0);
            auto format = made.constFind(key);
            if (format == made.cend()) {
                const std::array<BorderLine, 4> fallback{
                    row.borders[r == 0 ? Top : InsideHorizontal],
                    row.borders[column == 0 ? Left : InsideVertical],
                    row.borders[lastRow ? Bottom : InsideHorizontal],
                    row.borders[lastColumn ? Right : InsideVertical],
                };
                format = made.insert(key, cellFormat(row.cells[i], row, fallback));
            }
            cell.setFormat(*format);
        }
    }
}

QTextTableCellFormat DocumentBuilder::cellFormat(const CellDefinition& def, const RowDefinition& row,
                                                 const std::array<BorderLine, 4>& fallback) const
{
    QTextTableCellFormat format;
    if (row.keepTogether)
        format.setProperty(kKeepRowTogether, true);
    int rowSides = 0;
    for (int side = 0; side < 4; ++side) {
        const bool own = def.borders[std::size_t(side)].given;
        const BorderLine& line = own ? def.borders[std::size_t(side)] : fallback[std::size_t(side)];
        if (!line.present())
            continue;
        if (!own)
            rowSides |= 1 << side;
        const QBrush brush(colorAt(m_tables, line.color, Qt::black));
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
    if (rowSides != 0)
        format.setProperty(kRowBorderSides, rowSides);
    if (def.textFlow != kTextAcross)
        format.setProperty(kCellTextFlow, int(def.textFlow));
    if (const QColor shade = colorAt(m_tables, def.shading, QColor()); shade.isValid())
        format.setBackground(shade);
    if (def.verticalAlignment == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (def.verticalAlignment == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    // The cell's own padding, else the row's. \trgaph is the room left and right of a cell's
    // text: the table's padding gives it, and the cell takes none above and below its text
    // unless it or the row asks for it.
    const auto padding = [&](BorderSide side) { return def.padding[side] >= 0 ? def.padding[side] : row.padding[side]; };
    if (padding(Top) >= 0 || row.gap > 0)
        format.setTopPadding(twipsToPixels(std::max(padding(Top), 0)));
    if (padding(Left) >= 0)
        format.setLeftPadding(twipsToPixels(padding(Left)));
    if (padding(Bottom) >= 0 || row.gap > 0)
        format.setBottomPadding(twipsToPixels(std::max(padding(Bottom), 0)));
    if (padding(Right) >= 0)
        format.setRightPadding(twipsToPixels(padding(Right)));
    return format;
}

void DocumentBuilder::startNextRow()
{
    m_rowEnded = false;
    if (m_row + 1 >= m_table->rows() && m_table->rows() < limits::kMaxTableRows)
        m_table->appendRows(1); // more rows than reading ahead found: rare, so one at a time
    if (m_row + 1 < m_table->rows())
        ++m_row;
    m_cell = 0;
    moveToRowCell();
}

void DocumentBuilder::moveToRowCell()
{
    openBlock();
    settleBlock();
    const int column = m_row < int(m_plan.rows.size()) ? m_plan.column(m_row, m_cell) : std::min(m_cell, m_table->columns() - 1);
    // Tables inside the cell before stay as they are.
    for (const InnerTable& inner : m_inner)
        trimRows(*inner.table, inner.row);
    m_inner.clear();
    const QTextTableCell cell = m_table->cellAt(m_row, column);
    // Finding a cell's row and column costs a search: only merged tables need them.
    m_covered = !m_plan.merges.empty() && (cell.row() != m_row || cell.column() != column);
    m_cellContent = false;
    m_cursor = cell.lastCursorPosition();
    m_blockStateValid = false;
    m_markValid = false;
    // The text of a cell that shares this one (merged into it, or without width of its own)
    // starts a paragraph of its own after what the cell holds.
    m_shared = cell.lastPosition() > cell.firstPosition();
    if (m_shared) {
        m_pendingMark = m_cursor.blockCharFormat();
        m_blockPending = true;
    }
}

void DocumentBuilder::leaveTable()
{
    while (!m_inner.empty())
        leaveInner();
    flushText();
    openBlock();
    settleBlock();
    const int used = m_row + 1;
    if (m_table->rows() > used)
        m_table->removeRows(used, m_table->rows() - used);
    m_cursor = m_table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_table = nullptr;
    m_rowEnded = false;
    m_blockStateValid = false;
    m_markValid = false;
}

void DocumentBuilder::endCell(const ParaState& para, const CharState& chr)
{
    ParaState cellPara = para;
    cellPara.inTable = true; // a \cell always belongs to a table, even without \intbl
    syncTable(cellPara, 1);
    flushText();
    // A cell that a merged one covers holds nothing of its own: its paragraph properties
    // must not replace those of the cell it is part of.
    const bool closes = (!m_covered && !m_shared) || m_cellContent;
    if (m_shared && !m_cellContent)
        m_blockPending = false; // nothing came to start a paragraph
    openBlock(closes ? &cellPara : nullptr);
    if (closes) {
        closeBlock(cellPara);
        // A paragraph that a \par began inside the cell ends at the \cell: its mark takes
        // the state there, as at a \par. Other marks (a cell's first, the one after a table
        // inside the cell) belong to the table structure and stay as they are.
        const int start = m_cursor.block().position();
        if (start > 0 && m_cursor.document()->characterAt(start - 1) == QChar::ParagraphSeparator)
            markBlock(chr);
    } else {
        settleBlock();
    }
    m_trailingBreak = false;
    const int cells = int(m_plan.definitionOf(std::min(m_row, int(m_plan.rows.size()) - 1)).cells.size());
    if (m_cell + 1 < cells) {
        ++m_cell;
        moveToRowCell();
    } else {
        // Further cells than the row defines share its last one.
        m_covered = false;
        m_shared = false;
        m_cellContent = false;
    }
}

void DocumentBuilder::endRow()
{
    if (!m_table)
        return;
    flushText();
    openBlock();
    m_rowEnded = true;
    m_trailingBreak = false;
}

void DocumentBuilder::keepCellFormat(QTextCharFormat& mark) const
{
    // The mark before a cell's first paragraph is the cell's own: Qt keeps the cell's
    // format there, so the paragraph's mark must not take its borders and shading away.
    const QTextTable* table = currentTable();
    const QTextTableCell cell = table ? table->cellAt(m_cursor) : QTextTableCell();
    if (!cell.isValid() || cell.firstPosition() != m_cursor.block().position())
        return;
    const QMap<int, QVariant> properties = cell.format().properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const int id = it.key();
        if ((id >= QTextFormat::TableCellRowSpan && id <= QTextFormat::TableCellRightBorderBrush)
            || id == QTextFormat::BackgroundBrush || id == QTextFormat::TextVerticalAlignment
            || id == kRowBorderSides || id == kCellTextFlow || id == kKeepRowTogether)
            mark.setProperty(id, it.value());
    }
}

std::size_t DocumentBuilder::innerDepth(const ParaState& para)
{
    if (!para.inTable)
        return 0;
    return std::size_t(std::clamp(para.tableDepth, 1, limits::kMaxTableDepth) - 1);
}

bool DocumentBuilder::nestingOutOfStep(const ParaState& para) const
{
    if (m_inner.size() != innerDepth(para))
        return true;
    return !m_inner.empty() && (m_inner.back().rowEnded || m_inner.back().cell >= m_inner.back().table->columns());
}

void DocumentBuilder::syncNesting(const ParaState& para)
{
    const std::size_t wanted = innerDepth(para);
    while (m_inner.size() > wanted)
        leaveInner();
    if (!m_inner.empty()) {
        InnerTable& inner = m_inner.back();
        if (inner.rowEnded) {
            // The next row of a table inside a cell: rows come one at a time, as the file
            // gives an inner row's definition only at its end.
            inner.rowEnded = false;
            inner.cell = 0;
            ++inner.row;
            growInner(inner);
            moveToInnerCell();
        } else if (inner.cell >= inner.table->columns()) {
            inner.table->appendColumns(inner.cell - inner.table->columns() + 1);
            moveToInnerCell();
        }
    }
    while (m_inner.size() < wanted)
        enterInner();
}

QTextTable* DocumentBuilder::currentTable() const
{
    return m_inner.empty() ? m_table : m_inner.back().table;
}

void DocumentBuilder::enterInner()
{
    flushText();
    // As for a table at the top: the paragraph the \par before it opened does not stand
    // before it, when the cell holds text before it.
    const QTextTableCell cell = currentTable()->cellAt(m_cursor);
    if (m_blockPending && m_trailingBreak) {
        m_blockPending = false;
    } else {
        openBlock();
        settleBlock();
        if (m_trailingBreak && m_cursor.block().length() == 1 && m_cursor.block().position() > cell.firstPosition())
            m_cursor.deletePreviousChar();
    }
    m_trailingBreak = false;
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setBorder(0); // cells draw the borders the file gives them, and only those
    format.setBorderCollapse(true);
    format.setCellPadding(0);
    const int depth = int(m_inner.size()) + 2; // the outer table's is 1
    const NestedTableSize size = m_nestedMeasure ? m_nestedMeasure(depth) : NestedTableSize{};
    m_inner.push_back({m_cursor.insertTable(std::clamp(size.rows, 1, limits::kMaxTableRows),
                                            std::clamp(size.columns, 1, limits::kMaxTableColumns), format)});
    moveToInnerCell();
}

void DocumentBuilder::growInner(InnerTable& inner)
{
    // More rows than reading ahead found. Qt works a table's whole grid out again at the
    // first look after each change of its size, and adding many rows at once costs their
    // square: rows come in batches of a few hundred, and what is left over goes when the
    // table ends.
    constexpr int kRowsAtOnce = 256;
    QTextTable& table = *inner.table;
    if (inner.row >= table.rows())
        table.appendRows(std::clamp(table.rows(), inner.row + 1 - table.rows(), kRowsAtOnce));
}

void DocumentBuilder::leaveInner()
{
    flushText();
    openBlock();
    settleBlock();
    QTextTable* table = m_inner.back().table;
    trimRows(*table, m_inner.back().row);
    m_inner.pop_back();
    m_cursor = table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_blockStateValid = false;
    m_markValid = false;
}

void DocumentBuilder::moveToInnerCell()
{
    openBlock();
    settleBlock();
    const InnerTable& inner = m_inner.back();
    m_cursor = inner.table->cellAt(inner.row, inner.cell).lastCursorPosition();
    m_blockStateValid = false;
    m_markValid = false;
}

void DocumentBuilder::endNestedCell(const ParaState& para, const CharState& chr)
{
    Q_UNUSED(chr)
    ParaState cellPara = para;
    cellPara.inTable = true; // a \nestcell always belongs to a table inside a cell
    cellPara.tableDepth = std::max(cellPara.tableDepth, 2);
    syncTable(cellPara);
    flushText();
    closeBlock(cellPara);
    m_trailingBreak = false;
    InnerTable& inner = m_inner.back();
    if (++inner.cell < inner.table->columns())
        moveToInnerCell();
}

void DocumentBuilder::endNestedRow(const RowDefinition& row)
{
    if (m_inner.empty())
        return;
    flushText();
    openBlock();
    InnerTable& inner = m_inner.back();
    if (inner.row == 0 && !row.cells.empty()) {
        // The first row's definition gives the table its columns.
        TablePlan plan;
        plan.definitions = {row};
        plan.rows = {{0, inner.cell}};
        for (const CellDefinition& cell : row.cells)
            plan.edges.push_back(cell.right);
        plan.leftEdge = row.left;
        plan.columns = int(plan.edges.size());
        QTextTableFormat format = tableFormat(plan);
        if (plan.columns != inner.table->columns()) {
            QList<QTextLength> widths = format.columnWidthConstraints();
            widths.resize(inner.table->columns(), widths.isEmpty() ? QTextLength() : widths.constLast());
            setWidths(format, widths);
        }
        inner.table->setFormat(format);
    }
    if (hasCellFormat(row)) {
        const int columns = inner.table->columns();
        for (int i = 0; i < std::min(int(row.cells.size()), columns); ++i) {
            const QTextTableCell cell = inner.table->cellAt(inner.row, i);
            const std::array<BorderLine, 4> fallback{
                row.borders[inner.row == 0 ? Top : InsideHorizontal],
                row.borders[i == 0 ? Left : InsideVertical],
                row.borders[Bottom],
                row.borders[i + 1 >= columns ? Right : InsideVertical],
            };
            QTextTableCell(cell).setFormat(cellFormat(row.cells[std::size_t(i)], row, fallback));
        }
    }
    inner.rowEnded = true;
    m_trailingBreak = false;
}

} // namespace quillstow::rtf
