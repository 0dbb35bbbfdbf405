#include "platform/ParagraphDecorations.h"

#include "platform/DocumentLayout.h"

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

// Qt's pixels (96 to the inch) in those of the device the document is laid out for.
qreal pixelScale(const QTextBlock& block)
{
    const QPaintDevice* device = block.document()->documentLayout()->paintDevice();
    return device ? device->logicalDpiX() / 96.0 : 1.0;
}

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
    qreal left = direction == Qt::LeftToRight ? at.x() - space - width : at.x() + space;
    const QTextBlockFormat paragraph = block.blockFormat();
    if (paragraph.hasProperty(rtf::kListMarkerIndent)) {
        // Where the file puts it: at the first-line indent, counted from the left indent
        // that the first line's own indent starts from.
        const QTextLine first = layout->lineAt(0);
        const qreal indent = paragraph.doubleProperty(rtf::kListMarkerIndent) * pixelScale(block) - paragraph.textIndent();
        left = direction == Qt::LeftToRight ? blockRect.left() + first.x() + indent
                                            : blockRect.left() + first.x() + first.width() - indent - width;
    }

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
    // The box's own layout knows at once what stands where, laid out or not.
    if (const auto* own = qobject_cast<const DocumentLayout*>(&layout))
        return own->blockAt(top);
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

// Whether the paragraph's first line, where its marker stands, reaches into `area`: a
// printed page draws the markers of its own lines only, not of those it shows a margin of.
bool firstLineMeets(const QTextBlock& block, const QRectF& rect, const QRectF& area)
{
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return false;
    const QTextLine line = layout->lineAt(0);
    const qreal top = rect.top() + line.y();
    return top + line.height() > area.top() && top < area.bottom();
}

// Calls `visit` with each paragraph whose box meets `area`, and that box.
template <typename Visit>
void forEachBlockMeeting(const QTextDocument& document, const QRectF& area, Visit visit)
{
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
        if (rect.bottom() >= area.top())
            visit(block, rect);
    }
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

void drawBorders(QPainter& painter, const QTextBlock& block, const QRectF& box, const QPalette& palette)
{
    const rtf::ParagraphBorders borders = rtf::paragraphBorders(block.blockFormat());
    // Paragraphs that follow one another with the same borders share one box: no line runs
    // between them, and the sides run on over the space between them.
    const bool joinedAbove = sharesBorderBox(block.previous(), borders);
    const bool joinedBelow = sharesBorderBox(block.next(), borders);
    const qreal scale = pixelScale(block);
    qreal top = box.top() - (joinedAbove ? 0 : borderRoom(borders[0]) * scale);
    qreal bottom = box.bottom() + (joinedBelow ? 0 : borderRoom(borders[2]) * scale);
    if (joinedBelow)
        bottom = std::max(bottom, paragraphBox(block.next()).top());
    const qreal left = box.left() - borderRoom(borders[1]) * scale;
    const qreal right = box.right() + borderRoom(borders[3]) * scale;
    painter.save();
    for (std::size_t side = 0; side < borders.size(); ++side) {
        const rtf::ParagraphBorder& border = borders[side];
        if (!border.isPresent() || (side == 0 && joinedAbove) || (side == 2 && joinedBelow))
            continue;
        const qreal width = std::max<qreal>(1.0, units::twipsToPixels(border.width)) * scale; // a hairline is a pixel
        QPen pen(border.color.isValid() ? QBrush(border.color) : palette.text(), width, penStyle(border.style));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // Each side a line its spacing away from the text, outwards, a double one twice.
        const bool across = side == 0 || side == 2; // top and bottom
        const qreal at = side == 0 ? top : side == 1 ? left : side == 2 ? bottom : right;
        const qreal inward = side < 2 ? 1 : -1;
        const int lines = border.style == QTextFrameFormat::BorderStyle_Double ? 2 : 1;
        for (int line = 0; line < lines; ++line) {
            const qreal offset = at + inward * (width / 2 + line * width * 2);
            if (across)
                painter.drawLine(QPointF(left, offset), QPointF(right, offset));
            else
                painter.drawLine(QPointF(offset, top), QPointF(offset, bottom));
        }
    }
    painter.restore();
}

} // namespace

QRectF paragraphBox(const QTextBlock& block)
{
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return {};
    const QRectF rect = block.document()->documentLayout()->blockBoundingRect(block);
    const QTextBlockFormat format = block.blockFormat();
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    // The first line starts at the first-line indent (a list item's text at the left one),
    // the others at the left indent: the box runs from the leftmost of the two.
    const qreal indent = format.hasProperty(rtf::kListMarkerIndent)
        ? format.doubleProperty(rtf::kListMarkerIndent) * pixelScale(block) - format.textIndent()
        : -format.textIndent();
    qreal left = first.x();
    qreal right = first.x() + first.width();
    if (block.textDirection() == Qt::LeftToRight)
        left = std::min(left, first.x() + indent);
    else
        right = std::max(right, right - indent);
    if (layout->lineCount() > 1) {
        const QTextLine second = layout->lineAt(1);
        left = std::min(left, second.x());
        right = std::max(right, second.x() + second.width());
    }
    return QRectF(QPointF(rect.left() + left, rect.top() + first.y()),
                  QPointF(rect.left() + right, rect.top() + last.y() + last.height()));
}

qreal borderRoom(const rtf::ParagraphBorder& border)
{
    return border.isPresent() ? units::twipsToPixels(border.laidOutSpacing() + border.width) : 0.0;
}

bool sharesBorderBox(const QTextBlock& other, const rtf::ParagraphBorders& borders)
{
    return other.isValid() && rtf::paragraphBorders(other.blockFormat()) == borders;
}

void drawParagraphBackgrounds(QPainter& painter, const QTextDocument& document, const QRectF& area)
{
    forEachBlockMeeting(document, area, [&](const QTextBlock& block, const QRectF&) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.background().style() == Qt::NoBrush)
            return;
        // As far as the borders' spacing, where the paragraph has borders.
        const rtf::ParagraphBorders borders = rtf::paragraphBorders(format);
        const qreal scale = pixelScale(block);
        const auto spacing = [&](std::size_t side) {
            return borders[side].isPresent() ? units::twipsToPixels(borders[side].laidOutSpacing()) * scale : 0.0;
        };
        const QRectF box = paragraphBox(block).adjusted(-spacing(1), -spacing(0), spacing(3), spacing(2));
        painter.fillRect(box & area, format.background());
    });
}

void drawParagraphDecorations(QPainter& painter, const QTextDocument& document,
                              const rtf::ListNumbering& numbering, bool borders, const QRectF& area,
                              const QPalette& palette)
{
    if (numbering.isEmpty() && !borders)
        return;
    forEachBlockMeeting(document, area, [&](const QTextBlock& block, const QRectF& rect) {
        if (borders && block.blockFormat().hasProperty(rtf::kParagraphBorders))
            drawBorders(painter, block, paragraphBox(block), palette);
        const QString marker = numbering.markerText(block);
        if (!marker.isEmpty() && firstLineMeets(block, rect, area))
            drawMarker(painter, block, rect, marker, palette);
    });
}

} // namespace quillstow::platform
