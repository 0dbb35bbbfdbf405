#include "platform/DocumentLayout.h"

#include "platform/FrameMirror.h"
#include "platform/LongParagraph.h"
#include "platform/ParagraphLayout.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimerEvent>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace quillstow::platform {
namespace {

// An edit of up to this many paragraphs is laid out at once; a larger one (a paste, a
// format over everything) as far as it is shown, and the rest while the program is idle.
constexpr int kImmediateBlocks = 64;
// Idle work goes in steps this short, so that a key waits for no more.
constexpr qint64 kStepNanoseconds = 4000000;
// A document this short is laid out whole at once when it comes or its width changes; a
// longer one could not be in a step, and its width changes some times while a window opens.
constexpr int kImmediateCharacters = 1 << 15;
// While idle work goes on, the scroll bar hears of the height this often, not after every
// step: each telling repaints it.
constexpr qint64 kSizeIntervalMs = 100;

} // namespace

DocumentLayout::DocumentLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document)
    , m_flow(std::make_unique<Flow>())
    , m_pictures(std::make_unique<QTextDocument>())
{
    m_known = nextState();
    m_epoch = nextState();
    m_dirtyFrom = kDone;
    // Pictures are sized and painted by the handler Qt's own layout uses.
    if (QTextObjectInterface* pictures = m_pictures->documentLayout()->handlerForObject(QTextFormat::ImageObject))
        registerHandler(QTextFormat::ImageObject, dynamic_cast<QObject*>(pictures));
}

DocumentLayout::~DocumentLayout() = default;

// Kept here, not on the frame, where another layout taking over would find it as its own.
DocumentLayout::FrameSlot* DocumentLayout::slotOf(QTextFrame* frame) const
{
    FrameSlot& slot = m_frames[frame];
    if (!slot.frame) { // new, or a frame since gone whose memory the new one took
        slot = FrameSlot();
        slot.frame = frame;
    }
    return &slot;
}

QTextFrame* DocumentLayout::topFrameAt(int position) const
{
    if (!m_hasFrames)
        return nullptr;
    QTextFrame* const root = document()->rootFrame();
    QTextFrame* frame = document()->frameAt(position);
    if (!frame || frame == root)
        return nullptr;
    while (frame->parentFrame() && frame->parentFrame() != root)
        frame = frame->parentFrame();
    return frame;
}

DocumentLayout::Item DocumentLayout::itemOf(const QTextBlock& block) const
{
    if (!block.isValid())
        return {};
    if (QTextFrame* frame = topFrameAt(block.position()))
        return {document()->findBlock(frame->firstPosition()), frame};
    return {block, nullptr};
}

DocumentLayout::Item DocumentLayout::itemAt(qreal y) const
{
    const qreal line = std::floor((y - flow().top) * m_unit);
    if (line < 0)
        return itemOf(document()->firstBlock());
    const QTextBlock block = document()->findBlockByLineNumber(int(qMin<qreal>(line, kDone - 1)));
    return itemOf(block.isValid() ? block : document()->lastBlock());
}

DocumentLayout::Item DocumentLayout::next(const Item& item) const
{
    if (!item.isValid())
        return {};
    if (item.frame)
        return itemOf(document()->findBlock(item.frame->lastPosition() + 1));
    return itemOf(item.block.next());
}

DocumentLayout::Item DocumentLayout::previous(const Item& item) const
{
    if (!item.isValid())
        return {};
    if (item.frame)
        return itemOf(document()->findBlock(item.frame->firstPosition() - 1));
    return itemOf(item.block.previous());
}

qreal DocumentLayout::top(const Item& item) const
{
    return flow().top + toPixels(item.block.firstLineNumber());
}

LongParagraph* DocumentLayout::longParagraph(const Item& item) const
{
    if (item.frame || !LongParagraph::isLong(item.block) || item.block.userState() != m_epoch)
        return nullptr;
    return dynamic_cast<LongParagraph*>(item.block.userData());
}

std::function<int(int)> DocumentLayout::formatAt() const
{
    auto* self = const_cast<DocumentLayout*>(this);
    return [self](int position) { return self->formatIndex(position); };
}

bool DocumentLayout::isKnown(const QTextBlock& block) const
{
    const int state = block.userState();
    return state >= m_known && state <= m_epoch;
}

bool DocumentLayout::isLaidOut(const Item& item) const
{
    if (item.frame)
        return slotOf(item.frame)->epoch == m_epoch;
    if (item.block.userState() != m_epoch)
        return false;
    if (LongParagraph::isLong(item.block)) // laid out as pieces, some of them perhaps only estimated
        return dynamic_cast<const LongParagraph*>(item.block.userData()) != nullptr;
    return !item.block.isVisible() || item.block.layout()->lineCount() > 0;
}

void DocumentLayout::ensureLaidOut(const Item& item) const
{
    if (!item.isValid() || isLaidOut(item) || !canLayOut() || (item.frame && item.frame == m_copying))
        return;
    // A paragraph right after a table may stand at the table's corner.
    if (!item.frame && tableBefore(item))
        ensureLaidOut(previous(item));
    layOut(item);
}

void DocumentLayout::layOut(const Item& item) const
{
    if (item.frame)
        layOutFrame(item);
    else
        layOutParagraph(item.block, flow());
    ++m_itemsLaidOut;
}

void DocumentLayout::setHeight(const Item& item, qreal height) const
{
    QTextBlock block = item.block;
    const int rounded = int(qBound(qint64(0), qRound64(height * m_unit), qint64(1) << 30));
    const int old = block.lineCount();
    if (old == rounded)
        return;
    const qreal at = top(item);
    // Something wholly above the viewport grew or shrank: what the viewport shows moved.
    if (m_viewport.isValid() && at + toPixels(old) <= m_viewport.top())
        m_shift += toPixels(rounded - old);
    m_changedFrom = m_changedFrom < 0 ? at : qMin(m_changedFrom, at);
    block.setLineCount(rounded);
    m_sizeChanged = true;
}

void DocumentLayout::scheduleBackground() const
{
    if (!m_background.isActive())
        m_background.start(0, const_cast<DocumentLayout*>(this));
}

// Tells of what laying out moved: at once when the layout itself chose to lay out (an edit,
// idle work), and once the caller is done when asked in passing (a paint, a query), for the
// scroll bars must not change under a paint or a cursor move. Idle work may leave the new
// height for a later step to tell (`sizeMayWait`).
void DocumentLayout::settle(bool now, bool sizeMayWait) const
{
    auto* self = const_cast<DocumentLayout*>(this);
    if (!now) {
        if ((m_sizeChanged || m_shift != 0) && !m_sizeTimer.isActive())
            m_sizeTimer.start(0, self);
        return;
    }
    if (m_shift != 0) {
        const qreal dy = m_shift;
        m_shift = 0;
        m_viewport.translate(0, dy);
        Q_EMIT self->viewportShifted(dy);
    }
    if (m_sizeChanged && !(sizeMayWait && m_sizeClock.isValid() && m_sizeClock.elapsed() < kSizeIntervalMs)) {
        m_sizeChanged = false;
        m_sizeTimer.stop();
        m_sizeClock.start();
        Q_EMIT self->documentSizeChanged(documentSize());
    }
}

bool DocumentLayout::backgroundStep(bool complete) const
{
    if (!canLayOut())
        return false; // taken up again when layout is allowed: that tells the whole document changed
    QElapsedTimer clock;
    clock.start();
    m_changedFrom = -1;
    Item item = m_dirtyFrom == kDone ? Item{} : itemOf(document()->findBlock(m_dirtyFrom));
    int checked = 0;
    while (item.isValid()) {
        ensureLaidOut(item);
        // A long paragraph's pieces are laid out as they are shown: their estimates are
        // close, and laying out a hundred megabytes while idle would keep a processor busy for
        // a minute. Only a caller that wants everything waits for them, step by step.
        if (LongParagraph* pieces = longParagraph(item); pieces && complete) {
            const bool more = pieces->layOutSome(kStepNanoseconds - clock.nsecsElapsed(), flow(), formatAt());
            setHeight(item, paragraphOrigin(item, flow()).y() - top(item) + pieces->height());
            if (more)
                break;
        }
        item = next(item);
        if (++checked % 16 == 0 && clock.nsecsElapsed() > kStepNanoseconds)
            break;
    }
    m_dirtyFrom = item.isValid() ? item.block.position() : kDone;
    keepUnitsInRange();
    const bool shifted = m_shift != 0;
    if (shifted || (m_changedFrom >= 0 && m_changedFrom < m_viewport.bottom()))
        Q_EMIT const_cast<DocumentLayout*>(this)->update();
    // The view moving down needs the scroll range at once; the last step tells the last size.
    const bool more = m_dirtyFrom != kDone;
    settle(true, more && !shifted);
    return more;
}

void DocumentLayout::finishLayout() const
{
    checkSettings();
    while (backgroundStep(true)) {
    }
}

bool DocumentLayout::isFinished() const
{
    return m_dirtyFrom == kDone;
}

void DocumentLayout::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_background.timerId()) {
        checkSettings();
        if (!backgroundStep())
            m_background.stop();
    } else if (event->timerId() == m_sizeTimer.timerId()) {
        m_sizeTimer.stop();
        m_sizeChanged = true;
        settle(true);
    } else {
        QAbstractTextDocumentLayout::timerEvent(event);
    }
}

void DocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument& text = *document();
    if (from == 0 && charsRemoved == 0 && charsAdded == text.characterCount()) {
        // Settings changed (or this layout just took over): everything, or nothing, is new.
        // A short document is laid out at once; a long one where it is shown, and while idle.
        checkSettings();
        if (m_dirtyFrom != kDone && (text.characterCount() > kImmediateCharacters || backgroundStep()))
            scheduleBackground();
        settle(true);
        return;
    }
    checkSettings();
    // Waiting work stands after the edit as the text does.
    if (m_dirtyFrom != kDone && m_dirtyFrom > from)
        m_dirtyFrom = qMax(from, m_dirtyFrom + charsAdded - charsRemoved);
    const Flow& now = flow();
    m_hasFrames = !text.rootFrame()->childFrames().isEmpty();
    const QTextBlock first = text.findBlock(from);
    // What was only taken out leaves the paragraph it was taken from.
    QTextBlock last = text.findBlock(qMax(from, from + charsAdded - 1));
    if (!last.isValid())
        last = text.lastBlock();
    // Frames the edit reaches are laid out again as a whole; those gone are forgotten.
    std::erase_if(m_frames, [](const auto& entry) { return !entry.second.frame; });
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (frame->lastPosition() + 1 < from || frame->firstPosition() - 1 > from + charsAdded)
            continue;
        FrameSlot* slot = slotOf(frame);
        slot->epoch = -1;
        slot->mirror.reset();
    }
    // A long paragraph edited within itself keeps its pieces but the one the edit falls in.
    LongParagraph* pieces = first == last ? longParagraph(itemOf(first)) : nullptr;
    if (pieces && charsRemoved <= first.length() && first.userState() == m_epoch) {
        pieces->changed(from - first.position(), charsRemoved, charsAdded);
        m_dirtyFrom = qMin(m_dirtyFrom, first.position());
    } else {
        // Qt keeps a changed paragraph's old lines: they go, as its own layout lets them go.
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            block.layout()->clearLayout();
            if (dynamic_cast<LongParagraph*>(block.userData()))
                block.setUserData(nullptr);
            if (block == last)
                break;
        }
    }
    const int blocks = last.blockNumber() - first.blockNumber() + 1;
    // A format over many paragraphs makes no new ones: their heights stand as estimates.
    if (blocks <= kImmediateBlocks || charsRemoved != charsAdded || text.blockCount() != m_blockCount)
        estimateRange(first, last, now);
    m_blockCount = text.blockCount();
    // The paragraphs on either side: spacing and the rules around tables look at neighbours.
    const Item firstItem = itemOf(first);
    const Item lastItem = itemOf(last);
    const Item before = previous(firstItem);
    const Item after = next(lastItem);
    for (const Item& neighbour : {before, after}) {
        if (neighbour.isValid() && !neighbour.frame)
            neighbour.block.layout()->clearLayout();
    }
    m_changedFrom = -1;
    const Item start = before.isValid() ? before : firstItem;
    const Item end = after.isValid() ? after : lastItem;
    if (blocks <= kImmediateBlocks && canLayOut()) {
        for (Item item = start; item.isValid(); item = next(item)) {
            ensureLaidOut(item);
            if (item.block == end.block)
                break;
        }
        const qreal upper = top(start);
        const qreal lower = m_changedFrom >= 0 ? std::numeric_limits<int>::max() : top(end) + end.block.lineCount();
        Q_EMIT update(QRectF(0, upper, std::numeric_limits<int>::max(), lower - upper));
    } else {
        m_dirtyFrom = qMin(m_dirtyFrom, start.block.position());
        scheduleBackground();
        Q_EMIT update();
    }
    keepUnitsInRange();
    settle(true);
}

QTextBlock DocumentLayout::blockAt(qreal y) const
{
    checkDevice();
    const Item item = itemAt(y);
    ensureLaidOut(item);
    settle(false);
    return item.block;
}

QSizeF DocumentLayout::documentSize() const
{
    checkDevice();
    const QRectF frame = frameRect();
    return QSizeF(frame.width() + flow().marginLeft + flow().marginRight, frame.height());
}

int DocumentLayout::pageCount() const
{
    finishLayout();
    return 1;
}

QRectF DocumentLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid() || !block.isVisible() || block.document() != document())
        return {};
    checkDevice();
    const Item item = itemOf(block);
    ensureLaidOut(item);
    const Flow& now = flow();
    QTextLayout* layout = block.layout();
    QRectF rect = layout->boundingRect();
    if (const LongParagraph* pieces = longParagraph(item)) {
        rect = QRectF(paragraphOrigin(item, now), QSizeF(now.right - now.left, pieces->height()));
    } else if (item.frame) {
        rect.moveTopLeft(frameOrigin(item) + layout->position());
    } else {
        const QPointF origin = paragraphOrigin(item, now);
        layout->setPosition(origin); // for those who read it: where it stands now
        rect.moveTopLeft(origin);
    }
    settle(false);
    return rect;
}

QRectF DocumentLayout::frameBoundingRect(QTextFrame* frame) const
{
    if (!frame)
        return {};
    if (frame == document()->rootFrame())
        return QRectF(QPointF(), documentSize());
    checkDevice();
    QTextFrame* outer = topFrameAt(frame->firstPosition());
    if (!outer)
        return {};
    const Item item{document()->findBlock(outer->firstPosition()), outer};
    ensureLaidOut(item);
    FrameSlot* slot = slotOf(outer);
    QRectF rect = slot->rect;
    if (frame != outer) {
        keepMirror(outer);
        rect = slot->mirror->innerFrameRect(*frame);
    }
    settle(false);
    return rect.translated(frameOrigin(item));
}

} // namespace quillstow::platform
