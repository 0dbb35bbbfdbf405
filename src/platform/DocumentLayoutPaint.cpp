// Painting the document layout and finding the position at a point: both look only at what
// stands where they are asked, found through the tree of heights.
#include "platform/DocumentLayout.h"

#include "platform/FrameMirror.h"
#include "platform/LongParagraph.h"
#include "platform/ParagraphLayout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace quillstow::platform {
namespace {

using Hit = LayoutHit;

// Qt's hit test of one paragraph whose layout stands at `origin`.
Hit hitParagraph(const QTextBlock& block, const QPointF& origin, const QPointF& point, Qt::HitTestAccuracy accuracy)
{
    const QTextLayout* layout = block.layout();
    const QRectF text = layout->boundingRect().translated(origin);
    Hit hit{Hit::Inside, block.position()};
    if (point.y() < text.top() - block.blockFormat().topMargin())
        return {Hit::Before, block.position()};
    if (point.y() > text.bottom())
        return {Hit::After, block.position() + block.length()};
    const QPointF at = point - origin;
    int offset = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF rect = line.naturalTextRect();
        if (rect.top() > at.y()) {
            offset = qMin(offset, line.textStart());
        } else if (rect.bottom() <= at.y()) {
            offset = qMax(offset, line.textStart() + line.textLength());
        } else {
            if (rect.left() <= at.x() && rect.right() >= at.x())
                hit.kind = Hit::Exact;
            // An anchor is hit over its whole width, not only its left half.
            offset = line.xToCursor(at.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                                     : QTextLine::CursorBetweenCharacters);
            break;
        }
    }
    hit.position += offset;
    return hit;
}

} // namespace

void DocumentLayout::draw(QPainter* painter, const PaintContext& context)
{
    checkDevice();
    if (!context.clip.isValid())
        finishLayout();
    m_flow->frame = frameRect();
    const Flow& now = flow();
    const QRectF clip = context.clip.isValid() ? context.clip : now.frame;
    const QBrush background = m_settings.root.background();
    if (background != Qt::NoBrush)
        painter->fillRect(clip, background);

    Item item = itemAt(clip.top());
    // What stands above may reach down into the clip; it is drawn if laid out already, for
    // laying it out now would move what the viewport shows while it paints.
    if (const Item before = previous(item); before.isValid() && isLaidOut(before))
        item = before;
    for (; item.isValid(); item = next(item)) {
        ensureLaidOut(item);
        if (top(item) > clip.bottom())
            break;
        drawItem(*painter, context, item, now);
    }
    settle(false);
}

void DocumentLayout::drawItem(QPainter& painter, const PaintContext& context, const Item& item, const Flow& flow) const
{
    if (item.frame) {
        keepMirror(item.frame);
        // On a whole pixel, as Qt paints frames, so that borders fall on the same pixels.
        const QPointF origin = frameOrigin(item).toPoint();
        PaintContext local = context;
        if (local.clip.isValid())
            local.clip.translate(-origin);
        painter.save();
        painter.translate(origin);
        slotOf(item.frame)->mirror->draw(painter, local);
        painter.restore();
        // The caret in an empty paragraph hidden in the table's border goes over the table.
        const Item before = previous(item);
        if (before.isValid() && isEmptyBeforeTable(before) && before.block.contains(context.cursorPosition)) {
            QTextLayout* layout = before.block.layout();
            layout->setPosition(paragraphOrigin(before, flow));
            const QPen pen = painter.pen();
            painter.setPen(context.palette.color(QPalette::Text));
            layout->drawCursor(&painter, QPointF(), context.cursorPosition - before.block.position(), m_cursorWidth);
            painter.setPen(pen);
        }
        return;
    }
    if (LongParagraph* pieces = longParagraph(item)) {
        const QPointF origin = paragraphOrigin(item, flow);
        const QRectF clip = context.clip.isValid() ? context.clip : flow.frame;
        pieces->layOut(clip.top() - origin.y(), clip.bottom() - origin.y(), flow, formatAt());
        setHeight(item, origin.y() - top(item) + pieces->height());
        pieces->paint(painter, context, origin, flow, m_cursorWidth);
        return;
    }
    item.block.layout()->setPosition(paragraphOrigin(item, flow));
    if (tableBefore(item) && item.block.length() == 1) {
        // Hidden in the table's corner: never drawn as selected.
        PaintContext unselected = context;
        unselected.selections.clear();
        paintParagraph(painter, unselected, item.block, flow, m_cursorWidth, true);
        return;
    }
    paintParagraph(painter, context, item.block, flow, m_cursorWidth, !isEmptyBeforeTable(item));
}

// Qt's hit test of a paragraph or a frame of the main flow.
LayoutHit DocumentLayout::hitItem(const Item& item, const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    ensureLaidOut(item);
    if (LongParagraph* pieces = longParagraph(item)) {
        const QPointF origin = paragraphOrigin(item, flow());
        if (point.y() < origin.y())
            return {Hit::Before, item.block.position()};
        if (point.y() > origin.y() + pieces->height())
            return {Hit::After, item.block.position() + item.block.length()};
        pieces->layOut(point.y() - origin.y(), point.y() - origin.y(), flow(), formatAt());
        bool exact = false;
        const int at = pieces->hitTest(point, origin, accuracy, exact);
        return {exact ? Hit::Exact : Hit::Inside, item.block.position() + at};
    }
    if (!item.frame) {
        QTextLayout* layout = item.block.layout();
        const QPointF origin = paragraphOrigin(item, flow());
        layout->setPosition(origin);
        return hitParagraph(item.block, origin, point, accuracy);
    }
    const QRectF box = slotOf(item.frame)->box.translated(frameOrigin(item));
    if (point.y() < box.top() || point.x() < box.left())
        return {Hit::Before, item.frame->firstPosition() - 1};
    if (point.y() > box.bottom() || point.x() > box.right())
        return {Hit::After, item.frame->lastPosition() + 1};
    keepMirror(item.frame);
    const FrameMirror& mirror = *slotOf(item.frame)->mirror;
    const QPointF inCopy = point - frameOrigin(item);
    return {mirror.hitTest(inCopy, Qt::ExactHit) >= 0 ? Hit::Exact : Hit::Inside, mirror.hitTest(inCopy, accuracy)};
}

int DocumentLayout::hitTest(const QPointF& exactPoint, Qt::HitTestAccuracy accuracy) const
{
    // In 64ths of a pixel, cut off toward zero, as Qt's layout takes the point.
    const QPointF point(qreal(int(exactPoint.x() * 64)) / 64, qreal(int(exactPoint.y() * 64)) / 64);
    checkDevice();
    Item item = itemAt(point.y());
    // Laying out what stands there may change what does.
    for (int tries = 0; tries < 4; ++tries) {
        ensureLaidOut(item);
        const Item again = itemAt(point.y());
        if (again.block == item.block)
            break;
        item = again;
    }
    // Qt goes down the flow and takes the first item the point is in, and else the nearest
    // position before or after it; what stands a little above may reach down to the point,
    // and a paragraph right after a table stands in its corner.
    Item first = item;
    for (int i = 0; i < 2 && previous(first).isValid(); ++i)
        first = previous(first);
    int position = first.frame ? first.frame->firstPosition() : first.block.position();
    Hit::Kind kind = Hit::Before;
    int past = 0;
    for (Item at = first; at.isValid() && past <= 2; at = next(at)) {
        const Hit hit = hitItem(at, point, accuracy);
        past += top(at) > point.y() ? 1 : 0;
        if (hit.kind >= Hit::Inside) {
            if (isEmptyBeforeTable(at))
                continue;
            kind = hit.kind;
            position = hit.position;
            break;
        }
        if ((hit.kind == Hit::Before && hit.position < position) || (hit.kind == Hit::After && hit.position > position)) {
            kind = hit.kind;
            position = hit.position;
        }
    }
    settle(false);
    if (accuracy == Qt::ExactHit && kind < Hit::Exact)
        return -1;
    int last = document()->rootFrame()->lastPosition();
    if (const QTextBlock block = document()->findBlock(position); block.isValid() && block.layout())
        last += int(block.layout()->preeditAreaText().size());
    return qBound(0, position, last);
}

} // namespace quillstow::platform
