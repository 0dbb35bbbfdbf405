#include "platform/DocumentLayout.h"
#include "platform/RichTextBox.h"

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
        if (block.length() <= kUnbrokenRunCharacters)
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
