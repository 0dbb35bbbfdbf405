#include "platform/TurnedCells.h"

#include "platform/PrintPreparation.h"

#include "rtf/FormatProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <functional>

namespace quillstow::platform {
namespace {

int flowOf(const QTextTableCell& cell)
{
    return cell.format().intProperty(rtf::kCellTextFlow);
}

// Calls `visit` for each cell that turns its text, in every table of `frame`, inner ones too.
void forTurnedCells(QTextFrame& frame, const std::function<void(QTextTable&, const QTextTableCell&)>& visit)
{
    for (QTextFrame* child : frame.childFrames()) {
        auto* table = qobject_cast<QTextTable*>(child);
        if (!table) {
            forTurnedCells(*child, visit);
            continue;
        }
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() == row && cell.column() == column && flowOf(cell) != rtf::kTextAcross)
                    visit(*table, cell);
            }
        }
        forTurnedCells(*table, visit);
    }
}

qreal bottomOf(const QTextTableCell& cell, const QAbstractTextDocumentLayout& layout)
{
    QTextCursor end(cell.lastCursorPosition());
    return layout.blockBoundingRect(end.block()).bottom();
}

// The box a cell's text stands in, in document coordinates: across the cell's width less its
// padding, down to where the tallest cell of its rows ends its text.
QRectF textBox(const QTextTable& table, const QTextTableCell& cell, const QAbstractTextDocumentLayout& layout)
{
    const QTextBlock first = cell.firstCursorPosition().block();
    const QRectF start = layout.blockBoundingRect(first);
    const QTextLayout* lines = first.layout();
    if (!lines || lines->lineCount() == 0)
        return {};
    const QTextLine line = lines->lineAt(0);
    const qreal right = start.left() + line.x() + line.width() + first.blockFormat().rightMargin();
    qreal bottom = bottomOf(cell, layout);
    const int lastRow = cell.row() + cell.rowSpan() - 1;
    for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell other = table.cellAt(lastRow, column);
        if (other.row() + other.rowSpan() - 1 == lastRow)
            bottom = std::max(bottom, bottomOf(other, layout));
    }
    return QRectF(QPointF(start.left(), start.top()), QPointF(right, bottom));
}

std::unique_ptr<QTextDocument> textOf(const QTextDocument& document, const QTextTableCell& cell)
{
    auto text = std::make_unique<QTextDocument>();
    text->setDefaultFont(document.defaultFont());
    text->setDocumentMargin(0);
    QTextCursor range(const_cast<QTextDocument*>(&document));
    range.setPosition(cell.firstPosition());
    range.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    QTextCursor(text.get()).insertFragment(range.selection());
    return text;
}

// Draws `text`, laid out as wide as `box` is tall, turned into `box`.
void drawTurned(QPainter& painter, const QRectF& box, int flow, const QTextDocument& text, const QPalette& palette)
{
    painter.save();
    if (flow == rtf::kTextUpwards) {
        painter.translate(box.bottomLeft());
        painter.rotate(-90);
    } else {
        painter.translate(box.topRight());
        painter.rotate(90);
    }
    const QRectF turned(0, 0, box.height(), box.width());
    painter.setClipRect(turned, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = turned;
    context.palette = palette;
    text.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace

bool hasTurnedCells(const QTextDocument& document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(),
                       [](const QTextFormat& format) { return format.intProperty(rtf::kCellTextFlow) != rtf::kTextAcross; });
}

void drawTurnedCells(QPainter& painter, const QTextDocument& document, const QRectF& area, const QPalette& palette)
{
    const QAbstractTextDocumentLayout& layout = *document.documentLayout();
    forTurnedCells(*document.rootFrame(), [&](QTextTable& table, const QTextTableCell& cell) {
        const QRectF box = textBox(table, cell, layout);
        if (box.isEmpty() || !box.intersects(area))
            return;
        const QBrush background = cell.format().background();
        painter.fillRect(box, background.style() == Qt::NoBrush ? palette.base() : background);
        const std::unique_ptr<QTextDocument> text = textOf(document, cell);
        text->setTextWidth(box.height());
        drawTurned(painter, box, flowOf(cell), *text, palette);
    });
}

struct TurnedCellTexts::Cell {
    QTextTable* table = nullptr;
    int row = 0;
    int column = 0;
    int flow = rtf::kTextAcross;
    std::unique_ptr<QTextDocument> text;
    QRectF box;
};

TurnedCellTexts::TurnedCellTexts(QTextDocument& document) : m_document(document)
{
    forTurnedCells(*document.rootFrame(), [&](QTextTable& table, const QTextTableCell& cell) {
        auto turned = std::make_unique<Cell>();
        turned->table = &table;
        turned->row = cell.row();
        turned->column = cell.column();
        turned->flow = flowOf(cell);
        turned->text = textOf(document, cell);
        m_cells.push_back(std::move(turned));
    });
    for (const std::unique_ptr<Cell>& turned : m_cells) {
        const QTextTableCell cell = turned->table->cellAt(turned->row, turned->column);
        QTextCursor range(&document);
        range.setPosition(cell.firstPosition());
        range.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        range.removeSelectedText();
    }
}

TurnedCellTexts::~TurnedCellTexts() = default;

void TurnedCellTexts::layOut(QPaintDevice& device)
{
    const QAbstractTextDocumentLayout& layout = *m_document.documentLayout();
    for (const std::unique_ptr<Cell>& turned : m_cells) {
        turned->box = textBox(*turned->table, turned->table->cellAt(turned->row, turned->column), layout);
        prepareForPrinting(*turned->text, device, std::max<qreal>(turned->box.height(), 1));
    }
}

void TurnedCellTexts::draw(QPainter& painter, const QRectF& area) const
{
    QPalette palette;
    palette.setColor(QPalette::Text, Qt::black);
    for (const std::unique_ptr<Cell>& turned : m_cells) {
        if (!turned->box.isEmpty() && turned->box.intersects(area))
            drawTurned(painter, turned->box, turned->flow, *turned->text, palette);
    }
}

} // namespace quillstow::platform
