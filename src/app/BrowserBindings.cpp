#include "app/frmMain.h"

#include "app/WorkspaceDrops.h"
#include "browser/frmBrowser.h"
#include "documents/DocumentCommands.h"
#include "platform/WebBrowser.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace quillstow::app {

QString frmMain::browserHomeAddress()
{
    return QStringLiteral("c:\\");
}

void frmMain::OpenBrowserPane(const QString& startingAddress)
{
    // Without a browser control there is no pane to open.
    if (!services().makeWebBrowser)
        return;
    auto* pane = new browser::frmBrowser(services().makeWebBrowser, services().dialogs.messages);
    pane->setStartingAddress(startingAddress);
    // A Rich Text Format file asked for in the pane opens as File > Open opens it, in a
    // document window; a link meant for a new window opens a pane of its own. Both after
    // the engine's own step is through.
    platform::WebBrowser* control = pane->browser();
    connect(control, &platform::WebBrowser::OpenDocument, m_documents,
            &documents::DocumentCommands::openFile, Qt::QueuedConnection);
    connect(control, &platform::WebBrowser::NewWindow, this, &frmMain::OpenBrowserPane,
            Qt::QueuedConnection);
    const QSize client = pane->size();
    QMdiSubWindow* window = mdiArea()->addSubWindow(pane);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The pane's designed client size, whatever frame the window adds; beside a maximized
    // child the area maximizes it too, and it stays so.
    if (!window->isMaximized())
        window->resize(window->size() + (client - pane->size()));
}

void frmMain::OpenLink(const QString& address)
{
    // The pane the user was in last, as the window list orders them.
    const QList<QMdiSubWindow*> windows = mdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto window = windows.crbegin(); window != windows.crend(); ++window) {
        if (auto* pane = qobject_cast<browser::frmBrowser*>((*window)->widget())) {
            mdiArea()->setActiveSubWindow(*window);
            pane->GoTo(address);
            return;
        }
    }
    OpenBrowserPane(address);
}

void frmMain::bindDocumentsAndPanes()
{
    connect(m_documents, &documents::DocumentCommands::linkActivated, this, &frmMain::OpenLink);
    new WorkspaceDrops(mdiArea(), [this](const QString& path) { m_documents->openFile(path); });
}

} // namespace quillstow::app
