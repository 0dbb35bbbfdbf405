#include "platform/RichTextBox.h"

#include "platform/NoteList.h"
#include "rtf/Codec.h"
#include "units/Twips.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace quillstow::platform {
namespace {

// Window coordinates are single-precision twips.
float toTwipsAt(int pixels, int dpi)
{
    return float(units::pixelsToTwips(pixels, dpi));
}

bool isBold(const QTextCharFormat& format)
{
    return format.fontWeight() > QFont::Medium;
}

bool isItalic(const QTextCharFormat& format)
{
    return format.fontItalic();
}

bool isUnderlined(const QTextCharFormat& format)
{
    return format.fontUnderline();
}

Alignment alignmentOf(const QTextBlockFormat& format)
{
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        return Alignment::Center;
    if (alignment & Qt::AlignRight)
        return Alignment::Right;
    // Justified text has no button of its own; it reads as flush left, like the default.
    return Alignment::Left;
}

// The value `test` gives for every character format the document holds, or nothing when
// they differ. The document's format list is short however long the text is.
std::optional<bool> uniformOver(const QTextDocument& document, bool (*test)(const QTextCharFormat&))
{
    std::optional<bool> uniform;
    for (const QTextFormat& format : document.allFormats()) {
        if (!format.isCharFormat())
            continue;
        const bool value = test(format.toCharFormat());
        if (uniform && *uniform != value)
            return std::nullopt;
        uniform = value;
    }
    return uniform;
}

bool allParagraphFormatsAlign(const QTextDocument& document, Alignment alignment)
{
    for (const QTextFormat& format : document.allFormats()) {
        if (format.isBlockFormat()
            && alignmentOf(format.toBlockFormat()) != alignment)
            return false;
    }
    return true;
}

Qt::Alignment toQt(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Right: return Qt::AlignRight;
    case Alignment::Center: return Qt::AlignHCenter;
    case Alignment::Left:
    case Alignment::Mixed: break;
    }
    return Qt::AlignLeft;
}
} // namespace

RichTextBox::RichTextBox(QWidget* parent, std::chrono::milliseconds progressDelay)
    : QTextEdit(parent)
    , m_progressDelay(progressDelay)
{
    setObjectName(QStringLiteral("rtfText"));
    setAcceptRichText(true);
    useOwnLayout();
    // A new document (a load, a test's own) comes with both signals; the layout is in place
    // before anyone else hears of the document.
    connect(this, &QTextEdit::textChanged, this, &RichTextBox::useOwnLayout);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::useOwnLayout);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RichTextBox::followViewport);
    followEnd();
    watchCaretBlink();
    new NoteList(*this); // the document's notes, under its text
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::noteCursorMove);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::noteCursorMove);
    // Text typed next to what stands for kept bytes is the user's own, written as text.
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& format) {
        QTextCharFormat typing = format;
        if (!textCursor().hasSelection() && rtf::stripKept(typing))
            setCurrentCharFormat(typing);
    });
}

RichTextBox::~RichTextBox()
{
    // What was copied from this document stays on the clipboard after the window closes.
    keepAllOffered();
}

void RichTextBox::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    // A click edits; with Ctrl it follows the link under it, as word processors have it. A
    // link to a place in the document goes there.
    if (event->button() != Qt::LeftButton || !(event->modifiers() & Qt::ControlModifier))
        return;
    const QString address = anchorAt(event->position().toPoint());
    if (address.startsWith(u'#'))
        scrollToAnchor(address.mid(1));
    else if (!address.isEmpty())
        Q_EMIT LinkActivated(address);
}

void RichTextBox::noteCursorMove()
{
    if (m_loading)
        return;
    const QTextCursor cursor = textCursor();
    if (cursor.anchor() == m_lastAnchor && cursor.position() == m_lastPosition)
        return;
    m_lastAnchor = cursor.anchor();
    m_lastPosition = cursor.position();
    Q_EMIT SelChange();
}

// Walks the selection's text fragments (runs of one format), not its characters, and
// stops as soon as both states have been seen.
Tristate RichTextBox::selectionHas(bool (*test)(const QTextCharFormat&)) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return test(currentCharFormat()) ? Tristate::True : Tristate::False;
    // When every character format of the document agrees, so does any selection: a
    // select-all on a long document in one style needs no walk at all.
    if (const std::optional<bool> uniform = uniformOver(*document(), test))
        return *uniform ? Tristate::True : Tristate::False;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    bool seenOn = false;
    bool seenOff = false;
    int lastFormatIndex = -1;
    bool lastResult = false;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.position() + fragment.length() <= start)
                continue;
            if (fragment.position() >= end)
                break;
            // Runs share a handful of formats: test each format once, not each run.
            const int formatIndex = fragment.charFormatIndex();
            if (formatIndex != lastFormatIndex) {
                lastFormatIndex = formatIndex;
                lastResult = test(fragment.charFormat());
            }
            (lastResult ? seenOn : seenOff) = true;
            if (seenOn && seenOff)
                return Tristate::Mixed;
        }
    }
    if (!seenOn && !seenOff) // only paragraph ends are selected
        return test(currentCharFormat()) ? Tristate::True : Tristate::False;
    return seenOn ? Tristate::True : Tristate::False;
}

void RichTextBox::mergeSelection(const QTextCharFormat& format)
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    if (cursor.hasSelection())
        keepOffered(cursor.selectionStart(), cursor.selectionEnd());
    else // an empty paragraph takes the format itself
        keepOffered(block.position(), block.position() + block.length());
    // Applies to the selection, or to what is typed next at the insertion point.
    mergeCurrentCharFormat(format);
}

Tristate RichTextBox::SelBold() const
{
    return selectionHas(&isBold);
}

Tristate RichTextBox::SelItalic() const
{
    return selectionHas(&isItalic);
}

Tristate RichTextBox::SelUnderline() const
{
    return selectionHas(&isUnderlined);
}

void RichTextBox::setSelBold(Tristate value)
{
    if (value == Tristate::Mixed)
        return;
    QTextCharFormat format;
    format.setFontWeight(value == Tristate::True ? QFont::Bold : QFont::Normal);
    mergeSelection(format);
}

void RichTextBox::setSelItalic(Tristate value)
{
    if (value == Tristate::Mixed)
        return;
    QTextCharFormat format;
    format.setFontItalic(value == Tristate::True);
    mergeSelection(format);
}

void RichTextBox::setSelUnderline(Tristate value)
{
    if (value == Tristate::Mixed)
        return;
    QTextCharFormat format;
    format.setFontUnderline(value == Tristate::True);
    mergeSelection(format);
}

Alignment RichTextBox::SelAlignment() const
{
    const QTextCursor cursor = textCursor();
    QTextBlock block = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    const Alignment first = alignmentOf(block.blockFormat());
    if (allParagraphFormatsAlign(*document(), first))
        return first;
    // Paragraphs share a handful of formats: look at each format once.
    int checkedFormatIndex = block.blockFormatIndex();
    while (block.isValid() && block != last) {
        block = block.next();
        if (!block.isValid() || block.blockFormatIndex() == checkedFormatIndex)
            continue;
        checkedFormatIndex = block.blockFormatIndex();
        if (alignmentOf(block.blockFormat()) != first)
            return Alignment::Mixed;
    }
    return first;
}

void RichTextBox::setSelAlignment(Alignment value)
{
    if (value == Alignment::Mixed)
        return;
    QTextBlockFormat format;
    format.setAlignment(toQt(value));
    QTextCursor cursor = textCursor();
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    keepOffered(document()->findBlock(cursor.selectionStart()).position(), last.position() + last.length());
    cursor.mergeBlockFormat(format);
}

QByteArray RichTextBox::SelRTF() const
{
    return rtf::writeSelection(textCursor(), {rtf::Fonts::Installed});
}

void RichTextBox::setSelRTF(const QByteArray& bytes)
{
    QTextCursor cursor = textCursor();
    keepOffered(cursor.selectionStart(), cursor.selectionEnd());
    rtf::insert(bytes, cursor, {{}, rtf::Fonts::Installed});
    setTextCursor(cursor);
}

QString RichTextBox::SelText() const
{
    return plainTextOf(textCursor());
}

void RichTextBox::setSelText(const QString& text)
{
    QTextCursor cursor = textCursor();
    keepOffered(cursor.selectionStart(), cursor.selectionEnd());
    cursor.insertText(text);
    setTextCursor(cursor);
}

int RichTextBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

bool RichTextBox::Move(float left, float top, float width, float height)
{
    if (width < 0 || height < 0)
        return false;
    setGeometry(units::wholePixels(left, logicalDpiX()), units::wholePixels(top, logicalDpiY()),
                units::wholePixels(width, logicalDpiX()), units::wholePixels(height, logicalDpiY()));
    return true;
}

float RichTextBox::Width() const
{
    return toTwipsAt(width(), logicalDpiX());
}

float RichTextBox::Height() const
{
    return toTwipsAt(height(), logicalDpiY());
}

bool RichTextBox::setRightMargin(float twips)
{
    if (twips < 0)
        return false;
    m_rightMargin = twips;
    applyWrapWidth();
    return true;
}

void RichTextBox::applyWrapWidth()
{
    // The document's text width starts inside the frame and ends one document margin
    // before the wrap edge; chosen so that lines break at the margin itself.
    const int edge = units::wholePixels(m_rightMargin, logicalDpiX());
    const int textWidth = edge - frameWidth() + qRound(document()->documentMargin());
    // Each change of the wrap width lays the whole document out again.
    if (lineWrapMode() != QTextEdit::FixedPixelWidth || lineWrapColumnOrWidth() != qMax(1, textWidth)) {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(qMax(1, textWidth));
    }
}

QString plainTextOf(const QTextCursor& cursor)
{
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace quillstow::platform
