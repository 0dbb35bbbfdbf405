#include "documents/DocumentCommands.h"

#include "documents/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMimeData>

namespace quillstow::documents {
namespace {

// In a browser pane the command goes to the pane's focused text: a text widget by its
// own slot, anything else (the page view) by the standard key.
void forwardToPane(QMdiSubWindow* pane, const char* slot, QKeySequence::StandardKey key)
{
    if (!pane)
        return;
    QWidget* target = QApplication::focusWidget();
    if (!target || !pane->isAncestorOf(target))
        target = pane->widget() ? pane->widget()->focusWidget() : nullptr;
    if (!target)
        return;
    const QByteArray signature = QByteArray(slot) + "()";
    if (target->metaObject()->indexOfMethod(signature.constData()) >= 0) {
        QMetaObject::invokeMethod(target, slot);
        return;
    }
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    if (bindings.isEmpty())
        return;
    const QKeyCombination combination = bindings.constFirst()[0];
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

void copySelection(const platform::RichTextBox& box)
{
    // The flavours are made when a paste asks for them, from the selection as it is now.
    QGuiApplication::clipboard()->setMimeData(box.offerSelection());
}

} // namespace

void DocumentCommands::editCut()
{
    frmDocument* document = activeDocument();
    if (!document) {
        forwardToPane(activeChild(), "cut", QKeySequence::Cut);
        return;
    }
    copySelection(document->rtfText());
    document->rtfText().setSelText(QString());
}

void DocumentCommands::editCopy()
{
    frmDocument* document = activeDocument();
    if (!document) {
        forwardToPane(activeChild(), "copy", QKeySequence::Copy);
        return;
    }
    copySelection(document->rtfText());
}

void DocumentCommands::editPaste()
{
    frmDocument* document = activeDocument();
    if (!document) {
        forwardToPane(activeChild(), "paste", QKeySequence::Paste);
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    const QByteArray rich = platform::richTextFromMimeData(*data);
    if (!rich.isEmpty())
        document->rtfText().setSelRTF(rich);
    // An empty clipboard leaves the selection alone rather than deleting it.
    else if (data->hasText() && !data->text().isEmpty())
        document->rtfText().setSelRTF(data->text().toUtf8());
}

} // namespace quillstow::documents
