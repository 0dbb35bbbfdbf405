// The document layout's items: a paragraph of the main flow, or a table in it, laid out and
// placed as Qt's own layout would place it, with the rules it has for the paragraphs on
// either side of a table.
#include "platform/DocumentLayout.h"

#include "platform/FrameMirror.h"
#include "platform/LongParagraph.h"
#include "platform/ParagraphLayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace quillstow::platform {
namespace {

// Copies of tables kept for painting and pointing; the others are made again when needed.
constexpr std::size_t kKeptMirrors = 8;

} // namespace

// An empty paragraph right before a table adds no line of its own: Qt hides it in the
// table's border.
bool DocumentLayout::isEmptyBeforeTable(const Item& item) const
{
    if (item.frame || item.block.length() != 1)
        return false;
    const QTextBlockFormat format = item.block.blockFormat();
    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
        || format.hasProperty(QTextFormat::BackgroundBrush))
        return false;
    const int after = item.block.position() + 1;
    QTextFrame* frame = topFrameAt(after);
    return frame && qobject_cast<QTextTable*>(frame) && frame->firstPosition() == after;
}

// The table the paragraph directly follows, if any.
QTextFrame* DocumentLayout::tableBefore(const Item& item) const
{
    const int end = item.block.position() - 1;
    if (item.frame || end < 0)
        return nullptr;
    QTextFrame* frame = topFrameAt(end);
    return frame && qobject_cast<QTextTable*>(frame) && frame->lastPosition() == end ? frame : nullptr;
}

void DocumentLayout::layOutParagraph(const QTextBlock& paragraph, const Flow& flow) const
{
    QTextBlock block = paragraph;
    const Item item{block};
    if (!block.isVisible()) {
        block.setUserState(m_epoch);
        setHeight(item, 0);
        return;
    }
    const Item before = previous(item);
    const bool afterParagraph = before.isValid() && !before.frame;
    const QTextBlockFormat previousFormat = afterParagraph ? before.block.blockFormat() : QTextBlockFormat();
    const QTextBlockFormat format = block.blockFormat();
    const qreal spacing = spacingBefore(format, afterParagraph ? &previousFormat : nullptr, flow);
    if (LongParagraph::isLong(block)) { // in pieces, as they are shown or while idle
        auto* pieces = new LongParagraph(block, flow);
        block.setUserData(pieces);
        block.layout()->clearLayout();
        block.setUserState(m_epoch);
        setHeight(item, spacing + pieces->height());
        return;
    }
    const ParagraphExtent extent = platform::layOutParagraph(block, flow);
    m_contentsWidth = qMax(m_contentsWidth, extent.contentsWidth);
    qreal height = spacing + extent.height;
    if (isEmptyBeforeTable(item)) {
        height = qMax(afterParagraph ? previousFormat.bottomMargin() : 0, format.topMargin());
    } else if (QTextFrame* table = tableBefore(item)) {
        QTextLayout* layout = block.layout();
        if (block.length() == 1) {
            height = 0; // in the table's bottom right corner
        } else if (document()->characterAt(block.position()) == QChar::LineSeparator && layout->lineCount() > 0) {
            // Its first line, only a break, goes up beside the table's last row.
            QTextLine first = layout->lineAt(0);
            height -= first.height();
            first.setPosition(QPointF(slotOf(table)->box.right() - flow.left, 0));
        }
    }
    block.setUserState(m_epoch);
    setHeight(item, height);
}

void DocumentLayout::layOutFrame(const Item& item) const
{
    FrameSlot* slot = slotOf(item.frame);
    // A copy of the frame as it now stands.
    slot->mirror.reset();
    keepMirror(item.frame);
    slot->rect = slot->mirror->frameRect();
    slot->box = slot->mirror->frameBox();
    slot->mirror->lendLines();
    slot->epoch = m_epoch;
    slot->measured = true;
    m_contentsWidth = qMax(m_contentsWidth, slot->rect.width());
    setHeight(item, slot->rect.height());
}

QPointF DocumentLayout::frameOrigin(const Item& item) const
{
    return QPointF(0, top(item));
}

QPointF DocumentLayout::paragraphOrigin(const Item& item, const Flow& flow) const
{
    const QTextBlock& block = item.block;
    const qreal y = top(item);
    const Item before = previous(item);
    if (tableBefore(item)) {
        QTextLayout* layout = block.layout();
        if (block.length() == 1) {
            const QPointF corner = slotOf(before.frame)->box.bottomRight() + frameOrigin(before);
            return QPointF(corner.x(), corner.y() - layout->boundingRect().height());
        }
        if (document()->characterAt(block.position()) == QChar::LineSeparator && layout->lineCount() > 0)
            return QPointF(flow.left, y - layout->lineAt(0).height());
        return QPointF(flow.left, y);
    }
    const bool afterParagraph = before.isValid() && !before.frame;
    const QTextBlockFormat previousFormat = afterParagraph ? before.block.blockFormat() : QTextBlockFormat();
    return QPointF(flow.left, y + spacingBefore(block.blockFormat(), afterParagraph ? &previousFormat : nullptr, flow));
}

// Keeps the frame's copy, making it again if it was let go, and lets go of the copy used
// longest ago when too many are kept.
void DocumentLayout::keepMirror(QTextFrame* frame) const
{
    FrameSlot* slot = slotOf(frame);
    if (!slot->mirror) {
        const Flow& now = flow();
        m_copying = frame;
        slot->mirror = std::make_unique<FrameMirror>(*frame, m_settings.root, m_settings.pageWidth, now.device);
        m_copying = nullptr;
    }
    m_mirrored.erase(std::remove_if(m_mirrored.begin(), m_mirrored.end(),
                                    [frame](const QPointer<QTextFrame>& kept) { return !kept || kept == frame; }),
                     m_mirrored.end());
    m_mirrored.emplace_back(frame);
    while (m_mirrored.size() > kKeptMirrors) {
        if (QTextFrame* oldest = m_mirrored.front())
            slotOf(oldest)->mirror.reset();
        m_mirrored.pop_front();
    }
}

} // namespace quillstow::platform
