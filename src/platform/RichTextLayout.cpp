#include "platform/DocumentLayout.h"
#include "platform/LongParagraph.h"
#include "platform/RichTextBox.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace quillstow::platform {
namespace {

// Lines may break anywhere once a run of this many characters has no place to break
// between words: looking for such a place again for every line of the run makes the
// layout quadratic (a line of a million letters took minutes). Words never come so long.
constexpr int kUnbrokenRunCharacters = 5000;

bool hasUnbrokenRun(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A paragraph laid out in pieces has no run longer than a piece, and is not copied
        // whole to look.
        if (block.length() <= kUnbrokenRunCharacters || LongParagraph::isLong(block))
            continue;
        const QString text = block.text();
        int run = 0;
        for (const QChar c : text) {
            run = c.isSpace() || c == u'-' ? 0 : run + 1;
            if (run > kUnbrokenRunCharacters)
                return true;
        }
    }
    return false;
}

} // namespace

void RichTextBox::useOwnLayout()
{
    QTextDocument* text = document();
    if (qobject_cast<DocumentLayout*>(text->documentLayout()))
        return;
    // Painted on what the layout it replaces was painted on.
    QPaintDevice* device = text->documentLayout()->paintDevice();
    auto* layout = new DocumentLayout(text);
    layout->setPaintDevice(device);
    connect(layout, &DocumentLayout::viewportShifted, this, [this](qreal dy) {
        // Paragraphs above the view were laid out and moved what it shows: it follows.
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + qRound(dy));
        viewport()->update();
    });
    text->setDocumentLayout(layout);
    followViewport();
}

void RichTextBox::followEnd()
{
    // A view at the end stays there while laying out, or notes, make the document taller, and
    // when the range shrinks under it for a moment as the scroll bars come and go.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (!m_followingEnd && bar->maximum() == m_knownMaximum)
            m_atEnd = value > 0 && value == bar->maximum();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        m_knownMaximum = maximum;
        if (!m_atEnd)
            return;
        m_followingEnd = true;
        bar->setValue(maximum);
        m_followingEnd = false;
    });
}

void RichTextBox::watchCaretBlink()
{
    for (QObject* child : children()) {
        if (qstrcmp(child->metaObject()->className(), "QWidgetTextControl") == 0) {
            m_textControl = child;
            child->installEventFilter(this);
        }
    }
}

bool RichTextBox::eventFilter(QObject* watched, QEvent* event)
{
    // Each blink asks the control for the caret's place, and it measures the whole paragraph
    // for it: in a long one the caret is drawn, unblinking, by the layout instead.
    if (watched == m_textControl && event->type() == QEvent::Timer && LongParagraph::isLong(textCursor().block()))
        return true;
    return QTextEdit::eventFilter(watched, event);
}

bool RichTextBox::typeIntoLongParagraph(QKeyEvent& event)
{
    QTextCursor cursor = textCursor();
    if (isReadOnly() || cursor.hasSelection() || !LongParagraph::isLong(cursor.block()))
        return false;
    const QString text = event.text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint()
        && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool back = event.key() == Qt::Key_Backspace && event.modifiers() == Qt::NoModifier;
    const bool forward = event.key() == Qt::Key_Delete && event.modifiers() == Qt::NoModifier;
    // Joining paragraphs is the control's own work.
    if ((!typed && !back && !forward) || (back && cursor.atBlockStart()) || (forward && cursor.atBlockEnd()))
        return false;
    // Inside an edit block the cursor leaves its place on the line to be found when needed.
    cursor.beginEditBlock();
    if (typed) {
        cursor.insertText(text);
    } else {
        const int at = cursor.position();
        const QTextDocument& content = *document();
        const int step = back ? (content.characterAt(at - 1).isLowSurrogate() ? -2 : -1)
                              : (content.characterAt(at).isHighSurrogate() ? 2 : 1);
        cursor.setPosition(at + step, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    event.accept();
    return true;
}

void RichTextBox::followViewport()
{
    if (auto* layout = qobject_cast<DocumentLayout*>(document()->documentLayout()))
        layout->setViewport(QRectF(horizontalScrollBar()->value(), verticalScrollBar()->value(),
                                   viewport()->width(), viewport()->height()));
}

void RichTextBox::chooseWrapFor(const QTextDocument& text)
{
    const QTextOption::WrapMode wrap = hasUnbrokenRun(text)
        ? QTextOption::WrapAnywhere
        : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != wrap)
        setWordWrapMode(wrap);
}

} // namespace quillstow::platform
