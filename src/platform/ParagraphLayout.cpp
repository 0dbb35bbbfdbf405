#include "platform/ParagraphLayout.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

#include <cmath>

namespace quillstow::platform {
namespace {

// Qt's layout keeps its lengths in 64ths of a pixel, cut off toward zero; taking them so
// keeps every line where it would put it.
qreal fixed(qreal value)
{
    return qreal(int(value * 64)) / 64;
}

// Four fifths as that layout takes them, in whole 64ths.
qreal fourFifths(qreal value)
{
    return qreal((int(value * 64) * 4) / 5) / 64;
}

qreal indentOf(const QTextBlockFormat& format, const Flow& flow)
{
    qreal indent = format.indent();
    if (const QTextObject* object = flow.document->objectForFormat(format))
        indent += object->format().toListFormat().indent();
    if (qFuzzyIsNull(indent))
        return 0;
    return fixed(indent * flow.scale * flow.document->indentWidth());
}

struct LineHeights {
    qreal height = 0;     // how far the next line goes down
    qreal bottom = 0;     // where this one's ink may end
    qreal adjustment = 0; // how far it is raised
};

LineHeights heightsOf(const QTextBlockFormat& format, const QTextLine& line, qreal scaling)
{
    const qreal height = line.height();
    const int type = format.lineHeightType();
    const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
    LineHeights heights;
    heights.height = fixed(format.lineHeight(raw, scaling));
    heights.bottom = fixed(format.lineHeight(height, scaling));
    if (type == QTextBlockFormat::FixedHeight)
        heights.adjustment = fixed(line.ascent() + qMax(line.leading(), qreal(0))) - fourFifths(heights.height);
    else if (type == QTextBlockFormat::MinimumHeight)
        heights.adjustment = fixed(height) - heights.height;
    return heights;
}

void fillBackground(QPainter& painter, const QRectF& rect, QBrush brush, const QPointF& origin)
{
    painter.save();
    if (brush.style() < Qt::LinearGradientPattern || brush.style() > Qt::ConicalGradientPattern)
        painter.setBrushOrigin(origin);
    painter.fillRect(rect, brush);
    painter.restore();
}

// The marker of a paragraph in one of Qt's own lists, where and as Qt draws it.
void paintListMarker(QPainter& painter, const QAbstractTextDocumentLayout::PaintContext& context,
                     const QTextBlock& block, const Flow& flow, const QTextCharFormat* selection)
{
    const QTextBlockFormat blockFormat = block.blockFormat();
    const QTextCharFormat charFormat = block.charFormat();
    QFont font(charFormat.font());
    if (flow.device)
        font = QFont(font, flow.device);
    const QFontMetrics metrics(font);
    QTextObject* const object = flow.document->objectForFormat(blockFormat);
    int style = object->format().toListFormat().style();
    if (blockFormat.hasProperty(QTextFormat::ListStyle))
        style = QTextListFormat::Style(blockFormat.intProperty(QTextFormat::ListStyle));
    const QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0)
        return;
    const Qt::LayoutDirection direction = block.textDirection();
    QPointF at = layout->position().toPoint();
    const QRectF first = layout->lineAt(0).naturalTextRect();
    at += first.topLeft().toPoint();
    if (direction == Qt::RightToLeft)
        at.rx() += first.width();

    QString itemText;
    QSizeF size;
    switch (style) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        itemText = static_cast<QTextList*>(object)->itemText(block);
        size = QSizeF(metrics.horizontalAdvance(itemText), metrics.height());
        break;
    case QTextListFormat::ListSquare:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListDisc:
        size.setWidth(metrics.lineSpacing() / 3);
        size.setHeight(size.width());
        break;
    default:
        return;
    }
    QRectF r(at, size);
    qreal offset = metrics.horizontalAdvance(u' ');
    if (direction == Qt::LeftToRight)
        offset = -offset - size.width();
    r.translate(offset, (metrics.height() / 2) - (size.height() / 2));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool checkable = blockFormat.marker() != QTextBlockFormat::MarkerType::NoMarker;
    if (selection) {
        painter.setPen(QPen(selection->foreground(), 0));
        if (!checkable)
            painter.fillRect(r, selection->background());
    } else {
        QBrush foreground = charFormat.foreground();
        if (foreground == Qt::NoBrush)
            foreground = context.palette.text();
        painter.setPen(QPen(foreground, 0));
    }
    const QBrush brush = context.palette.brush(QPalette::Text);
    if (checkable) {
        const int adjust = metrics.lineSpacing() / 6;
        r.adjust(-adjust, 0, -adjust, 0);
        const QRectF outer = r.adjusted(-adjust, -adjust, adjust, adjust);
        if (selection)
            painter.fillRect(outer, selection->background());
        if (blockFormat.marker() == QTextBlockFormat::MarkerType::Checked) {
            painter.setPen(QPen(painter.pen().color(), 2));
            painter.drawLine(r.topLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomLeft());
            painter.setPen(QPen(painter.pen().color(), 0));
        }
        painter.drawRect(outer);
    }
    switch (style) {
    case QTextListFormat::ListSquare:
        if (!checkable)
            painter.fillRect(r, brush);
        break;
    case QTextListFormat::ListCircle:
        if (!checkable) {
            painter.setPen(QPen(brush, 0));
            painter.drawEllipse(r.translated(0.5, 0.5)); // on whole pixels, sharper
        }
        break;
    case QTextListFormat::ListDisc:
        if (!checkable) {
            painter.setBrush(brush);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(r);
        }
        break;
    default: {
        QTextLayout text(itemText, font, flow.device);
        text.setCacheEnabled(true);
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setTextDirection(direction);
        text.setTextOption(option);
        text.beginLayout();
        QTextLine line = text.createLine();
        if (line.isValid())
            line.setLeadingIncluded(true);
        text.endLayout();
        text.draw(&painter, QPointF(r.left(), at.y()));
        break;
    }
    }
    painter.restore();
}

} // namespace

qreal spacingBefore(const QTextBlockFormat& format, const QTextBlockFormat* previous, const Flow& flow)
{
    if (!previous)
        return 0;
    qreal margin = qMax(format.topMargin(), previous->bottomMargin());
    if (margin > 0 && flow.device)
        margin *= flow.scale;
    return fixed(margin);
}

ParagraphExtent layOutParagraph(const QTextBlock& block, const Flow& flow)
{
    return layOutLines(*block.layout(), block, flow, true);
}

ParagraphExtent layOutLines(QTextLayout& layout, const QTextBlock& block, const Flow& flow, bool opening)
{
    const QTextDocument& document = *flow.document;
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection direction = block.textDirection();
    const bool rightToLeft = direction == Qt::RightToLeft;

    qreal extraMargin = 0;
    if (document.defaultTextOption().flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = fixed(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    const qreal indent = indentOf(format, flow);
    const qreal totalLeft = fixed(format.leftMargin()) + (rightToLeft ? extraMargin : indent);
    const qreal totalRight = fixed(format.rightMargin()) + (rightToLeft ? indent : extraMargin);

    QTextOption option = document.defaultTextOption();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = document.defaultTextOption().alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    if (format.nonBreakableLines() || flow.unwrapped)
        option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    const qreal leftEdge = flow.left + totalLeft;
    const qreal rightEdge = flow.right - totalRight;
    ParagraphExtent extent;
    qreal y = 0;
    qreal bottom = 0;
    bool first = opening;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        qreal left = leftEdge;
        qreal right = rightEdge;
        if (first) {
            const qreal textIndent = fixed(format.textIndent());
            (rightToLeft ? right : left) += rightToLeft ? -textIndent : textIndent;
            first = false;
        }
        line.setLineWidth(right - left);
        // A word wider than the line: broken anywhere, then on at word boundaries.
        if (fixed(line.naturalTextWidth()) > right - left) {
            line.setLineWidth(right - left);
            if (fixed(line.naturalTextWidth()) > right - left) {
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WrapAnywhere);
                    layout.setTextOption(option);
                }
                line.setLineWidth(qMax(line.naturalTextWidth(), right - left));
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WordWrap);
                    layout.setTextOption(option);
                }
            }
        }
        const LineHeights heights = heightsOf(format, line, flow.scale);
        line.setPosition(QPointF(left - flow.left, y - heights.adjustment));
        bottom = y + heights.bottom;
        y += heights.height;
        extent.contentsWidth = qMax(extent.contentsWidth, fixed(line.x() + line.naturalTextWidth()) + totalRight);
    }
    layout.endLayout();
    extent.height = qMax(y, bottom);
    return extent;
}

void paintParagraph(QPainter& painter, const QAbstractTextDocumentLayout::PaintContext& context,
                    const QTextBlock& block, const Flow& flow, int cursorWidth, bool caretAllowed)
{
    const QTextLayout* layout = block.layout();
    QRectF bounds = layout->boundingRect();
    bounds.translate(layout->position());
    if (!block.isVisible()
        || (context.clip.isValid() && (bounds.bottom() < context.clip.y() || bounds.top() > context.clip.bottom())))
        return;
    const QTextBlockFormat format = block.blockFormat();
    const bool ruler = format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    const QBrush background = format.background();
    if (background != Qt::NoBrush && !ruler) {
        QRectF area = bounds;
        if (flow.unwrapped) // lines as wide as their text: the background goes across the page
            area.setRight(flow.frame.right());
        fillBackground(painter, area, background, bounds.topLeft());
    }

    QList<QTextLayout::FormatRange> selections;
    const int start = block.position();
    const int length = block.length();
    const QTextCharFormat* markerSelection = nullptr;
    for (const QAbstractTextDocumentLayout::Selection& range : context.selections) {
        const int from = range.cursor.selectionStart() - start;
        const int to = range.cursor.selectionEnd() - start;
        if (from < length && to > 0 && to > from) {
            selections.append({from, to - from, range.format});
        } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection)
                   && block.contains(range.cursor.position())) {
            // A position is enough to name the line of a full-width selection.
            const QTextLine line = layout->lineForTextPosition(range.cursor.position() - start);
            QTextLayout::FormatRange whole{line.textStart(), line.textLength(), range.format};
            if (whole.start + whole.length == length - 1)
                ++whole.length; // with the paragraph's end
            selections.append(whole);
        }
        if (from < 0 && to >= 1)
            markerSelection = &range.format;
    }

    const QTextObject* object = flow.document->objectForFormat(format);
    if (object && object->format().toListFormat().style() != QTextListFormat::ListStyleUndefined)
        paintListMarker(painter, context, block, flow, markerSelection);

    const QPen pen = painter.pen();
    painter.setPen(context.palette.color(QPalette::Text));
    layout->draw(&painter, QPointF(), selections, context.clip.isValid() ? (context.clip & flow.frame) : flow.frame);
    const int caret = context.cursorPosition;
    if (caretAllowed
        && ((caret >= start && caret < start + length) || (caret < -1 && !layout->preeditAreaText().isEmpty()))) {
        const int at = caret < -1 ? layout->preeditAreaPosition() - (caret + 2) : caret - start;
        layout->drawCursor(&painter, QPointF(), at, cursorWidth);
    }
    if (ruler) {
        const qreal width = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(bounds.width());
        const QColor color = format.hasProperty(QTextFormat::BackgroundBrush)
            ? qvariant_cast<QBrush>(format.property(QTextFormat::BackgroundBrush)).color()
            : context.palette.color(QPalette::Dark);
        painter.setPen(color);
        const qreal y = block.length() == 1 ? bounds.top() + bounds.height() / 2 : bounds.bottom();
        const qreal middle = bounds.left() + bounds.width() / 2;
        painter.drawLine(QLineF(middle - width / 2, y, middle + width / 2, y));
    }
    painter.setPen(pen);
}

} // namespace quillstow::platform
