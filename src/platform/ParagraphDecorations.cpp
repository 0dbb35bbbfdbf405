#include "platform/ParagraphDecorations.h"

#include "rtf/FormatProperties.h"
#include "rtf/ListNumbering.h"
#include "rtf/ParagraphBorders.h"
#include "units/Twips.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace quillstow::platform {
namespace {

// Paragraphs past the area's end are looked at this far on, for the cells of a table row
// that start above the end after a cell that reaches below it.
constexpr int kBlocksPastArea = 64;

void drawMarker(QPainter& painter, const QTextBlock& block, const QRectF& blockRect, const QString& marker,
                const QPalette& palette)
{
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return;
    const QTextCharFormat format = block.charFormat();
    QFont font = format.font();
    if (QPaintDevice* device = block.document()->documentLayout()->paintDevice())
        font = QFont(font, device);
    const QFontMetrics metrics(font); // whole pixels, as Qt places its own markers
    const Qt::LayoutDirection direction = block.textDirection();
    const QRectF line = layout->lineAt(0).naturalTextRect();
    QPointF at = blockRect.topLeft().toPoint() + line.topLeft().toPoint();
    if (direction == Qt::RightToLeft)
        at.rx() += line.width();
    const qreal width = metrics.horizontalAdvance(marker);
    const qreal space = metrics.horizontalAdvance(u' ');
    const qreal left = direction == Qt::LeftToRight ? at.x() - space - width : at.x() + space;

    QTextLayout text(marker, font, block.document()->documentLayout()->paintDevice());
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    text.setTextOption(option);
    text.beginLayout();
    QTextLine only = text.createLine();
    if (only.isValid())
        only.setLeadingIncluded(true);
    text.endLayout();
    painter.save();
    const QBrush foreground = format.foreground();
    painter.setPen(QPen(foreground.style() == Qt::NoBrush ? palette.text() : foreground, 0));
    text.draw(&painter, QPointF(left, at.y()));
    painter.restore();
}

// The first paragraph whose box reaches down to `top`, looked for by halves among those
// laid out already: the boxes of a flow follow one another down the page. Asking the
// layout what lies at a point instead walks every paragraph after it when the point is
// in no paragraph (the margin above the first, say): a whole long document for every
// paint. A paragraph without lines is not laid out yet and counts as below `top`, since
// asking for its box would lay out everything before it at once.
QTextBlock firstReaching(const QTextDocument& document, QAbstractTextDocumentLayout& layout, qreal top)
{
    const auto below = [&](const QTextBlock& block) {
        const QTextLayout* lines = block.layout();
        return !lines || lines->lineCount() == 0 || layout.blockBoundingRect(block).bottom() >= top;
    };
    int low = 0;
    int high = document.blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (below(document.findBlockByNumber(middle)))
            high = middle;
        else
            low = middle + 1;
    }
    return document.findBlockByNumber(low);
}

Qt::PenStyle penStyle(QTextFrameFormat::BorderStyle style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_Dotted: return Qt::DotLine;
    case QTextFrameFormat::BorderStyle_Dashed: return Qt::DashLine;
    case QTextFrameFormat::BorderStyle_DotDash: return Qt::DashDotLine;
    case QTextFrameFormat::BorderStyle_DotDotDash: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

void drawBorders(QPainter& painter, const QTextBlock& block, const QRectF& rect, const QPalette& palette)
{
    const rtf::ParagraphBorders borders = rtf::paragraphBorders(block.blockFormat());
    // Paragraphs that follow one another with the same borders share one box: no line runs
    // between them.
    const auto same = [&borders](const QTextBlock& other) {
        return other.isValid() && rtf::paragraphBorders(other.blockFormat()) == borders;
    };
    const bool joinedAbove = same(block.previous());
    const bool joinedBelow = same(block.next());
    painter.save();
    for (std::size_t side = 0; side < borders.size(); ++side) {
        const rtf::ParagraphBorder& border = borders[side];
        if (!border.isPresent() || (side == 0 && joinedAbove) || (side == 2 && joinedBelow))
            continue;
        const qreal width = std::max<qreal>(1.0, units::twipsToPixels(border.width)); // a hairline is a pixel
        QPen pen(border.color.isValid() ? QBrush(border.color) : palette.text(), width, penStyle(border.style));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // Each side a line along its edge of the paragraph's lines, a double one twice.
        const bool across = side == 0 || side == 2; // top and bottom
        const qreal at = side == 0 ? rect.top() : side == 1 ? rect.left() : side == 2 ? rect.bottom() : rect.right();
        const qreal outward = side < 2 ? -1 : 1;
        const int lines = border.style == QTextFrameFormat::BorderStyle_Double ? 2 : 1;
        for (int line = 0; line < lines; ++line) {
            const qreal offset = at + outward * (width / 2 + line * width * 2);
            if (across)
                painter.drawLine(QPointF(rect.left(), offset), QPointF(rect.right(), offset));
            else
                painter.drawLine(QPointF(offset, rect.top()), QPointF(offset, rect.bottom()));
        }
    }
    painter.restore();
}

} // namespace

void drawParagraphDecorations(QPainter& painter, const QTextDocument& document,
                              const rtf::ListNumbering& numbering, bool borders, const QRectF& area,
                              const QPalette& palette)
{
    if (numbering.isEmpty() && !borders)
        return;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    QTextBlock block = firstReaching(document, *layout, area.top());
    // A table row's earlier cells start above the paragraph found there.
    for (QTextBlock before = block.previous(); before.isValid(); before = before.previous()) {
        if (layout->blockBoundingRect(before).bottom() < area.top())
            break;
        block = before;
    }
    for (int past = 0; block.isValid() && past < kBlocksPastArea; block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.top() > area.bottom()) {
            ++past;
            continue;
        }
        past = 0;
        if (rect.bottom() < area.top())
            continue;
        if (borders && block.blockFormat().hasProperty(rtf::kParagraphBorders))
            drawBorders(painter, block, rect, palette);
        const QString marker = numbering.markerText(block);
        if (!marker.isEmpty())
            drawMarker(painter, block, rect, marker, palette);
    }
}

} // namespace quillstow::platform
