#include "platform/ParagraphDecorations.h"
#include "platform/RichTextBox.h"
#include "platform/TurnedCells.h"

#include "rtf/ListNumbering.h"
#include "rtf/ParagraphBorders.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>

namespace quillstow::platform {

const rtf::ListNumbering& RichTextBox::listNumbering()
{
    QTextDocument* text = document();
    if (m_numberedDocument != text) {
        m_numberedDocument = text;
        m_listNumbering.reset();
        // Typing or deleting inside a paragraph leaves every number and border as it is;
        // new or removed paragraphs and format changes (a paragraph joining a list) may not.
        connect(text, &QTextDocument::contentsChange, this, [this, text](int, int removed, int added) {
            if (!m_listNumbering || text != m_numberedDocument)
                return;
            if ((removed == 0 || added == 0) && text->blockCount() == m_numberedBlocks)
                return;
            m_listNumbering.reset();
            viewport()->update();
        });
    }
    if (!m_listNumbering) {
        m_listNumbering = std::make_shared<rtf::ListNumbering>(*text);
        m_numberedBlocks = text->blockCount();
        m_paragraphBorders = rtf::hasParagraphBorders(*text);
        m_turnedCells = hasTurnedCells(*text);
    }
    return *m_listNumbering;
}

void RichTextBox::paintEvent(QPaintEvent* event)
{
    followViewport();
    QTextEdit::paintEvent(event);
    const rtf::ListNumbering& numbering = listNumbering();
    if (numbering.isEmpty() && !m_paragraphBorders && !m_turnedCells)
        return;
    // Where QTextEdit puts the document: scrolled, from the right for right-to-left boxes.
    const QScrollBar* across = horizontalScrollBar();
    const int x = isRightToLeft() ? across->maximum() - across->value() : across->value();
    const QPointF offset(x, verticalScrollBar()->value());
    QPainter painter(viewport());
    painter.translate(-offset);
    const QRectF area = QRectF(event->rect()).translated(offset);
    if (m_turnedCells)
        drawTurnedCells(painter, *document(), area, palette());
    drawParagraphDecorations(painter, *document(), numbering, m_paragraphBorders, area, palette());
}

} // namespace quillstow::platform
