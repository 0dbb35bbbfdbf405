#include "platform/FrameMirror.h"

#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

namespace quillstow::platform {
namespace {

// A copy finds its pictures in the document it was taken from.
class CopyDocument final : public QTextDocument {
public:
    explicit CopyDocument(const QTextDocument& source) : m_source(&source) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        return m_source ? m_source->resource(type, name) : QVariant();
    }

private:
    QPointer<const QTextDocument> m_source;
};

// Gives `target` the lines of `model`, the same paragraph laid out by Qt.
void lendLinesOf(const QTextLayout& model, QTextLayout& target)
{
    target.setTextOption(model.textOption());
    target.beginLayout();
    for (int i = 0; i < model.lineCount(); ++i) {
        const QTextLine from = model.lineAt(i);
        QTextLine line = target.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(from.leadingIncluded());
        line.setLineWidth(from.width());
        // The same width breaks at the same place; should it not, the model's break holds.
        if (line.textLength() != from.textLength())
            line.setNumColumns(from.textLength(), from.width());
        line.setPosition(from.position());
    }
    target.endLayout();
}

} // namespace

FrameMirror::FrameMirror(QTextFrame& frame, const QTextFrameFormat& root, qreal pageWidth, QPaintDevice* device)
    : m_frame(frame)
{
    const QTextDocument& source = *frame.document();
    m_copy = std::make_unique<CopyDocument>(source);
    m_copy->setUndoRedoEnabled(false);
    m_copy->setDefaultFont(source.defaultFont());
    m_copy->setDefaultTextOption(source.defaultTextOption());
    m_copy->setIndentWidth(source.indentWidth());
    QTextFrameFormat across = root; // the document's margins across, none above and below
    across.setTopMargin(0);
    across.setBottomMargin(0);
    across.setBorder(0);
    across.setPadding(0);
    across.setLeftMargin(root.leftMargin() + root.border() + root.padding());
    across.setRightMargin(root.rightMargin() + root.border() + root.padding());
    m_copy->rootFrame()->setFrameFormat(across);
    m_copy->documentLayout()->setPaintDevice(device);
    m_copy->setPageSize(QSizeF(pageWidth, -1));
    QTextCursor selection(const_cast<QTextDocument*>(&source));
    selection.setPosition(frame.firstPosition() - 1);
    selection.setPosition(frame.lastPosition() + 1, QTextCursor::KeepAnchor);
    QTextCursor copy(m_copy.get());
    copy.insertFragment(selection.selection());
    // The paragraph after the copied frame gets text, so that it stands below the frame
    // and is never found in its corner: in the document, what follows stands for itself.
    copy.movePosition(QTextCursor::End);
    copy.insertText(QStringLiteral(" "));
    // The empty paragraph before it stands for one of the document's, drawn there, selected
    // or not: here it is never drawn.
    m_copy->firstBlock().setVisible(false);
    m_copyFrame = m_copy->rootFrame()->childFrames().value(0);
    if (m_copyFrame)
        m_shift = m_copyFrame->firstPosition() - frame.firstPosition();
}

FrameMirror::~FrameMirror() = default;

QRectF FrameMirror::frameRect() const
{
    return m_copyFrame ? m_copy->documentLayout()->frameBoundingRect(m_copyFrame) : QRectF();
}

QRectF FrameMirror::frameBox() const
{
    if (!m_copyFrame)
        return {};
    // Where Qt's layout puts a frame across: at the left, or right or centred in what is left.
    const QRectF rect = frameRect();
    const QTextFrameFormat root = m_copy->rootFrame()->frameFormat();
    const qreal left = root.leftMargin();
    const qreal right = m_copy->pageSize().width() - root.rightMargin();
    qreal x = left;
    const Qt::Alignment alignment = m_copyFrame->frameFormat().toTableFormat().alignment();
    if (right - left > rect.width()) {
        if (alignment & Qt::AlignRight)
            x += right - rect.width();
        else if (alignment & Qt::AlignHCenter)
            x += (right - rect.width()) / 2;
    }
    return QRectF(x, 0, rect.width(), rect.height());
}

QRectF FrameMirror::innerFrameRect(QTextFrame& inner) const
{
    QTextFrame* copy = m_copy->frameAt(toCopy(inner.firstPosition()));
    return copy && copy != m_copy->rootFrame() ? m_copy->documentLayout()->frameBoundingRect(copy) : QRectF();
}

int FrameMirror::toCopy(int position) const
{
    if (!m_copyFrame)
        return 0;
    // Whatever lies before or after the frame comes just before or after its copy.
    return qBound(m_copyFrame->firstPosition() - 1, position + m_shift, m_copyFrame->lastPosition() + 1);
}

int FrameMirror::toSource(int position) const
{
    return qBound(m_frame.firstPosition() - 1, position - m_shift, m_frame.lastPosition() + 1);
}

void FrameMirror::lendLines() const
{
    if (!m_copyFrame)
        return;
    const QTextDocument& source = *m_frame.document();
    const QAbstractTextDocumentLayout& copyLayout = *m_copy->documentLayout();
    QTextBlock copy = m_copy->findBlock(m_copyFrame->firstPosition());
    for (QTextBlock block = source.findBlock(m_frame.firstPosition());
         block.isValid() && copy.isValid() && block.position() <= m_frame.lastPosition();
         block = block.next(), copy = copy.next()) {
        const QRectF rect = copyLayout.blockBoundingRect(copy);
        lendLinesOf(*copy.layout(), *block.layout());
        block.layout()->setPosition(rect.topLeft());
    }
}

void FrameMirror::draw(QPainter& painter, const QAbstractTextDocumentLayout::PaintContext& context) const
{
    if (!m_copyFrame)
        return;
    QAbstractTextDocumentLayout::PaintContext copied;
    copied.palette = context.palette;
    copied.clip = context.clip;
    const int caret = context.cursorPosition;
    copied.cursorPosition = caret >= m_frame.firstPosition() && caret <= m_frame.lastPosition() ? toCopy(caret) : -1;
    for (const QAbstractTextDocumentLayout::Selection& selection : context.selections) {
        QTextCursor cursor(m_copy.get());
        cursor.setPosition(toCopy(selection.cursor.anchor()));
        cursor.setPosition(toCopy(selection.cursor.position()), QTextCursor::KeepAnchor);
        if (cursor.hasSelection() || selection.format.hasProperty(QTextFormat::FullWidthSelection))
            copied.selections.append({cursor, selection.format});
    }
    m_copy->documentLayout()->draw(&painter, copied);
}

int FrameMirror::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    if (!m_copyFrame)
        return -1;
    const int hit = m_copy->documentLayout()->hitTest(point, accuracy);
    return hit < 0 ? hit : toSource(hit);
}

} // namespace quillstow::platform
