// Painting the document layout and finding the position at a point: both look only at what
// stands where they are asked, found through the tree of heights.
#include "platform/DocumentLayout.h"

#include "platform/FrameMirror.h"
#include "platform/ParagraphLayout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace quillstow::platform {
namespace {

// Qt's hit test of one paragraph whose layout stands at `origin`: `exact` tells whether the
// point is on a line's text.
int hitParagraph(const QTextBlock& block, const QPointF& origin, const QPointF& point,
                 Qt::HitTestAccuracy accuracy, bool& exact)
{
    const QTextLayout* layout = block.layout();
    const QRectF text = layout->boundingRect().translated(origin);
    const int position = block.position();
    exact = false;
    if (point.y() < text.top() - block.blockFormat().topMargin())
        return position;
    if (point.y() > text.bottom())
        return position + block.length();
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
            exact = rect.left() <= at.x() && rect.right() >= at.x();
            // An anchor is hit over its whole width, not only its left half.
            offset = line.xToCursor(at.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                                     : QTextLine::CursorBetweenCharacters);
            break;
        }
    }
    return position + offset;
}

} // namespace

void DocumentLayout::draw(QPainter* painter, const PaintContext& context)
{
    checkSettings();
    if (!context.clip.isValid())
        finishLayout();
    const Flow now = flow();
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
        const QPointF origin = frameOrigin(item);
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

int DocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    checkSettings();
    Item item = itemAt(point.y());
    // Laying out what stands there may change what does.
    for (int tries = 0; tries < 4; ++tries) {
        ensureLaidOut(item);
        const Item again = itemAt(point.y());
        if (again.block == item.block)
            break;
        item = again;
    }
    if (isEmptyBeforeTable(item)) { // Qt points at the table instead
        item = next(item);
        ensureLaidOut(item);
    }
    int position = 0;
    int last = document()->rootFrame()->lastPosition();
    if (item.frame) {
        keepMirror(item.frame);
        position = slotOf(item.frame)->mirror->hitTest(point - frameOrigin(item), accuracy);
    } else {
        QTextLayout* layout = item.block.layout();
        const QPointF origin = paragraphOrigin(item, flow());
        layout->setPosition(origin);
        bool exact = false;
        position = hitParagraph(item.block, origin, point, accuracy, exact);
        if (accuracy == Qt::ExactHit && !exact)
            position = -1;
        last += int(layout->preeditAreaText().size());
    }
    settle(false);
    return position < 0 ? -1 : qBound(0, position, last);
}

} // namespace quillstow::platform
