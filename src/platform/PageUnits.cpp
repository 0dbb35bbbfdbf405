#include "platform/PageUnits.h"

#include "platform/ParagraphDecorations.h"

#include "rtf/FormatProperties.h"
#include "rtf/ParagraphBorders.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace quillstow::platform::paging {
namespace {

class Units {
public:
    explicit Units(const QTextDocument& document) : m_layout(*document.documentLayout())
    {
        if (const QPaintDevice* device = m_layout.paintDevice())
            m_scale = device->logicalDpiY() / 96.0;
    }

    void addFrame(QTextFrame& frame)
    {
        for (auto it = frame.begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    addTable(*table);
                else
                    add(m_layout.frameBoundingRect(child), child->firstPosition(), child->lastPosition(),
                        child->frameFormat().pageBreakPolicy());
            } else {
                addBlock(it.currentBlock());
            }
        }
    }

    std::vector<Unit> take() { return std::move(m_units); }

private:
    void add(const QRectF& rect, int from, int to, QTextFormat::PageBreakFlags policy)
    {
        Unit unit;
        unit.top = rect.top();
        unit.bottom = rect.bottom();
        unit.from = from;
        unit.to = to;
        unit.breakBefore = m_breakAfter || (policy & QTextFormat::PageBreak_AlwaysBefore);
        m_units.push_back(std::move(unit));
        m_breakAfter = policy & QTextFormat::PageBreak_AlwaysAfter;
    }

    void addBlock(const QTextBlock& block)
    {
        const QTextLayout* lines = block.layout();
        const QTextBlockFormat format = block.blockFormat();
        const QTextFormat::PageBreakFlags policy = format.pageBreakPolicy();
        const bool withNext = format.boolProperty(rtf::kKeepWithNext);
        if (!lines || lines->lineCount() == 0) {
            add(m_layout.blockBoundingRect(block), block.position(), block.position() + block.length(), policy);
            m_units.back().keepsWithNext = withNext;
            return;
        }
        const QRectF rect = m_layout.blockBoundingRect(block);
        const bool widows = format.boolProperty(rtf::kWidowControl);
        const qreal above = borderAbove(block);
        const bool together = format.boolProperty(rtf::kKeepTogether);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = rect.top() + line.y(); // lines stand relative to their block
            const int from = block.position() + line.textStart();
            add(QRectF(rect.left(), top, rect.width(), line.height()), from, from + line.textLength(),
                i == 0 ? policy & ~QTextFormat::PageBreak_AlwaysAfter : QTextFormat::PageBreak_Auto);
            Unit& unit = m_units.back();
            unit.line = i;
            unit.lines = lines->lineCount();
            unit.widows = widows;
            unit.keepsWithNext = i + 1 < lines->lineCount() ? together : withNext;
            if (i == 0) {
                unit.above = above;
                unit.spaceAbove = format.topMargin() * m_scale;
            }
        }
        m_breakAfter = policy & QTextFormat::PageBreak_AlwaysAfter;
    }

    // The room a paragraph's top border takes above its first line, in layout units.
    qreal borderAbove(const QTextBlock& block) const
    {
        if (!block.blockFormat().hasProperty(rtf::kParagraphBorders))
            return 0;
        const rtf::ParagraphBorders borders = rtf::paragraphBorders(block.blockFormat());
        return sharesBorderBox(block.previous(), borders) ? 0 : borderRoom(borders[0]) * m_scale;
    }

    // The room above the text of a cell: its padding and its top border (the half of it
    // inside the cell where borders collapse, as neighbouring cells share them).
    qreal inset(const QTextTable& table, const QTextTableCell& cell) const
    {
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        const qreal border = table.format().borderCollapse() ? format.topBorder() / 2 : format.topBorder();
        return (format.topPadding() + border) * m_scale;
    }

    // Where the content of row `row` starts: the top of its first cell's box.
    qreal rowTop(const QTextTable& table, int row) const
    {
        qreal top = -1;
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            const qreal at = m_layout.blockBoundingRect(cell.firstCursorPosition().block()).top() - inset(table, cell);
            top = top < 0 ? at : std::min(top, at);
        }
        return top;
    }

    // The lines of the row's cells, each where it stands: a row breaks only between them.
    std::vector<CellLine> cellLines(const QTextTable& table, int row) const
    {
        std::vector<CellLine> found;
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (QTextFrame* inner = it.currentFrame()) {
                    const QRectF box = m_layout.frameBoundingRect(inner);
                    found.push_back({box.top(), box.bottom(), -1});
                    continue;
                }
                const QTextBlock block = it.currentBlock();
                const QTextLayout* lines = block.layout();
                const QRectF rect = m_layout.blockBoundingRect(block);
                for (int i = 0; lines && i < lines->lineCount(); ++i) {
                    const QTextLine line = lines->lineAt(i);
                    found.push_back({rect.top() + line.y(), rect.top() + line.y() + line.height(), block.position()});
                }
            }
        }
        return found;
    }

    void addTable(const QTextTable& table)
    {
        const QRectF box = m_layout.frameBoundingRect(const_cast<QTextTable*>(&table));
        const QTextFormat::PageBreakFlags policy = table.format().pageBreakPolicy();
        int reach = 0; // the last row a cell of the rows so far merges down to
        int start = 0;
        qreal top = box.top();
        const int headers = std::min(table.format().headerRowCount(), table.rows() - 1);
        const qreal headerBottom = headers > 0 ? rowTop(table, headers) : box.top();
        for (int row = 0; row < table.rows(); ++row) {
            for (int column = 0; column < table.columns(); ++column) {
                const QTextTableCell cell = table.cellAt(row, column);
                reach = std::max(reach, cell.row() + cell.rowSpan() - 1);
            }
            if (row < reach)
                continue;
            const qreal next = row + 1 < table.rows() ? rowTop(table, row + 1) : box.bottom();
            const int from = table.cellAt(start, 0).firstPosition();
            const int to = table.cellAt(row, table.columns() - 1).lastPosition();
            add(QRectF(box.left(), top, box.width(), std::max(next, top) - top), from, to,
                start == 0 ? policy : QTextFormat::PageBreak_Auto);
            if (start >= headers && headers > 0) {
                m_units.back().headerTop = box.top();
                m_units.back().headerBottom = headerBottom;
            }
            // Rows that cells merge across stay whole, and rows the file keeps together (\trkeep).
            if (start == row && !table.cellAt(row, 0).format().boolProperty(rtf::kKeepRowTogether)) {
                m_units.back().cellLines = cellLines(table, row);
                for (int column = 0; column < table.columns(); ++column)
                    m_units.back().cellInset = std::max(m_units.back().cellInset, inset(table, table.cellAt(row, column)));
            }
            top = std::max(next, top);
            start = row + 1;
        }
    }

    QAbstractTextDocumentLayout& m_layout;
    qreal m_scale = 1; // the layout's units to a pixel of 96 to the inch
    std::vector<Unit> m_units;
    bool m_breakAfter = false;
};

} // namespace

std::vector<Unit> pageUnits(const QTextDocument& document)
{
    Units collect(document);
    collect.addFrame(*document.rootFrame());
    return collect.take();
}

} // namespace quillstow::platform::paging
