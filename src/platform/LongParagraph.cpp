#include "platform/LongParagraph.h"

#include "platform/ParagraphLayout.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace quillstow::platform {
namespace {

// Characters a piece holds, about: a screen's worth of lines, laid out in a millisecond or two.
constexpr int kPieceCharacters = 8192;
// How far past that a piece looks for a space to end after.
constexpr int kBreakSearch = 512;

bool breaksAfter(QChar c)
{
    return c.isSpace() || c == QChar::LineSeparator || c == u'-';
}

} // namespace

LongParagraph::LongParagraph(const QTextBlock& block, const Flow& flow)
    : m_block(block)
{
    const QFontMetricsF metrics(flow.document->defaultFont(), flow.device);
    m_charWidth = metrics.averageCharWidth();
    m_lineSpacing = metrics.lineSpacing();
    m_lineWidth = qMax<qreal>(1, flow.right - flow.left);
    cut(0, block.length() - 1);
}

LongParagraph::~LongParagraph() = default;

qreal LongParagraph::estimate(int length) const
{
    return std::ceil(length * m_charWidth / m_lineWidth) * m_lineSpacing;
}

// Cuts the paragraph's text from `from` to `to` into pieces, each ending after a space.
void LongParagraph::cut(int from, int to)
{
    const QTextDocument& document = *m_block.document();
    const int base = m_block.position();
    std::vector<Piece> pieces;
    for (int start = from; start < to;) {
        int end = qMin(to, start + kPieceCharacters);
        for (int look = end; end < to && look < qMin(to, end + kBreakSearch); ++look) {
            if (breaksAfter(document.characterAt(base + look))) {
                end = look + 1;
                break;
            }
        }
        Piece piece;
        piece.start = start;
        piece.length = end - start;
        piece.height = estimate(piece.length);
        pieces.push_back(std::move(piece));
        start = end;
    }
    auto at = std::find_if(m_pieces.begin(), m_pieces.end(), [from](const Piece& piece) { return piece.start >= from; });
    m_pieces.insert(at, std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
}

void LongParagraph::changed(int offset, int removed, int added)
{
    // The pieces the change reaches are cut again, as one stretch; those after it move.
    std::size_t first = 0;
    while (first + 1 < m_pieces.size() && m_pieces[first + 1].start <= offset)
        ++first;
    std::size_t last = first;
    while (last + 1 < m_pieces.size() && m_pieces[last + 1].start < offset + removed)
        ++last;
    const int from = m_pieces.empty() ? 0 : m_pieces[first].start;
    const int to = m_pieces.empty() ? 0 : m_pieces[last].start + m_pieces[last].length + added - removed;
    if (!m_pieces.empty())
        m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(first), m_pieces.begin() + std::ptrdiff_t(last) + 1);
    for (Piece& piece : m_pieces) {
        if (piece.start > offset)
            piece.start += added - removed;
    }
    cut(from, qMin(to, m_block.length() - 1));
}

qreal LongParagraph::height() const
{
    qreal total = 0;
    for (const Piece& piece : m_pieces)
        total += piece.height;
    return total;
}

qreal LongParagraph::topOf(std::size_t index) const
{
    qreal top = 0;
    for (std::size_t i = 0; i < index && i < m_pieces.size(); ++i)
        top += m_pieces[i].height;
    return top;
}

std::size_t LongParagraph::pieceAt(qreal y) const
{
    qreal top = 0;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        top += m_pieces[i].height;
        if (y < top)
            return i;
    }
    return m_pieces.empty() ? 0 : m_pieces.size() - 1;
}

void LongParagraph::layOutPiece(std::size_t index, const Flow& flow, const FormatAt& formatAt)
{
    Piece& piece = m_pieces[index];
    const QTextDocument& document = *flow.document;
    const int base = m_block.position() + piece.start;
    QString text(piece.length, Qt::Uninitialized);
    QList<QTextLayout::FormatRange> formats;
    int runFormat = -1;
    for (int i = 0; i < piece.length; ++i) {
        text[i] = document.characterAt(base + i);
        const int format = formatAt(base + i);
        if (format != runFormat) {
            runFormat = format;
            formats.append({i, 0, document.allFormats().value(format).toCharFormat()});
        }
        ++formats.last().length;
    }
    piece.layout = std::make_unique<QTextLayout>(text, document.defaultFont(), flow.device);
    piece.layout->setFormats(formats);
    piece.height = layOutLines(*piece.layout, m_block, flow, index == 0).height;
    piece.laidOut = true;
}

void LongParagraph::layOut(qreal top, qreal bottom, const Flow& flow, const FormatAt& formatAt)
{
    for (std::size_t i = pieceAt(top); i < m_pieces.size() && topOf(i) <= bottom; ++i) {
        if (!m_pieces[i].laidOut)
            layOutPiece(i, flow, formatAt);
    }
}

bool LongParagraph::layOutSome(qint64 nanoseconds, const Flow& flow, const FormatAt& formatAt)
{
    QElapsedTimer clock;
    clock.start();
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        if (m_pieces[i].laidOut)
            continue;
        if (clock.nsecsElapsed() > nanoseconds)
            return true;
        layOutPiece(i, flow, formatAt);
    }
    return false;
}

void LongParagraph::paint(QPainter& painter, const QAbstractTextDocumentLayout::PaintContext& context,
                          const QPointF& origin, const Flow& flow, int cursorWidth) const
{
    const int base = m_block.position();
    qreal top = origin.y();
    for (const Piece& piece : m_pieces) {
        const qreal bottom = top + piece.height;
        if (piece.laidOut && bottom >= context.clip.top() && top <= context.clip.bottom()) {
            QList<QTextLayout::FormatRange> selections;
            for (const QAbstractTextDocumentLayout::Selection& range : context.selections) {
                const int from = qMax(0, range.cursor.selectionStart() - base - piece.start);
                const int to = qMin(piece.length, range.cursor.selectionEnd() - base - piece.start);
                if (to > from)
                    selections.append({from, to - from, range.format});
            }
            const QPointF at(origin.x(), top);
            const QPen pen = painter.pen();
            painter.setPen(context.palette.color(QPalette::Text));
            piece.layout->draw(&painter, at, selections, context.clip & flow.frame);
            const int caret = context.cursorPosition - base - piece.start;
            if (caret >= 0 && (caret < piece.length || (caret == piece.length && &piece == &m_pieces.back())))
                piece.layout->drawCursor(&painter, at, caret, cursorWidth);
            painter.setPen(pen);
        }
        top = bottom;
        if (top > context.clip.bottom())
            break;
    }
}

int LongParagraph::hitTest(const QPointF& point, const QPointF& origin, Qt::HitTestAccuracy accuracy,
                           bool& exact) const
{
    exact = false;
    if (m_pieces.empty())
        return 0;
    const std::size_t index = pieceAt(point.y() - origin.y());
    const Piece& piece = m_pieces[index];
    if (!piece.laidOut)
        return piece.start;
    const QPointF at = point - origin - QPointF(0, topOf(index));
    for (int i = 0; i < piece.layout->lineCount(); ++i) {
        const QTextLine line = piece.layout->lineAt(i);
        const QRectF rect = line.naturalTextRect();
        if (at.y() >= rect.bottom() && i + 1 < piece.layout->lineCount())
            continue;
        exact = rect.contains(at);
        return piece.start + line.xToCursor(at.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                                               : QTextLine::CursorBetweenCharacters);
    }
    return piece.start;
}

} // namespace quillstow::platform
