#include "platform/RichTextBox.h"

#include "rtf/Codec.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>
#include <optional>

// The rich-text box on the clipboard and in drags: the flavours it offers, written only
// when asked for, and what it keeps of them before an edit would change their text.

namespace quillstow::platform {
namespace {

// Clipboard and drag flavours of Rich Text Format: the first is what X11 word processors
// offer and accept, the second the registered MIME type.
const QString kRtfMimeTypes[] = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
// Offered by some word processors for the same bytes; taken only when it really is RTF.
const QString kLooseRtfMimeType = QStringLiteral("text/richtext");

// Keys that change the text wherever they are pressed; undo and redo are not among them,
// as they may change it anywhere.
bool editsAtCursor(const QKeyEvent& event)
{
    if (!event.text().isEmpty() && event.text().front().isPrint())
        return true;
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    for (const QKeySequence::StandardKey key :
         {QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine, QKeySequence::InsertParagraphSeparator,
          QKeySequence::InsertLineSeparator}) {
        if (event.matches(key))
            return true;
    }
    return false;
}

} // namespace

// A selection on the clipboard or in a drag, as Rich Text Format and as plain text. Each
// flavour is written from the document when it is first asked for, so that selecting and
// copying cost nothing however long the selection is; once both are written, the document
// is no longer needed. The cursor follows edits elsewhere in the document.
class SelectionMimeData final : public QMimeData {
public:
    explicit SelectionMimeData(const QTextCursor& selection) : m_selection(selection) {}

    QStringList formats() const override
    {
        QStringList formats(std::begin(kRtfMimeTypes), std::end(kRtfMimeTypes));
        formats.append(QStringLiteral("text/plain"));
        return formats;
    }

    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

    // True while some flavour still reads text from `from` to `to` (ends included: text
    // typed at either end of the selection would otherwise join it).
    bool reads(int from, int to) const
    {
        return !m_selection.isNull() && from <= m_selection.selectionEnd() && to >= m_selection.selectionStart();
    }

    // Writes every flavour now, before the text it reads changes.
    void keep() const
    {
        rtf();
        text();
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        Q_UNUSED(type)
        if (mimeType == u"text/plain")
            return text();
        for (const QString& rtfType : kRtfMimeTypes) {
            if (mimeType == rtfType)
                return rtf();
        }
        return {};
    }

private:
    const QByteArray& rtf() const
    {
        if (!m_rtf) {
            m_rtf = m_selection.isNull() ? QByteArray() : rtf::writeSelection(m_selection, {rtf::Fonts::Installed});
            release();
        }
        return *m_rtf;
    }

    const QString& text() const
    {
        if (!m_text) {
            m_text = m_selection.isNull() ? QString() : plainTextOf(m_selection);
            release();
        }
        return *m_text;
    }

    void release() const
    {
        if (m_rtf && m_text)
            m_selection = QTextCursor();
    }

    mutable QTextCursor m_selection;
    mutable std::optional<QByteArray> m_rtf;
    mutable std::optional<QString> m_text;
};

QMimeData* RichTextBox::offerSelection() const
{
    const QTextCursor cursor = textCursor();
    if (m_inMouseMove) // a drag, which may move the selected text away
        keepOffered(cursor.selectionStart(), cursor.selectionEnd());
    auto* mime = new SelectionMimeData(cursor);
    std::erase_if(m_offered, [](const QPointer<SelectionMimeData>& offered) { return offered.isNull(); });
    m_offered.emplace_back(mime);
    return mime;
}

void RichTextBox::keepOffered(int from, int to) const
{
    for (const QPointer<SelectionMimeData>& offered : m_offered) {
        if (offered && offered->reads(from, to))
            offered->keep();
    }
}

void RichTextBox::keepAllOffered() const
{
    keepOffered(0, std::numeric_limits<int>::max());
}

void RichTextBox::keepOfferedAroundCursor() const
{
    const QTextCursor cursor = textCursor();
    QTextBlock first = document()->findBlock(cursor.selectionStart());
    QTextBlock last = document()->findBlock(cursor.selectionEnd());
    if (first.previous().isValid())
        first = first.previous();
    if (last.next().isValid())
        last = last.next();
    keepOffered(first.position(), last.position() + last.length());
}

void RichTextBox::cutSelection()
{
    if (!textCursor().hasSelection())
        return;
    QGuiApplication::clipboard()->setMimeData(offerSelection());
    setSelText(QString());
}

void RichTextBox::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Cut) {
        cutSelection();
        event->accept();
        return;
    }
    if (event == QKeySequence::Undo || event == QKeySequence::Redo)
        keepAllOffered();
    else if (editsAtCursor(*event))
        keepOfferedAroundCursor();
    if (typeIntoLongParagraph(*event))
        return;
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() || event->replacementLength() != 0)
        keepOfferedAroundCursor();
    QTextEdit::inputMethodEvent(event);
}

void RichTextBox::mouseMoveEvent(QMouseEvent* event)
{
    m_inMouseMove = true;
    QTextEdit::mouseMoveEvent(event);
    m_inMouseMove = false;
}

void RichTextBox::dropEvent(QDropEvent* event)
{
    // A drop inside the box removes the dragged text before it reads the drag's data.
    keepAllOffered();
    QTextEdit::dropEvent(event);
}

void RichTextBox::contextMenuEvent(QContextMenuEvent* event)
{
    // Our own commands, each of which keeps what was offered to the clipboard before it
    // changes the text.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !isReadOnly();
    const bool selected = textCursor().hasSelection();
    const auto add = [menu, this](const char* name, const QString& text, QKeySequence::StandardKey key,
                                  bool enabled, auto command) {
        QAction* action = menu->addAction(text, this, command);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    add("contextUndo", tr("&Undo"), QKeySequence::Undo, editable && document()->isUndoAvailable(),
        [this] { keepAllOffered(); undo(); });
    add("contextRedo", tr("&Redo"), QKeySequence::Redo, editable && document()->isRedoAvailable(),
        [this] { keepAllOffered(); redo(); });
    menu->addSeparator();
    add("contextCut", tr("Cu&t"), QKeySequence::Cut, editable && selected, [this] { cutSelection(); });
    add("contextCopy", tr("&Copy"), QKeySequence::Copy, selected, [this] { copy(); });
    add("contextPaste", tr("&Paste"), QKeySequence::Paste, editable && canPaste(), [this] { paste(); });
    add("contextDelete", tr("Delete"), QKeySequence::Delete, editable && selected,
        [this] { setSelText(QString()); });
    if (const QString link = anchorAt(event->pos()); !link.isEmpty()) {
        add("contextCopyLink", tr("Copy &Link Location"), QKeySequence::UnknownKey, true,
            [link] { QGuiApplication::clipboard()->setText(link); });
    }
    menu->addSeparator();
    add("contextSelectAll", tr("Select All"), QKeySequence::SelectAll, !document()->isEmpty(),
        [this] { selectAll(); });
    menu->popup(event->globalPos());
}

QMimeData* RichTextBox::createMimeDataFromSelection() const
{
    return offerSelection();
}

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const
{
    // Asked on every move of a drag: the offered flavours are not made for it.
    if (source->hasText())
        return true;
    for (const QString& type : kRtfMimeTypes) {
        if (source->hasFormat(type))
            return true;
    }
    return !richTextFromMimeData(*source).isEmpty();
}

void RichTextBox::insertFromMimeData(const QMimeData* source)
{
    const QByteArray rich = richTextFromMimeData(*source);
    if (!rich.isEmpty())
        setSelRTF(rich);
    else if (source->hasText())
        setSelRTF(source->text().toUtf8());
    ensureCursorVisible();
}

QMimeData* makeRichTextMimeData(const QByteArray& rtf, const QString& plainText)
{
    auto* data = new QMimeData;
    for (const QString& type : kRtfMimeTypes)
        data->setData(type, rtf);
    data->setText(plainText);
    return data;
}

QByteArray richTextFromMimeData(const QMimeData& source)
{
    for (const QString& type : kRtfMimeTypes) {
        if (source.hasFormat(type))
            return source.data(type);
    }
    if (source.hasFormat(kLooseRtfMimeType)) {
        QByteArray bytes = source.data(kLooseRtfMimeType);
        if (rtf::looksLikeRtf(bytes))
            return bytes;
    }
    return {};
}

} // namespace quillstow::platform
