#pragma once

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace quillstow::platform {

struct Flow;

// A paragraph too long for one QTextLayout to take (past some 90 million characters it
// gives up, and well before that every paint and caret blink goes through the whole text)
// is laid out and painted in pieces of some thousands of characters each, cut after a space,
// one under the other: only the pieces shown or asked about are laid out, and an edit lays
// out again the piece it falls in. Kept on the paragraph's block, which owns it.
class LongParagraph final : public QTextBlockUserData {
public:
    // Paragraphs longer than this are laid out in pieces.
    static constexpr int kLongCharacters = 200000;

    // The character format index at a document position, as the layout reads it.
    using FormatAt = std::function<int(int)>;

    // The paragraph's pieces, made for its text as it now stands.
    LongParagraph(const QTextBlock& block, const Flow& flow);
    ~LongParagraph() override;

    static bool isLong(const QTextBlock& block) { return block.length() > kLongCharacters; }

    // What changed in the paragraph, in its own positions: the pieces after it move, the
    // one it falls in is laid out again.
    void changed(int offset, int removed, int added);

    // Its height: the pieces laid out, and an estimate for the others.
    qreal height() const;
    // Lays out the pieces from `top` to `bottom` (relative to the paragraph's top).
    void layOut(qreal top, qreal bottom, const Flow& flow, const FormatAt& formatAt);
    // Lays out pieces not yet laid out, for about `nanoseconds`; false when all are.
    bool layOutSome(qint64 nanoseconds, const Flow& flow, const FormatAt& formatAt);

    // Paints the pieces that reach into the clip, the paragraph's lines starting at `origin`.
    void paint(QPainter& painter, const QAbstractTextDocumentLayout::PaintContext& context, const QPointF& origin,
               const Flow& flow, int cursorWidth) const;
    // The position in the paragraph at `point` (relative to `origin`), and whether it is on text.
    int hitTest(const QPointF& point, const QPointF& origin, Qt::HitTestAccuracy accuracy, bool& exact) const;

private:
    struct Piece {
        int start = 0; // in the paragraph
        int length = 0;
        qreal height = 0;
        bool laidOut = false;
        std::unique_ptr<QTextLayout> layout;
    };

    void cut(int from, int to);
    void layOutPiece(std::size_t index, const Flow& flow, const FormatAt& formatAt);
    std::size_t pieceAt(qreal y) const;
    qreal topOf(std::size_t index) const;
    qreal estimate(int length) const;

    QTextBlock m_block;
    std::vector<Piece> m_pieces;
    qreal m_charWidth = 8;
    qreal m_lineSpacing = 16;
    qreal m_lineWidth = 1;
};

} // namespace quillstow::platform
