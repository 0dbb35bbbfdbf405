#pragma once

#include <QAbstractTextDocumentLayout>
#include <QRectF>

#include <memory>

class QPaintDevice;
class QPainter;
class QTextDocument;
class QTextFrame;

namespace quillstow::platform {

// A frame of the document's main flow (a table, and all its cells hold) laid out by Qt's own
// document layout in a copy of its own, at the width the flow gives it. The frame keeps the
// look Qt gives tables; its paragraphs in the document get the very lines of their copies,
// so that the caret moves through them as before, and painting and pointing at the frame go
// through the copy. The copy's main frame has the document's across, so that its horizontal
// positions are the document's; vertical ones count from where the frame starts in the flow.
class FrameMirror final {
public:
    FrameMirror(QTextFrame& frame, const QTextFrameFormat& root, qreal pageWidth, QPaintDevice* device);
    ~FrameMirror();
    FrameMirror(const FrameMirror&) = delete;
    FrameMirror& operator=(const FrameMirror&) = delete;

    // The frame's place and size as Qt's layout gives them: a table counts from its first
    // cell's corner.
    QRectF frameRect() const;
    // Where the frame itself stands and how large it is.
    QRectF frameBox() const;
    // The place and size of a frame inside it (a table in a cell), or nothing.
    QRectF innerFrameRect(QTextFrame& inner) const;
    // Gives each of the frame's paragraphs the lines of its copy, and places its layout.
    void lendLines() const;
    void draw(QPainter& painter, const QAbstractTextDocumentLayout::PaintContext& context) const;
    // The document position at `point`; -1 for none with Qt::ExactHit.
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const;

private:
    int toCopy(int position) const;
    int toSource(int position) const;

    QTextFrame& m_frame;
    std::unique_ptr<QTextDocument> m_copy;
    QTextFrame* m_copyFrame = nullptr;
    int m_shift = 0; // copy position less document position
};

} // namespace quillstow::platform
