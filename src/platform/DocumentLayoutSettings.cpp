// What the document layout starts from: the settings it depends on, the main flow's frame,
// the unit heights are counted in, and the estimates that stand for paragraphs not laid out.
#include "platform/DocumentLayout.h"

#include "platform/FrameMirror.h"
#include "platform/ParagraphLayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace quillstow::platform {
namespace {

int screenDpi()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 100;
}

bool sameOption(const QTextOption& a, const QTextOption& b)
{
    return a.alignment() == b.alignment() && a.wrapMode() == b.wrapMode() && a.flags() == b.flags()
        && a.tabStopDistance() == b.tabStopDistance() && a.tabs() == b.tabs()
        && a.textDirection() == b.textDirection() && a.useDesignMetrics() == b.useDesignMetrics();
}

} // namespace

// Every layout draws its block states from one count, so that no state a document keeps
// from another layout, or from an earlier epoch, passes for a current one.
int DocumentLayout::nextState()
{
    static std::atomic<int> count{1};
    return count.fetch_add(1);
}

bool DocumentLayout::Settings::operator==(const Settings& other) const
{
    return pageWidth == other.pageWidth && font == other.font && sameOption(option, other.option)
        && indentWidth == other.indentWidth && root == other.root && device == other.device && dpi == other.dpi
        && screenDpi == other.screenDpi;
}

DocumentLayout::Settings DocumentLayout::currentSettings() const
{
    const QTextDocument& text = *document();
    Settings settings;
    settings.pageWidth = text.pageSize().width();
    settings.font = text.defaultFont();
    settings.option = text.defaultTextOption();
    settings.indentWidth = text.indentWidth();
    settings.root = text.rootFrame()->frameFormat();
    settings.device = paintDevice();
    settings.dpi = paintDevice() ? paintDevice()->logicalDpiY() : 0;
    settings.screenDpi = screenDpi();
    return settings;
}

void DocumentLayout::checkDevice() const
{
    const QPaintDevice* device = paintDevice();
    if (device != m_settings.device || (device && device->logicalDpiY() != m_settings.dpi))
        checkSettings();
}

bool DocumentLayout::canLayOut() const
{
    return document()->isLayoutEnabled() && !document()->pageSize().isNull();
}

void DocumentLayout::checkSettings() const
{
    Settings now = currentSettings();
    if (now == m_settings)
        return;
    m_settings = std::move(now);
    startOver();
}

const Flow& DocumentLayout::flow() const
{
    return *m_flow;
}

void DocumentLayout::updateFlow() const
{
    Flow& flow = *m_flow;
    flow.document = document();
    flow.device = paintDevice();
    flow.scale = flow.device ? qreal(flow.device->logicalDpiY()) / m_settings.screenDpi : 1;
    // The frame's lengths in whole device pixels, as Qt's layout takes them.
    const auto scaled = [&flow](qreal length) { return qreal(qRound(length * flow.scale)); };
    const QTextFrameFormat& format = m_settings.root;
    const qreal inset = scaled(format.border()) + scaled(format.padding());
    flow.marginLeft = scaled(format.leftMargin());
    flow.marginRight = scaled(format.rightMargin());
    const qreal pageWidth = m_settings.pageWidth;
    qreal width = format.width().value(qMax<qreal>(0, pageWidth));
    if (format.width().type() == QTextLength::FixedLength)
        width *= flow.scale;
    flow.left = flow.marginLeft + inset;
    flow.right = flow.left + width - 2 * inset - flow.marginLeft - flow.marginRight;
    flow.top = scaled(format.topMargin()) + inset;
    flow.bottom = scaled(format.bottomMargin()) + inset;
    flow.unwrapped = pageWidth < 0;
}

QRectF DocumentLayout::frameRect() const
{
    const Flow& now = flow();
    const qreal inset = now.left - now.marginLeft;
    const qreal height = now.top + toPixels(document()->lineCount()) + now.bottom;
    return QRectF(now.marginLeft, 0, qMax(now.right - now.left, m_contentsWidth) + 2 * inset, height);
}

void DocumentLayout::startOver() const
{
    updateFlow();
    m_epoch = nextState();
    m_dirtyFrom = 0;
    m_contentsWidth = 0;
    m_hasFrames = !document()->rootFrame()->childFrames().isEmpty();
    for (auto& [frame, slot] : m_frames)
        slot.mirror.reset();
    m_mirrored.clear();
    m_blockCount = document()->blockCount();
    const QFontMetricsF metrics(document()->defaultFont(), paintDevice());
    m_lineSpacing = metrics.lineSpacing();
    m_charWidth = metrics.averageCharWidth();
    // Heights of paragraphs never seen are estimated at once, so that positions and the scroll
    // range make sense from the start; one pass is cheap beside reading the document. The
    // unit is chosen so that even a generous estimate of the whole height fits the tree.
    const Flow& now = flow();
    const qreal lines = document()->characterCount() * m_charWidth / qMax<qreal>(1, now.right - now.left)
        + document()->blockCount();
    int unit = 64;
    while (unit > 1 && lines * m_lineSpacing * unit > qreal(1 << 29))
        unit /= 4;
    rescale(unit);
    estimateRange(document()->firstBlock(), document()->lastBlock(), now);
    m_sizeChanged = true;
    scheduleBackground();
    Q_EMIT const_cast<DocumentLayout*>(this)->update();
}

void DocumentLayout::rescale(int unit) const
{
    if (unit == m_unit)
        return;
    // Before the first estimates no block holds a height of ours to convert.
    for (QTextBlock block = m_estimated ? document()->firstBlock() : QTextBlock(); block.isValid(); block = block.next())
        block.setLineCount(int(qint64(block.lineCount()) * unit / m_unit));
    m_unit = unit;
}

// Heights grow past what the estimates promised: the tree counts in coarser parts, and
// what is laid out already is laid out again in them.
void DocumentLayout::keepUnitsInRange() const
{
    const int total = document()->lineCount();
    if (m_unit > 1 && (total < 0 || total > (1 << 30))) {
        rescale(m_unit / 4);
        startOver();
    }
}

int DocumentLayout::estimate(const QTextBlock& block, const Flow& flow) const
{
    if (!block.isVisible())
        return 0;
    const qreal width = qMax<qreal>(1, flow.right - flow.left);
    const qreal lines = flow.unwrapped ? 1 : std::ceil(block.length() * m_charWidth / width);
    return int(qMin<qreal>(qMax<qreal>(1, lines) * m_lineSpacing * m_unit, 1 << 28));
}

// The first block that stands in `frame`, as topFrameAt tells it, or none for no frame.
QTextBlock DocumentLayout::entryOf(const QTextFrame* frame) const
{
    if (!frame)
        return {};
    QTextBlock entry = document()->findBlock(frame->firstPosition());
    for (QTextBlock before = entry.previous(); before.isValid() && topFrameAt(before.position()) == frame;
         before = before.previous())
        entry = before;
    return entry;
}

// Gives the blocks from `first` to `last` the heights the tree must hold: an estimate for a
// paragraph never seen, and, in a frame, none but on its first block, which holds the frame's.
// Frames are met in order and a paragraph is only compared with where the next one starts:
// asking each paragraph its position walks the tree, and a whole document is gone through
// at each change of width.
void DocumentLayout::estimateRange(const QTextBlock& first, const QTextBlock& last, const Flow& flow) const
{
    // Without a width yet (a window not shown) nothing is estimated: an estimate at no width
    // would stand for pages where a line is, and stand on once the width comes.
    if (!first.isValid() || (!flow.unwrapped && flow.right - flow.left < 1))
        return;
    m_estimated = true;
    const int end = last.isValid() ? last.position() : kDone;
    const QList<QTextFrame*> frames = m_hasFrames ? document()->rootFrame()->childFrames() : QList<QTextFrame*>();
    const int from = first.position();
    auto upcoming = std::partition_point(frames.begin(), frames.end(),
                                         [from](const QTextFrame* frame) { return frame->lastPosition() < from; });
    const auto frameAfter = [&] { return upcoming == frames.end() ? nullptr : *upcoming; };
    QTextBlock entry = topFrameAt(from) ? first : entryOf(frameAfter());
    QTextBlock block = first;
    while (block.isValid()) {
        if (block != entry) {
            if (!isKnown(block)) {
                block.setLineCount(estimate(block, flow));
                block.setUserState(m_known);
            }
            if (block == last)
                break;
            block = block.next();
            continue;
        }
        QTextFrame* frame = *upcoming;
        const QTextBlock head = document()->findBlock(frame->firstPosition());
        const int frameEnd = frame->lastPosition();
        int cells = 0;
        for (; block.isValid() && block.position() <= frameEnd; block = block.next()) {
            ++cells;
            if (block != head && block.lineCount() != 0)
                block.setLineCount(0);
        }
        if (!slotOf(frame)->measured) {
            QTextBlock holder = head;
            holder.setLineCount(qRound(cells * m_lineSpacing * m_unit));
        }
        ++upcoming;
        entry = entryOf(frameAfter());
        if (block.isValid() && block.position() > end)
            break;
    }
}

} // namespace quillstow::platform
