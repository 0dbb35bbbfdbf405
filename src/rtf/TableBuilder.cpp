#include "rtf/TableBuilder.h"

#include "rtf/DocumentBuilder.h"
#include "rtf/FormatKey.h"
#include "rtf/FormatProperties.h"
#include "rtf/Limits.h"
#include "rtf/TableFormats.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace quillstow::rtf {
namespace {

void trimRows(QTextTable& table, int lastRow)
{
    if (table.rows() > lastRow + 1)
        table.removeRows(lastRow + 1, table.rows() - lastRow - 1);
}

} // namespace

void TableBuilder::sync(const ParaState& para, int cellsRead)
{
    if (para.inTable) {
        if (!m_table)
            enter(cellsRead);
        else if (m_rowEnded)
            startNextRow();
        syncNesting(para);
    } else if (m_table) {
        leave();
    }
}

void TableBuilder::enter(int cellsRead)
{
    m_builder.flushText();
    // The \par before a table ended its paragraph; the empty block it opened would stand
    // as an extra paragraph before the table, so the table follows the paragraph instead.
    if (m_builder.m_blockPending && m_builder.m_trailingBreak) {
        m_builder.m_blockPending = false;
    } else {
        m_builder.openBlock();
        m_builder.settleBlock();
        if (m_builder.m_trailingBreak && m_builder.m_cursor.block().length() == 1 && m_builder.m_cursor.block().previous().isValid())
            m_builder.m_cursor.deletePreviousChar();
    }
    m_builder.m_trailingBreak = false;
    m_plan = m_planner ? m_planner(cellsRead) : TablePlan{};
    if (m_plan.rows.empty()) {
        m_plan.definitions.emplace_back();
        m_plan.startColumns.emplace_back();
        m_plan.rows.push_back({});
        m_plan.edges = {1440};
    }
    m_table = m_builder.m_cursor.insertTable(int(m_plan.rows.size()), m_plan.columns, tableFormat(m_plan));
    for (const TablePlan::Span& span : m_plan.merges)
        m_table->mergeCells(span.row, span.column, span.rows, span.columns);
    formatCells();
    m_row = 0;
    m_cell = 0;
    m_rowEnded = false;
    moveToRowCell();
}

void TableBuilder::formatCells()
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
                format = made.insert(key, cellFormat(row.cells[i], row, fallback, m_tables));
            }
            cell.setFormat(*format);
        }
    }
}

void TableBuilder::startNextRow()
{
    m_rowEnded = false;
    if (m_row + 1 >= m_table->rows() && m_table->rows() < limits::kMaxTableRows)
        m_table->appendRows(1); // more rows than reading ahead found: rare, so one at a time
    if (m_row + 1 < m_table->rows())
        ++m_row;
    m_cell = 0;
    moveToRowCell();
}

void TableBuilder::moveToRowCell()
{
    m_builder.openBlock();
    m_builder.settleBlock();
    const int column = m_row < int(m_plan.rows.size()) ? m_plan.column(m_row, m_cell) : std::min(m_cell, m_table->columns() - 1);
    // Tables inside the cell before stay as they are.
    for (const InnerTable& inner : m_inner)
        trimRows(*inner.table, inner.row);
    m_inner.clear();
    const QTextTableCell cell = m_table->cellAt(m_row, column);
    // Finding a cell's row and column costs a search: only merged tables need them.
    m_covered = !m_plan.merges.empty() && (cell.row() != m_row || cell.column() != column);
    m_cellContent = false;
    m_builder.m_cursor = cell.lastCursorPosition();
    m_builder.m_blockStateValid = false;
    m_builder.m_markValid = false;
    // The text of a cell that shares this one (merged into it, or without width of its own)
    // starts a paragraph of its own after what the cell holds.
    m_shared = cell.lastPosition() > cell.firstPosition();
    if (m_shared) {
        m_builder.m_pendingMark = m_builder.m_cursor.blockCharFormat();
        m_builder.m_blockPending = true;
    }
}

void TableBuilder::leave()
{
    while (!m_inner.empty())
        leaveInner();
    m_builder.flushText();
    m_builder.openBlock();
    m_builder.settleBlock();
    const int used = m_row + 1;
    if (m_table->rows() > used)
        m_table->removeRows(used, m_table->rows() - used);
    m_builder.m_cursor = m_table->lastCursorPosition();
    m_builder.m_cursor.movePosition(QTextCursor::NextBlock);
    m_table = nullptr;
    m_rowEnded = false;
    m_builder.m_blockStateValid = false;
    m_builder.m_markValid = false;
}

void TableBuilder::endCell(const ParaState& para, const CharState& chr)
{
    ParaState cellPara = para;
    cellPara.inTable = true; // a \cell always belongs to a table, even without \intbl
    sync(cellPara, 1);
    m_builder.flushText();
    // A cell that a merged one covers holds nothing of its own: its paragraph properties
    // must not replace those of the cell it is part of.
    const bool closes = (!m_covered && !m_shared) || m_cellContent;
    if (m_shared && !m_cellContent)
        m_builder.m_blockPending = false; // nothing came to start a paragraph
    m_builder.openBlock(closes ? &cellPara : nullptr);
    if (closes) {
        m_builder.closeBlock(cellPara);
        // A paragraph that a \par began inside the cell ends at the \cell: its mark takes
        // the state there, as at a \par. Other marks (a cell's first, the one after a table
        // inside the cell) belong to the table structure and stay as they are.
        const int start = m_builder.m_cursor.block().position();
        if (start > 0 && m_builder.m_cursor.document()->characterAt(start - 1) == QChar::ParagraphSeparator)
            m_builder.markBlock(chr);
    } else {
        m_builder.settleBlock();
    }
    m_builder.m_trailingBreak = false;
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

void TableBuilder::endRow()
{
    if (!m_table)
        return;
    m_builder.flushText();
    m_builder.openBlock();
    m_rowEnded = true;
    m_builder.m_trailingBreak = false;
}

void TableBuilder::keepCellFormat(QTextCharFormat& mark) const
{
    // The mark before a cell's first paragraph is the cell's own: Qt keeps the cell's
    // format there, so the paragraph's mark must not take its borders and shading away.
    const QTextTable* table = currentTable();
    const QTextTableCell cell = table ? table->cellAt(m_builder.m_cursor) : QTextTableCell();
    if (!cell.isValid() || cell.firstPosition() != m_builder.m_cursor.block().position())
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

std::size_t TableBuilder::innerDepth(const ParaState& para)
{
    if (!para.inTable)
        return 0;
    return std::size_t(std::clamp(para.tableDepth, 1, limits::kMaxTableDepth) - 1);
}

bool TableBuilder::nestingOutOfStep(const ParaState& para) const
{
    if (m_inner.size() != innerDepth(para))
        return true;
    return !m_inner.empty() && (m_inner.back().rowEnded || m_inner.back().cell >= m_inner.back().table->columns());
}

void TableBuilder::syncNesting(const ParaState& para)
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

QTextTable* TableBuilder::currentTable() const
{
    return m_inner.empty() ? m_table : m_inner.back().table;
}

void TableBuilder::enterInner()
{
    m_builder.flushText();
    // As for a table at the top: the paragraph the \par before it opened does not stand
    // before it, when the cell holds text before it.
    const QTextTableCell cell = currentTable()->cellAt(m_builder.m_cursor);
    if (m_builder.m_blockPending && m_builder.m_trailingBreak) {
        m_builder.m_blockPending = false;
    } else {
        m_builder.openBlock();
        m_builder.settleBlock();
        if (m_builder.m_trailingBreak && m_builder.m_cursor.block().length() == 1 && m_builder.m_cursor.block().position() > cell.firstPosition())
            m_builder.m_cursor.deletePreviousChar();
    }
    m_builder.m_trailingBreak = false;
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setBorder(0); // cells draw the borders the file gives them, and only those
    format.setBorderCollapse(true);
    format.setCellPadding(0);
    const int depth = int(m_inner.size()) + 2; // the outer table's is 1
    const NestedTableSize size = m_nestedMeasure ? m_nestedMeasure(depth) : NestedTableSize{};
    m_inner.push_back({m_builder.m_cursor.insertTable(std::clamp(size.rows, 1, limits::kMaxTableRows),
                                            std::clamp(size.columns, 1, limits::kMaxTableColumns), format)});
    moveToInnerCell();
}

void TableBuilder::growInner(InnerTable& inner)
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

void TableBuilder::leaveInner()
{
    m_builder.flushText();
    m_builder.openBlock();
    m_builder.settleBlock();
    QTextTable* table = m_inner.back().table;
    trimRows(*table, m_inner.back().row);
    m_inner.pop_back();
    m_builder.m_cursor = table->lastCursorPosition();
    m_builder.m_cursor.movePosition(QTextCursor::NextBlock);
    m_builder.m_blockStateValid = false;
    m_builder.m_markValid = false;
}

void TableBuilder::moveToInnerCell()
{
    m_builder.openBlock();
    m_builder.settleBlock();
    const InnerTable& inner = m_inner.back();
    m_builder.m_cursor = inner.table->cellAt(inner.row, inner.cell).lastCursorPosition();
    m_builder.m_blockStateValid = false;
    m_builder.m_markValid = false;
}

void TableBuilder::endNestedCell(const ParaState& para)
{
    ParaState cellPara = para;
    cellPara.inTable = true; // a \nestcell always belongs to a table inside a cell
    cellPara.tableDepth = std::max(cellPara.tableDepth, 2);
    sync(cellPara);
    m_builder.flushText();
    m_builder.closeBlock(cellPara);
    m_builder.m_trailingBreak = false;
    InnerTable& inner = m_inner.back();
    if (++inner.cell < inner.table->columns())
        moveToInnerCell();
}

void TableBuilder::endNestedRow(const RowDefinition& row)
{
    if (m_inner.empty())
        return;
    m_builder.flushText();
    m_builder.openBlock();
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
            QTextTableCell(cell).setFormat(cellFormat(row.cells[std::size_t(i)], row, fallback, m_tables));
        }
    }
    inner.rowEnded = true;
    m_builder.m_trailingBreak = false;
}

} // namespace quillstow::rtf
