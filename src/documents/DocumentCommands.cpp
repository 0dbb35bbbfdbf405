/*
 * Creates and numbers document windows, passes each command to its routine and settles unsaved
 * changes before windows close. A new window's selection and link signals are relayed through this
 * object's own signals, and its close guard leads back to confirmClose. That may save through
 * saveDocument, so a cancelled or failed save also stops the close.
 */
#include "documents/DocumentCommands.h"

#include "documents/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"
#include "platform/RichTextBox.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace quillstow::documents {

DocumentCommands::DocumentCommands(QMdiArea* area, QWidget* window, platform::Dialogs dialogs,
                                   QObject* parent)
    : QObject(parent)
    , m_area(area)
    , m_window(window)
    , m_messages(std::move(dialogs.messages))
    , m_progressDelay(dialogs.progressDelay)
    , m_dialog(new platform::CommonDialog(window, std::move(dialogs.commonDialog), this))
{
    setObjectName(QStringLiteral("documentCommands"));
    // The format buttons follow the document that becomes active, not only its selection.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) {
        // With no active child, or with a browser pane active, nothing is emitted.
        if (auto* document = child ? qobject_cast<frmDocument*>(child->widget()) : nullptr)
            Q_EMIT formatSourceChanged(&document->rtfText());
    });
}

DocumentCommands::~DocumentCommands() = default;

QMdiSubWindow* DocumentCommands::activeChild() const
{
    // The current child stays known while another top-level window has the focus.
    return m_area->currentSubWindow();
}

frmDocument* DocumentCommands::activeDocument() const
{
    QMdiSubWindow* child = activeChild();
    return child ? qobject_cast<frmDocument*>(child->widget()) : nullptr;
}

frmDocument* DocumentCommands::CreateDocumentWindow()
{
    // Testing before the increment keeps the signed counter from overflowing: the last window gets
    // number kCounterLimit, and the next call returns null.
    if (m_counter == kCounterLimit)
        return nullptr;
    ++m_counter;

    auto* document = new frmDocument(m_progressDelay);
    // isUntitled() looks for this leading word, so it stays untranslated: "Document 3" makes the
    // first Save ask for a path.
    document->setCaption(u"Document " + QString::number(m_counter));
    document->setCloseGuard([this](frmDocument& closing) { return confirmClose(closing); });
    connect(document, &frmDocument::SelChange, this, &DocumentCommands::formatSourceChanged);
    connect(&document->rtfText(), &platform::RichTextBox::LinkActivated, this, &DocumentCommands::linkActivated);

    QMdiSubWindow* child = m_area->addSubWindow(document);
    // Closing the child deletes it together with its document, which is why the file routines hold
    // a QPointer across dialogs.
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->show();
    m_area->setActiveSubWindow(child);
    document->rtfText().setFocus();
    return document;
}

void DocumentCommands::run(Command command, Caller caller)
{
    switch (command) {
    case Command::New: fileNew(caller); return;
    case Command::Open: fileOpen(); return;
    case Command::Save: fileSave(); return;
    case Command::SaveAs: fileSaveAs(); return;
    case Command::PageSetup: filePageSetup(); return;
    case Command::Print: filePrint(); return;
    case Command::Cut: editCut(); return;
    case Command::Copy: editCopy(); return;
    case Command::Paste: editPaste(); return;
    }
}

void DocumentCommands::fileNew(Caller caller)
{
    if (CreateDocumentWindow() || caller == Caller::Toolbar)
        return;
    m_messages.show(m_window, tr("No more document windows can be opened in this "
                                 "session: all %1 document numbers have been used.")
                                  .arg(kCounterLimit),
                    platform::kApplicationTitle, platform::MessageIcon::Warning);
}

// True lets the document go. Discard leaves it marked as modified, so a later close would ask
// again unless approveClose() has been called.
bool DocumentCommands::confirmClose(frmDocument& document)
{
    const QString question = tr("Save changes to %1?").arg(document.Caption());
    switch (m_messages.askSaveChanges(m_window, question)) {
    case platform::SaveChoice::Save: return saveDocument(document);
    case platform::SaveChoice::Discard: return true;
    case platform::SaveChoice::Cancel: break;
    }
    return false;
}

// Works in two passes, so that approval is given only once no document objects. If the first of
// three changed documents is discarded and the second cancelled, the function returns false with
// none approved, and the first will be asked about again next time.
bool DocumentCommands::confirmCloseDocuments()
{
    const QList<QMdiSubWindow*> children = m_area->subWindowList();
    QList<frmDocument*> approved;
    for (QMdiSubWindow* child : children) {
        auto* document = qobject_cast<frmDocument*>(child->widget());
        if (!document)
            continue;
        if (document->isModified() && !confirmClose(*document))
            return false;
        approved.append(document);
    }
    // Closing the windows next must not ask a second time.
    for (frmDocument* document : approved)
        document->approveClose();
    return true;
}

} // namespace quillstow::documents
