#include "app/frmMain.h"

#include "app/MainToolbar.h"
#include "documents/DocumentCommands.h"

#include <QAction>

namespace quillstow::app {
namespace {

using documents::DocumentCommands;

DocumentCommands* commandsOf(const frmMain& window)
{
    return window.findChild<DocumentCommands*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void frmMain::bindDocumentCommands()
{
    auto* commands = new DocumentCommands(mdiArea(), this, this);
    const auto bind = [this, commands](const QString& name, auto command) {
        if (auto* action = findChild<QAction*>(name))
            connect(action, &QAction::triggered, commands, command);
    };
    bind(QStringLiteral("mnuFileNew"), [commands] { commands->fileNew(DocumentCommands::Caller::Menu); });
    bind(QStringLiteral("mnuWindowNewWindow"),
         [commands] { commands->fileNew(DocumentCommands::Caller::Menu); });
    bind(QStringLiteral("mnuFileOpen"), [commands] { commands->fileOpen(); });
    bind(QStringLiteral("mnuFileSave"), [commands] { commands->fileSave(); });
    bind(QStringLiteral("mnuFileSaveAs"), [commands] { commands->fileSaveAs(); });
    bind(QStringLiteral("mnuFilePageSetup"), [commands] { commands->filePageSetup(); });
    bind(QStringLiteral("mnuFilePrint"), [commands] { commands->filePrint(); });
    bind(QStringLiteral("mnuEditCut"), [commands] { commands->editCut(); });
    bind(QStringLiteral("mnuEditCopy"), [commands] { commands->editCopy(); });
    bind(QStringLiteral("mnuEditPaste"), [commands] { commands->editPaste(); });

    new MainToolbar(toolBar(), *commands, this);
}

void frmMain::CreateDocumentWindow()
{
    if (DocumentCommands* commands = commandsOf(*this))
        commands->CreateDocumentWindow();
}

bool frmMain::confirmCloseDocuments()
{
    DocumentCommands* commands = commandsOf(*this);
    return !commands || commands->confirmCloseDocuments();
}

} // namespace quillstow::app
