#include "platform/NoteList.h"

#include "rtf/Notes.h"
#include "rtf/VisibleText.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace quillstow::platform {

NoteList::NoteList(QTextEdit& box)
    : QLabel(box.viewport()), m_box(box)
{
    setObjectName(QStringLiteral("noteList"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setForegroundRole(QPalette::Text);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    hide();
    box.viewport()->installEventFilter(this);
    // The box gets a new document on every load; both signals come then.
    connect(&box, &QTextEdit::textChanged, this, &NoteList::follow);
    connect(&box, &QTextEdit::cursorPositionChanged, this, &NoteList::follow);
    connect(box.verticalScrollBar(), &QScrollBar::valueChanged, this, &NoteList::place);
    connect(box.horizontalScrollBar(), &QScrollBar::valueChanged, this, &NoteList::place);
    connect(box.verticalScrollBar(), &QScrollBar::rangeChanged, this, &NoteList::extendScrollRange);
    follow();
}

void NoteList::follow()
{
    QTextDocument* document = m_box.document();
    if (document == m_document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document) {
        connect(document, &QTextDocument::contentsChange, this, &NoteList::documentChanged);
        connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &NoteList::place);
    }
    rebuild();
}

void NoteList::documentChanged(int from, int, int added)
{
    // Notes come only with added text (a paste, an undo) and go only with removed text or
    // a new format over their anchors; other edits leave the list as it is.
    bool touched = added > 0 && rtf::holdsNote(*m_document, from, from + added);
    for (const QTextCursor& anchor : m_anchors) {
        if (touched)
            break;
        touched = !anchor.hasSelection() || (anchor.selectionStart() >= from && anchor.selectionStart() < from + added);
    }
    if (touched)
        rebuild();
    else if (!m_anchors.empty())
        place();
}

void NoteList::rebuild()
{
    m_anchors.clear();
    QStringList lines;
    if (m_document) {
        for (const rtf::Note& note : rtf::notesOf(*m_document)) {
            QTextCursor anchor(m_document);
            anchor.setPosition(note.position);
            anchor.setPosition(note.position + 1, QTextCursor::KeepAnchor);
            m_anchors.push_back(anchor);
            lines.append(rtf::noteLine(note));
        }
    }
    setText(lines.join(u'\n'));
    if (m_document)
        setFont(m_document->defaultFont());
    place();
}

int NoteList::bottomInDocument() const
{
    return m_top + height() + int(m_document->documentMargin());
}

bool NoteList::laidOutToTheEnd() const
{
    // Long documents are laid out a step at a time; asking where the last line is before
    // the steps reach it would lay out the rest at once, and the window would stop.
    const QTextLayout* last = m_document->lastBlock().layout();
    return last && last->lineCount() > 0;
}

void NoteList::place()
{
    if (m_anchors.empty() || !m_document) {
        if (!isHidden()) {
            hide();
            // The room the list took goes again.
            if (m_document && laidOutToTheEnd()) {
                const int content = int(m_document->documentLayout()->documentSize().height());
                m_box.verticalScrollBar()->setMaximum(qMax(0, content - m_box.viewport()->height()));
            }
        }
        return;
    }
    if (!laidOutToTheEnd())
        return; // placed when the layout gets there: the document's size changes then
    const qreal margin = m_document->documentMargin();
    const QRectF last = m_document->documentLayout()->blockBoundingRect(m_document->lastBlock());
    // A line's height of space, then a short rule, then the notes.
    const int line = QFontMetrics(font()).lineSpacing();
    setContentsMargins(0, line, 0, 0);
    const qreal textWidth = m_document->textWidth() > 0 ? m_document->textWidth() : m_box.viewport()->width();
    const int width = qMax(line * 8, int(textWidth - 2 * margin));
    m_top = int(last.bottom());
    setGeometry(int(margin) - m_box.horizontalScrollBar()->value(), m_top - m_box.verticalScrollBar()->value(), width,
                heightForWidth(width));
    show();
    extendScrollRange();
}

void NoteList::extendScrollRange()
{
    if (m_extending || m_anchors.empty() || !m_document || isHidden())
        return;
    QScrollBar* bar = m_box.verticalScrollBar();
    const int wanted = bottomInDocument() - m_box.viewport()->height();
    if (wanted > bar->maximum()) {
        m_extending = true;
        bar->setMaximum(wanted);
        m_extending = false;
    }
}

bool NoteList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box.viewport() && event->type() == QEvent::Resize && !m_anchors.empty())
        place();
    return QLabel::eventFilter(watched, event);
}

void NoteList::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // The rule that sets notes apart from the text, as on a printed page.
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const int y = contentsMargins().top() / 2;
    painter.drawLine(0, y, width() / 3, y);
}

} // namespace quillstow::platform
