#pragma once

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QTextBlock>
#include <QTextFrameFormat>
#include <QTextOption>

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>

namespace quillstow::platform {

class FrameMirror;
class LongParagraph;
struct Flow;

// Where a point falls in one paragraph or frame, as Qt's layout tells it: before or after
// it, in it, or on its text, and the position that goes with that.
struct LayoutHit {
    enum Kind { Before, After, Inside, Exact } kind = Before;
    int position = 0;
};

// The rich-text box's document layout, whose cost of an edit depends on the paragraphs the
// edit touches and on what is shown, not on the length of the document.
//
// Each paragraph of the main flow, and each table in it, keeps its height in the document's
// own balanced tree of blocks, as the block's "line count", in 64ths of a pixel as Qt's own
// layout measures (coarser only in documents too tall for that); where something stands is
// then the sum of the heights above it, which the tree gives at once, and so is what stands
// at a given height. Paragraphs are laid out, as Qt lays them out, when
// they are shown, asked about or edited, and all the others while the program is idle; until
// then they count with an estimate. Tables are laid out by Qt's own layout in a copy
// (FrameMirror). Laying out what stands above the viewport moves what it shows: the box
// scrolls by as much (viewportShifted) so that its view stays put.
class DocumentLayout final : public QAbstractTextDocumentLayout {
    Q_OBJECT
    // Read and written by the text control under this name.
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)

public:
    explicit DocumentLayout(QTextDocument* document);
    ~DocumentLayout() override;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    // One endless page, once everything is laid out.
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    int cursorWidth() const { return m_cursorWidth; }
    void setCursorWidth(int width) { m_cursorWidth = width; }

    // What the box shows, in document coordinates.
    void setViewport(const QRectF& viewport) { m_viewport = viewport; }
    // The first paragraph of what stands at `y` (of a table, its first cell's), laid out.
    QTextBlock blockAt(qreal y) const;
    // Lays out everything still waiting.
    void finishLayout() const;
    bool isFinished() const;
    // Paragraphs and tables laid out so far: the work edits cost.
    qint64 itemsLaidOut() const { return m_itemsLaidOut; }

Q_SIGNALS:
    // What the viewport shows moved down by `dy` as paragraphs above it were laid out.
    void viewportShifted(qreal dy);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // A paragraph of the main flow, or a frame in it with the first of its blocks, which
    // keeps the frame's height.
    struct Item {
        QTextBlock block;
        QTextFrame* frame = nullptr;
        bool isValid() const { return block.isValid(); }
    };
    // What the layout keeps of a frame of the main flow.
    struct FrameSlot {
        QPointer<QTextFrame> frame; // null once the frame is gone
        int epoch = -1;
        bool measured = false; // its height in the tree is its own, not an estimate
        QRectF rect;           // as Qt gives it, from where the frame starts in the flow
        QRectF box;            // where the frame itself stands, likewise
        std::shared_ptr<FrameMirror> mirror;
    };
    // What the whole layout depends on; a change of any of it lays everything out again.
    struct Settings {
        qreal pageWidth = -2;
        QFont font;
        QTextOption option;
        qreal indentWidth = 0;
        QTextFrameFormat root;
        const QPaintDevice* device = nullptr;
        int dpi = 0;
        int screenDpi = 0;
        bool operator==(const Settings& other) const;
    };

    static constexpr int kDone = std::numeric_limits<int>::max(); // no work waiting
    static int nextState();
    const Flow& flow() const;
    void updateFlow() const;
    // The main frame inside its margins, as tall as the document is now.
    QRectF frameRect() const;
    // Qt lays nothing out while the document says no, or before a page size is given.
    bool canLayOut() const;
    qreal toPixels(qint64 units) const { return qreal(units) / m_unit; }
    void keepUnitsInRange() const;
    void rescale(int unit) const;
    Settings currentSettings() const;
    void checkSettings() const;
    // What a query looks at: only what may change without a word to the layout.
    void checkDevice() const;
    void startOver() const;

    QTextFrame* topFrameAt(int position) const;
    Item itemOf(const QTextBlock& block) const;
    Item itemAt(qreal y) const;
    Item next(const Item& item) const;
    Item previous(const Item& item) const;
    qreal top(const Item& item) const;

    bool isKnown(const QTextBlock& block) const;
    // The pieces of a long paragraph, laid out for the current settings; null for others.
    LongParagraph* longParagraph(const Item& item) const;
    std::function<int(int)> formatAt() const;
    bool isLaidOut(const Item& item) const;
    void ensureLaidOut(const Item& item) const;
    void layOut(const Item& item) const;
    void layOutParagraph(const QTextBlock& block, const Flow& flow) const;
    void layOutFrame(const Item& item) const;
    void setHeight(const Item& item, qreal height) const;
    int estimate(const QTextBlock& block, const Flow& flow) const;
    void estimateRange(const QTextBlock& first, const QTextBlock& last, const Flow& flow) const;
    QTextBlock entryOf(const QTextFrame* frame) const;
    void settle(bool now, bool sizeMayWait = false) const;

    // Where the paragraph's layout stands: its lines start there.
    QPointF paragraphOrigin(const Item& item, const Flow& flow) const;
    // Where the frame's copy has its origin in the document.
    QPointF frameOrigin(const Item& item) const;
    bool isEmptyBeforeTable(const Item& item) const;
    QTextFrame* tableBefore(const Item& item) const;
    FrameSlot* slotOf(QTextFrame* frame) const;
    void keepMirror(QTextFrame* frame) const;
    void drawItem(QPainter& painter, const PaintContext& context, const Item& item, const Flow& flow) const;
    LayoutHit hitItem(const Item& item, const QPointF& point, Qt::HitTestAccuracy accuracy) const;
    // One step of idle work; `complete` lays out long paragraphs' pieces too.
    bool backgroundStep(bool complete = false) const;
    void scheduleBackground() const;

    int m_cursorWidth = 1;
    mutable QRectF m_viewport;
    mutable Settings m_settings;
    mutable std::unique_ptr<Flow> m_flow;
    mutable int m_unit = 64;          // parts of a pixel the tree counts heights in
    mutable bool m_estimated = false; // whether any block holds a height of this layout's
    mutable qreal m_lineSpacing = 16; // what estimates take a line and a character for
    mutable qreal m_charWidth = 8;
    // Whether the document has frames at all: most have none, and need not look for them.
    mutable bool m_hasFrames = false;
    // Lends the layout Qt's own painter of pictures.
    std::unique_ptr<QTextDocument> m_pictures;
    // Block states: a block whose user state is m_epoch is laid out for the current
    // settings; m_known and above: its height is an estimate or was right once.
    mutable int m_known = 0;
    mutable int m_epoch = 0;
    mutable int m_dirtyFrom = 0; // paragraphs from here on may wait to be laid out
    mutable int m_blockCount = 0;
    mutable qreal m_contentsWidth = 0;
    mutable qint64 m_itemsLaidOut = 0;
    mutable qreal m_shift = 0;           // how far laying out moved the viewport's content
    mutable qreal m_changedFrom = -1;    // the highest point whose height changed
    mutable bool m_sizeChanged = false;
    mutable QBasicTimer m_background;
    mutable QBasicTimer m_sizeTimer;
    mutable QElapsedTimer m_sizeClock; // since the scroll bar last heard of the height
    mutable std::unordered_map<const QTextFrame*, FrameSlot> m_frames;
    // The frame being copied: the cursor that selects it asks about its blocks meanwhile.
    mutable const QTextFrame* m_copying = nullptr;
    mutable std::deque<QPointer<QTextFrame>> m_mirrored; // frames whose copies are kept
};

} // namespace quillstow::platform
